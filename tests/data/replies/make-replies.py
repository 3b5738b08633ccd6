#!/usr/bin/env python3
"""Writes the bus server's reply fixtures: for each one FAMILY.RECORD.json (the decoded fields)
and FAMILY.RECORD.bin (the reply payload). The bytes are encoded here by hand from the byte
layout of docs/PROTOCOL.md, independently of the C++ records; where PROTOCOL.md prints an
example the fixture is that example and its bytes are checked against the printed hex.

    python3 tests/data/replies/make-replies.py      # rewrites the files beside this script
"""
import json
import os
import struct
import sys

# Field layouts in wire order: (name, type[, record]); a name ending in "?" is a guarded field.
# Types: text (16-bit count + UTF-8), i32, s16, f64, bool (one byte), flag32 (32-bit 0/1),
# block (a nested record in one data block), list (count + one block per element), textlist
# (count + one block per element holding one text).
LAYOUTS = {
    "RTimeBusObj": [("stationName", "text"), ("statusType", "text"), ("stationIndex", "i32"),
                    ("station_lat", "f64"), ("station_lng", "f64"), ("bus_lat", "f64"), ("bus_lng", "f64"),
                    ("busNumber", "text"), ("crowdedStatus", "text")],
    "RTimeBusVector": [("items", "list", "RTimeBusObj")],
    "RouteBean": [("routeId", "i32")] + [(n, "text") for n in (
        "cityName routeName suTime euTime sdTime edTime interval comments regBusCount company loopType "
        "routeLevel routeArea runType routeType hasReal routeColor routeAlias").split()],
    "StationRelatedRouteBean": [("stationIndex", "i32"), ("stationName", "text"), ("routeBean", "block", "RouteBean")],
    "StationRelatedRouteBeanVector": [("items", "list", "StationRelatedRouteBean")],
    "RouteRTimeInfoObj": [(n, "text") for n in "routeName upperOrDown stationIndex stationName beginTime endTime planTime".split()]
    + [("rTimeBusVector", "block", "RTimeBusVector")]
    + [(n, "text") for n in "station_lat station_lng allStations comments allStationLat allStationLng".split()]
    + [("routeNiHePointLatLng?", "text"), ("routeBean?", "block", "RouteBean"),
       ("stationRelatedRouteBeanVector?", "block", "StationRelatedRouteBeanVector")],
    "RouteRTimeInfoVector": [("items", "list", "RouteRTimeInfoObj")],
    "BusLineStationVer2": [("_id", "s16"), ("order", "s16"), ("upperOrDown", "s16"), ("stationName", "text"),
                           ("x", "f64"), ("y", "f64")],
    "BusLineStations": [("routeNumber", "text"), ("upperOrDown", "text"), ("stations", "list", "BusLineStationVer2"),
                        ("routeNiHePointLatLng?", "text")],
    "BusLineStationsVer2": [("items", "list", "BusLineStationVer2"), ("routeNiHePointLatLng?", "text")],
    "BusLineVerObj": [(n, "text") for n in "cityName busName beginTime endTime upperOrDown from to comments".split()]
    + [("stationName?", "text"), ("stationID?", "text"), ("commentStationName?", "text")],
    "BusLineQueryResultVer2": [("lines", "list", "BusLineVerObj")],
    "RoutesVersionAndData": [("routesVersion", "text"), ("busLineQueryResultVer2", "block", "BusLineQueryResultVer2")],
    "OnlineStationObj": [("userValidationFlag", "flag32"), ("userName", "text"), ("versionValidationFlag", "flag32"),
                         ("serverVersion", "text"), ("downloadAddress", "text"), ("updateMessage", "text"),
                         ("stationVersion", "text"), ("stations", "textlist")],
    "Transfer": [("transferType", "i32")]
    + [(n, "text") for n in "startStationName endStationName changeStationName startRouteNumber endRouteNumber".split()]
    + [("startStationOrder", "i32"), ("endStationOrder", "i32"), ("startUpperOrDown", "text"), ("endUpperOrDown", "text"),
       ("changeStationOrderInStartRouteNumber", "i32"), ("changeStationOrderInEndRouteNumber", "i32"),
       ("startRouteId", "i32"), ("endRouteId", "i32")]
    + [(n, "text") for n in ("startBeginTime startEndTime startPlanTime endBeginTime endEndTime endPlanTime "
                             "startComments endComments startBusDistance endBusDistance").split()]
    # fields 25 to 44 under one guard, 45 to 48 under a second one inside it
    + [(n + "?", "text") for n in (
        "startRouteNumberNew endRouteNumberNew startChangeStationName startChangeStationLat startChangeStationLng "
        "endChangeStationName endChangeStationLat endChangeStationLng fromStationNameInStartRoute "
        "fromStationLatInStartRoute fromStationLngInStartRoute toStationNameInStartRoute toStationLatInStartRoute "
        "toStationLngInStartRoute fromStationNameInEndRoute fromStationLatInEndRoute fromStationLngInEndRoute "
        "toStationNameInEndRoute toStationLatInEndRoute toStationLngInEndRoute "
        "startStationLat startStationLng endStationLat endStationLng").split()],
    "ElecInfoObj": [(n, "text") for n in "cityName routeNumber busNumber from to".split()] + [("count", "i32")]
    + [(n, "text") for n in "upperOrDown planTime beginTime endTime comments".split()],
    "WalkStationParamObj": [(n, "text") for n in (
        "startWalk startStationName startStationLat startStationLng endStationName endStationLat endStationLng "
        "endWalk").split()],
    "BusProposalReusult": [("flag", "i32"), ("walkStationParamArr", "list", "WalkStationParamObj"),
                           ("transferArr", "list", "Transfer")]
    + [(n, "text") for n in "StartPointName StartPointLat StartPointLng EndPointName EndPointLat EndPointLng".split()],
    "ZhanZhanSearchResultObj": [("flag", "i32"), ("transferArray", "list", "Transfer"),
                                ("elecInfoArray", "list", "ElecInfoObj"), ("busProposal", "block", "BusProposalReusult")],
    "Merchant": [("_id", "i32"), ("merchantid", "i32"), ("name", "text"), ("area", "i32"), ("areaname", "text"),
                 ("businessarea", "i32"), ("businessareaname", "text"), ("street", "i32"), ("streetname", "text"),
                 ("merchanttype", "i32"), ("merchanttypename", "text")]
    + [(n, "i32") for n in "audits qyflag spflag yhjflag hdflag tgflag".split()] + [("aveprice", "text")]
    + [(n, "i32") for n in "recommend hot click".split()]
    + [(n, "text") for n in "goodstype contact moblie phone address context bus poix poiy datetime audatetime".split()]
    + [("status", "i32"), ("datecheck", "text"), ("timecheck", "text"), ("imageurl", "text")],
    "MerchantVector": [("items", "list", "Merchant")],
    "NewsItemObj": [("ID", "i32")] + [(n, "text") for n in
                                      "type title content imgdata clickurl imgtype homepage loginflag".split()],
    "NewsItemObjs": [("items", "list", "NewsItemObj")],
    "GuangGaoItem": [("ID", "i32"), ("displaylevel", "i32")] + [(n, "text") for n in
                                                                 "title content route_or_station loginflag imgtype imgurl clickurl".split()],
    "GuangGaoItems": [("items", "list", "GuangGaoItem")],
    "FeedbackReplyObj": [("rid", "i32"), ("from_type", "i32")] + [(n, "text") for n in
                                                                  "advice_type advice_content advice_reply advice_time reply_time".split()],
    "FeedbackReplyVector": [("total_count", "i32"), ("current_count", "i32"), ("replyItems", "list", "FeedbackReplyObj")],
    "GeneralParam": [("str1", "text"), ("str2", "text"), ("int1", "i32"), ("int2", "i32"), ("str3", "text"), ("str4", "text")],
    "CardInfo": [(n, "text") for n in "cardno lastdate cardrealno balance".split()],
    "SpendingRecord": [(n, "text") for n in "spendingType spendingAmount spendingDate spendingUnit".split()],
    "SpendingRecords": [("cardno", "text"), ("items", "list", "SpendingRecord")],
}


