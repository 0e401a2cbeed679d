// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesTool.h"
#include "tools/ToolRun.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

// Runs the quorizer-sites tool on files in a temporary folder and checks its exit code, output,
// error text and the files it leaves. One group makes build write onto its own source under
// several names and expects a refusal. Another writes records straight into a sites file, lists
// them as CSV and either builds that CSV back into the same bytes or expects the records to be
// refused. The parameterised suites take their cases from tables at the end of each group, and the
// fixtures own the folder that all paths lie in. CSV quoting of line breaks is tested on
// WriteSitesCsv directly.
const QByteArray Csv = "id,host,file,location,size,removed\n"
                       "a01,h.example,f.zip,\"Stockholm, Sweden\",10,0\n";

// ---- build onto its own source ----

struct SameFile {
    const char* name;
    // Makes the target name for the source at `source` inside `folder`.
    QString (*target)(const QString& folder, const QString& source);
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const SameFile& c, std::ostream* os) {
    *os << c.name;
}

class SameFileTest : public ::testing::TestWithParam<SameFile> {
protected:
    // Must also make its folder the current directory: the RelativeName case passes a bare
    // "sites.csv", which reaches the source only from there.
    TempCwd m_cwd;
};

TEST_P(SameFileTest, BuildRefusesToWriteOverItsSource) {
    const QString source = m_cwd.filePath("sites.csv");
    writeFileBytes(source, Csv);
    // Made after the source is written, because a hard link can only be created to a file that
    // exists.
    const QString target = GetParam().target(m_cwd.path(), source);

    const ToolRun run = runTool({"build", source, target});

    // The refusal is thrown as a usage error, hence 2 and not the 1 of a source that cannot be
    // read or parsed.
    EXPECT_EQ(run.code, 2);
    // Only the start is compared, since a "Try ..." hint follows the message. The target appears
    // as the case spelled it, not as a resolved path.
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("quorizer-sites build: %1 is the same file as %2; nothing was written\n")
            .arg(target, source)))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(readFileBytes(source), Csv);
}

INSTANTIATE_TEST_SUITE_P(Build, SameFileTest,
                         ::testing::Values(SameFile{"SameName",
                                                    [](const QString&, const QString& source) {
                                                        return source;
                                                    }},
                                           SameFile{"OtherSpelling",
                                                    [](const QString& folder, const QString&) {
                                                        // The folder has to exist: the system resolves
                                                        // "sub/.." step by step, so without it the path
                                                        // would lead nowhere and the two names would not be
                                                        // seen as one file.
                                                        QDir(folder).mkdir(QStringLiteral("sub"));
                                                        return folder + QStringLiteral("/./sub/../sites.csv");
                                                    }},
                                           SameFile{"RelativeName",
                                                    [](const QString&, const QString&) {
                                                        return QStringLiteral("sites.csv");
                                                    }},
                                           SameFile{"SymbolicLink",
                                                    [](const QString& folder, const QString& source) {
                                                        const QString link =
                                                            folder + QStringLiteral("/link.ste");
                                                        // The names and the links' own inodes differ, but
                                                        // stat follows the link to the source.
                                                        QFile::link(source, link);
                                                        return link;
                                                    }},
                                           SameFile{"HardLink",
                                                    [](const QString& folder, const QString& source) {
                                                        const QString link =
                                                            folder + QStringLiteral("/hard.ste");
                                                        // The leading :: is needed because the local
                                                        // variable of the same name hides the POSIX
                                                        // function.
                                                        if (::link(QFile::encodeName(source).constData(),
                                                                   QFile::encodeName(link).constData()) !=
                                                            0) {
                                                            // With an empty target the same-file check cannot
                                                            // match, so a link that could not be made fails the
                                                            // test instead of passing unnoticed.
                                                            return QString();
                                                        }
                                                        return link;
                                                    }}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---- list --csv reads back into the same records ----

SiteRecord site(const char* id, const QByteArray& host, const QByteArray& file, const QByteArray& location,
                qint32 size, quint8 removed) {
    SiteRecord record;
    // Gives every byte the setters may leave alone, padding included, a known value, as the round
    // trip compares whole files. The cast tells the compiler that overwriting a class object this
    // way is intended.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.Removed = removed;
    record.Id.setText(id);
    record.Host.setText(host);
    record.FileName.setText(file);
    record.Location.setText(location);
    record.FileSize = size;
    return record;
}

class ListCsvTest : public ::testing::Test {
protected:
    // Encodes the records unchecked, so tests can store ones that build would refuse, and returns
    // the path to pass to the tool.
    QString writeSites(const QList<SiteRecord>& records) const {
        const QString path = m_cwd.filePath("Quorizer.ste");
        writeFileBytes(path, SitesTool::EncodeSites(records));
        return path;
    }

    TempCwd m_cwd;
};

TEST_F(ListCsvTest, ListBuildListGivesTheSameBytes) {
    // Each record strains the CSV in its own way: a comma, doubled quotes, outer blanks, a lone
    // quote. The byte 0x80 is the euro sign in Windows-1252, so it must turn into UTF-8 and back
    // into one byte; the space after it ends the hex escape. 2147483647 is the largest size a
    // qint32 holds.
    const QString first = writeSites({
        site("a01", "h.example", "f.zip", "Stockholm, Sweden", 10, 0),
        site("a02", "g.example/dir", "x.bin", "Say \"hi\", \x80 5", 2147483647, 1),
        site("a03", "k.example", "y.bin", "  blanks around  ", 1, 0),
        site("a04", "m.example", "z.bin", "quote\" inside", 7, 0),
    });
    const ToolRun listed = runTool({"list", "--csv", first});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.err.isEmpty());

    const QString csv = m_cwd.filePath("listed.csv");
    writeFileBytes(csv, listed.out.toUtf8());
    const QString second = m_cwd.filePath("second.ste");
    const ToolRun built = runTool({"build", csv, second});
    ASSERT_EQ(built.code, 0) << built.err.toStdString();
    EXPECT_EQ(readFileBytes(second), readFileBytes(first));

    const ToolRun again = runTool({"list", "--csv", second});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out.toUtf8(), listed.out.toUtf8());
}

