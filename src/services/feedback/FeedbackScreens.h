#pragma once
// Registers "FeedbackViewController" and its tour step.
namespace FeedbackScreens {
void registerScreens();
}
