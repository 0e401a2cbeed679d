// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded connection log: a ConnectionLog holds its TConnectLog records in order, gives them their
// sequence numbers, loads and writes back "Quorizer.log" and sorts by a report column. The program owns
// one and hands it to the report window, its list and its chart; tests make their own.

#include "log/LoadedLog.h"
#include "log/LogClass.h"
#include "log/LogLayout.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class ConnectionLog;

// One record of a loaded log. Only its log creates and destroys it.
class TConnectLog : public TLogClass {
public:
    virtual ~TConnectLog() = default;
    TConnectLog(const TConnectLog&) = delete;
    TConnectLog& operator=(const TConnectLog&) = delete;

    // Records come from a pool: a million of them load and free quickly.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    qint32 SequenceNumber = 0;

private:
    friend class ConnectionLog;
    TConnectLog() = default;
};

struct TLogColumn {
    const char* Name;
    // -1 ascending, +1 descending; only ever negated.
    qint32 Direction;
};
inline constexpr int LogColumnCount = LogLayout::ColumnCount;

class ConnectionLog {
public:
    ConnectionLog();
    // Destroys the records; the file stays as it is.
    ~ConnectionLog();
    ConnectionLog(const ConnectionLog&) = delete;
    ConnectionLog& operator=(const ConnectionLog&) = delete;

    // A new record, empty, at the end of the list with the next sequence number.
    TConnectLog* NewRecord();
    // Taken by every NewRecord; never reset.
    qint32 NextSequenceNumber() const { return m_nextSequence; }

    // False when "Quorizer.log" does not exist (the list untouched); otherwise one record per whole line
    // (TLogClass::ReadFields) is appended to the list. A line that is no whole record is kept aside, byte
    // for byte, and written back where it stood. Remembers how much of the file it loaded. Raises
    // EInOutError.
    bool LoadLog();
    // The lines of the loaded file that are no whole records, kept as they are.
    int DamagedLineCount() const { return int(m_loaded.damaged.size()); }
    int RecordCount() const { return int(m_items.size() - m_front); }
    // nullptr when the position lies outside the list.
    TConnectLog* GetRecord(int index) const {
        return index < 0 || index >= RecordCount() ? nullptr : m_items[m_front + size_t(index)];
    }
    // False when there is no record; otherwise destroys the record at the position and returns true.
    // A position outside the list raises EStringListError.
    bool DeleteRecord(int index);
    // Replaces the named file whole. Only "Quorizer.log" receives the records' lines, in list order, each
    // damaged line after the record that came before it in the file, followed by whatever the file gained
    // after LoadLog read it; any other name is just emptied.
    void RewriteLog(const QString& fileName);
    // Destroys every record, the last one first, and forgets what LoadLog remembered.
    void ReleaseAll();
    // Nothing for an empty name. With records: RewriteLog, then ReleaseAll. Without: an existing file
    // keeps only its damaged lines and what it gained since LoadLog (emptied when nothing).
    void SaveAndRelease(const QString& fileName);
    // Clear Log: deletes "Quorizer.log" if it exists (true then) and starts counting what the file
    // gains from zero, so lines appended afterwards survive SaveAndRelease.
    bool DeleteLogFile();

    // Column 0 .. 8: "Date", "Day", "Time", "Service", "Speed", "Performance", "Group", "Group %",
    // "Tweak"; another index raises EStringListError.
    static QString ColumnName(int index);
    const TLogColumn& Column(int index) const;
    // Negates the column's direction flag, sorts the list by it and returns the sort's milliseconds.
    // An unknown name raises EQuorizerError.
    qint32 SortByColumn(const QString& name);
    // Whether a comes before b for the column of the latest SortByColumn (or SetSortColumn).
    bool LessThan(const TConnectLog* a, const TConnectLog* b) const;
    void SetSortColumn(int index);

private:
    void removeAt(size_t position);

    // Entries before m_front are gone: deleting position 0 again and again stays cheap.
    std::vector<TConnectLog*> m_items;
    size_t m_front = 0;
    qint32 m_nextSequence = 0;
    std::array<TLogColumn, LogColumnCount> m_columns;
    int m_sortColumn = 0;
    LoadedLogState::LoadedLog m_loaded;
};

// Creates the named file when missing, cuts it to length zero otherwise; true when it existed.
bool EmptyLogFile(const QString& fileName);
