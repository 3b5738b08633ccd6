#pragma once
// The bus server's data-traffic answers: 172 the user's packages of this month (orders), 171
// the packages that can be applied for. Both answer a GeneralParam whose str1 is a JSON text
// (docs/PROTOCOL.md, "Data traffic"); amounts in kilobytes.
class BusServer;

namespace DataflowHandlers {

// Replaces any earlier handler of 171 and 172.
void registerDataflowHandlers(BusServer& server);

}  // namespace DataflowHandlers
