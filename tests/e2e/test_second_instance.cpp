// The program itself, twice on one documents directory: the second copy says so on stderr,
// exits non-zero and changes no file; a lock left by a copy that died is taken over.
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// Every file under dir with its size, time and content digest.
QMap<QString, QString> snapshot(const QString& dir) {
    QMap<QString, QString> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest;
        if (f.open(QIODevice::ReadOnly)) digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        const QFileInfo info(path);
        files.insert(QDir(dir).relativeFilePath(path),
                     QStringLiteral("%1 %2 %3").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()).arg(QString::fromLatin1(digest)));
    }
    return files;
}

bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QEventLoop poll;   // the other process is polled, this one keeps serving its events
        QTimer::singleShot(20, &poll, &QEventLoop::quit);
        poll.exec();
    }
    return true;
}

class SecondInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(docs.isValid());
        // Nothing to reach: the program starts, fails its downloads and keeps running.
        args = {"--documents", docs.path(), "--city-list", "127.0.0.1:9", "--user-center", "127.0.0.1:9"};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        for (QProcess* p : {&first, &second}) p->setProcessEnvironment(env);
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() == QProcess::NotRunning) continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished(10000);
        }
    }
    // The process id written in the lock file, 0 when there is none.
    [[nodiscard]] qint64 lockHolder() const {
        QFile f(QDir(docs.path()).filePath("trovu.lock"));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readLine().trimmed().toLongLong();
    }

    QTemporaryDir docs;
    QStringList args;
    QProcess first;
    QProcess second;
};

TEST_F(SecondInstance, SaysSoExitsNonZeroAndWritesNothing) {
    first.start(QStringLiteral(TROVU_APP_BINARY), args);
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return lockHolder() == first.processId(); }));
    // Held still, so that only the second copy could change the directory.
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);
    const auto before = snapshot(docs.path());

    second.start(QStringLiteral(TROVU_APP_BINARY), args);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_NE(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains("already running")) << err.toStdString();
    EXPECT_EQ(snapshot(docs.path()), before);
    EXPECT_EQ(lockHolder(), first.processId());
}

TEST_F(SecondInstance, ALockLeftByACopyThatDiedIsTakenOver) {
    first.start(QStringLiteral(TROVU_APP_BINARY), args);
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return lockHolder() == first.processId(); }));
    first.kill();   // no chance to remove its lock
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(QDir(docs.path()).filePath("trovu.lock")));

    second.start(QStringLiteral(TROVU_APP_BINARY), args);
    ASSERT_TRUE(second.waitForStarted(30000));
    EXPECT_TRUE(waitUntil([&] { return lockHolder() == second.processId() || second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.state(), QProcess::Running) << second.readAllStandardError().toStdString();
    EXPECT_EQ(lockHolder(), second.processId());
}

}  // namespace
