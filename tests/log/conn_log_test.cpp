// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/FileSizeLimit.h"
#include "log/ConnLog.h"

#include "LogFixture.h"
#include "platform/Errors.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

using ConnLogTest = LogTest;

// Expected bytes come from the same LogLine() that writes the log, with service "S" and the
// remaining fields at their defaults. The result includes the closing CR LF, so that lines can
// simply be added together and chopped(2) takes off just the line end.
QByteArray lineOf(double dateTime, qint64 speed) {
    TLogClass r;
    r.DateTime = dateTime;
    r.Speed = speed;
    r.Service = "S";
    return r.LogLine();
}

// Speeds serve as the records' identity in these tests: the list's order is checked by giving
// records different speeds and reading them back here from position 0 up.
QList<qint64> listedSpeeds(const ConnectionLog& log) {
    QList<qint64> speeds;
    for (int i = 0; i < log.RecordCount(); ++i)
        speeds << log.GetRecord(i)->Speed;
    return speeds;
}

TEST_F(ConnLogTest, RecordsRegisterInTheListWithSequenceNumbers) {
    // Reading the next number does not use it up: the first record made afterwards gets this very
    // value.
    const qint32 first = log.NextSequenceNumber();
    auto* a = log.NewRecord();
    log.NewRecord();
    auto* c = log.NewRecord();
    EXPECT_EQ(a->SequenceNumber, first);
    EXPECT_EQ(c->SequenceNumber, first + 2);
    EXPECT_EQ(log.RecordCount(), 3);
    // Taking out the middle record moves the third from position 2 to 1, which leaves position 2
    // past the end.
    EXPECT_TRUE(log.DeleteRecord(1));
    EXPECT_EQ(log.RecordCount(), 2);
    EXPECT_EQ(log.GetRecord(1), c);
    EXPECT_EQ(log.GetRecord(2), nullptr);
    EXPECT_EQ(log.GetRecord(-1), nullptr);
    // Reading past the end gives a null pointer, but deleting there throws. With two records left,
    // position 2 is the first bad one.
    EXPECT_THROW(log.DeleteRecord(2), EStringListError);
    EXPECT_TRUE(log.DeleteRecord(0));
    EXPECT_TRUE(log.DeleteRecord(0));
    // The last record took the list with it; the counter goes on.
    EXPECT_EQ(log.RecordCount(), 0);
    EXPECT_EQ(log.GetRecord(0), nullptr);
    // An empty list is a case of its own: deleting from it returns false, where a bad position in
    // a filled list throws.
    EXPECT_FALSE(log.DeleteRecord(0));
    // Three numbers were handed out before, and deleting gives none back, so the fourth record
    // gets first + 3.
    EXPECT_EQ(log.NewRecord()->SequenceNumber, first + 3);
}

// Speeds start out equal to positions, so a record's speed tells where it once stood and a wrong
// shift shows at once.
TEST_F(ConnLogTest, DeletingKeepsTheOrderOfTheRest) {
    for (int i = 0; i < 10000; ++i)
        log.NewRecord()->Speed = i;
    struct Step {
        int position;
        qint32 first, last;
        int count;
    } const steps[] = {{0, 1, 9999, 9999}, {9998, 1, 9998, 9998}, {5000, 1, 9998, 9997}, {0, 2, 9998, 9996}};
    // Traced: deleting position 0 leaves speeds 1 to 9999; position 9998 is then the last and
    // takes 9999; position 5000 holds 5001 and takes that; position 0 takes 1. This leaves 9996
    // records, from 2 to 9998.
    for (const Step& s : steps) {
        log.DeleteRecord(s.position);
        ASSERT_EQ(log.RecordCount(), s.count);
        EXPECT_EQ(log.GetRecord(0)->Speed, s.first);
        EXPECT_EQ(log.GetRecord(s.count - 1)->Speed, s.last);
    }
    // Two deletions at the front put speed p + 2 at position p, so 4998 holds 5000. Speed 5001 is
    // gone, and from there on the shift is three: 4999 holds 5002.
    EXPECT_EQ(log.GetRecord(4998)->Speed, 5000);
    EXPECT_EQ(log.GetRecord(4999)->Speed, 5002);
    // Clear Log's way: position 0 while records remain (past the compaction of the front).
    while (log.RecordCount() > 1)
        log.DeleteRecord(0);
    EXPECT_EQ(log.GetRecord(0)->Speed, 9998);
}