def block(data):
    return struct.pack(">i", len(data)) + data


def encode(record, fields):
    out = b""
    tail_ended = False
    for entry in LAYOUTS[record]:
        name, kind = entry[0].rstrip("?"), entry[1]
        if entry[0].endswith("?"):
            if tail_ended or name not in fields:
                tail_ended = True   # a guarded tail ends at its first absent field
                continue
        v = fields[name]
        if kind == "text":
            b = v.encode("utf-8")
            out += struct.pack(">H", len(b)) + b
        elif kind == "i32":
            out += struct.pack(">i", v)
        elif kind == "s16":
            out += struct.pack(">h", v)
        elif kind == "f64":
            out += struct.pack(">d", v)
        elif kind == "bool":
            out += b"\x01" if v else b"\x00"
        elif kind == "flag32":
            out += struct.pack(">i", 1 if v else 0)
        elif kind == "block":
            out += block(encode(entry[2], v))
        elif kind == "list":
            out += struct.pack(">i", len(v)) + b"".join(block(encode(entry[2], e)) for e in v)
        elif kind == "textlist":
            out += struct.pack(">i", len(v)) + b"".join(
                block(struct.pack(">H", len(t.encode())) + t.encode()) for t in v)
        else:
            raise ValueError(kind)
    return out


