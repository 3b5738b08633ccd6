#pragma once
// The --tour steps after the main tabs, in the order the tour takes them: the query screens
// and journeys, the map screens and favourites, the account screens, web pages, news,
// feedback, the scanner, and last the card screens (they change the city). Main thread only.
namespace TourSteps {

// Adds every step to AppTour; main() calls it once, for --tour only.
void addAll();

}  // namespace TourSteps
