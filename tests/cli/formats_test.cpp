// SPDX-License-Identifier: GPL-3.0-or-later
// The formats side by side: the same run's numbers must read the same in CSV as in JSON.

#include "cli/CliFixture.h"
#include "cli/Formats.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <ostream>

namespace {

using Cli::RunResult;
using Cli::SiteResult;

// Builds run results in memory, passes them through the CSV, JSON and text writers, and compares
// what comes out. The numeric cases format one run both as CSV and as JSON and look up each figure
// by name in the two results. The quoting cases check the raw CSV first and then read it back, so
// that the writer and the reader cannot hide the same mistake. No server or runner process is
// involved; each test fills a RunResult holding a single SiteResult by hand.
struct NumbersCase {
    const char* name;
    // 64 bits wide, since the largest case holds 12500000000 bytes, beyond a 32-bit integer.
    qint64 bytes;
    double seconds;
    double dns, connect, firstByte, total;
};

class SameNumbers : public ::testing::TestWithParam<NumbersCase> {};

// Fixed decimals in the CSV, never an exponent, and each figure exactly the JSON's.
TEST_P(SameNumbers, InCsvAsInJson) {
    const NumbersCase& c = GetParam();
    RunResult run;
    run.group = QStringLiteral("G");
    run.connectSpeed = 10000000000LL;
    // A named zone keeps the expected text independent of the machine's own zone, and India's
    // half-hour offset shows that the offset's minutes are written too.
    run.started = QDateTime(QDate(2026, 12, 24), QTime(9, 30), QTimeZone("Asia/Kolkata"));
    SiteResult site;
    site.id = QStringLiteral("a01");
    site.bytes = c.bytes;
    site.seconds = c.seconds;
    site.timing = {c.dns, c.connect, c.firstByte, c.total};
    run.sites = {site};

    const QJsonObject json = QJsonDocument::fromJson(Cli::formatJson(run))
                                 .object()
                                 .value(QStringLiteral("sites"))
                                 .toArray()[0]
                                 .toObject();
    const QJsonObject timing = json.value(QStringLiteral("timing")).toObject();
    const QList<QStringList> rows = CliFixture::csvRows(Cli::formatCsv(run));
    // One header row and one row for the single site; the lookups below index both, so the test
    // stops here on any other count.
    ASSERT_EQ(rows.size(), 2);
    // Finds a cell by its header name, so column order does not matter here. An unknown name gives
    // index -1, for which value() returns an empty string, and that then fails the pattern below.
    const auto field = [&](const char* name) {
        return rows[1].value(rows[0].indexOf(QLatin1String(name)));
    };
    // Pairs each CSV column with its JSON value. The four timings are flat columns in the CSV but
    // sit in a nested "timing" object in the JSON.
    const std::pair<const char*, QJsonValue> numbers[] = {
        {"seconds", json.value(QStringLiteral("seconds"))},
        {"rate_bps", json.value(QStringLiteral("rate_bps"))},
        {"rtt_ms", json.value(QStringLiteral("rtt_ms"))},
        {"dns", timing.value(QStringLiteral("dns"))},
        {"connect", timing.value(QStringLiteral("connect"))},
        {"first_byte", timing.value(QStringLiteral("first_byte"))},
        {"total", timing.value(QStringLiteral("total"))},
    };
    const QRegularExpression fixed(QStringLiteral(R"(^\d+\.\d+$)"));
    for (const auto& [name, value] : numbers) {
        SCOPED_TRACE(name);
        const QString text = field(name);
        // A JSON null must be an empty cell, not 0 or the word null. A key absent from the JSON is
        // Undefined rather than null, so it goes on to fail the isDouble() check.
        if (value.isNull()) {
            EXPECT_EQ(text, QString());
            continue;
        }
        ASSERT_TRUE(value.isDouble());
        // Both checks are needed: 1e+01 would parse to exactly 10 yet breaks the pattern, while a
        // figure cut to fewer digits can match the pattern yet differ from the JSON's. The
        // comparison has no tolerance.
        EXPECT_TRUE(fixed.match(text).hasMatch()) << text.toStdString();
        EXPECT_EQ(text.toDouble(), value.toDouble()) << text.toStdString();
    }
    EXPECT_EQ(field("started"), QStringLiteral("2026-12-24T09:30:00+05:30"));
    EXPECT_EQ(field("connect_speed"), QStringLiteral("10000000000"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SameNumbers,
                         ::testing::Values(
                             // 5,839,410.5 bit/s: printed in six significant digits it reads 5.83941e+06.
                             NumbersCase{"millions", 7299263, 10.0, 0.000123, 0.000456, 0.0123456, 10.0123},
                             NumbersCase{"repeating", 20000, 0.061, 0.0000042, 0.0000871234, 0.001, 0.0621},
                             NumbersCase{"ten gigabit", 12500000000LL, 10.451, 0.5, 1.25, 2.0, 12.451},
                             NumbersCase{"untimed", 1000, 0.0, 0.0, 0.0001, 0.0002, 0.0002}),
                         [](const ::testing::TestParamInfo<NumbersCase>& tested) {
                             // GoogleTest rejects spaces in a parameter's name, so "ten gigabit"
                             // becomes ten_gigabit.
                             return QString::fromLatin1(tested.param.name).replace(u' ', u'_').toStdString();
                         });

// A download that took no measurable time has no rate: null, not 0, and it still carries the warning.
TEST(Formats, ADownloadTooShortToTimeHasNoRate) {
    RunResult run;
    run.started = QDateTime::currentDateTime();
    SiteResult site;
    site.id = QStringLiteral("a01");
    site.bytes = 1000;
    site.tooShort = true;
    run.sites = {site};
    const QJsonObject json = QJsonDocument::fromJson(Cli::formatJson(run))
                                 .object()
                                 .value(QStringLiteral("sites"))
                                 .toArray()[0]
                                 .toObject();
    // Checked apart from the null below, so that a dropped key is reported as such.
    EXPECT_TRUE(json.contains(QStringLiteral("rate_bps")));
    EXPECT_TRUE(json.value(QStringLiteral("rate_bps")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("warning")).toString(),
              QStringLiteral("download too short for a reliable rating"));
    EXPECT_TRUE(Cli::formatText(run).contains("too short to time")) << Cli::formatText(run).constData();
}

// A field holding a comma, a double quote or a line break is quoted, its quotes doubled; any other
// is written as it is.
struct CsvFieldCase {
    const char* name;
    QString text;
    // The exact text expected between the separating commas, enclosing quotes included.
    QString written;
};
// Without this GoogleTest would print the struct's raw bytes, which hold pointers and change from
// run to run.
void PrintTo(const CsvFieldCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvQuoting : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(CsvQuoting, QuotesAFieldOnlyWhenItMust) {
    const CsvFieldCase& c = GetParam();
    RunResult run;
    run.group = QStringLiteral("G");
    run.started = QDateTime(QDate(2026, 12, 24), QTime(9, 30), QTimeZone::utc());
    SiteResult site;
    site.id = QStringLiteral("a01");
    site.url = QStringLiteral("http://h/a.bin");
    site.location = c.text;
    site.bytes = 1000;
    site.seconds = 1.0;
    run.sites = {site};
    const QByteArray csv = Cli::formatCsv(run);
    // Skips the header by its line end. The rest is not cut at the next line end, because the
    // field under test may hold one itself.
    const QString row = QString::fromUtf8(csv.mid(csv.indexOf("\r\n") + 2));
    // The ",1000," of the byte count pins where the field ends, so a stray or missing closing
    // quote fails.
    EXPECT_TRUE(row.startsWith(QStringLiteral("a01,http://h/a.bin,") + c.written + QStringLiteral(",1000,")))
        << row.toStdString();
    const QList<QStringList> rows = CliFixture::csvRows(csv);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(2).toStdString(), c.text.toStdString());
    // Equal widths show that a comma inside the field did not split it in two.
    EXPECT_EQ(rows[1].size(), rows[0].size());
}

// In LeadingQuote the text "Home with one opening quote gains an enclosing quote and a doubled
// one, hence three in a row before Home and one after it. LineFeed shows that a lone line feed
// needs quoting too, although rows end in CR LF.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvQuoting,
    ::testing::Values(
        CsvFieldCase{"Plain", QStringLiteral("Frankfurt am Main"), QStringLiteral("Frankfurt am Main")},
        CsvFieldCase{"Comma", QStringLiteral("Frankfurt, Main"), QStringLiteral("\"Frankfurt, Main\"")},
        CsvFieldCase{"QuoteOnly", QStringLiteral("The \"big\" one"),
                     QStringLiteral("\"The \"\"big\"\" one\"")},
        CsvFieldCase{"LeadingQuote", QStringLiteral("\"Home"), QStringLiteral("\"\"\"Home\"")},
        CsvFieldCase{"LineFeed", QStringLiteral("North\nSouth"), QStringLiteral("\"North\nSouth\"")},
        CsvFieldCase{"LineEnd", QStringLiteral("North\r\nSouth"), QStringLiteral("\"North\r\nSouth\"")}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
