// The program itself started on the documents of a person who chose Xiamen before, with one
// file that it must not read replaced by something hostile: nested too deep for the parser
// library, standing for millions of objects, a FIFO, an endless device. Each start goes on
// to the main tabs and the file is set aside, not read and not left in the way. The same for
// an installed offline map that is no file: it is dropped, and what a link led to stays.
#include "support/LaunchFixture.h"

#include "app/AppScreens.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace {

QByteArray bigEndian(quint64 value, int size) {
    QByteArray bytes(size, '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8) bytes[i] = char(value & 0xff);
    return bytes;
}

// A binary property list whose object i (of count) is made by object(i), object 0 the root;
// offsets and references are 4 bytes wide.
QByteArray binaryPlist(int count, const std::function<QByteArray(int)>& object) {
    QByteArray bytes = "bplist00", table;
    for (int i = 0; i < count; ++i) {
        table += bigEndian(quint64(bytes.size()), 4);
        bytes += object(i);
    }
    const qsizetype tableOffset = bytes.size();
    return bytes + table + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(count), 8) + bigEndian(0, 8) +
           bigEndian(quint64(tableOffset), 8);
}

QByteArray deepXml(int levels) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + QByteArray("<dict><key>a</key>").repeated(levels) +
           "<true/>" + QByteArray("</dict>").repeated(levels) + "</plist>\n";
}

// Arrays inside arrays around one true.
QByteArray deepBinary(int levels) {
    return binaryPlist(levels + 1, [levels](int i) {
        return i < levels ? char(0xA1) + bigEndian(quint64(i) + 1, 4) : QByteArray(1, char(0x09));
    });
}

// Each array holds the next one twice: 24 objects that read as 16,777,215.
QByteArray doublingBinary(int levels) {
    return binaryPlist(levels + 1, [levels](int i) {
        return i < levels ? char(0xA2) + bigEndian(quint64(i) + 1, 4) + bigEndian(quint64(i) + 1, 4)
                          : QByteArray(1, char(0x09));
    });
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QEventLoop poll;   // the simulator in this process keeps answering the program
        QTimer::singleShot(20, &poll, &QEventLoop::quit);
        poll.exec();
    }
    return true;
}

class HostileDocuments : public LaunchFixture {
protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        registerAppScreens();
        // The person chose Xiamen on an earlier run and signed in.
        start();
        ASSERT_TRUE(waitForCityChoice());
        ASSERT_TRUE(chooseCity(QStringLiteral("厦门")));
        settle();
        ASSERT_TRUE(splash()->isShowingMain());
        stop();
        ASSERT_TRUE(DocumentStore::instance().writePropertyList("personal", QVariantMap{{"mobile", "13800138000"}}));
        ASSERT_TRUE(DocumentStore::instance().writePropertyList("0592-fav-route", QVariantList{}));
    }

    [[nodiscard]] QString path(const QString& name) const { return env->documentsDirectory() + "/" + name; }

    [[nodiscard]] QStringList setAside(const QString& name) const {
        return QDir(env->documentsDirectory()).entryList({name + ".corrupt-*"}, QDir::Files | QDir::System | QDir::Hidden);
    }

    // Runs the program's start on the documents; its output, or the reason it did not end well.
    QString runProgram() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TROVU_APP_BINARY),
                      {"--documents", env->documentsDirectory(), "--city-list", options().cityListHost, "--map-tiles",
                       "none", "--no-launch-wait", "--self-test", "--self-test-start-only"});
        if (!program.waitForStarted(30000)) return QStringLiteral("did not start");
        const bool ended = waitUntil([&] { return program.state() == QProcess::NotRunning; }, 90000);
        if (!ended) {
            ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
            program.waitForFinished(10000);
            return QStringLiteral("still running after 90 s: ") + QString::fromUtf8(program.readAllStandardError().right(2000));
        }
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            return QStringLiteral("ended with %1 (%2): %3")
                .arg(program.exitCode())
                .arg(program.exitStatus() == QProcess::CrashExit ? "crash" : "exit", err.right(2000));
        return out + err;
    }
};

TEST_F(HostileDocuments, AFileThatMustNotBeReadIsSetAsideAndTheProgramStarts) {
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile::remove(path(name));
        return DocumentStore::instance().writeFile(name, bytes);
    };
    const struct {
        const char* label;
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"XML nested 200,000 levels", "config", [&] { return write("config", deepXml(200000)); }},
        {"binary nested 300,000 levels", "personal", [&] { return write("personal", deepBinary(300000)); }},
        {"binary of 16,777,215 objects in 24", "0592-fav-route", [&] { return write("0592-fav-route", doublingBinary(23)); }},
        {"a FIFO", "personal",
         [&] { return QFile::remove(path("personal")) && ::mkfifo(QFile::encodeName(path("personal")).constData(), 0600) == 0; }},
        {"a link to /dev/zero", "personal", [&] { return QFile::remove(path("personal")) && QFile::link("/dev/zero", path("personal")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray before = DocumentStore::instance().readFile(c.name).value_or(QByteArray());
        ASSERT_TRUE(c.make());
        const QString output = runProgram();
        EXPECT_TRUE(output.contains("self-test: settled on main")) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("file \"%1\" cannot be read").arg(c.name))) << output.toStdString();
        const QStringList aside = setAside(c.name);
        EXPECT_EQ(aside.size(), 1);
        // Nothing but the hostile thing went: the other files are as the person left them.
        EXPECT_EQ(DocumentStore::instance().readPropertyList("cities").status, DocumentStore::ReadStatus::Ok);
        if (QString::fromLatin1(c.name) != QLatin1String("personal"))
            EXPECT_EQ(DocumentStore::instance().readPropertyList("personal").value.toMap().value("mobile"), "13800138000");
        // Ready for the next case: the file as it was.
        for (const QString& name : aside) QFile::remove(path(name));
        if (!before.isEmpty()) ASSERT_TRUE(write(c.name, before));
    }
}

TEST_F(HostileDocuments, AnInstalledMapThatIsNoFileIsDroppedAndTheProgramStarts) {
    const QString maps = path("offline-maps");
    const QString package = maps + "/330100.mbtiles";
    const QString elsewhere = path("elsewhere");
    ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
    const struct {
        const char* label;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(package).constData(), 0600) == 0; }},
        {"a link to a FIFO", [&] { return QFile::link(elsewhere, package); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(QDir().mkpath(maps));
        QFile installed(maps + "/installed.json");
        ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
        installed.write(R"({"330100":"20261201"})");
        installed.close();
        ASSERT_TRUE(c.make());
        const QString output = runProgram();
        EXPECT_TRUE(output.contains("self-test: settled on main")) << output.toStdString();
        EXPECT_TRUE(output.contains("offline maps: 330100.mbtiles not readable (not a regular file), removed")) << output.toStdString();
        EXPECT_FALSE(QFileInfo(package).exists() || QFileInfo(package).isSymLink());
        EXPECT_TRUE(QFileInfo(elsewhere).exists());
    }
}

}  // namespace
