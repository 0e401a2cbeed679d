// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run when writing fails or a signal ends it: a full file system, /dev/full, a closed pipe, a
// log that cannot be written, SIGTERM and SIGINT. Each is said on stderr and in the exit code, and the
// figures that are written stay true.

#include "cli/CliFixture.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <csignal>

#include <sys/mount.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Makes writing fail, or stops the program by a signal, and checks that the exit code, standard
// error and each output format agree on the failure. SetUp() gives two good sites, so a failure
// comes from the obstacle that a test adds. runTo() sends standard output to a device or file that
// may refuse it, while the inherited run() captures it. failedRun() reads the verdict from a
// metrics file. The signal tests wait for the server to see the endless download before they send
// the signal.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

// Matches the success sample with or without labels, and only as a complete line with the value 0.
// The leading line break means that the sample cannot be the first line of the file.
bool failedRun(const QByteArray& metrics) {
    static const QRegularExpression line(QStringLiteral("\nquorizer_last_run_success(\\{[^}]*\\})? 0\n"));
    return line.match(QString::fromUtf8(metrics)).hasMatch();
}

class Failures : public CliFixture {
protected:
    void SetUp() override {
        addSite("a01", 20000, FixtureResponse::body(Body));
        addSite("a02", 20000, FixtureResponse::body(Body));
        writeGroups({{"Default Group", "a01a02"}});
    }
    QString metricsFile() const { return rootFile(QStringLiteral("quorizer.prom")); }

    // The run with its standard output sent to a file (or a device).
    CliOutcome runTo(const QString& output, const QStringList& arguments) const {
        // Standard output bypasses this process, so the outcome's out stays empty and a caller who
        // wants the output reads the file.
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work());
        // Appended to, as ">>" does.
        process.setStandardOutputFile(output, QIODevice::Append);
        process.start(program(), arguments);
        CliOutcome outcome;
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "quorizer-run did not end";
            return outcome;
        }
        outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.err = process.readAllStandardError();
        return outcome;
    }
};

TEST_F(Failures, OutputThatCannotBeWrittenEndsWithOneAndSaysWhy) {
    // Each format is tried because each must notice the error; /dev/full accepts being opened and
    // then fails each write with "No space left on device".
    for (const char* format : {"text", "json", "jsonl", "csv"}) {
        SCOPED_TRACE(format);
        const CliOutcome full =
            runTo(QStringLiteral("/dev/full"), {QStringLiteral("--format"), QLatin1String(format)});
        EXPECT_EQ(full.code, 1);
        EXPECT_TRUE(
            full.err.contains("quorizer-run: cannot write standard output: No space left on device\n"))
            << full.err.constData();
    }
    // A reader that went away: the pipe's end is closed before the run writes.
    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(work());
    // The first argument after the script becomes $0, here the program's path. "true" exits
    // without reading, and PIPESTATUS[0] is the program's own exit code instead of that of "true".
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" --format csv | true; exit ${PIPESTATUS[0]}"),
                 program()});
    ASSERT_TRUE(shell.waitForFinished(60000));
    // Death by SIGPIPE would show as 141 (128 + 13) and leave no message. The expected 1 means
    // that the program saw the write fail and reported it.
    EXPECT_EQ(shell.exitCode(), 1);
    EXPECT_TRUE(
        shell.readAllStandardError().contains("quorizer-run: cannot write standard output: Broken pipe\n"));
}

TEST_F(Failures, AFullFileSystemKeepsThePreviousMetricsWhole) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a small tmpfs needs root to mount";
    }
    const QString small = rootFile(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    // One MiB is small enough to fill quickly and has room for the first, successful run.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    // The destructor unmounts on each way out of the test, a failed ASSERT included, before the
    // fixture removes its folder. MNT_DETACH works even while a file there is still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small)};

    const QString metrics = small + QStringLiteral("/quorizer.prom");
    // Has to succeed while there is still space, since its file is the one that must survive the
    // failed run below.
    ASSERT_EQ(run({QStringLiteral("--metrics"), metrics}).code, 0);
    const QByteArray good = readFileBytes(metrics);
    ASSERT_TRUE(good.contains("quorizer_last_run_success")) << good.constData();

    // Filled to the last page; the rows are appended to a file that has none yet.
    QFile filler(small + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers writes, so write() alone could report success on a full file system; flush()
    // brings the error out. The loop ends after at most 256 blocks of 4096 bytes, which make up
    // the whole MiB.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    const QString csv = small + QStringLiteral("/runs.csv");

    // Metrics and standard output both go to the full file system, and both messages are expected:
    // the first failure must not hide the second.
    const CliOutcome outcome = runTo(csv, {QStringLiteral("--metrics"), metrics, QStringLiteral("--format"),
                                           QStringLiteral("csv"), QStringLiteral("--no-header")});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains("quorizer-run: cannot write " + metrics.toUtf8() +
                                     ": No space left on device\n"))
        << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("quorizer-run: cannot write standard output: No space left on device\n"))
        << outcome.err.constData();
    EXPECT_EQ(readFileBytes(metrics), good) << "the previous file stays whole";
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed. The
    // list comes sorted by name. The runs.csv entry is there because opening it for output creates
    // it.
    EXPECT_EQ(
        QDir(small).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QStringLiteral("filler"), QStringLiteral("quorizer.prom"), QStringLiteral("runs.csv")}))
        << "no partial file is left";
}

