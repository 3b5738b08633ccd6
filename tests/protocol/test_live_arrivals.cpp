// A line's live arrivals travel from the application to the simulated bus server and back,
// decoded, in both the plain and the encrypted form.
#include "protocol/BusLineDirectionVector.h"
#include "protocol/RouteRTimeInfoVector.h"
#include "test_http_support.h"

namespace {

// Echoes each asked direction as one reply line with fixed three-part station lists and a single
// vehicle, so two directions "0" and "1" give two items in the same order, the second with
// upperOrDown "1".
RouteRTimeInfoVector answerFor(const BusLineDirectionVector& asked) {
    RouteRTimeInfoVector reply;
    for (const auto& dir : asked.busLineDirections) {
        RouteRTimeInfoObj line;
        line.routeName = dir.routeNumber;
        line.upperOrDown = dir.upperOrDown;
        line.stationName = asked.stationName;
        line.allStations = QStringLiteral("东站-市民中心-西湖");
        line.allStationLat = QStringLiteral("30.29-30.25-30.24");
        line.allStationLng = QStringLiteral("120.21-120.21-120.15");
        RTimeBusObj bus;
        bus.busNumber = QStringLiteral("浙A-1234");
        bus.stationIndex = 1;
        bus.bus_lat = 30.27;
        bus.bus_lng = 120.21;
        line.rTimeBusVector.items.append(bus);
        reply.items.append(line);
    }
    return reply;
}

TEST_F(HttpFixture, LineLiveArrivalsRoundTrip) {
    BusLineDirectionVector asked;
    asked.stationName = QStringLiteral("市民中心");
    // One route asked in both directions, giving two entries whose order the reply must keep.
    for (const char* dir : {"0", "1"}) {
        BusLineDirectionObj d;
        d.routeNumber = QStringLiteral("K155");
        d.upperOrDown = QString::fromLatin1(dir);
        asked.busLineDirections.append(d);
    }
    // The handler decodes the real request payload, so a fault in request encoding shows up as a
    // wrong or failed reply.
    server.setHandler(CommandType::kLineRealtime, [](const BusServer::Request& r) {
        return BusServer::Reply{answerFor(BusLineDirectionVector::deserialize(r.payload)).serialize(), {}};
    });

    for (const bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        // Only the reply form changes between passes; request and handler stay the same.
        server.setEncryptReplies(encrypt);
        const Outcome out = send(CommandType::kLineRealtime, asked.serialize(),
                                 [](HttpProcessor* p) { p->expectReply<RouteRTimeInfoVector>(); });
        ASSERT_EQ(out.successes, 1) << out.reply.errorText.toStdString();
        // The reply must report the form the server actually used in this pass.
        EXPECT_EQ(out.reply.encrypted, encrypt);
        const auto reply = RouteRTimeInfoVector::deserialize(out.payload);
        ASSERT_EQ(reply.items.size(), 2);
        EXPECT_EQ(reply.items[1].upperOrDown, "1");
        EXPECT_EQ(reply.items[0].stationName, QStringLiteral("市民中心"));
        ASSERT_EQ(reply.items[0].rTimeBusVector.items.size(), 1);
        EXPECT_EQ(reply.items[0].rTimeBusVector.items[0].busNumber, QStringLiteral("浙A-1234"));
        // answerFor builds the station, latitude and longitude lists with three dash-separated
        // parts each, so stationListsMatch is expected to hold after decoding.
        EXPECT_TRUE(reply.items[0].stationListsMatch());
    }
}

}  // namespace
