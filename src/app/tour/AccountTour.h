#pragma once
// Tour steps of the account and data-traffic screens: sign-in, registration, the user centre
// (after signing in to the simulator's demo account), the orders and the package screens.
namespace AccountTour {
void addSteps();
}
