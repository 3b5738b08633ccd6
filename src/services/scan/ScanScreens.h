#pragma once
// Registers the QR scanner with the screen factory ("ScanViewController").
namespace ScanScreens {
void registerScreens();
}
