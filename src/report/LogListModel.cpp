// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LogListModel.h"

#include "log/ConnLog.h"

int LogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TConnectLog::RecordCount();
}

QVariant LogListModel::data(const QModelIndex&, int) const {
    return {};
}

void LogListModel::reset() {
    beginResetModel();
    endResetModel();
}

void LogListModel::deleteRecord(int row) {
    if (row < 0 || row >= TConnectLog::RecordCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    TConnectLog::DeleteRecord(row);
    endRemoveRows();
}

void LogListModel::deleteAll() {
    beginResetModel();
    // The views start afresh even when a deletion fails half way.
    struct End {
        LogListModel* model;
        ~End() { model->endResetModel(); }
    } end{this};
    while (TConnectLog::RecordCount() > 0)
        TConnectLog::DeleteRecord(0);
}