// The log is a folder here, which no one can append to, root included.
TEST_F(Failures, ALogThatCannotBeWrittenKeepsTheRunsFiguresAndSaysWhyEverywhere) {
    ASSERT_TRUE(QDir().mkdir(workFile(QStringLiteral("Quorizer.log"))));
    const CliOutcome json = run({QStringLiteral("--format"), QStringLiteral("json")});
    // The downloads themselves succeed here, so the 1 comes from the log alone.
    EXPECT_EQ(json.code, 1);
    const QJsonObject doc = CliFixture::json(json);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2) << json.out.constData();
    // Whole-number division, as the group's figure is expected to be cut: 81 and 80 give 161 / 2 =
    // 80.
    const int average = (sites[0].toObject().value(QStringLiteral("performance")).toInt() +
                         sites[1].toObject().value(QStringLiteral("performance")).toInt()) /
                        2;
    // toInt() turns a null into 0, so the value has to be a number before the comparison means
    // anything.
    ASSERT_TRUE(doc.value(QStringLiteral("performance")).isDouble()) << json.out.constData();
    EXPECT_EQ(doc.value(QStringLiteral("performance")).toInt(), average);
    const QString error = doc.value(QStringLiteral("error")).toString();
    EXPECT_FALSE(error.isEmpty()) << json.out.constData();
    // The document and standard error must carry the same reason, not two wordings of it.
    EXPECT_TRUE(json.err.contains(error.toUtf8())) << json.err.constData();

    const CliOutcome csv = run({QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(csv.code, 1);
    const QList<QStringList> rows = csvRows(csv.out);
    // The heading and one row per site.
    ASSERT_EQ(rows.size(), 3);
    // Columns are looked up by name, so their order may change. A missing column gives -1, for
    // which value() returns an empty string, and the checks below then fail.
    const qsizetype groupPerformance = rows[0].indexOf(QStringLiteral("group_performance"));
    const qsizetype errorColumn = rows[0].indexOf(QStringLiteral("error"));
    for (const QStringList& row : rows.mid(1)) {
        EXPECT_FALSE(row.value(groupPerformance).isEmpty());
        EXPECT_FALSE(row.value(errorColumn).isEmpty());
    }

    const CliOutcome text = run({});
    EXPECT_EQ(text.code, 1);
    // The group's figure and the error both belong on standard output in text form.
    EXPECT_TRUE(text.out.contains("Default Group: ")) << text.out.constData();
    EXPECT_TRUE(text.out.contains("quorizer-run: ")) << text.out.constData();

    const CliOutcome metrics = run({QStringLiteral("--metrics"), metricsFile()});
    EXPECT_EQ(metrics.code, 1);
    // The metrics must say that the run failed, although its sites were measured.
    EXPECT_TRUE(failedRun(readFileBytes(metricsFile()))) << readFileBytes(metricsFile()).constData();
}

// The code is spelled out instead of computed, so the test does not share a formula with the
// program: 143 is 128 + 15 and 130 is 128 + 2.
struct SignalCase {
    int signal;
    int code;
};

// Failures already derives from the test base class, so just the parameter interface is added;
// TestWithParam would bring in that base a second time.
class StopSignals : public Failures, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StopSignals, EndTheTransferAndReportTheFailureEverywhere) {
    // Joins the sites of SetUp(), while the groups file is replaced: a01 completes and a03 then
    // keeps the run busy.
    addSite("a03", 20000, FixtureResponse::endless());
    writeGroups({{"Default Group", "a01a03"}});
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work());
    process.start(program(), {QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--metrics"),
                              metricsFile()});
    ASSERT_TRUE(process.waitForStarted(10000));
    // The second request is the one for a03. By then a01 has been asked for, so the signal meets a
    // run with part of its work done.
    ASSERT_TRUE(server.waitForRequests(2, 30s)) << "the endless download began";
    ::kill(static_cast<pid_t>(process.processId()), GetParam().signal);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A normal exit shows that the program handled the signal itself; the default action would end
    // it as a crash, with no report written.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().code);
    // Reading empties the buffer, so the text is kept for both the check and the outcome below.
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.contains("the run was stopped by a signal\n")) << err.constData();
    // Put together by hand because run() cannot send a signal; json() can then check the document
    // against the schema as for other runs.
    const CliOutcome outcome{process.exitCode(), process.readAllStandardOutput(), err};
    const QJsonObject doc = json(outcome);
    EXPECT_TRUE(doc.value(QStringLiteral("error"))
                    .toString()
                    .endsWith(QStringLiteral("the run was stopped by a signal")))
        << outcome.out.constData();
    // The group was not measured to its end, so it has no figure; a number here would pass for a
    // real result.
    EXPECT_TRUE(doc.value(QStringLiteral("performance")).isNull());
    const QByteArray metrics = readFileBytes(metricsFile());
    EXPECT_TRUE(failedRun(metrics)) << metrics.constData();
    server.closeConnections();
}

// The last argument names each case after its signal, so a failure reads SIGTERM or SIGINT instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignals,
                         ::testing::Values(SignalCase{SIGTERM, 143}, SignalCase{SIGINT, 130}),
                         [](const ::testing::TestParamInfo<SignalCase>& tested) {
                             return tested.param.signal == SIGTERM ? std::string("SIGTERM")
                                                                   : std::string("SIGINT");
                         });

} // namespace
