#pragma once
// --tour step of the feedback screen with a message sent ("feedback"). Main thread only.
namespace FeedbackTour {

void addSteps();

}  // namespace FeedbackTour
