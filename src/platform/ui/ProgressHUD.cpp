/*
 * Shows one HUD overlay for the key window, held in a static QPointer. Each static show method
 * first records a UIRecord, then applies its form to the instance for the current key window; the
 * instance is replaced when the key window has changed. apply() sets the mark, the status width
 * and the mask from the shared default. It then presents the overlay, centres the box and, for any
 * form but Busy, schedules a hide. dismiss() cancels that timer, hides the overlay and records it.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/Timer.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UIWindow.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kStatusWidth = 220;

ProgressHUD::MaskType& maskType()
{
    // The mask type is read on every apply(), so a change takes effect with the next show.
    static ProgressHUD::MaskType type = ProgressHUD::MaskType::None;
    return type;
}

QPointer<ProgressHUD>& current()
{
    // The QPointer empties itself when the overlay is deleted.
    static QPointer<ProgressHUD> hud;
    return hud;
}
}

ProgressHUD::ProgressHUD(QWidget* host)
    : UIOverlay(host, QColor(0, 0, 0, 0), false)
{
    setObjectName(QStringLiteral("progressHUD"));
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("hudBox"));
    // A background given to the whole window by its style sheet would paint the labels white
    // over the box: they keep the box's dark ground.
    box->setStyleSheet(QStringLiteral("#hudBox { background: rgba(0,0,0,190); border-radius: 10px; }"
                                      " QLabel { color: white; background: transparent; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_busy = new QProgressBar(box);
    // A range of 0..0 makes the bar an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 6);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    m_mark = new QLabel(box);
    m_mark->setObjectName(QStringLiteral("hudMark"));
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setProperty("fontScaleExempt", true);
    QFont f = m_mark->font();
    f.setPointSize(26);
    m_mark->setFont(f);
    column->addWidget(m_mark);
    m_status = new QLabel(box);
    m_status->setObjectName(QStringLiteral("hudStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setMaximumWidth(kStatusWidth);
    column->addWidget(m_status);
    m_box = box;
}

void ProgressHUD::setDefaultMaskType(MaskType type)
{
    maskType() = type;
}

ProgressHUD::MaskType ProgressHUD::defaultMaskType()
{
    return maskType();
}

ProgressHUD* ProgressHUD::instanceForKeyWindow()
{
    QWidget* host = UIWindow::keyWindow();
    auto& hud = current();
    // When the key window has changed, the old overlay is hidden and deleted later, and a new one
    // is made on the new window.
    if (hud && hud->parentWidget() != host) {
        hud->hide();
        hud->deleteLater();
        hud = nullptr;
    }
    // With no key window, nullptr is returned and the show call only records.
    if (!hud && host)
        hud = new ProgressHUD(host);
    return hud;
}

void ProgressHUD::apply(Form form, const QString& status)
{
    m_form = form;
    m_text = status;
    // An earlier hide timer is cancelled so it cannot hide this new form.
    if (m_hideTimer)
        m_hideTimer->invalidate();
    m_busy->setVisible(form == Form::Busy);
    switch (form) {
    case Form::Busy: m_mark->clear(); break;
    case Form::Error: m_mark->setText(QStringLiteral("✕")); break;
    case Form::Info: m_mark->setText(QStringLiteral("i")); break;
    case Form::Success: m_mark->setText(QStringLiteral("✓")); break;
    }
    m_mark->setVisible(form != Form::Busy);
    m_status->setText(status);
    // A text that fits the box's width stays on one line (a wrapped label only asks for a narrow column).
    m_status->ensurePolished();
    const QRect wrapped = m_status->fontMetrics().boundingRect(QRect(0, 0, kStatusWidth, 0), Qt::TextWordWrap, status);
    // The minimum width is the text's wrapped width up to 220. For example, a text 150 px wide
    // gets a minimum of 150, and a longer one wraps at 220.
    m_status->setMinimumWidth(std::min(wrapped.width(), kStatusWidth));
    m_status->setVisible(!status.isEmpty());
    const MaskType mask = maskType();
    // Only Black dims the window. Clear is transparent but still blocks input, as the next line
    // shows.
    setDim(mask == MaskType::Black ? QColor(0, 0, 0, 100) : QColor(0, 0, 0, 0));
    setBlocksInput(mask != MaskType::None);
    m_box->adjustSize();
    present();
    // The box is centred after present(), in the overlay's size at that point.
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
    if (form != Form::Busy) {
        // The QPointer lets the timer do nothing once the HUD has been deleted.
        QPointer<ProgressHUD> self(this);
        m_hideTimer = Timer::scheduledTimer(this, kShortDisplay, false, [self] {
            if (self)
                self->hide();
        });
    }
}

void ProgressHUD::showForm(Form form, const QString& status, const QString& recordKind)
{
    UIRecord rec;
    rec.kind = recordKind;
    rec.text = status;
    // A busy HUD stays until dismissed, so its record has 0 seconds.
    rec.seconds = form == Form::Busy ? 0 : kShortDisplay;
    UIRecorder::record(rec);
    if (ProgressHUD* hud = instanceForKeyWindow())
        hud->apply(form, status);
}

void ProgressHUD::show()
{
    showForm(Form::Busy, QString(), QStringLiteral("hud"));
}

void ProgressHUD::showWithStatus(const QString& status)
{
    showForm(Form::Busy, status, QStringLiteral("hud"));
}

void ProgressHUD::showErrorWithStatus(const QString& status)
{
    showForm(Form::Error, status, QStringLiteral("hudError"));
}

void ProgressHUD::showInfoWithStatus(const QString& status)
{
    showForm(Form::Info, status, QStringLiteral("hudInfo"));
}

void ProgressHUD::showSuccessWithStatus(const QString& status)
{
    showForm(Form::Success, status, QStringLiteral("hudSuccess"));
}

void ProgressHUD::dismiss()
{
    auto& hud = current();
    // Nothing is recorded when no HUD is showing.
    if (!hud || hud->isHidden())
        return;
    if (hud->m_hideTimer)
        hud->m_hideTimer->invalidate();
    hud->hide();
    UIRecord rec;
    rec.kind = QStringLiteral("hudDismiss");
    rec.text = hud->m_text;
    UIRecorder::record(rec);
}

bool ProgressHUD::isShown()
{
    const auto& hud = current();
    return hud && !hud->isHidden();
}

QString ProgressHUD::status()
{
    return isShown() ? current()->m_text : QString();
}

ProgressHUD::Form ProgressHUD::form()
{
    // When nothing is shown, the status is empty and the form is Busy.
    return isShown() ? current()->m_form : Form::Busy;
}
