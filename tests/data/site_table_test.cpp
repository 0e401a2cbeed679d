// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SiteTable.h"

#include "data/Maker.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds sites files byte by byte in a scratch working directory and checks what LoadSites puts
// into the shared SiteTable and what the lookups by id then return. The helpers turn a Site into
// one 320-byte record, and a test joins such records, writes them with writeSites and calls
// LoadSites before it looks at the table. Since the table is global, the fixture resets it around
// each test. The parameterised suites vary the number of records, the length bytes and the ids
// looked up.
struct Site {
    quint8 ticked = 0;
    quint8 removed = 0;
    QByteArray host = "host.example";
    QByteArray fileName = "test.zip";
    QByteArray location = "Somewhere";
    QByteArray id = "a01";
    qint32 fileSize = 0;
};

// One record exactly as the sites file holds it, put together byte by byte.
QByteArray recordBytes(const Site& s) {
    // Each text field is a length byte followed by its full capacity: 2+1+150=153, 153+1+50=204,
    // 204+1+100=305, 305+1+10=316, and the four size bytes end the record at 320. The zero fill
    // covers the characters a short text leaves unused.
    QByteArray r(320, '\0');
    r[0] = static_cast<char>(s.ticked);
    r[1] = static_cast<char>(s.removed);
    // The replacement is as long as the text, so the record stays 320 bytes. The text must fit its
    // field, because a longer one would run into the next field.
    const auto put = [&r](int offset, const QByteArray& text) {
        r[offset] = static_cast<char>(text.size());
        r.replace(offset + 1, text.size(), text);
    };
    put(2, s.host);
    put(153, s.fileName);
    put(204, s.location);
    put(305, s.id);
    // The file is little-endian on every host, so the size is not simply copied from memory.
    qToLittleEndian(s.fileSize, r.data() + 316);
    return r;
}

Site numbered(int i) {
    Site s;
    // Pads to two digits only: 1 gives "a01", while 100 gives "a100". Ids therefore stay distinct
    // for all the record counts used here.
    s.id = "a" + QByteArray::number(i).rightJustified(2, '0');
    s.host = "host" + QByteArray::number(i);
    s.fileSize = 1000 + i;
    return s;
}

class SiteTableTest : public ::testing::Test {
protected:
    // The table outlives a test, so it is reset on both sides: no test sees rows left by an
    // earlier one, and none are left for a later one.
    SiteTableTest() { ResetSiteTableForTest(); }
    ~SiteTableTest() override { ResetSiteTableForTest(); }

    void writeSites(const QByteArray& bytes) { writeFileBytes(m_cwd.filePath(SitesFileName), bytes); }

    TempCwd m_cwd;
};

// Gives the message of a failed load, or an empty string when the load succeeds. An exception of
// another type passes through and fails the test.
QString loadError() {
    try {
        LoadSites();
    } catch (const EQuorizerError& e) {
        return e.message();
    }
    return {};
}

