#pragma once
// --tour steps of the map screens: a line on the map with its buses ("line-map") and the
// offline-map manager while Hangzhou's package comes down and once it is installed. Main thread only.
namespace RealtimeTour {

void addSteps();

}  // namespace RealtimeTour
