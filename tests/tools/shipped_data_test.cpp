// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped sites, groups and speeds files as the build made them, read by the program's own loaders.

#include "data/GroupList.h"
#include "data/SiteTable.h"
#include "data/SpeedList.h"
#include "measure/Performance.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The top speed in bits per second a group is meant for, as its name gives it: "Up to 25 Mbit/s - ...",
// "Gigabit - ...". The Default Group, the five-continent journey with 100 MB files, suits lines up to
// 50 Mbit/s.
std::optional<double> TopSpeed(const QString& name) {
    if (name == QLatin1String("Default Group"))
        return 50e6;
    static const QRegularExpression upTo(QStringLiteral("^Up to (\\d+(?:\\.\\d+)?) (M|G)bit/s - \\S"));
    if (const auto match = upTo.match(name); match.hasMatch())
        return match.captured(1).toDouble() * (match.captured(2) == QLatin1String("G") ? 1e9 : 1e6);
    if (name.startsWith(QLatin1String("Gigabit - ")))
        return 1e9;
    return std::nullopt;
}

TEST(ShippedDataTest, TheNamesGiveTheirSpeeds) {
    EXPECT_EQ(TopSpeed(QStringLiteral("Up to 25 Mbit/s - World")), 25e6);
    EXPECT_EQ(TopSpeed(QStringLiteral("Up to 2.5 Gbit/s - Europe")), 2.5e9);
    EXPECT_EQ(TopSpeed(QStringLiteral("Gigabit - World")), 1e9);
    EXPECT_EQ(TopSpeed(QStringLiteral("Default Group")), 50e6);
    EXPECT_EQ(TopSpeed(QStringLiteral("Europe")), std::nullopt);
    EXPECT_EQ(TopSpeed(QStringLiteral("Up to 25 Mbit/s")), std::nullopt);
}

class ShippedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Quorizer.ste", "Quorizer.gop", "Quorizer.ini"}) {
            const QString shipped = QStringLiteral(QUORIZER_BINARY_DIR "/") + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(shipped, m_cwd.filePath(QLatin1String(name)))) << name;
        }
        ResetSiteTableForTest();
        LoadSites();
        m_groups.LoadGroups(GroupDefault::None);
    }
    void TearDown() override { ResetSiteTableForTest(); }

    TempCwd m_cwd;
    GroupList m_groups;
};

// At the top speed its name gives, every download of a group lasts at least 12 seconds, so whole-second
// timing errs by at most 6 % (12.301 s counts as 13); and a group names only sites of the sites file, so
// that checking the sites file checks every shipped address. No shipped file lasts that long at a
// gigabit: the Gigabit groups hold the largest there are, which last 8 s there.
TEST_F(ShippedFiles, EveryGroupsFilesLastTwelveSecondsAtItsTopSpeed) {
    ASSERT_GT(m_groups.lines().size(), 1);
    QSet<QByteArray> names;
    for (int i = 0; i < m_groups.lines().size(); ++i) {
        const QByteArray line = m_groups.lines()[i];
        const QByteArray name = line.left(GroupList::NameLength).trimmed();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(line.left(GroupList::NameLength), GroupList::PadGroupName(name));
        EXPECT_FALSE(names.contains(name)) << "a second line of the same name";
        names.insert(name);
        const std::optional<double> speed = TopSpeed(QString::fromLatin1(name));
        ASSERT_TRUE(speed) << "the name gives no speed";

        const QList<QByteArray> ids = GroupList::SplitSiteIds(m_groups.GroupSiteIds(i));
        EXPECT_GE(ids.size(), 1);
        EXPECT_LE(ids.size(), 50);
        for (const QByteArray& id : ids) {
            ASSERT_GE(FindSite(id), 0) << id.toStdString() << " is not in the sites file";
            const qint32 size = SiteFileSize(id);
            const double least = name.startsWith("Gigabit - ") ? 8.0 : MinReliableSeconds;
            EXPECT_GE(size * 8.0 / *speed, least)
                << id.toStdString() << ": " << size << " bytes last " << size * 8.0 / *speed << " s";
        }
    }
    EXPECT_TRUE(names.contains("Default Group"));
    EXPECT_TRUE(names.contains("Gigabit - World"));
}

// The Default Group is the journey the main window promises: one site on each of five continents.
TEST_F(ShippedFiles, TheDefaultGroupVisitsFiveContinents) {
    const QList<QByteArray> ids =
        GroupList::SplitSiteIds(m_groups.GroupSiteIds(m_groups.FindGroup("Default Group")));
    ASSERT_EQ(ids.size(), 5);
    const char* const countries[][4] = {
        {"Netherlands", "Germany", "France", "United Kingdom"}, // Europe
        {"South Africa", "", "", ""},                           // Africa
        {"Japan", "Singapore", "India", ""},                    // Asia
        {"Australia", "", "", ""},                              // Oceania
        {"USA", "Brazil", "Chile", "Mexico"},                   // the Americas
    };
    QSet<int> continents;
    for (const QByteArray& id : ids) {
        const QByteArray location = SiteTable.Records[FindSite(id)].Location.text();
        EXPECT_TRUE(location.endsWith(" (100 MB)")) << location.toStdString();
        for (int c = 0; c < 5; ++c)
            for (const char* country : countries[c])
                if (*country && location.contains(country))
                    continents.insert(c);
    }
    EXPECT_EQ(continents.size(), 5);
}

