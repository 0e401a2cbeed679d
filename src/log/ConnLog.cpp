// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "log/RecordPool.h"
#include "platform/Errors.h"

#include <algorithm>

namespace {

// Creates connection-log records in one process-wide pool and keeps pointers to them in an ordered
// list. NewRecord appends at the back; DeleteRecord and ReleaseAll both remove through removeAt,
// which also moves m_front. DeleteRecord takes positions counted from m_front, while removeAt
// takes them from the start of the vector.
RecordPool<TConnectLog>& pool() {
    // Never destroyed: records still listed at exit must not outlive their memory.
    static auto* instance = new RecordPool<TConnectLog>;
    return *instance;
}

} // namespace

void* TConnectLog::operator new(size_t size) {
    // Pool blocks fit exactly one TConnectLog; a derived class of another size goes to the global
    // heap. The delete operator makes the same test, so a block returns to where it came from.
    if (size != sizeof(TConnectLog))
        return ::operator new(size);
    return pool().allocate();
}

void TConnectLog::operator delete(void* block, size_t size) noexcept {
    if (!block)
        return;
    if (size != sizeof(TConnectLog)) {
        ::operator delete(block);
        return;
    }
    pool().deallocate(block);
}

ConnectionLog::ConnectionLog() {
    // A sort negates the flag first, so +1 here makes the first sort ascending.
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i] = {LogLayout::Columns[i].column->name, +1};
}

ConnectionLog::~ConnectionLog() {
    ReleaseAll();
}

TConnectLog* ConnectionLog::NewRecord() {
    auto* record = new TConnectLog;
    m_items.push_back(record);
    record->SequenceNumber = m_nextSequence;
    // Unsigned arithmetic makes 2147483647 step on to -2147483648; a signed addition would be
    // undefined there.
    m_nextSequence = qint32(quint32(m_nextSequence) + 1u);
    return record;
}

void ConnectionLog::removeAt(size_t pos) {
    delete m_items[pos];
    // Deleting from either end goes on to the neighbours: fetch them early.
    constexpr size_t Ahead = 8;
    if (pos == m_front) {
        m_items[pos] = nullptr;
        ++m_front;
        if (m_front + Ahead < m_items.size())
            __builtin_prefetch(m_items[m_front + Ahead]);
    } else if (pos + 1 == m_items.size()) {
        m_items.pop_back();
        if (m_items.size() > m_front + Ahead)
            __builtin_prefetch(m_items[m_items.size() - 1 - Ahead]);
    } else {
        m_items.erase(m_items.begin() + qsizetype(pos));
    }
    if (m_front == m_items.size()) {
        std::vector<TConnectLog*>().swap(m_items);
        m_front = 0;
    } else if (m_front > 4096 && m_front * 2 > m_items.size()) {
        // Moves fewer pointers than were dropped: with m_front 5000 of 9000 entries, 4000 move.
        m_items.erase(m_items.begin(), m_items.begin() + qsizetype(m_front));
        m_front = 0;
    }
}

bool ConnectionLog::DeleteRecord(int index) {
    if (RecordCount() == 0)
        return false;
    if (index < 0 || index >= RecordCount())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    removeAt(m_front + size_t(index));
    return true;
}

void ConnectionLog::ReleaseAll() {
    while (RecordCount() > 0)
        removeAt(m_items.size() - 1);
    LoadedLogState::forget(m_loaded);
}
