// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsStore.h"

#include "data/FileSizeLimit.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Tests how SettingsStore groups writes: after holdWrites the values stay out of the store file
// until commitWrites, and closeKey ends the hold. The fixture points the store at a file in a
// temporary folder, and the tests compare that file's bytes before and after a step to see whether
// a write got through. A key has to be open before writes are held.
class SettingsStoreHoldTest : public ::testing::Test {
protected:
    SettingsStoreHoldTest() {
        SettingsStore::setFileForTest(m_file);
        writeFileBytes(m_file, "[General]\nTweak=3\n");
    }
    // This body runs before the members are destroyed, so the store stops using the file while its
    // folder still exists.
    ~SettingsStoreHoldTest() override { SettingsStore::setFileForTest({}); }

    TempCwd m_cwd;
    QString m_file = m_cwd.filePath("Quorizer.conf");
};

TEST_F(SettingsStoreHoldTest, HeldWritesReachTheStoreTogetherAtTheCommit) {
    const QByteArray before = readFileBytes(m_file);
    SettingsStore store;
    ASSERT_TRUE(store.openKey(true));
    store.holdWrites();
    store.writeInteger(QStringLiteral("Tweak"), -4);
    store.writeString(QStringLiteral("Group"), "Mine  ");
    EXPECT_EQ(readFileBytes(m_file), before);

    store.commitWrites();
    store.closeKey();
    ASSERT_TRUE(store.openKey(false));
    EXPECT_EQ(store.readInteger(QStringLiteral("Tweak")), -4);
    EXPECT_EQ(store.readString(QStringLiteral("Group")), QByteArray("Mine  "));

    // After the commit each write goes through on its own again.
    store.writeInteger(QStringLiteral("Tweak"), 5);
    // The first store is still open and has not committed again, so a second one can read 5 only
    // if the write went through at once.
    SettingsStore other;
    ASSERT_TRUE(other.openKey(false));
    EXPECT_EQ(other.readInteger(QStringLiteral("Tweak")), 5);
}

TEST_F(SettingsStoreHoldTest, AFailedCommitNamesTheFirstHeldValueAndKeepsTheOldFile) {
    const QByteArray before = readFileBytes(m_file);
    SettingsStore store;
    ASSERT_TRUE(store.openKey(true));
    store.holdWrites();
    FileSizeLimit full(8); // smaller than any store file
    // Held first, so the error must name this value and not ProxyPort. Both writes stand outside
    // the try block: the failure may come only from the commit.
    store.writeString(QStringLiteral("ProxyAddress"), QByteArray(200, 'p'));
    store.writeInteger(QStringLiteral("ProxyPort"), 8080);
    try {
        store.commitWrites();
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message().toStdString(), "Failed to set data for 'ProxyAddress'");
    }
    EXPECT_EQ(readFileBytes(m_file), before);
}

TEST_F(SettingsStoreHoldTest, ClosingTheKeyEndsAHold) {
    SettingsStore store;
    ASSERT_TRUE(store.openKey(true));
    store.holdWrites();
    store.closeKey();
    ASSERT_TRUE(store.openKey(true));
    // Taken after the key is reopened, so that only the write below can account for a difference.
    const QByteArray before = readFileBytes(m_file);
    store.writeInteger(QStringLiteral("Tweak"), 1);
    EXPECT_NE(readFileBytes(m_file), before);
}

} // namespace
