/*
 * Checks the shared palette and widget helpers: how colours are written as style-sheet text, that
 * the shared button and border sheets draw exactly like the hand-written sheets they replace, what
 * a text bar button carries, and that the label and button factories set the name, parent and font
 * size. drawn() is the common path for the sheet comparison. It puts each sheet on a fresh button
 * of fixed size and grabs an image, so two sheets pass only when they give identical pixels, not
 * identical strings.
 */
#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

// A button with the style sheet, drawn on its own.
QImage drawn(const QString& styleSheet) {
    // The host gives the button a parent. Both are destroyed on return, after grab() has already
    // captured the pixels into the returned image.
    QWidget host;
    UIButton button(QStringLiteral("查询"), &host);
    button.setStyleSheet(styleSheet);
    // A fixed 120×40 geometry makes both images of a pair the same size, so QImage equality
    // compares only their pixels.
    button.setGeometry(0, 0, 120, 40);
    return button.grab().toImage();
}

TEST(UiPalette, ColoursAreWrittenAsStyleSheetsTakeThem) {
    // An opaque colour comes out as lowercase hex: 68,152,255 is 0x44,0x98,0xff.
    EXPECT_EQ(ui::palette::css(QColor(68, 152, 255)), "#4498ff");
    // A colour with alpha below 255 is written in rgba() form with its alpha as 0..255, here 110.
    EXPECT_EQ(ui::palette::css(QColor(0, 0, 0, 110)), "rgba(0,0,0,110)");
}

// The shared sheets draw what the sheets written out in the screens drew.
TEST(UiPalette, SharedButtonAndBorderSheetsDrawAsTheWrittenOnes) {
    const struct {
        QString shared, written;
    } cases[] = {
        {ui::filledButtonStyle(ui::palette::accent),
         QStringLiteral("QPushButton { background: rgb(68,152,255); color: white; border-radius: 3px; }")},
        {ui::filledButtonStyle(ui::palette::queryButton, 4, QStringLiteral("font-size: 16px;")),
         QStringLiteral("QPushButton { background: rgb(42,127,255); color: white; border-radius: 4px; font-size: 16px; }")},
        {QStringLiteral("QPushButton { background: white; %1 }").arg(ui::hairlineBorder()),
         QStringLiteral("QPushButton { background: white; border: 0.8px solid rgb(235,235,242); border-radius: 1px; }")},
    };
    for (const auto& c : cases) {
        // Labels a failing comparison with the shared sheet's text, so the failure shows which
        // case differed.
        SCOPED_TRACE(c.shared.toStdString());
        EXPECT_EQ(drawn(c.shared), drawn(c.written));
    }
}

TEST(UiPalette, TextBarButtonCarriesTheBarColoursSizeAndName) {
    int taps = 0;
    const UIBarButtonItem item = UIBarButtonItem::textButton(QStringLiteral("编辑"), QSize(48, 30), QStringLiteral("editButton"),
                                                             [&taps] { ++taps; });
    EXPECT_EQ(item.title, "编辑");
    EXPECT_EQ(item.size, QSize(48, 30));
    // The font size and both title colours are not passed in, so these are the defaults textButton
    // gives every text bar button.
    EXPECT_EQ(item.fontPointSize, 15);
    EXPECT_EQ(item.titleColor, QColor(0, 122, 255));
    EXPECT_EQ(item.highlightedTitleColor, QColor(230, 230, 230));
    EXPECT_EQ(item.objectName, "editButton");
    // Calling the stored action runs the caller's lambda once, so taps goes from 0 to 1.
    item.action();
    EXPECT_EQ(taps, 1);
}

TEST(UiPalette, HelpersNameTheirWidgetsAndSizeTheirText) {
    QWidget host;
    QLabel* label = ui::makePixelLabel(&host, "nameLabel", 15, ui::palette::primaryText);
    EXPECT_EQ(label->objectName(), "nameLabel");
    // makePixelLabel sizes the font in pixels, so pixelSize is 15; makeButton below sizes in
    // points instead.
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
    UIButton* pixels = ui::makePixelButton(&host, "setStartPoint", QStringLiteral("设为起点"), 12);
    EXPECT_EQ(pixels->objectName(), "setStartPoint");
    EXPECT_EQ(pixels->text(), "设为起点");
    EXPECT_EQ(pixels->font().pixelSize(), 12);
    UIButton* points = ui::makeButton(&host, "favButton", QStringLiteral("关注"), 11);
    EXPECT_EQ(points->font().pointSizeF(), 11);
    // The factories parent their widgets to the host, so the host's destruction at the end of the
    // test frees them.
    EXPECT_EQ(pixels->parentWidget(), &host);
}

}  // namespace
