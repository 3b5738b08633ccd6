/*
 * Links the capture pieces. deviceInputWithDevice checks for a device and for access, and a
 * session started with such an input attaches itself to the input's device. Each frame the device
 * pushes in is decoded once by a QR reader function loaded lazily from a plugin module. The codes
 * are then filtered per output by type and rect of interest and posted to each output's delegate
 * on a later turn. Stopping or destroying the session detaches it from the device.
 */
#include "platform/ui/AVCaptureSession.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/QrCodeModule.h"

#include "platform/PluginModule.h"

namespace {

// zxing-cpp reads the codes, in the module that QrCodeModule.h describes. It is looked up once
// in the modules' search path (PluginModule::searchPath).
QrCodeReaderFunction qrCodeReader() {
    // The lambda runs on first use and its result, found or null, is kept for the process, so a
    // missing module is logged once and never looked for again.
    static const QrCodeReaderFunction function = []() -> QrCodeReaderFunction {
        const QString builtAt = QStringLiteral(TROVU_QRCODE_MODULE);   // set by the build
        const QStringList candidates = PluginModule::searchPath(QStringLiteral("libtrovu_qrcode.so"), builtAt);
        const auto found = PluginModule::resolve(candidates, kQrCodeReaderSymbol, QStringLiteral("QR-code module"));
        if (found.function) return reinterpret_cast<QrCodeReaderFunction>(found.function);
        Log::line(QStringLiteral("no QR-code module: the camera reads no codes"));
        return nullptr;
    }();
    return function;
}

}  // namespace

// ---------------------------------------------------------------- input

AVCaptureDeviceInput* AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice* device, QString* error,
                                                                   QObject* parent) {
    auto fail = [error](const QString& why) -> AVCaptureDeviceInput* {
        if (error) *error = why;
        return nullptr;
    };
    if (!device) return fail(QStringLiteral("no camera"));
    const auto status = AVCaptureDevice::authorizationStatusForMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo));
    // Only an explicit refusal fails; NotDetermined passes, so an input can be made before access
    // has been asked for.
    if (status == AVAuthorizationStatus::Denied || status == AVAuthorizationStatus::Restricted)
        return fail(QStringLiteral("camera access not granted"));
    return new AVCaptureDeviceInput(device, parent);
}

// ---------------------------------------------------------------- output

void AVCaptureMetadataOutput::setMetadataObjectsDelegate(AVCaptureMetadataOutputObjectsDelegate* delegate) {
    m_delegate = delegate;
    // dynamic_cast singles out a delegate that is also a QObject, which is then watched through a
    // QPointer so deliver can notice its deletion. A plain delegate is held raw and must outlive
    // the output.
    auto* object = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = object != nullptr;
    m_delegateGuard = object;
}

QStringList AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
    return {QLatin1String(AVMetadataMachineReadableCodeObject::kTypeQRCode)};
}

bool AVCaptureMetadataOutput::isOfInterest(const QPointF& p) const {
    // Turns the portrait point into landscape space: (x, y) becomes (y, 1 − x). For example, (0.2,
    // 0.7) maps to (0.7, 0.8), which is then tested against the rect.
    const QPointF landscape(p.y(), 1.0 - p.x());
    return m_rectOfInterest.contains(landscape);
}

void AVCaptureMetadataOutput::deliver(const QList<AVMetadataMachineReadableCodeObject>& codes) {
    // Nothing is delivered without a delegate, or once a QObject delegate has been deleted.
    if (!m_delegate || (m_delegateIsQObject && !m_delegateGuard)) return;
    m_delegate->captureOutput(this, codes);
}

// ---------------------------------------------------------------- session

AVCaptureSession::~AVCaptureSession() {
    // device() is found through the inputs, so the detach happens only while an input and its
    // device still exist.
    if (AVCaptureDevice* d = device()) d->detach(this);
}

AVCaptureDevice* AVCaptureSession::device() const {
    // The first input with a live device wins; inputs are held by QPointer, so deleted ones are
    // skipped.
    for (const auto& input : m_inputs)
        if (input && input->device()) return input->device();
    return nullptr;
}

void AVCaptureSession::addInput(AVCaptureDeviceInput* input) {
    // An input without a device is ignored without notice.
    if (canAddInput(input)) m_inputs.append(input);
}

void AVCaptureSession::addOutput(AVCaptureMetadataOutput* output) {
    if (output) m_outputs.append(output);
}

void AVCaptureSession::startRunning() {
    AVCaptureDevice* d = device();
    // A second start, or a start without a device, does nothing.
    if (m_running || !d) return;
    m_running = true;
    d->attach(this);
}

void AVCaptureSession::stopRunning() {
    if (!m_running) return;
    m_running = false;
    if (AVCaptureDevice* d = device()) d->detach(this);
}

QList<AVMetadataMachineReadableCodeObject> AVCaptureSession::readCodes(const QImage& frame) {
    QList<AVMetadataMachineReadableCodeObject> codes;
    if (frame.isNull()) return codes;
    const QrCodeReaderFunction read = qrCodeReader();
    if (!read) return codes;
    QList<QrCodeRead> found;
    // The reader gets an 8-bit greyscale copy of the frame; found stays empty when nothing is
    // read.
    read(frame.convertToFormat(QImage::Format_Grayscale8), &found);
    for (const QrCodeRead& f : found) {
        AVMetadataMachineReadableCodeObject code;
        code.type = QLatin1String(AVMetadataMachineReadableCodeObject::kTypeQRCode);
        code.stringValue = f.text;
        code.bounds = f.bounds;
        codes.append(code);
    }
    return codes;
}

void AVCaptureSession::frameFromDevice(AVCaptureDevice*, const QImage& frame) {
    if (!m_running) return;
    // Codes are read once per frame and shared by every output.
    const QList<AVMetadataMachineReadableCodeObject> all = readCodes(frame);
    for (const auto& output : m_outputs) {
        if (!output) continue;
        QList<AVMetadataMachineReadableCodeObject> wanted;
        // A code is passed on only if its type was asked for with setMetadataObjectTypes and the
        // centre of its bounds is of interest, so an output with no types set receives empty
        // lists.
        for (const auto& code : all)
            if (output->metadataObjectTypes().contains(code.type) && output->isOfInterest(code.bounds.center()))
                wanted.append(code);
        // On a later turn, and only while the session still runs then; a frame without codes
        // too, so the delegate sees a code leave the picture.
        QPointer<AVCaptureSession> self(this);
        QPointer<AVCaptureMetadataOutput> target(output);
        RunLoop::post(this, [self, target, wanted] {
            if (self && self->m_running && target) target->deliver(wanted);
        });
    }
}
