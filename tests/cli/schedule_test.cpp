// SPDX-License-Identifier: GPL-3.0-or-later
// Schedules: the systemd units quorizer-run writes, checked by systemd's own tools, and the commands
// they run. systemctl, loginctl and useradd stand in as scripts that write down their calls.

#include "cli/CliFixture.h"
#include "cli/Schedule.h"
#include "log/RunJournal.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern bytes have the same 20000 as the size handed to addSite, so the site's stated size
// and the body served for it agree.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

// The shebang is put in front here, so callers pass plain shell lines. The owner's execute bit is
// needed because the program under test starts these files by name through PATH.
void writeScript(const QString& path, const QByteArray& text) {
    writeFileBytes(path, "#!/bin/sh\n" + text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// getpwuid gives null for a uid without a passwd entry. The name is then empty instead of a crash,
// and the texts built from it are compared with a blank name.
QString userName() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// The words of an Exec line as systemd reads the quoting quorizer-run writes.
QStringList execWords(const QByteArray& line) {
    // This undoes the quoting that Cli::execWord applies, so a test can compare plain words or run
    // the command of a unit. For example, the line "a b" "50%%", quotes included, gives the two
    // words a b and 50%.
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        // Outside quotes a blank separates words and a plus sign is the prefix of a privileged
        // command, as on ExecStopPost. Both are skipped here, while inside quotes they are kept by
        // the loop below.
        if (line[i] == ' ' || line[i] == '+') {
            ++i;
            continue;
        }
        // The check does not stop the function. Whatever character stands here is stepped over as
        // if it were the opening quote, so the loop still moves forward after a failure.
        EXPECT_EQ(line[i], '"') << line.constData();
        QByteArray word;
        // Only a bare quote ends the word. An escaped one is consumed together with its backslash
        // in the body, so this condition does not see it.
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // The zero byte stands for "nothing follows" and keeps the look-ahead inside the line.
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (line[i] == '\\' && next == 'x') {
                word += static_cast<char>(line.mid(i + 2, 2).toInt(nullptr, 16));
                // With i on the backslash of \x0a, the two digits sit at i+2 and i+3. Adding 3
                // puts i on the last digit and the loop's own step then passes it, four characters
                // in all.
                i += 3;
            } else if (line[i] == '\\') {
                word += line[++i];
            } else if ((line[i] == '$' || line[i] == '%') && next == line[i]) {
                // A doubled $ or % gives one character, so $$HOME becomes $HOME. A single one
                // falls to the last branch and is kept as it is, as in a program path.
                word += line[++i];
            } else {
                word += line[i];
            }
        }
        ++i;
        // The bytes are gathered first and decoded once the word is complete, because a character
        // such as é takes two bytes in UTF-8 and would break if decoded byte by byte.
        words << QString::fromUtf8(word);
    }
    return words;
}

// Returns the value of the first line with this key, whatever section it is in, and an empty array
// when there is none. The equals sign belongs to the search, so asking for Environment does not
// match a line that starts with EnvironmentFile.
QByteArray unitLine(const QByteArray& unit, const QByteArray& key) {
    for (const QByteArray& line : unit.split('\n')) {
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// Fixture for tests that run the real program against a private home, a private system root and
// scripted system tools. The tests steer the scripts through variables in env, which runIn hands
// to each process it starts, so a variable has to be set before the run it should affect. The
// scripts append to one log, and takeCalls reads and empties it between steps.
class Schedules : public CliFixture {
protected:
    void SetUp() override {
        bin = rootFile(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // The call is logged before anything else, so a call that is told to fail still shows up.
        // A call with "show" in its arguments prints FAKE_NEXT when that is set, which is how a
        // test chooses the next run time. The exit code is FAKE_SYSTEMCTL_CODE, or 0 when it is
        // unset.
        writeScript(bin + QStringLiteral("/systemctl"),
                    "echo \"systemctl $*\" >> \"$FAKE_LOG\"\n"
                    "case \"$*\" in *show*) [ -n \"$FAKE_NEXT\" ] && echo \"$FAKE_NEXT\" ;; esac\n"
                    "exit \"${FAKE_SYSTEMCTL_CODE:-0}\"\n");
        // With an empty FAKE_LINGER the script fails after logging. Otherwise it prints the value
        // as the answer to the Linger question.
        writeScript(bin + QStringLiteral("/loginctl"), "echo \"loginctl $*\" >> \"$FAKE_LOG\"\n"
                                                       "[ -n \"$FAKE_LINGER\" ] || exit 1\n"
                                                       "echo \"$FAKE_LINGER\"\n");
        // Only the call is recorded and no account is made, so the machine that runs the tests
        // keeps its users.
        writeScript(bin + QStringLiteral("/useradd"), "echo \"useradd $*\" >> \"$FAKE_LOG\"\n");
        // The folder goes in front, so the scripts are found before the machine's own tools of the
        // same names. The rest of PATH stays for everything else.
        env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("FAKE_LOG"), rootFile(QStringLiteral("calls.log")));
        // Lingering is on unless a test says otherwise. This keeps the logout warning out of the
        // error output, which some tests expect to be empty.
        env.insert(QStringLiteral("FAKE_LINGER"), QStringLiteral("yes"));
        // System schedules are written below this root instead of the machine's own /etc and /var.
        // The paths systemUnits and state set below point into the same tree and must stay in step
        // with it.
        env.insert(QStringLiteral("QUORIZER_SYSTEM_ROOT"), rootFile(QStringLiteral("sysroot")));
        units = configHome() + QStringLiteral("/systemd/user");
        systemUnits = rootFile(QStringLiteral("sysroot/etc/systemd/system"));
        state = rootFile(QStringLiteral("sysroot/var/lib/quorizer"));
        // A schedule is checked as a run would read its folder: the groups it names are there.
        addSite("a09", 20000, FixtureResponse::body(Body));
        writeGroups({{"Default Group", "a09"},
                     {"Europe", "a09"},
                     {"Asia Pacific", "a09"},
                     {"Home net", "a09"},
                     {"My \"best\" group", "a09"}});
    }
    void copyConfigurationTo(const QString& folder) const {
        for (const char* name : {"Quorizer.ste", "Quorizer.gop"}) {
            // QFile::copy refuses to overwrite, so an older copy is removed first.
            QFile::remove(folder + u'/' + QLatin1String(name));
            // A failed assertion leaves only this helper and the calling test goes on. A copy that
            // failed therefore also shows up later as a schedule refused for want of its files.
            ASSERT_TRUE(QFile::copy(workFile(QLatin1String(name)), folder + u'/' + QLatin1String(name)));
        }
    }

    // The first entry of arguments is the program and the rest are its arguments, so the words of
    // an Exec line can be passed in as they are. This lets a test run what systemd would run.
    CliOutcome runIn(const QString& directory, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(directory);
        process.start(arguments.first(), arguments.mid(1));
        CliOutcome outcome;
        // A hanging program costs at most 60 seconds. The failure is recorded here, since a
        // function that returns a value cannot use an ASSERT macro, and the caller gets an outcome
        // that was not filled in.
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end";
            return outcome;
        }
        // A crash becomes -1, which cannot be mistaken for the exit codes 1 and 2 that the tests
        // expect from orderly failures.
        outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }
    // Without a directory the program runs in the work folder. The current folder matters, because
    // a schedule made without --dir is tied to it.
    CliOutcome schedule(const QStringList& arguments, const QString& directory = {}) const {
        return runIn(directory.isEmpty() ? work() : directory, QStringList{program()} + arguments);
    }

    // The calls the stand-ins saw since the last look.
    QByteArray takeCalls() const {
        const QString log = rootFile(QStringLiteral("calls.log"));
        // No log means that no script has been called since the last look. That gives an empty
        // array, which tests compare with "" to show that no manager was asked.
        const QByteArray calls = QFile::exists(log) ? readFileBytes(log) : QByteArray();
        // The scripts append and create the log when needed, so removing it makes the next look
        // hold later calls alone.
        QFile::remove(log);
        return calls;
    }

    // Sorting by name gives a fixed order, so tests can compare the whole list and notice an extra
    // timer as well as one that is absent.
    QStringList timers(const QString& folder) const {
        return QDir(folder).entryList({QStringLiteral("*.timer")}, QDir::Files, QDir::Name);
    }

    // systemd's own check of unit files: empty when it accepts them.
    std::string verify(const QStringList& files, bool user = true) const {
        // The result is a text instead of a bool, so that EXPECT_EQ against "" prints the reason
        // when it fails. A tool that cannot be found counts as a failure too and does not pass
        // silently.
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) {
            return "systemd-analyze is missing";
        }
        QProcess process;
        // The user manager's folders exist without a user manager: XDG_RUNTIME_DIR is all it needs.
        process.setProcessEnvironment(env);
        // Complaints come on the error channel. Merging the channels lets one read catch them all.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(analyze, QStringList{QStringLiteral("verify")} +
                                   (user ? QStringList{QStringLiteral("--user")} : QStringList()) + files);
        if (!process.waitForFinished(60000)) {
            return "systemd-analyze did not end";
        }
        const QByteArray output = process.readAll();
        // Exit code 0 alone is not enough: a warning about an unknown key, for example, may come
        // with a successful exit. Any output at all therefore counts as a rejection.
        return process.exitCode() == 0 && output.trimmed().isEmpty() ? std::string()
                                                                     : "rejected: " + output.toStdString();
    }
    // Both files are given together, because the timer refers to the service of the same base
    // name.
    std::string verifyUser(const QString& base) const {
        return verify({units + u'/' + base + QStringLiteral(".service"),
                       units + u'/' + base + QStringLiteral(".timer")});
    }

    QString bin;
    QString units;
    QString systemUnits;
    QString state;
};

