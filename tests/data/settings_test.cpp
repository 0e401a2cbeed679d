// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Settings.h"

#include "data/FileSizeLimit.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

// Runs LoadSettings, SaveSettings and KeepSettings on the global Settings and an INI file in a
// temporary folder. A test fills either the file or the global, makes the call, and then compares
// the global, the file's text as read by a separate QSettings, or both. The fixture redirects the
// store and resets the global around each test, which has to happen before the first load or save.
// Later tests look at how the file is written: what a failed write leaves behind, when the file is
// replaced, and the lock beside it.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        SettingsStore::setFileForTest(m_file);
        Settings = TSettings{};
    }
    // Settings is global and the redirection static, so either would otherwise carry over into the
    // next test.
    ~SettingsTest() override {
        SettingsStore::setFileForTest({});
        Settings = TSettings{};
    }

    // QSettings keeps keys that have no group in the section [General], which is why stored() can
    // ask for them by their bare names.
    void writeStore(const QByteArray& lines) { writeFileBytes(m_file, "[General]\n" + lines); }

    // The stored text of a value, read past our store.
    QString stored(const char* name) const {
        return QSettings(m_file, QSettings::IniFormat).value(QString::fromLatin1(name)).toString();
    }

    TempCwd m_cwd;
    // Must stay below m_cwd: members are initialised in the order of their declaration, and this
    // path is built from that folder.
    QString m_file = m_cwd.filePath("Quorizer.conf");
};

void expectDefaults(const TSettings& s) {
    EXPECT_EQ(s.UseProxy, 0);
    EXPECT_EQ(s.ProxyAddress, "");
    EXPECT_EQ(s.ProxyPort, 0);
    // The trailing blanks are part of the value and have to survive the store.
    EXPECT_EQ(s.Group, "Default Group                 ");
    EXPECT_EQ(s.ConnectSpeed, 56000);
    EXPECT_EQ(s.AutoDetect, 1);
    EXPECT_EQ(s.Tweak, 0);
    // Zero means automatic here, as EffectiveConnections shows further down.
    EXPECT_EQ(s.Connections, 0);
    // Automatic is -1 here because 0 is a choice of its own: no time limit.
    EXPECT_EQ(s.MaxSeconds, -1);
    EXPECT_EQ(s.MeasureLatency, 1);
}

TEST_F(SettingsTest, FirstStartCreatesTheKeyWithTheDefaults) {
    Settings.Tweak = 4; // whatever was in memory is replaced by the defaults
    // False says that there was no store to load; the defaults are then in memory and in the new
    // file.
    EXPECT_FALSE(LoadSettings());
    expectDefaults(Settings);
    ASSERT_TRUE(QFileInfo::exists(m_file));
    // All ten values must be in the new file, the empty address included, so that the next load
    // finds a complete store.
    const QList<std::pair<const char*, const char*>> values = {{"UseProxy", "0"},
                                                               {"ProxyPort", "0"},
                                                               {"ProxyAddress", ""},
                                                               {"Group", "Default Group                 "},
                                                               {"ConnectSpeed", "56000"},
                                                               {"AutoDetect", "1"},
                                                               {"Tweak", "0"},
                                                               {"Connections", "0"},
                                                               {"MaxSeconds", "-1"},
                                                               {"MeasureLatency", "1"}};
    for (const auto& [name, text] : values) {
        EXPECT_EQ(stored(name).toStdString(), text) << name;
    }

    Settings = TSettings{};
    // A value other than the default, so that the check after the load fails if Tweak is not read
    // again.
    Settings.Tweak = 4;
    EXPECT_TRUE(LoadSettings());
    expectDefaults(Settings);
}

