#pragma once
// Registers the shell's web page and menu screens with the screen factory: "WebViewController",
// "AboutUSViewController", "LawServiceViewController" and, in debug builds or with the
// developer switch, "DebugViewController".
namespace WebScreens {
void registerScreens();
}
