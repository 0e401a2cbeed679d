// SPDX-License-Identifier: GPL-3.0-or-later
// The files of the working folder when the folder's name is not UTF-8.

#include "data/GroupList.h"
#include "data/SiteTable.h"
#include "data/SpeedList.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"
#include "support/NonUtf8Folder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class NonUtf8FolderTest : public ::testing::Test {
protected:
    // LoadSites fills a global table, which would otherwise carry the site a07 into later tests.
    ~NonUtf8FolderTest() override { ResetSiteTableForTest(); }

    NonUtf8Cwd m_cwd;
};

TEST_F(NonUtf8FolderTest, TheGroupsFileIsCreatedAtTheFirstStartAndSavedAgain) {
    GroupList groups;
    ASSERT_NO_THROW(groups.LoadGroups(GroupDefault::Start));
    // Loading with Start writes the file at once, before any call of SaveGroups.
    EXPECT_EQ(NonUtf8Cwd::read("Quorizer.gop"), "Default Group                 a01\r\n");

    groups.AddGroup("Europe");
    ASSERT_NO_THROW(groups.SaveGroups());
    GroupList again;
    again.LoadGroups(GroupDefault::None);
    EXPECT_EQ(again.lines(), groups.lines());
    // Names are compared as bytes, and the single entry shows that the save left no temporary file
    // behind.
    EXPECT_EQ(NonUtf8Cwd::entries(m_cwd.path()), QList<QByteArray>{"Quorizer.gop"});
}

TEST_F(NonUtf8FolderTest, TheSpeedsFileLiesInTheFolderUnderItsOwnBytes) {
    // The path is held as a Qt string, which cannot hold bytes that are not UTF-8 directly.
    // Encoding it must give back exactly the bytes of the folder's name, or the file would be
    // looked for elsewhere.
    EXPECT_EQ(NativeFile::encodeName(SpeedsFilePath()), m_cwd.path() + "/Quorizer.ini");

    // The six default speeds take the keys Speed0 to Speed5, so the appended one becomes Speed6.
    QList<QByteArray> speeds = DefaultSpeeds();
    speeds.append("256000");
    ASSERT_NO_THROW(SaveSpeeds(speeds));
    EXPECT_EQ(NonUtf8Cwd::read("Quorizer.ini"),
              "[ConnectionSpeeds]\r\nSpeed0=Auto Detect\r\nSpeed1=28800\r\nSpeed2=33600\r\nSpeed3=56000\r\n"
              "Speed4=64000\r\nSpeed5=128000\r\nSpeed6=256000\r\n");
    EXPECT_EQ(LoadSpeeds(), speeds);
}

TEST_F(NonUtf8FolderTest, TheSitesFileIsRead) {
    SiteRecord site = BuiltInSite();
    site.Id.setText("a07");
    site.FileSize = 1234;
    FILE* file = std::fopen(SitesFileName, "wb");
    ASSERT_NE(file, nullptr);
    // The sites file holds the records as they lie in memory, so its format follows the layout of
    // SiteRecord.
    ASSERT_EQ(std::fwrite(&site, sizeof site, 1, file), 1u);
    // Closing writes out the buffered bytes; LoadSites could otherwise find the file still empty.
    std::fclose(file);

    ASSERT_NO_THROW(LoadSites());
    EXPECT_EQ(SiteTable.Count, 1);
    EXPECT_EQ(SiteFileSize("a07"), 1234);
}

} // namespace
