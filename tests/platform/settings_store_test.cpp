// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsStore.h"

#include "data/FileSizeLimit.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks SettingsStore on a file in a temporary folder, which the fixture puts in place of the
// user's own settings file. The tests open a key, write and read values through the store, and
// compare with the file's bytes or with lines written by hand. Because the replaced path is shared
// by all stores in the process, the fixture sets it before each test body and clears it
// afterwards.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so m_file already holds its path.
    SettingsStoreTest() { SettingsStore::setFileForTest(m_file); }
    // Left set, the path would point later stores into a folder that belonged to a finished test.
    ~SettingsStoreTest() override { SettingsStore::setFileForTest({}); }

    // Writes the store's file by hand, as a user editing it would.
    void writeStore(const QByteArray& lines) { writeFileBytes(m_file, "[General]\n" + lines); }

    // Must come before m_file, which is built from it.
    TempCwd m_cwd;
    QString m_file = m_cwd.filePath("Quorizer.conf");
};

// The text a read gives, or the message of the error it raises.
template <typename Action> QString outcome(Action action) {
    // Turning the error into text lets one comparison cover both results. Exceptions of other
    // types pass through and fail the test.
    try {
        return action();
    } catch (const ERegistryException& e) {
        return e.message();
    }
}

TEST_F(SettingsStoreTest, OpeningWithoutCreatingFindsNoKeyAndCreatesNothing) {
    SettingsStore store;
    EXPECT_FALSE(store.openKey(false));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(QFileInfo::exists(m_file));

    // Created, the key's file comes with its first write or its close, never empty while it is open,
    // where another process could read it for a store without values.
    EXPECT_TRUE(store.openKey(true));
    EXPECT_FALSE(QFileInfo::exists(m_file));
    store.writeInteger(QStringLiteral("Tweak"), 3);
    EXPECT_EQ(readFileBytes(m_file), "[General]\nTweak=3\n");
    store.closeKey();
    EXPECT_TRUE(store.openKey(false));
    store.closeKey();

    // With the file gone, opening and closing without a write shows that closeKey alone creates
    // it.
    QFile::remove(m_file);
    EXPECT_TRUE(store.openKey(true));
    store.closeKey();
    EXPECT_TRUE(QFileInfo::exists(m_file));
    EXPECT_TRUE(store.openKey(false));
}

TEST_F(SettingsStoreTest, AFolderInTheFilesPlaceCannotBeOpened) {
    ASSERT_TRUE(QDir().mkdir(m_file));
    SettingsStore store;
    EXPECT_FALSE(store.openKey(false));
    EXPECT_FALSE(store.openKey(true));
}

// The texts are ones that an ini file could change: outer blanks, commas that make a list, a
// leading @ marker, escapes, quotes, and bytes such as NUL, CR and LF.
TEST_F(SettingsStoreTest, StringsKeepEveryByteAndBlank) {
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes.append(static_cast<char>(b));
    }
    // The text with a NUL is put together from two pieces because "\012" in one literal would be a
    // single octal escape, a line feed.
    const QList<QByteArray> texts = {
        allBytes,
        "Default Group                 ",
        "  leading",
        "a,b, c",
        "@Variant(1)",
        "\\x41A",
        "\"quoted\"",
        ";comment",
        "[section]",
        "key=value",
        QByteArray("\0", 1) + "12",
        "",
    };
    {
        SettingsStore store;
        ASSERT_TRUE(store.openKey(true));
        for (int i = 0; i < texts.size(); ++i) {
            store.writeString(QStringLiteral("S%1").arg(i), texts[i]);
        }
    }
    // A new store reads the values back, so they must have reached the file. The first one went
    // out of scope without closeKey, which must lose nothing.
    SettingsStore store;
    ASSERT_TRUE(store.openKey(false));
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(store.readString(QStringLiteral("S%1").arg(i)), texts[i]) << "text " << i;
    }
}

TEST_F(SettingsStoreTest, IntegersRoundTripOverTheWholeRange) {
    const QList<qint32> numbers = {0, -5, 56000, std::numeric_limits<qint32>::max(),
                                   std::numeric_limits<qint32>::min()};
    {
        SettingsStore store;
        ASSERT_TRUE(store.openKey(true));
        for (int i = 0; i < numbers.size(); ++i) {
            store.writeInteger(QStringLiteral("I%1").arg(i), numbers[i]);
        }
    }
    SettingsStore store;
    ASSERT_TRUE(store.openKey(false));
    for (int i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(store.readInteger(QStringLiteral("I%1").arg(i)), numbers[i]);
    }
}

