// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts that repeat from line to line of the log (service, site, group), shared while loading.

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

// Gives equal texts one shared QByteArray, so that a value repeated on many lines is not allocated
// again. A text is compared with the previous answer first, then looked up in a hash table with
// linear probing, and copied only on a miss. Slots are never emptied one by one, so a probe may
// stop at the first null value.
class Interner {
public:
    QByteArray intern(const char* begin, const char* end) {
        const QByteArrayView text(begin, end - begin);
        if (text.isEmpty())
            return {};
        if (text == QByteArrayView(m_last))
            return m_last;
        const size_t hash = qHash(text, 0);
        if (!m_slots.empty()) {
            for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
                Slot& slot = m_slots[i];
                // At least half the slots stay empty, so this ends the loop. Empty texts returned
                // earlier, so no stored value is null.
                if (slot.value.isNull())
                    break;
                if (slot.hash == hash && QByteArrayView(slot.value) == text) {
                    m_last = slot.value;
                    return m_last;
                }
            }
        }
        m_last = QByteArray(begin, end - begin);
        // Past 65536 distinct texts, new ones are still returned but no longer stored.
        if (m_count < MaxDistinct)
            insert(hash, m_last);
        return m_last;
    }

private:
    static constexpr size_t MaxDistinct = 1 << 16;
    struct Slot {
        size_t hash = 0;
        QByteArray value;
    };

    void insert(size_t hash, const QByteArray& value) {
        // Keeps the table half full at most: 64 slots take 32 texts, and the 33rd doubles them.
        // The size stays a power of two, as m_mask requires.
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old = std::move(m_slots);
            m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
            m_mask = m_slots.size() - 1;
            for (Slot& slot : old)
                if (!slot.value.isNull())
                    place(slot.hash, std::move(slot.value));
        }
        place(hash, value);
        ++m_count;
    }
    void place(size_t hash, QByteArray value) {
        size_t i = hash & m_mask;
        while (!m_slots[i].value.isNull())
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{hash, std::move(value)};
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    QByteArray m_last;
};
