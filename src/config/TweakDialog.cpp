// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/TweakDialog.h"

#include "data/Settings.h"
#include "look/Contrast.h"
#include "look/Fonts.h"
#include "look/Pictures.h"
#include "platform/widgets/Dialogs.h"
#include "ui_TweakDialog.h"

#include <QGuiApplication>
#include <QScreen>

// Puts the stored tweak level on a slider, shows each new position in a label and stores the
// position when the tweak button is clicked. The constructor connects the signals before it calls
// FormCreate, so that loading the stored level also updates the label. Moving the slider changes
// nothing in the settings, so closing without that button keeps the old level.
TfmTweak::TfmTweak(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmTweak>()) {
    ui->setupUi(this);
    Fonts::RegisterFonts();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(400, 200);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Needs the final size set just above. On a 1920 by 1080 screen at the origin the centre
        // is (959, 539), less (199, 99) for the dialog, which puts it at (760, 440).
        move(screen->geometry().center() - rect().center());
    }

    Fonts::Apply(this, Fonts::MsSansSerif, 11);
    Fonts::Apply(ui->lblTweak, Fonts::MsSansSerif, 11, true);
    Contrast::SetTextColor(ui->lblTweak, QColor(0, 0, 255));
    ui->Image4->setPixmap(Pictures::Picture(":/pictures/tweak.svg", QSize(32, 32)));
    ui->Image4->setAccessibleName(tr("Three sliders set to taste"));
    ui->barTweak->setAccessibleName(tr("Tweak level"));

    connect(ui->barTweak, &QSlider::valueChanged, this,
            Dialogs::GuardedSlot(this, &TfmTweak::barTweakChange));
    connect(ui->btnTweak, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmTweak::btnTweakClick));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

TfmTweak::~TfmTweak() = default;

void TfmTweak::FormCreate() {
    // Taken before any click can change the setting, as btnTweakClick compares against it.
    InitialTweak = Settings.Tweak;
    // The slider clamps a stored level outside -5..5, and reports a change only when it moves, so a
    // level of 0 leaves the label at its design text.
    ui->barTweak->setValue(Settings.Tweak);
}

void TfmTweak::barTweakChange(int position) {
    ui->lblTweak->setText(tr("Tweak Value: %1").arg(position));
}

void TfmTweak::btnTweakClick() {
    // Set before saving, so a failed save is reported but the new level stays in effect in memory.
    Settings.Tweak = ui->barTweak->value();
    try {
        KeepSettings();
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }
    // Compares with the level at opening, not at the last click: going back to that level shows no
    // message.
    if (Settings.Tweak != InitialTweak) {
        Dialogs::MessageDlg(this, tr("Your settings will be altered after rebooting your computer."),
                            Dialogs::MsgKind::Information, Dialogs::MsgButtons::OK);
    }
}
