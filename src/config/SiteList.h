// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check list of download sites on the configuration dialog: one row per site that is not removed,
// whose text is the site's ID. The check mark of a row always shows the Ticked byte of its record, and
// the row is drawn from the record: host, location, red for a removed site, a selection colour of its own.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>

struct SiteRecord;

class SiteListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // What the delegate draws besides the ID (Qt::DisplayRole) and the check mark (Qt::CheckStateRole).
    enum Role { HostRole = Qt::UserRole + 1, LocationRole, RemovedRole };

    // Ties a row and its ID to the record shown in it.
    using RecordOf = std::function<SiteRecord*(int row, const QByteArray& id)>;
    // Called after the user has turned a row's check mark over.
    using ClickCheck = std::function<void(int row)>;

    SiteListModel(RecordOf recordOf, ClickCheck clickCheck, QObject* parent);

    void clear();
    void addRow(const QByteArray& id);
    QByteArray rowId(int row) const { return m_ids.at(row); }
    SiteRecord* record(int row) const;
    // What a screen reader hears for a row: the site's place, the size of its test file and its host.
    static QString AccessibleText(const SiteRecord& site);
    // Every row may have changed: the records are the list's state.
    void repaint();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    RecordOf m_recordOf;
    ClickCheck m_clickCheck;
    QList<QByteArray> m_ids;
};

class SiteListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int RowHeight = 14;
    static constexpr int HostLeft = 2;
    static constexpr int LocationLeft = 140;

    using QStyledItemDelegate::QStyledItemDelegate;

    // chkSitesDrawItem
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A host shortened with an ellipsis shows whole in the row's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The host as its column shows it: cut with an ellipsis when it is too wide.
    static QString HostText(const QFontMetrics& metrics, const QString& host);

    // The check box of a row and the part right of it, where the row's text is drawn.
    static QRect CheckRect(const QStyleOptionViewItem& option);
    static QRect TextRect(const QStyleOptionViewItem& option);
};
