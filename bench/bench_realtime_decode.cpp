// Decoding a live-arrival reply for a 60-stop line with 30 vehicles, beside a memcpy of the
// same bytes; encoding it (the simulator's side) for comparison.
#include "protocol/RouteRTimeInfoVector.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <cstring>
#include <vector>

namespace {

RouteBean line(int n) {
    RouteBean b;
    b.routeId = n;
    b.cityName = QStringLiteral("厦门");
    b.routeName = QStringLiteral("%1路").arg(n);
    b.suTime = QStringLiteral("06:00");
    b.euTime = QStringLiteral("22:30");
    b.sdTime = QStringLiteral("06:10");
    b.edTime = QStringLiteral("22:40");
    b.interval = QStringLiteral("8");
    b.company = QStringLiteral("公交集团第一分公司");
    b.routeColor = QStringLiteral("#2a7fff");
    return b;
}

RouteRTimeInfoVector reply() {
    constexpr int kStops = 60;
    constexpr int kVehicles = 30;
    QStringList names, lats, lngs, shape;
    for (int i = 0; i < kStops; ++i) {
        names << QStringLiteral("软件园二期站%1").arg(i);
        lats << QString::number(24.45 + i * 0.002, 'f', 6);
        lngs << QString::number(118.07 + i * 0.003, 'f', 6);
        for (int k = 0; k < 10; ++k)
            shape << QStringLiteral("%1,%2").arg(24.45 + (i * 10 + k) * 0.0002, 0, 'f', 6).arg(118.07 + (i * 10 + k) * 0.0003, 0, 'f', 6);
    }
    RouteRTimeInfoObj o;
    o.routeName = QStringLiteral("17路");
    o.upperOrDown = QStringLiteral("1");
    o.stationIndex = QStringLiteral("23");
    o.stationName = names[23];
    o.beginTime = QStringLiteral("06:00");
    o.endTime = QStringLiteral("22:30");
    o.planTime = QStringLiteral("8分钟一班");
    for (int v = 0; v < kVehicles; ++v) {
        RTimeBusObj bus;
        const int at = v * 2;
        bus.stationName = names[at];
        bus.statusType = QStringLiteral("1");
        bus.stationIndex = at;
        bus.station_lat = 24.45 + at * 0.002;
        bus.station_lng = 118.07 + at * 0.003;
        bus.bus_lat = bus.station_lat - 0.0007;
        bus.bus_lng = bus.station_lng - 0.001;
        bus.busNumber = QStringLiteral("闽D%1").arg(10000 + v);
        bus.crowdedStatus = QStringLiteral("2");
        o.rTimeBusVector.items.append(bus);
    }
    o.station_lat = lats[23];
    o.station_lng = lngs[23];
    o.allStations = names.join(QLatin1Char('-'));
    o.allStationLat = lats.join(QLatin1Char('-'));
    o.allStationLng = lngs.join(QLatin1Char('-'));
    o.routeNiHePointLatLng = shape.join(QLatin1Char(';'));
    o.routeBean = line(17);
    o.stationRelatedRouteBeanVector = StationRelatedRouteBeanVector{};
    for (int n : {2, 27, 43, 101}) {
        StationRelatedRouteBean r;
        r.stationIndex = n % 30;
        r.stationName = names[23];
        r.routeBean = line(n);
        o.stationRelatedRouteBeanVector->items.append(r);
    }
    RouteRTimeInfoVector v;
    v.items.append(o);
    return v;
}

const QByteArray& bytes() {
    static const QByteArray b = reply().serialize();
    return b;
}

void decodeRealtimeReply(benchmark::State& state) {
    const QByteArray& b = bytes();
    for (auto _ : state) benchmark::DoNotOptimize(RouteRTimeInfoVector::deserialize(b));
    state.SetBytesProcessed(state.iterations() * b.size());
    state.counters["bytes"] = static_cast<double>(b.size());
}

void encodeRealtimeReply(benchmark::State& state) {
    const RouteRTimeInfoVector r = reply();
    for (auto _ : state) benchmark::DoNotOptimize(r.serialize());
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void memcpySameBytes(benchmark::State& state) {
    const QByteArray& b = bytes();
    std::vector<char> dst(b.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), b.constData(), b.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * b.size());
}

}  // namespace

BENCHMARK(decodeRealtimeReply);
BENCHMARK(encodeRealtimeReply);
BENCHMARK(memcpySameBytes);
BENCHMARK_MAIN();
