#pragma once
// Registers the QR scanner with the screen factory ("ScanViewController") and its tour steps.
namespace ScanScreens {
void registerScreens();
}
