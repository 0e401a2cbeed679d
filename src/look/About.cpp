// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/About.h"

#include "data/Maker.h"
#include "look/Contrast.h"
#include "look/Fonts.h"
#include "look/Links.h"
#include "look/Pictures.h"
#include "ui_About.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

// Builds a fixed-size dialog and makes a plain label behave as a web link. The constructor sets up
// controls, fonts and colours, lets FormCreate fill in the texts, and only then sizes the labels
// and installs the dialog as event filter on itself and on lblWeb. From there eventFilter steers
// everything: moves switch the pointer kept in Links, and a left release on the label goes through
// lblWebClick to Links::OpenURL.
TfmAbout::TfmAbout(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmAbout>()) {
    Fonts::RegisterFonts();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(378, 309);
    // Centred on the screen, not over the window that opens it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Needs the fixed size set above: rect() starts at 0,0, so its centre is (188, 154), and a
        // 1920 x 1080 screen at the origin gives (959 - 188, 539 - 154) = (771, 385).
        move(screen->geometry().center() - rect().center());
    }
    setWindowIcon(Pictures::ProgramIcon());

    Fonts::Apply(this, Fonts::MsSansSerif, 11);
    // Black, red and blue where they read on the desktop's background; a lighter shade on a dark one.
    Contrast::SetTextColor(this, Qt::black);
    Fonts::Apply(ui->lblQuorizer, Fonts::SmallFonts, 9, true);
    Fonts::Apply(ui->lblWhat, Fonts::MsSansSerif, 11, true);
    Contrast::SetTextColor(ui->lblVersion, QColor(255, 0, 0));
    Contrast::SetTextColor(ui->lblWeb, QColor(0, 0, 255));
    ui->imgRAS->setPixmap(Pictures::Picture(Pictures::Ras, QSize(54, 43)));
    ui->imgRAS->setAccessibleName(tr("The Quorizer dial at full speed"));

    FormCreate();

    // adjustSize measures the current text and font, so this must follow both Fonts::Apply and
    // FormCreate.
    for (QLabel* label : {ui->lblProgram, ui->lblVersion, ui->lblWhat, ui->lblWeb}) {
        label->adjustSize();
    }
    // Mouse moves without a button reach only widgets that track them.
    setMouseTracking(true);
    ui->lblWeb->setMouseTracking(true);
    ui->lblWeb->installEventFilter(this);
    installEventFilter(this);

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    ui->OKButton->setFocus();
}

// Defaulted here, not in the header, because unique_ptr can delete Ui::TfmAbout only where that
// type is complete.
TfmAbout::~TfmAbout() = default;

void TfmAbout::FormCreate() {
    setWindowTitle(tr("About Quorizer"));
    Links::LoadHandPointer();
    ui->lblProgram->setText(QStringLiteral("Quorizer"));
    ui->lblVersion->setText(tr("Version 1.0"));
    ui->lblWeb->setText(QString::fromLatin1(Maker::HomePageUrl));
}

// The label's visible text is also the address, so changing one changes the other.
void TfmAbout::lblWebClick() {
    Links::OpenURL(this, ui->lblWeb->text());
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lblWeb) {
        if (event->type() == QEvent::MouseMove) {
            Links::SetProgramPointer(Links::ProgramPointer::Hand); // lblWebMouseMove
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   ui->lblWeb->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // A release outside the label's rectangle, after dragging off it, opens nothing.
            lblWebClick();
            return true;
        }
    } else if (watched == this && event->type() == QEvent::MouseMove) {
        // FormMouseMove: only the window's own surface, not one of its controls.
        if (childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr) {
            Links::SetProgramPointer(Links::ProgramPointer::Default);
        }
    }
    return QDialog::eventFilter(watched, event);
}
