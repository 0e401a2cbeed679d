// SPDX-License-Identifier: GPL-3.0-or-later
// What quorizer-run hands on besides its output: desktop notifications and the metrics file.

#include "cli/CliFixture.h"
#include "cli/Metrics.h"
#include "log/RunJournal.h"
#include "support/DBusMock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

using namespace std::chrono_literals;

namespace {

// Sites in both fixtures serve these 20000 bytes, and each addSite call gives the same number, so
// a change of size has to be made in every place.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

// --- notifications --------------------------------------------------------------------------------------

struct Notification {
    // The three strings are the first, fourth and fifth arguments of a Notify call, picked out in
    // received().
    QString appName;
    QString summary;
    QString body;
};

// python-dbusmock's notification daemon on a private bus of its own.
class NotificationDaemon {
public:
    // Starts the mock and returns only once its name is registered on the private bus, so a test
    // can launch a run right after building the daemon. If the wait is given up, the constructor
    // throws and the test fails here rather than later with an empty list.
    NotificationDaemon() {
        // This runs in the child before python is executed. The kernel then kills the daemon when
        // the test process dies, even in a crash that skips the destructor.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The mock takes its bus from this variable. Without it the mock would claim the
        // notification name on whatever session bus the test was started under.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                         QStringLiteral("notification_daemon")});
        QElapsedTimer clock;
        clock.start();
        // start() returns before python has connected to the bus, and a run launched in that gap
        // would find no notification service. The clock bounds the wait at about ten seconds.
        while (!m_bus.bus()
                    .interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
                    .value()) {
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > 10000) {
                throw std::runtime_error("the notification daemon did not come up: " +
                                         m_process.readAllStandardError().toStdString());
            }
            QThread::msleep(10);
        }
    }
    // Waiting after the kill reaps the child before the QProcess goes. Members are destroyed in
    // reverse order, so the bus outlives the daemon that is connected to it.
    ~NotificationDaemon() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString address() const { return m_bus.address(); }

    // Asks the mock for its call history and returns the Notify calls in it, oldest first. Nothing
    // here clears that history, so the list grows over the runs of one test: callers compare
    // totals or look at the last entry.
    QList<Notification> received() const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
        const QDBusMessage reply = m_bus.bus().call(call, QDBus::Block, 5000);
        QList<Notification> notifications;
        // A fatal assertion cannot be used in a function that returns a value, so a failed call is
        // recorded as a test failure and an empty list goes back.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return notifications;
        }
        // The reply is an array of structures, each holding a time, a method name and an array of
        // variants. It is read as a stream, so every begin needs its matching end and the reads
        // must follow that order.
        const QDBusArgument calls = reply.arguments().at(0).value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            // The time is not used, but it must be read, and as an unsigned 64-bit value, to bring
            // the stream to the method name.
            quint64 time = 0;
            QString method;
            QVariantList args;
            calls.beginStructure();
            calls >> time >> method;
            calls.beginArray();
            while (!calls.atEnd()) {
                // Each argument travels wrapped in a D-Bus variant, so it is read as one and
                // unwrapped, whatever its own type is.
                QDBusVariant value;
                calls >> value;
                args << value.variant();
            }
            calls.endArray();
            calls.endStructure();
            // A client may also ask the service for its capabilities or server information, and
            // those calls are in the history too. Notify has eight arguments, and checking the
            // count keeps the indexes below within range.
            if (method == QLatin1String("Notify") && args.size() == 8) {
                notifications.append({args[0].toString(), args[3].toString(), args[4].toString()});
            }
        }
        calls.endArray();
        return notifications;
    }

private:
    DBusMock m_bus; // only its bus: no NetworkManager is started on it
    QProcess m_process;
};

// Gives each notification test one group that succeeds and one that fails because its second site
// answers 404. A run without --group measures "Default Group"; the tests point env at their own
// daemon before they call run().
class Alerts : public CliFixture {
protected:
    void SetUp() override {
        addSite("a01", 20000, FixtureResponse::body(Body));
        addSite("a02", 20000, FixtureResponse::fail(404, "Not Found"));
        // A group is written as its site ids joined without a separator: "a01a02" means a01, then
        // a02.
        writeGroups({{"Default Group", "a01"}, {"Broken", "a01a02"}});
    }
};

