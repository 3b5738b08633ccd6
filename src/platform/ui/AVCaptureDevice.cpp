/*
 * Keeps the camera settings in one process-wide struct and makes a single device on the first
 * request. Sessions register with attach while they run. Attaching while files are configured
 * starts a repeating timer that shows the files in turn through replayNext. deliverFrame hands
 * each frame to the frameArrived signal and to every registered session. When the last session
 * detaches, the timer is stopped.
 */
#include "platform/ui/AVCaptureDevice.h"

#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/ui/AVCaptureSession.h"

namespace {
struct CameraSettings {
    bool available = false;
    AVAuthorizationStatus status = AVAuthorizationStatus::NotDetermined;
    QStringList files;
};
CameraSettings& settings() {
    static CameraSettings s;
    return s;
}
}  // namespace

AVCaptureDevice* AVCaptureDevice::defaultDeviceWithMediaType(const QString& mediaType) {
    // Null for any other media type or when no camera is set as available; the device is made once
    // and never deleted.
    if (mediaType != QLatin1String(kMediaTypeVideo) || !settings().available) return nullptr;
    static AVCaptureDevice* device = new AVCaptureDevice();   // lives for the process
    return device;
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const QString&) { return settings().status; }

void AVCaptureDevice::requestAccessForMediaType(const QString&, QObject* context, std::function<void(bool)> handler) {
    // An undetermined status becomes Authorized at the first request, so later status queries
    // report it too. The handler is posted and is never called from inside this call.
    if (settings().status == AVAuthorizationStatus::NotDetermined) settings().status = AVAuthorizationStatus::Authorized;
    const bool granted = settings().status == AVAuthorizationStatus::Authorized;
    RunLoop::post(context, [handler = std::move(handler), granted] { handler(granted); });
}

void AVCaptureDevice::setAvailable(bool available) { settings().available = available; }
void AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus status) { settings().status = status; }
void AVCaptureDevice::setFrameFiles(const QStringList& files) { settings().files = files; }
QStringList AVCaptureDevice::frameFiles() { return settings().files; }

void AVCaptureDevice::attach(AVCaptureSession* session) {
    if (!session || m_sessions.contains(session)) return;
    m_sessions.append(session);
    // Holding is set only when the session that detached last comes back while a picture was up,
    // so replayNext keeps showing m_shown to it; any other session resumes the rotation.
    m_holding = session == m_leftBy && m_shown >= 0;
    if (!settings().files.isEmpty() && !m_replay)
        m_replay = Timer::scheduledTimer(this, kReplayMs / 1000.0, true, [this] { replayNext(); });
}

void AVCaptureDevice::detach(AVCaptureSession* session) {
    // m_leftBy records only a session that really was registered; the null entries of deleted
    // sessions are purged next.
    if (m_sessions.removeAll(session) > 0) m_leftBy = session;
    m_sessions.removeAll(nullptr);
    if (m_sessions.isEmpty() && m_replay) {
        m_replay->invalidate();
        m_replay->deleteLater();
    }
}

void AVCaptureDevice::replayNext() {
    const QStringList files = settings().files;
    if (files.isEmpty()) return;
    // With three files, m_next values 0, 1, 2, 3 show files 0, 1, 2, 0.
    if (!m_holding) m_shown = m_next++ % files.size();
    // The modulo is taken again because setFrameFiles may have shortened the list since m_shown
    // was chosen. A file that does not load as an image delivers nothing.
    const QImage frame(files.at(m_shown % files.size()));
    if (!frame.isNull()) deliverFrame(frame);
}

void AVCaptureDevice::deliverFrame(const QImage& frame) {
    m_lastFrame = frame;
    Q_EMIT frameArrived(frame);
    // Iterating a copy lets the session list change during delivery without disturbing the loop.
    const auto sessions = m_sessions;
    for (const auto& session : sessions)
        if (session) session->frameFromDevice(this, frame);
}