// Follows one schedule from the command line to the unit files. The group My "best" group becomes
// the name my-best-group, and the 30 minutes turn up as the calendar step, as the run's timeout of
// 1800 seconds and, with 30 seconds on top, as systemd's own start limit.
TEST_F(Schedules, AScheduleIsACalendarTimerThatCatchesUpSpreadsAndHasADeadline) {
    // A folder whose name holds what unit files and command lines read specially.
    const QString folder = rootFile(QStringLiteral("we ird \"q\" $HOME %h \\ ' ; é"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The group is looked up in the folder being scheduled, so that folder needs its own sites and
    // groups files.
    copyConfigurationTo(folder);
    env.insert(QStringLiteral("FAKE_LINGER"), QStringLiteral("no"));
    const CliOutcome outcome =
        schedule({QStringLiteral("--group"), QStringLiteral("My \"best\" group"),
                  QStringLiteral("--max-seconds"), QStringLiteral("20"), QStringLiteral("--notify-below"),
                  QStringLiteral("60"), QStringLiteral("--metrics"), QStringLiteral("/var/lib/prom/q 1.prom"),
                  QStringLiteral("--schedule"), QStringLiteral("30min")},
                 folder);
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.out,
              "Scheduled my-best-group every 30min: quorizer-run-my-best-group.timer is enabled.\n");
    // The order matters: systemd has to reload before it can enable a unit file that was just
    // written. The question about lingering comes after the timer is enabled.
    EXPECT_EQ(takeCalls(), "systemctl --user daemon-reload\n"
                           "systemctl --user enable --now quorizer-run-my-best-group.timer\n"
                           "loginctl show-user " +
                               userName().toUtf8() + " --property=Linger --value\n");
    // Without lingering the user's timers stop at the logout.
    EXPECT_TRUE(outcome.err.contains("runs happen only while " + userName().toUtf8() + " is logged in"))
        << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("loginctl enable-linger " + userName().toUtf8()));
    // A metrics folder that cannot be written is a warning and not a refusal, as the exit code
    // checked above is still 0.
    EXPECT_TRUE(
        outcome.err.contains("The runs cannot write /var/lib/prom/q 1.prom: the folder /var/lib/prom is not "
                             "writable for them"))
        << outcome.err.constData();
    EXPECT_EQ(verifyUser(QStringLiteral("quorizer-run-my-best-group")), "");

    const QByteArray service = readFileBytes(units + QStringLiteral("/quorizer-run-my-best-group.service"));
    const QByteArray timer = readFileBytes(units + QStringLiteral("/quorizer-run-my-best-group.timer"));
    QByteArray expectedExec =
        "ExecStart=\"" + program().toUtf8() + "\" \"--dir\" \"" + rootFile(QString()).toUtf8() +
        "/we ird \\\"q\\\" $$HOME %%h \\\\ ' ; é\" \"--group\" \"My \\\"best\\\" group\" "
        "\"--max-seconds\" \"20\" \"--notify-below\" \"60\" \"--timeout\" \"1800\" \"--metrics\" "
        "\"/var/lib/prom/q "
        "1.prom\" \"--schedule-name\" \"my-best-group\"\n";
    // If the root folder's path ends in a slash, the join above yields two in a row, while the
    // program writes a cleaned path with one.
    expectedExec.replace("//we", "/we");
    EXPECT_TRUE(service.contains(expectedExec)) << service.constData();
    // Word 0 is the program, word 1 is --dir and word 2 is the folder. Reading it back shows that
    // the quoting loses nothing.
    EXPECT_EQ(execWords(unitLine(service, "ExecStart")).at(2), QDir::cleanPath(folder));
    // This key takes the rest of the line as a path, so quotes, backslashes and $ stay as they are
    // and only % is doubled.
    EXPECT_EQ(unitLine(service, "WorkingDirectory"), QDir::cleanPath(folder).toUtf8().replace("%", "%%"));
    EXPECT_EQ(unitLine(service, "TimeoutStartSec"), "30min 30s");
    // The step 00/30 fires at minutes 0 and 30 of each hour. The line breaks around the text make
    // sure that a whole line matches and not the tail of a longer one.
    EXPECT_TRUE(timer.contains("\nOnCalendar=*-*-* *:00/30:00\n")) << timer.constData();
    EXPECT_TRUE(timer.contains("\nPersistent=true\n"));
    EXPECT_TRUE(timer.contains("\nRandomizedDelaySec=3min\n"));
    EXPECT_TRUE(timer.contains("\nWantedBy=timers.target\n"));
    // Neither fires at once on a running machine nor ignores Persistent=.
    EXPECT_FALSE(timer.contains("OnUnitActiveSec") || timer.contains("OnBootSec")) << timer.constData();
}

// One row gives the options and the three times they must lead to. The times are compared as text,
// so the spelling counts: 1h 30s is not the same as 3630s.
struct DeadlineCase {
    QStringList given;
    const char* spread;       // RandomizedDelaySec=
    const char* runTimeout;   // the run's --timeout
    const char* startTimeout; // TimeoutStartSec=
};

