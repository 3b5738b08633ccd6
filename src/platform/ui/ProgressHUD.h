#pragma once

#include "platform/ui/UIOverlay.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class Timer;

// The one progress indicator of the key window: a box in the middle with a busy mark and a
// status text, until dismiss(). The error, info and success forms show a mark and a text and
// hide by themselves after kShortDisplay seconds of run-loop time. The mask type decides
// whether it dims the window and takes all touches. Main thread only.
class ProgressHUD : public UIOverlay {
    Q_OBJECT
public:
    enum class MaskType { None, Clear, Black };
    enum class Form { Busy, Error, Info, Success };
    static constexpr double kShortDisplay = 1.5;

    static void setDefaultMaskType(MaskType type);
    [[nodiscard]] static MaskType defaultMaskType();

    static void show();
    static void showWithStatus(const QString& status);
    static void showErrorWithStatus(const QString& status);
    static void showInfoWithStatus(const QString& status);
    static void showSuccessWithStatus(const QString& status);
    static void dismiss();

    [[nodiscard]] static bool isShown();
    [[nodiscard]] static QString status();
    [[nodiscard]] static Form form();

private:
    explicit ProgressHUD(QWidget* host);
    static ProgressHUD* instanceForKeyWindow();
    static void showForm(Form form, const QString& status, const QString& recordKind);
    void apply(Form form, const QString& status);

    QLabel* m_mark = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_box = nullptr;
    QPointer<Timer> m_hideTimer;
    Form m_form = Form::Busy;
    QString m_text;
};