// Every site names its size in its location text, and the IDs stay within a00 to a99.
TEST_F(ShippedFiles, SitesShowTheirSizeAndKeepTheirIdForm) {
    ASSERT_GT(SiteTable.Count, 19);
    const QRegularExpression form(QStringLiteral("^a\\d\\d$"));
    const QRegularExpression sized(QStringLiteral(" \\((\\d+) (MB|GB)\\)$"));
    for (int i = 0; i < SiteTable.Count; ++i) {
        const SiteRecord& site = SiteTable.Records[i];
        const QString id = QString::fromLatin1(site.Id.text());
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(FindSite(site.Id.text()), i) << id.toStdString() << " is there twice";
        const auto match = sized.match(QString::fromLatin1(site.Location.text()));
        ASSERT_TRUE(match.hasMatch()) << site.Location.text().toStdString();
        // The size in the text is the file's in MiB or GiB, or in round thousands of MiB.
        const double mib = site.FileSize / 1048576.0;
        const double named =
            match.captured(1).toDouble() * (match.captured(2) == QLatin1String("GB") ? 1024 : 1);
        EXPECT_TRUE(mib == named || (named == 1024 && mib == 1000))
            << id.toStdString() << ": " << mib << " MiB";
    }
}

// The speeds of the dial-up days first, then today's plans from 1 Mbit/s to 10 Gbit/s.
TEST_F(ShippedFiles, TheSpeedsRunFromDialUpToTenGigabit) {
    EXPECT_EQ(
        LoadSpeeds(),
        (QList<QByteArray>{"Auto Detect", "28800",      "33600",      "56000",      "64000",     "128000",
                           "1000000",     "2000000",    "5000000",    "10000000",   "16000000",  "25000000",
                           "50000000",    "100000000",  "200000000",  "250000000",  "300000000", "500000000",
                           "1000000000",  "2500000000", "5000000000", "10000000000"}));
    EXPECT_EQ(LoadSpeeds().mid(0, 6), DefaultSpeeds());
}

// The build step that makes the groups and speeds files, run on inputs of a test: good inputs give
// the exact files, each bad one stops the build with its reason and leaves no file.
struct BuildCase {
    const char* name;
    QByteArray groups;
    QByteArray speeds;
    QByteArray refusal; // empty: the build succeeds
    QByteArray groupsFile;
};

class ShippedDataBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(ShippedDataBuild, RefusesBadInputs) {
    const BuildCase& c = GetParam();
    TempCwd cwd;
    writeFileBytes(cwd.filePath(QStringLiteral("sites.csv")),
                   "id,host,file,location,size,removed\n"
                   "a01,one.test,a.bin,\"Here (10 MB)\",10485760,0\n"
                   "a02,two.test,b.bin,\"There (10 MB)\",10485760,0\n");
    writeFileBytes(cwd.filePath(QStringLiteral("groups.txt")), c.groups);
    writeFileBytes(cwd.filePath(QStringLiteral("speeds.txt")), c.speeds);
    QProcess cmake;
    cmake.setWorkingDirectory(cwd.path());
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(QUORIZER_CMAKE),
                {QStringLiteral("-DSITES=sites.csv"), QStringLiteral("-DGROUPS=groups.txt"),
                 QStringLiteral("-DSPEEDS=speeds.txt"), QStringLiteral("-DGROUPS_OUT=Quorizer.gop"),
                 QStringLiteral("-DSPEEDS_OUT=Quorizer.ini"), QStringLiteral("-P"),
                 QStringLiteral(QUORIZER_SOURCE_DIR "/tools/ShippedData.cmake")});
    ASSERT_TRUE(cmake.waitForFinished(60000));
    const QByteArray output = cmake.readAll();
    const QString gop = cwd.filePath(QStringLiteral("Quorizer.gop"));
    const QString ini = cwd.filePath(QStringLiteral("Quorizer.ini"));
    if (c.refusal.isEmpty()) {
        ASSERT_EQ(cmake.exitCode(), 0) << output.constData();
        EXPECT_EQ(readFileBytes(gop), c.groupsFile);
        EXPECT_EQ(readFileBytes(ini), "[ConnectionSpeeds]\r\nSpeed0=Auto Detect\r\nSpeed1=" +
                                          c.speeds.split('\n').value(1) + "\r\n");
        return;
    }
    EXPECT_NE(cmake.exitCode(), 0);
    EXPECT_TRUE(output.contains(c.refusal)) << output.constData();
    EXPECT_FALSE(QFile::exists(gop));
    EXPECT_FALSE(QFile::exists(ini));
}

const QByteArray Name30 = "Thirty characters of the group";
const QByteArray Name31 = Name30 + "s";

INSTANTIATE_TEST_SUITE_P(
    Inputs, ShippedDataBuild,
    ::testing::Values(BuildCase{"good",
                                "Alpha: a01 a02\n",
                                "Auto Detect\n28800\n",
                                {},
                                "Alpha                         a01a02\r\n"},
                      BuildCase{
                          "name_of_30", Name30 + ": a02\n", "Auto Detect\n28800\n", {}, Name30 + "a02\r\n"},
                      BuildCase{"speed_of_12_digits",
                                "Alpha: a01\n",
                                "Auto Detect\n999999999999\n",
                                {},
                                "Alpha                         a01\r\n"},
                      BuildCase{"unknown_site",
                                "Alpha: a01 a99\n",
                                "Auto Detect\n28800\n",
                                "the group \"Alpha\" names a99, which sites.csv does not hold",
                                {}},
                      BuildCase{"name_of_31",
                                Name31 + ": a01\n",
                                "Auto Detect\n28800\n",
                                "a group name has 1 to 30 characters",
                                {}},
                      BuildCase{"speed_of_13_digits",
                                "Alpha: a01\n",
                                "Auto Detect\n1000000000000\n",
                                "not a speed in bits per second: 1000000000000",
                                {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
