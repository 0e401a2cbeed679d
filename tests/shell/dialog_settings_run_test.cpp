// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <ostream>

// What the user sets in the configuration and tweak dialogs, opened from the main window, reaches the
// next run: its request goes where the proxy box says, its log line carries the tweak level.

namespace {

const QByteArray body4k = FixtureResponse::patternBytes(0, 4096);

class DialogSettingsTest : public WindowTest {
protected:
    // Runs body on the next modal window from inside its exec(), then closes it by its close box, and
    // runs command, which opens that window. False when no modal window showed.
    bool inNextModal(const std::function<void()>& command, const std::function<void(QWidget*)>& body) {
        bool seen = false;
        QTimer poll;
        // The command blocks in the dialog's own event loop, and this timer keeps firing there,
        // which is how code gets to run while the dialog is open.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            // Stopped before body runs: body may process events itself, and another tick would
            // then run it a second time on the same window.
            poll.stop();
            seen = true;
            // A failed ASSERT inside body returns from body only, so the window is still closed
            // and the command still comes back.
            body(modal);
            modal->close();
        });
        // Has to start before the command, which does not return until the window has closed.
        poll.start(5);
        command();
        return seen;
    }
};

// Tick and Untick both click the box; the names say where the click should leave it. Leave closes
// the dialog without touching anything.
enum class ProxyBox { Tick, Untick, Leave };

struct ProxyCase {
    const char* label;
    bool proxyBefore; // the settings name the proxy server when the dialog opens
    ProxyBox box;
    bool throughProxy;
};

// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// raw bytes of the case.
void PrintTo(const ProxyCase& c, std::ostream* out) {
    *out << c.label;
}

class ProxyRunTest : public DialogSettingsTest, public ::testing::WithParamInterface<ProxyCase> {};

// Two servers offer the same file, so the run succeeds either way and only the requests each one
// received tell which way it went.
TEST_P(ProxyRunTest, TheRunAfterTheDialogGoesWhereTheProxyBoxSays) {
    const ProxyCase& c = GetParam();
    FixtureHttpServer proxy;
    // The proxy answers by itself and forwards nothing, so a proxied run leaves the site's own
    // server without a single request.
    proxy.route(QStringLiteral("/a01.bin"), FixtureResponse::body(body4k));
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01");
    open();
    if (c.proxyBefore) {
        // Set once the window exists, so that nothing done to the settings during its start can
        // replace these values, and before the dialog opens.
        Settings.UseProxy = 1;
        Settings.ProxyAddress = proxy.host().toLatin1();
        Settings.ProxyPort = proxy.port();
    }

    ASSERT_TRUE(inNextModal(
        [&] { control<QToolButton>("btnConfigure")->click(); },
        [&](QWidget* dialog) {
            auto* box = Controls::find<QCheckBox>(dialog, "chkProxy");
            ASSERT_NE(box, nullptr);
            if (c.box == ProxyBox::Leave) {
                return;
            }
            // A click toggles, so the result depends on the state before: the Tick case starts
            // with the proxy off, the Untick case with it on.
            box->click();
            if (c.box == ProxyBox::Tick) {
                Controls::find<QLineEdit>(dialog, "editProxyAddress")->setText(proxy.host());
                Controls::find<QLineEdit>(dialog, "editProxyPort")->setText(QString::number(proxy.port()));
            }
        }));
    EXPECT_EQ(Settings.UseProxy, c.throughProxy ? 1 : 0);
    ASSERT_TRUE(runAndSettle());

    // The download and its latency probes go the same way.
    const auto downloads = [](const QList<FixtureRequest>& requests) {
        QList<FixtureRequest> found;
        for (const FixtureRequest& request : requests) {
            if (request.range().isEmpty() && !request.raw.startsWith("HEAD ")) {
                found << request;
            }
        }
        return found;
    };
    const QList<FixtureRequest> direct = downloads(server.requests());
    const QList<FixtureRequest> proxied = downloads(proxy.requests());
    ASSERT_EQ(proxied.size(), c.throughProxy ? 1 : 0);
    ASSERT_EQ(direct.size(), c.throughProxy ? 0 : 1);
    // Counts every request, probes included, so even one probe taking the other way fails.
    EXPECT_EQ((c.throughProxy ? server : proxy).requestCount(), 0);
    // One download and at least five further requests for the latency.
    EXPECT_GE((c.throughProxy ? proxy : server).requestCount(), 1 + 5);
    const FixtureRequest& request = c.throughProxy ? proxied.at(0) : direct.at(0);
    // A client asks a proxy for the absolute URL but asks the site itself for the path alone, so
    // the request line also shows that the run knew it was talking to a proxy.
    const QByteArray target = c.throughProxy ? server.url(QStringLiteral("/a01.bin")).toLatin1() : "/a01.bin";
    EXPECT_TRUE(request.raw.startsWith("GET " + target + " HTTP/1.0\r\n")) << request.raw.constData();
    EXPECT_EQ(logRecords().size(), 1);
}

// The label becomes part of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Dialog, ProxyRunTest,
                         ::testing::Values(ProxyCase{"TickedWithAnAddressAndPort", false, ProxyBox::Tick,
                                                     true},
                                           ProxyCase{"LeftTicked", true, ProxyBox::Leave, true},
                                           ProxyCase{"Unticked", true, ProxyBox::Untick, false},
                                           ProxyCase{"LeftUnticked", false, ProxyBox::Leave, false}),
                         [](const auto& tested) { return std::string(tested.param.label); });

struct TweakCase {
    const char* label;
    qint32 before;
    const char* keys; // '<' and '>' move the slider a step, 'T' presses "&Tweak"
    qint32 logged;
};

