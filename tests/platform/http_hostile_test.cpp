// SPDX-License-Identifier: GPL-3.0-or-later
// One file over several connections from servers that misbehave: refused connections fall back, only
// the file's bytes count, and what cannot be trusted fails with a plain reason.

#include "platform/RangedDownload.h"
#include "platform/http_support.h"
#include "support/HostileServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <optional>
#include <ostream>

using namespace std::chrono_literals;

namespace {

constexpr qint64 Size = HostileServer::DefaultSize;
// The first range of eight connections over the file.
const QString FirstRange = QStringLiteral("0\u2013524287");

struct HostileCase {
    const char* name;
    Hostile mode;
    int connections;
    // Success: the bytes counted, the connections that carried them, those refused and stalled.
    std::optional<qint64> bytes;
    int used = 0;
    int refused = 0;
    int stalled = 0;
    bool ranged = true;
    // Failure: how its reason starts; or a note the download carries.
    const char* reason = nullptr;
    const char* note = nullptr;
};
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileDownload : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDownload, FallsBackOrFailsPlainly) {
    const HostileCase& c = GetParam();
    HostileServer hostile;
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = hostile.url(c.mode);
    download.Connections = c.connections;
    download.ExpectedSize = Size;
    download.Get();
    ASSERT_TRUE(recorder.waitDone(60s));
    EXPECT_TRUE(download.isIdle());
    // Never a byte counted that is not the file's.
    EXPECT_EQ(download.RcvdCount(), recorder.bytes);
    EXPECT_LE(recorder.bytes, Size * RangedDownload::SizeBoundFactor);
    if (c.reason) {
        EXPECT_TRUE(recorder.outcome->failed);
        EXPECT_THAT(recorder.outcome->reason.toStdString(), ::testing::StartsWith(c.reason));
        EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
    } else {
        ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
        EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
        EXPECT_EQ(recorder.bytes, *c.bytes);
        EXPECT_EQ(download.ConnectionsUsed(), c.used);
        EXPECT_EQ(download.ConnectionsRefused(), c.refused);
        EXPECT_EQ(download.ConnectionsStalled(), c.stalled);
        EXPECT_EQ(download.Ranged(), c.ranged);
        EXPECT_EQ(download.RangesRefused(), !c.ranged && c.connections > 1);
    }
    if (c.note) {
        ASSERT_FALSE(download.Notes().isEmpty());
        EXPECT_THAT(download.Notes().join(u'\n').toStdString(), ::testing::HasSubstr(c.note));
    } else {
        EXPECT_TRUE(download.Notes().isEmpty()) << download.Notes().join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileDownload,
    ::testing::Values(
        HostileCase{"Plain", Hostile::Plain, 8, Size, 8},
        HostileCase{"Allow2Busy", Hostile::Allow2Busy, 8, Size, 2, 6},
        HostileCase{"Allow2TooMany", Hostile::Allow2TooMany, 8, Size, 2, 6},
        HostileCase{"Allow2Reset", Hostile::Allow2Reset, 8, Size, 2, 6},
        HostileCase{"Later200", Hostile::Later200, 8, Size, 7, 1},
        HostileCase{"StallOne", Hostile::StallOne, 8, Size, 8, 0, 1},
        HostileCase{"DripOne", Hostile::DripOne, 8, Size, 8, 0, 1},
        HostileCase{"WholeAs206", Hostile::WholeAs206, 8, Size, 1, 0, 0, false},
        HostileCase{"HugeTotal", Hostile::HugeTotal, 8, Size* RangedDownload::SizeBoundFactor, 8, 0, 0, true,
                    nullptr,
                    "the server gave the file's size as 1000000000000000 bytes, more than four times"},
        HostileCase{"OverSend", Hostile::OverSend, 8, std::nullopt, 0, 0, 0, true,
                    "the server sent more than the byte range "},
        HostileCase{"LengthDisagrees", Hostile::LengthDisagrees, 8, std::nullopt, 0, 0, 0, true,
                    "the server announced 4194304 bytes for the byte range 0\u2013524287 of 524288 bytes"},
        HostileCase{"PartToPlain", Hostile::PartToPlain, 1, std::nullopt, 0, 0, 0, true,
                    "the server sent part of the file"},
        // Ranges over eight connections are asked for; the plain request is never made.
        HostileCase{"PartToPlainRanged", Hostile::PartToPlain, 8, Size, 8},
        HostileCase{"OtherTotal", Hostile::OtherTotal, 8, std::nullopt, 0, 0, 0, true,
                    "no connection was left for the rest of the file: a later connection gave another size",
                    "a later connection gave another size for the file (8388608 instead of 4194304 bytes)"},
        HostileCase{"OtherETag", Hostile::OtherETag, 8, std::nullopt, 0, 0, 0, true,
                    "no connection was left for the rest of the file: the file changed",
                    "the file changed on the server during the download"},
        HostileCase{"OtherETagIgnoringIfRange", Hostile::OtherETag206, 8, std::nullopt, 0, 0, 0, true,
                    "no connection was left for the rest of the file: the file changed",
                    "the file changed on the server during the download"},
        HostileCase{"OtherLastModified", Hostile::OtherLastModified, 8, std::nullopt, 0, 0, 0, true,
                    "no connection was left for the rest of the file: the file changed",
                    "the file changed on the server during the download"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Under a time bound all connections ask at once, before the first answer: the servers that refuse
// some of them are still fallen back from, whichever of the connections they took first.
TEST(HostileDownloadBound, RefusedConnectionsFallBackWhenAllAskAtOnce) {
    const struct {
        Hostile mode;
        int used;
        int refused;
        bool ranged;
    } cases[] = {{Hostile::Allow2Busy, 2, 6, true},
                 {Hostile::Allow2Reset, 2, 6, true},
                 {Hostile::Later200, 7, 1, true},
                 {Hostile::WholeAs206, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        HostileServer hostile;
        RangedDownload download;
        HttpRecorder recorder(download);
        download.URL = hostile.url(c.mode);
        download.Connections = 8;
        download.ExpectedSize = Size;
        download.MaxDuration = 1500ms;
        download.Get();
        ASSERT_TRUE(recorder.waitDone(60s));
        ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
        EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
        EXPECT_EQ(download.RcvdCount(), recorder.bytes);
        EXPECT_EQ(download.ConnectionsUsed(), c.used);
        EXPECT_EQ(download.ConnectionsRefused(), c.refused);
        EXPECT_EQ(download.Ranged(), c.ranged);
    }
}

// Every range after the first asks If-Range with the first answer's ETag, so that a server whose file
// changed answers with the whole new file rather than a piece of it.
TEST(HostileDownloadValidator, LaterRangesCarryTheFirstETag) {
    HostileServer hostile;
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = hostile.url(Hostile::OtherETag);
    download.Connections = 4;
    download.ExpectedSize = Size;
    download.Get();
    ASSERT_TRUE(recorder.waitDone(60s));
    const QList<FixtureRequest> requests = hostile.server().requests();
    ASSERT_GE(requests.size(), 4);
    EXPECT_EQ(requests[0].header("If-Range"), QByteArray());
    for (qsizetype i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].header("If-Range"), QByteArray("\"v1\"")) << i;
    }
}

struct BusyCase {
    const char* name;
    std::optional<Hostile> mode; // none: the third range comes at a twentieth of the others' pace
    int stalled;
};
void PrintTo(const BusyCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileKeepBusy : public ::testing::TestWithParam<BusyCase> {};

// Under a time bound every connection stays busy until it ends: the file is asked for again from its
// start once every part is done, parts in flight are split for idle connections, and a stalled
// connection hands its range on. The download lasts the bound whatever the file's size.
TEST_P(HostileKeepBusy, EveryConnectionWorksUntilTheBound) {
    const BusyCase& c = GetParam();
    constexpr qint64 Small = 8 * 1024 * 1024;
    HostileServer hostile(Small, 5ms);
    const auto file = [](std::chrono::milliseconds pace) {
        return FixtureResponse::generated(Small).chunks(HostileServer::PieceSize, pace).ranges();
    };
    hostile.server().route(QStringLiteral("/slow-one.bin"), file(5ms).failRange(2, file(100ms)));
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = c.mode ? hostile.url(*c.mode) : hostile.server().url(QStringLiteral("/slow-one.bin"));
    download.Connections = 8;
    download.ExpectedSize = Small;
    download.MaxDuration = 3000ms;
    QElapsedTimer clock;
    clock.start();
    download.Get();
    ASSERT_TRUE(recorder.waitDone(60s));
    ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_GT(recorder.bytes, 3 * Small);
    EXPECT_EQ(download.ConnectionsUsed(), 8);
    EXPECT_EQ(download.ConnectionsStalled(), c.stalled);
    EXPECT_TRUE(download.Ranged());

    const QList<FixtureRequest> requests = hostile.server().requests();
    int wraps = 0;
    int splits = 0;
    const qint64 share = Small / 8;
    for (qsizetype i = 8; i < requests.size(); ++i) {
        const qint64 first = requests[i].range().split('-').value(0).toLongLong();
        wraps += first == 0 ? 1 : 0;
        splits += first % share != 0 ? 1 : 0;
    }
    EXPECT_GE(wraps, 2);
    // A part far behind the others is split when they have done theirs.
    if (!c.mode) {
        EXPECT_GE(splits, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileKeepBusy,
                         ::testing::Values(BusyCase{"Plain", Hostile::Plain, 0},
                                           BusyCase{"StallOne", Hostile::StallOne, 1},
                                           BusyCase{"DripOne", Hostile::DripOne, 1},
                                           BusyCase{"SlowOne", std::nullopt, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
