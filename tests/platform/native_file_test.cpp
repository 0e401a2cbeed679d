// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativeFile.h"

#include "data/FileSizeLimit.h"
#include "support/NonUtf8Folder.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks NativeFile against the real file system: names go from raw bytes to QString and back, and
// files are then made, replaced and read under those names. Set-up and verification mostly go
// through system calls and the support helpers, so a mistake in NativeFile cannot hide itself by
// being made twice. Tests that touch files first enter a temporary folder, because several of them
// use relative names.
struct NameCase {
    const char* name;
    QByteArray bytes;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of a dump of the
// struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class NameTest : public ::testing::TestWithParam<NameCase> {};

// Whatever bytes the system gives, they go back to it unchanged; valid UTF-8 reads as Qt reads it.
TEST_P(NameTest, BytesComeBackUnchanged) {
    const QByteArray& bytes = GetParam().bytes;
    const QString name = NativeFile::decodeName(bytes);
    EXPECT_EQ(NativeFile::encodeName(name), bytes);
    if (QUtf8StringView(bytes).isValidUtf8()) {
        EXPECT_EQ(name, QFile::decodeName(bytes));
    } else {
        // Keeps the cases meaningful: Qt turns the lone byte E9 into U+FFFD, which encodes as EF
        // BF BD, so the name is lost. A case that Qt kept would prove nothing about NativeFile.
        EXPECT_NE(QFile::encodeName(QFile::decodeName(bytes)), bytes) << "Qt keeps these bytes after all";
    }
    // A slash makes the bytes a path, such as one under /tmp, that could lie outside the temporary
    // folder.
    if (bytes.contains('/'))
        return;
    // A file of that name is found by the decoded name.
    TempCwd cwd;
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "here", 4), 4);
    ::close(fd);
    EXPECT_TRUE(NativeFile::exists(name));
    EXPECT_EQ(NativeFile::readAll(name).value_or("none"), "here");
}

// The overlong cases spell '/' (2F) in two, three or four bytes, as C0 AF does, so a lenient
// decoder would invent a folder separator. EscapeLookalike holds a lone E9 next to the bytes for
// U+DCE9: a decoder that used that code unit for the lone byte must still keep the two apart.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{"Ascii", "/tmp/Quorizer.log"}, NameCase{"Utf8", "/tmp/caf\xc3\xa9/x"},
                      NameCase{"Latin1Byte", "/tmp/caf\xe9/Quorizer.ini"},
                      NameCase{"HighBytesOnly", "\xff\xfe\x80"}, NameCase{"Overlong", "a\xc0\xaf"},
                      NameCase{"OverlongThreeBytes", "a\xe0\x80\xaf"},
                      NameCase{"OverlongFourBytes", "a\xf0\x80\x80\xaf"},
                      NameCase{"EncodedSurrogate", "a\xed\xa0\x80z"}, NameCase{"CutSequence", "a\xe2\x82"},
                      NameCase{"FourBytes", "\xf0\x9f\x98\x80 and \xe9"},
                      NameCase{"EscapeLookalike", "\xed\xb3\xa9 is U+DCE9 spelt in UTF-8 \xe9"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(NativeFileTest, AFolderWhoseNameIsNotUtf8CanBeWorkedIn) {
    NonUtf8Cwd cwd;
    const QString folder = NativeFile::currentPath();
    EXPECT_EQ(NativeFile::encodeName(folder), cwd.path());
    EXPECT_TRUE(NativeFile::isDir(folder));
    EXPECT_TRUE(NativeFile::isWritableFolder(folder));

    const QString file = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(NativeFile::replace(file, "first"));
    // The second call covers overwriting, the first one creating.
    ASSERT_TRUE(NativeFile::replace(file, "second"));
    EXPECT_EQ(NonUtf8Cwd::read(cwd.path() + "/notes.txt"), "second");
    EXPECT_EQ(NativeFile::readAll(file).value_or("none"), "second");
    EXPECT_TRUE(NativeFile::exists(file));

    ASSERT_TRUE(NativeFile::makePath(folder + QStringLiteral("/a/b")));
    EXPECT_TRUE(NativeFile::isDir(folder + QStringLiteral("/a/b")));
    EXPECT_EQ(NonUtf8Cwd::entries(cwd.path()), (QList<QByteArray>{"a", "notes.txt"}));
}

TEST(NativeFileTest, AFailedReplaceKeepsTheOldFileAndLeavesNothingBeside) {
    TempCwd cwd;
    const QString file = cwd.filePath("x.txt");
    writeFileBytes(file, "old");
    {
        FileSizeLimit full(8);
        EXPECT_FALSE(NativeFile::replace(file, QByteArray(100, 'n')));
        // The cause must survive whatever clean-up replace does after the write fails.
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(readFileBytes(file), "old");
    EXPECT_EQ(NonUtf8Cwd::entries("."), QList<QByteArray>{"x.txt"});
}

TEST(NativeFileTest, ReplaceFollowsALinkAndKeepsPermissions) {
    TempCwd cwd;
    writeFileBytes(cwd.filePath("target"), "old");
    ASSERT_EQ(::chmod("target", 0640), 0);
    ASSERT_EQ(::symlink("target", "link"), 0);
    ASSERT_TRUE(NativeFile::replace(cwd.filePath("link"), "new"));
    struct stat info;
    // lstat looks at the link itself; the later stat looks at the file.
    ASSERT_EQ(::lstat("link", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFileBytes(cwd.filePath("target")), "new");
    ASSERT_EQ(::stat("target", &info), 0);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(NativeFileTest, AMissingFileReadsAsNothing) {
    TempCwd cwd;
    EXPECT_FALSE(NativeFile::readAll(cwd.filePath("none")).has_value());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(NativeFile::exists(cwd.filePath("none")));
}

} // namespace
