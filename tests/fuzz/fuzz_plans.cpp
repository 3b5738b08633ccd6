// Journey-plan replies, and the journey request the simulator reads.
#include "RecordFuzz.h"
#include "protocol/ZhanZhanSearchParamObj.h"
#include "protocol/ZhanZhanSearchResultObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::run<ZhanZhanSearchResultObj, BusProposalReusult, Transfer, ZhanZhanSearchParamObj>(data, size);
}
