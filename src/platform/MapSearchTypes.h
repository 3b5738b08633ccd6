#pragma once
// Requests and answers of the map search (district search and reverse geocoding).
// Coordinates are map coordinates.
#include "platform/CoreLocationTypes.h"

#include <QList>
#include <QString>

struct AMapDistrictSearchRequest {
    QString keywords;
    bool requireExtension = false;   // boundaries (not served)
};

struct AMapDistrict {
    QString name;
    QString adcode;
    QString citycode;
    QString level;                   // "province", "city", "district"
    CLLocationCoordinate2D center;
};

struct AMapDistrictSearchResponse {
    QList<AMapDistrict> districts;
};

struct AMapReGeocodeSearchRequest {
    CLLocationCoordinate2D location;
    int radius = 1000;               // metres
    bool requireExtension = false;   // roads and places nearby (not served)
    int requestNumber = 0;           // set by MapSearch when it goes out (the number the call returns)
};

struct AMapAddressComponent {
    QString province;
    QString city;                    // empty for a municipality: the province names it
    QString district;
    QString citycode;
    QString adcode;
};

struct AMapReGeocode {
    QString formattedAddress;
    AMapAddressComponent addressComponent;
};

struct AMapReGeocodeSearchResponse {
    AMapReGeocode regeocode;
};

// --- places (points of interest)

struct AMapPOI {
    QString uid;
    QString name;
    QString type;                    // "大类;中类;小类"
    QString typecode;
    QString address;
    QString tel;                     // numbers separated by ";", or empty
    QString citycode;
    QString adcode;
    QString district;
    CLLocationCoordinate2D location;
    qint64 distance = 0;             // metres from the centre of an around search
};

// What both place searches share. requestNumber is set by MapSearch when the request goes
// out (the same number the call returns), so a screen can tell its replies apart.
struct AMapPOISearchBaseRequest {
    QString keywords;                // words of the name or the type
    QString types;                   // type words, "|"-separated (optional)
    int page = 1;                    // from 1
    int offset = 20;                 // places per page, 1 to 50
    bool requireExtension = false;
    int requestNumber = 0;
};

// Places by keyword in a city.
struct AMapPOIKeywordsSearchRequest : AMapPOISearchBaseRequest {
    QString city;                    // city name or code
    bool cityLimit = true;
};

// Places around a point, nearest first.
struct AMapPOIAroundSearchRequest : AMapPOISearchBaseRequest {
    CLLocationCoordinate2D location;
    int radius = 3000;               // metres, up to 50000
};

struct AMapPOISearchResponse {
    int count = 0;                   // places found in all pages
    QList<AMapPOI> pois;             // this page
};

// --- walking routes

struct AMapWalkingRouteSearchRequest {
    CLLocationCoordinate2D origin;
    CLLocationCoordinate2D destination;
    int requestNumber = 0;           // set by MapSearch, as for place searches
};

struct AMapStep {
    QString instruction;
    QString road;
    qint64 distance = 0;             // metres
    qint64 duration = 0;             // seconds
    QString polyline;                // "lng,lat;lng,lat;..."
};

struct AMapPath {
    qint64 distance = 0;
    qint64 duration = 0;
    QList<AMapStep> steps;
};

struct AMapRoute {
    CLLocationCoordinate2D origin;
    CLLocationCoordinate2D destination;
    QList<AMapPath> paths;
};

struct AMapRouteSearchResponse {
    int count = 0;
    AMapRoute route;
};

// The points of a step's polyline text ("lng,lat;..."); pairs that do not read as a valid
// coordinate are left out.
[[nodiscard]] QList<CLLocationCoordinate2D> AMapPolylineCoordinates(const QString& polyline);
