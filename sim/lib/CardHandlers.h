#pragma once
// The bus server's card queries, answered from the simulated bracelets' purse cards:
// 180 (GeneralParam str1 card number) -> CardInfo with the balance in yuan ("25.50");
// 181 (GeneralParam str1 card number, int1 page from 1, int2 page size) -> SpendingRecords,
// newest first. An unknown card number gets an empty CardInfo / no records.
class BusServer;
class BraceletService;

namespace CardHandlers {
void registerCardHandlers(BusServer& server, BraceletService& bracelets);
}