def ordered(record, fields):
    """The fields in wire order, nested records too (only for reading the .json files)."""
    out = {}
    for entry in LAYOUTS[record]:
        name = entry[0].rstrip("?")
        if name not in fields:
            continue
        v = fields[name]
        if entry[1] == "block":
            v = ordered(entry[2], v)
        elif entry[1] == "list":
            v = [ordered(entry[2], e) for e in v]
        out[name] = v
    return out


def text_defaults(record):
    return {e[0]: "" for e in LAYOUTS[record] if e[1] == "text" and not e[0].endswith("?")}


def route_bean(route_id, name, su, eu, sd, ed, **more):
    bean = {k: "" for k in (e[0] for e in LAYOUTS["RouteBean"] if e[1] == "text")}
    bean.update(routeId=route_id, cityName="杭州", routeName=name, suTime=su, euTime=eu, sdTime=sd, edTime=ed,
                interval="8", company="杭州公交", hasReal="1", **more)
    return bean


def vehicle(stop, status, index, slat, slng, blat, blng, number, crowded):
    return dict(stationName=stop, statusType=status, stationIndex=index, station_lat=slat, station_lng=slng,
                bus_lat=blat, bus_lng=blng, busNumber=number, crowdedStatus=crowded)


B1 = route_bean(1001, "B1", "05:30", "23:00", "05:45", "23:15", routeColor="#E60012")
K155 = route_bean(-2, "155", "06:00", "21:30", "", "", routeAlias="155路")   # a negative ID sign-extends
TRANSFER_PLAN = {
    "transferType": 1, "startStationName": "古荡", "endStationName": "龙翔桥", "changeStationName": "武林广场",
    "startRouteNumber": "B1路(火车东站-武林广场)", "endRouteNumber": "155路(武林广场-龙翔桥)",
    "startStationOrder": 3, "endStationOrder": 2, "startUpperOrDown": "0", "endUpperOrDown": "1",
    "changeStationOrderInStartRouteNumber": 7, "changeStationOrderInEndRouteNumber": 0,
    "startRouteId": 1001, "endRouteId": 155, "startBeginTime": "05:30", "startEndTime": "23:00",
    "startPlanTime": "14", "endBeginTime": "06:00", "endEndTime": "21:30", "endPlanTime": "6",
    "startComments": "", "endComments": "", "startBusDistance": "3520", "endBusDistance": "1480",
    "startRouteNumberNew": "B1路", "endRouteNumberNew": "155路",
    "startChangeStationName": "武林广场", "startChangeStationLat": "30.271700", "startChangeStationLng": "120.159100",
    "endChangeStationName": "武林广场", "endChangeStationLat": "30.271700", "endChangeStationLng": "120.159100",
    "fromStationNameInStartRoute": "火车东站", "fromStationLatInStartRoute": "30.290500",
    "fromStationLngInStartRoute": "120.212600", "toStationNameInStartRoute": "武林广场",
    "toStationLatInStartRoute": "30.271700", "toStationLngInStartRoute": "120.159100",
    "fromStationNameInEndRoute": "武林广场", "fromStationLatInEndRoute": "30.271700",
    "fromStationLngInEndRoute": "120.159100", "toStationNameInEndRoute": "龙翔桥",
    "toStationLatInEndRoute": "30.258400", "toStationLngInEndRoute": "120.164900",
    "startStationLat": "30.289100", "startStationLng": "120.121400",
    "endStationLat": "30.258400", "endStationLng": "120.164900",
}
# An older server's plan on one line: the records end after field 24.
OLD_PLAN = {k: TRANSFER_PLAN[k] for k in list(TRANSFER_PLAN)[:24]}
OLD_PLAN.update(transferType=0, endStationName="武林广场", changeStationName="", endRouteNumber="",
                endStationOrder=0, endUpperOrDown="", changeStationOrderInStartRouteNumber=0,
                changeStationOrderInEndRouteNumber=0, endRouteId=0, endBeginTime="", endEndTime="",
                endPlanTime="", endBusDistance="")