TEST_F(SettingsTest, SavedValuesComeBackByteForByte) {
    Settings.UseProxy = 1;
    // The byte e9 followed by a blank is not valid UTF-8, and the blank at the end would be lost
    // if the text were trimmed.
    Settings.ProxyAddress = "proxy.example\xe9 ";
    Settings.ProxyPort = 8080;
    // An unquoted comma makes QSettings read a list, and leading blanks are dropped unless the
    // text is quoted, so this value needs both kept by the store.
    Settings.Group = "  Europe\x80\xff, west          ";
    Settings.ConnectSpeed = -1;
    Settings.AutoDetect = 0;
    Settings.Tweak = -5;
    Settings.Connections = 4;
    Settings.MaxSeconds = 30;
    Settings.MeasureLatency = 0;
    const TSettings saved = Settings;
    ASSERT_TRUE(SaveSettings());

    // Clears the global so that the values compared below can only come from the file.
    Settings = TSettings{};
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.UseProxy, saved.UseProxy);
    EXPECT_EQ(Settings.ProxyAddress, saved.ProxyAddress);
    EXPECT_EQ(Settings.ProxyPort, saved.ProxyPort);
    EXPECT_EQ(Settings.Group, saved.Group);
    EXPECT_EQ(Settings.ConnectSpeed, saved.ConnectSpeed);
    EXPECT_EQ(Settings.AutoDetect, saved.AutoDetect);
    EXPECT_EQ(Settings.Tweak, saved.Tweak);
    EXPECT_EQ(Settings.Connections, 4);
    EXPECT_EQ(Settings.MaxSeconds, 30);
    EXPECT_EQ(Settings.MeasureLatency, 0);
}

struct StoredCase {
    const char* name;
    // Goes under the [General] header that writeStore adds.
    QByteArray lines;
    const char* error; // empty: loads
    // What Settings holds afterwards, also when the load raised: values read before the bad one
    // stay, those after it keep their defaults.
    TSettings expected;
};

// Starts from the defaults, so a case names only what differs. Lambdas without captures convert to
// the plain function pointer.
TSettings with(void (*change)(TSettings&)) {
    TSettings s;
    change(s);
    return s;
}

class StoredSettingsTest : public SettingsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettingsTest, LoadsWhatIsThereAndStopsAtABadInteger) {
    writeStore(GetParam().lines);
    // The load must reset the global before it reads. In MissingFirstInteger it stops at UseProxy,
    // yet Tweak is expected to be 0, neither this 4 nor the 2 in the file.
    Settings.Tweak = 4;
    QString error;
    try {
        // Checked only if nothing was raised; a case that expects an error but gets none fails at
        // the comparison of the texts below.
        EXPECT_TRUE(LoadSettings());
    } catch (const ERegistryException& e) {
        error = e.message();
    }
    EXPECT_EQ(error.toStdString(), GetParam().error);
    const TSettings& want = GetParam().expected;
    EXPECT_EQ(Settings.UseProxy, want.UseProxy);
    EXPECT_EQ(Settings.ProxyAddress, want.ProxyAddress);
    EXPECT_EQ(Settings.ProxyPort, want.ProxyPort);
    EXPECT_EQ(Settings.Group, want.Group);
    EXPECT_EQ(Settings.ConnectSpeed, want.ConnectSpeed);
    EXPECT_EQ(Settings.AutoDetect, want.AutoDetect);
    EXPECT_EQ(Settings.Tweak, want.Tweak);
    EXPECT_EQ(Settings.Connections, want.Connections);
    EXPECT_EQ(Settings.MaxSeconds, want.MaxSeconds);
    EXPECT_EQ(Settings.MeasureLatency, want.MeasureLatency);
}

// Ends with a line break so that cases can append lines of their own.
constexpr char kAllIntegers[] = "UseProxy=1\nProxyPort=80\nConnectSpeed=33600\nAutoDetect=0\nTweak=2\n";