TEST_F(Alerts, BelowTheThresholdTheDesktopIsToldTheGroupItsPercentAndTheAdvice) {
    NotificationDaemon daemon;
    // The run is a separate process and finds the bus through its environment, so this must be set
    // before run().
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
    // A loopback download of well under a second counts 0 whole seconds: the rating is 0.
    const CliOutcome outcome = run({QStringLiteral("--notify-below"), QStringLiteral("50")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    ASSERT_EQ(logRecords().size(), 1);
    // The log has one record per downloaded site, and field 7 of a record is the percentage.
    // Taking the expected figure from there avoids fixing a value that depends on timing.
    const QByteArray percent = logRecords()[0][7];
    // This checks the test's own precondition: with a rating of 50 or more no notification would
    // be due, and the checks below would fail for the wrong reason.
    ASSERT_LT(percent.toInt(), 50) << "the download was not rated low; the case shows nothing";
    const QList<Notification> notes = daemon.received();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].appName, QStringLiteral("Quorizer"));
    // Only "%1" is a place marker, the last percent sign is literal text: a logged 0 gives
    // "Default Group: 0%".
    EXPECT_EQ(notes[0].summary, QStringLiteral("Default Group: %1%").arg(QString::fromLatin1(percent)));
    EXPECT_TRUE(notes[0].body.startsWith(QStringLiteral("I'm real sorry bud")))
        << notes[0].body.toStdString();
}

TEST_F(Alerts, AtOrAboveTheThresholdNothingIsSent) {
    NotificationDaemon daemon;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
    // No rating lies below 0, so with this threshold even a rating of exactly 0 must stay silent.
    // That pins the comparison as strictly less than.
    const CliOutcome outcome = run({QStringLiteral("--notify-below"), QStringLiteral("0")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    // A second run without the option goes to the same daemon. The single check at the end covers
    // both, since the history would hold a notification from either.
    const CliOutcome without = run({});
    ASSERT_EQ(without.code, 0) << without.err.constData();
    EXPECT_TRUE(daemon.received().isEmpty());
}

TEST_F(Alerts, AFailedRunIsToldWhateverTheThreshold) {
    NotificationDaemon daemon;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
    // A threshold of 0 silences every successful run, so the one notification that arrives can
    // only come from the failure.
    const CliOutcome outcome = run({QStringLiteral("--group"), QStringLiteral("Broken"),
                                    QStringLiteral("--notify-below"), QStringLiteral("0")});
    EXPECT_EQ(outcome.code, 1);
    const QList<Notification> notes = daemon.received();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].summary, QStringLiteral("Broken: the run failed"));
    // The body names the failing site by id, URL and HTTP error. The site a01 of the same group
    // succeeded and is not mentioned.
    EXPECT_EQ(notes[0].body,
              QStringLiteral("a02 %1: HTTP 404 Not Found").arg(server.url(QStringLiteral("/a02.bin"))));
}

