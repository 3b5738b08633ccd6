/*
 * Shows a text field and a GO button above a table of fixed test entries. It opens either a tapped
 * entry's address or the typed address in the web screen. viewDidLoad creates the widgets and the
 * entries, but only resizeEvent places them. Each entry is read by index: 0 the flag, 1 the title,
 * 2 the address. Typed text must pass goAction's checks, while entry addresses are opened as they
 * are.
 */
#include "shell/menus/DebugViewController.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableViewCell.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebViewController.h"

#include <QResizeEvent>

namespace {
// Height of both the field and the button. The table starts below them at kFieldHeight + 20, which
// is 56.
constexpr int kFieldHeight = 36;
const QString kExample = QStringLiteral("http://127.0.0.1:18093/pages/bridge.html");
}

DebugViewController::DebugViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("DebugViewController"));
    setTitle(QStringLiteral("接口测试"));
}

bool DebugViewController::isAvailable() {
#ifndef NDEBUG
    // Debug builds always offer the screen; release builds offer it only when TROVU_DEVELOPER is
    // exactly "1".
    return true;
#else
    return qEnvironmentVariable("TROVU_DEVELOPER") == QLatin1String("1");
#endif
}

void DebugViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    indexTextField = new UITextField(this);
    indexTextField->setObjectName(QStringLiteral("indexTextField"));
    indexTextField->setPlaceholderText(kExample);
    indexTextField->setStyleSheet(
        QStringLiteral("QLineEdit{%1 padding:2px 6px;}").arg(ui::hairlineBorder()));
    // Return in the field and the GO button both go through goAction.
    connect(indexTextField, &QLineEdit::returnPressed, this, [this] { goAction(); });
    auto* go = new UIButton(QStringLiteral("GO"), this);
    go->setObjectName(QStringLiteral("goButton"));
    connect(go, &QAbstractButton::clicked, this, [this] { goAction(); });
    tableView = new UITableView(this);
    tableView->setObjectName(QStringLiteral("debugTableView"));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // The three settings may be empty. Such rows are still listed but do nothing when tapped.
    items = {
        {QStringLiteral("1"), QStringLiteral("接口说明"), QStringLiteral("qrc:/web/1.html")},
        {QStringLiteral("1"), QStringLiteral("内网地址"), WebHostPolicy::setting(QStringLiteral("intranetTestPage"))},
        {QStringLiteral("1"), QStringLiteral("外网测试"), WebHostPolicy::setting(QStringLiteral("extranetTestPage"))},
        {QStringLiteral("1"), QStringLiteral("地铁线网"), WebHostPolicy::setting(QStringLiteral("metroNetworkPage"))},
    };
    go->show();
    indexTextField->show();
    tableView->show();
    tableView->reloadData();
}

void DebugViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (indexTextField) indexTextField->setGeometry(10, 10, width() - 80, kFieldHeight);
    // The button is found by object name because no member keeps it. At a width of 375 the field
    // spans 10..305 and the button 311..365.
    if (auto* go = findChild<UIButton*>(QStringLiteral("goButton"))) go->setGeometry(width() - 64, 10, 54, kFieldHeight);
    if (tableView) tableView->setGeometry(0, kFieldHeight + 20, width(), height() - kFieldHeight - 20);
}

int DebugViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(items.size()); }

UITableViewCell* DebugViewController::cellForRowAtIndexPath(UITableView*, const IndexPath& indexPath) {
    // A fresh cell is made on every call without dequeuing, and its subtitle is left empty.
    auto* cell = new UITableViewCell(UITableViewCell::Style::Subtitle, QStringLiteral("item"));
    const QStringList entry = items.value(indexPath.row);
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(entry.value(1));
    cell->detailTextLabel()->setText(QString());
    return cell;
}

void DebugViewController::didSelectRowAtIndexPath(UITableView* table, const IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, false);
    const QStringList entry = items.value(indexPath.row);
    // Only entries flagged "1" that have a non-empty address are opened.
    if (entry.value(0) == QLatin1String("1") && !entry.value(2).isEmpty()) openPage(entry.value(2));
}

void DebugViewController::goAction() {
    const QString typed = indexTextField ? indexTextField->text().trimmed() : QString();
    const QString lower = typed.toLower();
    const QUrl url(typed, QUrl::StrictMode);
    if ((!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://"))) || !url.isValid() ||
        url.host().isEmpty()) {
        Toast::show(this, QStringLiteral("请输入合法地址\n如: ") + kExample);
        return;
    }
    // The trimmed text is opened, not the lower-cased copy.
    openPage(typed);
}

void DebugViewController::openPage(const QString& address) {
    ScreenFactory::open(ScreenName::kWeb, navigationController(), {.intent = {{WebIntent::kIndexUrl, address}}});
}
