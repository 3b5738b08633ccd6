#pragma once
// Registers the shell's web page and menu screens with the screen factory: "WebViewController",
// "AboutUSViewController", "LawServiceViewController" and, in debug builds or with the
// developer switch, "DebugViewController"; and the tour steps of the web page, a pop-up,
// About and the terms.
namespace WebScreens {
void registerScreens();
}
