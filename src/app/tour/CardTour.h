#pragma once
// --tour steps of the card screens, in the demo city of the bracelet's cards: the card query,
// the bracelet top-up before and after paying, and the card records. Main thread only.
namespace CardTour {

void addSteps();

}  // namespace CardTour