// An outage told once it has lasted --notify-after runs, once for the whole episode, and its end told as
// "GROUP: back to N %"; the count lives in the run journal, so it spans the runs' processes. A shorter
// episode is never told, nor its end.
TEST_F(Alerts, AnOutageIsToldOnceAfterNRunsAndItsEndToo) {
    NotificationDaemon daemon;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
    // Switches a01 between a good download and a 503, makes one run and returns all notifications
    // since the daemon started. An unchanged size after a call therefore means that this run sent
    // nothing.
    const auto runWith = [&](bool up) {
        server.route(QStringLiteral("/a01.bin"),
                     up ? FixtureResponse::body(Body) : FixtureResponse::fail(503, "Service Unavailable"));
        // The threshold of 0 keeps low ratings from adding notifications of their own, so the
        // totals count outages and recoveries only.
        const CliOutcome outcome = run({QStringLiteral("--notify-below"), QStringLiteral("0"),
                                        QStringLiteral("--notify-after"), QStringLiteral("3")});
        EXPECT_EQ(outcome.code, up ? 0 : 1) << outcome.err.constData();
        return daemon.received();
    };
    const QString failed = QStringLiteral("Default Group: the run failed");
    const QString error =
        QStringLiteral("a01 %1: HTTP 503 Service Unavailable").arg(server.url(QStringLiteral("/a01.bin")));
    // Five runs down: told at the third, not again.
    EXPECT_TRUE(runWith(false).isEmpty());
    // The second failure in a row is still below the three that --notify-after asks for.
    EXPECT_TRUE(runWith(false).isEmpty());
    // The third failure reaches the count, and the notification carries the error of the run that
    // reached it.
    QList<Notification> notes = runWith(false);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].summary, failed);
    EXPECT_EQ(notes[0].body, error);
    // The total stays at 1 for the fourth and fifth failures: the episode has been told already.
    EXPECT_EQ(runWith(false).size(), 1);
    EXPECT_EQ(runWith(false).size(), 1);
    // Back up: told once, with the run's percentage.
    notes = runWith(true);
    ASSERT_EQ(notes.size(), 2);
    // The recovery is told with the percentage of the run that has just succeeded, which is the
    // last record in the log.
    const QByteArray percent = logRecords().last()[7];
    EXPECT_EQ(notes[1].summary,
              QStringLiteral("Default Group: back to %1 %").arg(QString::fromLatin1(percent)));
    // A second good run adds nothing, since the episode ended with the first one.
    EXPECT_EQ(runWith(true).size(), 2);
    // Two runs down and up again: under the count, nothing either way.
    EXPECT_EQ(runWith(false).size(), 2);
    EXPECT_EQ(runWith(false).size(), 2);
    // The success after only two failures ends an episode that was never told, so no "back to"
    // message is due and the total stays at 2.
    EXPECT_EQ(runWith(true).size(), 2);
    // The journal holds every run of it, the failures with their error.
    const QList<RunJournal::Run> runs = RunJournal::readAll(work()).runs;
    // Five failures, two successes, two failures and one success make ten runs. Index 0 is the
    // first failure and index 5 the first success after the long outage.
    ASSERT_EQ(runs.size(), 10);
    EXPECT_EQ(runs[0].outcome, RunJournal::Outcome::Failed);
    EXPECT_EQ(runs[0].error, error);
    EXPECT_EQ(runs[5].outcome, RunJournal::Outcome::Measured);
}

// A run that cannot start (exit 2) tells the desktop why and marks the metrics, whatever the threshold.
TEST_F(Alerts, AConfigurationErrorIsToldAndMarkedInTheMetrics) {
    NotificationDaemon daemon;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
    // "Empty" is a group that exists but lists no site, which must give another reason than a name
    // that is not in the file.
    writeGroups({{"Default Group", "a01"}, {"Empty", ""}});
    // All cases share this path. It is removed at the start of each round, so finding it
    // afterwards proves that this round's run wrote it.
    const QString metrics = rootFile(QStringLiteral("q.prom"));
    struct Case {
        QStringList arguments;
        // The same text is expected twice: as the first line on stderr after the program's name,
        // and as the whole body of the notification.
        QString reason;
    };
    // Each case stops the run at a different point: an unknown group, a group without sites, a bad
    // option value and a working folder that cannot be used. All of them must still reach both the
    // metrics file and the desktop.
    const QList<Case> cases{
        {{QStringLiteral("--group"), QStringLiteral("Nowhere")},
         QStringLiteral("no group \"Nowhere\" in Quorizer.gop")},
        {{QStringLiteral("--group"), QStringLiteral("Empty")},
         QStringLiteral("the group \"Empty\" has no sites")},
        {{QStringLiteral("--format"), QStringLiteral("xml")},
         QStringLiteral("unknown format \"xml\" (text, json, jsonl or csv)")},
        {{QStringLiteral("--dir"), QStringLiteral("/nonexistent/q")},
         QStringLiteral("cannot work in /nonexistent/q")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        QFile::remove(metrics);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const CliOutcome outcome =
            run(c.arguments + QStringList{QStringLiteral("--metrics"), metrics,
                                          QStringLiteral("--notify-below"), QStringLiteral("0")});
        EXPECT_EQ(outcome.code, 2);
        // The newline belongs to the check: the reason must be the complete first line, not just
        // its beginning.
        EXPECT_TRUE(outcome.err.startsWith("quorizer-run: " + c.reason.toUtf8() + '\n'))
            << outcome.err.constData();
        ASSERT_TRUE(QFile::exists(metrics));
        const QByteArray text = readFileBytes(metrics);
        // The group label may hold anything here, while the schedule must be empty and the value
        // 0. The newlines at both ends make the pattern match one whole line.
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("\nquorizer_last_run_success\\{schedule=\"\",group=\"[^\"]*\"\\} 0\n"))
                        .match(QString::fromUtf8(text))
                        .hasMatch())
            << text.constData();
        // The anchor and the opening brace leave out the HELP and TYPE lines, which contain the
        // same name after a "#".
        const QStringList stamp = QString::fromUtf8(text).split(u'\n').filter(
            QRegularExpression(QStringLiteral("^quorizer_last_run_timestamp_seconds\\{")));
        ASSERT_EQ(stamp.size(), 1) << text.constData();
        // The value is the last field. It is taken from the end because a label such as "Default
        // Group" can contain spaces itself.
        EXPECT_GE(stamp[0].section(u' ', -1).toDouble(), double(before));
        // The daemon lives through all cases, so the notification of this round is the last one in
        // the list.
        const QList<Notification> notes = daemon.received();
        ASSERT_FALSE(notes.isEmpty());
        EXPECT_TRUE(notes.last().summary.endsWith(QStringLiteral(": the run could not start")))
            << notes.last().summary.toStdString();
        EXPECT_EQ(notes.last().body, c.reason);
    }
    // One notification per case and no more: a second one from any round would show up in this
    // total.
    EXPECT_EQ(daemon.received().size(), cases.size());
    // The log gets a record for each downloaded site, so an empty log shows that none of these
    // runs got as far as a download.
    EXPECT_TRUE(logRecords().isEmpty());
}

