#include "platform/OfflineMapWorker.h"

#include "platform/HttpExchange.h"
#include "platform/Log.h"
#include "platform/MBTilesFile.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QMutex hookLock;
OfflineMapWorker::CheckHook& checkHook() {
    static OfflineMapWorker::CheckHook hook;
    return hook;
}

void runCheckHook(const QString& adcode, const std::atomic<bool>& stop) {
    OfflineMapWorker::CheckHook hook;
    {
        const QMutexLocker locked(&hookLock);
        hook = checkHook();
    }
    if (hook) hook(adcode, stop);
}

std::atomic<int> checkBudgetMs{-1};

// Empty when stopped or unreadable.
QString sha256Of(const QString& path, const std::atomic<bool>& stop) {
    QFile f;
    if (RegularFile::open(f, path, QIODevice::ReadOnly).status != RegularFile::Status::Ok) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop) return {};
        const qint64 n = f.read(chunk.data(), chunk.size());
        if (n < 0) return {};
        if (n == 0) break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The downloaded file at job.checkPath is the package the list announced. A look at its tiles
// that could not finish (too slow, a moment's trouble) proves nothing against bytes whose size
// and digest are the list's: they are installed, and the map looks again whenever it opens them.
bool verify(const OfflineMapWorker::Job& job, const std::atomic<bool>& stop) {
    if (QFileInfo(job.checkPath).size() != job.item.size || sha256Of(job.checkPath, stop) != job.item.sha256 || stop)
        return false;
    MBTilesFile::Problem problem;
    const int budget = checkBudgetMs >= 0 ? checkBudgetMs.load() : OfflineMapWorker::kCheckBudgetMs;
    if (MBTilesFile::holdsTiles(job.checkPath, budget, &problem, &stop)) return true;
    if (problem.fault || stop) return false;
    Log::line(QStringLiteral("offline maps: %1 installed unchecked (%2)").arg(job.item.adcode, problem.why));
    return true;
}
}  // namespace

void OfflineMapWorker::setCheckHook(CheckHook hook) {
    const QMutexLocker locked(&hookLock);
    checkHook() = std::move(hook);
}

void OfflineMapWorker::fetchList(const QUrl& url, const std::function<void(std::optional<QByteArray>)>& done) {
    HttpExchange::Request request;
    request.url = url;
    request.maxBodyBytes = OfflineMapList::kMaxListBytes;
    request.deadlineMs = kTimeoutMs;
    auto* reply = new HttpExchange(request, this);
    connect(reply, &HttpExchange::finished, this, [reply, done] {
        reply->deleteLater();
        if (reply->failure() != HttpExchange::Failure::None || reply->status() != 200) return done(std::nullopt);
        done(reply->body());
    });
    reply->start();
}

void OfflineMapWorker::start(const Job& job, const Report& report) {
    const QString adcode = job.item.adcode;
    if (m_transfers.contains(adcode)) return;
    Transfer& t = m_transfers[adcode];
    t.job = job;
    t.report = report;
    t.serial = ++m_serial;
    t.sinceReport.start();
    t.report(t.job.item, OfflineMapStage::Waiting, 0, job.item.size);
    // The part is the store's own name: anything else there (a FIFO, a link) is nothing to resume.
    const QFileInfo part(job.partPath);
    if (part.isSymLink() || (part.exists() && !part.isFile())) QFile::remove(job.partPath);
    t.file = new QFile(this);
    const RegularFile::Result opened = RegularFile::open(*t.file, job.partPath, QIODevice::ReadWrite);
    if (opened.status != RegularFile::Status::Ok) {
        Log::line(QStringLiteral("offline maps: %1.part not written (%2)").arg(adcode, opened.error));
        return finish(adcode, OfflineMapStage::Error);
    }
    qint64 have = t.file->size();
    if (have > job.item.size) {
        t.file->resize(0);
        have = 0;
    }
    t.received = have;
    t.report(t.job.item, OfflineMapStage::Start, have, job.item.size);
    if (have == job.item.size) return install(t);
    HttpExchange::Request request;
    request.url = job.url;
    request.maxBodyBytes = job.item.size;   // a 200 brings the whole file again
    request.deadlineMs = 0;                 // a package may take long, as long as it moves
    request.idleMs = kTimeoutMs;
    if (have > 0) request.headers = {{"Range", "bytes=" + QByteArray::number(have) + "-"}};
    t.reply = new HttpExchange(request, this);
    // The bytes go to the file as they come: the connection holds back the rest meanwhile.
    t.reply->setBodySink([this, adcode](const QByteArray& bytes) { return onData(adcode, bytes); });
    connect(t.reply, &HttpExchange::finished, this, [this, adcode] { onFinished(adcode); });
    t.reply->start();
}

bool OfflineMapWorker::onData(const QString& adcode, const QByteArray& data) {
    auto it = m_transfers.find(adcode);
    if (it == m_transfers.end() || !it->reply) return false;
    Transfer& t = *it;
    if (!t.started) {
        const int status = t.reply->status();
        if (status == 200) {   // the whole file again
            t.received = 0;
            t.file->resize(0);
        } else if (status != 206) {
            return false;
        }
        t.file->seek(t.received);
        t.started = true;
    }
    if (t.received + data.size() > t.job.item.size) {   // more than the list announced
        t.file->resize(0);
        t.received = 0;
        return false;   // reports Error through finished()
    }
    if (t.file->write(data) != data.size()) return false;
    t.received += data.size();
    if (t.sinceReport.elapsed() < kProgressEveryMs) return true;
    t.sinceReport.restart();
    t.report(t.job.item, OfflineMapStage::Progress, t.received, t.job.item.size);
    return true;
}

