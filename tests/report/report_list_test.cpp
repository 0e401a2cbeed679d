// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFixture.h"

#include "platform/Errors.h"

#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Exercises the list, heading, menus and detail panel of the report window against a real log
// file. The usual path is to write a log, open the window, act on it, close it and compare the
// file's bytes with the lines expected in row order. The window works on a record store that
// outlives it, so closing has to release the records before the next opening loads them again.
// Entering the list, sorting and deleting mark the log as changed, while a log that was only
// looked at keeps its bytes. Other tests put a directory where the file should be, to make reading
// or writing fail.
const QString NoRecords = QStringLiteral("????? No records to view ?????");

TEST_F(ReportTest, WithoutALogFileTheListIsEmptyAndEnteringItSaysSo) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorizer Report"));
    EXPECT_EQ(rows(), 0);
    for (const char* name : {"lblDownloadSite", "lblSiteLoc", "lblFileSize"})
        EXPECT_EQ(label(name), QStringLiteral("..")) << name;
    // The focus starts on the first tip button, so nothing counts as changed yet.
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>("btnNext"));
    // This has to be checked before the click into the list further down, since entering the list
    // sets the mark even when there are no rows.
    EXPECT_FALSE(window->logChanged());

    // A heading click and the Delete key do nothing on an empty list.
    clickHeading(4);
    pressKey(list(), Qt::Key_Delete);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorizer Report"));
    EXPECT_FALSE(window->logChanged());
    EXPECT_EQ(dialogs.count(), 0);

    clickInto(list(), QPoint(20, 20)); // no row there: the click only gives the list the focus
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, NoRecords);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Plain);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::OK);
    EXPECT_TRUE(window->logChanged());

    // The focus coming back to the list with the window is no second entering.
    control<QPushButton>("btnNext")->setFocus(Qt::TabFocusReason);
    // The focus reason decides the outcome: Qt gives ActiveWindowFocusReason when a window becomes
    // active again, whereas arriving by Tab counts as entering and would bring the message a
    // second time.
    list()->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(dialogs.count(), 1);

    close();
    // The log is marked as changed by now, yet closing with no records must not create a file.
    EXPECT_FALSE(logExists());
}

TEST_F(ReportTest, TheFormHasItsMenusHeadingAndPanels) {
    open();
    QStringList menus;
    for (QAction* menu : control<QMenuBar>("MainMenu1")->actions()) {
        QStringList items{menu->text()};
        // Each menu becomes one string, its title first and then its items in order, with a dash
        // for a separator. A missing, added or moved item therefore shows up in a single
        // comparison.
        for (QAction* item : menu->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus << items.join(u'|');
    }
    EXPECT_EQ(menus, QStringList({QStringLiteral("&File|&Export...|&Close"),
                                  QStringLiteral("&Edit|&Delete|-|&Clear Log"),
                                  QStringLiteral("&Sort|&Date|Da&y|&Time|S&ervice|S&peed|Pe&rformance|&Group|"
                                                 "Group &%|T&weak"),
                                  QStringLiteral("&Help|&About|&Help")}));

    auto* pages = control<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Performance List"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Performance Chart"));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(control<QWidget>("pnlInfo")->height(), 54);
    EXPECT_EQ(control<QWidget>("pnlDetail")->height(), 49);
    EXPECT_EQ(heading()->height(), 17);

    struct Caption {
        const char* name;
        const char* text;
        QPoint at;
    };
    for (const Caption& c :
         {Caption{"Label1", "Download Site URL:", {64, 6}}, Caption{"lblDownloadSite", "..", {163, 6}},
          Caption{"Label2", "Download Location:", {64, 22}}, Caption{"lblSiteLoc", "..", {163, 22}},
          Caption{"Label3", "Sample File Size:", {362, 6}}, Caption{"lblFileSize", "..", {445, 6}}}) {
        auto* l = control<QLabel>(c.name);
        EXPECT_EQ(l->text(), QString::fromLatin1(c.text)) << c.name;
        // pos() is relative to the label's parent widget, so the expected points hold wherever the
        // window is placed.
        EXPECT_EQ(l->pos(), c.at) << c.name;
    }
}