// A whole line is a record; any other line (cut short, damaged, empty) is none and is only counted.
TEST_F(ConnLogTest, LoadsOneRecordPerWholeLineAndKeepsTheOthersAside) {
    const QByteArray hugeService(5 << 20, 'h'); // beyond the reading buffer
    // Fields five to nine of a line, to be put after the speed. A hand-written line without them
    // has too few fields to be a record.
    const QByteArray tail = R"(, "0", "a", "G", "0", "0")";
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<qint64> speeds;
        // Sizes show that a service text came through whole: 3 for "a", NUL, "b", and 5 << 20 for
        // the huge one. The NUL case gives its length of 21 explicitly, since a QByteArray made
        // from a plain C string would end at the NUL.
        QList<qint64> serviceSizes;
        // Lines that gave no record. In "empty_lines" the two line ends before the record and the
        // one after it make 3, while an empty file has no line at all and counts 0. In
        // "cut_in_the_last_field", chopped(4) takes the line end, the closing quote and one
        // character of the last field, so the quote stays open.
        int damaged;
    } const cases[] = {
        {"crlf", lineOf(1, 10) + lineOf(2, 20), {10, 20}, {1, 1}, 0},
        {"lf_only_and_no_final_end",
         "\"1\", \"2\", \"S\", \"30\"" + tail + "\n\"1\", \"2\", \"S\", \"40\"" + tail,
         {30, 40},
         {1, 1},
         0},
        {"empty_lines", "\r\n\n" + lineOf(1, 10) + "\r\n", {10}, {1}, 3},
        {"empty_file", "", {}, {}, 0},
        {"short_line", "\"1\", \"2\", \"S\", \"30\"\r\n" + lineOf(1, 10), {10}, {1}, 1},
        {"unterminated_quote", "\"1\", \"2\", \"no end, 3\r\n" + lineOf(1, 10), {10}, {1}, 1},
        {"cut_in_the_last_field", lineOf(1, 10) + lineOf(2, 20).chopped(4), {10}, {1}, 1},
        {"nul_bytes", QByteArray("\"1\", \"2\", \"a\0b\", \"50\"", 21) + tail + "\r\n", {50}, {3}, 0},
        {"megabyte_line",
         "\"1\", \"2\", \"" + hugeService + "\", \"60\"" + tail + "\r\n" + lineOf(1, 10),
         {60, 10},
         {5 << 20, 1},
         0},
        {"megabyte_damaged_line", "\"1\", \"2\", \"" + hugeService + "\r\n" + lineOf(1, 10), {10}, {1}, 1},
        {"lone_cr_is_a_blank", "\"1\",\r\"2\", \"S\", \"70\"" + tail + "\r\n", {70}, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.bytes);
        ASSERT_TRUE(log.LoadLog());
        EXPECT_EQ(listedSpeeds(log), c.speeds);
        QList<qint64> sizes;
        for (int i = 0; i < log.RecordCount(); ++i)
            sizes << log.GetRecord(i)->Service.size();
        EXPECT_EQ(sizes, c.serviceSizes);
        EXPECT_EQ(log.DamagedLineCount(), c.damaged);
        // Loading appends to the list, so without this release the next case would also see this
        // one's records. The release must reset the damaged count as well.
        log.ReleaseAll();
        EXPECT_EQ(log.RecordCount(), 0);
        EXPECT_EQ(log.DamagedLineCount(), 0);
    }
}

