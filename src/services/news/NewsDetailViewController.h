#pragma once
// A news item's title and text. Intent key "newsItem" (NewsItemObj), or setNewsItem before the
// screen loads; its content is fixed when the view loads. Main thread only.
#include "protocol/NewsItemObj.h"
#include "shell/BaseUIViewController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include <optional>

class NewsDetailViewController : public BaseUIViewController {
    Q_OBJECT
public:
    explicit NewsDetailViewController(QWidget* parent = nullptr);

    std::optional<NewsItemObj> newsItem;
    void setNewsItem(const NewsItemObj& item) { newsItem = item; }
    QPointer<QLabel> titleLabel;
    QPointer<QPlainTextEdit> contentTextView;

    void viewDidLoad() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kTitleMinHeight = 24;
    void layoutViews();
};