// The expected values after an error show the reading order: ProxyPort, Group, ConnectSpeed,
// AutoDetect, Tweak, then Connections. A missing Group reads as empty and is turned into the
// default only at the end, so a load that stops later leaves it empty, while one that stops at
// Group itself keeps the default. "a, b" fails because QSettings splits it at the comma into a
// list.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoredSettingsTest,
    ::testing::Values(
        StoredCase{
            "EmptyGroupBecomesTheDefault", QByteArray(kAllIntegers) + "Group=\n", "", with([](TSettings& s) {
                // Group is not set here, so the padded default is expected in place of the empty
                // text in the file.
                s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0, s.Tweak = 2;
            })},
        StoredCase{"UnpaddedGroupIsKept", QByteArray(kAllIntegers) + "Group=Default Group\nProxyAddress=p\n",
                   "", with([](TSettings& s) {
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0,
                       s.Tweak = 2;
                       // Only an empty Group is replaced; a shorter one is neither padded nor
                       // refused.
                       s.Group = "Default Group", s.ProxyAddress = "p";
                   })},
        StoredCase{"TenGigabitConnectSpeed",
                   "UseProxy=1\nProxyPort=80\nConnectSpeed=10000000000\nAutoDetect=0\nTweak=2\n", "",
                   with([](TSettings& s) {
                       // More than 32 bits can hold, so the value has to be read as 64 bits.
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 10'000'000'000, s.AutoDetect = 0,
                       s.Tweak = 2;
                   })},
        StoredCase{"ConnectSpeedBeyond64Bits",
                   "UseProxy=1\nProxyPort=80\nConnectSpeed=99999999999999999999\nAutoDetect=0\nTweak=2\n",
                   "Invalid data type for 'ConnectSpeed'",
                   with([](TSettings& s) { s.UseProxy = 1, s.ProxyPort = 80, s.Group = ""; })},
        // A store written before the measurement settings existed gets their defaults, and no error.
        StoredCase{"WithoutTheMeasurementSettings", QByteArray(kAllIntegers), "", with([](TSettings& s) {
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0,
                       s.Tweak = 2;
                   })},
        StoredCase{"MeasurementSettings",
                   QByteArray(kAllIntegers) + "Connections=16\nMaxSeconds=0\nMeasureLatency=0\n", "",
                   with([](TSettings& s) {
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0,
                       s.Tweak = 2;
                       // A stored 0 for MaxSeconds must not be taken for a missing value, which
                       // would give -1.
                       s.Connections = 16, s.MaxSeconds = 0, s.MeasureLatency = 0;
                   })},
        StoredCase{"MistypedConnections", QByteArray(kAllIntegers) + "Connections=many\n",
                   "Invalid data type for 'Connections'", with([](TSettings& s) {
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0,
                       s.Tweak = 2;
                       s.Group = ""; // the padding step comes after the last value
                   })},
        StoredCase{"MissingFirstInteger", "Tweak=2\n", "Failed to get data for 'UseProxy'", TSettings{}},
        StoredCase{
            "MistypedConnectSpeed",
            "UseProxy=1\nProxyAddress=p\nProxyPort=80\nGroup=\nConnectSpeed=fast\nAutoDetect=0\nTweak=2\n",
            "Invalid data type for 'ConnectSpeed'",
            with([](TSettings& s) { s.UseProxy = 1, s.ProxyAddress = "p", s.ProxyPort = 80, s.Group = ""; })},
        StoredCase{"MissingTweak", "UseProxy=1\nProxyPort=80\nConnectSpeed=33600\nAutoDetect=0\n",
                   "Failed to get data for 'Tweak'", with([](TSettings& s) {
                       // Everything before Tweak has been read by the time it is found missing, so
                       // those values stay.
                       s.UseProxy = 1, s.ProxyPort = 80, s.ConnectSpeed = 33600, s.AutoDetect = 0,
                       s.Group = "";
                   })},
        StoredCase{"GroupThatIsAList", QByteArray(kAllIntegers) + "Group=a, b\n",
                   "Invalid data type for 'Group'",
                   with([](TSettings& s) { s.UseProxy = 1, s.ProxyPort = 80; })}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Automatic is one download of the whole file below 20 Mbit/s, eight connections for 15 s from there up;
// a choice of the user's holds at every speed.
TEST(EffectiveMeasurement, FollowsTheConnectSpeedUnlessChosen) {
    // 19'999'999 and 20'000'000 stand on either side of the limit. The pair 1 and 0 at 500'000'000
    // shows that a choice equal to the slow-line result is still a choice and does not become 8
    // and 15.
    struct {
        qint64 speed;
        qint32 connections, maxSeconds; // as stored
        qint32 usedConnections, usedSeconds;
    } const cases[] = {
        {56000, 0, -1, 1, 0},          {19'999'999, 0, -1, 1, 0}, {20'000'000, 0, -1, 8, 15},
        {500'000'000, 0, -1, 8, 15},   {56000, 4, 20, 4, 20},     {500'000'000, 1, 0, 1, 0},
        {500'000'000, 16, 30, 16, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.connections << " " << c.maxSeconds);
        // A local object, so neither the global nor a store takes part.
        TSettings s;
        s.ConnectSpeed = c.speed;
        s.Connections = c.connections;
        s.MaxSeconds = c.maxSeconds;
        EXPECT_EQ(EffectiveConnections(s), c.usedConnections);
        EXPECT_EQ(EffectiveMaxSeconds(s), c.usedSeconds);
    }
}

// Speeds beyond 32 bits are stored as their decimal text and come back whole; the others as before.
class SavedSpeedTest : public SettingsTest, public ::testing::WithParamInterface<qint64> {};

TEST_P(SavedSpeedTest, ComesBackWholeAndIsStoredAsDecimalText) {
    Settings.ConnectSpeed = GetParam();
    ASSERT_TRUE(SaveSettings());
    // Checks the text in the file as well, since a load could undo a wrong format that the save
    // had used.
    EXPECT_EQ(stored("ConnectSpeed").toStdString(), std::to_string(GetParam()));
    Settings = TSettings{};
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.ConnectSpeed, GetParam());
    EXPECT_EQ(Settings.Tweak, 0) << "the values after it are read too";
}