// A log of older lines (32-bit speeds) and of new ones (10 Gbit/s) loads, sorts and is rewritten as it
// was written.
TEST_F(ConnLogTest, SpeedsBeyond32BitsLoadSortAndRewriteWhole) {
    // Written out by hand rather than rendered, so that a change in the writer cannot change the
    // expected bytes along with it. 2147483647 is the largest speed that 32 bits hold.
    const QByteArray older =
        R"("36892.604167", "12", "Direct Connection", "56000", "85", "a01", "Default Group                 ", "80", "0")"
        "\r\n"
        R"("36892.700000", "3", "My ISP", "2147483647", "1", "a02", "Default Group                 ", "1", "-5")"
        "\r\n";
    writeLog(older);
    TLogClass newer = record(46000.5, 10'000'000'000);
    ASSERT_TRUE(newer.AppendToLog());
    newer.Speed = 2'500'000'000;
    ASSERT_TRUE(newer.AppendToLog());
    const QByteArray all = logBytes();
    // Appending must leave the bytes already in the file untouched.
    ASSERT_EQ(all.left(older.size()), older);

    ASSERT_TRUE(log.LoadLog());
    // Cut to 32 bits, 10'000'000'000 would read as 1410065408 and 2'500'000'000 as -1794967296, so
    // both the values and the sorted order below would come out wrong.
    EXPECT_EQ(listedSpeeds(log), (QList<qint64>{56000, 2'147'483'647, 10'000'000'000, 2'500'000'000}));
    EXPECT_EQ(listedLines(), all);
    log.SortByColumn(QStringLiteral("Speed"));
    EXPECT_EQ(listedSpeeds(log), (QList<qint64>{56000, 2'147'483'647, 2'500'000'000, 10'000'000'000}));
    // Sorting again by the same column turns the order round: ascending, descending, and ascending
    // once more with the third call.
    log.SortByColumn(QStringLiteral("Speed"));
    EXPECT_EQ(listedSpeeds(log), (QList<qint64>{10'000'000'000, 2'500'000'000, 2'147'483'647, 56000}));
    log.SortByColumn(QStringLiteral("Speed"));
    log.RewriteLog(QString::fromLatin1(QuorizerLogName));
    // The two older speeds are the smallest and already ascend, so their lines stay in front. The
    // two new ones change places against the file as it was loaded.
    EXPECT_EQ(logBytes(),
              older + record(46000.5, 2'500'000'000).LogLine() + record(46000.5, 10'000'000'000).LogLine());
}

TEST_F(ConnLogTest, LoadingAppendsToWhatIsListed) {
    // Without a file, loading reports false and must not create one.
    EXPECT_FALSE(log.LoadLog());
    EXPECT_FALSE(logExists());
    log.NewRecord()->Speed = 1;
    // A load that fails leaves the records already listed in place.
    EXPECT_FALSE(log.LoadLog());
    EXPECT_EQ(listedSpeeds(log), QList<qint64>{1});

    writeLog(lineOf(1, 10) + lineOf(2, 20));
    ASSERT_TRUE(log.LoadLog());
    // A second load does not look for duplicates: the same two lines are listed again.
    ASSERT_TRUE(log.LoadLog());
    EXPECT_EQ(listedSpeeds(log), (QList<qint64>{1, 10, 20, 10, 20}));
    // Sequence numbers run on without a gap across the record made by hand and both loads.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(log.GetRecord(i)->SequenceNumber, log.GetRecord(i - 1)->SequenceNumber + 1);
}

// Records are rendered afresh in the list's order (extra fields gone); a damaged line comes back byte for
// byte after the record that stood before it.
TEST_F(ConnLogTest, RewriteRendersTheListAfreshAndKeepsDamagedLines) {
    // The "x" stands where the seconds belong and cannot be read as a number, though the count of
    // nine fields is right. The line ends in a bare LF, so a rewrite that put its own CR LF there
    // would show.
    const QByteArray damaged = "\"1\", \"x\", \"S\", \"10\", \"1\", \"a\", \"G\", \"1\", \"1\"\n";
    writeLog("\"1\", \"5\", \"S\", \"10\", \"1\", \"a\", \"G\", \"1\", \"1\", \"extra\", \"more\"\r\n" +
             damaged + lineOf(2, 20));
    ASSERT_TRUE(log.LoadLog());
    log.SortByColumn(QStringLiteral("Speed"));
    // The first sort gives 10, 20, which is the file's order anyway. The second puts 20 in front,
    // and the damaged line has to move to the end along with the record of speed 10.
    log.SortByColumn(QStringLiteral("Speed")); // descending
    log.RewriteLog(QString::fromLatin1(QuorizerLogName));
    // The date was read from "1" and comes back in the writer's own form, padded to twelve
    // characters with six decimals.
    EXPECT_EQ(logBytes(), lineOf(2, 20) +
                              R"("    1.000000", "5", "S", "10", "1", "a", "G", "1", "1")"
                              "\r\n" +
                              damaged);

    // Another name is only emptied; the log stays as it is.
    writeFileBytes(QStringLiteral("other.log"), "content");
    const QByteArray before = logBytes();
    log.RewriteLog(QStringLiteral("other.log"));
    EXPECT_EQ(readFileBytes(QStringLiteral("other.log")), "");
    EXPECT_EQ(logBytes(), before);
}

TEST_F(ConnLogTest, EmptyLogFileTellsWhetherTheFileExisted) {
    // False means that there was no such file before; the call has created it, empty.
    EXPECT_FALSE(EmptyLogFile(QStringLiteral("new.log")));
    EXPECT_EQ(readFileBytes(QStringLiteral("new.log")), "");
    writeFileBytes(QStringLiteral("new.log"), "abc");
    EXPECT_TRUE(EmptyLogFile(QStringLiteral("new.log")));
    EXPECT_EQ(readFileBytes(QStringLiteral("new.log")), "");
    // A directory under that name cannot be opened for writing, which gives the failure that has
    // to throw.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("dir.log")));
    EXPECT_THROW(EmptyLogFile(QStringLiteral("dir.log")), EInOutError);
}

// What happens to the file between opening and closing the report window.
struct WriteBackCase {
    const char* name;
    QByteArray initial; // "" with initialExists false: no file
    // Tells a missing file from an empty one, which the bytes alone cannot do.
    bool initialExists;
    // Between loading and saving: delete list positions, append lines like a run, ...
    std::function<void(ConnectionLog&)> meanwhile;
    std::function<QByteArray()> expected; // nullopt-like: empty function means "no file"
};

class WriteBackTest : public LogTest, public ::testing::WithParamInterface<WriteBackCase> {};

// Runs one case as the report window would: load, let things happen, write back. The expected file
// is the list as it stands, followed by whatever reached the file after loading.
TEST_P(WriteBackTest, SaveAndReleaseKeepsLinesAppendedMeanwhile) {
    const WriteBackCase& c = GetParam();
    if (c.initialExists)
        writeLog(c.initial);
    EXPECT_EQ(log.LoadLog(), c.initialExists);
    c.meanwhile(log);
    log.SaveAndRelease(QString::fromLatin1(QuorizerLogName));
    EXPECT_EQ(log.RecordCount(), 0);
    // An empty std::function stands for a missing file, a function returning no bytes for an
    // existing empty one. "cleared" and "all_deleted" differ in just this.
    if (!c.expected) {
        EXPECT_FALSE(logExists());
    } else {
        ASSERT_TRUE(logExists());
        EXPECT_EQ(logBytes(), c.expected());
    }
    // Nothing is remembered after the release: a second write-back of a new list keeps just it.
    log.NewRecord()->Speed = 99;
    // This list was not loaded from the file, so the lines the first write-back left there must
    // not be taken for appended ones and kept.
    log.SaveAndRelease(QString::fromLatin1(QuorizerLogName));
    // A new record has no service, so the "S" from lineOf is replaced by an empty text.
    EXPECT_EQ(logBytes(), lineOf(0, 99).replace("\"S\"", "\"\""));
}

// Appends to the file past the list under test, as a run does while the window is open. Date 9 and
// service "S" make the line equal to lineOf(9, speed).
void appendRun(qint32 speed) {
    TLogClass r;
    r.DateTime = 9;
    r.Service = "S";
    r.Speed = speed;
    r.AppendToLog();
}

// Renaming puts a different file under the log's name, where writing in place would keep the same
// file with new contents.
void replaceLog(const QByteArray& bytes) {
    writeFileBytes(QStringLiteral("replacement"), bytes);
    ASSERT_EQ(std::rename("replacement", QuorizerLogName), 0);
}

const QByteArray threeLines = lineOf(1, 10) + lineOf(2, 20) + lineOf(3, 30);

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBackTest,
    ::testing::Values(WriteBackCase{"unchanged", threeLines, true, []([[maybe_unused]] ConnectionLog& log) {},
                                    [] {
                                        return threeLines;
                                    }},
                      WriteBackCase{"one_deleted_and_a_run_appended", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        // Position 1 holds speed 20. The file still has that line
                                        // when the save begins, and the save must drop it yet keep
                                        // the two appended after loading.
                                        log.DeleteRecord(1);
                                        appendRun(40);
                                        appendRun(50);
                                    },
                                    [] {
                                        return lineOf(1, 10) + lineOf(3, 30) + lineOf(9, 40) + lineOf(9, 50);
                                    }},
                      WriteBackCase{"all_deleted", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        while (log.RecordCount() > 0)
                                            log.DeleteRecord(0);
                                    },
                                    [] {
                                        return QByteArray();
                                    }},
                      WriteBackCase{"all_deleted_and_a_run_appended", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        while (log.RecordCount() > 0)
                                            log.DeleteRecord(0);
                                        // The emptied list must not bring the loaded lines back,
                                        // nor may it cost the run that came later.
                                        appendRun(40);
                                    },
                                    [] {
                                        return lineOf(9, 40);
                                    }},
                      WriteBackCase{"cleared", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        while (log.RecordCount() > 0)
                                            log.DeleteRecord(0);
                                        // With the file gone and the list empty, saving has
                                        // nothing to write and must not create the file again.
                                        EXPECT_TRUE(log.DeleteLogFile());
                                    },
                                    nullptr},
                      WriteBackCase{"cleared_and_a_run_appended", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        while (log.RecordCount() > 0)
                                            log.DeleteRecord(0);
                                        log.DeleteLogFile();
                                        // The append makes a new file, in which no byte was there
                                        // at loading, so its whole content has to be kept.
                                        appendRun(40);
                                    },
                                    [] {
                                        return lineOf(9, 40);
                                    }},
                      WriteBackCase{"missing_then_a_run_appended", "", false,
                                    []([[maybe_unused]] ConnectionLog& log) { appendRun(40); },
                                    [] {
                                        // Nothing was loaded, so the whole file counts as
                                        // appended.
                                        return lineOf(9, 40);
                                    }},
                      WriteBackCase{"missing_stays_missing", "", false,
                                    []([[maybe_unused]] ConnectionLog& log) {}, nullptr},
                      WriteBackCase{"no_final_line_end", lineOf(1, 10) + lineOf(2, 20).chopped(2), true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        // chopped(2) leaves the last line without its CR LF. It is
                                        // still a whole record, and the two sorts bring it to the
                                        // front. Both it and the run appended behind it must end
                                        // up on lines of their own.
                                        log.SortByColumn(QStringLiteral("Speed"));
                                        log.SortByColumn(QStringLiteral("Speed"));
                                        appendRun(40);
                                    },
                                    [] {
                                        return lineOf(2, 20) + lineOf(1, 10) + lineOf(9, 40);
                                    }},
                      WriteBackCase{"deleted_by_someone_else", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        log.DeleteRecord(0);
                                        // Unlike the cleared log, the list still holds two records
                                        // here, so the file is written anew from them.
                                        std::remove(QuorizerLogName);
                                    },
                                    [] {
                                        return lineOf(2, 20) + lineOf(3, 30);
                                    }},
                      // A file that shrank or was replaced is kept whole after the list: nothing is lost.
                      WriteBackCase{"replaced_by_someone_else", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        log.DeleteRecord(0);
                                        // Three lines of the same lengths as the loaded ones: the
                                        // size alone does not show that this is another file.
                                        replaceLog(lineOf(7, 70) + lineOf(8, 80) + lineOf(9, 90));
                                    },
                                    [] {
                                        return lineOf(2, 20) + lineOf(3, 30) + lineOf(7, 70) + lineOf(8, 80) +
                                               lineOf(9, 90);
                                    }},
                      WriteBackCase{"shrunk_by_someone_else", threeLines, true,
                                    []([[maybe_unused]] ConnectionLog& log) {
                                        log.DeleteRecord(0);
                                        // One line where three were loaded: the file now ends
                                        // before the point that loading had reached, so taking
                                        // just what lies beyond that point would lose this line.
                                        writeFileBytes(QString::fromLatin1(QuorizerLogName), lineOf(7, 70));
                                    },
                                    [] {
                                        return lineOf(2, 20) + lineOf(3, 30) + lineOf(7, 70);
                                    }}),
    [](const ::testing::TestParamInfo<WriteBackCase>& tested) { return std::string(tested.param.name); });

TEST_F(ConnLogTest, SaveAndReleaseWithoutANameDoesNothing) {
    writeLog(threeLines);
    ASSERT_TRUE(log.LoadLog());
    log.DeleteRecord(0);
    // An empty name stops the release too: the two remaining records stay listed.
    log.SaveAndRelease(QString());
    EXPECT_EQ(log.RecordCount(), 2);
    EXPECT_EQ(logBytes(), threeLines);
}

TEST_F(ConnLogTest, AFailedRewriteLeavesTheOldFileWhole) {
    writeLog(threeLines);
    ASSERT_TRUE(log.LoadLog());
    // With the three loaded ones this makes 103 records of more than 50 bytes a line, enough to
    // pass the limit of 4096 below.
    for (int i = 0; i < 100; ++i)
        log.NewRecord()->Speed = i;
    int code = 0;
    {
        // The limit lives in this inner block alone, so it is gone before the checks that follow.
        FileSizeLimit limit(4096);
        try {
            log.SaveAndRelease(QString::fromLatin1(QuorizerLogName));
        } catch (const EInOutError& error) {
            code = error.errorCode();
        }
    }
    // EFBIG is what the system reports for a write past the file size limit. A code still at 0
    // would mean that nothing was thrown.
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(logBytes(), threeLines);
    // The log is the one file in the directory, so the failed rewrite left no partly written file
    // beside it.
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{QString::fromLatin1(QuorizerLogName)});
    // Released all the same, so that the next window does not list the records twice.
    EXPECT_EQ(log.RecordCount(), 0);
}

} // namespace
