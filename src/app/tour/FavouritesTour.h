#pragma once
// --tour step of the favourites tab with live rows ("favorites-live"): a followed line (27路
// at 黄龙体育中心, followed first when the tour has none) and the journey the plan steps followed.
// Main thread only.
namespace FavouritesTour {

void addSteps();

}  // namespace FavouritesTour
