#include "platform/ui/AVCaptureDevice.h"

#include "platform/RunLoop.h"
#include "platform/ui/AVCaptureSession.h"

#include <QTimer>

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
    if (mediaType != QLatin1String(kMediaTypeVideo) || !settings().available) return nullptr;
    static AVCaptureDevice* device = new AVCaptureDevice();   // lives for the process
    return device;
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const QString&) { return settings().status; }

void AVCaptureDevice::requestAccessForMediaType(const QString&, QObject* context, std::function<void(bool)> handler) {
    if (settings().status == AVAuthorizationStatus::NotDetermined) settings().status = AVAuthorizationStatus::Authorized;
    const bool granted = settings().status == AVAuthorizationStatus::Authorized;
    RunLoop::post(context, [handler = std::move(handler), granted] { handler(granted); });
}

void AVCaptureDevice::setAvailable(bool available) { settings().available = available; }
void AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus status) { settings().status = status; }
void AVCaptureDevice::setFrameFiles(const QStringList& files) { settings().files = files; }
QStringList AVCaptureDevice::frameFiles() { return settings().files; }

void AVCaptureDevice::attach(AVCaptureSession* session) {
    if (!m_sessions.contains(session)) m_sessions.append(session);
    if (!settings().files.isEmpty() && !m_replay) {
        m_replay = new QTimer(this);
        connect(m_replay, &QTimer::timeout, this, &AVCaptureDevice::replayNext);
        m_replay->start(kReplayMs);
    }
}

void AVCaptureDevice::detach(AVCaptureSession* session) {
    m_sessions.removeAll(session);
    m_sessions.removeAll(nullptr);
    if (m_sessions.isEmpty() && m_replay) m_replay->deleteLater();
}

void AVCaptureDevice::replayNext() {
    const QStringList files = settings().files;
    if (files.isEmpty()) return;
    const QImage frame(files.at(m_next++ % files.size()));
    if (!frame.isNull()) deliverFrame(frame);
}

void AVCaptureDevice::deliverFrame(const QImage& frame) {
    m_lastFrame = frame;
    Q_EMIT frameArrived(frame);
    const auto sessions = m_sessions;
    for (const auto& session : sessions)
        if (session) session->frameFromDevice(this, frame);
}
