// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded connection log: TConnectLog records in the process-wide ConnectionLogList, their file
// operations and the sort by a report column.

#include "log/LogClass.h"
#include "log/LogLayout.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class TConnectLog;

// Ordered pointers to the loaded records; it owns them (destroying a record is the only way out).
// Having no list and having an empty list are the same state.
class TConnectionLogList {
public:
    TConnectionLogList() = default;
    TConnectionLogList(const TConnectionLogList&) = delete;
    TConnectionLogList& operator=(const TConnectionLogList&) = delete;

    int count() const { return int(m_items.size() - m_front); }
    bool isEmpty() const { return count() == 0; }
    // Position 0 .. count() - 1.
    TConnectLog* at(int index) const { return m_items[m_front + size_t(index)]; }

private:
    friend class TConnectLog;
    void append(TConnectLog* record);
    void remove(TConnectLog* record);
    void release();

    // Entries before m_front are gone: deleting position 0 again and again stays cheap.
    std::vector<TConnectLog*> m_items;
    size_t m_front = 0;
    // Where the record being destroyed is expected, so its lookup does not scan.
    size_t m_hint = 0;
};

extern TConnectionLogList ConnectionLogList;
// Taken by every TConnectLog construction; never reset.
extern qint32 NextSequenceNumber;

struct TLogColumn {
    const char* Name;
    // -1 ascending, +1 descending; only ever negated.
    qint32 Direction;
};
inline constexpr int LogColumnCount = LogLayout::ColumnCount;
// "Date", "Day", "Time", "Service", "Speed", "Performance", "Group", "Group %", "Tweak".
extern std::array<TLogColumn, LogColumnCount> LogColumnTable;

class TConnectLog : public TLogClass {
public:
    // Registers the record at the end of ConnectionLogList with the next sequence number.
    TConnectLog();
    // Removes it from the list.
    virtual ~TConnectLog();
    TConnectLog(const TConnectLog&) = delete;
    TConnectLog& operator=(const TConnectLog&) = delete;

    // Records come from a pool: a million of them load and free quickly.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    qint32 SequenceNumber = 0;

    // False when "Quorizer.log" does not exist (the list untouched); otherwise one record per whole line
    // (TLogClass::ReadFields) is appended to the list. A line that is no whole record is kept aside, byte
    // for byte, and written back where it stood. Remembers how much of the file it loaded. Raises
    // EInOutError.
    static bool LoadLog();
    // The lines of the loaded file that are no whole records, kept as they are.
    static int DamagedLineCount();
    static int RecordCount();
    // nullptr when there is no list or the position lies outside it.
    static TConnectLog* GetRecord(int index);
    // False when there is no list; otherwise destroys the record at the position and returns true.
    // A position outside the list raises EStringListError.
    static bool DeleteRecord(int index);
    // Replaces the named file whole. Only "Quorizer.log" receives the records' lines, in list order, each
    // damaged line after the record that came before it in the file, followed by whatever the file gained
    // after LoadLog read it; any other name is just emptied.
    static void RewriteLog(const QString& fileName);
    // Destroys every record, the last one first, and forgets what LoadLog remembered.
    static void ReleaseAll();
    // Nothing for an empty name. With records: RewriteLog, then ReleaseAll. Without: an existing file
    // keeps only its damaged lines and what it gained since LoadLog (emptied when nothing).
    static void SaveAndRelease(const QString& fileName);
    // Clear Log: deletes "Quorizer.log" if it exists (true then) and starts counting what the file
    // gains from zero, so lines appended afterwards survive SaveAndRelease.
    static bool DeleteLogFile();

    // Column 0 .. 8 of LogColumnTable; another index raises EStringListError.
    static QString ColumnName(int index);
    // Negates the column's direction flag, sorts the list by it and returns the sort's milliseconds.
    // An unknown name raises EQuorizerError.
    static qint32 SortByColumn(const QString& name);
    // Whether a comes before b for the column of the latest SortByColumn (or SetSortColumn).
    static bool LessThan(const TConnectLog* a, const TConnectLog* b);
    static void SetSortColumn(int index);

    // Releases the list, forgets the loaded size and sets every direction flag back to +1.
    static void ResetForTest();
};

// Creates the named file when missing, cuts it to length zero otherwise; true when it existed.
bool EmptyLogFile(const QString& fileName);