# (file stem, record, commands, fields, the bytes PROTOCOL.md prints for it or None)
FIXTURES = [
    ("real-time-records.RouteRTimeInfoVector", "RouteRTimeInfoVector", [145, 146, 147], {"items": [
        {"routeName": "B1", "upperOrDown": "0", "stationIndex": "2", "stationName": "武林广场", "beginTime": "05:30",
         "endTime": "23:00", "planTime": "8",
         "rTimeBusVector": {"items": [
             vehicle("古荡", "1", 1, 30.2891, 120.1214, 30.2885, 120.1302, "浙A·12345", "2"),
             vehicle("火车东站", "0", 0, 30.2905, 120.2126, 30.2905, 120.2126, "1024", "1")]},
         "station_lat": "30.271700", "station_lng": "120.159100",
         "allStations": "火车东站-古荡-武林广场", "comments": "",
         "allStationLat": "30.290500-30.289100-30.271700", "allStationLng": "120.212600-120.121400-120.159100",
         "routeNiHePointLatLng": "30.290500,120.212600;30.289100,120.121400;30.271700,120.159100",
         "routeBean": B1,
         "stationRelatedRouteBeanVector": {"items": [
             {"stationIndex": 4, "stationName": "武林广场", "routeBean": K155}]}},
        # An older server: the direction ends after allStationLng; nobody at the stop, no vehicle.
        {"routeName": "155", "upperOrDown": "1", "stationIndex": "-1", "stationName": "", "beginTime": "06:00",
         "endTime": "21:30", "planTime": "", "rTimeBusVector": {"items": []},
         "station_lat": "", "station_lng": "", "allStations": "", "comments": "停运调整",
         "allStationLat": "", "allStationLng": ""},
    ]}, None),
    ("real-time-records.RTimeBusVector", "RTimeBusVector", [], {"items": [
        vehicle("火车站", "1", 3, 24.5, 118.125, 24.5, 118.0, "D1", "2")]},
     "00000001 00000039 0009E781ABE8BDA6E7AB99 000131 00000003 4038800000000000 405D880000000000"
     " 4038800000000000 405D800000000000 00024431 000132"),
    ("line-stop-and-data-version-records.BusLineStations", "BusLineStations", [26], {
        "routeNumber": "17", "upperOrDown": "1", "stations": [
            {"_id": 101, "order": 1, "upperOrDown": 1, "stationName": "火车站", "x": 118.125, "y": 24.5}],
        "routeNiHePointLatLng": "24.5,118.1"},
     "00023137 000131 00000001 00000021 0065 0001 0001 0009E781ABE8BDA6E7AB99 405D880000000000 4038800000000000"
     " 000A32342E352C3131382E31"),
    ("line-stop-and-data-version-records.BusLineStationsVer2", "BusLineStationsVer2", [26], {
        # An older server: no shape after the list.
        "items": [{"_id": 7, "order": 0, "upperOrDown": 0, "stationName": "古荡", "x": 120.1214, "y": 30.2891},
                  {"_id": -3, "order": 1, "upperOrDown": 0, "stationName": "武林广场", "x": 120.1591, "y": 30.2717}]},
     None),
    ("line-stop-and-data-version-records.BusLineQueryResultVer2", "BusLineQueryResultVer2", [27, 28], {"lines": [
        {"cityName": "杭州", "busName": "B1", "beginTime": "05:30", "endTime": "23:00", "upperOrDown": "0",
         "from": "火车东站", "to": "武林广场", "comments": "", "stationName": "古荡", "stationID": "12",
         "commentStationName": ""},
        # An older server: one guard holds the last three texts; a cut inside it keeps those before.
        {"cityName": "杭州", "busName": "155", "beginTime": "06:00", "endTime": "21:30", "upperOrDown": "1",
         "from": "龙翔桥", "to": "武林广场", "comments": "", "stationName": "古荡"}]}, None),
    ("line-stop-and-data-version-records.OnlineStationObj", "OnlineStationObj", [40], {
        "userValidationFlag": True, "userName": "", "versionValidationFlag": False, "serverVersion": "12",
        "downloadAddress": "", "updateMessage": "", "stationVersion": "12", "stations": ["火车站", "莲坂"]},
     "00000001 0000 00000000 00023132 0000 0000 00023132 00000002 0000000B0009E781ABE8BDA6E7AB99"
     " 000000080006E88EB2E59D82"),
    ("line-stop-and-data-version-records.RoutesVersionAndData", "RoutesVersionAndData", [41], {
        "routesVersion": "20261213", "busLineQueryResultVer2": {"lines": [
            {"cityName": "", "busName": "B1", "beginTime": "05:30", "endTime": "23:00", "upperOrDown": "0",
             "from": "火车东站", "to": "武林广场", "comments": ""}]}}, None),
    ("trip-plan-records.ZhanZhanSearchResultObj", "ZhanZhanSearchResultObj", [120], {
        "flag": 1, "transferArray": [TRANSFER_PLAN, OLD_PLAN],
        "elecInfoArray": [{"cityName": "杭州", "routeNumber": "B1", "busNumber": "24", "from": "火车东站",
                           "to": "武林广场", "count": 2, "upperOrDown": "0", "planTime": "8", "beginTime": "05:30",
                           "endTime": "23:00", "comments": ""}],
        "busProposal": {
            "flag": 1,
            "walkStationParamArr": [
                {"startWalk": "120", "startStationName": "古荡", "startStationLat": "30.289100",
                 "startStationLng": "120.121400", "endStationName": "龙翔桥", "endStationLat": "30.258400",
                 "endStationLng": "120.164900", "endWalk": "85"},
                {"startWalk": "120", "startStationName": "古荡", "startStationLat": "30.289100",
                 "startStationLng": "120.121400", "endStationName": "武林广场", "endStationLat": "30.271700",
                 "endStationLng": "120.159100", "endWalk": "1610"}],
            "transferArr": [TRANSFER_PLAN, OLD_PLAN],
            "StartPointName": "古荡", "StartPointLat": "", "StartPointLng": "",
            "EndPointName": "龙翔桥", "EndPointLat": "", "EndPointLng": ""}}, None),
    ("trip-plan-records.ZhanZhanSearchResultObj-nothing-found", "ZhanZhanSearchResultObj", [120], {
        "flag": 0, "transferArray": [], "elecInfoArray": [], "busProposal": {
            "flag": 0, "walkStationParamArr": [], "transferArr": [], "StartPointName": "", "StartPointLat": "",
            "StartPointLng": "", "EndPointName": "", "EndPointLat": "", "EndPointLng": ""}},
     "00000000 00000000 00000000 00000018 00000000 00000000 00000000 000000000000000000000000"),
    ("place-search-records.MerchantVector", "MerchantVector", [130], {"items": [{
        **{e[0]: 0 for e in LAYOUTS["Merchant"] if e[1] == "i32"}, **text_defaults("Merchant"),
        **{"_id": 1, "merchantid": 10009, "name": "杭州大厦", "areaname": "杭州", "merchanttype": 1,
           "merchanttypename": "公交站", "address": "武林广场北侧", "bus": "B1、155", "poix": "120.160500",
           "poiy": "30.274500", "status": 1}}]}, None),
    ("news-banner-and-feedback-records.NewsItemObjs", "NewsItemObjs", [153], {"items": [
        {"ID": 111, "type": "", "title": "横幅", "content": "", "imgdata": "http://x/b.png", "clickurl": "http://x",
         "imgtype": "13", "homepage": "", "loginflag": "0"}]},
     "00000001 00000033 0000006F 0000 0006E6A8AAE5B985 0000 000E687474703A2F2F782F622E706E67"
     " 0008687474703A2F2F78 00023133 0000 000130"),
    ("news-banner-and-feedback-records.GuangGaoItems", "GuangGaoItems", [154], {"items": [
        {"ID": 7, "displaylevel": -1, "title": "新线开通", "content": "", "route_or_station": "B1",
         "loginflag": "0", "imgtype": "", "imgurl": "http://127.0.0.1:18093/img/b1.png",
         "clickurl": "http://127.0.0.1:18093/pages/b1.html"}]}, None),
    ("news-banner-and-feedback-records.FeedbackReplyVector", "FeedbackReplyVector", [151], {
        "total_count": 3, "current_count": 1, "replyItems": [
            {"rid": 5, "from_type": 1, "advice_type": "", "advice_content": "好", "advice_reply": "",
             "advice_time": "2026-12-01", "reply_time": ""}]},
     "00000003 00000001 00000001 0000001F 00000005 00000001 0000 0003E5A5BD 0000 000A323032362D31322D3031 0000"),
    ("card-records.CardInfo", "CardInfo", [180], {
        "cardno": "310001", "lastdate": "2026-12-01 08:15", "cardrealno": "0791000000012345", "balance": "25.50"},
     None),
    ("card-records.SpendingRecords", "SpendingRecords", [181], {"cardno": "310001", "items": [
        {"spendingType": "消费", "spendingAmount": "2.00", "spendingDate": "2026-12-01", "spendingUnit": ""}]},
     "0006333130303031 00000001 0000001C 0006E6B688E8B4B9 0004322E3030 000A323032362D31322D3031 0000"),
    ("data-traffic.GeneralParam", "GeneralParam", [171, 172], {
        "str1": '{"code":"1"}', "str2": "", "int1": 0, "int2": 0, "str3": "", "str4": ""},
     "000C7B22636F6465223A2231227D 0000 00000000 00000000 0000 0000"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for stem, record, commands, fields, printed in FIXTURES:
        data = encode(record, fields)
        if printed is not None and data != bytes.fromhex(printed.replace(" ", "")):
            sys.exit(f"{stem}: differs from the bytes PROTOCOL.md prints")
        with open(os.path.join(here, stem + ".bin"), "wb") as f:
            f.write(data)
        doc = {"record": record, "commands": commands, "size": len(data), "fields": ordered(record, fields)}
        with open(os.path.join(here, stem + ".json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print(f"{stem}: {len(data)} bytes")


if __name__ == "__main__":
    main()
