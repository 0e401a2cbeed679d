// SPDX-License-Identifier: GPL-3.0-or-later
// A replace puts the new file on the disk before it takes the old one's name: otherwise a crash just
// after the rename can leave an empty file under the name. The program's calls to fsync, fdatasync and
// rename are seen here through the linker's --wrap (see tests/CMakeLists.txt).

#include "platform/NativeFile.h"
#include "support/TempDir.h"

#include <QList>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <sys/stat.h>

namespace {

struct Call {
    QByteArray what; // "sync" or "rename"
    ino_t inode = 0; // of the file synced, or the one renamed
};

std::atomic<bool> recording{false};
std::mutex callsMutex;
QList<Call> calls;

void record(const char* what, ino_t inode) {
    if (!recording)
        return;
    const std::lock_guard<std::mutex> lock(callsMutex);
    calls.append({what, inode});
}

ino_t inodeOf(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

} // namespace

extern "C" {
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
    record("sync", inodeOf(fd));
    return __real_fsync(fd);
}
int __wrap_fdatasync(int fd) {
    record("sync", inodeOf(fd));
    return __real_fdatasync(fd);
}
int __wrap_rename(const char* from, const char* to) {
    struct stat info;
    record("rename", ::stat(from, &info) == 0 ? info.st_ino : 0);
    return __real_rename(from, to);
}
}

namespace {

TEST(ReplaceOrder, TheNewFileIsSyncedBeforeItIsRenamedOverTheOld) {
    TempCwd cwd;
    const QString file = cwd.filePath(QStringLiteral("x.txt"));
    writeFileBytes(file, "old");
    calls.clear();
    recording = true;
    const bool replaced = NativeFile::replace(file, "new");
    recording = false;
    ASSERT_TRUE(replaced);
    ASSERT_EQ(readFileBytes(file), "new");
    struct stat info;
    ASSERT_EQ(::stat(NativeFile::encodeName(file).constData(), &info), 0);

    qsizetype synced = -1, renamed = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].inode != info.st_ino)
            continue;
        if (calls[i].what == "sync" && synced < 0)
            synced = i;
        if (calls[i].what == "rename" && renamed < 0)
            renamed = i;
    }
    ASSERT_GE(renamed, 0) << "the new file was not renamed into place";
    ASSERT_GE(synced, 0) << "the new file was never synced";
    EXPECT_LT(synced, renamed) << "synced only after the rename";
}

} // namespace