// The values lie on both sides of the 32-bit limits. Cut to 32 bits, 4'294'967'296 would become 0
// and 10'000'000'000 would become 1'410'065'408, so a lost upper half shows at once.
INSTANTIATE_TEST_SUITE_P(Speeds, SavedSpeedTest,
                         ::testing::Values(56000, -1, 2'147'483'647, -2'147'483'648LL, 2'147'483'648LL,
                                           4'294'967'296LL, 2'500'000'000LL, 10'000'000'000LL,
                                           1'000'000'000'000LL));

TEST_F(SettingsTest, AStoreThatCannotBeOpenedKeepsTheDefaultsAndSavesNothing) {
    // A folder under the store's name cannot be opened as a file, whatever the user's rights.
    ASSERT_TRUE(QDir().mkdir(m_file));
    Settings.Tweak = 4;
    EXPECT_FALSE(LoadSettings());
    expectDefaults(Settings);
    // A store that cannot be opened is reported by false; the exception is for a store that opens
    // but cannot be written, as in the next test.
    EXPECT_FALSE(SaveSettings());
    EXPECT_TRUE(QFileInfo(m_file).isDir());
}

TEST_F(SettingsTest, AFailedSaveRaisesAndKeepsTheOldStore) {
    writeStore("UseProxy=0\n");
    const QByteArray before = readFileBytes(m_file);
    Settings.ProxyAddress = QByteArray(200, 'p');
    try {
        // Lives only inside the try block, so it is destroyed before the handler runs and before
        // the file is read again.
        FileSizeLimit full(8); // smaller than any store file
        SaveSettings();
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        // The error names UseProxy although the long value is ProxyAddress: the write fails as a
        // whole, not at the value that made it long.
        EXPECT_EQ(e.message().toStdString(), "Failed to set data for 'UseProxy'");
    }
    EXPECT_EQ(readFileBytes(m_file), before);
}

