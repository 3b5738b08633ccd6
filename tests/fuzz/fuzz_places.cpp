// Place-search replies, and the search request the simulator reads.
#include "RecordFuzz.h"
#include "protocol/MerchantVector.h"
#include "protocol/SearchPoiParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::run<MerchantVector, SearchPoiParam>(data, size);
}