// Without options, the spread in these rows is a tenth of the interval up to 15min, so 30min gives
// 3min and 2h gives 12min, while a day and a week give 15min. The run's timeout is the interval up
// to one hour. systemd's limit lies 30 seconds beyond it, rounded up to a whole second: 7200.5 +
// 30 = 7230.5 becomes 7231, written 2h 31s. The run thus reaches its own deadline before systemd
// stops it.
TEST_F(Schedules, EveryScheduledRunHasADeadlineAndTheFleetASpread) {
    const DeadlineCase cases[] = {
        {{QStringLiteral("--schedule"), QStringLiteral("30min")}, "3min", "1800", "30min 30s"},
        {{QStringLiteral("--schedule"), QStringLiteral("daily")}, "15min", "3600", "1h 30s"},
        {{QStringLiteral("--schedule"), QStringLiteral("1w")}, "15min", "3600", "1h 30s"},
        {{QStringLiteral("--schedule"), QStringLiteral("2h")}, "12min", "3600", "1h 30s"},
        {{QStringLiteral("--schedule"), QStringLiteral("15min"), QStringLiteral("--spread"),
          QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("120")},
         "0",
         "120",
         "2min 30s"},
        {{QStringLiteral("--schedule"), QStringLiteral("6h"), QStringLiteral("--spread"),
          QStringLiteral("1h"), QStringLiteral("--timeout"), QStringLiteral("7200.5")},
         "1h",
         "7200.5",
         "2h 31s"},
    };
    // All rows lead to the schedule name default, so each one replaces the units of the row before
    // and the files read below are the current ones.
    for (const DeadlineCase& c : cases) {
        SCOPED_TRACE(c.given.join(u' ').toStdString());
        const CliOutcome outcome = schedule(c.given);
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        EXPECT_EQ(outcome.err, "") << "the user lingers";
        const QByteArray service = readFileBytes(units + QStringLiteral("/quorizer-run-default.service"));
        const QByteArray timer = readFileBytes(units + QStringLiteral("/quorizer-run-default.timer"));
        EXPECT_EQ(unitLine(timer, "RandomizedDelaySec"), c.spread);
        EXPECT_EQ(unitLine(service, "TimeoutStartSec"), c.startTimeout);
        const QStringList words = execWords(unitLine(service, "ExecStart"));
        const qsizetype at = words.indexOf(QStringLiteral("--timeout"));
        // indexOf gives -1 when the option is absent, and index 0 is the program itself, so a real
        // hit is above 0.
        ASSERT_GT(at, 0) << service.constData();
        // value() gives an empty string when --timeout is the last word, where at() would stop the
        // whole test program.
        EXPECT_EQ(words.value(at + 1), QLatin1String(c.runTimeout));
        EXPECT_EQ(verifyUser(QStringLiteral("quorizer-run-default")), "");
    }
}

// Walks through the life of three schedules in one folder: made, replaced, listed and removed one
// by one. Each step relies on the files left by the steps before it, so their order cannot be
// changed freely.
TEST_F(Schedules, EachGroupHasItsOwnTimerAndUnscheduleAsksWhichWhenThereAreSeveral) {
    ASSERT_EQ(schedule({QStringLiteral("--group"), QStringLiteral("Europe"), QStringLiteral("--schedule"),
                        QStringLiteral("1h")})
                  .code,
              0);
    ASSERT_EQ(schedule({QStringLiteral("--group"), QStringLiteral("Asia Pacific"),
                        QStringLiteral("--schedule"), QStringLiteral("6h")})
                  .code,
              0);
    // Scheduling the same group again gives the same name, so the units are replaced. That is why
    // four commands leave only three timers.
    const CliOutcome again = schedule({QStringLiteral("--group"), QStringLiteral("Europe"),
                                       QStringLiteral("--schedule"), QStringLiteral("30min")});
    EXPECT_EQ(again.out, "Replaced the schedule europe every 30min: quorizer-run-europe.timer is enabled.\n");
    // A given name is used as it stands, dot included, and no group is needed for it.
    ASSERT_EQ(schedule({QStringLiteral("--schedule"), QStringLiteral("hourly"),
                        QStringLiteral("--schedule-name"), QStringLiteral("nightly.eu")})
                  .code,
              0);
    EXPECT_EQ(timers(units), (QStringList{QStringLiteral("quorizer-run-asia-pacific.timer"),
                                          QStringLiteral("quorizer-run-europe.timer"),
                                          QStringLiteral("quorizer-run-nightly.eu.timer")}));
    // Drops the calls made while scheduling, so that the checks below see only what listing and
    // removing do.
    takeCalls();

    env.insert(QStringLiteral("FAKE_NEXT"), QStringLiteral("Fri 2027-01-01 10:04:12 UTC"));
    const CliOutcome listed = schedule({QStringLiteral("--list-schedules")});
    EXPECT_EQ(listed.code, 0);
    // The interval is shown in the user's own terms, "every 30min" against "hourly". The next run
    // is whatever the systemctl script printed.
    EXPECT_EQ(listed.out, "asia-pacific: every 6h, next run Fri 2027-01-01 10:04:12 UTC\n"
                          "europe: every 30min, next run Fri 2027-01-01 10:04:12 UTC\n"
                          "nightly.eu: hourly, next run Fri 2027-01-01 10:04:12 UTC\n");
    EXPECT_TRUE(takeCalls().contains(
        "systemctl --user show --property=NextElapseUSecRealtime --value quorizer-run-europe.timer\n"));

    // With several schedules and no name the program must not choose. It exits with 2, names the
    // candidates and calls nothing, so the timers stay as they were.
    const CliOutcome which = schedule({QStringLiteral("--unschedule")});
    EXPECT_EQ(which.code, 2);
    EXPECT_TRUE(which.err.contains("(asia-pacific, europe, nightly.eu)")) << which.err.constData();
    EXPECT_EQ(timers(units).size(), 3) << "nothing is removed on a guess";
    EXPECT_EQ(takeCalls(), "");

    const CliOutcome unknown = schedule({QStringLiteral("--unschedule"), QStringLiteral("africa")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains("no schedule \"africa\"")) << unknown.err.constData();

    for (const QString& name : {QStringLiteral("europe"), QStringLiteral("nightly.eu")}) {
        const CliOutcome removed = schedule({QStringLiteral("--unschedule"), name});
        EXPECT_EQ(removed.code, 0) << removed.err.constData();
        // The timer is disabled first, while systemd still knows its unit. The reload comes last
        // and makes systemd forget the units that are gone.
        EXPECT_EQ(takeCalls(), "systemctl --user disable --now quorizer-run-" + name.toUtf8() +
                                   ".timer\nsystemctl --user daemon-reload\n");
    }
    // The service has to go along with its timer, so the whole folder is listed here and not just
    // the timers.
    EXPECT_EQ(QDir(units).entryList(QDir::Files),
              (QStringList{QStringLiteral("quorizer-run-asia-pacific.service"),
                           QStringLiteral("quorizer-run-asia-pacific.timer")}));

    // The only one left goes without its name.
    EXPECT_EQ(schedule({QStringLiteral("--unschedule")}).code, 0);
    EXPECT_TRUE(QDir(units).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(schedule({QStringLiteral("--list-schedules")}).out, "Nothing is scheduled.\n");
}

// The listing gives each schedule's last failure from the run journal of its folder: its own runs only,
// the newest failure even when later runs went well.
TEST_F(Schedules, TheListingGivesEachSchedulesLastFailure) {
    // Two schedules share one journal folder, but only europe gets failures below. The line for
    // asia-pacific must therefore stay without a failure text.
    for (const char* group : {"Europe", "Asia Pacific"}) {
        ASSERT_EQ(schedule({QStringLiteral("--group"), QString::fromLatin1(group),
                            QStringLiteral("--schedule"), QStringLiteral("1h")})
                      .code,
                  0);
    }
    // Builds a journal entry with the fields the listing depends on: source ties it to a
    // schedule's name, started gives the time shown, and outcome and error give the failure. The
    // end equals the start, as the length of a run plays no part here.
    const auto runOf = [](const char* source, const char* started, RunJournal::Outcome outcome,
                          const char* error) {
        RunJournal::Run run;
        run.started = QDateTime::fromString(QString::fromLatin1(started), Qt::ISODateWithMs);
        run.ended = run.started;
        run.source = QString::fromLatin1(source);
        run.outcome = outcome;
        run.error = QString::fromUtf8(error);
        return run;
    };
    using RunJournal::Outcome;
    // For europe the failure at 09:00 must win. It is newer than the one at 08:00, the good run at
    // 10:00 does not hide it, and the failure at 10:30 is later still but has the source "window".
    for (const RunJournal::Run& run :
         {runOf("europe", "2027-01-01T08:00:00.000+01:00", Outcome::Failed,
                "a01 http://h/a01.bin: HTTP 503 Busy"),
          runOf("europe", "2027-01-01T09:00:00.000+01:00", Outcome::Failed,
                "a02 http://h/a02.bin: can't connect"),
          runOf("europe", "2027-01-01T10:00:00.000+01:00", Outcome::Measured, ""),
          runOf("window", "2027-01-01T10:30:00.000+01:00", Outcome::Failed, "a09: not this one")}) {
        // The schedules were made from the work folder, so that is where the listing looks for
        // their journal.
        RunJournal::append(run, work());
    }
    env.insert(QStringLiteral("FAKE_NEXT"), QStringLiteral("Fri 2027-01-01 11:00:00 UTC"));
    const CliOutcome listed = schedule({QStringLiteral("--list-schedules")});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "asia-pacific: every 1h, next run Fri 2027-01-01 11:00:00 UTC\n"
                          "europe: every 1h, next run Fri 2027-01-01 11:00:00 UTC; last failure "
                          "2027-01-01T09:00:00.000+01:00: a02 http://h/a02.bin: can't connect\n");
}

// These units have no name after quorizer-run and no OnCalendar line. They are written by hand,
// since the program now writes named units with a calendar, and they must still be listed with
// their interval and be removable.
TEST_F(Schedules, TheUnnamedTimerOfAnEarlierVersionIsListedAndRemoved) {
    ASSERT_TRUE(QDir().mkpath(units));
    writeFileBytes(units + QStringLiteral("/quorizer-run.timer"),
                   "[Unit]\nDescription=Quorizer connection measurement every 1h\n\n[Timer]\nOnBootSec=1h\n"
                   "OnUnitActiveSec=1h\nPersistent=true\n\n[Install]\nWantedBy=timers.target\n");
    writeFileBytes(units + QStringLiteral("/quorizer-run.service"),
                   "[Service]\nType=oneshot\nExecStart=/bin/true\n");
    env.insert(QStringLiteral("FAKE_NEXT"), QStringLiteral("Fri 2027-01-01 10:00:00 UTC"));
    EXPECT_EQ(schedule({QStringLiteral("--list-schedules")}).out,
              "(unnamed, from an earlier version): every 1h, next run Fri 2027-01-01 10:00:00 UTC\n");
    // Drops the calls made by the listing, so that the comparison below covers the removal alone.
    takeCalls();
    EXPECT_EQ(schedule({QStringLiteral("--unschedule")}).code, 0);
    EXPECT_EQ(takeCalls(),
              "systemctl --user disable --now quorizer-run.timer\nsystemctl --user daemon-reload\n");
    EXPECT_TRUE(QDir(units).entryList(QDir::Files).isEmpty());
}

// The systemctl script fails on each call, as the real one does when no user manager is running.
// The exit code is 1 and not the 2 used for refused input, because the units are written and the
// user can finish the job with the printed commands.
TEST_F(Schedules, WithoutAUserManagerTheUnitsStayNothingIsEnabledAndTheExitSaysSo) {
    env.insert(QStringLiteral("FAKE_SYSTEMCTL_CODE"), QStringLiteral("1"));
    const CliOutcome outcome = schedule({QStringLiteral("--schedule"), QStringLiteral("6h")});
    EXPECT_EQ(outcome.code, 1) << outcome.err.constData();
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.contains("nothing is enabled")) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("  systemctl --user daemon-reload\n"
                                     "  systemctl --user enable --now quorizer-run-default.timer\n"))
        << outcome.err.constData();
    // The first failing call ends the attempt, so neither enable nor loginctl appears in the log.
    EXPECT_EQ(takeCalls(), "systemctl --user daemon-reload\n") << "no lingering question without a manager";
    EXPECT_TRUE(unitLine(readFileBytes(units + QStringLiteral("/quorizer-run-default.timer")),
                         "OnCalendar") == "*-*-* 00/6:00:00");
    EXPECT_EQ(verifyUser(QStringLiteral("quorizer-run-default")), "");

    const CliOutcome listed = schedule({QStringLiteral("--list-schedules")});
    EXPECT_EQ(listed.code, 0);
    // When systemctl gives no answer, the next run is worked out from the calendar. The date
    // depends on when the test runs, so only its form is checked, but the hour must be one of the
    // four that 00/6 allows. The \S+ parts stand for the weekday and the time zone.
    static const QRegularExpression line(QStringLiteral(
        "^default: every 6h, not running \\(no systemd user manager answered\\); by its calendar "
        "the next run would be \\S+ \\d{4}-\\d\\d-\\d\\d (00|06|12|18):00:00 \\S+\n$"));
    EXPECT_TRUE(line.match(QString::fromUtf8(listed.out)).hasMatch()) << listed.out.constData();
}

