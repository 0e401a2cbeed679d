// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesTool.h"
#include "tools/ToolRun.h"

#include "data/SiteTable.h"
#include "support/TempDir.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Takes site lists from CSV through the build command into the binary sites file and back,
// checking the bytes, the program's own loader and both forms of list output. SitesFileTest keeps
// the files in a temporary folder and hands out their paths, so a CSV can be written and named in
// the same runTool call. Other tests compare the shipped file with its CSV source and require
// different spellings of one CSV to give identical bytes.
const QByteArray Header = "id,host,file,location,size,removed\n";

// Texts at the edge of their fields' capacities.
const QByteArray LongHost = QByteArray(146, 'h') + ".net"; // 150
const QByteArray LongFile = QByteArray(46, 'f') + ".zip";  // 50
// Plain ASCII, so its 100 characters are 100 bytes both in the CSV and in the file.
const QByteArray LongLocation = QByteArray(100, 'L');

// The sites of the round trip: quoted commas and quotes, Windows-1252 letters outside ASCII, a path
// after the host, a removed site, the largest size and every text at its capacity.
QByteArray roundTripCsv() {
    // The CSV is UTF-8, so the euro sign takes three bytes here. The literal is broken after \xAC
    // because a hex escape swallows every hex digit that follows, and the "5" would become part of
    // it.
    return Header + "a01,speedtest.example.net,10MB.zip,\"Stockholm, Sweden\",10485760,0\n" +
           "a02,host.example/sub/dir,files/x.bin,\"Say \"\"hi\"\", \xE2\x82\xAC"
           "5, S\xC3\xA3o Paulo\"," +
           "2147483647,1\n" + "a99," + LongHost + "," + LongFile + "," + LongLocation + ",1,0\n";
}

class SitesFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_cwd.filePath(name); }
    // Returns the path so the call can stand directly in an argument list. A test that writes two
    // CSV files must name at least one, or the second overwrites the first.
    QString writeCsv(const QByteArray& csv, const QString& name = QStringLiteral("sites.csv")) const {
        writeFileBytes(path(name), csv);
        return path(name);
    }

    TempCwd m_cwd;
};

// A field as the file holds it: a length byte, the text, zeros up to the capacity.
void expectField(const QByteArray& record, int offset, int capacity, const QByteArray& text) {
    // The cast matters where char is signed: the length 150 would otherwise read as -106.
    EXPECT_EQ(static_cast<unsigned char>(record[offset]), text.size()) << "at offset " << offset;
    EXPECT_EQ(record.mid(offset + 1, text.size()), text) << "at offset " << offset;
    // Catches leftover bytes behind a short text. For a text at full capacity both sides are empty
    // and nothing is left to check.
    EXPECT_EQ(record.mid(offset + 1 + text.size(), capacity - text.size()),
              QByteArray(capacity - text.size(), '\0'))
        << "after the text at offset " << offset;
}

TEST_F(SitesFileTest, BuildWritesTheRecordsByteForByteAndTheProgramReadsThem) {
    const ToolRun built = runTool({"build", writeCsv(roundTripCsv()), path("Quorizer.ste")});
    ASSERT_EQ(built.code, 0) << built.err.toStdString();
    EXPECT_TRUE(built.err.isEmpty());

    const QByteArray bytes = readFileBytes(path("Quorizer.ste"));
    // A record is 320 bytes: two flag bytes, then texts of 150, 50, 100 and 10, each with a length
    // byte in front, then a 4-byte size. That is 2 + 151 + 51 + 101 + 11 + 4.
    ASSERT_EQ(bytes.size(), 3 * 320);
    const QByteArray second = bytes.mid(320, 320);
    EXPECT_EQ(second[0], '\0') << "ticked";
    EXPECT_EQ(second[1], '\1') << "removed";
    expectField(second, 2, 150, "host.example/sub/dir");
    expectField(second, 153, 50, "files/x.bin");
    // The doubled CSV quotes have become single ones, and the text is now Windows-1252: the euro
    // sign is the one byte 0x80 and the a with tilde is 0xE3.
    expectField(second, 204, 100,
                "Say \"hi\", \x80"
                "5, S\xE3o Paulo");
    expectField(second, 305, 10, "a02");
    // 2147483647 is 0x7FFFFFFF, stored with the lowest byte first. Four bytes remain after offset
    // 316, so this also pins the end of the record.
    EXPECT_EQ(second.mid(316), QByteArray("\xFF\xFF\xFF\x7F"));
    const QByteArray third = bytes.mid(640, 320);
    // These three texts fill their fields, so the next field's length byte follows directly. An
    // overrun by one byte would damage it.
    expectField(third, 2, 150, LongHost);
    expectField(third, 153, 50, LongFile);
    expectField(third, 204, 100, LongLocation);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 316), 10485760);

    // The program's own loader, in the folder that holds the file.
    ResetSiteTableForTest();
    // The loader takes no path and fills the global SiteTable, so the table is reset before the
    // call.
    LoadSites();
    EXPECT_EQ(SiteTable.Count, 3);
    EXPECT_EQ(SiteUrl("a02"), QByteArray("http://host.example/sub/dir/files/x.bin"));
    EXPECT_EQ(SiteFileSize("a02"), 2147483647);
    EXPECT_EQ(SiteUrl("a99"), "http://" + LongHost + "/" + LongFile);
    // Leaves no sites behind for later tests in the same process.
    ResetSiteTableForTest();
}