// Calls the writer directly because list --csv refuses records with line breaks. Rows end in CR
// LF, while a break inside a field keeps its own form.
TEST(CsvFieldTest, LineBreaksCommasAndQuotesAreQuoted) {
    const QByteArray csv = SitesTool::WriteSitesCsv({site("a01", "h.example", "f.zip", "two\r\nlines", 5, 0),
                                                     site("a02", "h.example", "f.zip", "one\nline", 5, 0)});
    EXPECT_EQ(csv, QByteArray("id,host,file,location,size,removed\r\n"
                              "a01,h.example,f.zip,\"two\r\nlines\",5,0\r\n"
                              "a02,h.example,f.zip,\"one\nline\",5,0\r\n"));
}

// A record that list --csv must refuse, with the reason expected after "cannot be built again: ".
struct Unbuildable {
    const char* name;
    SiteRecord record;
    const char* message; // after "quorizer-sites: FILE: record 1 (position 1): "
};
void PrintTo(const Unbuildable& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter, so the fixture does not inherit ::testing::Test
// twice.
class UnbuildableTest : public ListCsvTest, public ::testing::WithParamInterface<Unbuildable> {};

// A record build would refuse is named, and no CSV is printed that could not be built again.
TEST_P(UnbuildableTest, IsNamedAndNoCsvIsPrinted) {
    // The valid record comes first, which puts the bad one at position 1 and gives DuplicateId an
    // ID to clash with.
    const QString path = writeSites({site("a01", "h.example", "f.zip", "Here", 10, 0), GetParam().record});
    const ToolRun run = runTool({"list", "--csv", path});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err,
              QStringLiteral("quorizer-sites: %1: the site at position 1 cannot be built again: %2\n")
                  .arg(path, QString::fromUtf8(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(
    List, UnbuildableTest,
    ::testing::Values(Unbuildable{"BadId", site("b7", "g.example", "g.zip", "There", 1, 0),
                                  "ID \"b7\" is not \"a\" followed by two digits"},
                      Unbuildable{"DuplicateId", site("a01", "g.example", "g.zip", "There", 1, 0),
                                  "ID \"a01\" is already used at position 0"},
                      Unbuildable{"RemovedTwo", site("a02", "g.example", "g.zip", "There", 1, 2),
                                  "removed \"2\" is neither 0 nor 1"},
                      Unbuildable{"NegativeSize", site("a02", "g.example", "g.zip", "There", -3, 0),
                                  "size \"-3\" is not a whole number from 1 to 2147483647"},
                      Unbuildable{"LineBreak", site("a02", "g.example", "g.zip", "two\nlines", 1, 0),
                                  "location \"two\nlines\" contains a control character"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Build reads a quoted line break as part of its field, and refuses it there, naming the line it starts on.
TEST(BuildLineBreakTest, AQuotedLineBreakIsReadAsPartOfItsField) {
    TempCwd cwd;
    writeFileBytes(cwd.filePath("sites.csv"), "id,host,file,location,size,removed\n"
                                              "a01,h.example,f.zip,\"two\r\nlines\",5,0\n"
                                              "a02,h.example,f.zip,Here,5,0\n");
    const ToolRun run = runTool({"build", cwd.filePath("sites.csv"), cwd.filePath("Quorizer.ste")});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              QStringLiteral("quorizer-sites: %1:2: location \"two\r\nlines\" contains a control character\n")
                  .arg(cwd.filePath("sites.csv")));
}

TEST_F(ListCsvTest, EveryUnbuildableRecordIsNamed) {
    const QString path = writeSites(
        {site("x1", "h.example", "f.zip", "Here", 10, 0), site("a02", "g.example", "g.zip", "There", 0, 0)});
    const ToolRun run = runTool({"list", "--csv", path});
    EXPECT_EQ(run.code, 1);
    // One line per refused record shows that reporting does not stop at the first: "x1" is a bad
    // ID, and size 0 is below the minimum of 1.
    EXPECT_EQ(run.err.count(u'\n'), 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("position 0"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("position 1"))) << run.err.toStdString();
}

} // namespace
