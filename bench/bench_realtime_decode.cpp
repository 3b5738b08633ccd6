// Decoding a live-arrival reply for a 60-stop line with 30 vehicles, beside two references
// over the same bytes: the same content read with QDataStream (texts through
// QString::fromUtf8, nested blocks read where they stand) and a memcpy. Encoding it (the
// simulator's side) for comparison. decodeVsMemcpy times the decoding and the memcpy in
// alternating rounds and prints their ratio beside its goal (30 times a memcpy).
#include "AnchorRatio.h"

#include "protocol/RouteRTimeInfoVector.h"

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QStringList>
#include <cstring>
#include <vector>

namespace {

// Only id, city, name, the four times, interval, company and colour are set; the other texts keep
// their defaults.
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

// One record for a 60-stop line: stop i at lat 24.45 + i·0.002, lng 118.07 + i·0.003 (stop 10:
// 24.470000, 118.100000), and ten shape points per stop at a tenth of that spacing (600 points
// joined by ';'). It also has 30 vehicles and 4 related lines.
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
        // Vehicles sit at every other stop, so at runs 0, 2, …, 58 and stays inside the 60 names.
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
    // Stop names and coordinates become single '-'-joined texts, the form the record carries them
    // in.
    o.allStations = names.join(QLatin1Char('-'));
    o.allStationLat = lats.join(QLatin1Char('-'));
    o.allStationLng = lngs.join(QLatin1Char('-'));
    o.routeNiHePointLatLng = shape.join(QLatin1Char(';'));
    o.routeBean = line(17);
    // Set to an empty vector first, so the appends through -> below reach an existing object.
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

// Serialized once on first use; every benchmark in this file works on these same bytes.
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

// The same walk as the record decoders, on QDataStream's reads.
class QDataStreamReader {
public:
    // DoublePrecision makes f64() read 8-byte doubles; reads use QDataStream's default big-endian
    // order.
    explicit QDataStreamReader(const QByteArray& bytes) : in_(bytes) {
        in_.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    // Reads a 16-bit byte count, then that many UTF-8 bytes; a count of 0 gives an empty string,
    // and a short read marks the stream failed.
    QString text() {
        quint16 n = 0;
        in_ >> n;
        // The scratch buffer only grows, so after the longest text no further allocation happens.
        if (buffer_.size() < n) buffer_.resize(n);
        if (in_.readRawData(buffer_.data(), n) != n) fail();
        return QString::fromUtf8(buffer_.data(), n);
    }
    qint32 int32() {
        qint32 v = 0;
        in_ >> v;
        return v;
    }
    double f64() {
        double v = 0;
        in_ >> v;
        return v;
    }
    // Only checks that the block length is not negative. The block's fields must be read next in
    // exactly the encoder's order, since nothing skips over them.
    void block() {   // the length of a nested block; its content is read where it stands
        if (int32() < 0) fail();
    }
    // A 32-bit count, then each element preceded by its block length; a count of 0 or below reads
    // no elements.
    template <typename F> void list(F&& element) {
        const qint32 count = int32();
        for (qint32 i = 0; i < count; ++i) {
            block();
            element();
        }
    }
    // False once any read has run past the end or fail() was called.
    [[nodiscard]] bool ok() const { return in_.status() == QDataStream::Ok; }

    // The route id, then 18 texts in a fixed order that must match the encoder's field order
    // exactly.
    RouteBean routeBean() {
        RouteBean b;
        b.routeId = int32();
        for (QString* t : {&b.cityName, &b.routeName, &b.suTime, &b.euTime, &b.sdTime, &b.edTime, &b.interval, &b.comments,
                           &b.regBusCount, &b.company, &b.loopType, &b.routeLevel, &b.routeArea, &b.runType, &b.routeType,
                           &b.hasReal, &b.routeColor, &b.routeAlias})
            *t = text();
        return b;
    }
    // Per record: 7 texts, then the vehicle vector (block, count, vehicles), 6 texts and the shape
    // text. After that come the route (block, then fields) and the related-line vector (block,
    // count, entries).
    RouteRTimeInfoVector reply() {
        RouteRTimeInfoVector v;
        list([&] {
            RouteRTimeInfoObj o;
            for (QString* t : {&o.routeName, &o.upperOrDown, &o.stationIndex, &o.stationName, &o.beginTime, &o.endTime,
                               &o.planTime})
                *t = text();
            // Length of the vehicle vector, read before its element count.
            block();
            list([&] {
                RTimeBusObj bus;
                bus.stationName = text();
                bus.statusType = text();
                bus.stationIndex = int32();
                bus.station_lat = f64();
                bus.station_lng = f64();
                bus.bus_lat = f64();
                bus.bus_lng = f64();
                bus.busNumber = text();
                bus.crowdedStatus = text();
                o.rTimeBusVector.items.append(bus);
            });
            for (QString* t : {&o.station_lat, &o.station_lng, &o.allStations, &o.comments, &o.allStationLat, &o.allStationLng})
                *t = text();
            o.routeNiHePointLatLng = text();
            block();
            o.routeBean = routeBean();
            block();
            StationRelatedRouteBeanVector related;
            list([&] {
                StationRelatedRouteBean r;
                r.stationIndex = int32();
                r.stationName = text();
                block();
                r.routeBean = routeBean();
                related.items.append(r);
            });
            o.stationRelatedRouteBeanVector = related;
            v.items.append(o);
        });
        return v;
    }

private:
    // ReadPastEnd makes ok() report false for the rest of the reader's life.
    void fail() { in_.setStatus(QDataStream::ReadPastEnd); }

    QDataStream in_;
    std::vector<char> buffer_;
};

// Checked once before timing: one record, the same stop list as a freshly built reply, and 4
// related lines. Otherwise the run is skipped.
void decodeWithQDataStream(benchmark::State& state) {
    const QByteArray& b = bytes();
    {
        QDataStreamReader check(b);
        const RouteRTimeInfoVector v = check.reply();
        if (!check.ok() || v.items.size() != 1 || v.items[0].allStations != reply().items[0].allStations ||
            v.items[0].stationRelatedRouteBeanVector->items.size() != 4)
            state.SkipWithError("the QDataStream reading does not give the same content");
    }
    for (auto _ : state) {
        // A fresh reader each round, so stream setup and buffer growth are part of the timing.
        QDataStreamReader in(b);
        benchmark::DoNotOptimize(in.reply());
    }
    state.SetBytesProcessed(state.iterations() * b.size());
}

// The reply is built once outside the loop; throughput uses the serialized size from bytes().
void encodeRealtimeReply(benchmark::State& state) {
    const RouteRTimeInfoVector r = reply();
    for (auto _ : state) benchmark::DoNotOptimize(r.serialize());
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void memcpySameBytes(benchmark::State& state) {
    const QByteArray& b = bytes();
    // Destination allocated once, so only the copy itself is timed.
    std::vector<char> dst(b.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), b.constData(), b.size());
        // Makes the copied bytes count as observed, so the copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * b.size());
}

// Rounds of 64 decodings and of 64 memcpys of the same bytes, alternating, in processor time.
void decodeVsMemcpy(benchmark::State& state) {
    // 64 operations per round make each measured span much longer than one decoding.
    constexpr int kPerRound = 64;
    const QByteArray& b = bytes();
    std::vector<char> dst(b.size());
    AnchorRatio ratio;
    for (auto _ : state) {
        // Processor time, measured the same way for decoding and copying so their ratio compares
        // like with like.
        const double decode = AnchorRatio::cpuSeconds([&] {
            for (int i = 0; i < kPerRound; ++i) benchmark::DoNotOptimize(RouteRTimeInfoVector::deserialize(b));
        });
        const double copy = AnchorRatio::cpuSeconds([&] {
            for (int i = 0; i < kPerRound; ++i) {
                std::memcpy(dst.data(), b.constData(), b.size());
                benchmark::ClobberMemory();
            }
        });
        // The reported time is one decoding's average: a 6.4 ms round gives 100 µs.
        state.SetIterationTime(decode / kPerRound);
        ratio.add(decode, copy);
    }
    // Scale 1e6 / 64 turns a round's seconds into microseconds per decoding; the goal is a ratio
    // of 30.
    ratio.report(state, "us", 1e6 / kPerRound, 30);
    state.counters["bytes"] = static_cast<double>(b.size());
}

}  // namespace

// Manual time from SetIterationTime, with rounds repeated for at least 0.5 s.
BENCHMARK(decodeVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(decodeRealtimeReply);
BENCHMARK(decodeWithQDataStream);
BENCHMARK(encodeRealtimeReply);
BENCHMARK(memcpySameBytes);
BENCHMARK_MAIN();
