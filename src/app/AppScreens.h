#pragma once
// Registers the screens of the later folders (realtime, query, services) with the shell's
// screen factory, under the names the shell opens them by ("favorites", "query",
// "nearbyMap", "more" for the main tabs). main() and the end-to-end tests call it before
// the application starts.
#include "query/QueryScreens.h"
#include "realtime/RealtimeScreens.h"
#include "services/account/AccountScreens.h"
#include "services/news/NewsScreens.h"
#include "services/scan/ScanScreens.h"
#include "shell/web/WebScreens.h"
#include "services/card/CardScreens.h"
#include "services/feedback/FeedbackScreens.h"

inline void registerAppScreens() {
    QueryScreens::registerScreens();   // the query tab, search, bus-number query, line and stop screens
    RealtimeScreens::registerScreens();   // the map screen, the nearby tab
    AccountScreens::registerScreens();    // sign-in, registration, user centre, data-traffic screens
    WebScreens::registerScreens();        // web pages, About, terms, debug
    NewsScreens::registerScreens();       // news list and detail
    FeedbackScreens::registerScreens();   // feedback
    ScanScreens::registerScreens();       // the QR scanner
    CardScreens::registerScreens();       // card query, bracelet top-up, card records
}