TEST_F(Schedules, ASystemScheduleRunsAsItsOwnUserInItsSeededFolderAndRootPublishesTheMetrics) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "--system needs root";
    }
    // The runs' folder already holds the sites and groups of this machine, which stay; the speeds file
    // comes from the shipped one.
    addSite("a01", 20000, FixtureResponse::body(Body));
    writeGroups({{"Fleet", "a01"}});
    ASSERT_TRUE(QDir().mkpath(state));
    // Only the sites and groups files are laid out beforehand. Quorizer.ini is left out on
    // purpose, so the test sees existing files kept and an absent one filled in by the same
    // command.
    for (const char* name : {"Quorizer.ste", "Quorizer.gop"}) {
        ASSERT_TRUE(QFile::copy(workFile(QLatin1String(name)), state + u'/' + QLatin1String(name)));
    }
    const QString textfiles = rootFile(QStringLiteral("sysroot/var/lib/prometheus/node-exporter"));
    ASSERT_TRUE(QDir().mkpath(textfiles));

    const CliOutcome outcome =
        schedule({QStringLiteral("--system"), QStringLiteral("--group"), QStringLiteral("Fleet"),
                  QStringLiteral("--schedule"), QStringLiteral("hourly"), QStringLiteral("--metrics"),
                  textfiles + QStringLiteral("/quorizer.prom")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.out.contains("Scheduled fleet hourly: quorizer-run-fleet.timer is enabled.\n"))
        << outcome.out.constData();
    const QByteArray calls = takeCalls();
    // The account is asked for only when the machine has none of that name. On a machine that has
    // one there is nothing to check here.
    if (::getpwnam("quorizer") == nullptr) {
        EXPECT_TRUE(
            calls.startsWith("useradd --system --user-group --home-dir " + state.toUtf8() +
                             " --no-create-home --shell /usr/sbin/nologin --comment Quorizer measurements "
                             "quorizer\n"))
            << calls.constData();
    }
    // System calls carry no --user, and since the log ends with them, no question about lingering
    // follows.
    EXPECT_TRUE(calls.endsWith("systemctl daemon-reload\nsystemctl enable --now quorizer-run-fleet.timer\n"))
        << calls.constData();
    EXPECT_EQ(readFileBytes(state + QStringLiteral("/Quorizer.gop")),
              readFileBytes(workFile(QStringLiteral("Quorizer.gop"))));
    EXPECT_EQ(readFileBytes(state + QStringLiteral("/Quorizer.ini")),
              readFileBytes(QStringLiteral(QUORIZER_BINARY_DIR "/Quorizer.ini")));
    // The three are the sites, groups and ini files. Hidden files are counted too, because a
    // temporary copy may have a name that starts with a dot.
    EXPECT_EQ(QDir(state).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no partial copy is left";
    EXPECT_TRUE(QDir(units).entryList(QDir::Files).isEmpty()) << "nothing in the user's manager";

    const QString base = systemUnits + QStringLiteral("/quorizer-run-fleet");
    // The false asks for the check of the system manager, since these units are not meant for a
    // user's.
    EXPECT_EQ(verify({base + QStringLiteral(".service"), base + QStringLiteral(".timer")}, false), "");
    const QByteArray service = readFileBytes(base + QStringLiteral(".service"));
    EXPECT_EQ(unitLine(service, "User"), "quorizer");
    EXPECT_EQ(unitLine(service, "StateDirectory"), "quorizer");
    EXPECT_EQ(unitLine(service, "WorkingDirectory"), state.toUtf8());
    // The whole assignment is quoted as one word. It puts the run's configuration below its state
    // folder, so the service account needs no home of its own.
    EXPECT_EQ(unitLine(service, "Environment"), "\"XDG_CONFIG_HOME=" + state.toUtf8() + "/.config\"");
    EXPECT_EQ(unitLine(readFileBytes(base + QStringLiteral(".timer")), "OnCalendar"), "hourly");

    // What the service runs: the measurement writes in its own folder, then root moves the file into
    // the collector's folder, which the run's user cannot write.
    const QStringList start = execWords(unitLine(service, "ExecStart"));
    // Runs the words of the service by hand, as systemd would but under the test's own user. What
    // this shows is where the files go, not what the account may write.
    const CliOutcome ran = runIn(state, start);
    ASSERT_EQ(ran.code, 0) << ran.err.constData();
    // The measurement is not even told the collector's path, and after it has run nothing is
    // there. The file can only arrive through the second step.
    EXPECT_FALSE(start.contains(textfiles + QStringLiteral("/quorizer.prom")));
    EXPECT_FALSE(QFile::exists(textfiles + QStringLiteral("/quorizer.prom")));
    // The plus sign tells systemd to run this one command with full privileges, in spite of the
    // User= line and the sandbox.
    ASSERT_TRUE(unitLine(service, "ExecStopPost").startsWith("+")) << "root's step";
    // Under a strict umask too, the collector can read the file.
    const CliOutcome published = runIn(state, QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                          QStringLiteral("umask 077 && exec \"$0\" \"$@\"")} +
                                                  execWords(unitLine(service, "ExecStopPost")));
    ASSERT_EQ(published.code, 0) << published.err.constData();
    const QByteArray metrics = readFileBytes(textfiles + QStringLiteral("/quorizer.prom"));
    EXPECT_TRUE(metrics.contains("\nquorizer_last_run_success{schedule=\"fleet\",group=\"Fleet\"} 1\n"))
        << metrics.constData();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(textfiles + QStringLiteral("/quorizer.prom")).constData(), &info), 0);
    // A file newly made under umask 077 would have no rights for others, so 0644 shows that the
    // mode is set explicitly. The mask 0777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "the collector runs as another user";
    // The folder must hold the one finished file. A temporary left behind, hidden or not, would
    // make the list longer.
    EXPECT_EQ(QDir(textfiles).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quorizer.prom")});

    EXPECT_TRUE(schedule({QStringLiteral("--system"), QStringLiteral("--list-schedules")})
                    .out.startsWith("fleet: hourly"));
    // The run's own copy is still there after publishing. This is checked first, so that its
    // absence after --unschedule proves a removal.
    ASSERT_TRUE(QFile::exists(state + QStringLiteral("/fleet.prom")));
    EXPECT_EQ(schedule({QStringLiteral("--system"), QStringLiteral("--unschedule")}).code, 0);
    EXPECT_TRUE(timers(systemUnits).isEmpty());
    // The collector would go on reporting the last result for as long as the file lay there, so
    // removing the schedule has to take the published file with it.
    EXPECT_FALSE(QFile::exists(textfiles + QStringLiteral("/quorizer.prom"))) << "no success 1 for ever";
    EXPECT_FALSE(QFile::exists(state + QStringLiteral("/fleet.prom")));
    EXPECT_TRUE(takeCalls().contains("systemctl disable --now quorizer-run-fleet.timer\n"));
}

