// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ConfigureDialog.h"

#include "config/GroupsDialog.h"
#include "config/MeasurementPage.h"
#include "config/SiteList.h"
#include "config/TextInput.h"
#include "data/Maker.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "data/SpeedList.h"
#include "look/Fonts.h"
#include "look/Pictures.h"
#include "measure/SpeedQuestion.h"
#include "platform/AnsiCodec.h"
#include "platform/LocaleFormat.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Shell.h"
#include "ui_ConfigureDialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>

#include <exception>

namespace {

// Combo entries keep their bytes beside the decoded text, so that what is saved or looked up is
// exactly what the file held.
constexpr int BytesRole = Qt::UserRole;

QByteArray entryBytes(const QComboBox* box, int index) {
    return box->itemData(index, BytesRole).toByteArray();
}

void addEntry(QComboBox* box, const QByteArray& bytes) {
    box->addItem(Ansi::decode(bytes), bytes);
}

// A speed reads as people say it ("56 kbit/s", "100 Mbit/s"), the figure the file holds in its tool tip;
// the entry keeps the file's bytes. The first entry stands for automatic detection.
void addSpeedEntry(QComboBox* box, const QByteArray& bytes) {
    bool number = false;
    const qint64 speed = bytes.trimmed().toLongLong(&number);
    if (box->count() == 0 && bytes == "Auto Detect") {
        box->addItem(TfmConfigure::tr("Auto Detect"), bytes);
    } else if (number && speed > 0) {
        box->addItem(SpeedQuestion::FormatRate(static_cast<double>(speed)), bytes);
        box->setItemData(box->count() - 1,
                         TfmConfigure::tr("%1 bit/s").arg(LocaleFormat::locale().toString(speed)),
                         Qt::ToolTipRole);
    } else {
        addEntry(box, bytes);
    }
}

// A group's entry shows its name without the blanks that pad it to 30 characters: they show nothing,
// and a screen reader would read them out as the box's value.
void addGroupEntry(QComboBox* box, const QByteArray& bytes) {
    QString shown = Ansi::decode(bytes);
    while (shown.endsWith(u' ')) {
        shown.chop(1);
    }
    box->addItem(shown, bytes);
}

// The position of the entry equal to text with letter case ignored, or -1.
int findEntry(const QComboBox* box, const QByteArray& text) {
    const QString wanted = Ansi::decode(text);
    for (int i = 0; i < box->count(); ++i) {
        if (Ansi::decode(entryBytes(box, i)).compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// A heading's line runs from just after its text to the right edge of the page's controls.
void placeLineAfter(QLabel* label, QFrame* line, int right) {
    label->adjustSize();
    const int left = label->geometry().right() + 5;
    line->setGeometry(left, label->y() + 6, right - left, 2);
}

void setEditColour(QLineEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    // The fixed white or silver stays light under a dark theme too: its text must stay dark.
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    edit->setPalette(palette);
}

} // namespace

TfmConfigure::TfmConfigure(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmConfigure>()) {
    ui->setupUi(this);
    Fonts::RegisterFonts();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(424, 453);
    move(284, 165);
    Fonts::Apply(this, Fonts::MsSansSerif, 11);

    ui->imgSites->setPixmap(Pictures::Picture(":/pictures/config-sites.svg", QSize(38, 38)));
    ui->imgSpeed->setPixmap(Pictures::Picture(":/pictures/config-speed.svg", QSize(32, 32)));
    ui->imgProxy->setPixmap(Pictures::Picture(":/pictures/config-proxy.svg", QSize(33, 33)));
    ui->imgSites->setAccessibleName(tr("Download sites pinned on the globe"));
    ui->imgSpeed->setAccessibleName(tr("The connect speed dial"));
    ui->imgProxy->setAccessibleName(tr("Traffic to the web by way of a proxy server"));
    // Screen readers name a field by its label; the group box would otherwise be called by its padded
    // entry, and the speed box has no label of its own.
    ui->lblGroup->setBuddy(ui->cmbGroup);
    ui->cmbGroup->setAccessibleName(tr("Group"));
    ui->lblSpeed->setBuddy(ui->cmbSpeeds);
    ui->cmbSpeeds->setAccessibleName(tr("Connect speed"));
    ui->lblAddress->setBuddy(ui->editProxyAddress);
    ui->lblPort->setBuddy(ui->editProxyPort);
    ui->editProxyAddress->setAccessibleName(tr("Proxy address"));
    ui->editProxyPort->setAccessibleName(tr("Proxy port"));
    ui->chkSites->setAccessibleName(tr("Download sites"));
    placeLineAfter(ui->lblSiteDetails, ui->bvlSiteDetails, 388);
    placeLineAfter(ui->Label3, ui->bvlConnectionDetails, 388);
    placeLineAfter(ui->lblConnectDetails, ui->bvlProxySettings, 388);

    auto* header = new QHeaderView(Qt::Horizontal, ui->tabSites);
    header->setObjectName(QStringLiteral("HeaderControl1"));
    auto* sections = new QStandardItemModel(0, 2, header);
    sections->setHorizontalHeaderLabels({tr("Site"), tr("Location")});
    header->setModel(sections);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->resizeSection(0, 150);
    header->resizeSection(1, 177);
    header->setGeometry(60, 169, 328, 17);

    m_sites = new SiteListModel([](int row, const QByteArray& id) { return FindSiteFrom(row, id).record; },
                                [this](int row) { chkSitesClickCheck(row); }, this);
    ui->chkSites->setModel(m_sites);
    ui->chkSites->setItemDelegate(new SiteListDelegate(ui->chkSites));
    ui->chkSites->setUniformItemSizes(true);
    ui->chkSites->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->chkSites->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* ansiOnly = new AnsiValidator(this);
    ui->editProxyAddress->setValidator(ansiOnly);
    ui->editProxyPort->setValidator(ansiOnly);

    connect(ui->cmbGroup, &QComboBox::activated, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::cmbGroupChange));
    connect(ui->btnGroups, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::btnGroupsClick));
    connect(ui->btnAddSites, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::btnAddSitesClick));
    connect(ui->cmbSpeeds, &QComboBox::activated, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::cmbSpeedsChange));
    connect(ui->btnAddSpeed, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::btnAddSpeedClick));
    connect(ui->chkProxy, &QCheckBox::clicked, this,
            Dialogs::GuardedSlot(this, &TfmConfigure::chkProxyClick));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* measurement = new MeasurementPage(ui->pageConfig);
    ui->pageConfig->addTab(measurement,
                           QCoreApplication::translate("MeasurementPage", MeasurementPage::Title));
    // A speed picked on the page before may change what Automatic means.
    connect(ui->pageConfig, &QTabWidget::currentChanged, measurement, [this, measurement] {
        if (ui->pageConfig->currentWidget() == measurement) {
            measurement->ShowSettings();
        }
    });

    FormCreate();
}

