#include "platform/MapSearch.h"

namespace {
QString& key() {
    static QString k;
    return k;
}
}  // namespace

MapSearch::MapSearch(QObject* parent) : QObject(parent) {}

void MapSearch::setApiKey(const QString& k) { key() = k; }
QString MapSearch::apiKey() { return key(); }
