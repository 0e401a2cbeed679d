// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report window on real files in a temporary working folder, with a log of its own: known lines, a site
// table of three sites, the placement file inside the folder and the dialog recorder standing in for the
// user.

#include "data/Placement.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "look/Resources.h"
#include "platform/LocaleFormat.h"
#include "platform/widgets/DialogRecorder.h"
#include "report/HeaderControl.h"
#include "report/LogListView.h"
#include "report/ReportWindow.h"
#include "support/Controls.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

// Runs the event loop until condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Screens that stay as the test gives them.
class FixedScreens final : public ScreenAreas {
public:
    explicit FixedScreens(QList<QRect> areas)
        : m_areas(std::move(areas)) {}
    QList<QRect> availableAreas() const override { return m_areas; }

private:
    QList<QRect> m_areas;
};

class ReportTest : public ::testing::Test {
public:
    ReportTest()
        : dialogs([](const QString& fault) { ADD_FAILURE() << "dialog recorder: " << fault.toStdString(); }) {
        InitResources();
        LocaleFormat::setLocaleForTest(QLocale::c());
        ResetSiteTableForTest();
        addSite("a01", "first.example", "First Town", 1000);
        addSite("a02", "second.example", "Second Town", 2000);
        addSite("a03", "third.example", "Third Town", 3000);
    }
    ~ReportTest() override {
        window.reset();
        log.ReleaseAll();
        ResetSiteTableForTest();
        LocaleFormat::resetForTest();
    }

    static void addSite(const char* id, const char* host, const char* location, qint32 size) {
        SiteRecord& r = SiteTable.Records[SiteTable.Count++];
        r.Ticked = 1;
        r.Host.setText(host);
        r.FileName.setText("test.bin");
        r.Location.setText(location);
        r.Id.setText(id);
        r.FileSize = size;
    }

    // The screens the window is opened on; the desktop's when none.
    const ScreenAreas* screens = nullptr;

    QString placementPath() const { return cwd.filePath(QStringLiteral("quorizer.wqz")); }
    static QString logPath() { return QString::fromLatin1(QuorizerLogName); }
    static QByteArray logBytes() { return readFileBytes(logPath()); }
    static bool logExists() { return QFile::exists(logPath()); }

    // A record told apart by its speed; its site and date as given.
    static TLogClass record(qint64 speed, const char* site = "a01", double dateTime = 45360.5) {
        TLogClass r;
        r.DateTime = dateTime;
        r.Seconds = 3;
        r.Service = "Direct Connection";
        r.Speed = speed;
        r.SitePercent = 85;
        r.SiteId = site;
        r.GroupName = "Default Group                 ";
        r.GroupPercent = 80;
        r.TweakLevel = -2;
        return r;
    }
    static QByteArray lines(const QList<TLogClass>& records) {
        QByteArray bytes;
        for (const TLogClass& r : records)
            bytes += r.LogLine();
        return bytes;
    }
    static void writeLog(const QList<TLogClass>& records) { writeFileBytes(logPath(), lines(records)); }

    // Creates the window and shows it, active, as exec() would.
    void open() {
        window = std::make_unique<TfmReport>(nullptr, log, ReportPlacement{placementPath(), screens});
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
        // What the window does once it has been shown and painted.
        settle();
    }
    void close() {
        window->close();
        window.reset();
    }

    template <class T> T* control(const char* name) const { return Controls::find<T>(window.get(), name); }
    LogListView* list() const { return control<LogListView>("lstLog"); }
    HeaderControl* heading() const { return control<HeaderControl>("HeaderControl1"); }
    QString label(const char* name) const { return control<QLabel>(name)->text(); }
    int rows() const { return list()->model()->rowCount(); }
    int selectedRow() const {
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.first().row();
    }
    // The speeds of the rows, top to bottom.
    QList<qint64> rowSpeeds() const {
        QList<qint64> speeds;
        for (int i = 0; i < rows(); ++i)
            speeds << log.GetRecord(i)->Speed;
        return speeds;
    }

    void clickHeading(int section) {
        HeaderControl* h = heading();
        Controls::click(
            h->viewport(),
            QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
    }
    // The window system gives a clicked widget the focus before the click; sent events do not, so this
    // does it as the platform would.
    void clickInto(QWidget* widget, QPoint pos) {
        widget->setFocus(Qt::MouseFocusReason);
        Controls::click(widget == list() ? list()->viewport() : widget, pos);
    }
    void clickRow(int row) { clickInto(list(), list()->visualRect(list()->model()->index(row, 0)).center()); }
    // Lets the pending repaints happen.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempCwd cwd;
    DialogRecorder dialogs;
    // The window's log: it outlives the window.
    ConnectionLog log;
    std::unique_ptr<TfmReport> window;
};
