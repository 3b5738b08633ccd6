#pragma once

#include "platform/ui/UIOverlay.h"

class QLabel;

// A short message centred over the window, gone after 1 s (kShort) or 3 s (kLong) of run-loop
// time (platform Timer, so virtual time drives it in tests). A new toast replaces the one on
// show in the same window. Touches pass through. Main thread only.
class Toast : public UIOverlay {
    Q_OBJECT
public:
    static constexpr double kShort = 1.0;
    static constexpr double kLong = 3.0;

    // parent: any widget of the window (the key window when null). seconds <= 0 counts as kShort.
    static void show(QWidget* parent, const QString& text, double seconds = kShort);
    // The text of the toast on show in that window (any window when null), or empty.
    [[nodiscard]] static QString currentText(QWidget* window = nullptr);

    [[nodiscard]] QString text() const { return m_text; }

private:
    Toast(QWidget* host, const QString& text);
    QString m_text;
    QLabel* m_label = nullptr;
};
