#include "shell/PlaceholderViewController.h"

#include "platform/ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

// A screen that shows its title and a fixed note in the middle of its area.
PlaceholderViewController::PlaceholderViewController(const QString& title, QWidget* parent) : UIViewController(parent) {
    setObjectName(QStringLiteral("placeholder"));
    setTitle(title);
}

// The layout and the label are built when the view loads, not in the constructor; both are
// children of this widget.
void PlaceholderViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(QStringLiteral("敬请期待"), this);
    m_note->setObjectName(QStringLiteral("placeholderNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(ui::palette::css(ui::palette::hintText)));
    layout->addWidget(m_note);
}
