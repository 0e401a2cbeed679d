#include "config/TweakDialog.h"

#include "ui_TweakDialog.h"

TfmTweak::TfmTweak(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmTweak>()) {
    ui->setupUi(this);
}

TfmTweak::~TfmTweak() = default;

void TfmTweak::barTweakChange(int) {}
void TfmTweak::btnTweakClick() {}