TEST_F(Alerts, WithoutASessionBusALineOnStderrAndTheSameExitCode) {
    // One group succeeds with 0 and the other fails with 1. The missing desktop must change
    // neither code, only add a line on stderr.
    for (const auto& [group, code] :
         {std::pair{QStringLiteral("Default Group"), 0}, std::pair{QStringLiteral("Broken"), 1}}) {
        const CliOutcome outcome =
            run({QStringLiteral("--group"), group, QStringLiteral("--notify-below"), QStringLiteral("101")});
        EXPECT_EQ(outcome.code, code);
        EXPECT_TRUE(outcome.err.contains("quorizer-run: no desktop notification: "))
            << outcome.err.constData();
    }
}

// --- metrics ----------------------------------------------------------------------------------------------

class Metrics : public CliFixture {
protected:
    void SetUp() override {
        // The quotes here and the backslash in a02's location have to be escaped inside a label
        // value, so the two sites test the escaping along with the figures.
        addSite("a01", 20000, FixtureResponse::body(Body), "Down \"town\"");
        // Four chunks of 5000 bytes with 20 ms pauses stretch this download, while a01 may finish
        // too fast to be given a rate.
        addSite("a02", 20000, FixtureResponse::body(Body).chunks(5000, 20ms), "Up\\hill");
        addSite("a03", 20000, FixtureResponse::fail(500, "Internal Server Error"));
        writeGroups({{"Default Group", "a01a02"}, {"Broken", "a01a03"}});
        // The metrics file has a folder of its own, so a listing of it shows any file left over
        // from writing.
        metricsDir = rootFile(QStringLiteral("textfile"));
        QDir().mkpath(metricsDir);
        metricsFile = metricsDir + QStringLiteral("/quorizer.prom");
    }

    // promtool's verdict, lint included: empty when it accepts the file with exit 0.
    static std::string promtool(const QString& file) {
        QProcess process;
        process.setStandardInputFile(file);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
        // This is false both when promtool cannot be started and when it takes over 30 seconds, so
        // a machine without it fails the test instead of passing it.
        if (!process.waitForFinished(30000)) {
            return "promtool did not run";
        }
        const QByteArray output = process.readAll();
        // Both conditions are needed: any output, from either merged channel, counts as a
        // complaint even with exit code 0.
        if (process.exitCode() == 0 && output.trimmed().isEmpty()) {
            return {};
        }
        return "rejected (" + std::to_string(process.exitCode()) + "): " + output.toStdString();
    }

    // Drops the comments and the empty piece that split() leaves after the final newline. What
    // remains is one string per sample, so tests can count and compare samples directly.
    static QStringList samples(const QByteArray& text) {
        QStringList lines;
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                lines << QString::fromUtf8(line);
            }
        }
        return lines;
    }

    QString metricsDir;
    QString metricsFile;
};

