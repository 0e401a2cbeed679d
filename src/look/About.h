// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfmAbout;
}

// The about box: name, version, tagline and the home page link. Openers create one afresh, exec() it
// with themselves as owner and free it afterwards.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* owner);
    ~TfmAbout() override;

    void lblWebClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfmAbout> ui;
};
