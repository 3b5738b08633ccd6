#pragma once
// The clipboard: the text set last is kept (and handed to the desktop's clipboard where one
// exists). Main thread only.
#include <QString>

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();
    void setString(const QString& text);
    [[nodiscard]] QString string() const { return m_text; }

private:
    QString m_text;
};
