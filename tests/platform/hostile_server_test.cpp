// SPDX-License-Identifier: GPL-3.0-or-later
// The hostile fixture server answers each path as its misbehaviour says: the tests of the downloads
// that face it rely on that.

#include "platform/HttpCli.h"
#include "platform/http_support.h"
#include "support/HostileServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Checks the fixture server with plain single clients, so that nothing here depends on how a
// ranged download falls back. The first suite sends each row's requests in turn to one server and
// compares status, Content-Range, Content-Length and body size with the row. The second starts
// five clients together, counts the served and the refused, then sends one more request once all
// five have ended. The last test walks the server's list of modes and asks each path for a single
// byte.
constexpr qint64 Size = 1024 * 1024;
constexpr qint64 Piece = 128 * 1024;

// Both ends are inclusive, hence the -1: piece 1 is "131072-262143", and piece 2 starts at 262144.
QByteArray rangeOf(int nth) {
    return QByteArray::number(nth * Piece) + '-' + QByteArray::number((nth + 1) * Piece - 1);
}

// The rows fill this by position, so a field added or moved here shifts the values in all of them.
// `bound` comes last and may be left out.
struct Ask {
    QByteArray range; // empty: none
    QByteArray ifRange;
    int status;
    qint64 first, last, total; // the Content-Range, -1 each for none
    qint64 length;             // the Content-Length, -1 for none
    // Equal where the body size is exact. DripOne allows 1 to 3 bytes, because timing decides how
    // many arrive within its bound.
    qint64 fewest, most;       // body bytes received
    std::chrono::milliseconds bound{0};
};

struct HostileCase {
    const char* name;
    Hostile mode;
    std::vector<Ask> asks; // one after the other
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failing row is printed as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

// The answer of a well-behaved server. Another `total` changes only the size named in
// Content-Range: normal(1, 2 * Size) expects 131072-262143 of 2097152, still with a body of 131072
// bytes.
Ask normal(int nth, qint64 total = Size) {
    return {rangeOf(nth), {}, 206, nth * Piece, (nth + 1) * Piece - 1, total, Piece, Piece, Piece};
}

class HostileServerModes : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileServerModes, AnswersAsItsModeSays) {
    const HostileCase& c = GetParam();
    // One server for the whole row: several modes answer a later request differently from the
    // first, so it has to see them as one sequence.
    HostileServer hostile(Size, 1ms);
    for (size_t i = 0; i < c.asks.size(); ++i) {
        const Ask& ask = c.asks[i];
        SCOPED_TRACE(i);
        // A new client for each request, so no status or header of the previous answer can satisfy
        // the checks.
        THttpCli client;
        HttpRecorder recorder(client);
        client.URL = hostile.url(c.mode);
        client.Range = ask.range;
        client.IfRange = ask.ifRange;
        client.MaxDuration = ask.bound;
        client.Get();
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(client.ResponseStatus(), ask.status);
        EXPECT_EQ(client.ResponseRange().first, ask.first);
        EXPECT_EQ(client.ResponseRange().last, ask.last);
        EXPECT_EQ(client.ResponseRange().total, ask.total);
        EXPECT_EQ(client.ResponseLength(), ask.length);
        EXPECT_GE(recorder.bytes, ask.fewest);
        EXPECT_LE(recorder.bytes, ask.most);
    }
}

// A piece asked for with a validator that no longer matches: the range is dropped, and a 200
// without Content-Range or Content-Length brings all 1048576 bytes.
const Ask WholeFile{rangeOf(1), "\"v1\"", 200, -1, -1, -1, -1, Size, Size};

