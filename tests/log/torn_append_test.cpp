// SPDX-License-Identifier: GPL-3.0-or-later
// A writer killed in the middle of its append leaves part of a line. That part is no record: it is never
// listed, and every write-back keeps it byte for byte where it stood, so that no line appears that
// nobody wrote whole.

#include "LogFixture.h"
#include "helpers/WriterRecord.h"

#include <QProcess>

#include <functional>

namespace {

QString writerProgram() {
    return QStringLiteral(QUORIZER_BINARY_DIR "/tests/quorizer-log-writer");
}

// One quorizer-log-writer appending one line of `tag` in the current folder, killed after `bytes` bytes
// of it when bytes >= 0. True when it ended as asked: killed, or finished with 0.
bool appendInWriter(const QByteArray& tag, qsizetype bytes) {
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (bytes >= 0)
        env.insert(QStringLiteral("QUORIZER_WRITER_DIES_AFTER"), QString::number(bytes));
    writer.setProcessEnvironment(env);
    writer.start(writerProgram(), {QDir::currentPath(), QString::fromLatin1(tag), QStringLiteral("1")});
    if (!writer.waitForFinished(60000))
        return false;
    if (bytes >= 0 && bytes < writerRecord(tag, 0).LogLine().size())
        return writer.exitStatus() == QProcess::CrashExit;
    return writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

using TornAppendTest = LogTest;

// The lines a write-back must give: the listed records' lines in list order and the torn part, with the
// line end the next append gave it, after the record before it in the file ("B"), or the nearest earlier
// one still listed ("A"), or first.
QByteArray expectedLines(const ConnectionLog& log, const QByteArray& torn) {
    int anchor = -1;
    for (const char* tag : {"A", "B"})
        for (int i = 0; i < log.RecordCount(); ++i)
            if (log.GetRecord(i)->SiteId == tag)
                anchor = i;
    QByteArray lines;
    if (anchor < 0 && !torn.isEmpty())
        lines += torn + "\r\n";
    for (int i = 0; i < log.RecordCount(); ++i) {
        lines += log.GetRecord(i)->LogLine();
        if (i == anchor && !torn.isEmpty())
            lines += torn + "\r\n";
    }
    return lines;
}

void deleteSite(ConnectionLog& log, const QByteArray& tag) {
    for (int i = 0; i < log.RecordCount(); ++i)
        if (log.GetRecord(i)->SiteId == tag)
            log.DeleteRecord(i--);
}

struct Rewrite {
    const char* name;
    std::function<void(ConnectionLog&)> change;
};

TEST_F(TornAppendTest, AWriterKilledAtAnyByteLeavesNoInventedLine) {
    const QByteArray a = writerRecord("A", 0).LogLine();
    const QByteArray b = writerRecord("B", 0).LogLine();
    const QByteArray c = writerRecord("C", 0).LogLine();
    const QByteArray k = writerRecord("K", 0).LogLine();
    const Rewrite rewrites[] = {
        {"delete the first",
         [](ConnectionLog& list) {
             deleteSite(list, "A");
         }},
        {"delete the line before the torn one",
         [](ConnectionLog& list) {
             deleteSite(list, "B");
         }},
        {"sort twice",
         [](ConnectionLog& list) {
             list.SortByColumn(QStringLiteral("Date"));
             list.SortByColumn(QStringLiteral("Date"));
         }},
        {"delete all",
         [](ConnectionLog& list) {
             while (list.RecordCount() > 0)
                 list.DeleteRecord(0);
         }},
    };
    for (const Rewrite& rewrite : rewrites) {
        for (qsizetype cut = 0; cut <= k.size(); ++cut) {
            SCOPED_TRACE((QByteArray(rewrite.name) + ", killed after " + QByteArray::number(cut) + " bytes")
                             .toStdString());
            writeLog(a + b);
            ASSERT_TRUE(appendInWriter("K", cut));
            // The next append starts on a line of its own.
            ASSERT_TRUE(appendInWriter("C", -1));

            // The line is a record once its last field is closed; a shorter part is none.
            const bool whole = cut >= k.size() - 2;
            const QByteArray torn = whole ? QByteArray() : k.left(cut);
            ASSERT_TRUE(log.LoadLog());
            QList<QByteArray> listed;
            for (int i = 0; i < log.RecordCount(); ++i)
                listed << log.GetRecord(i)->LogLine();
            EXPECT_EQ(listed, (whole ? QList<QByteArray>{a, b, k, c} : QList<QByteArray>{a, b, c}));
            EXPECT_EQ(log.DamagedLineCount(), torn.isEmpty() ? 0 : 1);

            rewrite.change(log);
            const QByteArray expected = expectedLines(log, torn);
            log.SaveAndRelease(QString::fromLatin1(QuorizerLogName));
            EXPECT_EQ(logBytes(), expected);
            // Each line is one somebody wrote whole, or the torn part as it was left.
            const QList<QByteArray> written = {a, b, c, k, torn + "\r\n"};
            for (const QByteArray& line : logBytes().split('\n')) {
                if (!line.isEmpty()) {
                    EXPECT_TRUE(written.contains(line + '\n')) << line.toStdString();
                }
            }
        }
    }
}

} // namespace
