/*
 * Scans QR codes with the camera. setUpCamera builds a chain from the device's input to a metadata
 * output limited to QR codes, through a session to a preview behind the overlay. viewDidAppear
 * starts the session, or shows an alert and closes when there is no session; viewWillDisappear
 * stops it. Each batch of codes goes to captureOutput. There, codeToActOn uses m_lastCode,
 * m_quietUntil and m_closing to pick at most one new code. That code stops the session and opens a
 * station result or a web screen, or is shown in a toast before the screen closes.
 */
#include "services/scan/ScanViewController.h"

#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/AVCaptureVideoPreviewLayer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "protocol/BusLineQueryParam.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/web/WebHostPolicy.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <utility>

ScanViewController::ScanViewController(QWidget* parent) : BaseUIViewController(parent) {}

ScanViewController::~ScanViewController() {
    // Stops a session that is still running when the screen is destroyed.
    if (session) session->stopRunning();
}

// Puts the application's display name from the main bundle into the camera-permission message.
QString ScanViewController::noCameraMessage() {
    return QStringLiteral("请到 设置->隐私->相机 允许[%1]访问！").arg(BundleInfo::mainBundle().displayName);
}

void ScanViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    setTitle(QStringLiteral("扫一扫"));
    // The root of its own modal stack: the back control closes the whole stack.
    const QPointer<ScanViewController> self(this);
    // Holds the controller through a QPointer, so the button does nothing once the controller is
    // gone.
    UIBarButtonItem back = UIBarButtonItem::withTitle(QStringLiteral("‹ 返回"), [self] {
        if (self) self->goBackAction();
    });
    back.objectName = QStringLiteral("backButton");
    navigationItem()->setLeftBarButtonItem(back);
    setUpCamera();
}

void ScanViewController::setUpCamera() {
    device = AVCaptureDevice::defaultDeviceWithMediaType(QLatin1String(AVCaptureDevice::kMediaTypeVideo));
    QString error;
    input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error, this);
    // On failure, output, session and preview are never created, and the missing session sends
    // viewDidAppear to refuseAndClose.
    if (!input) {
        // The session cannot take a missing input: no chain; the screen closes when it shows.
        Log::line(QStringLiteral("scanner: %1").arg(error));
        return;
    }
    output = new AVCaptureMetadataOutput(this);
    output->setMetadataObjectsDelegate(this);
    session = new AVCaptureSession(this);
    session->addInput(input);
    session->addOutput(output);
    output->setMetadataObjectTypes({QLatin1String(AVMetadataMachineReadableCodeObject::kTypeQRCode)});
    preview = new AVCaptureVideoPreviewLayer(session, this);
    preview->setGeometry(rect());
    // The preview is put under the other children so the overlay and controls draw over it.
    preview->lower();
    preview->show();
}

void ScanViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (preview) preview->setGeometry(rect());
    // Every overlay added so far is centred again on the new size.
    for (const auto& overlay : m_overlays)
        if (overlay) overlay->move((width() - overlay->width()) / 2, (height() - overlay->height()) / 2);
}

void ScanViewController::viewDidAppear(bool animated) {
    BaseUIViewController::viewDidAppear(animated);
    m_shown = true;
    // Coming back from what a code opened: the person has not aimed the camera yet.
    if (std::exchange(m_appearedBefore, true)) m_quietUntil = Clock::monotonicMSecs() + kReappearQuietMs;
    if (!session) {
        refuseAndClose();
        return;
    }
    // Runs on every appearance: it adds an overlay and sets the region again for the current
    // window size.
    setScanRegion();
    session->startRunning();
}

void ScanViewController::viewWillDisappear(bool animated) {
    BaseUIViewController::viewWillDisappear(animated);
    m_shown = false;
    if (session) session->stopRunning();
}

