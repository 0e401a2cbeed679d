// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run's latency figures: in JSON, jsonl, CSV, text and the metrics, and none with --no-latency.

#include "cli/CliFixture.h"

#include <QJsonArray>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// About a second of download: loaded probes have time to come and answer.
constexpr qint64 FileSize = 250 * 4096;

// Runs the real runner against a slow, good site and a broken one, then checks that the latency
// figures agree between the output formats. The slow site sends its 1024000 bytes in 250 chunks, 4
// ms apart, which leaves room for probes during the download. Tests that give no --group get
// "Default Group", which holds that site alone, so its figures and the group's must be identical.
class LatencyOutputs : public CliFixture {
protected:
    void SetUp() override {
        addSite("a01", FileSize, FixtureResponse::generated(FileSize).chunks(4096, 4ms).ranges(), "Near");
        addSite("a02", 20000, FixtureResponse::fail(500, "Internal Server Error"));
        // "Broken" puts the good site first, so its run has one measured site and one failed site
        // to compare.
        writeGroups({{"Default Group", "a01"}, {"Broken", "a01a02"}});
    }

    // Keeps the sample lines of a metrics file, dropping blank lines and the # lines that hold
    // help and type.
    static QStringList samples(const QByteArray& text) {
        QStringList lines;
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                lines << QString::fromUtf8(line);
            }
        }
        return lines;
    }
};

TEST_F(LatencyOutputs, JsonCarriesEachSitesFiguresAndTheGroupsMedians) {
    for (const char* format : {"json", "jsonl"}) {
        SCOPED_TRACE(format);
        const CliOutcome outcome = run({QStringLiteral("--format"), QString::fromLatin1(format)});
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        const QJsonObject doc = json(outcome);
        const QJsonObject site = doc.value(QStringLiteral("sites")).toArray().at(0).toObject();
        const double idle = site.value(QStringLiteral("idle_latency_ms")).toDouble(-1);
        const double loaded = site.value(QStringLiteral("loaded_latency_ms")).toDouble(-1);
        EXPECT_GT(idle, 0);
        EXPECT_LT(idle, 5000);
        EXPECT_GT(loaded, 0);
        EXPECT_GE(site.value(QStringLiteral("jitter_ms")).toDouble(-1), 0);
        // 60000 ms in a minute divided by the loaded latency gives round trips per minute: 20 ms
        // gives 3000, and the tolerance of 1% plus 1 then allows 31 either way. That covers the
        // rounding of both figures.
        const int rpm = site.value(QStringLiteral("rpm")).toInt(-1);
        // The RPM of the loaded median, which JSON carries to three decimals.
        EXPECT_NEAR(rpm, 60000.0 / loaded, 60000.0 / loaded * 0.01 + 1);
        EXPECT_GE(site.value(QStringLiteral("latency_probes")).toInt(), 6);
        EXPECT_EQ(site.value(QStringLiteral("latency_failed")).toInt(-1), 0);
        EXPECT_TRUE(site.value(QStringLiteral("latency_error")).isNull());
        // One site: the group's medians are its figures.
        for (const char* key : {"idle_latency_ms", "jitter_ms", "loaded_latency_ms", "rpm"}) {
            // Exact equality is right here, as the median of a single value is that value.
            EXPECT_EQ(doc.value(QLatin1String(key)), site.value(QLatin1String(key))) << key;
        }
        // A clean measurement must not leave a latency warning in the document.
        for (const QJsonValue warning : doc.value(QStringLiteral("warnings")).toArray()) {
            EXPECT_FALSE(warning.toString().startsWith(QStringLiteral("Latency")))
                << qPrintable(warning.toString());
        }
    }
}

TEST_F(LatencyOutputs, NoLatencyMeansNullFiguresAndNoProbe) {
    const CliOutcome outcome =
        run({QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--no-latency")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    // The one request is the download itself, so no probe reached the server.
    EXPECT_EQ(server.requestCount(), 1);
    const QJsonObject doc = json(outcome);
    const QJsonObject site = doc.value(QStringLiteral("sites")).toArray().at(0).toObject();
    for (const char* key : {"idle_latency_ms", "jitter_ms", "loaded_latency_ms", "rpm"}) {
        // The keys stay in the document with null values, so a reader finds the same shape with or
        // without probes. The probe count, in contrast, is 0 and not null.
        ASSERT_TRUE(site.contains(QLatin1String(key))) << key;
        EXPECT_TRUE(site.value(QLatin1String(key)).isNull()) << key;
        EXPECT_TRUE(doc.value(QLatin1String(key)).isNull()) << key;
    }
    EXPECT_EQ(site.value(QStringLiteral("latency_probes")).toInt(-1), 0);
}

TEST_F(LatencyOutputs, AFailedSiteHasEveryLatencyKeyAsNull) {
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("json"),
                                    QStringLiteral("--group"), QStringLiteral("Broken")});
    // The run fails because of a02, yet its document is still printed and lists both sites.
    ASSERT_EQ(outcome.code, 1);
    const QJsonArray sites = json(outcome).value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    // The site measured before the failure keeps its latency; the failed site's figures are null.
    EXPECT_FALSE(sites[0].toObject().value(QStringLiteral("idle_latency_ms")).isNull());
    for (const char* key : {"idle_latency_ms", "jitter_ms", "loaded_latency_ms", "rpm"}) {
        ASSERT_TRUE(sites[1].toObject().contains(QLatin1String(key))) << key;
        EXPECT_TRUE(sites[1].toObject().value(QLatin1String(key)).isNull()) << key;
    }
}

