// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tweak dialog: a level from -5 to +5 on a slider, stored in the Tweak setting by "&Tweak" and
// written into every later log line. Nothing else on the system is changed.

#include <QDialog>
#include <QtGlobal>

#include <memory>

namespace Ui {
class TfmTweak;
}

class TfmTweak : public QDialog {
    Q_OBJECT

public:
    explicit TfmTweak(QWidget* owner);
    ~TfmTweak() override;

    // The Tweak setting as it was when the dialog was created.
    qint32 InitialTweak = 0;

    void barTweakChange(int position);
    void btnTweakClick();

private:
    void FormCreate();

    std::unique_ptr<Ui::TfmTweak> ui;
};