TEST_F(SiteTableTest, WithoutAFileTheBuiltInSiteStandsInAndNoFileIsMade) {
    LoadSites();
    ASSERT_EQ(SiteTable.Count, 1);
    const SiteRecord& site = SiteTable.Records[0];
    EXPECT_EQ(site.Ticked, 1);
    EXPECT_EQ(site.Removed, 0);
    EXPECT_EQ(site.Host.text(), Maker::WebHost);
    EXPECT_EQ(site.Location.text(), "Seattle, Washington, USA");
    EXPECT_EQ(SiteUrl("a01"), QByteArray("http://") + Maker::WebHost + "/test.zip");
    EXPECT_EQ(SiteFileSize("a01"), 36864);
    // Hidden entries are counted too, so a load that wrote any file into the directory would be
    // noticed.
    EXPECT_TRUE(QDir(m_cwd.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(SiteTableTest, FieldsAreReadAtTheirOffsetsAndMemoryMatchesTheFile) {
    Site s;
    s.ticked = 1;
    s.removed = 1;
    // Bytes above 127 show that texts are kept as raw bytes, without any character conversion.
    s.host = "h\xe9\xff.example/path";
    s.fileName = "dir/f.bin";
    s.location = "Z\xfcrich";
    s.id = "a42";
    // A negative size shows that all four bytes are read as a signed number.
    s.fileSize = -2;
    const QByteArray bytes = recordBytes(s);
    writeSites(bytes);
    LoadSites();
    ASSERT_EQ(SiteTable.Count, 1);
    const SiteRecord& r = SiteTable.Records[0];
    EXPECT_EQ(r.Ticked, 1);
    EXPECT_EQ(r.Removed, 1);
    EXPECT_EQ(r.Host.text(), s.host);
    EXPECT_EQ(r.FileName.text(), s.fileName);
    EXPECT_EQ(r.Location.text(), s.location);
    EXPECT_EQ(r.Id.text(), s.id);
    EXPECT_EQ(r.FileSize, -2);
    // Only a little-endian host holds FileSize in the file's byte order, so the comparison of raw
    // memory is limited to such hosts. The field checks above hold on either kind.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        EXPECT_EQ(std::memcmp(&r, bytes.constData(), sizeof r), 0);
    }
}

struct FileShape {
    int records;
    int extraBytes; // a partial record after them
    int count;      // expected count, or -1 for "Stream read error"
};

class SitesFileShapeTest : public SiteTableTest, public ::testing::WithParamInterface<FileShape> {};

TEST_P(SitesFileShapeTest, LoadsWholeRecordsUpToTheTablesSize) {
    QByteArray bytes;
    for (int i = 0; i < GetParam().records; ++i) {
        bytes += recordBytes(numbered(i));
    }
    bytes += QByteArray(GetParam().extraBytes, 'x');
    writeSites(bytes);
    if (GetParam().count < 0) {
        EXPECT_EQ(loadError().toStdString(), "Stream read error");
        // Whole records read before the partial one do not stay either: two records and 100 bytes
        // still leave a count of 0.
        EXPECT_EQ(SiteTable.Count, 0);
        return;
    }
    EXPECT_EQ(loadError(), QString());
    ASSERT_EQ(SiteTable.Count, GetParam().count);
    // Row i must hold the i-th record of the file, so this also proves that file order is kept and
    // that the surplus is cut from the end.
    for (int i = 0; i < SiteTable.Count; ++i) {
        EXPECT_EQ(SiteTable.Records[i].Id.text(), numbered(i).id);
        EXPECT_EQ(SiteTable.Records[i].FileSize, 1000 + i);
    }
}

// Both numbers are needed for a unique name, as two shapes have 101 records. Test names may hold
// only letters, digits and underscores.
std::string shapeName(const ::testing::TestParamInfo<FileShape>& tested) {
    return "Records" + std::to_string(tested.param.records) + "Extra" +
           std::to_string(tested.param.extraBytes);
}

// The table holds 101 records. With 150 the last 49 are ignored, and 7 stray bytes after a full
// table do no harm because nothing more is read. While there is still room, a partial record is an
// error, be it 319 bytes or a single one after 100 records.
INSTANTIATE_TEST_SUITE_P(Shapes, SitesFileShapeTest,
                         ::testing::Values(FileShape{0, 0, 0}, FileShape{3, 0, 3}, FileShape{101, 0, 101},
                                           FileShape{150, 0, 101}, FileShape{101, 7, 101},
                                           FileShape{0, 319, -1}, FileShape{2, 100, -1},
                                           FileShape{100, 1, -1}),
                         shapeName);

// The length byte is given apart from the characters so that the two can disagree. The function
// pointer picks the field to compare.
struct LengthByteCase {
    const char* name;
    int offset;
    quint8 lengthByte;
    QByteArray chars;
    QByteArray (*field)(const SiteRecord&);
    QByteArray text;
};

class LengthByteTest : public SiteTableTest, public ::testing::WithParamInterface<LengthByteCase> {};

TEST_P(LengthByteTest, ReadsAtMostTheFieldsCapacity) {
    QByteArray bytes = recordBytes(Site{});
    // Overwrites the length that recordBytes wrote. An id length of 255 must still give only 10
    // characters; a reader that trusted it would run on into the file size and past the record.
    bytes[GetParam().offset] = static_cast<char>(GetParam().lengthByte);
    bytes.replace(GetParam().offset + 1, GetParam().chars.size(), GetParam().chars);
    writeSites(bytes);
    LoadSites();
    ASSERT_EQ(SiteTable.Count, 1);
    EXPECT_EQ(GetParam().field(SiteTable.Records[0]), GetParam().text);
}

QByteArray idOf(const SiteRecord& r) {
    return r.Id.text();
}
QByteArray hostOf(const SiteRecord& r) {
    return r.Host.text();
}
QByteArray locationOf(const SiteRecord& r) {
    return r.Location.text();
}

// A length above the capacity is cut to it, 11 to 10 for an id and 151 to 150 for a host. A
// smaller one wins over the characters present: "a01" with length 2 reads as "a0".
INSTANTIATE_TEST_SUITE_P(
    LengthBytes, LengthByteTest,
    ::testing::Values(LengthByteCase{"IdLength255", 305, 255, "abcdefghij", idOf, "abcdefghij"},
                      LengthByteCase{"IdLength11", 305, 11, "abcdefghij", idOf, "abcdefghij"},
                      LengthByteCase{"IdLengthShort", 305, 2, "a01", idOf, "a0"},
                      LengthByteCase{"IdLengthZero", 305, 0, "a01", idOf, ""},
                      LengthByteCase{"HostLength151", 2, 151, QByteArray(150, 'h'), hostOf,
                                     QByteArray(150, 'h')},
                      LengthByteCase{"LocationLength200", 204, 200, QByteArray(100, 'l'), locationOf,
                                     QByteArray(100, 'l')}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Unlike a missing file, which gives the built-in site, something that exists but cannot be opened
// is an error and leaves the table empty.
TEST_F(SiteTableTest, AFolderInTheFilesPlaceCannotBeOpened) {
    ASSERT_TRUE(QDir().mkdir(SitesFileName));
    EXPECT_EQ(loadError().toStdString(), "Cannot open file Quorizer.ste");
    EXPECT_EQ(SiteTable.Count, 0);
}

struct LookupCase {
    const char* name;
    QByteArray id;
    // Index of the matching row, or -1 when no row matches; the URL is then empty and the size 0.
    int position;
    QByteArray url;
    qint32 size;
};

class SiteLookupTest : public SiteTableTest, public ::testing::WithParamInterface<LookupCase> {
protected:
    // Rows in order: 0 is "a01", 1 is "a02" marked removed, 2 is "a01" again with another host, 3
    // is "A03". The base constructor has already reset the table.
    void SetUp() override {
        Site removed = numbered(2);
        removed.removed = 1;
        Site duplicate = numbered(1);
        duplicate.host = "duplicate";
        Site upper = numbered(3);
        upper.id = "A03";
        writeSites(recordBytes(numbered(1)) + recordBytes(removed) + recordBytes(duplicate) +
                   recordBytes(upper));
        LoadSites();
    }
};

TEST_P(SiteLookupTest, MatchesIdsExactlyAndTheFirstWins) {
    EXPECT_EQ(FindSite(GetParam().id), GetParam().position);
    EXPECT_EQ(SiteUrl(GetParam().id), GetParam().url);
    EXPECT_EQ(SiteFileSize(GetParam().id), GetParam().size);
}

// "a01" must give host1, not the later duplicate. A removed row is still found, and "a03" misses
// although "A03" is listed, since letter case and a trailing blank both count.
INSTANTIATE_TEST_SUITE_P(Ids, SiteLookupTest,
                         ::testing::Values(LookupCase{"First", "a01", 0, "http://host1/test.zip", 1001},
                                           LookupCase{"Removed", "a02", 1, "http://host2/test.zip", 1002},
                                           LookupCase{"UpperCaseId", "A03", 3, "http://host3/test.zip", 1003},
                                           LookupCase{"OtherCase", "A01", -1, "", 0},
                                           LookupCase{"Unknown", "a03", -1, "", 0},
                                           LookupCase{"TrailingBlank", "a01 ", -1, "", 0},
                                           LookupCase{"Empty", "", -1, "", 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SiteTableTest, TheLongestUrlHas208Characters) {
    Site s;
    s.host = QByteArray(150, 'h');
    s.fileName = QByteArray(50, 'f');
    writeSites(recordBytes(s));
    LoadSites();
    EXPECT_EQ(SiteUrl("a01"), "http://" + s.host + "/" + s.fileName);
    EXPECT_EQ(SiteUrl("a01").size(), 208);
}

TEST(ShortString, SetTextCutsToTheCapacityAndZeroesTheRest) {
    ShortString<10> s;
    // Filling with 'x' first makes any byte that setText leaves untouched show up in the
    // comparison of all ten characters.
    std::memset(static_cast<void*>(&s), 'x', sizeof s);
    s.setText("abc");
    EXPECT_EQ(s.Length, 3);
    EXPECT_EQ(QByteArray(s.Chars, 10), QByteArray("abc") + QByteArray(7, '\0'));
    // Twelve characters go into a capacity of ten, so the last two are dropped and the length byte
    // says 10.
    s.setText("0123456789AB");
    EXPECT_EQ(s.Length, 10);
    EXPECT_EQ(s.text(), "0123456789");
}

} // namespace