TEST_F(SitesFileTest, ListGivesBackTheCsvThatBuildsTheSameFile) {
    ASSERT_EQ(runTool({"build", writeCsv(roundTripCsv()), path("first.ste")}).code, 0);
    const ToolRun listed = runTool({"list", "--csv", path("first.ste")});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    // The same records, each ended by CR LF as every CSV the programs write.
    EXPECT_EQ(listed.out.toUtf8(), roundTripCsv().replace("\n", "\r\n"));

    ASSERT_EQ(runTool({"build", writeCsv(listed.out.toUtf8(), "again.csv"), path("second.ste")}).code, 0);
    EXPECT_EQ(readFileBytes(path("second.ste")), readFileBytes(path("first.ste")));
}

TEST_F(SitesFileTest, ListPrintsAnAlignedTable) {
    const QByteArray csv = Header + "a01,speedtest.example.net,10MB.zip,\"Stockholm, Sweden\",10485760,0\n" +
                           "a02,h.example,f.bin,S\xC3\xA3o Paulo,5,1\n";
    ASSERT_EQ(runTool({"build", writeCsv(csv), path("Quorizer.ste")}).code, 0);
    const ToolRun listed = runTool({"list", path("Quorizer.ste")});
    EXPECT_EQ(listed.code, 0);
    // Columns are as wide as their longest entry and the size is right-aligned. Padding counts
    // characters, not bytes: the second location has 9 characters but 10 bytes in UTF-8, and its
    // row still lines up.
    EXPECT_EQ(listed.out,
              QString::fromUtf8(
                  "Pos  ID   Host                   File      Location               Size  Removed\n"
                  "  0  a01  speedtest.example.net  10MB.zip  Stockholm, Sweden  10485760  no\n"
                  "  1  a02  h.example              f.bin     S\xC3\xA3o Paulo                 5  yes\n"
                  "2 sites\n"));
}

TEST_F(SitesFileTest, TheShippedFileBeginsWithTheLongLivedTenMegabyteSite) {
    const QByteArray bytes = readFileBytes(QStringLiteral(QUORIZER_BINARY_DIR "/Quorizer.ste"));
    const QList<SiteRecord> sites = SitesTool::DecodeSites(bytes);
    // Both limits are asserted before sites[0] is read. The upper one keeps the shipped list
    // within what the program's table can hold.
    ASSERT_GE(sites.size(), 15);
    ASSERT_LE(sites.size(), MaxSites);
    EXPECT_EQ(sites[0].Id.text(), "a01");
    EXPECT_EQ(SitesTool::SiteAddress(sites[0]), "http://speedtest.tele2.net/10MB.zip");
    EXPECT_EQ(sites[0].FileSize, 10485760);
    EXPECT_EQ(sites[0].Location.text(), "Stockholm, Sweden (10 MB)");
    // The shipped file must be exactly what its CSV source encodes to, so changing one without the
    // other fails here.
    EXPECT_EQ(bytes, SitesTool::EncodeSites(SitesTool::ParseSitesCsv(
                         readFileBytes(QStringLiteral(QUORIZER_SOURCE_DIR "/data/sites.csv")))));
}

// Spellings of the same two sites that build must read alike.
struct Spelling {
    const char* name;
    QByteArray csv;
};
void PrintTo(const Spelling& c, std::ostream* os) {
    *os << c.name;
}

// SitesFileTest already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class CsvSpellingTest : public SitesFileTest, public ::testing::WithParamInterface<Spelling> {};

TEST_P(CsvSpellingTest, BuildsTheSameFileAsThePlainSpelling) {
    const QByteArray plain =
        Header + "a01,h.example,f.zip,\"Stockholm, Sweden\",10,0\na02,g.example,g.zip,Oslo,20,1\n";
    // The plain spelling is built in the same run and serves as the reference, so no expected
    // bytes are kept in the test.
    ASSERT_EQ(runTool({"build", writeCsv(plain, "plain.csv"), path("plain.ste")}).code, 0);
    const ToolRun run = runTool({"build", writeCsv(GetParam().csv), path("Quorizer.ste")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(readFileBytes(path("Quorizer.ste")), readFileBytes(path("plain.ste")));
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvSpellingTest,
    ::testing::Values(
        Spelling{"CrLf",
                 "id,host,file,location,size,removed\r\na01,h.example,f.zip,\"Stockholm, Sweden\",10,0\r\n"
                 "a02,g.example,g.zip,Oslo,20,1\r\n"},
        Spelling{
            "ByteOrderMarkAndNoFinalLineEnd",
            "\xEF\xBB\xBFid,host,file,location,size,removed\na01,h.example,f.zip,\"Stockholm, Sweden\",10,0\n"
            "a02,g.example,g.zip,Oslo,20,1"},
        Spelling{"BlanksAroundFieldsAndBlankLines", "ID, Host, File, Location, Size, Removed\n\n a01 , "
                                                    "h.example ,f.zip, \"Stockholm, Sweden\" ,10,0\n"
                                                    "   \na02,g.example,g.zip,Oslo,20,1\n\n"},
        Spelling{"EveryFieldQuoted", "\"id\",\"host\",\"file\",\"location\",\"size\",\"removed\"\n"
                                     "\"a01\",\"h.example\",\"f.zip\",\"Stockholm, Sweden\",\"10\",\"0\"\n"
                                     "\"a02\",\"g.example\",\"g.zip\",\"Oslo\",\"20\",\"1\"\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