TfmConfigure::~TfmConfigure() = default;

void TfmConfigure::done(int result) {
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TfmConfigure::FormCreate() {
    ui->pageConfig->setCurrentWidget(ui->tabSites);
    m_groups.LoadGroups(GroupDefault::ConfigureDialog);
    FillGroupCombo();
    ui->cmbGroup->setCurrentIndex(findEntry(ui->cmbGroup, Settings.Group));
    ShowGroupSites(selectedGroup());

    ui->cmbSpeeds->clear();
    for (const QByteArray& speed : LoadSpeeds()) {
        addSpeedEntry(ui->cmbSpeeds, speed);
    }
    ShowProxy();
    const QByteArray speed =
        Settings.AutoDetect == 1 ? QByteArray("Auto Detect") : QByteArray::number(Settings.ConnectSpeed);
    ui->cmbSpeeds->setCurrentIndex(findEntry(ui->cmbSpeeds, speed));
}

void TfmConfigure::FillGroupCombo() {
    ui->cmbGroup->clear();
    // In the order of every group list; the file keeps its own.
    QList<QByteArray> names;
    for (const QByteArray& line : m_groups.lines()) {
        names << line.left(GroupList::NameLength);
    }
    std::stable_sort(names.begin(), names.end(), GroupList::ShownBefore);
    for (const QByteArray& name : names) {
        addGroupEntry(ui->cmbGroup, name);
    }
    ui->cmbGroup->setCurrentIndex(ui->cmbGroup->count() > 0 ? 0 : -1);
}

QByteArray TfmConfigure::selectedGroup() const {
    const int index = ui->cmbGroup->currentIndex();
    return index < 0 ? QByteArray() : entryBytes(ui->cmbGroup, index);
}

void TfmConfigure::ShowGroupSites(const QByteArray& name) {
    m_sites->clear();
    for (int position = 0; position < SiteTable.Count; ++position) {
        SiteRecord& site = SiteTable.Records[position];
        if (site.Removed == 0) {
            m_sites->addRow(site.Id.text());
        }
        site.Ticked = 0;
    }
    // Every piece counts here, with or without an "a"; with duplicate IDs the first record wins.
    for (const QByteArray& piece : GroupList::SplitSiteIds(m_groups.GroupSiteIds(m_groups.FindGroup(name)))) {
        for (int position = 0; position < SiteTable.Count; ++position) {
            if (SiteTable.Records[position].Id.text() == piece) {
                SiteTable.Records[position].Ticked = 1;
                break;
            }
        }
    }
    m_sites->repaint();
}

// Rows skip removed records, so a row's record never stands before the position of the row's number.
TfmConfigure::SiteRef TfmConfigure::FindSiteFrom(int row, const QByteArray& id) {
    for (int position = row; position < SiteTable.Count; ++position) {
        if (SiteTable.Records[position].Id.text() == id) {
            return {position, &SiteTable.Records[position]};
        }
    }
    const int position = qBound(0, row, MaxSites - 1);
    return {position, &SiteTable.Records[position]};
}

void TfmConfigure::cmbGroupChange(int index) {
    ShowGroupSites(index < 0 ? QByteArray() : entryBytes(ui->cmbGroup, index));
}

void TfmConfigure::chkSitesClickCheck(int row) {
    if (row < 0 || row >= m_sites->rowCount()) {
        return;
    }
    // With no group chosen the tick would land in a new group named by 30 blanks.
    if (ui->cmbGroup->currentIndex() < 0) {
        Dialogs::MessageDlg(this,
                            tr("Please choose a group first: ticked sites belong to the group "
                               "shown in the Group box."),
                            Dialogs::MsgKind::Information, Dialogs::MsgButtons::OK);
        m_sites->repaint();
        return;
    }
    const QByteArray group = selectedGroup();
    const QByteArray id = m_sites->rowId(row);
    SiteRecord* site = FindSiteFrom(row, id).record;
    site->Ticked = site->Ticked == 1 ? 0 : 1;
    if (site->Ticked == 1) {
        if (m_groups.AddSiteToGroup(group, id) == AddSiteResult::GroupFull) {
            site->Ticked = 0;
            Dialogs::MessageDlg(this,
                                tr("This group already holds %1 sites, as many as a group can "
                                   "hold. Untick a site before you add another.")
                                    .arg(GroupList::MaxGroupSites),
                                Dialogs::MsgKind::Information, Dialogs::MsgButtons::OK);
        }
    } else {
        m_groups.RemoveSiteFromGroup(group, id);
    }
    m_sites->repaint();
}

void TfmConfigure::btnGroupsClick() {
    // The groups dialog works on the file, so it must see the ticks made so far. A failed save raises
    // before it opens.
    m_groups.SaveGroups();
    {
        TfmGroups groups(this);
        groups.exec();
    }
    m_groups.LoadGroups(GroupDefault::ConfigureDialog);
    FillGroupCombo();
    ShowGroupSites(selectedGroup());
}

void TfmConfigure::btnAddSitesClick() {
    const QString text = tr("We are currently improving site availability.  Please email us for "
                            "further information.") +
                         QStringLiteral("\n\r") + tr("Would you like to do this now?");
    if (Dialogs::MessageDlg(this, text, Dialogs::MsgKind::Information, Dialogs::MsgButtons::YesNo) ==
        Dialogs::MsgResult::Yes) {
        Shell::SendMailTo(QString::fromLatin1(Maker::SitesAddress));
    }
}

void TfmConfigure::cmbSpeedsChange(int index) {
    if (index < 0) {
        return;
    }
    if (index == 0) {
        // The connection monitor takes the speed from the dial-up connection from now on.
        Settings.AutoDetect = 1;
        return;
    }
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = TextInput::StrToSpeed(entryBytes(ui->cmbSpeeds, index));
}

void TfmConfigure::btnAddSpeedClick() {
    QString typed;
    if (!Dialogs::InputQuery(this, tr("New connect speed"), tr("Enter speed"), typed) ||
        !TextInput::CheckStorable(this, typed)) {
        return;
    }
    addSpeedEntry(ui->cmbSpeeds, Ansi::encode(typed));
}

void TfmConfigure::chkProxyClick() {
    Settings.UseProxy = ui->chkProxy->isChecked() ? 1 : 0;
    ShowProxy();
}

void TfmConfigure::ShowProxy() {
    const bool useProxy = Settings.UseProxy == 1;
    for (QLineEdit* edit : {ui->editProxyAddress, ui->editProxyPort}) {
        setEditColour(edit, useProxy ? QColor(255, 255, 255) : QColor(192, 192, 192));
        edit->setReadOnly(!useProxy);
    }
    if (useProxy) {
        ui->editProxyAddress->setText(Ansi::decode(Settings.ProxyAddress));
        ui->editProxyPort->setText(QString::number(Settings.ProxyPort));
    } else {
        ui->editProxyAddress->clear();
        ui->editProxyPort->clear();
    }
    ui->chkProxy->setChecked(useProxy);
}

// Every step runs even when an earlier save has failed: the failure is shown, and the settings still
// take what the user chose.
void TfmConfigure::FormClose() {
    try {
        QList<QByteArray> speeds;
        for (int i = 0; i < ui->cmbSpeeds->count(); ++i) {
            speeds.append(entryBytes(ui->cmbSpeeds, i));
        }
        SaveSpeeds(speeds);
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }

    if (ui->chkProxy->isChecked()) {
        Settings.UseProxy = 1;
        Settings.ProxyAddress = Ansi::encode(ui->editProxyAddress->text());
        const QByteArray port = Ansi::encode(ui->editProxyPort->text());
        if (!port.isEmpty()) {
            Settings.ProxyPort = TextInput::StrToIntDef(port, 80);
        }
    } else {
        Settings.UseProxy = 0;
        Settings.ProxyAddress.clear();
        Settings.ProxyPort = 0;
    }

    try {
        m_groups.SaveGroups();
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }

    Settings.Group = selectedGroup();
    // Kept at once, so that a run started now (or the program's end by a crash) finds the choice made.
    try {
        KeepSettings();
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }
}
