// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Memory for the loaded records: a million of them come and go quickly.

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

// Fixed-size blocks carved from large chunks; the chunks go back when the last record does.
template <class T> class RecordPool {
public:
    static constexpr size_t BlockSize = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);

    void* allocate() {
        // Counted before the memory is there; grow takes the count back when malloc fails.
        ++m_live;
        if (m_free) {
            Node* node = m_free;
            m_free = node->next;
            return node;
        }
        if (m_next == m_end)
            grow();
        void* block = m_next;
        m_next += BlockSize;
        return block;
    }

    void deallocate(void* block) {
        // The freed block itself stores the link, so the list needs no memory of its own. The
        // object in it must already be destroyed.
        auto* node = static_cast<Node*>(block);
        node->next = m_free;
        m_free = node;
        if (--m_live == 0)
            releaseChunks();
    }

private:
    struct Node {
        Node* next;
    };
    static_assert(BlockSize >= sizeof(Node));

    void grow() {
        // Chunks double from 256 blocks, to 512, 1024 and so on up to 65,536, and start at 256
        // again after releaseChunks.
        const size_t blocks = m_chunks.empty() ? 256 : std::min<size_t>(m_lastBlocks * 2, 65536);
        char* chunk = static_cast<char*>(std::malloc(blocks * BlockSize));
        if (!chunk) {
            --m_live;
            throw std::bad_alloc();
        }
        m_chunks.push_back(chunk);
        m_next = chunk;
        m_end = chunk + blocks * BlockSize;
        m_lastBlocks = blocks;
    }

    void releaseChunks() {
        for (char* chunk : m_chunks)
            std::free(chunk);
        m_chunks.clear();
        // The free list and the bump pointers point into the chunks just freed, so they must be
        // cleared before the next allocate.
        m_free = nullptr;
        m_next = m_end = nullptr;
        m_lastBlocks = 0;
    }

    std::vector<char*> m_chunks;
    Node* m_free = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_lastBlocks = 0;
    size_t m_live = 0;
};
