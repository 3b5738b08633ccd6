/*
 * Registers three handlers on a BusServer, each reading its request payload with DataInputStream.
 * Visit reads the visit type and replies with an empty payload; feedback pages parse a full
 * GeneralParam and reply with an empty FeedbackReplyVector; data-traffic orders echo the request
 * back.
 */
#include "BusHandlers.h"
#include "BusServer.h"

#include "protocol/CommandTypes.h"
#include "protocol/DataInputStream.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"

namespace BusHandlers {

namespace {

// A GeneralParam request with all six fields (the application's decoder reads four).
GeneralParam readGeneralParamRequest(const QByteArray& bytes) {
    // Fields are read in this order; a payload holding only the first four throws at str3, which
    // BusServer answers with 400.
    DataInputStream in(bytes);
    GeneralParam p;
    p.str1 = in.readUTF();
    p.str2 = in.readUTF();
    p.int1 = in.readInt();
    p.int2 = in.readInt();
    p.str3 = in.readUTF();
    p.str4 = in.readUTF();
    return p;
}

BusServer::Reply echo(const BusServer::Request& request) {
    // str3 and str4 are read but dropped, so the echo carries four fields.
    const GeneralParam in = readGeneralParamRequest(request.payload);
    GeneralParam out;
    out.str1 = in.str1;
    out.str2 = in.str2;
    out.int1 = in.int1;
    out.int2 = in.int2;
    return {out.serialize(), {}};
}

}  // namespace

void registerBasicHandlers(BusServer& server) {
    server.setHandler(CommandType::kVisit, [](const BusServer::Request& request) {
        DataInputStream in(request.payload);
        (void)in.readInt();  // visitType
        return BusServer::Reply{};
    });
    server.setHandler(CommandType::kFeedbackPages, [](const BusServer::Request& request) {
        (void)readGeneralParamRequest(request.payload);  // int1 page index, int2 page size
        return BusServer::Reply{FeedbackReplyVector{}.serialize(), {}};
    });
    server.setHandler(CommandType::kDataflowOrders, echo);
}

}  // namespace BusHandlers