void PrintTo(const TweakCase& c, std::ostream* out) {
    *out << c.label;
}

class TweakRunTest : public DialogSettingsTest, public ::testing::WithParamInterface<TweakCase> {};

TEST_P(TweakRunTest, TheRunAfterTheDialogLogsTheStoredLevel) {
    const TweakCase& c = GetParam();
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01");
    open();
    // Set after the window has opened and before the dialog does, so the slider's steps count from
    // this level.
    Settings.Tweak = c.before;

    ASSERT_TRUE(inNextModal([&] { control<QPushButton>("btnTweak")->click(); },
                            [&](QWidget* dialog) {
                                auto* bar = Controls::find<QSlider>(dialog, "barTweak");
                                // The main window has a button of the same name, so the search
                                // must start from the dialog.
                                auto* tweak = Controls::find<QPushButton>(dialog, "btnTweak");
                                ASSERT_TRUE(bar != nullptr && tweak != nullptr);
                                // From 0, "<<T" moves to -2 and stores it. From 1, ">>>" moves the
                                // slider but stores nothing, so 1 is logged. From 3, "<T<<" stores
                                // 2, and the two later steps to 0 are not stored.
                                for (const char* key = c.keys; *key != '\0'; ++key) {
                                    if (*key == 'T') {
                                        tweak->click();
                                    } else {
                                        QTest::keyClick(bar, *key == '<' ? Qt::Key_Left : Qt::Key_Right);
                                    }
                                }
                            }));
    ASSERT_TRUE(runAndSettle());

    const QList<TLogClass> records = logRecords();
    // Must hold before the first record is read, and shows that the run logged exactly once.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].TweakLevel, c.logged);
}

INSTANTIATE_TEST_SUITE_P(Dialog, TweakRunTest,
                         ::testing::Values(TweakCase{"MovedAndTweaked", 0, "<<T", -2},
                                           TweakCase{"MovedWithoutTweak", 1, ">>>", 1},
                                           TweakCase{"TweakedThenMovedOn", 3, "<T<<", 2}),
                         [](const auto& tested) { return std::string(tested.param.label); });

// Each change is in the store's file as soon as its dialog has taken it, long before the window's end,
// so that a crash loses none of it and a quorizer-run started meanwhile rates with it.
struct KeptCase {
    const char* label;
    const char* command; // the button that opens the dialog
    // Runs inside the open dialog; the dialog is then closed by its close box and the file is
    // read.
    std::function<void(QWidget*)> change;
    const char* name;
    // The value as it stands in the file, with any quotes, but trimmed of outer blanks by
    // storedValues.
    const char* stored;
};

void PrintTo(const KeptCase& c, std::ostream* out) {
    *out << c.label;
}

class KeptTest : public DialogSettingsTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptTest, TheChangeIsInTheStoreAtOnce) {
    const KeptCase& c = GetParam();
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}});
    // Written by hand because writeGroup knows only the default group, and the group case needs a
    // second one to choose.
    writeFileBytes(QString::fromLatin1(GroupList::FileName),
                   DefaultGroupName() + "a01\r\n" + GroupList::PadGroupName("Other") + "a01\r\n");
    open();
    // If the file already held the new value, the check after the dialog would pass without
    // anything having been written.
    const QString before = storedValues().value(QString::fromLatin1(c.name));
    ASSERT_NE(before, QString::fromLatin1(c.stored));

    // The two commands are a tool button and a push button, so the lookup uses their common base
    // class.
    ASSERT_TRUE(inNextModal([&] { control<QAbstractButton>(c.command)->click(); }, c.change));
    // No run has taken place and the window is still open, so the value can only have come from
    // the dialog's own saving.
    EXPECT_EQ(storedValues().value(QString::fromLatin1(c.name)), QString::fromLatin1(c.stored));
    // Whole: every value is there, not only the changed one.
    EXPECT_EQ(storedValues().size(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, KeptTest,
    ::testing::Values(
        KeptCase{"GroupBox", "btnConfigure",
                 [](QWidget* dialog) {
                     auto* box = Controls::find<QComboBox>(dialog, "cmbGroup");
                     ASSERT_NE(box, nullptr);
                     // Matches by prefix because the name is padded with blanks. In the file the
                     // quotes keep those blanks, which would otherwise be lost when the value is
                     // trimmed. If no entry matched, the index of -1 would clear the choice and
                     // the stored value would not fit.
                     box->setCurrentIndex(box->findText(QStringLiteral("Other"), Qt::MatchStartsWith));
                 },
                 "Group", "\"Other                         \""},
        KeptCase{
            "ProxyBox", "btnConfigure",
            [](QWidget* dialog) {
                Controls::find<QCheckBox>(dialog, "chkProxy")->click();
                // The fields are filled while the box is ticked. Only the port is compared
                // afterwards, as one value is enough to show that the change was saved.
                Controls::find<QLineEdit>(dialog, "editProxyAddress")->setText(QStringLiteral("proxy.local"));
                Controls::find<QLineEdit>(dialog, "editProxyPort")->setText(QStringLiteral("3128"));
            },
            "ProxyPort", "3128"},
        KeptCase{"TweakLevel", "btnTweak",
                 [](QWidget* dialog) {
                     auto* bar = Controls::find<QSlider>(dialog, "barTweak");
                     QTest::keyClick(bar, Qt::Key_Left);
                     QTest::keyClick(bar, Qt::Key_Left);
                     // Moving the slider is not enough; the level is taken over only by this
                     // button, as the case MovedWithoutTweak above shows.
                     Controls::find<QPushButton>(dialog, "btnTweak")->click();
                 },
                 "Tweak", "-2"}),
    [](const auto& tested) { return std::string(tested.param.label); });

} // namespace