// Tries a symbolic link, a hard link, a pipe and a folder in place of the staged metrics file.
// Each must be refused with 2 and leave the published file untouched, while a plain file with the
// same name goes through.
TEST_F(Schedules, RootPublishesOnlyAPlainFileOfTheRunsOwn) {
    const QString target = rootFile(QStringLiteral("published.prom"));
    writeFileBytes(target, "previous\n");
    const QString secret = rootFile(QStringLiteral("secret"));
    writeFileBytes(secret, "root's own\n");
    const QString staged = rootFile(QStringLiteral("staged.prom"));
    const std::function<void()> kinds[] = {
        [&] { QFile::link(secret, staged); },
        [&] {
            // A hard link is a regular file in every other respect, so a check of the file type
            // alone would let it pass. A failed assertion here leaves only the lambda.
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(staged).constData()),
                      0);
        },
        [&] { ::mkfifo(QFile::encodeName(staged).constData(), 0600); },
        [&] { QDir().mkdir(staged); },
    };
    for (const auto& make : kinds) {
        make();
        const CliOutcome outcome =
            schedule({QStringLiteral("--publish-metrics"), staged, QStringLiteral("--metrics"), target});
        EXPECT_EQ(outcome.code, 2) << outcome.err.constData();
        EXPECT_EQ(readFileBytes(target), "previous\n");
        // One of the two calls fits what was made and the other fails without effect: remove takes
        // links and the pipe, rmdir takes the folder. The place must be empty again before the
        // next kind is made. Removing a link leaves the secret file itself alone.
        QFile::remove(staged);
        QDir().rmdir(staged);
    }
    writeFileBytes(staged, "quorizer_last_run_success 0\n");
    EXPECT_EQ(
        schedule({QStringLiteral("--publish-metrics"), staged, QStringLiteral("--metrics"), target}).code, 0);
    EXPECT_EQ(readFileBytes(target), "quorizer_last_run_success 0\n");
}

// --- what a scheduled run is given
// ---------------------------------------------------------------------------

struct PassOnCase {
    // The words added to the command line after --schedule 1h.
    QStringList given;
    QStringList passed; // the scheduled run's options between its folder and its deadline
};

