// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LogListModel.h"

#include "log/ConnLog.h"
#include "platform/LocaleFormat.h"
#include "report/LogRowDelegate.h"

int LogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_log.RecordCount();
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    // The rows are painted from the records; only screen readers ask for their texts, each with its
    // column's name since a list has no headings to tell them.
    if ((role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) || !index.isValid())
        return {};
    const TConnectLog* record = m_log.GetRecord(index.row());
    if (!record)
        return {};
    // The Speed column reads "100 Mbit/s"; the figure the log holds shows when the mouse rests on a row.
    if (role == Qt::ToolTipRole)
        return tr("Speed: %1 bit/s").arg(LocaleFormat::locale().toString(record->Speed));
    const QStringList texts = LogRowDelegate::rowTexts(*record);
    QStringList named;
    for (int i = 0; i < int(texts.size()); ++i)
        named << LogRowDelegate::columnCaption(i) + QStringLiteral(": ") + texts[i].trimmed();
    return named.join(QStringLiteral(", "));
}

void LogListModel::reset() {
    beginResetModel();
    endResetModel();
}

void LogListModel::deleteRecord(int row) {
    if (row < 0 || row >= m_log.RecordCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_log.DeleteRecord(row);
    endRemoveRows();
}

void LogListModel::deleteAll() {
    beginResetModel();
    // The views start afresh even when a deletion fails half way.
    struct End {
        LogListModel* model;
        ~End() { model->endResetModel(); }
    } end{this};
    while (m_log.RecordCount() > 0)
        m_log.DeleteRecord(0);
}
