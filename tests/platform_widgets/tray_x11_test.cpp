// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon of a program on a real X server, with a real XEmbed tray (trayer) that starts after the
// program, clicked through the X server as a user would.

#include "ChildProcess.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace {

// Runs an X client on the test's server to its end and gives its output.
QString runOnServer(const QByteArray& display, const QString& program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

class TrayOnX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"trayer", "xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_FAIL() << tool << " is not installed (scripts/install-deps installs it)";
            }
        }
        QString why;
        ASSERT_TRUE(server.start(&why)) << why.toStdString();
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        // No session bus: the X11 tray is the only notification area.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        child = startChild(QStringLiteral("tray"), {}, env);
    }
    void TearDown() override {
        if (child) {
            child->closeWriteChannel();
            if (!child->waitForFinished(60000)) {
                child->kill();
                child->waitForFinished();
            }
        }
        tray.terminate();
        tray.waitForFinished(10000);
    }

    QString lineStarting(const QString& prefix) { return ::lineStarting(*child, prefix, seen); }

    void startTray() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--widthtype"),
                    QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120")});
        ASSERT_TRUE(tray.waitForStarted(60000));
    }

    // The window of the child that is embedded in the tray's panel, as the X server has it; empty when
    // there is none.
    QString dockedInTheTray() {
        const QString tree = runOnServer(server.display(), QStringLiteral("xwininfo"),
                                         {QStringLiteral("-root"), QStringLiteral("-tree")});
        const auto indent = [](const QString& line) {
            qsizetype n = 0;
            while (n < line.size() && line.at(n) == u' ') {
                ++n;
            }
            return n;
        };
        const QStringList lines = tree.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QStringLiteral("(\"panel\" \"trayer\")"))) {
                continue;
            }
            for (qsizetype j = i + 1; j < lines.size() && indent(lines[j]) > indent(lines[i]); ++j) {
                if (lines[j].contains(QStringLiteral("(\"test_platform_widgets\""))) {
                    return lines[j].trimmed().section(u' ', 0, 0);
                }
            }
        }
        return {};
    }

    void xdotool(const QStringList& args) { runOnServer(server.display(), QStringLiteral("xdotool"), args); }

    XServer server;
    QProcess tray;
    std::unique_ptr<QProcess> child;
    QStringList seen;
};

TEST_F(TrayOnX11Test, TheIconDocksInATrayThatStartsLaterAndAnswersClicksEvenUnderAModalWindow) {
    ASSERT_EQ(QStringLiteral("shown 0"), lineStarting(QStringLiteral("shown")))
        << child->readAllStandardError().toStdString();

    // A tray starts after the program: the icon is shown in it, and really docked there.
    startTray();
    ASSERT_EQ(QStringLiteral("shown 1"), lineStarting(QStringLiteral("shown")))
        << "the icon was never shown: " << seen.join(u'|').toStdString()
        << child->readAllStandardError().toStdString();
    QString icon;
    for (QDeadlineTimer deadline(60000); icon.isEmpty() && !deadline.hasExpired();) {
        child->waitForReadyRead(100);
        icon = dockedInTheTray();
    }
    ASSERT_FALSE(icon.isEmpty()) << "shown, but no window of the program is in the tray: "
                                 << runOnServer(server.display(), QStringLiteral("xwininfo"),
                                                {QStringLiteral("-root"), QStringLiteral("-tree")})
                                        .toStdString();

    // The middle of the icon's window.
    const QString info =
        runOnServer(server.display(), QStringLiteral("xwininfo"), {QStringLiteral("-id"), icon});
    const auto number = [&](const char* label) {
        const qsizetype at = info.indexOf(QString::fromLatin1(label));
        return at < 0 ? -1 : info.mid(at + qsizetype(qstrlen(label))).section(u'\n', 0, 0).trimmed().toInt();
    };
    const QString x = QString::number(number("Absolute upper-left X:") + number("Width:") / 2);
    const QString y = QString::number(number("Absolute upper-left Y:") + number("Height:") / 2);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y});

    // The right button's press opens nothing; its release opens the menu, then raises the event.
    xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
    child->write("mark\n");
    EXPECT_EQ(QStringLiteral("mark menu=0"), lineStarting(QStringLiteral("mark")));
    EXPECT_FALSE(seen.contains(QStringLiteral("menu"))) << "the menu opened on the press";
    seen.clear();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
    EXPECT_EQ(QStringLiteral("rightclick"), lineStarting(QStringLiteral("rightclick")));
    EXPECT_TRUE(seen.contains(QStringLiteral("menu"))) << seen.join(u'|').toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    for (QDeadlineTimer closing(60000); !closing.hasExpired();) {
        child->write("mark\n");
        if (lineStarting(QStringLiteral("mark")) == QStringLiteral("mark menu=0")) {
            break;
        }
    }

    // With a modal box open the icon still answers a click and a double-click.
    child->write("modal\n");
    ASSERT_EQ(QStringLiteral("modal"), lineStarting(QStringLiteral("modal")));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y});
    seen.clear();
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_EQ(QStringLiteral("dblclick"), lineStarting(QStringLiteral("dblclick")))
        << "the icon was dead under the modal box: " << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("click"))) << seen.join(u'|').toStdString();

    // The tray goes: the icon is no longer shown.
    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(60000));
    EXPECT_EQ(QStringLiteral("shown 0"), lineStarting(QStringLiteral("shown")));
}

} // namespace
