#pragma once
// --tour steps of the journey screens: the plans of 火车东站 to 浙大紫金港 on the query tab
// ("plans", followed as a person would with the follow button), the plan with a change in
// detail ("plan-detail") and on the map ("plan-map"). Main thread only.
namespace JourneyTour {

void addSteps();

}  // namespace JourneyTour
