#pragma once

#include "platform/ui/Palette.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

// A button of the navigation bar: a text or a picture (normal, and while pressed), and the
// action run on a tap. The bar builds the button; the action runs only while the screen
// that owns the item is on top.
struct UIBarButtonItem {
    QString title;
    QString imageName;
    QString highlightedImageName;
    QSize size;                 // fixed button size; empty: fits the content
    int fontPointSize = 0;      // 0: the bar's default
    QColor titleColor;          // invalid: the bar's default
    QColor highlightedTitleColor;
    QString objectName;         // for the test driver; default "leftBarButton"/"rightBarButton"
    bool enabled = true;
    std::function<void()> action;

    [[nodiscard]] bool isNull() const { return title.isEmpty() && imageName.isEmpty(); }

    static UIBarButtonItem withTitle(const QString& title, std::function<void()> action)
    {
        UIBarButtonItem item;
        item.title = title;
        item.action = std::move(action);
        return item;
    }
    // A text button of a fixed size in the bar's button colours (pressed: light grey).
    static UIBarButtonItem textButton(const QString& title, QSize size, const QString& objectName,
                                      std::function<void()> action)
    {
        UIBarButtonItem item = withTitle(title, std::move(action));
        item.size = size;
        item.fontPointSize = ui::fonts::barButton;
        item.titleColor = ui::palette::barButtonText;
        item.highlightedTitleColor = ui::palette::barButtonPressedText;
        item.objectName = objectName;
        return item;
    }
    static UIBarButtonItem withImage(const QString& image, const QString& highlighted, std::function<void()> action)
    {
        UIBarButtonItem item;
        item.imageName = image;
        item.highlightedImageName = highlighted;
        item.action = std::move(action);
        return item;
    }
};
