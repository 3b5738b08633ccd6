#include "services/news/NewsDetailViewController.h"

#include <QResizeEvent>

NewsDetailViewController::NewsDetailViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("NewsDetailViewController"));
}

void NewsDetailViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    const QVariant given = intent.value(QStringLiteral("newsItem"));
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
}

void NewsDetailViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    if (titleLabel) titleLabel->setGeometry(12, 10, width() - 24, 56);
    if (contentTextView) contentTextView->setGeometry(8, 70, width() - 16, height() - 78);
}