// Each option that shapes a run reaches the scheduled runs, numbers as they were read; the others are
// the schedule's own, or reach the run in another form. An option in --help in neither list fails.
TEST_F(Schedules, TheScheduledRunGetsEveryRunOptionGiven) {
    // Splits at single blanks, so a value that holds a blank, such as Home net, has to be written
    // out as a list.
    const auto words = [](const char* text) {
        return QString::fromUtf8(text).split(u' ');
    };
    // Each row checks one option alone or a combination. Counts are passed on as parsed, so 08
    // becomes 8 and 060 becomes 60, while 100M and 2.5 keep their spelling.
    const PassOnCase cases[] = {
        {{QStringLiteral("--group"), QStringLiteral("Home net")},
         {QStringLiteral("--group"), QStringLiteral("Home net")}},
        {words("--format csv"), words("--format csv")},
        {words("--no-header"), words("--no-header")},
        {words("--speed 100M"), words("--speed 100M")},
        {words("--proxy 127.0.0.1:3128"), words("--proxy 127.0.0.1:3128")},
        {words("--direct"), words("--direct")},
        {words("--max-seconds 2.5"), words("--max-seconds 2.5")},
        {words("--connections 08"), words("--connections 8")},
        {words("--no-latency"), words("--no-latency")},
        {words("--notify-below 060"), words("--notify-below 60")},
        {words("--notify-below 50 --notify-after 03"), words("--notify-below 50 --notify-after 3")},
        // In the order of --help, whatever the order given.
        {words("--notify-below 5 --direct --format json --connections 2"),
         words("--format json --direct --connections 2 --notify-below 5")},
        // Not run options: the schedule's own, or given to the run in a form of their own.
        {words("--list-groups --spread 0 --schedule-name plain"), {}},
    };
    // Collects the names of the options seen in the units, without the dashes. It is compared with
    // the help text after the loop, so a row taken out of the table makes the end of the test
    // fail.
    QSet<QString> passedOn;
    for (const PassOnCase& c : cases) {
        SCOPED_TRACE(c.given.join(u' ').toStdString());
        const CliOutcome outcome =
            schedule(QStringList{QStringLiteral("--schedule"), QStringLiteral("1h")} + c.given);
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        const QStringList services = QDir(units).entryList({QStringLiteral("*.service")}, QDir::Files);
        // The schedule name changes with the row: home-net, default or plain. The service is
        // therefore found by its ending, and there must be exactly one.
        ASSERT_EQ(services.size(), 1) << services.join(u' ').toStdString();
        const QByteArray service = readFileBytes(units + u'/' + services.first());
        // Without this the next row with another name would find two services.
        QDir(units).removeRecursively();
        const QStringList exec = execWords(unitLine(service, "ExecStart"));
        const qsizetype deadline = exec.indexOf(QStringLiteral("--timeout"));
        // The program, --dir and the folder take places 0 to 2, so --timeout cannot come before
        // place 3. A row that passes nothing on has it exactly there.
        ASSERT_GE(deadline, 3) << service.constData();
        EXPECT_EQ(exec.mid(0, 2), (QStringList{program(), QStringLiteral("--dir")}));
        // Takes the words between the folder and the deadline. Joining with a bar keeps the word
        // borders visible, so Home net as one word differs from Home and net as two.
        EXPECT_EQ(exec.mid(3, deadline - 3).join(u'|').toStdString(), c.passed.join(u'|').toStdString());
        for (const QString& word : c.passed) {
            if (word.startsWith(QStringLiteral("--"))) {
                passedOn << word.mid(2);
            }
        }
    }

    // The options that must not be passed on as given. A new option has to be entered here or get
    // a row in the table above, or the comparison with the help text fails.
    const QSet<QString> notRunOptions = {
        QStringLiteral("dir"),         // the unit's folder
        QStringLiteral("timeout"),     // the unit's deadline, checked above
        QStringLiteral("metrics"),     // a path of the schedule's own
        QStringLiteral("list-groups"), // makes no run
        QStringLiteral("history"),     // makes no run
        QStringLiteral("schedule"),
        QStringLiteral("unschedule"),
        QStringLiteral("schedule-name"),
        QStringLiteral("spread"),
        QStringLiteral("list-schedules"),
        QStringLiteral("system"),
        QStringLiteral("publish-metrics"),
        QStringLiteral("help"),
        QStringLiteral("version"),
    };
    const CliOutcome help = schedule({QStringLiteral("--help")});
    QSet<QString> described;
    // Matches an option where its own entry in the help begins: two blanks, perhaps "-h, ", then
    // the name. The multiline option lets ^ match at each line, and a name mentioned inside a
    // description is not picked up.
    const QRegularExpression option(QStringLiteral(R"(^  (?:-h, )?--([a-z-]+))"),
                                    QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(QString::fromUtf8(help.out)); it.hasNext();) {
        described << it.next().captured(1);
    }
    // A QSet has no fixed order. Sorting and joining gives texts that compare reliably and show
    // the odd name when they differ.
    const auto sorted = [](const QSet<QString>& names) {
        QStringList list(names.begin(), names.end());
        list.sort();
        return list.join(u' ').toStdString();
    };
    // Works in both directions: it fails for an option in the help that neither set knows, and for
    // a name in the sets that the help no longer has.
    EXPECT_EQ(sorted(described), sorted(passedOn | notRunOptions));
    // The union above would hide an option that is in both sets, so the overlap is checked
    // separately.
    EXPECT_TRUE((passedOn & notRunOptions).isEmpty());
}

// --- intervals -------------------------------------------------------------------------------------------

struct IntervalCase {
    const char* text;
    // Several expressions count together: the timer fires whenever one of them matches.
    QStringList calendar;
};

class Intervals : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(Intervals, BecomeCalendarExpressions) {
    QString error;
    const std::optional<Cli::ScheduleInterval> interval =
        Cli::scheduleInterval(QString::fromUtf8(GetParam().text), error);
    ASSERT_TRUE(interval) << error.toStdString();
    EXPECT_EQ(interval->calendar, GetParam().calendar);
}

// A span that does not fit evenly into the hour needs several expressions. 45 minutes repeat their
// pattern every 3 hours with 0:00, 0:45, 1:30 and 2:15. That gives hours 00/3 at minutes 0 and 45,
// 01/3 at minute 30 and 02/3 at minute 15. In the same way 1h 30min gives 0:00 and 1:30 in each 3
// hours. A bare number is in seconds, so 3600 equals 1h.
INSTANTIATE_TEST_SUITE_P(
    Cases, Intervals,
    ::testing::Values(IntervalCase{"hourly", {QStringLiteral("hourly")}},
                      IntervalCase{"daily", {QStringLiteral("daily")}},
                      IntervalCase{"weekly", {QStringLiteral("weekly")}},
                      IntervalCase{"15min", {QStringLiteral("*-*-* *:00/15:00")}},
                      IntervalCase{"1h", {QStringLiteral("*-*-* *:00:00")}},
                      IntervalCase{"3600", {QStringLiteral("*-*-* *:00:00")}},
                      IntervalCase{"6h", {QStringLiteral("*-*-* 00/6:00:00")}},
                      IntervalCase{"1d", {QStringLiteral("*-*-* 00:00:00")}},
                      IntervalCase{"1w", {QStringLiteral("weekly")}},
                      IntervalCase{" 1h 30min ",
                                   {QStringLiteral("*-*-* 00/3:00:00"), QStringLiteral("*-*-* 01/3:30:00")}},
                      IntervalCase{"45m",
                                   {QStringLiteral("*-*-* 00/3:00/45:00"), QStringLiteral("*-*-* 01/3:30:00"),
                                    QStringLiteral("*-*-* 02/3:15:00")}}));

// The reason is a part of the message and not all of it, so the wording around it may change.
struct RefusedCase {
    const char* text;
    const char* reason;
};