// The heading: nine centred sections of 70, "Service" and "Performance" wider and narrowable to 70.
TEST_F(ReportTest, HeadingSectionsKeepTheirLimits) {
    open();
    HeaderControl* h = heading();
    ASSERT_EQ(h->count(), LogColumnCount);
    for (int i = 0; i < LogColumnCount; ++i)
        EXPECT_EQ(h->sectionText(i), ConnectionLog::ColumnName(i)) << i;
    EXPECT_EQ(h->defaultAlignment(), Qt::AlignCenter);

    struct Case {
        int section;
        int width, minimum, maximum;
        int request, kept;
    };
    const Case cases[] = {
        {0, 70, 70, 70, 100, 70},  {3, 120, 70, 120, 50, 70}, {3, 120, 70, 120, 200, 120},
        {3, 120, 70, 120, 95, 95}, {5, 90, 70, 90, 200, 90},  {5, 90, 70, 90, 80, 80},
        {8, 70, 70, 70, 10, 70},
    };
    for (const Case& c : cases) {
        // The header is shared by all cases and keeps the width of the last resize, so the limits
        // and starting widths are set anew each time. Without this the request for 50 would leave
        // section 3 at 70, and the next case would not find its 120.
        h->setSectionLimits(3, 70, 120, 120);
        h->setSectionLimits(5, 70, 90, 90);
        EXPECT_EQ(h->sectionSize(c.section), c.width) << c.section;
        EXPECT_EQ(h->sectionMinimum(c.section), c.minimum) << c.section;
        EXPECT_EQ(h->sectionMaximum(c.section), c.maximum) << c.section;
        // Equal limits leave nothing to drag, so such a section is fixed.
        EXPECT_EQ(h->sectionResizeMode(c.section),
                  c.minimum == c.maximum ? QHeaderView::Fixed : QHeaderView::Interactive);
        // Fixed mode only stops the user; resizeSection() still works on such a section, so the
        // limits themselves have to hold. Section 0 asked for 100 stays at 70, section 3 asked for
        // 200 stops at 120, and a request for 95 lies within its limits and is kept.
        h->resizeSection(c.section, c.request);
        EXPECT_EQ(h->sectionSize(c.section), c.kept) << c.section << " asked " << c.request;
    }
}

TEST_F(ReportTest, EveryOpeningShowsEveryLineOnce) {
    writeLog({record(1), record(2), record(3)});
    // The second round is the real check: if closing left the records in the shared store, the
    // list would show six rows instead of three.
    for (int opening = 0; opening < 2; ++opening) {
        open();
        EXPECT_EQ(rowSpeeds(), (QList<qint64>{1, 2, 3}));
        EXPECT_EQ(selectedRow(), 0);
        close();
    }
}