struct StoredValue {
    const char* name;
    const char* line; // the value line of the file, or empty for a missing value
    const char* integerResult;
    const char* stringResult;
};

// Derives from the fixture so that the hand-written file is the one the store opens.
class StoredValueTest : public SettingsStoreTest, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(StoredValueTest, ReadsAsTheRegistryWould) {
    // For the missing value this leaves an empty line under [General], so the file still exists
    // and openKey(false) succeeds.
    writeStore(QByteArray(GetParam().line) + '\n');
    SettingsStore store;
    ASSERT_TRUE(store.openKey(false));
    const QString name = QStringLiteral("Value");
    EXPECT_EQ(outcome([&] { return QString::number(store.readInteger(name)); }),
              QString::fromUtf8(GetParam().integerResult));
    EXPECT_EQ(outcome([&] { return QString::fromLatin1(store.readString(name)); }),
              QString::fromUtf8(GetParam().stringResult));
}

// A missing value and one of the wrong type raise different messages when read as an integer,
// while a missing string simply reads as empty. "Value=" is present, so as an integer it is a
// wrong type, not missing. 99999999999 is beyond the qint32 maximum of 2147483647 and is refused,
// not cut down. An unquoted comma makes a list, which neither read accepts.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    ::testing::Values(
        StoredValue{"Missing", "", "Failed to get data for 'Value'", ""},
        StoredValue{"Integer", "Value=56000", "56000", "56000"},
        StoredValue{"Negative", "Value=-5", "-5", "-5"},
        StoredValue{"Word", "Value=fast", "Invalid data type for 'Value'", "fast"},
        StoredValue{"Empty", "Value=", "Invalid data type for 'Value'", ""},
        StoredValue{"Fraction", "Value=12.5", "Invalid data type for 'Value'", "12.5"},
        StoredValue{"TooLarge", "Value=99999999999", "Invalid data type for 'Value'", "99999999999"},
        StoredValue{"List", "Value=a, b", "Invalid data type for 'Value'", "Invalid data type for 'Value'"},
        StoredValue{"ByteArray", "Value=@ByteArray(xy)", "Invalid data type for 'Value'",
                    "Invalid data type for 'Value'"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SettingsStoreTest, JunkLinesDoNotHideTheValues) {
    // Junk stands before the section and inside it, so the reader has to get past both kinds to
    // reach Tweak.
    writeFileBytes(m_file, "junk without equals\n\x01\xff\n[General]\nmore junk\nTweak=3\n");
    SettingsStore store;
    ASSERT_TRUE(store.openKey(false));
    EXPECT_EQ(store.readInteger(QStringLiteral("Tweak")), 3);
}

TEST_F(SettingsStoreTest, AFailedWriteNamesTheValueAndKeepsTheOldFile) {
    writeStore("Tweak=3\n");
    const QByteArray before = readFileBytes(m_file);
    SettingsStore store;
    // Opened before the limit applies, so that the failure comes from the write alone.
    ASSERT_TRUE(store.openKey(true));
    {
        FileSizeLimit full(8); // smaller than any store file
        EXPECT_EQ(outcome([&] {
                      store.writeString(QStringLiteral("ProxyAddress"), QByteArray(200, 'p'));
                      // Reached only if no error was raised; the comparison then fails and shows
                      // this text.
                      return QStringLiteral("(written)");
                  }),
                  QStringLiteral("Failed to set data for 'ProxyAddress'"));
    }
    EXPECT_EQ(readFileBytes(m_file), before);
}

// A plain TEST, since the fixture would redirect the location being checked.
TEST(SettingsStoreLocation, IsQuorizerConfInTheUsersConfigFolder) {
    SettingsStore::setFileForTest({});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_FALSE(folder.isEmpty());
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(SettingsStore::location().toStdString(),
              QDir(folder).filePath(QStringLiteral("Quorizer/Quorizer.conf")).toStdString());
}

} // namespace
