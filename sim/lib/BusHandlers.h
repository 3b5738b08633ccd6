#pragma once
// The bus server's built-in command handlers.
class BusServer;

namespace BusHandlers {

// Visit report (empty reply), feedback pages, data-traffic orders.
void registerBasicHandlers(BusServer& server);

}  // namespace BusHandlers