TEST_F(Metrics, ARunWritesEverySeriesAndPromtoolAcceptsThem) {
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The JSON output and the metrics file come from one run, so the figures can be compared with
    // each other without expecting fixed timings.
    const CliOutcome outcome =
        run({QStringLiteral("--metrics"), metricsFile, QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_EQ(promtool(metricsFile), "");
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(metricsDir).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quorizer.prom")})
        << "no temporary file stays behind";

    const QJsonObject doc = json(outcome);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    const QStringList lines = samples(readFileBytes(metricsFile));
    // The raw strings show the labels as they stand in the file: Down "town" appears with a
    // backslash before each quote, and Up\hill with its backslash doubled.
    const QString a01 =
        QStringLiteral(R"({schedule="",group="Default Group",site="a01",location="Down \"town\""})");
    const QString a02 =
        QStringLiteral(R"({schedule="",group="Default Group",site="a02",location="Up\\hill"})");
    const QJsonObject s1 = sites[0].toObject();
    EXPECT_TRUE(lines.contains(QStringLiteral("quorizer_site_performance_percent") + a01 + u' ' +
                               QString::number(s1.value(QStringLiteral("performance")).toInteger())))
        << lines.join(u'\n').toStdString();
    for (const QString& family : {QStringLiteral("quorizer_site_performance_percent"),
                                  QStringLiteral("quorizer_site_rate_bytes_per_second"),
                                  QStringLiteral("quorizer_site_download_seconds"),
                                  QStringLiteral("quorizer_site_connect_seconds")}) {
        for (int i = 0; i < 2; ++i) {
            const QString labels = i == 0 ? a01 : a02;
            // A download too short to time has no rate, in the metrics as in the JSON.
            const bool timed = !sites[i].toObject().value(QStringLiteral("rate_bps")).isNull();
            // The rate family is expected to have no sample for an untimed site, rather than a 0
            // that would read as a measured speed. The other three families have one sample in
            // either case.
            const qsizetype expected = family.contains(QLatin1String("rate")) && !timed ? 0 : 1;
            EXPECT_EQ(lines.filter(family + labels + u' ').size(), expected)
                << (family + labels).toStdString();
        }
    }
    // If no line matches, value(0) gives an empty string instead of running past the end of the
    // list.
    const QString rate = lines.filter(QStringLiteral("quorizer_site_rate_bytes_per_second") + a02).value(0);
    // The JSON gives bits per second and the metrics bytes per second: 80000 there is 10000 here.
    // Dividing by 8 is exact in binary floating point, so plain equality holds.
    EXPECT_EQ(rate.section(u' ', -1).toDouble(),
              sites[1].toObject().value(QStringLiteral("rate_bps")).toDouble() / 8);
    const QString connect = lines.filter(QStringLiteral("quorizer_site_connect_seconds") + a02).value(0);
    // Seconds become milliseconds, so 0.020 has to match 20. Multiplying by 1000 can round, which
    // is why this comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(connect.section(u' ', -1).toDouble() * 1000,
                     sites[1].toObject().value(QStringLiteral("rtt_ms")).toDouble());
    EXPECT_TRUE(lines.contains(
        QStringLiteral(R"(quorizer_group_performance_percent{schedule="",group="Default Group"} )") +
        QString::number(doc.value(QStringLiteral("performance")).toInteger())));
    // Series about the run carry only schedule and group. The trailing space ends the labels, so
    // the value can be appended directly.
    const QString run = QStringLiteral(R"({schedule="",group="Default Group"} )");
    EXPECT_TRUE(lines.contains(QStringLiteral("quorizer_connect_speed_bytes_per_second") + run +
                               QStringLiteral("7000")));
    EXPECT_TRUE(lines.contains(QStringLiteral("quorizer_last_run_success") + run + u'1'));
    EXPECT_TRUE(lines.contains(
        QStringLiteral(R"(quorizer_build_info{version="%1",schedule="",group="Default Group"} 1)")
            .arg(QStringLiteral(QUORIZER_VERSION))))
        << lines.join(u'\n').toStdString();
    const QString duration = lines.filter(QStringLiteral("quorizer_run_duration_seconds") + run).value(0);
    EXPECT_GT(duration.section(u' ', -1).toDouble(), 0.0) << lines.join(u'\n').toStdString();
    const QString stamp = lines.filter(QStringLiteral("quorizer_last_run_timestamp_seconds") + run).value(0);
    EXPECT_GE(stamp.section(u' ', -1).toDouble(), double(before));
    // The current time is cut to whole seconds while the stamp may have a fraction: a stamp of
    // 1000.7 read back at second 1000 would be too late without the added 1.
    EXPECT_LE(stamp.section(u' ', -1).toDouble(), double(QDateTime::currentSecsSinceEpoch() + 1));
}

