#pragma once
// The camera stand-in: one default video device, present only when frames are configured
// (image files from a setting, or pictures a test hands in), and the application's camera
// authorization. Frames go to the running sessions that read from the device. The files are
// shown in turn, one a second of run-loop time, while a session runs; a session that stops and
// runs again finds the camera still pointed at the picture it last saw (the next session goes
// on in turn). Main thread only.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class AVCaptureSession;
class Timer;

enum class AVAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

class AVCaptureDevice : public QObject {
    Q_OBJECT
public:
    static constexpr char kMediaTypeVideo[] = "vide";
    static constexpr int kReplayMs = 1000;

    // The default device of a media type; null when there is none (no frames configured).
    [[nodiscard]] static AVCaptureDevice* defaultDeviceWithMediaType(const QString& mediaType);
    [[nodiscard]] static AVAuthorizationStatus authorizationStatusForMediaType(const QString& mediaType);
    // Asks for access; the answer comes on a later turn (granted unless the setting refuses).
    static void requestAccessForMediaType(const QString& mediaType, QObject* context, std::function<void(bool)> handler);

    // Settings: whether a camera exists, what the person answered, and the pictures it replays.
    static void setAvailable(bool available);
    static void setAuthorizationStatus(AVAuthorizationStatus status);
    static void setFrameFiles(const QStringList& files);
    [[nodiscard]] static QStringList frameFiles();

    // A picture in front of the camera now (tests): handed to the running sessions.
    void deliverFrame(const QImage& frame);
    [[nodiscard]] QImage lastFrame() const { return m_lastFrame; }

    // Sessions register while they run.
    void attach(AVCaptureSession* session);
    void detach(AVCaptureSession* session);

Q_SIGNALS:
    void frameArrived(const QImage& frame);

private:
    AVCaptureDevice() = default;
    void replayNext();

    QList<QPointer<AVCaptureSession>> m_sessions;
    QImage m_lastFrame;
    QPointer<Timer> m_replay;
    QPointer<AVCaptureSession> m_leftBy;   // the session that stopped last, its picture still up
    bool m_holding = false;                // replaying that picture to it
    int m_shown = -1;                      // the file in front of the camera
    int m_next = 0;
};
