// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfmQuickHelp;
}

// A fixed page of text about what the program does; no state of its own. Openers create one afresh,
// exec() it with themselves as owner and free it afterwards.
class TfmQuickHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfmQuickHelp(QWidget* owner);
    ~TfmQuickHelp() override;

    // The stored lines of the help text, one paragraph each, in order.
    static QStringList HelpLines();

private:
    std::unique_ptr<Ui::TfmQuickHelp> ui;
};
