#pragma once
// Registers "FeedbackViewController" with the screen factory.
namespace FeedbackScreens {
void registerScreens();
}
