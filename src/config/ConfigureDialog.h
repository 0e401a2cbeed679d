// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The configuration dialog: which sites belong to which group, the nominal connect speed and the proxy.
// It edits its own copy of the group list and hands it on only through the groups file. Whichever way
// it closes, it applies and saves its changes once (there is no cancel).

#include "data/GroupList.h"

#include <QByteArray>
#include <QDialog>

#include <memory>

namespace Ui {
class TfmConfigure;
}

class SiteListModel;
struct SiteRecord;

class TfmConfigure : public QDialog {
    Q_OBJECT

public:
    explicit TfmConfigure(QWidget* owner);
    ~TfmConfigure() override;

    // Runs FormClose the first time the dialog closes, by "&Close", Esc or the close box.
    void done(int result) override;

    // The site table position and record behind a row of chkSites: the first record from position row
    // on whose Id equals id, else the record at position row.
    struct SiteRef {
        int position;
        SiteRecord* record;
    };
    static SiteRef FindSiteFrom(int row, const QByteArray& id);

    // The dialog's own list, as it would be saved now.
    const GroupList& Groups() const { return m_groups; }

    // Event handlers. cmbSpeedsChange raises EConvertError for an entry that is not an integer and
    // btnGroupsClick the groups file's errors; the application's handler reports them.
    void cmbGroupChange(int index);
    void chkSitesClickCheck(int row);
    void btnGroupsClick();
    void btnAddSitesClick();
    void cmbSpeedsChange(int index);
    void btnAddSpeedClick();
    void chkProxyClick();

private:
    void FormCreate();
    void FormClose();
    void FillGroupCombo();
    void ShowGroupSites(const QByteArray& name);
    void ShowProxy();
    // The selected entry of the group box as bytes (the first 30 characters of its line), or empty.
    QByteArray selectedGroup() const;

    std::unique_ptr<Ui::TfmConfigure> ui;
    SiteListModel* m_sites = nullptr;
    GroupList m_groups;
    bool m_closed = false;
};
