// SPDX-License-Identifier: GPL-3.0-or-later
// Two schedules' metrics in one textfile folder, read by the real node_exporter on loopback.

#include "cli/CliFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace {

// Checks that the metrics files of separate runs can be collected together. The test runs the
// program once for a group that works and once for one with a failing site, each writing its own
// file into a shared folder. NodeExporter then serves that folder on a loopback port, scrape()
// fetches the page with curl, and the test looks for the samples of both schedules. The files must
// exist before the scrape, and the part with the exporter is skipped where it is not installed.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

// prometheus-node-exporter with the textfile collector alone, on a loopback port of its own.
class NodeExporter {
public:
    // Leaves the port at 0 when the exporter is not installed, which is what found() tests; no
    // process is started then.
    explicit NodeExporter(const QString& textfiles) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("prometheus-node-exporter"));
        if (program.isEmpty()) {
            return;
        }
        QTcpServer probe;
        // Port 0 lets the kernel pick a free one. The probe has to close before the exporter can
        // listen on the same number.
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        // Runs in the child between fork and exec and stays in force after exec. If the test
        // process dies without reaching the destructor, the kernel kills the exporter too.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port),
                                  QStringLiteral("--collector.disable-defaults"),
                                  QStringLiteral("--collector.textfile"),
                                  QStringLiteral("--collector.textfile.directory=") + textfiles});
        // A started process is not yet listening, which is why scrape() tries repeatedly.
        m_process.waitForStarted(10000);
    }
    // The exporter serves until it is stopped. Waiting after the kill reaps it before QProcess
    // itself is destroyed.
    ~NodeExporter() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    NodeExporter(const NodeExporter&) = delete;
    NodeExporter& operator=(const NodeExporter&) = delete;

    bool found() const { return m_port != 0; }
    // Reading drains the buffer, so a second call returns just what came in since the first.
    QString log() { return QString::fromUtf8(m_process.readAll()); }

    // The scrape's text, once the exporter answers (empty when it never did).
    QByteArray scrape() {
        QElapsedTimer clock;
        clock.start();
        // No new attempt begins after 15 seconds, though one already begun may take its own few
        // seconds more.
        while (clock.elapsed() < 15000 && m_process.state() == QProcess::Running) {
            QProcess curl;
            // With -f curl exits with an error on an HTTP status of 400 or above, so an error page
            // is not taken for the metrics.
            curl.start(QStringLiteral("curl"),
                       {QStringLiteral("-sf"), QStringLiteral("--max-time"), QStringLiteral("5"),
                        QStringLiteral("http://127.0.0.1:%1/metrics").arg(m_port)});
            curl.waitForFinished(10000);
            if (curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0) {
                return curl.readAllStandardOutput();
            }
            QThread::msleep(100);
        }
        return {};
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

class Collector : public CliFixture {};

TEST_F(Collector, TwoSchedulesOneFailingAreScrapedSideBySide) {
    addSite("a01", 20000, FixtureResponse::body(Body));
    addSite("a03", 20000, FixtureResponse::fail(500, "Internal Server Error"));
    // One good and one failing site make the whole "Broken" group fail: its run must exit with 1
    // and its success sample must be 0.
    writeGroups({{"Europe", "a01"}, {"Broken", "a01a03"}});
    const QString textfiles = rootFile(QStringLiteral("textfile"));
    ASSERT_TRUE(QDir().mkpath(textfiles));
    const CliOutcome good = run({QStringLiteral("--group"), QStringLiteral("Europe"),
                                 QStringLiteral("--schedule-name"), QStringLiteral("europe"),
                                 QStringLiteral("--metrics"), textfiles + QStringLiteral("/europe.prom")});
    ASSERT_EQ(good.code, 0) << good.err.constData();
    // The file name and the schedule name both differ from the first run's. The first keeps the
    // runs from overwriting each other, the second keeps their samples apart by label.
    const CliOutcome bad = run({QStringLiteral("--group"), QStringLiteral("Broken"),
                                QStringLiteral("--schedule-name"), QStringLiteral("broken"),
                                QStringLiteral("--metrics"), textfiles + QStringLiteral("/broken.prom")});
    ASSERT_EQ(bad.code, 1) << bad.err.constData();

    NodeExporter exporter(textfiles);
    // Checked after the two runs, so their exit codes are tested even where the exporter is
    // missing.
    if (!exporter.found()) {
        GTEST_SKIP() << "prometheus-node-exporter is not installed (scripts/install-deps installs it)";
    }
    const QString scraped = QString::fromUtf8(exporter.scrape());
    ASSERT_FALSE(scraped.isEmpty()) << exporter.log().toStdString();
    // node_exporter sorts the labels.
    const QStringList lines = scraped.split(u'\n');
    // Whole lines are compared, so the labels, their order and the value must match exactly.
    EXPECT_TRUE(
        lines.contains(QStringLiteral(R"(quorizer_last_run_success{group="Europe",schedule="europe"} 1)")))
        << scraped.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral(R"(quorizer_last_run_success{group="Broken",schedule="broken"} 0)")))
        << scraped.toStdString();
    // One sample per schedule. The anchor and the opening brace leave out the HELP and TYPE lines,
    // which start with a hash sign.
    EXPECT_EQ(
        lines.filter(QRegularExpression(QStringLiteral("^quorizer_last_run_timestamp_seconds\\{"))).size(),
        2);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^quorizer_build_info\\{"))).size(), 2);
    // The textfile collector sets this to 1 when it could not read or parse a file, which the
    // presence of some good samples would not reveal.
    EXPECT_TRUE(lines.contains(QStringLiteral("node_textfile_scrape_error 0"))) << scraped.toStdString();
}

} // namespace