// Lines the store cannot parse do not make a save that went through look failed, nor hide one that did not.
TEST_F(SettingsTest, JunkLinesInTheStoreDoNotMakeASaveFail) {
    // One line opens a section without closing it and the other has no equals sign, so parsing the
    // store gives an error of its own beside any error from writing.
    writeStore("UseProxy=0\n[Broken\nnote\n");
    Settings.Tweak = -2;
    Settings.ProxyAddress = "proxy.example";
    EXPECT_TRUE(SaveSettings());
    // Read from the file itself, so that the true from SaveSettings is not taken on its word.
    EXPECT_EQ(stored("Tweak"), "-2");
    EXPECT_EQ(stored("ProxyAddress"), "proxy.example");
    Settings = TSettings{};
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.Tweak, -2);
}

TEST_F(SettingsTest, JunkLinesInTheStoreStillLetAFailedSaveRaise) {
    // The same junk as above, now with a write that does fail: the parse error must not be
    // mistaken for it, nor cover it up.
    writeStore("UseProxy=0\n[Broken\nnote\n");
    const QByteArray before = readFileBytes(m_file);
    Settings.ProxyAddress = QByteArray(200, 'p');
    try {
        FileSizeLimit full(8);
        SaveSettings();
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message().toStdString(), "Failed to set data for 'UseProxy'");
    }
    EXPECT_EQ(readFileBytes(m_file), before);
}

} // namespace

namespace {

struct FileIdentity {
    // Tells a replaced file from one rewritten in place, which would keep its inode and change
    // only the time.
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& file) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        // Inode 0 stands for a file that could not be examined; two such results compare equal, so
        // a caller has to rule it out first.
        return {};
    }
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes before
    // the multiplication so that it is done in 64 bits.
    return {info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

// A kept change is written at once as a new file renamed over the old one (never the old file cut and
// rewritten, which a crash could leave empty); with nothing changed nothing is written.
TEST_F(SettingsTest, KeepWritesAChangeAtOnceAsAWholeNewFileAndNothingElse) {
    ASSERT_FALSE(LoadSettings());
    const FileIdentity created = identityOf(m_file);
    // Without this, a missing file would make the comparisons below pass for nothing.
    ASSERT_NE(created.inode, 0u);

    // True means that the store is up to date, not that something was written.
    EXPECT_TRUE(KeepSettings());
    EXPECT_EQ(identityOf(m_file), created) << "rewritten without a change";

    Settings.Group = "Other Group                   ";
    Settings.ConnectSpeed = 100000000;
    EXPECT_TRUE(KeepSettings());
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(identityOf(m_file).inode, created.inode) << "not replaced by a new file";
    EXPECT_EQ(stored("Group"), QStringLiteral("Other Group                   "));
    EXPECT_EQ(stored("ConnectSpeed"), QStringLiteral("100000000"));
    // A value that did not change is in the new file too, as the store is written whole and not
    // only where it differs.
    EXPECT_EQ(stored("Tweak"), QStringLiteral("0"));

    // Another process reading now sees it; a later start of this one too.
    Settings = TSettings{};
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(Settings.ConnectSpeed, 100000000);
    const FileIdentity kept = identityOf(m_file);
    // Values that came from a load count as kept, so nothing is written here either.
    EXPECT_TRUE(KeepSettings());
    EXPECT_EQ(identityOf(m_file), kept);
}

// The store is made by its first write, whole: no empty file stands under its name in between, and the
// lock beside it is what first runs at once wait on.
TEST_F(SettingsTest, TheFirstStartMakesTheStoreWholeBesideItsLock) {
    {
        // Taking the lock must not create the store. The block ends the lock's life before
        // LoadSettings runs.
        const SettingsLock lock;
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(QFileInfo::exists(m_file));
    }
    EXPECT_FALSE(LoadSettings());
    // The lock file stays beside the store after the load is done.
    EXPECT_TRUE(QFileInfo::exists(m_file + QStringLiteral(".flock")));
    // The first and a late value are both there, as a store written whole requires.
    EXPECT_EQ(stored("UseProxy"), QStringLiteral("0"));
    EXPECT_EQ(stored("MaxSeconds"), QStringLiteral("-1"));
}