void OfflineMapWorker::onFinished(const QString& adcode) {
    auto it = m_transfers.find(adcode);
    if (it == m_transfers.end()) return;
    Transfer& t = *it;
    const bool ok = t.reply && t.reply->failure() == HttpExchange::Failure::None &&
                    (t.reply->status() == 200 || t.reply->status() == 206);
    if (t.reply && t.reply->failure() == HttpExchange::Failure::TooLarge) {   // more than the list announced
        t.file->resize(0);
        t.received = 0;
    }
    if (t.reply) t.reply->deleteLater();
    if (!ok || t.received != t.job.item.size) return finish(adcode, OfflineMapStage::Error);   // the part stays
    install(t);
}

void OfflineMapWorker::install(Transfer& t) {
    const QString adcode = t.job.item.adcode;
    t.report(t.job.item, OfflineMapStage::Unzip, t.received, t.job.item.size);
    t.file->flush();
    t.file->close();
    // Set aside first: a file that fails, or whose check never ends, is not a part to resume.
    QFile::remove(t.job.checkPath);
    if (!QFile::rename(t.job.partPath, t.job.checkPath)) return finish(adcode, OfflineMapStage::Error);
    t.received = 0;
    t.stopCheck = std::make_shared<std::atomic<bool>>(false);
    // The check posts its answer itself: a continuation attached while the check may already be
    // ending races inside QFuture. The pool is waited for before this object goes.
    t.check = QtConcurrent::run(&m_checks, [this, job = t.job, stop = t.stopCheck, adcode, serial = t.serial] {
        runCheckHook(job.item.adcode, *stop);
        const bool good = verify(job, *stop);
        QMetaObject::invokeMethod(this, [this, adcode, serial, good] { checked(adcode, serial, good); }, Qt::QueuedConnection);
        return good;
    });
}

void OfflineMapWorker::checked(const QString& adcode, quint64 serial, bool good) {
    auto it = m_transfers.find(adcode);
    if (it == m_transfers.end() || it->serial != serial) return;   // aborted meanwhile
    Transfer& t = *it;
    t.stopCheck.reset();
    if (!good) {
        QFile::remove(t.job.checkPath);
        return finish(adcode, OfflineMapStage::Error);
    }
    t.received = t.job.item.size;
    QFile::remove(t.job.finalPath);
    if (!QFile::rename(t.job.checkPath, t.job.finalPath)) {
        QFile::remove(t.job.checkPath);
        t.received = 0;
        return finish(adcode, OfflineMapStage::Error);
    }
    t.report(t.job.item, OfflineMapStage::Unzipped, t.received, t.job.item.size);
    finish(adcode, OfflineMapStage::Completed);
}

// A stopped check proves nothing against the file: it goes back to being the part, whole, and
// the next start() checks it again without the server. Deleting and clearing remove it after.
void OfflineMapWorker::stopCheck(Transfer& t) {
    if (!t.stopCheck) return;
    *t.stopCheck = true;
    t.check.waitForFinished();   // soon: the check looks at its stop between steps
    t.stopCheck.reset();
    QFile::remove(t.job.partPath);   // nothing wrote one meanwhile; the whole file wins
    if (QFile::rename(t.job.checkPath, t.job.partPath)) {
        t.received = QFileInfo(t.job.partPath).size();
        return;
    }
    Log::line(QStringLiteral("offline maps: %1.checking not kept as the part").arg(t.job.item.adcode));
    QFile::remove(t.job.checkPath);
}

void OfflineMapWorker::finish(const QString& adcode, OfflineMapStage stage) {
    Transfer t = m_transfers.take(adcode);
    stopCheck(t);
    if (t.reply) {   // nothing of the transfer stays behind
        t.reply->disconnect(this);
        t.reply->abort();
        t.reply->deleteLater();
    }
    if (t.file) {
        t.file->close();
        t.file->deleteLater();
    }
    // A part with nothing in it is nothing to resume.
    if (stage != OfflineMapStage::Completed && QFileInfo(t.job.partPath).size() == 0) QFile::remove(t.job.partPath);
    OfflineItem item = t.job.item;
    item.downloadedSize = stage == OfflineMapStage::Completed ? item.size : t.received;
    t.report(item, stage, item.downloadedSize, item.size);
}

void OfflineMapWorker::abort(const QString& adcode) {
    auto it = m_transfers.find(adcode);
    if (it == m_transfers.end()) return;
    finish(adcode, OfflineMapStage::Cancelled);
}

void OfflineMapWorker::abortAll() {
    const QStringList codes = m_transfers.keys();
    for (const QString& adcode : codes) abort(adcode);
}

void OfflineMapWorker::setCheckBudgetMs(int ms) { checkBudgetMs = ms; }

void OfflineMapWorker::shutDown() {
    abortAll();
    m_checks.waitForDone();
    qDeleteAll(findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly));   // the list fetches under way
}
