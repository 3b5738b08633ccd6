// The simulator program stopped as scripts/run.sh stops it: its temporary folder goes with it.
// On one core it starts and stops as well.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each signal is tried on a fresh process. The offscreen platform lets the program start without a
// display.
TEST(SimProgram, SigtermAndSigintEndItAndRemoveItsTemporaryFolder) {
    for (const int signal : {SIGTERM, SIGINT}) {
        QProcess sim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sim.setProcessEnvironment(env);
        sim.start(QStringLiteral(TROVU_SIM_PROGRAM), {QStringLiteral("--print-ports")});
        ASSERT_TRUE(sim.waitForStarted());
        QByteArray line;
        while (!line.contains('\n') && sim.waitForReadyRead(60000)) line += sim.readAllStandardOutput();
        const auto match = QRegularExpression(QStringLiteral("--camera-frames (\\S+)")).match(QString::fromLocal8Bit(line));
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const QString folder = match.captured(1);
        ASSERT_TRUE(QFileInfo(folder).isDir());

        // A normal exit with code 0 shows the signal was handled rather than just ending the
        // process. The folder must be gone afterwards.
        ASSERT_EQ(::kill(static_cast<pid_t>(sim.processId()), signal), 0);
        ASSERT_TRUE(sim.waitForFinished(60000));
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit) << "signal " << signal;
        EXPECT_EQ(sim.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}

TEST(SimProgram, StartsAndStopsOnOneCore) {
    // taskset -c 0 pins the program to the first CPU. Where taskset is not installed, the test is
    // skipped.
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    if (taskset.isEmpty()) GTEST_SKIP() << "no taskset";
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    sim.setProcessEnvironment(env);
    sim.start(taskset, {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral(TROVU_SIM_PROGRAM), QStringLiteral("--print-ports")});
    ASSERT_TRUE(sim.waitForStarted());
    QByteArray line;
    while (!line.contains('\n') && sim.waitForReadyRead(60000)) line += sim.readAllStandardOutput();
    EXPECT_TRUE(line.contains("--camera-frames")) << line.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(sim.processId()), SIGTERM), 0);
    const bool ended = sim.waitForFinished(60000);
    // Kills the process on timeout so it does not outlive the failed test.
    if (!ended) sim.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(sim.exitCode(), 0);
}

}  // namespace
