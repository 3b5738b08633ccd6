// Stop-list, lines-at-a-stop and data-version replies, and the requests the simulator reads.
#include "RecordFuzz.h"
#include "protocol/BusLineQueryParam.h"
#include "protocol/BusLineStations.h"
#include "protocol/BusLineStationsVer2.h"
#include "protocol/OnlineStationObj.h"
#include "protocol/RoutesVersionAndData.h"
#include "protocol/VersionParamObj.h"

// The first byte modulo 7 picks the type in the listed order: for example, 9 gives 2, which is
// BusLineQueryResultVer2, so reordering the list changes what stored inputs reach.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::run<BusLineStations, BusLineStationsVer2, BusLineQueryResultVer2, RoutesVersionAndData,
                     OnlineStationObj, BusLineQueryParam, VersionParamObj>(data, size);
}
