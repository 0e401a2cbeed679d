#include "config/ConfigureDialog.h"

#include "ui_ConfigureDialog.h"

TfmConfigure::TfmConfigure(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmConfigure>()) {
    ui->setupUi(this);
}

TfmConfigure::~TfmConfigure() = default;

void TfmConfigure::done(int result) {
    QDialog::done(result);
}

TfmConfigure::SiteRef TfmConfigure::FindSiteFrom(int, const QByteArray&) {
    return {-1, nullptr};
}

void TfmConfigure::cmbGroupChange(int) {}
void TfmConfigure::chkSitesClickCheck(int) {}
void TfmConfigure::btnGroupsClick() {}
void TfmConfigure::btnAddSitesClick() {}
void TfmConfigure::cmbSpeedsChange(int) {}
void TfmConfigure::btnAddSpeedClick() {}
void TfmConfigure::chkProxyClick() {}
