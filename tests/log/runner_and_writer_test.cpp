// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run logs its sites while another writer (the window's append, in a process of its own)
// appends to the same log without a pause: every line of both is there, whole, once.

#include "cli/CliFixture.h"
#include "helpers/WriterRecord.h"

#include <QHash>

namespace {

class RunnerAndWriter : public CliFixture {};

TEST_F(RunnerAndWriter, BothKeepEveryLineWhole) {
    const QByteArray body = FixtureResponse::patternBytes(0, 20000);
    addSite("a01", 20000, FixtureResponse::body(body));
    addSite("a02", 20000, FixtureResponse::body(body));
    addSite("a03", 20000, FixtureResponse::body(body));
    writeGroups({{"Default Group", "a01a02a03"}});

    const QString stop = rootFile(QStringLiteral("stop"));
    QProcess writer;
    QProcessEnvironment writerEnv = env;
    writerEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    writer.setProcessEnvironment(writerEnv);
    writer.start(QStringLiteral(QUORIZER_BINARY_DIR "/tests/quorizer-log-writer"),
                 {work(), QStringLiteral("w0"), QStringLiteral("until"), stop});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // The runner starts once the writer is appending, and the writer stops only after it has ended.
    while (!QFile::exists(workFile(QLatin1String(QuorizerLogName))) && writer.state() == QProcess::Running)
        writer.waitForFinished(5);
    const CliOutcome outcome = run({});
    writeFileBytes(stop, {});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const int appended = writer.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(appended, 0);

    QHash<QByteArray, int> writerLines;
    for (int i = 0; i < appended; ++i)
        writerLines[writerRecord("w0", i).LogLine()] = 0;
    QList<QByteArray> runnerSites;
    const QByteArray bytes = readFileBytes(workFile(QLatin1String(QuorizerLogName)));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    for (const QByteArray& line : bytes.chopped(1).split('\n')) {
        const QByteArray whole = line + '\n';
        if (writerLines.contains(whole)) {
            ++writerLines[whole];
            continue;
        }
        // A line of the runner: nine fields, its site and group.
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
        const QList<QByteArray> fields = TLogClass::SplitLine(line.chopped(1));
        ASSERT_EQ(fields.size(), 9) << line.constData();
        EXPECT_EQ(fields[6], GroupList::PadGroupName("Default Group"));
        runnerSites.append(fields[5]);
    }
    EXPECT_EQ(runnerSites, (QList<QByteArray>{"a01", "a02", "a03"}));
    for (auto it = writerLines.begin(); it != writerLines.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().constData();
}

} // namespace
