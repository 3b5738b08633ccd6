#pragma once
// --tour steps of the query screens: the search (Chinese and pinyin initials), a line, a stop,
// the query home with them in its history, and the bus-number query. Main thread only.
namespace QueryTour {

void addSteps();

}  // namespace QueryTour
