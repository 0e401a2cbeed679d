// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store shared by the window and quorizer-run, seen from real processes: a new account's
// first runs at once, and a change kept by a process that is killed right after.

#include "cli/CliFixture.h"

#include <QJsonArray>
#include <QSettings>

#include <memory>
#include <vector>

#include <csignal>

using namespace std::chrono_literals;

namespace {

class SettingsStoreRuns : public CliFixture {
protected:
    SettingsStoreRuns() {
        addSite("a01", 4000, FixtureResponse::body(FixtureResponse::patternBytes(0, 4000)));
        addSite("a02", 4000, FixtureResponse::body(FixtureResponse::patternBytes(0, 4000)));
        writeGroups({{"Default Group", "a01"}, {"Other", "a02"}});
    }

    // A user of their own: a home and a configuration folder that hold nothing yet.
    QProcessEnvironment account(int number) const {
        const QString base = rootFile(QStringLiteral("account%1").arg(number));
        QDir().mkpath(base + QStringLiteral("/home"));
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
        return e;
    }
    static QString storeOf(const QProcessEnvironment& e) {
        return e.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Quorizer/Quorizer.conf");
    }
};

TEST_F(SettingsStoreRuns, SixteenFirstRunsAtOnceOfEachOfEightNewAccountsAllRun) {
    constexpr int Accounts = 8;
    constexpr int RunsEach = 16;
    int failures = 0;
    QStringList reasons;
    for (int a = 0; a < Accounts; ++a) {
        const QProcessEnvironment e = account(a);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int r = 0; r < RunsEach; ++r) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(e);
            process->setWorkingDirectory(work());
            process->start(program(), {QStringLiteral("--format"), QStringLiteral("json")});
            runs.push_back(std::move(process));
        }
        for (auto& process : runs) {
            const bool ended = process->waitForFinished(120000);
            if (!ended || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
                ++failures;
                reasons << QString::fromUtf8(process->readAllStandardError()).trimmed();
            }
        }
        // The store was made once and whole: every value of a first start.
        QSettings store(storeOf(e), QSettings::IniFormat);
        EXPECT_EQ(store.value(QStringLiteral("ConnectSpeed")).toString(), QStringLiteral("56000"));
        EXPECT_EQ(store.value(QStringLiteral("UseProxy")).toString(), QStringLiteral("0"));
        EXPECT_EQ(store.value(QStringLiteral("Tweak")).toString(), QStringLiteral("0"));
        EXPECT_EQ(store.value(QStringLiteral("Group")).toString(),
                  QStringLiteral("Default Group                 "));
    }
    EXPECT_EQ(failures, 0) << "of " << Accounts * RunsEach << ": " << reasons.join(u'\n').toStdString();
    EXPECT_EQ(logRecords().size(), Accounts * RunsEach);
}

// A change is on the disk the moment it is kept: the process killed with SIGKILL right after loses
// nothing, and the run that starts next rates with it.
TEST_F(SettingsStoreRuns, AChangeKeptJustBeforeAKillReachesTheNextRun) {
    const QProcessEnvironment e = account(0);
    QProcess keeper;
    keeper.setProcessEnvironment(e);
    keeper.start(QStringLiteral(QUORIZER_BINARY_DIR "/tests/quorizer-settings-keeper"),
                 {QStringLiteral("Other"), QStringLiteral("8000000")});
    ASSERT_TRUE(keeper.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("kept\n") && keeper.waitForReadyRead(20000)) {
        said += keeper.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("kept\n")) << keeper.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(keeper.processId()), SIGKILL);
    keeper.waitForFinished(10000);
    ASSERT_EQ(keeper.exitStatus(), QProcess::CrashExit);

    QProcess next;
    next.setProcessEnvironment(e);
    next.setWorkingDirectory(work());
    next.start(program(), {QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_TRUE(next.waitForFinished(120000));
    ASSERT_EQ(next.exitCode(), 0) << next.readAllStandardError().constData();
    CliOutcome outcome;
    outcome.out = next.readAllStandardOutput();
    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Other"));
    EXPECT_EQ(doc.value(QStringLiteral("connect_speed")).toDouble(), 8000000.0);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("a02"));
}

} // namespace
