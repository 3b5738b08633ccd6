/*
 * Shows one news item as a word-wrapped bold title above a read-only plain-text body, placed by
 * hand. viewDidLoad takes the item, fills both views once and lays them out. resizeEvent lays them
 * out again.
 */
#include "services/news/NewsDetailViewController.h"

#include "shell/ScreenNames.h"

#include <QResizeEvent>

#include <algorithm>

NewsDetailViewController::NewsDetailViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("NewsDetailViewController"));
}

void NewsDetailViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    const QVariant given = intent.value(NewsIntent::kNewsItem);
    // The intent is used only when newsItem is still empty, so an item passed to setNewsItem
    // before loading takes precedence.
    if (!newsItem && given.canConvert<NewsItemObj>()) newsItem = given.value<NewsItemObj>();
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-size:17px; font-weight:bold; color:#222;"));
    contentTextView = new QPlainTextEdit(this);
    contentTextView->setObjectName(QStringLiteral("contentTextView"));
    contentTextView->setReadOnly(true);
    contentTextView->setFrameShape(QFrame::NoFrame);
    if (newsItem) {
        setTitle(newsItem->title);
        titleLabel->setText(newsItem->title);
        contentTextView->setPlainText(newsItem->content);
    }
    titleLabel->show();
    contentTextView->show();
    layoutViews();
}

void NewsDetailViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    layoutViews();
}

// The title as many lines high as it wraps to, the text below it.
void NewsDetailViewController::layoutViews() {
    // A resize can arrive before viewDidLoad has created the views.
    if (!titleLabel || !contentTextView) return;
    // Example: a width of 320 gives a title 296 wide.
    const int w = std::max(0, width() - 24);
    // A title of one short line still gets at least kTitleMinHeight, so the body starts at 38 or
    // lower.
    const int h = std::max(kTitleMinHeight, titleLabel->heightForWidth(w));
    titleLabel->setGeometry(12, 10, w, h);
    const int top = 10 + h + 4;
    // The body fills the rest of the height, clamped at 0 when the view is shorter than the title.
    contentTextView->setGeometry(8, top, width() - 16, std::max(0, height() - top - 8));
}