void ScanViewController::setScanRegion() {
    auto* overlay = new UIImageView(QStringLiteral("overlaygraphic"), this);
    overlay->setObjectName(QStringLiteral("overlaygraphic"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setStyleSheet(QStringLiteral("background: transparent;"));   // the camera shows through the window
    // When the image has no valid size hint, the overlay is kWindowWidth by kWindowHeight.
    overlay->resize(overlay->sizeHint().isValid() ? overlay->sizeHint() : QSize(kWindowWidth, kWindowHeight));
    overlay->move((width() - overlay->width()) / 2, (height() - overlay->height()) / 2);
    overlay->show();
    overlay->raise();
    m_overlays.append(overlay);
    // The window in the camera's landscape space (x down the screen, y across it).
    const QSize screen = window() ? window()->size() : size();
    const double W = screen.width(), H = screen.height();
    if (output && W > 0 && H > 0)
        output->setRectOfInterest(QRectF((H - kWindowHeight) / 2 / H, (W - kWindowWidth) / 2 / W, kWindowHeight / H,
                                         kWindowWidth / W));
}

std::optional<QString> ScanViewController::codeToActOn(const QList<AVMetadataMachineReadableCodeObject>& objects) {
    const auto isLast = [this](const AVMetadataMachineReadableCodeObject& o) { return o.stringValue == m_lastCode; };
    // When the last code is absent from the picture, it is forgotten. The same code then counts
    // again the next time it is scanned. This happens even while closing or in the quiet time.
    if (std::none_of(objects.begin(), objects.end(), isLast)) m_lastCode.reset();   // it left the picture
    // No code is acted on while closing or before m_quietUntil.
    if (m_closing || Clock::monotonicMSecs() < m_quietUntil) return std::nullopt;
    // The first code that differs from the last one. Example: last "A" with objects [A, B] gives
    // B; objects [A] give nothing. With no last code, the first object is taken.
    const auto fresh = std::find_if_not(objects.begin(), objects.end(), isLast);
    if (fresh == objects.end()) return std::nullopt;
    return fresh->stringValue;
}

void ScanViewController::captureOutput(AVCaptureMetadataOutput*, const QList<AVMetadataMachineReadableCodeObject>& objects) {
    const std::optional<QString> code = codeToActOn(objects);
    if (!code) return;
    const QString text = *code;
    // Stopped before acting, so later batches cannot start a second action.
    if (session) session->stopRunning();   // one code, one action
    m_lastCode = text;
    if (text.contains(QLatin1String(kStopCodeMarker))) {
        if (!scanStationFormURL(text)) {
            Toast::show(window(), QStringLiteral("无法识别的站点二维码"), Toast::kShort);
            // A stop code that is not accepted shows a toast, and the session is started again on
            // a later run-loop turn, but only if the screen is still shown.
            if (session) RunLoop::post(this, [this] { if (session && m_shown) session->startRunning(); });
        }
        return;
    }
    // A URL opens the web screen. If that screen fails to open, the code falls through to the
    // toast and the screen closes.
    if (AppDelegate::isURL(text) &&
        ScreenFactory::open(ScreenName::kWeb, navigationController(), {.intent = {{WebIntent::kIndexUrl, text}}}))
        return;
    Toast::show(window(), text, Toast::kShort);
    goBackAction();
}

bool ScanViewController::scanStationFormURL(const QString& text) {
    // Only an operator's code names a stop; its identifier is a short run of digits.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !WebHostPolicy::isTrusted(url)) {
        Log::line(QStringLiteral("scanner: a stop code from a host that is not the operator's"));
        return false;
    }
    // Built once and reused; it matches 1 to kMaxStationIdDigits digits and nothing else.
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,%1}$").arg(kMaxStationIdDigits));
    // A stationid that is missing or not digits gives false, and no screen is opened.
    const QString stationId = AppDelegate::parseDictWithURL(text).value(QStringLiteral("stationid")).toString();
    if (!kDigits.match(stationId).hasMatch()) return false;
    BusLineQueryParam param;
    param.stationName = QString();
    const QVariantMap intent{{StationIntent::kBusLineQueryParam, QVariant::fromValue(param)},
                             {StationIntent::kNFCTagID, stationId},
                             {StationIntent::kShowType, 2},
                             {StationIntent::kCanQueryRealtime, true}};
    // Returns true only when the factory actually opened the station result screen.
    return ScreenFactory::open(ScreenName::kStationResult, navigationController(), {.intent = intent}) != nullptr;
}

void ScanViewController::refuseAndClose() {
    // m_closing ensures a single alert, and it also makes codeToActOn ignore codes from now on.
    if (m_closing) return;
    m_closing = true;
    auto* alert = new UIAlertView(QString(), noCameraMessage(), nullptr, QStringLiteral("确定"));
    // Any button of the alert closes the screen.
    alert->setHandler(this, [this](int) { goBackAction(); });
    alert->showInView(this);
}

void ScanViewController::goBackAction() {
    // Setting m_closing here stops codeToActOn from acting on any further code.
    m_closing = true;
    // A presented stack is dismissed as a whole. Otherwise the screen is popped only when it is
    // not the stack's root; as the root it stays where it is.
    if (UINavigationController* nav = navigationController(); nav && nav->presentingViewController())
        nav->dismissViewController(true);
    else if (nav && nav->viewControllers().size() > 1)
        nav->popViewControllerAnimated(true);
}
