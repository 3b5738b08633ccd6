// The program itself on a documents directory it cannot write in, root or not: it says why,
// with the system's reason, and exits non-zero at once, writing nothing; so too when a lock
// file is left there.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

struct Outcome {
    bool ended = false;
    int exitCode = -1;
    QString err;
};

// The program on the documents directory, as asUser when this is root (the others keep the user).
Outcome run(const QString& documents, std::optional<uid_t> asUser = std::nullopt) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    if (asUser && ::geteuid() == 0) {
        const uid_t uid = *asUser;
        program.setChildProcessModifier([uid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        });
    }
    // Nothing to reach: a program that starts fails its downloads and keeps running.
    program.start(QStringLiteral(TROVU_APP_BINARY),
                  {"--documents", documents, "--city-list", "127.0.0.1:9", "--user-center", "127.0.0.1:9", "--map-tiles", "none"});
    Outcome o;
    if (!program.waitForStarted(30000)) return o;
    o.ended = program.waitForFinished(60000);
    if (!o.ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    o.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    o.err = QString::fromLocal8Bit(program.readAllStandardError());
    return o;
}

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

TEST(UnwritableDocuments, TheProgramSaysWhyAndExitsNonZero) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A path below a regular file, and places in /proc: nobody, root neither, can make a
    // directory or a file there.
    QFile regular(scratch.filePath("a-file"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    // Why the system refuses, asked of it directly: making the folder, or a file in it.
    const auto makingFolder = [](const QString& path) {
        return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 ? 0 : errno;
    };
    const auto makingFile = [](const QString& path) {
        const int fd = ::open(QFile::encodeName(path + "/trovu.lock").constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return errno;
        ::close(fd);
        ::unlink(QFile::encodeName(path + "/trovu.lock").constData());
        return 0;
    };
    const struct {
        const char* label;
        QString documents;
        std::function<int(const QString&)> refusal;
    } cases[] = {
        {"a folder below a regular file", scratch.filePath("a-file/documents"), makingFolder},
        {"a folder that cannot be made", "/proc/trovu-documents", makingFolder},
        {"a folder no file can be added to", "/proc", makingFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int error = c.refusal(c.documents);
        ASSERT_NE(error, 0) << "the system let it be made";
        const Outcome o = run(c.documents);
        ASSERT_TRUE(o.ended) << "still running on " << c.documents.toStdString();
        EXPECT_NE(o.exitCode, 0);
        EXPECT_TRUE(o.err.contains(c.documents)) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(systemWords(error))) << o.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.documents + "/trovu.lock"));
    }
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a-file"});
}

// A lock file left in a folder the program may read but not write in (run as an ordinary
// user: root writes anywhere the modes forbid) would let the start go on and lose every change.
TEST(UnwritableDocuments, ALockFileLeftThereDoesNotLetItStart) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? kNobody : ::geteuid();
    const QString documents = scratch.filePath("documents");
    const QString lock = documents + "/trovu.lock";
    ASSERT_TRUE(QDir().mkdir(documents));
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345\n");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(documents).constData(), user, user), 0);
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), user, user), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(documents).constData(), 0500), 0);

    const Outcome o = run(documents, user);
    ::chmod(QFile::encodeName(documents).constData(), 0700);   // for the clean-up
    ASSERT_TRUE(o.ended) << "the program started on a folder it cannot write in";
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.exitCode, 99) << "could not run as user " << user;
    EXPECT_TRUE(o.err.contains(documents)) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(systemWords(EACCES))) << o.err.toStdString();
    EXPECT_EQ(QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"trovu.lock"});
    QFile after(lock);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), "12345\n");
}

}  // namespace
