#pragma once
// The camera stand-in's capture chain: a device input, a code-reading metadata output with its
// delegate and its rect of interest, and the session that joins them. While the session runs,
// each frame of its device is searched for codes (zxing-cpp); the codes of the output's types
// whose centre lies in its rect of interest (none, for a frame without such codes) go to its
// delegate on a later turn, as long as the session still runs then. Main thread only.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

class AVCaptureDevice;
class AVCaptureMetadataOutput;

// A code read from a frame: its text, its type, and where it was, normalised to the frame
// (0..1, top-left origin, portrait as the preview shows it).
struct AVMetadataMachineReadableCodeObject {
    static constexpr char kTypeQRCode[] = "org.iso.QRCode";
    QString type;
    QString stringValue;
    QRectF bounds;
};

class AVCaptureMetadataOutputObjectsDelegate {
public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutput(AVCaptureMetadataOutput* output,
                               const QList<AVMetadataMachineReadableCodeObject>& metadataObjects) = 0;
};

class AVCaptureDeviceInput : public QObject {
    Q_OBJECT
public:
    // Null, with the reason in *error, when there is no device or access is not granted.
    [[nodiscard]] static AVCaptureDeviceInput* deviceInputWithDevice(AVCaptureDevice* device, QString* error,
                                                                     QObject* parent = nullptr);
    [[nodiscard]] AVCaptureDevice* device() const { return m_device; }

private:
    explicit AVCaptureDeviceInput(AVCaptureDevice* device, QObject* parent) : QObject(parent), m_device(device) {}
    QPointer<AVCaptureDevice> m_device;
};

class AVCaptureMetadataOutput : public QObject {
    Q_OBJECT
public:
    explicit AVCaptureMetadataOutput(QObject* parent = nullptr) : QObject(parent) {}

    // The delegate is held weakly when it is a QObject; answers come on the main thread.
    void setMetadataObjectsDelegate(AVCaptureMetadataOutputObjectsDelegate* delegate);
    [[nodiscard]] QStringList availableMetadataObjectTypes() const;
    void setMetadataObjectTypes(const QStringList& types) { m_types = types; }
    [[nodiscard]] QStringList metadataObjectTypes() const { return m_types; }
    // In the camera's landscape space: x runs down the portrait picture, y runs from its right
    // edge to its left; (0, 0, 1, 1) is the whole picture.
    void setRectOfInterest(const QRectF& rect) { m_rectOfInterest = rect; }
    [[nodiscard]] QRectF rectOfInterest() const { return m_rectOfInterest; }
    // Whether a point of the portrait picture (normalised) lies in the rect of interest.
    [[nodiscard]] bool isOfInterest(const QPointF& portraitPoint) const;

    void deliver(const QList<AVMetadataMachineReadableCodeObject>& codes);

private:
    AVCaptureMetadataOutputObjectsDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    QStringList m_types;
    QRectF m_rectOfInterest{0, 0, 1, 1};
};

class AVCaptureSession : public QObject {
    Q_OBJECT
public:
    explicit AVCaptureSession(QObject* parent = nullptr) : QObject(parent) {}
    ~AVCaptureSession() override;

    [[nodiscard]] bool canAddInput(AVCaptureDeviceInput* input) const { return input && input->device(); }
    void addInput(AVCaptureDeviceInput* input);
    void addOutput(AVCaptureMetadataOutput* output);
    void startRunning();
    void stopRunning();
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] AVCaptureDevice* device() const;

    // From the device: reads the frame's codes and hands them to the outputs.
    void frameFromDevice(AVCaptureDevice* device, const QImage& frame);

    // All codes of a picture, with their places (any thread).
    [[nodiscard]] static QList<AVMetadataMachineReadableCodeObject> readCodes(const QImage& frame);

private:
    QList<QPointer<AVCaptureDeviceInput>> m_inputs;
    QList<QPointer<AVCaptureMetadataOutput>> m_outputs;
    bool m_running = false;
};
