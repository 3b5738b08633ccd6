#pragma once
// The shared pop-up container: shows one page screen above the current screen of the key
// window, over a dimmed backdrop. Showing another page replaces the one shown; hiding
// destroys the page (its observers and timers end with it). Main thread only.
class UIViewController;
class QWidget;

namespace WebPopupContainer {

// Takes ownership of page and shows it.
void show(UIViewController* page);
// Hides and destroys the page shown (nothing when none is).
void hide();
[[nodiscard]] UIViewController* current();
[[nodiscard]] QWidget* container();

}  // namespace WebPopupContainer