TEST_F(LatencyOutputs, CsvAndTextCarryTheSameFigures) {
    const CliOutcome csv = run({QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.code, 0) << csv.err.constData();
    const QList<QStringList> rows = csvRows(csv.out);
    ASSERT_EQ(rows.size(), 2);
    const QStringList& header = rows[0];
    for (const char* column : {"idle_latency_ms", "jitter_ms", "loaded_latency_ms", "rpm", "latency_failed",
                               "group_idle_latency_ms", "group_loaded_latency_ms", "group_rpm"}) {
        const qsizetype at = header.indexOf(QLatin1String(column));
        // A missing column gives -1 and stops the test here, which keeps it apart from a column
        // that exists but is empty.
        ASSERT_GE(at, 0) << column;
        EXPECT_FALSE(rows[1].value(at).isEmpty()) << column;
    }
    const auto cell = [&](const char* column) {
        return rows[1].value(header.indexOf(QLatin1String(column)));
    };
    // Compared as text, so the site's and the group's cells must also be written with the same
    // decimals.
    EXPECT_EQ(cell("idle_latency_ms"), cell("group_idle_latency_ms"));
    EXPECT_EQ(cell("rpm"), cell("group_rpm"));
    EXPECT_EQ(cell("latency_failed"), QStringLiteral("0"));
    // The RPM of the loaded median, which CSV carries to three decimals.
    const double loaded = cell("loaded_latency_ms").toDouble();
    // The same 1% plus 1 as for JSON; at 50 ms that is 1200, give or take 13.
    EXPECT_NEAR(cell("rpm").toDouble(), 60000.0 / loaded, 60000.0 / loaded * 0.01 + 1);
    // The columns of old stay where they were.
    EXPECT_EQ(header.indexOf(QStringLiteral("group_performance")), 17);

    // Without options the runner prints text. This is a new run with latencies of its own, so the
    // wording is checked and not the numbers.
    const CliOutcome text = run({});
    ASSERT_EQ(text.code, 0) << text.err.constData();
    EXPECT_TRUE(text.out.contains(" ms loaded, ")) << text.out.constData();
    // The leading line feed requires the summary to start a line of its own.
    EXPECT_TRUE(text.out.contains("\nLatency: ")) << text.out.constData();
}

TEST_F(LatencyOutputs, MetricsCarryIdleAndLoadedLatencyAndTheRpm) {
    const QString metrics = rootFile(QStringLiteral("q.prom"));
    // Metrics and JSON must come from the same run; a second run would measure other latencies and
    // nothing would match.
    const CliOutcome outcome =
        run({QStringLiteral("--metrics"), metrics, QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
    const QStringList lines = samples(readFileBytes(metrics));
    // The schedule label is empty because the run was started by hand, and the location "Near"
    // comes from SetUp().
    const QString labels = QStringLiteral(R"(schedule="",group="Default Group",site="a01",location="Near")");
    // Returns the value of the one sample whose line holds the series followed by a space. The
    // value is the part after the last space, since "Default Group" puts a space inside the
    // labels. If nothing matches, the size check fails and the result is 0. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const auto value = [&](const QString& series) {
        const QStringList found = lines.filter(series + u' ');
        EXPECT_EQ(found.size(), 1) << series.toStdString() << "\n" << lines.join(u'\n').toStdString();
        return found.value(0).section(u' ', -1).toDouble();
    };
    // The metrics hold seconds and the JSON milliseconds: 0.0125 s must match 12.5 ms.
    // EXPECT_DOUBLE_EQ allows for the last-bit rounding of the multiplication.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("quorizer_site_latency_seconds{") + labels +
                           QStringLiteral(R"(,state="idle"})")) *
                         1000,
                     site.value(QStringLiteral("idle_latency_ms")).toDouble());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("quorizer_site_latency_seconds{") + labels +
                           QStringLiteral(R"(,state="loaded"})")) *
                         1000,
                     site.value(QStringLiteral("loaded_latency_ms")).toDouble());
    EXPECT_EQ(value(QStringLiteral("quorizer_site_responsiveness_rpm{") + labels + u'}'),
              site.value(QStringLiteral("rpm")).toInt());

    QProcess promtool;
    // promtool reads the metrics from standard input, so the file becomes its input.
    promtool.setStandardInputFile(metrics);
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    // Also false if promtool could not be started, so the test needs it installed and on the path.
    ASSERT_TRUE(promtool.waitForFinished(30000));
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().constData();

    // Without probes, no latency series at all.
    ASSERT_EQ(run({QStringLiteral("--metrics"), metrics, QStringLiteral("--no-latency")}).code, 0);
    // The second run has rewritten the same file, so this has to follow the checks of the first.
    // The whole file is searched rather than its samples, so a leftover help or type line would
    // fail as well.
    EXPECT_FALSE(readFileBytes(metrics).contains("latency")) << readFileBytes(metrics).constData();
    EXPECT_FALSE(readFileBytes(metrics).contains("responsiveness"));
}

} // namespace
