#pragma once
// Registers the card screens under their class names ("ECardViewController",
// "LaKaLaViewController", "LaKaLaRecordsViewController") and their tour steps.
namespace CardScreens {
void registerScreens();
}
