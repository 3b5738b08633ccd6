#pragma once
// The terms of use: the bundled text (":/lawservice.txt") with "##ORGANIZEATION##" replaced by
// the current city's "tuiguang" and "##APPNAME##" by the display name. Main thread only.
#include "shell/BaseUIViewController.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

class LawServiceViewController : public BaseUIViewController {
    Q_OBJECT
public:
    explicit LawServiceViewController(QWidget* parent = nullptr);

    QPointer<QPlainTextEdit> lawTextView;
    QPointer<QPushButton> agreeButton;
    QPointer<QPushButton> rejectButton;

    void viewDidLoad() override;
    void agreeAction() {}
    void rejectAction() {}
    // The text with its marks filled in (organisation first, then the application's name).
    [[nodiscard]] static QString fillMarks(QString text, const QString& organisation, const QString& appName);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
