#pragma once
// The offline-map store's package list as the server publishes it (JSON): the data version,
// the nationwide package, the municipalities and the provinces with their cities. parse()
// checks every value before it can name a file or an address.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

enum class OfflineItemStatus { None, Cached, Installed, Expired };

// What a package download reports, in order: Waiting, Start, Progress (repeated), Unzip (the
// package checked and put in place), Unzipped, Completed; or Cancelled / Error at any point.
enum class OfflineMapStage { Waiting, Start, Progress, Unzip, Unzipped, Completed, Cancelled, Error };

struct OfflineItem {
    QString name;
    QString cityCode;
    QString adcode;    // six digits; names the package file
    QString pinyin;
    QString jianpin;
    qint64 size = 0;   // bytes of the package
    qint64 downloadedSize = 0;
    OfflineItemStatus itemStatus = OfflineItemStatus::None;
    QString sha256;    // 64 hex digits
};

struct OfflineProvince {
    OfflineItem item;            // the province's own package
    QList<OfflineItem> cities;
};

struct OfflineMapList {
    static constexpr qint64 kMaxPackageBytes = qint64(1) << 30;
    static constexpr int kMaxEntries = 64;
    static constexpr qsizetype kMaxListBytes = 1 << 20;

    QString version;
    std::optional<OfflineItem> nationwide;
    QList<OfflineItem> municipalities;
    QList<OfflineProvince> provinces;

    // nullopt with the reason when the text is not such a list; entries that do not check
    // out (code, name, size, digest), and any after the first with the same code, are left out.
    [[nodiscard]] static std::optional<OfflineMapList> parse(const QByteArray& json, QString* error = nullptr);
    [[nodiscard]] static bool isPackageCode(const QString& adcode);
    [[nodiscard]] QByteArray toJson() const;
    // Every item with a package: nationwide, municipalities, provinces and their cities.
    [[nodiscard]] QList<const OfflineItem*> allItems() const;
};
