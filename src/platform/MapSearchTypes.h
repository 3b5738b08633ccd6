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
