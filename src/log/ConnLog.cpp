// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "log/LoadedLog.h"
#include "log/RecordPool.h"
#include "platform/Errors.h"

#include <algorithm>

TConnectionLogList ConnectionLogList;
qint32 NextSequenceNumber = 0;

std::array<TLogColumn, LogColumnCount> LogColumnTable = [] {
    std::array<TLogColumn, LogColumnCount> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {LogLayout::Columns[i].column->name, +1};
    return table;
}();
namespace {

RecordPool<TConnectLog>& pool() {
    // Never destroyed: records still listed at exit must not outlive their memory.
    static auto* instance = new RecordPool<TConnectLog>;
    return *instance;
}

} // namespace

// ---- the list ----

void TConnectionLogList::append(TConnectLog* record) {
    m_items.push_back(record);
}

void TConnectionLogList::remove(TConnectLog* record) {
    size_t pos;
    if (m_hint >= m_front && m_hint < m_items.size() && m_items[m_hint] == record) {
        pos = m_hint;
    } else {
        auto found = std::find(m_items.begin() + qsizetype(m_front), m_items.end(), record);
        if (found == m_items.end())
            return;
        pos = size_t(found - m_items.begin());
    }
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
        m_items.erase(m_items.begin(), m_items.begin() + qsizetype(m_front));
        m_front = 0;
    }
}

void TConnectionLogList::release() {
    while (!isEmpty()) {
        m_hint = m_items.size() - 1;
        delete m_items.back();
    }
}

// ---- records ----

TConnectLog::TConnectLog() {
    ConnectionLogList.append(this);
    SequenceNumber = NextSequenceNumber;
    NextSequenceNumber = qint32(quint32(NextSequenceNumber) + 1u);
}

TConnectLog::~TConnectLog() {
    ConnectionLogList.remove(this);
}

void* TConnectLog::operator new(size_t size) {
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

int TConnectLog::RecordCount() {
    return ConnectionLogList.count();
}

TConnectLog* TConnectLog::GetRecord(int index) {
    if (index < 0 || index >= ConnectionLogList.count())
        return nullptr;
    return ConnectionLogList.at(index);
}

bool TConnectLog::DeleteRecord(int index) {
    if (ConnectionLogList.isEmpty())
        return false;
    if (index < 0 || index >= ConnectionLogList.count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    ConnectionLogList.m_hint = ConnectionLogList.m_front + size_t(index);
    delete ConnectionLogList.at(index);
    return true;
}

int TConnectLog::DamagedLineCount() {
    return int(LoadedLogState::loaded.damaged.size());
}

void TConnectLog::ReleaseAll() {
    ConnectionLogList.release();
    LoadedLogState::forgetLoaded();
}
