#pragma once
// The shared pop-up container: shows one page screen above the current screen of the key
// window, over a dimmed backdrop, with a close button; a tap on the backdrop closes it too.
// Showing another page replaces the one shown; hiding destroys the page (its observers and
// timers end with it) and makes the screen that was current before it current again.
// Main thread only.
#include <functional>

class QObject;
class QWidget;
class UIViewController;

namespace WebPopupContainer {

// Takes ownership of page and shows it.
void show(UIViewController* page);
// Hides and destroys the page shown (nothing when none is).
void hide();
[[nodiscard]] UIViewController* current();
// Runs then at once when no page is shown, else on the turn after the page shown has gone
// (while context lives).
void whenClosed(QObject* context, std::function<void()> then);
// The screen that was current when the page shown came (null when none is shown).
[[nodiscard]] UIViewController* screenUnder();
[[nodiscard]] QWidget* container();

}  // namespace WebPopupContainer
