#pragma once
// The QR scanner: the camera picture with a 260 x 200 point scan window in the middle, QR
// codes only. A stop code (an operator address whose query names "stationid") opens the stop
// screen by identifier; another web address opens the web page screen (which gives a page off
// the operator hosts no bridge); any other text is shown in a toast. The session stops before
// the first code is acted on, so a burst of frames opens one screen. Back on the scanner, the
// code acted on last is passed over until a frame comes without it (the camera may still be
// pointed at it), and no code is acted on in the first second. Without a camera, or
// without access to it, the screen says so and closes. Lives in a navigation controller of
// its own, presented modally. Main thread only.
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/AVCaptureSession.h"
#include "platform/ui/AVCaptureVideoPreviewLayer.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>

#include <optional>

class UIImageView;

class ScanViewController : public BaseUIViewController, public AVCaptureMetadataOutputObjectsDelegate {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 260;
    static constexpr int kWindowHeight = 200;
    static constexpr int kMaxStationIdDigits = 12;
    static constexpr qint64 kReappearQuietMs = 1000;
    static constexpr char kStopCodeMarker[] = "/?stationid=";

    explicit ScanViewController(QWidget* parent = nullptr);
    ~ScanViewController() override;

    QPointer<AVCaptureDevice> device;
    QPointer<AVCaptureDeviceInput> input;
    QPointer<AVCaptureMetadataOutput> output;
    QPointer<AVCaptureSession> session;
    QPointer<AVCaptureVideoPreviewLayer> preview;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setUpCamera();
    void setScanRegion();
    void captureOutput(AVCaptureMetadataOutput* output, const QList<AVMetadataMachineReadableCodeObject>& objects) override;
    // Opens the stop screen for a stop code; false (and nothing opened) when the code is not
    // an operator's or its identifier is not a short run of digits.
    bool scanStationFormURL(const QString& text);
    void goBackAction() override;

    // The overlay pictures added so far (one per appearance).
    [[nodiscard]] int overlayCount() const { return static_cast<int>(m_overlays.size()); }
    // The message shown when no camera can be used.
    [[nodiscard]] static QString noCameraMessage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refuseAndClose();
    // The first code of the frame worth acting on now, if any.
    [[nodiscard]] std::optional<QString> codeToActOn(const QList<AVMetadataMachineReadableCodeObject>& objects);

    QList<QPointer<UIImageView>> m_overlays;
    std::optional<QString> m_lastCode;   // acted on last, while it stays in the picture
    qint64 m_quietUntil = 0;             // Clock::monotonicMSecs() before which no code is acted on
    bool m_closing = false;
    bool m_shown = false;
    bool m_appearedBefore = false;
};
