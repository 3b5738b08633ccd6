/*
 * Answers machine facts from QSysInfo and keeps an advertising identifier in the documents
 * directory. The identifier is cached per directory, so a test that moves the directory gets that
 * directory's file.
 */
#include "platform/DeviceInfo.h"

#include "platform/DocumentStore.h"
#include "platform/Log.h"

#include <QSysInfo>
#include <QUuid>

namespace {

const QString idFile = QStringLiteral(".advertising-id");

// The stored identifier, if the file holds a well-formed one.
QString storedIdentifier() {
    const auto bytes = DocumentStore::instance().readFile(idFile);
    if (!bytes)
        return {};
    // Trimmed and upper-cased, so a hand-edited lower-case file still matches.
    const QString text = QString::fromLatin1(bytes->trimmed()).toUpper();
    const QUuid uuid(text);
    // Requiring 36 characters rules out the braced form that QUuid also accepts; text QUuid cannot
    // parse leaves it null.
    if (text.size() != 36 || uuid.isNull())
        return {};
    return text;
}

} // namespace

DeviceInfo& DeviceInfo::currentDevice() {
    static DeviceInfo device;
    return device;
}

QString DeviceInfo::model() const {
    return QStringLiteral("PC");
}

QString DeviceInfo::systemName() const {
    return QSysInfo::productType();
}

QString DeviceInfo::systemVersion() const {
    return QSysInfo::productVersion();
}

QString DeviceInfo::advertisingIdentifier() {
    if (!m_override.isEmpty())
        return m_override;
    const QString directory = DocumentStore::instance().documentsDirectory();
    // The cache counts only for the directory it was read from.
    if (!m_cached.isEmpty() && m_cachedDirectory == directory)
        return m_cached;

    QString id = storedIdentifier();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // A failed write is logged, but the new id is still cached and returned.
        if (!DocumentStore::instance().writeFile(idFile, id.toLatin1()))
            Log::line(QStringLiteral("DeviceInfo: advertising identifier kept for this run only"));
    }
    m_cached = id;
    m_cachedDirectory = directory;
    return id;
}

void DeviceInfo::setAdvertisingIdentifierForTest(const QString& id) {
    m_override = id;
    m_cached.clear();
    m_cachedDirectory.clear();
}
