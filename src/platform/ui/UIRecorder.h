#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the transient pieces showed: alerts, action sheets, toasts, progress texts.
// Tests and the test driver read it. Main thread only.
struct UIRecord {
    QString kind;        // "alert", "actionSheet", "toast", "hud", "hudError", "hudInfo", "hudSuccess", "hudDismiss"
    QString title;
    QString text;        // message, toast text or progress status
    QStringList buttons; // in button-index order
    int cancelIndex = -1;
    int destructiveIndex = -1;
    int tag = 0;
    double seconds = 0;  // how long a toast or a short progress form stays
};

class UIRecorder {
public:
    static void record(const UIRecord& entry);
    [[nodiscard]] static const std::vector<UIRecord>& entries();
    // The latest entry of that kind, or an empty record (kind empty) when there is none.
    [[nodiscard]] static UIRecord last(const QString& kind);
    [[nodiscard]] static QStringList texts(const QString& kind);
    static void clear();
};