TEST_F(Metrics, AFailedRunKeepsTheGroupsLastFigureAndReportsNoSuccess) {
    // All three runs below write the same file, because what a failed run keeps is taken from the
    // file it replaces.
    const QStringList arguments{QStringLiteral("--metrics"), metricsFile};
    // A failure before any success: the run's own figures only.
    ASSERT_EQ(run(arguments + QStringList{QStringLiteral("--group"), QStringLiteral("Broken")}).code, 1);
    EXPECT_EQ(promtool(metricsFile), "");
    QStringList lines = samples(readFileBytes(metricsFile));
    // Five samples mean that neither a group percentage nor any site figure was written: there was
    // no earlier success to take a percentage from.
    EXPECT_EQ(lines.size(), 5) << "speed, timestamp, success, duration, version: "
                               << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(R"(quorizer_last_run_success{schedule="",group="Broken"} 0)")));

    // This success supplies the group figure that the next, failing run has to keep.
    ASSERT_EQ(run(arguments).code, 0);
    const QStringList good = samples(readFileBytes(metricsFile));
    const QStringList groupLine = good.filter(QStringLiteral("quorizer_group_performance_percent{"));
    ASSERT_EQ(groupLine.size(), 1);

    // The same group fails next time: its last figure stays, its sites' figures go.
    server.route(QStringLiteral("/a02.bin"), FixtureResponse::fail(500, "Internal Server Error"));
    ASSERT_EQ(run(arguments).code, 1);
    EXPECT_EQ(promtool(metricsFile), "");
    lines = samples(readFileBytes(metricsFile));
    // Whole lines are compared, labels and value, so the kept figure must be the one from the
    // successful run, unchanged.
    EXPECT_EQ(lines.filter(QStringLiteral("quorizer_group_performance_percent")), groupLine);
    // The prefix covers all four site families. Even a01, which downloaded well in this run, gets
    // no figures when the run fails.
    EXPECT_TRUE(lines.filter(QStringLiteral("quorizer_site_")).isEmpty()) << lines.join(u'\n').toStdString();
    const QString run = QStringLiteral(R"({schedule="",group="Default Group"} )");
    EXPECT_TRUE(lines.contains(QStringLiteral("quorizer_last_run_success") + run + u'0'));
    EXPECT_TRUE(lines.contains(QStringLiteral("quorizer_connect_speed_bytes_per_second") + run +
                               QStringLiteral("7000")));
    EXPECT_EQ(lines.filter(QStringLiteral("quorizer_last_run_timestamp_seconds") + run).size(), 1);
    EXPECT_EQ(QDir(metricsDir).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quorizer.prom")});
}

// The previous file may hold another group's figure, from that group's last run: a failed run of this
// group carries none of it over.
TEST_F(Metrics, AFailedRunCarriesNoFigureOfAnotherGroup) {
    const QStringList arguments{QStringLiteral("--metrics"), metricsFile};
    ASSERT_EQ(run(arguments).code, 0);
    // This makes sure that the file really holds a figure of the other group, otherwise its
    // absence below would prove nothing.
    ASSERT_EQ(samples(readFileBytes(metricsFile))
                  .filter(QStringLiteral(
                      R"(quorizer_group_performance_percent{schedule="",group="Default Group"} )"))
                  .size(),
              1);
    ASSERT_EQ(run(arguments + QStringList{QStringLiteral("--group"), QStringLiteral("Broken")}).code, 1);
    EXPECT_EQ(promtool(metricsFile), "");
    const QStringList lines = samples(readFileBytes(metricsFile));
    // No sample at all may mention the other group, whichever family it belongs to.
    EXPECT_TRUE(lines.filter(QStringLiteral("Default Group")).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("quorizer_group_performance_percent")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral(R"(quorizer_last_run_success{schedule="",group="Broken"} 0)")));
}