// Each misbehaviour shows in the numbers. OverSend names 131072 bytes but brings 1048576;
// LengthDisagrees names the same piece but announces the whole size; WholeAs206 is asked for piece
// 1 and answers 0-1048575. The row names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileServerModes,
    ::testing::Values(
        HostileCase{"Plain", Hostile::Plain, {normal(0), normal(1), normal(2)}},
        HostileCase{"OverSend",
                    Hostile::OverSend,
                    {normal(0), {rangeOf(1), {}, 206, Piece, 2 * Piece - 1, Size, -1, 8 * Piece, 8 * Piece}}},
        HostileCase{"LengthDisagrees",
                    Hostile::LengthDisagrees,
                    {{rangeOf(0), {}, 206, 0, Piece - 1, Size, Size, Size, Size}, normal(1)}},
        HostileCase{
            "PartToPlain", Hostile::PartToPlain, {{{}, {}, 206, 0, 99, Size, 100, 100, 100}, normal(1)}},
        HostileCase{"StallOne",
                    Hostile::StallOne,
                    {normal(0),
                     normal(1),
                     {rangeOf(2),
                      {},
                      206,
                      2 * Piece,
                      3 * Piece - 1,
                      Size,
                      Piece,
                      HostileServer::PieceSize,
                      HostileServer::PieceSize,
                      700ms}}},
        HostileCase{"DripOne",
                    Hostile::DripOne,
                    {normal(0),
                     normal(1),
                     {rangeOf(2), {}, 206, 2 * Piece, 3 * Piece - 1, Size, Piece, 1, 3, 1500ms}}},
        HostileCase{"Later200",
                    Hostile::Later200,
                    {normal(0), {rangeOf(1), {}, 200, -1, -1, -1, -1, Size, Size}, normal(2)}},
        HostileCase{"OtherTotal", Hostile::OtherTotal, {normal(0), normal(1, 2 * Size), normal(2, 2 * Size)}},
        HostileCase{
            "OtherETag",
            Hostile::OtherETag,
            {{rangeOf(0), "\"v1\"", 206, 0, Piece - 1, Size, Piece, Piece, Piece}, WholeFile, normal(2)}},
        HostileCase{
            "OtherETagIgnoringIfRange",
            Hostile::OtherETag206,
            {normal(0), {rangeOf(1), "\"v1\"", 206, Piece, 2 * Piece - 1, Size, Piece, Piece, Piece}}},
        HostileCase{
            "OtherLastModified",
            Hostile::OtherLastModified,
            {normal(0), {rangeOf(1), "Fri, 01 Jan 2027 10:00:00 GMT", 200, -1, -1, -1, -1, Size, Size}}},
        HostileCase{
            "WholeAs206", Hostile::WholeAs206, {{rangeOf(1), {}, 206, 0, Size - 1, Size, Size, Size, Size}}},
        HostileCase{"HugeTotal",
                    Hostile::HugeTotal,
                    {normal(0, HostileServer::HugeTotalSize), normal(1, HostileServer::HugeTotalSize)}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The two statuses part only in the Reset row: no status line arrives, so the response status
// stays 0 while the client reports the failure as 404.
struct LimitCase {
    const char* name;
    Hostile mode;
    int status;         // of a refused request, as the client reports it
    int responseStatus; // its status line, 0 for none
};
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileServerLimits : public ::testing::TestWithParam<LimitCase> {};

// Two connections at once are served; the others are refused while they last, and served again once
// they have ended.
TEST_P(HostileServerLimits, RefusesTheConnectionsBeyondTwo) {
    const LimitCase& c = GetParam();
    // The slower pace keeps the first two bodies running while the other requests arrive. Had one
    // ended early, its place would be free and a third client would be served.
    HostileServer hostile(Size, 20ms);
    constexpr int Count = 5;
    // Held by pointer because each recorder is bound to its client's address, which must not
    // change as the vectors grow. Declared after the clients, the recorders are destroyed first.
    std::vector<std::unique_ptr<THttpCli>> clients;
    std::vector<std::unique_ptr<HttpRecorder>> recorders;
    for (int i = 0; i < Count; ++i) {
        clients.push_back(std::make_unique<THttpCli>());
        recorders.push_back(std::make_unique<HttpRecorder>(*clients.back()));
        clients.back()->URL = hostile.url(c.mode);
        clients.back()->Range = rangeOf(i);
        // Only starts the request; waiting here would run the clients one by one, and none would
        // be refused.
        clients.back()->Get();
    }
    // Which clients get the two places is left open, so the outcomes are counted rather than tied
    // to an index.
    int served = 0;
    int refused = 0;
    for (int i = 0; i < Count; ++i) {
        ASSERT_TRUE(recorders[static_cast<size_t>(i)]->waitDone());
        const HttpOutcome& outcome = *recorders[static_cast<size_t>(i)]->outcome;
        if (!outcome.failed) {
            ++served;
            EXPECT_EQ(clients[static_cast<size_t>(i)]->ResponseStatus(), 206);
            EXPECT_EQ(recorders[static_cast<size_t>(i)]->bytes, Piece);
        } else {
            ++refused;
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(clients[static_cast<size_t>(i)]->ResponseStatus(), c.responseStatus);
        }
    }
    EXPECT_EQ(served, HostileServer::AllowedConnections);
    EXPECT_EQ(refused, Count - HostileServer::AllowedConnections);

    THttpCli later;
    HttpRecorder recorder(later);
    later.URL = hostile.url(c.mode);
    later.Range = rangeOf(0);
    later.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.bytes, Piece);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileServerLimits,
                         ::testing::Values(LimitCase{"Busy", Hostile::Allow2Busy, 503, 503},
                                           LimitCase{"TooMany", Hostile::Allow2TooMany, 429, 429},
                                           LimitCase{"Reset", Hostile::Allow2Reset, 404, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Every mode has its own path, and each path answers (none is a 404 of a missing route).
TEST(HostileServerPaths, EveryModeHasItsOwnPath) {
    HostileServer hostile(Size, 1ms);
    QStringList paths;
    for (const Hostile mode : HostileServer::modes()) {
        const QString path = HostileServer::path(mode);
        // EXPECT rather than ASSERT, so one run reports all shared paths.
        EXPECT_FALSE(paths.contains(path)) << path.toStdString();
        paths << path;
        THttpCli client;
        HttpRecorder recorder(client);
        client.URL = hostile.url(mode);
        client.Range = "0-0";
        client.Get();
        ASSERT_TRUE(recorder.waitDone());
        // Reads the status line, not the outcome's status, which is 404 for a dropped connection
        // too.
        EXPECT_NE(client.ResponseStatus(), 404) << path.toStdString();
    }
}

} // namespace
