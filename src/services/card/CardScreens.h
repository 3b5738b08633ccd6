#pragma once
// Registers the card screens under their class names ("ECardViewController",
// "LaKaLaViewController", "LaKaLaRecordsViewController").
namespace CardScreens {
void registerScreens();
}
