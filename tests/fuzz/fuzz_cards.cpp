// Card balance and spending-record replies.
#include "RecordFuzz.h"
#include "protocol/CardInfo.h"
#include "protocol/SpendingRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::run<CardInfo, SpendingRecords>(data, size);
}
