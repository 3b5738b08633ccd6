#pragma once
// --tour steps of the web screens: a web page from the news, a pop-up page, About and the
// terms. Main thread only.
namespace WebTour {

void addSteps();

}  // namespace WebTour