class RefusedIntervals : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedIntervals, SayWhy) {
    QString error;
    EXPECT_FALSE(Cli::scheduleInterval(QString::fromUtf8(GetParam().text), error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
}

// The refusals fall into four groups: zero, no readable span, not a whole number of minutes, and
// no even fit into a day. 7 minutes leave a rest, as 1440 / 7 is about 205.7, and 2d is longer
// than a day. A capital M means months in systemd's time spans, so 1M is refused where 45m is
// accepted.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedIntervals,
                         ::testing::Values(RefusedCase{"0", "above zero"}, RefusedCase{"0min", "above zero"},
                                           RefusedCase{"0.0s", "above zero"}, RefusedCase{"", "no time span"},
                                           RefusedCase{"often", "no time span"},
                                           RefusedCase{"1hx", "no time span"},
                                           RefusedCase{"30s", "whole number of minutes"},
                                           RefusedCase{"1.5min", "whole number of minutes"},
                                           RefusedCase{"7min", "does not divide a day"},
                                           RefusedCase{"2d", "does not divide a day"},
                                           RefusedCase{"1M", "does not divide a day"}));

// Whatever span divides a day, systemd's calendar runs it at even steps all day long, across the hours'
// and the day's turns.
TEST(CalendarForMinutes, EverySpanThatDividesADayRunsAtEvenStepsBySystemdsOwnCalendar) {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    ASSERT_FALSE(analyze.isEmpty());
    // With TZ set to UTC the calendar is read in a zone without clock changes, so each day has
    // exactly 86400 seconds wherever the test runs.
    QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    const QDateTime day(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    // Goes through each minute count up to a full day. Those that leave a rest must give an empty
    // list, and the 36 divisors of 1440 are checked against systemd.
    for (qint64 minutes = 1; minutes <= 1440; ++minutes) {
        if (1440 % minutes != 0) {
            EXPECT_TRUE(Cli::calendarForMinutes(minutes).isEmpty()) << minutes;
            continue;
        }
        SCOPED_TRACE(minutes);
        const QStringList calendar = Cli::calendarForMinutes(minutes);
        ASSERT_FALSE(calendar.isEmpty());
        QProcess process;
        process.setProcessEnvironment(utc);
        // The base time is one second before the day, because only times after the base are
        // reported and midnight itself has to be among them. Each expression fires at most 1440 /
        // minutes times within the day, so one more iteration than that covers it: 33 for 45
        // minutes.
        process.start(analyze, QStringList{QStringLiteral("calendar"),
                                           QStringLiteral("--iterations=%1").arg(1440 / minutes + 1),
                                           QStringLiteral("--base-time=2026-12-31 23:59:59 UTC")} +
                                   calendar);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        // The first time of each expression is labelled "Next elapse" and the later ones "Iter.
        // #2" and so on. Only date and time are captured, without weekday and zone.
        static const QRegularExpression elapse(QStringLiteral(
            "(?:Next elapse|Iter\\. #\\d+): \\S+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"));
        // A set, because the times of several expressions come one list after the other and not in
        // order of time.
        QSet<qint64> seen;
        for (auto it = elapse.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
             it.hasNext();) {
            QDateTime at =
                QDateTime::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // fromString reads the text as local time. This changes the label to UTC without
            // moving the clock time, which is right because the tool printed UTC.
            at.setTimeSpec(Qt::UTC);
            const qint64 offset = day.secsTo(at);
            // The extra iterations reach into the following days, and those times are dropped
            // here.
            if (offset >= 0 && offset < 86400) {
                seen.insert(offset);
            }
        }
        QSet<qint64> expected;
        // For 45 minutes this gives 0, 2700, 5400 and so on up to 83700, 32 times in all. Equality
        // then finds times that are absent as well as times that should not be there.
        for (qint64 t = 0; t < 86400; t += minutes * 60) {
            expected.insert(t);
        }
        EXPECT_EQ(seen, expected);
    }
}

// --- unit file words ------------------------------------------------------------------------------------

struct WordCase {
    const char* text;
    // True when the word is the command's program path. In that place a $ stays single, as the row
    // with /opt/$x/run shows, while in an argument it is doubled.
    bool program;
    const char* word;
};

class ExecWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(ExecWords, QuoteWhatSystemdWouldReadOtherwise) {
    EXPECT_EQ(Cli::execWord(QString::fromUtf8(GetParam().text), GetParam().program),
              QByteArray(GetParam().word));
}

// A unit file is read line by line, so a line break or tab inside a word is written as \x0a or
// \x09. UTF-8 text, the semicolon and the apostrophe pass unchanged inside the quotes.
INSTANTIATE_TEST_SUITE_P(Cases, ExecWords,
                         ::testing::Values(WordCase{"plain", false, "\"plain\""},
                                           WordCase{"a b", false, "\"a b\""},
                                           WordCase{"say \"hi\"", false, "\"say \\\"hi\\\"\""},
                                           WordCase{"back\\slash", false, "\"back\\\\slash\""},
                                           WordCase{"50%", false, "\"50%%\""},
                                           WordCase{"$HOME", false, "\"$$HOME\""},
                                           WordCase{"/opt/$x/run", true, "\"/opt/$x/run\""},
                                           WordCase{"line\nend\t", false, "\"line\\x0aend\\x09\""},
                                           WordCase{"é;'", false, "\"é;'\""}));

// A path with a line break, a blank at the end or a backslash at the end gives an empty value.
// systemd would end the line at the first, trim the second and read the third as a line
// continuation. The folder still reaches the run, because --dir can quote it.
TEST(WorkingDirectory, ANameAUnitFileCannotHoldIsLeftToTheDirOption) {
    EXPECT_EQ(Cli::workingDirectoryValue(QStringLiteral("/srv/50% \"q\" $x")),
              QByteArray("/srv/50%% \"q\" $x"));
    EXPECT_EQ(Cli::workingDirectoryValue(QStringLiteral("/srv/line\nend")), QByteArray());
    EXPECT_EQ(Cli::workingDirectoryValue(QStringLiteral("/srv/blank ")), QByteArray());
    EXPECT_EQ(Cli::workingDirectoryValue(QStringLiteral("/srv/back\\")), QByteArray());
}

} // namespace

// systemd's own rating of the system unit's sandbox: "Overall exposure level for NAME: 2.1 OK".
TEST(Sandbox, TheSystemUnitRatesAtMostThreeInSystemdsSecurityCheck) {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    ASSERT_FALSE(analyze.isEmpty()) << "systemd-analyze is missing (scripts/install-deps installs systemd)";
    QTemporaryDir folder;
    Cli::ScheduleRequest request;
    request.program = QStringLiteral("/usr/bin/quorizer-run");
    request.arguments = {QStringLiteral("--group"), QStringLiteral("Default Group")};
    QString error;
    // The interval can be taken without a check, because 1h is among the accepted cases above.
    request.interval = *Cli::scheduleInterval(QStringLiteral("1h"), error);
    request.name = QStringLiteral("fleet");
    request.metrics = QStringLiteral("/var/lib/prometheus/node-exporter/fleet.prom");
    const Cli::SchedulePlace place{true, folder.path(), QStringLiteral("/var/lib/quorizer")};
    // The file needs the full unit name, since the tool names the unit after the file and the
    // pattern below looks for that name.
    const QString unit = folder.filePath(QStringLiteral("quorizer-run-fleet.service"));
    writeFileBytes(unit, Cli::serviceUnit(request, place));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With --offline=yes the tool rates the file itself, so no running systemd and no installed
    // unit is needed.
    process.start(analyze, {QStringLiteral("security"), QStringLiteral("--offline=yes"), unit});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    const QRegularExpressionMatch level =
        QRegularExpression(
            QStringLiteral("Overall exposure level for quorizer-run-fleet.service: ([0-9.]+) "))
            .match(output);
    ASSERT_TRUE(level.hasMatch()) << output.toStdString();
    // Lower means more confined on this scale from 0 to 10. A directive taken out of the service's
    // sandbox raises the number and can push it past the limit.
    EXPECT_LE(level.captured(1).toDouble(), 3.0) << output.toStdString();
}

// A schedule that every run would refuse is refused at once, with the run's message, and writes nothing.
TEST_F(Schedules, AScheduleIsCheckedAsARunWouldBeforeAnythingIsWritten) {
    // A folder without a sites file, for the case where --dir names a place no run could use.
    const QString empty = rootFile(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    struct Case {
        QStringList given;
        QByteArray said;
    };
    // The messages come from both sides: a group, sites file or speed that a run would refuse, and
    // a name or notification that makes no sense for the schedule. The --system row does not need
    // root, so its message is expected for every user.
    const Case cases[] = {
        {{QStringLiteral("--group"), QStringLiteral("Nowhere")},
         "quorizer-run: no group \"Nowhere\" in Quorizer.gop\n"},
        {{QStringLiteral("--dir"), empty},
         "quorizer-run: no sites file Quorizer.ste in " + empty.toUtf8() + '\n'},
        {{QStringLiteral("--speed"), QStringLiteral("fast")},
         "--speed needs a whole number of bits per second"},
        {{QStringLiteral("--schedule-name"), QString()}, "--schedule-name needs a name"},
        {{QStringLiteral("--system"), QStringLiteral("--notify-below"), QStringLiteral("50")},
         "--notify-below cannot reach a desktop from a system schedule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.join(u' ').toStdString());
        const CliOutcome outcome =
            schedule(QStringList{QStringLiteral("--schedule"), QStringLiteral("1h")} + c.given);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_TRUE(outcome.err.contains(c.said)) << outcome.err.constData();
        // Both unit folders are checked in each case, so a refusal that had already written units
        // for either manager would show.
        EXPECT_TRUE(timers(units).isEmpty());
        EXPECT_TRUE(timers(systemUnits).isEmpty());
        EXPECT_EQ(takeCalls(), "") << "no manager is asked";
    }
}

// Groups whose names make the same schedule name would replace each other's schedule.
TEST_F(Schedules, TwoGroupsThatWouldShareAScheduleNameAreToldApart) {
    // Case, blanks and punctuation do not survive in a schedule name, so all three groups lead to
    // gigabit-europe.
    writeGroups({{"Gigabit - Europe", "a09"}, {"Gigabit Europe", "a09"}, {"GIGABIT/EUROPE", "a09"}});
    const auto scheduleGroup = [&](const char* group, const QStringList& more = {}) {
        return schedule(QStringList{QStringLiteral("--schedule"), QStringLiteral("1h"),
                                    QStringLiteral("--group"), QLatin1String(group)} +
                        more);
    };
    ASSERT_EQ(scheduleGroup("Gigabit - Europe").code, 0);
    for (const char* other : {"Gigabit Europe", "GIGABIT/EUROPE"}) {
        const CliOutcome clash = scheduleGroup(other);
        // Without the refusal the second group would silently take over the units of the first.
        // The message names both groups, so the user can see which one holds the name.
        EXPECT_EQ(clash.code, 2);
        EXPECT_TRUE(clash.err.contains("the schedule name \"gigabit-europe\" of group \"" +
                                       QByteArray(other) +
                                       "\" is the schedule of group \"Gigabit - Europe\" already"))
            << clash.err.constData();
    }
    // The same group again replaces its own schedule; another name keeps both.
    EXPECT_EQ(scheduleGroup("Gigabit - Europe").code, 0);
    EXPECT_EQ(
        scheduleGroup("Gigabit Europe", {QStringLiteral("--schedule-name"), QStringLiteral("gigabit-2")})
            .code,
        0);
    // The two repeats added nothing: one timer for the first group and one for the group with a
    // name of its own. In the sorted list the digit 2 comes before the e.
    EXPECT_EQ(timers(units), (QStringList{QStringLiteral("quorizer-run-gigabit-2.timer"),
                                          QStringLiteral("quorizer-run-gigabit-europe.timer")}));
}

// A group name without ASCII letters leaves too little for a schedule name. ÆØÅ then becomes
// "group-" and 2024 becomes "2024-", each followed by eight hex digits.
TEST(ScheduleNames, ANameWithoutAnAsciiLetterKeepsAShortHashOfTheGroup) {
    const QRegularExpression hashed(QStringLiteral("^(group|2024)-[0-9a-f]{8}$"));
    const QString nordic = Cli::defaultScheduleName(QStringLiteral("ÆØÅ"));
    const QString french = Cli::defaultScheduleName(QStringLiteral("ÉÈÊ"));
    const QString year = Cli::defaultScheduleName(QStringLiteral("2024"));
    for (const QString& name : {nordic, french, year}) {
        EXPECT_TRUE(hashed.match(name).hasMatch()) << name.toStdString();
        EXPECT_TRUE(Cli::isScheduleName(name)) << name.toStdString();
    }
    // Without the hash both would be plain "group", and the two groups would claim the same
    // schedule.
    EXPECT_NE(nordic, french);
    EXPECT_TRUE(year.startsWith(QStringLiteral("2024-")));
    EXPECT_EQ(Cli::defaultScheduleName(QStringLiteral("Europe West")), QStringLiteral("europe-west"));
    EXPECT_EQ(Cli::defaultScheduleName(std::nullopt), QStringLiteral("default"));
    // A long run of digits takes the same path with the hash added, and the result must still be
    // accepted as a schedule name.
    EXPECT_TRUE(Cli::isScheduleName(Cli::defaultScheduleName(QString(70, u'7'))));
}

TEST_F(Schedules, UnscheduleRemovesTheMetricsFile) {
    const QString metrics = rootFile(QStringLiteral("europe.prom"));
    ASSERT_EQ(schedule({QStringLiteral("--schedule"), QStringLiteral("1h"), QStringLiteral("--group"),
                        QStringLiteral("Europe"), QStringLiteral("--metrics"), metrics})
                  .code,
              0);
    // No run has taken place, so the test lays out the file itself. The --unschedule command below
    // gets only the name, so the path of the file has to come from what scheduling wrote down.
    writeFileBytes(metrics, "quorizer_last_run_success{schedule=\"europe\",group=\"Europe\"} 1\n");
    const CliOutcome removed = schedule({QStringLiteral("--unschedule"), QStringLiteral("europe")});
    EXPECT_EQ(removed.code, 0) << removed.err.constData();
    EXPECT_FALSE(QFile::exists(metrics));
    EXPECT_TRUE(removed.out.contains("Removed " + metrics.toUtf8() + ".\n")) << removed.out.constData();
}

// Root runs the program after each system run: a copy that another user could replace is refused.
TEST_F(Schedules, TheSystemRefusesAProgramAnotherUserCanReplace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "--system needs root";
    }
    // Two copies of the program for two separate reasons: one lies in a folder that everyone may
    // write, the other is itself owned by another user. Each copy must be refused for its own
    // reason.
    const QString open = rootFile(QStringLiteral("open"));
    const QString owned = rootFile(QStringLiteral("owned"));
    for (const QString& folder : {open, owned}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(program(), folder + QStringLiteral("/quorizer-run")));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(owned + QStringLiteral("/quorizer-run")).constData(), 65534, 65534),
              0);
    struct Case {
        QString program;
        QByteArray said;
    };
    const Case cases[] = {
        {open + QStringLiteral("/quorizer-run"), "is in " + open.toUtf8() + ", which others can write"},
        {owned + QStringLiteral("/quorizer-run"), owned.toUtf8() + "/quorizer-run is not root's own"},
    };
    for (const Case& c : cases) {
        // The copy is started itself, because the check concerns the program that would be written
        // into the unit.
        const CliOutcome outcome =
            runIn(work(), {c.program, QStringLiteral("--system"), QStringLiteral("--schedule"),
                           QStringLiteral("1h"), QStringLiteral("--group"), QStringLiteral("Europe")});
        EXPECT_EQ(outcome.code, 2);
        EXPECT_TRUE(outcome.err.contains(c.said)) << outcome.err.constData();
        EXPECT_TRUE(outcome.err.contains("use the installed /usr/bin/quorizer-run") ||
                    outcome.err.contains("with the installed /usr/bin/quorizer-run"))
            << outcome.err.constData();
        EXPECT_TRUE(timers(systemUnits).isEmpty());
    }
}