// A group may list a site twice; the site is downloaded twice and its later figures stand, each
// series once, as Prometheus reads a series only once per file.
TEST(MetricsText, ASiteListedTwiceKeepsItsLatestFigures) {
    // Calls metricsText directly with made-up results, so the durations are exact and no server or
    // process is involved.
    Cli::RunResult result;
    result.group = QStringLiteral("Twice");
    result.performance = 60;
    const auto site = [](const char* id, int performance, double seconds, double connect) {
        Cli::SiteResult s;
        s.id = QString::fromLatin1(id);
        s.location = QStringLiteral("Here");
        s.bytes = 20000;
        s.seconds = seconds;
        s.performance = performance;
        s.timing.connect = connect;
        return s;
    };
    // The first and last entries are the same site with different figures, and a02 between them
    // shows that repeats need not be adjacent.
    result.sites = {site("a01", 40, 1.0, 0.010), site("a02", 50, 4.0, 0.030), site("a01", 70, 2.0, 0.020)};
    const QByteArray text = Cli::metricsText({&result, QStringLiteral("Twice"), 56000, 1.8e9, {}, {}, 0});
    const QByteArray labels = R"({schedule="",group="Twice",site="a01",location="Here"} )";
    const struct {
        const char* family;
        double value;
    } expected[] = {{"quorizer_site_performance_percent", 70},
                    {"quorizer_site_rate_bytes_per_second", 10000}, // 20000 bytes in 2 s
                    {"quorizer_site_download_seconds", 2.0},
                    {"quorizer_site_connect_seconds", 0.020}};
    for (const auto& [family, value] : expected) {
        SCOPED_TRACE(family);
        QList<QByteArray> found;
        // The prefix includes the full label set and its closing space, so only samples of exactly
        // this site are collected.
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith(family + labels))
                found << line;
        // One line, not two: merging must remove the earlier entry's line, not just write the
        // later one after it.
        ASSERT_EQ(found.size(), 1) << text.constData();
        EXPECT_DOUBLE_EQ(found[0].mid(found[0].lastIndexOf(' ') + 1).toDouble(), value);
    }
    EXPECT_TRUE(text.contains(
        R"(quorizer_site_performance_percent{schedule="",group="Twice",site="a02",location="Here"} 50)"));
}

TEST_F(Metrics, AFileThatCannotBeWrittenIsReportedAndAFailedRunStillExitsOne) {
    // The folders in this path are not created, which makes the write fail after the downloads are
    // done.
    const QStringList arguments{QStringLiteral("--metrics"),
                                rootFile(QStringLiteral("no/such/folder/q.prom"))};
    const CliOutcome outcome = run(arguments);
    EXPECT_EQ(outcome.code, 1) << "a write that failed";
    EXPECT_TRUE(outcome.err.contains("quorizer-run: cannot write " + arguments[1].toUtf8() +
                                     ": No such file or directory\n"))
        << outcome.err.constData();
    // Two records, one per site of the group: a metrics file that cannot be written does not cost
    // the run its log.
    EXPECT_EQ(logRecords().size(), 2) << "the run itself was logged";

    // The run's own failure is what the exit code tells.
    const CliOutcome failed =
        run(arguments + QStringList{QStringLiteral("--group"), QStringLiteral("Broken")});
    EXPECT_EQ(failed.code, 1);
    // A failed run still tries to write its metrics and reports that error as well as its own.
    EXPECT_TRUE(failed.err.contains("cannot write")) << failed.err.constData();
}

// A location is text from a sites file: a line break in it stays inside its label.
TEST_F(Metrics, ALocationHoldingALineBreakStillMakesAValidFile) {
    // The location mixes a lone newline, a CR LF pair, a lone carriage return, a tab and a DEL. A
    // raw newline would cut the sample in two and promtool would reject the file.
    addSite("a04", 20000, FixtureResponse::body(Body), "North\nSouth\r\nEast\rWest\t\x7f");
    writeGroups({{"Default Group", "a04"}});
    const CliOutcome outcome = run({QStringLiteral("--metrics"), metricsFile});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_EQ(promtool(metricsFile), "");
    const QStringList lines = samples(readFileBytes(metricsFile));
    // The site must still give exactly one percentage sample, neither dropped for its odd location
    // nor split up.
    EXPECT_EQ(lines.filter(QStringLiteral("quorizer_site_performance_percent{")).size(), 1)
        << lines.join(u'\n').toStdString();
}

} // namespace
