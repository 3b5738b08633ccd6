/*
 * Calls each tour module's addSteps once. The order of these calls is the order in which the tour
 * takes their steps after the main tabs.
 */
#include "app/tour/TourSteps.h"

#include "app/tour/AccountTour.h"
#include "app/tour/CardTour.h"
#include "app/tour/FavouritesTour.h"
#include "app/tour/FeedbackTour.h"
#include "app/tour/JourneyTour.h"
#include "app/tour/NewsTour.h"
#include "app/tour/QueryTour.h"
#include "app/tour/RealtimeTour.h"
#include "app/tour/ScanTour.h"
#include "app/tour/WebTour.h"

namespace TourSteps {

void addAll() {
    QueryTour::addSteps();
    JourneyTour::addSteps();
    RealtimeTour::addSteps();
    FavouritesTour::addSteps();
    AccountTour::addSteps();
    WebTour::addSteps();
    NewsTour::addSteps();
    FeedbackTour::addSteps();
    ScanTour::addSteps();
    CardTour::addSteps();
}

}  // namespace TourSteps
