#include "config/GroupsDialog.h"

#include "ui_GroupsDialog.h"

TfmGroups::TfmGroups(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmGroups>()) {
    ui->setupUi(this);
}

TfmGroups::~TfmGroups() = default;

void TfmGroups::done(int result) {
    QDialog::done(result);
}

void TfmGroups::btnAddClick() {}
void TfmGroups::btnEditClick() {}
void TfmGroups::btnDeleteClick() {}
