#pragma once
// The colours and text sizes that several screens share, named for what they show. A colour
// that one screen alone uses stays in that screen.
#include <QColor>
#include <QString>

class QWidget;

namespace ui::palette {

// Text, from the most to the least prominent.
inline constexpr QColor primaryText{0x33, 0x33, 0x33};    // names, titles, the main line of a row
inline constexpr QColor secondaryText{0x66, 0x66, 0x66};  // details under a title, end stops, numbers
inline constexpr QColor tertiaryText{0x88, 0x88, 0x88};   // row indexes, addresses, small notes
inline constexpr QColor hintText{0x99, 0x99, 0x99};       // tips, times, empty-list notes

// The application's accent: line numbers, links, filled buttons, the chosen tab and segment.
inline constexpr QColor accent{0x44, 0x98, 0xFF};
// Arriving buses, distances, first and last buses.
inline constexpr QColor arrival{0xFF, 0x8A, 0x00};
// Card balances, and the buttons of the card and feedback screens.
inline constexpr QColor warmAccent{0xFF, 0x63, 0x47};
// The query buttons of the query screens.
inline constexpr QColor queryButton{42, 127, 255};
// News types and a web page's loading bar.
inline constexpr QColor link{0x1E, 0x90, 0xFF};
// Buttons that sign out or cancel.
inline constexpr QColor destructive{230, 70, 60};
// The start and the end of a journey (the marks "起" and "终", the plan's pins).
inline constexpr QColor startMark{0x2E, 0xA0, 0x4A};
inline constexpr QColor endMark{0xE6, 0x3B, 0x2E};
// A place chosen as start or end on the map (its buttons and the walking lines drawn to it).
inline constexpr QColor placeStart{0x2D, 0xB8, 0x4C};
inline constexpr QColor placeEnd{0xF0, 0x8A, 0x24};
// The launch picture's sky and the city list's "live" badge.
inline constexpr QColor brand{66, 148, 245};

// Backgrounds and lines.
inline constexpr QColor groupedBackground{0xF2, 0xF2, 0xF2};  // screens of grouped rows and forms
inline constexpr QColor navBar{248, 248, 248};                // navigation and tab bars
inline constexpr QColor separator{235, 235, 242};             // field borders and hairlines
inline constexpr QColor divider{0xE5, 0xE5, 0xEA};            // the line between rows drawn by a cell

// Text buttons of the navigation bar.
inline constexpr QColor barButtonText{0, 122, 255};
inline constexpr QColor barButtonPressedText{230, 230, 230};

// The colour as a style sheet takes it ("#rrggbb", or "rgba(...)" when not opaque).
QString css(const QColor& colour);
// Has the widget fill its background with the colour.
void fillBackground(QWidget* widget, const QColor& colour);

}  // namespace ui::palette

namespace ui::fonts {

// Point sizes of the labels in list rows.
inline constexpr qreal rowTitle = 15;    // the row's name
inline constexpr qreal rowDetail = 13;   // a detail or tip beside it
inline constexpr qreal rowCaption = 12;  // a caption under it
inline constexpr qreal rowNote = 11;     // the small note last
// A text button of the navigation bar.
inline constexpr int barButton = 15;
// Pixel size of the text in form fields and their buttons (style sheets).
inline constexpr int formPixels = 15;

}  // namespace ui::fonts