// The README's fleet recipe, word for word, with the shipped files (sudo stands in as a plain exec).
TEST_F(Schedules, TheReadmesFleetRecipeRunsAsWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "--system needs root";
    }
    const QString readme = QString::fromUtf8(readFileBytes(QStringLiteral(QUORIZER_SOURCE_DIR "/README.md")));
    // The recipe is an indented block in the README: a first line with four blanks, further lines
    // with eight, and a backslash at the end of all but the last. The capture leaves out the first
    // indentation and keeps the continuations, so the shell gets the text as a reader would copy
    // it.
    const QRegularExpressionMatch recipe =
        QRegularExpression(
            QStringLiteral(
                R"(\n    (sudo quorizer-run --system [^\n]*\\\n(?:        [^\n]*\\\n)*        [^\n]*)\n)"))
            .match(readme);
    ASSERT_TRUE(recipe.hasMatch()) << "no fleet recipe in the README";
    writeScript(bin + QStringLiteral("/sudo"), "exec \"$@\"\n");
    // The recipe calls the program by its bare name, so a link in the folder at the front of PATH
    // leads that name to the built program.
    ASSERT_TRUE(QFile::link(program(), bin + QStringLiteral("/quorizer-run")));
    const CliOutcome outcome =
        runIn(work(), {QStringLiteral("/bin/bash"), QStringLiteral("-c"), recipe.captured(1)});
    ASSERT_EQ(outcome.code, 0) << recipe.captured(1).toStdString() << "\n" << outcome.err.constData();
    // The search starts at the recipe, so the name found is the first service the text mentions
    // from there on and not one from an earlier section.
    const QRegularExpressionMatch unit =
        QRegularExpression(QStringLiteral("`(quorizer-run-[a-z0-9-]+)\\.service`"))
            .match(readme, readme.indexOf(recipe.captured(1)));
    ASSERT_TRUE(unit.hasMatch());
    EXPECT_TRUE(QFile::exists(systemUnits + u'/' + unit.captured(1) + QStringLiteral(".service")))
        << unit.captured(1).toStdString();
    // Exactly one timer, under the name the README gives. A change to the recipe's group or to how
    // names are made would show here unless the text follows.
    EXPECT_EQ(timers(systemUnits), QStringList{unit.captured(1) + QStringLiteral(".timer")});
}