TEST_F(ReportTest, AHeadingClickSortsSelectsTheFirstRowAndTellsTheTime) {
    writeLog({record(2), record(3), record(1)});
    open();
    // The time taken differs from run to run, so only its form is matched.
    const QRegularExpression caption(QStringLiteral("^Quorizer  - \\d+ milliseconds to sort$"));

    // Opening already selects the first row. Clearing that selection makes sure that the row found
    // selected below was selected by the sort.
    list()->selectionModel()->clear();
    clickHeading(4); // Speed
    EXPECT_EQ(rowSpeeds(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(caption.match(window->windowTitle()).hasMatch()) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->logChanged());

    clickHeading(4);
    EXPECT_EQ(rowSpeeds(), (QList<qint64>{3, 2, 1}));
    EXPECT_TRUE(caption.match(window->windowTitle()).hasMatch()) << window->windowTitle().toStdString();
    close();
    // Written back in the order of the rows.
    EXPECT_EQ(logBytes(), lines({record(3), record(2), record(1)}));

    // The direction flags outlive the window: the next click on Speed goes on from descending.
    open();
    // Opening does not sort: the rows come up descending because the file was written that way.
    EXPECT_EQ(rowSpeeds(), (QList<qint64>{3, 2, 1}));
    clickHeading(4);
    EXPECT_EQ(rowSpeeds(), (QList<qint64>{1, 2, 3}));
    close();
}

// Which rows go, and how: the file afterwards holds exactly the other lines in the order of the rows.
struct DeleteCase {
    // Becomes part of the test's name, so it has to be unique among the cases and may hold only
    // letters, digits and underscores.
    const char* name;
    // Gets the fixture and the window as arguments, because a lambda in the case table is no
    // member of the fixture.
    std::function<void(ReportTest&, TfmReport&)> act;
    // Speeds of the records left in the file, in row order; the default site and date of record()
    // complete each expected line.
    QList<qint64> fileSpeeds;
};

class ReportDelete : public ReportTest, public ::testing::WithParamInterface<DeleteCase> {
public:
    void run() {
        writeLog({record(1), record(2), record(3)});
        open();
        // The action runs between opening and closing, since the deletions are compared with the
        // file only after the window has written it back.
        GetParam().act(*this, *window);
        close();
        QList<TLogClass> expected;
        for (qint64 speed : GetParam().fileSpeeds)
            expected << record(speed);
        EXPECT_EQ(logBytes(), lines(expected));
    }
};

TEST_P(ReportDelete, TheFileKeepsTheOtherLines) {
    run();
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportDelete,
                         ::testing::Values(DeleteCase{"DeleteKeyOnTheMiddleRow",
                                                      [](ReportTest& test, TfmReport&) {
                                                          test.clickRow(1);
                                                          pressKey(test.list(), Qt::Key_Delete);
                                                          EXPECT_EQ(test.rows(), 2);
                                                          // Deleting moves the selection to no other row, so a
                                                          // repeated key press cannot take a neighbouring
                                                          // record by accident.
                                                          EXPECT_EQ(test.selectedRow(), -1);
                                                          // Nothing selected: a second Delete does nothing.
                                                          pressKey(test.list(), Qt::Key_Delete);
                                                          EXPECT_EQ(test.rows(), 2);
                                                      },
                                                      {1, 3}},
                                           DeleteCase{"EditDeleteOnTheFirstRow",
                                                      [](ReportTest& test, TfmReport&) {
                                                          // No row is clicked here: opening has selected the
                                                          // first one, so the record with speed 1 goes.
                                                          test.control<QAction>("itemDelete")->trigger();
                                                      },
                                                      {2, 3}},
                                           DeleteCase{"EveryRowOneByOne",
                                                      [](ReportTest& test, TfmReport& w) {
                                                          // These are positions at the time of each step: row
                                                          // 2 removes speed 3, then row 0 removes speed 1,
                                                          // then row 0 again removes speed 2. The click is
                                                          // needed every time because a deletion leaves
                                                          // nothing selected.
                                                          for (int row : {2, 0, 0}) {
                                                              test.clickRow(row);
                                                              w.DeleteSelected();
                                                          }
                                                          EXPECT_EQ(test.rows(), 0);
                                                      },
                                                      {}},
                                           DeleteCase{"SortThenDeleteTheFirstRow",
                                                      [](ReportTest& test, TfmReport& w) {
                                                          test.clickHeading(4);
                                                          test.clickHeading(4); // descending
                                                          // Sorting selects the first row, which after the
                                                          // second click is speed 3, so 2 and 1 remain in
                                                          // descending order.
                                                          w.DeleteSelected();
                                                      },
                                                      {2, 1}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ReportTest, ClearLogAnsweredYesDeletesTheFileForGood) {
    writeLog({record(1), record(2), record(3)});
    open();
    auto* model = list()->model();
    int removals = 0, resets = 0;
    // The two counters tell how the model was emptied: one reset is expected, and no removal of
    // rows, so views are notified once however long the log is.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++removals; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // The answer has to be set beforehand, since the question is asked and answered within
    // trigger().
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    control<QAction>("itemClearLog")->trigger();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Clear your connection log?"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Confirmation);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::YesNo);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(log.RecordCount(), 0);
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(resets, 1);
    // The file is gone as soon as the question is answered, before the window closes.
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(window->logChanged());
    close();
    // Closing with the changed mark set and an empty list must not bring the file back.
    EXPECT_FALSE(logExists());
}

TEST_F(ReportTest, ClearLogAnsweredNoChangesNothing) {
    writeLog({record(1), record(2)});
    const QByteArray before = logBytes();
    open();
    dialogs.answerMessage(Dialogs::MsgResult::No);
    window->itemClearLogClick();
    EXPECT_EQ(rows(), 2);
    // A refused question must not set the mark either, or closing would rewrite a log that nobody
    // changed.
    EXPECT_FALSE(window->logChanged());
    close();
    EXPECT_EQ(logBytes(), before);
}

// A file a rewrite would change (LF line ends, a line of eleven fields, unquoted fields): looking
// leaves its bytes, entering the list rewrites the same records.
TEST_F(ReportTest, OnlyEnteringOrChangingTheListRewritesTheFile) {
    const QByteArray odd =
        "45360.5, 3, Dial, 1, 85, a01, G, 80, 0\n"
        "\"45361.250000\", \"4\", \"Direct\", \"2\", \"70\", \"a02\", \"G\", \"60\", \"1\", "
        "\"extra\", \"more\"\n";
    QByteArray rewritten;
    // The expected bytes come from reading each line and writing it out again with the record's
    // own functions. trimmed() drops the last line end, which would otherwise make split() yield
    // one more, empty, piece.
    for (const QByteArray& line : odd.trimmed().split('\n')) {
        TLogClass r;
        ASSERT_TRUE(TLogClass::ReadFields(r, line));
        rewritten += r.LogLine();
    }
    // If both forms were equal, the cases below could not tell a rewritten file from an untouched
    // one.
    ASSERT_NE(rewritten, odd);

    struct Case {
        const char* name;
        std::function<void(ReportTest&)> act;
        QByteArray after;
    };
    const Case cases[] = {
        {"look and close", [](ReportTest&) {}, odd},
        {"tab through the tips", [](ReportTest& t) { t.control<QPushButton>("btnNext")->click(); }, odd},
        {"click into the list", [](ReportTest& t) { t.clickRow(1); }, rewritten},
    };
    for (const Case& c : cases) {
        // The file is put back for each case, as a case that enters the list leaves it rewritten.
        writeFileBytes(logPath(), odd);
        open();
        ASSERT_EQ(rows(), 2) << c.name;
        c.act(*this);
        close();
        EXPECT_EQ(logBytes(), c.after) << c.name;
    }
}

// A run that ends under the open window appends its lines; writing the list back keeps them after the
// window's rows, whatever the window did.
TEST_F(ReportTest, LinesARunAppendsWhileTheWindowIsOpenSurvive) {
    struct Case {
        const char* name;
        std::function<void(ReportTest&, TfmReport&)> act;
        QList<qint64> kept;
    };
    const Case cases[] = {
        {"untouched", [](ReportTest&, TfmReport&) {}, {1, 2, 3}},
        {"one deleted", [](ReportTest&, TfmReport& w) { w.DeleteSelected(); }, {2, 3}},
        {"sorted",
         [](ReportTest& test, TfmReport&) {
             test.clickHeading(4);
             test.clickHeading(4);
         },
         {3, 2, 1}},
        {"all deleted",
         [](ReportTest& test, TfmReport& w) {
             // The top row is clicked before each deletion because nothing stays selected after
             // one; the loop ends when the last row is gone.
             while (test.rows() > 0) {
                 test.clickRow(0);
                 w.DeleteSelected();
             }
         },
         {}},
        {"cleared",
         [](ReportTest& test, TfmReport& w) {
             test.dialogs.answerMessage(Dialogs::MsgResult::Yes);
             w.itemClearLogClick();
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty store, so that records of an earlier case cannot get into
        // its rows.
        log.ReleaseAll();
        writeLog({record(1), record(2), record(3)});
        open();
        c.act(*this, *window);
        // The run's lines come after the window's changes, before it closes.
        ASSERT_TRUE(record(7).AppendToLog());
        ASSERT_TRUE(record(8).AppendToLog());
        close();
        QList<TLogClass> expected;
        for (qint64 speed : c.kept)
            expected << record(speed);
        // The appended lines come last and keep their own order whatever happened to the rows:
        // "sorted" ends as 3, 2, 1, 7, 8 and "cleared" as 7, 8.
        expected << record(7) << record(8);
        EXPECT_EQ(logBytes(), lines(expected)) << c.name;
    }
}

// The detail panel shows the site of the row drawn last; a site ID that no record has shows the first.
TEST_F(ReportTest, TheDetailPanelShowsTheSiteOfTheRowDrawnLast) {
    writeLog({record(1, "a02"), record(2, "a03"), record(3, "a99")});
    open();
    // repaint() draws before it returns, so the labels can be read straight afterwards.
    list()->viewport()->repaint();
    // A full repaint ends with the lowest row: its site is unknown, so the first site stands in.
    EXPECT_EQ(label("lblDownloadSite"), QStringLiteral("first.example"));
    EXPECT_EQ(label("lblSiteLoc"), QStringLiteral("First Town"));
    EXPECT_EQ(label("lblFileSize"), QStringLiteral("1000"));

    struct Step {
        int row;
        const char* host;
    };
    // A click shows the clicked row's site, also when the previous selection lies below it.
    for (const Step& s : {Step{1, "third.example"}, Step{0, "second.example"}, Step{2, "first.example"},
                          Step{1, "third.example"}}) {
        clickRow(s.row);
        // The panel follows the drawing, and a click only schedules that, so the label is read
        // after settling. Going from row 1 to row 0 redraws both, and the lower one must not win
        // although it lies last in drawing order.
        settle();
        EXPECT_EQ(selectedRow(), s.row);
        EXPECT_EQ(label("lblDownloadSite"), QString::fromLatin1(s.host)) << "row " << s.row;
    }
}

TEST_F(ReportTest, SiteDetailsFindsTheSiteByItsExactId) {
    struct Case {
        QByteArray id;
        const char* host;
    };
    // The comparison is exact: "A02" differs from "a02" in case and "a0" is only its beginning, so
    // both fall back to the first site.
    for (const Case& c :
         {Case{"a02", "second.example"}, Case{"a03", "third.example"}, Case{"A02", "first.example"},
          Case{"a0", "first.example"}, Case{"", "first.example"}})
        EXPECT_EQ(TfmReport::SiteDetails(c.id).Host.text(), QByteArray(c.host)) << c.id.constData();
}

TEST_F(ReportTest, ALogThatCannotBeReadLeavesNoHalfLoadedList) {
    // A directory under the log's name exists but cannot be read as a file, which makes loading
    // fail.
    ASSERT_TRUE(QDir().mkdir(logPath()));
    // The exception leaves the constructor, so there is no window whose closing could release
    // records; the store has to be empty without that.
    EXPECT_THROW(TfmReport report(nullptr, log, ReportPlacement{placementPath()}), EInOutError);
    EXPECT_EQ(log.RecordCount(), 0);
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

// Writing the log back fails: the window closes all the same and no record stays listed for the next one.
TEST_F(ReportTest, AFailedWriteBackStillClosesAndReleases) {
    writeLog({record(1), record(2)});
    open();
    // The deletion marks the log as changed, so that closing has something to write. Only then is
    // the file replaced by a directory, as the window needed a readable log to open.
    window->DeleteSelected();
    ASSERT_TRUE(QFile::remove(logPath()));
    ASSERT_TRUE(QDir().mkdir(logPath()));
    // done() is called directly so that the exception reaches this check without having to pass
    // through Qt's event handling.
    EXPECT_THROW(window->done(QDialog::Rejected), EInOutError);
    EXPECT_FALSE(window->isVisible());
    // The records are released although the write failed; otherwise the next window would list
    // them a second time.
    EXPECT_EQ(log.RecordCount(), 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

} // namespace

// A line that is no whole record (here an append cut short) is no row; the status line counts it, and
// every write-back keeps its bytes where it stood.
TEST_F(ReportTest, DamagedLinesAreNoRowsAndAreKeptAsTheyAre) {
    // The third field opens a quote and never closes it, and the remaining fields are missing, but
    // the line end is whole, so the next record starts on a line of its own.
    const QByteArray damaged = "\"45360.500000\", \"3\", \"Dial\r\n";
    const QByteArray l1 = lines({record(1)}), l2 = lines({record(2)}), l3 = lines({record(3)});
    struct Case {
        const char* name;
        std::function<void(ReportTest&, TfmReport&)> act;
        QByteArray after;
    };
    // The damaged line stands after record 1. Deleting that record leaves it at the top, deleting
    // record 3 does not move it, and after the descending sort record 1 is the last row with the
    // damaged line still right behind it.
    const Case cases[] = {
        {"delete the row before it",
         [](ReportTest& t, TfmReport& w) {
             t.clickRow(0);
             w.DeleteSelected();
         },
         damaged + l2 + l3},
        {"delete the last row",
         [](ReportTest& t, TfmReport& w) {
             t.clickRow(2);
             w.DeleteSelected();
         },
         l1 + damaged + l2},
        {"sort by speed, descending",
         [](ReportTest& t, TfmReport&) {
             t.clickHeading(4);
             t.clickHeading(4);
         },
         l3 + l2 + l1 + damaged},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message even when the failure arises inside a helper.
        SCOPED_TRACE(c.name);
        writeFileBytes(logPath(), l1 + damaged + l2 + l3);
        open();
        EXPECT_EQ(rowSpeeds(), (QList<qint64>{1, 2, 3}));
        // The wording is the same for one line as for several, so the text is matched with its
        // plural.
        EXPECT_EQ(window->statusText(), QStringLiteral("1 damaged lines are kept as they are"));
        c.act(*this, *window);
        close();
        EXPECT_EQ(logBytes(), c.after);
    }

    // Without damaged lines the status line stays hidden; Clear Log takes the damaged lines too.
    writeFileBytes(logPath(), l1 + damaged + damaged);
    open();
    EXPECT_EQ(window->statusText(), QStringLiteral("2 damaged lines are kept as they are"));
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    window->itemClearLogClick();
    // Clearing drops the damaged lines kept in memory as well, so closing has nothing to write and
    // the file stays deleted.
    EXPECT_EQ(window->statusText(), QString());
    close();
    EXPECT_FALSE(logExists());
    writeLog({record(1)});
    open();
    // A new window on a whole log starts without a status text, so no count is carried over from
    // the window before.
    EXPECT_EQ(window->statusText(), QString());
    close();
}
