#pragma once
// --tour steps of the QR scanner: the scanner with a stop code off to one side, the stop
// screen the code opens, and back to the tab bar. Main thread only.
namespace ScanTour {

void addSteps();

}  // namespace ScanTour
