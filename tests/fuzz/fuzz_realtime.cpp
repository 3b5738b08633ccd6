// Live-arrival replies, and the requests the simulator reads.
#include "RecordFuzz.h"
#include "protocol/BusLineDirectionVector.h"
#include "protocol/BusSearchParamObj.h"
#include "protocol/RouteRTimeInfoVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input goes to fuzz::run, with the live-arrival reply records and the search and
    // direction requests as its five template arguments.
    return fuzz::run<RouteRTimeInfoVector, RouteRTimeInfoObj, StationRelatedRouteBeanVector, BusLineDirectionVector,
                     BusSearchParamObj>(data, size);
}
