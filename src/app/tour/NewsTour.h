#pragma once
// --tour steps of the news list and a news item in detail. Main thread only.
namespace NewsTour {

void addSteps();

}  // namespace NewsTour
