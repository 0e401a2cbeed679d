// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/QuickHelp.h"

#include "look/Fonts.h"
#include "ui_QuickHelp.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

// Shows a fixed help text in a dialog of fixed size. The constructor sets up the controls, fonts
// and colours, then joins the entries of HelpLines into the text of editAbout; after that only the
// close button acts, ending the dialog through accept.
TfmQuickHelp::TfmQuickHelp(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmQuickHelp>()) {
    Fonts::RegisterFonts();
    ui->setupUi(this);
    // Replaces the whole set of flags; with CustomizeWindowHint the title bar gets just the parts
    // named here, the title and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(493, 493);
    // Centred on the screen, not over the window that opens it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }

    Fonts::Apply(this, Fonts::Tahoma, 11);
    // Set after the dialog's own font, which editAbout would otherwise inherit at 11 pixels.
    Fonts::Apply(ui->editAbout, Fonts::Tahoma, 13);
    ui->lblQuickHelp->adjustSize();

    // Works on a copy, so roles other than Base and Text keep their colours; nothing shows until
    // setPalette hands it back.
    QPalette palette = ui->editAbout->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    // The silver stays light under a dark theme too: its text must stay dark.
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    ui->editAbout->setPalette(palette);
    // One stored line per paragraph: each line becomes one block of the document.
    ui->editAbout->setPlainText(HelpLines().join(QLatin1Char('\n')));

    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ui->btnClose->setFocus();
}

// Must stand where ui_QuickHelp.h is included, as unique_ptr needs the complete type to delete it.
TfmQuickHelp::~TfmQuickHelp() = default;

// Sentences run across entries, and each entry is translated by itself, so a translation has to
// break at the same places. The blank entries are spacing: the four at the end become empty blocks
// below the last sentence.
QStringList TfmQuickHelp::HelpLines() {
    return {
        tr("Quorizer's Mission"),
        QString(),
        tr("Quorizer Tests - speed of your immediate log-on session. This varies "),
        tr("depending upon your personal hardware, connection to the web and "),
        tr("the current 'web traffic'. "),
        QString(),
        QString(),
        tr("Quorizer Logs - comprehensive connection details to a file. These "),
        tr("details can be viewed in the reporting section and easily analysed by "),
        tr("clicking on the column header (such as date or performance, etc). "),
        tr("Once sorted the results can highlight your optimum connection."),
        QStringLiteral(" "),
        tr("Quorizer Tweaks - available to optimize your hardware. Tweaking "),
        tr("can improve your personal hardware connection. The mid-point is "),
        tr("your initial computer setting and before any changes are effective a "),
        tr("computer reset is necessary."),
        QString(),
        tr("Quorizer Saves - your time by easily highlighting your best "),
        tr("connection."),
        QString(),
        tr("Start today, find out your ideal connection and stop wasting time!"),
        QString(),
        QString(),
        QString(),
        QString(),
    };
}
