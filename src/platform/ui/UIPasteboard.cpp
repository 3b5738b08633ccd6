/*
 * Keeps one process-wide pasteboard: setString stores the text and, when a GUI application is
 * running, also puts it on the system clipboard.
 */
#include "platform/ui/UIPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

UIPasteboard& UIPasteboard::generalPasteboard() {
    static UIPasteboard board;
    return board;
}

void UIPasteboard::setString(const QString& text) {
    m_text = text;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QClipboard* clipboard = app->clipboard()) clipboard->setText(text);
}
