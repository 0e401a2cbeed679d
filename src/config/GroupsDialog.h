// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The groups dialog: adds, renames and deletes groups on its own copy of the groups file, written back
// when it closes. It does not assign sites and leaves the current group setting alone.

#include "data/GroupList.h"

#include <QDialog>

#include <memory>

class QListWidgetItem;

namespace Ui {
class TfmGroups;
}

class TfmGroups : public QDialog {
    Q_OBJECT

public:
    explicit TfmGroups(QWidget* owner);
    ~TfmGroups() override;

    // Runs FormClose the first time the dialog closes, by "&Close", Esc or the close box.
    void done(int result) override;

    // The stored list, in file order: what the dialog saves.
    const GroupList& Groups() const { return lstGroupsHidden; }

    // "&Edit" and "&Delete" raise EStringListError "List index out of bounds (-1)" when no entry is
    // selected; the application's handler reports it.
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

private:
    void FormCreate();
    void FormClose();
    // The selected entry of the shown list; raises EStringListError when there is none.
    QListWidgetItem* selectedEntry() const;
    void insertSorted(const QByteArray& name);
    // "<name padded to 30> Group already created." in the user's language.
    static QString alreadyCreated(const QByteArray& name);

    std::unique_ptr<Ui::TfmGroups> ui;
    GroupList lstGroupsHidden;
    bool m_closed = false;
};
