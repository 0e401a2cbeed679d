// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/GroupsDialog.h"

#include "config/TextInput.h"
#include "look/Fonts.h"
#include "look/Pictures.h"
#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"
#include "ui_GroupsDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyledItemDelegate>

#include <exception>

namespace {

// The shown list keeps each entry's bytes beside its decoded text, so that what is looked up in the
// stored list is exactly what the file holds.
constexpr int NameRole = Qt::UserRole;

// The list marks its current entry with a focus frame even when nothing is selected, as on opening or
// after a delete; that frame looks like a selection. Only a selected entry gets it.
class SelectionFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shown = option;
        if (!shown.state.testFlag(QStyle::State_Selected)) {
            shown.state &= ~QStyle::State_HasFocus;
        }
        QStyledItemDelegate::paint(painter, shown, index);
    }
};

} // namespace

QString TfmGroups::alreadyCreated(const QByteArray& name) {
    return tr("%1 Group already created.").arg(Ansi::decode(GroupList::PadGroupName(name)));
}

TfmGroups::TfmGroups(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmGroups>()) {
    ui->setupUi(this);
    Fonts::RegisterFonts();
    // A resizable window whose client area is what the classic frame of 349 x 428 left inside it.
    resize(341, 401);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    Fonts::Apply(this, Fonts::MsSansSerif, 11);
    ui->Image2->setPixmap(Pictures::Picture(":/pictures/groups.svg", QSize(38, 38)));
    ui->lstGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->lstGroups->setItemDelegate(new SelectionFrameDelegate(ui->lstGroups));

    connect(ui->btnAdd, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmGroups::btnAddClick));
    connect(ui->btnEdit, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmGroups::btnEditClick));
    connect(ui->btnDelete, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmGroups::btnDeleteClick));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

TfmGroups::~TfmGroups() = default;

void TfmGroups::done(int result) {
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TfmGroups::FormCreate() {
    ui->lstGroups->clear();
    lstGroupsHidden.LoadGroups(GroupDefault::GroupsDialog);
    for (const QByteArray& line : lstGroupsHidden.lines()) {
        insertSorted(line.left(GroupList::NameLength));
    }
}

// A failed save is shown here so that the dialog still closes; the stored file is then unchanged.
void TfmGroups::FormClose() {
    try {
        lstGroupsHidden.SaveGroups();
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }
}

// In the order of every group list (GroupList::ShownBefore); an entry equal to others goes after them.
void TfmGroups::insertSorted(const QByteArray& name) {
    const QString text = Ansi::decode(name);
    int row = 0;
    while (row < ui->lstGroups->count() &&
           !GroupList::ShownBefore(name, ui->lstGroups->item(row)->data(NameRole).toByteArray())) {
        ++row;
    }
    auto* item = new QListWidgetItem(text);
    item->setData(NameRole, name);
    ui->lstGroups->insertItem(row, item);
}

QListWidgetItem* TfmGroups::selectedEntry() const {
    const QList<QListWidgetItem*> selected = ui->lstGroups->selectedItems();
    if (selected.isEmpty()) {
        throw EStringListError(QStringLiteral("List index out of bounds (-1)"));
    }
    return selected.first();
}

void TfmGroups::btnAddClick() {
    const QString answer = Dialogs::InputBox(this, tr("Add Group"), tr("Enter Group description"), QString());
    if (answer.isEmpty() || !TextInput::CheckStorable(this, answer)) {
        return;
    }
    const QByteArray name = Ansi::encode(answer);
    if (lstGroupsHidden.AddGroup(name)) {
        insertSorted(GroupList::PadGroupName(name));
    } else {
        Dialogs::ShowMessage(this, alreadyCreated(name));
    }
}

void TfmGroups::btnEditClick() {
    QListWidgetItem* item = selectedEntry();
    const QByteArray oldName = item->data(NameRole).toByteArray();
    const QString answer =
        Dialogs::InputBox(this, tr("Edit Group"), tr("Enter Group description"), Ansi::decode(oldName));
    if (answer.isEmpty() || !TextInput::CheckStorable(this, answer)) {
        return;
    }
    const QByteArray newName = Ansi::encode(answer);
    // Two lines of one name would leave the second unreachable: its group could no longer be chosen,
    // ticked or deleted.
    const int other = lstGroupsHidden.FindGroup(GroupList::PadGroupName(newName));
    if (other != -1 && other != lstGroupsHidden.FindGroup(oldName)) {
        Dialogs::ShowMessage(this, alreadyCreated(newName));
        return;
    }
    lstGroupsHidden.RenameGroup(oldName, newName);
    const QByteArray padded = GroupList::PadGroupName(newName);
    item->setText(Ansi::decode(padded));
    item->setData(NameRole, padded);
}

void TfmGroups::btnDeleteClick() {
    QListWidgetItem* item = selectedEntry();
    const QByteArray name = item->data(NameRole).toByteArray();
    if (GroupList::PadGroupName(name) == GroupList::PadGroupName("Default Group")) {
        Dialogs::ShowMessage(this, tr("Can't delete Default Group"));
        return;
    }
    if (Dialogs::MessageDlg(this, tr("Delete %1?").arg(Ansi::decode(name)), Dialogs::MsgKind::Confirmation,
                            Dialogs::MsgButtons::YesNo) != Dialogs::MsgResult::Yes) {
        return;
    }
    // The list would pass the selection on to the next entry, inviting a second delete by mistake.
    delete item;
    ui->lstGroups->clearSelection();
    lstGroupsHidden.DeleteGroup(name);
}
