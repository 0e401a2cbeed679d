// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded connection log as rows for a view: row i is the record at position i of the log. The
// rows hold nothing of their own; the delegate draws from the records.

#include <QAbstractListModel>

class ConnectionLog;

class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LogListModel(ConnectionLog& log, QObject* parent = nullptr)
        : QAbstractListModel(parent)
        , m_log(log) {}

    // RecordCount().
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The records changed as a whole (loaded, sorted, released): the views start afresh.
    void reset();
    // DeleteRecord(row), with the views told of the one row.
    void deleteRecord(int row);
    // Every record through DeleteRecord(0), first to last, with the views told once.
    void deleteAll();

private:
    ConnectionLog& m_log;
};
