/*
 * Loads, checks and saves a city's stop and line lists. On load, a file that starts with the
 * binary property-list header is parsed straight into entries by readStations or readRoutes. A
 * file that is not binary, or not of the expected shape, goes to the general dictionary loader
 * instead, and the result is then saved again in binary form. Every entry passes the same checks
 * (trimmed, not empty, short, no control characters), and an oversized file is set aside. Stored
 * pinyin initials are reused when they pass isInitialsOf; otherwise they are made with
 * Pinyin::initials, which marks the file for one rewrite. Lists from the server become entries
 * through stationsFromNames and routesFromLines, which always make fresh initials.
 */
#include "shell/LocalLists.h"

#include "platform/BinaryPropertyList.h"
#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "protocol/BusLineVerObj.h"
#include "shell/LocalFiles.h"
#include "shell/Pinyin.h"

#include <QHash>
#include <QVariantList>

namespace LocalLists {

namespace {

// Returns the trimmed string at key, or an empty string when the value is missing or is not a
// string; a number is not converted.
QString textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

// True for at most 64 characters with none in the Unicode control category. An empty string
// passes, so callers that need a real name also check for emptiness (isUsableName).
bool isShortText(const QString& s) {
    if (s.size() > 64) return false;
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

LocalRouteObj makeRoute(const QString& code, const QString& cityName, const QString& number, const QString& dir,
                        const QString& from, const QString& to, const QString& begin, const QString& end) {
    LocalRouteObj r;
    r.cityCode = code;
    r.cityName = cityName;
    r.routeNumber = number;
    r.upperOrDown = dir;
    r.from = from;
    r.to = to;
    r.begintime = begin;
    r.endtime = end;
    return r;
}

// Called only from routesFromLines, so lines from the server never reuse initials and always get
// all three made fresh.
void fillInitials(LocalRouteObj& r) {
    r.routeNumberPY = Pinyin::initials(r.routeNumber);
    r.fromPY = Pinyin::initials(r.from);
    r.toPY = Pinyin::initials(r.to);
}

// Stored initials: lower-case letters and digits only, at most one per character of the name.
bool isInitialsOf(const QVariant& stored, const QString& name) {
    if (stored.typeId() != QMetaType::QString) return false;
    const QString s = stored.toString();
    // Initials give at most one letter per character, so longer stored text cannot be right. For
    // example, a stored "hcdzz" for a four-character name is rejected and made again.
    if (s.size() > name.size()) return false;
    for (const QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

// The stored initials of a name, or (a file written before they were stored, or a bad entry)
// made now; *made tells which.
QString storedInitials(const QVariant& stored, const QString& name, bool* made) {
    if (isInitialsOf(stored, name)) return stored.toString();
    *made = true;
    return Pinyin::initials(name);
}
QString storedInitials(const std::optional<QString>& stored, const QString& name, bool* made) {
    // The binary reader's form. nullopt (key absent or value not text) takes the same path as a
    // missing QVariant, so both readers decide alike.
    return stored ? storedInitials(QVariant(*stored), name, made) : storedInitials(QVariant(), name, made);
}

bool usableRoute(const LocalRouteObj& r) {
    // The route number must be non-empty after trimming. The other fields may be empty, but they
    // must still be short and free of control characters.
    return isUsableName(r.routeNumber) && isShortText(r.upperOrDown) && isShortText(r.from) && isShortText(r.to) &&
           isShortText(r.begintime) && isShortText(r.endtime);
}

// The files are written as binary property lists and read straight into the entries: no XML
// and no QVariant on the way (the keys as LocalLists.h gives them). A file in the XML form of
// earlier versions, or one this reader does not take, is read the general way and written
// again in the binary form.
bool writeBinary(const QString& name, const QVariantMap& dict) {
    QString error;
    // The whole dictionary is converted before anything is written; on a conversion error nothing
    // is written and the existing file stays as it was.
    const auto bytes = PropertyList::toBinary(dict, &error);
    if (!bytes) {
        Log::line(QStringLiteral("file \"%1\" not written: %2").arg(name, error));
        return false;
    }
    return DocumentStore::instance().writeFile(name, *bytes);
}

std::optional<QByteArray> binaryFile(const QString& name) {
    auto bytes = DocumentStore::instance().readFile(name);
    // Only a file starting with the "bplist00" header takes the direct path. A missing file or an
    // XML one gives nullopt, and the caller falls through to the general reader.
    if (!bytes || !bytes->startsWith("bplist00")) return std::nullopt;
    return bytes;
}

// A file of more entries than a city has is set aside unread; true when it was.
bool setAsideIfOver(const QString& name, quint64 count, qsizetype max) {
    // A count equal to max is kept; max + 1 is set aside and logged. Comparing as quint64 covers
    // the element counts from a binary file header, which can exceed qsizetype.
    if (count <= static_cast<quint64>(max)) return false;
    Log::line(QStringLiteral("file \"%1\" holds %2 entries, more than %3; set aside").arg(name).arg(count).arg(max));
    DocumentStore::instance().setAside(name);
    return true;
}

QString textOf(const BinaryPropertyList& plist, std::optional<BinaryPropertyList::Ref> ref) {
    // A missing key or a value that is not text gives an empty string, as the general reader's
    // textOf does.
    if (!ref) return {};
    return plist.text(*ref).value_or(QString()).trimmed();
}

// nullopt when the file is not of the expected shape: the general reader decides then.
std::optional<Stations> readStations(const QString& name, const QByteArray& bytes, const QString& cityCode, bool* made) {
    const auto plist = BinaryPropertyList::open(bytes);
    // The root must be a dictionary; otherwise nullopt hands the file to the general reader.
    if (!plist || !plist->dictionary(plist->root())) return std::nullopt;
    const auto namesRef = plist->value(plist->root(), QLatin1StringView("stations"));
    const auto initialsRef = plist->value(plist->root(), QLatin1StringView("initials"));
    const auto names = namesRef ? plist->array(*namesRef) : BinaryPropertyList::Container{};
    const auto initials = initialsRef ? plist->array(*initialsRef) : BinaryPropertyList::Container{};
    // The file is read here only when both lists come out as arrays; otherwise the general reader
    // decides.
    if (!names || !initials) return std::nullopt;
    // An oversized file yields an empty list rather than nullopt, so the general reader does not
    // open the file again after it was set aside.
    if (setAsideIfOver(name, names->count, kMaxStations)) return Stations{};
    Stations out;
    out.stations.reserve(static_cast<qsizetype>(names->count));
    for (quint64 i = 0; i < names->count; ++i) {
        const auto text = plist->text(plist->member(*names, i));
        // Names are paired with initials by position, so a skipped name leaves its initials unused
        // and the later pairs stay aligned.
        if (!text) continue;
        const QString station = text->trimmed();
        if (station.isEmpty() || !isShortText(station)) continue;   // isUsableName of a trimmed name
        // When the initials array is shorter than the names, the rest have no stored initials;
        // they are made, and the file is marked for rewriting.
        const auto stored = i < initials->count ? plist->text(plist->member(*initials, i)) : std::nullopt;
        out.stations.append(LocalStationObj{cityCode, station, storedInitials(stored, station, made)});
    }
    out.version = textOf(*plist, plist->value(plist->root(), QLatin1StringView("version")));
    return out;
}

std::optional<Routes> readRoutes(const QString& name, const QByteArray& bytes, const QString& cityCode,
                                 const QString& cityName, bool* made) {
    const auto plist = BinaryPropertyList::open(bytes);
    if (!plist || !plist->dictionary(plist->root())) return std::nullopt;
    const auto entriesRef = plist->value(plist->root(), QLatin1StringView("routes"));
    const auto entries = entriesRef ? plist->array(*entriesRef) : BinaryPropertyList::Container{};
    if (!entries) return std::nullopt;
    if (setAsideIfOver(name, entries->count, kMaxRoutes)) return Routes{};
    // Field indexes into kKeys, and FieldCount doubles as the marker for an unknown key. Fields
    // from NumberPY on are initials and are kept untrimmed so that isInitialsOf judges them as
    // stored.
    enum Field { Number, Direction, From, To, Begin, End, NumberPY, FromPY, ToPY, FieldCount };
    static const QLatin1StringView kKeys[FieldCount] = {
        QLatin1StringView("routenumber"), QLatin1StringView("upperordown"),    QLatin1StringView("from_text"),
        QLatin1StringView("to_text"),     QLatin1StringView("begintime"),      QLatin1StringView("endtime"),
        QLatin1StringView("routenumber_py"), QLatin1StringView("from_py"),     QLatin1StringView("to_py")};
    // Equal keys and texts are usually one object of the file: each is read once, and equal
    // texts share their storage.
    QHash<BinaryPropertyList::Ref, int> fieldOfKey;
    // texts maps a value's ref to its decoded text, or to nullopt when the value is not text. The
    // returned reference is used before the next textAt call, since a later insert may move the
    // hash's entries.
    QHash<BinaryPropertyList::Ref, std::optional<QString>> texts;
    const auto textAt = [&](BinaryPropertyList::Ref ref) -> const std::optional<QString>& {
        auto it = texts.find(ref);
        if (it == texts.end()) it = texts.insert(ref, plist->text(ref));
        return *it;
    };
    Routes out;
    out.routes.reserve(static_cast<qsizetype>(entries->count));
    for (quint64 i = 0; i < entries->count; ++i) {
        const auto dict = plist->dictionary(plist->member(*entries, i));
        if (!dict) continue;
        QString fields[FieldCount];
        bool present[FieldCount] = {};
        for (quint64 k = 0; k < dict->count; ++k) {
            const BinaryPropertyList::Ref keyRef = plist->keyAt(*dict, k);
            auto field = fieldOfKey.find(keyRef);
            if (field == fieldOfKey.end()) {
                const auto key = plist->asciiText(keyRef);
                int f = 0;
                while (f < FieldCount && !(key && *key == kKeys[f])) ++f;
                field = fieldOfKey.insert(keyRef, f);
            }
            // Unknown keys are skipped, and so are repeats of a field already filled: the first
            // text value of a field wins.
            if (*field == FieldCount || present[*field]) continue;
            const std::optional<QString>& text = textAt(plist->valueAt(*dict, k));
            // A value that is not text leaves the field unset, so a later repeat of that key can
            // still fill it.
            present[*field] = text.has_value();
            // Only the shown fields are trimmed, so " K1 " becomes "K1".
            if (text) fields[*field] = *field < NumberPY ? text->trimmed() : *text;
        }
        LocalRouteObj r = makeRoute(cityCode, cityName, fields[Number], fields[Direction], fields[From], fields[To],
                                    fields[Begin], fields[End]);
        if (!usableRoute(r)) continue;
        // An absent initials field becomes nullopt, which storedInitials treats as not stored and
        // remakes.
        const auto stored = [&](Field f) { return present[f] ? std::optional<QString>(fields[f]) : std::nullopt; };
        r.routeNumberPY = storedInitials(stored(NumberPY), r.routeNumber, made);
        r.fromPY = storedInitials(stored(FromPY), r.from, made);
        r.toPY = storedInitials(stored(ToPY), r.to, made);
        out.routes.append(std::move(r));
    }
    out.version = textOf(*plist, plist->value(plist->root(), QLatin1StringView("version")));
    return out;
}

}  // namespace

// Trimming is used only for the emptiness test; the length and control checks apply to the name as
// given, so callers pass names already trimmed.
bool isUsableName(const QString& name) { return !name.trimmed().isEmpty() && isShortText(name); }

Stations stationsFromNames(const QList<QString>& names, const QString& cityCode) {
    Stations out;
    out.stations.reserve(names.size());
    // Each name is trimmed before it is checked and stored, and duplicates are kept. The version
    // stays empty for the caller to set.
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (!isUsableName(name)) continue;
        out.stations.append(LocalStationObj{cityCode, name, Pinyin::initials(name)});
    }
    return out;
}

Routes routesFromLines(const QList<BusLineVerObj>& lines, const QString& cityCode, const QString& cityName) {
    Routes out;
    out.routes.reserve(lines.size());
    for (const BusLineVerObj& l : lines) {
        // Every field is trimmed here before usableRoute, as textOf does for the general reader.
        LocalRouteObj r = makeRoute(cityCode, cityName, l.busName.trimmed(), l.upperOrDown.trimmed(), l.from.trimmed(),
                                    l.to.trimmed(), l.beginTime.trimmed(), l.endTime.trimmed());
        if (!usableRoute(r)) continue;
        fillInitials(r);
        out.routes.append(std::move(r));
    }
    return out;
}

// An empty file name gives an empty list without touching storage. The binary path returns as soon
// as readStations accepts the file, rewriting only when initials were made. The general path
// always rewrites.
Stations loadStations(const QString& cityCode) {
    Stations out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return out;
    bool made = false;
    if (const auto bytes = binaryFile(name)) {
        if (auto read = readStations(name, *bytes, cityCode, &made)) {
            if (made) saveStations(cityCode, *read);   // the next start reads them
            return std::move(*read);
        }
    }
    const auto dict = LocalFiles::loadDictionary(name);
    // When the general loader yields nothing either, the empty list is returned and nothing is
    // saved.
    if (!dict) return out;
    const QVariantList names = dict->value(QStringLiteral("stations")).toList();
    if (setAsideIfOver(name, static_cast<quint64>(names.size()), kMaxStations)) return out;
    const QVariantList initials = dict->value(QStringLiteral("initials")).toList();
    out.stations.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Names that are not strings are skipped. initials.value(i) gives an invalid QVariant past
        // the end of the list, so missing initials are made.
        if (names[i].typeId() != QMetaType::QString) continue;
        const QString station = names[i].toString().trimmed();
        if (!isUsableName(station)) continue;
        out.stations.append(LocalStationObj{cityCode, station, storedInitials(initials.value(i), station, &made)});
    }
    out.version = textOf(*dict, "version");
    // Saved even when nothing was made, and even when the list is empty, so the next start takes
    // the binary path.
    saveStations(cityCode, out);   // the binary form, with every entry's initials
    return out;
}

// Same flow as loadStations, with entries as dictionaries under "routes".
Routes loadRoutes(const QString& cityCode, const QString& cityName) {
    Routes out;
    const QString name = LocalFiles::cityFileName(LocalFiles::kRoutes, cityCode);
    if (name.isEmpty()) return out;
    bool made = false;
    if (const auto bytes = binaryFile(name)) {
        if (auto read = readRoutes(name, *bytes, cityCode, cityName, &made)) {
            if (made) saveRoutes(cityCode, *read);   // the next start reads them
            return std::move(*read);
        }
    }
    const auto dict = LocalFiles::loadDictionary(name);
    if (!dict) return out;
    const QVariantList entries = dict->value(QStringLiteral("routes")).toList();
    if (setAsideIfOver(name, static_cast<quint64>(entries.size()), kMaxRoutes)) return out;
    out.routes.reserve(entries.size());
    for (const QVariant& v : entries) {
        // Entries that are not dictionaries are skipped; fields that are missing or not strings
        // become empty and are then judged by usableRoute.
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = v.toMap();
        LocalRouteObj r = makeRoute(cityCode, cityName, textOf(m, "routenumber"), textOf(m, "upperordown"),
                                    textOf(m, "from_text"), textOf(m, "to_text"), textOf(m, "begintime"),
                                    textOf(m, "endtime"));
        if (!usableRoute(r)) continue;
        r.routeNumberPY = storedInitials(m.value(QStringLiteral("routenumber_py")), r.routeNumber, &made);
        r.fromPY = storedInitials(m.value(QStringLiteral("from_py")), r.from, &made);
        r.toPY = storedInitials(m.value(QStringLiteral("to_py")), r.to, &made);
        out.routes.append(std::move(r));
    }
    out.version = textOf(*dict, "version");
    saveRoutes(cityCode, out);   // the binary form, with every entry's initials
    return out;
}

// Writes names and initials as two parallel arrays of equal length, which readStations pairs by
// index. Returns false for an empty file name or a failed write.
bool saveStations(const QString& cityCode, const Stations& stations) {
    const QString name = LocalFiles::cityFileName(LocalFiles::kStations, cityCode);
    if (name.isEmpty()) return false;
    QVariantList names, initials;
    names.reserve(stations.stations.size());
    initials.reserve(stations.stations.size());
    for (const LocalStationObj& s : stations.stations) {
        names.append(s.stationName);
        initials.append(s.stationNamePY);
    }
    return writeBinary(name, QVariantMap{{QStringLiteral("version"), stations.version},
                                         {QStringLiteral("stations"), names},
                                         {QStringLiteral("initials"), initials}});
}

// Each entry is written with all nine keys. A file written here therefore reads back with stored
// initials and needs no rewrite, as long as each initials value passes isInitialsOf.
bool saveRoutes(const QString& cityCode, const Routes& routes) {
    const QString name = LocalFiles::cityFileName(LocalFiles::kRoutes, cityCode);
    if (name.isEmpty()) return false;
    QVariantList list;
    list.reserve(routes.routes.size());
    for (const LocalRouteObj& r : routes.routes)
        list.append(QVariantMap{{QStringLiteral("routenumber"), r.routeNumber},
                                {QStringLiteral("upperordown"), r.upperOrDown},
                                {QStringLiteral("from_text"), r.from},
                                {QStringLiteral("to_text"), r.to},
                                {QStringLiteral("begintime"), r.begintime},
                                {QStringLiteral("endtime"), r.endtime},
                                {QStringLiteral("routenumber_py"), r.routeNumberPY},
                                {QStringLiteral("from_py"), r.fromPY},
                                {QStringLiteral("to_py"), r.toPY}});
    return writeBinary(name, QVariantMap{{QStringLiteral("version"), routes.version}, {QStringLiteral("routes"), list}});
}

}  // namespace LocalLists
