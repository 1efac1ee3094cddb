#pragma once

#include "app/editor/native/codec/reading_memory.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZID_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZID_ARENA_ASAN 1
#endif
#endif
#ifdef ZID_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zidurez {

// Memory for the many small pieces of one parse: the HTML5 parser's own allocations, and the
// nodes of the codec's tree. Through malloc one by one, allocating and freeing them cost more than
// the parse itself, and the parser's pieces fragment the heap the tree is built on. Here they are
// cut from blocks freed together at the end. The blocks are small enough for malloc to reuse its
// heap for them: fresh pages for every parse would cost more than they save. A free of the latest
// allocation (a buffer being grown) gives its room back; other frees wait for the end. Past a
// limit on the memory held this way, allocations go to malloc one by one again, so a pathological
// document cannot make a parse hold much more memory than it would have.
class HNodeArena {
public:
    explicit HNodeArena(size_t inputBytes) : m_limit(std::max<size_t>(size_t(64) << 20, inputBytes * 64)) {
        if (inputBytes >= kLargeReadingBytes)
            keepReadingMemoryForReuse();
    }
    HNodeArena(const HNodeArena &) = delete;
    HNodeArena &operator=(const HNodeArena &) = delete;
    ~HNodeArena() {
        for (void *block : m_blocks)
            std::free(block);
        for (void *single : m_singles)
            std::free(single);
    }

    static void *allocate(void *self, size_t size) { return static_cast<HNodeArena *>(self)->take(size); }
    static void deallocate(void *self, void *ptr) { static_cast<HNodeArena *>(self)->give(ptr); }

    void *take(size_t size) {
        const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
        if (rounded > m_left && rounded <= kBlock / 4 && m_block + 1 < m_blocks.size()) {
            // A block cut before a rewind is cut again.
            ++m_block;
            m_cursor = static_cast<char *>(m_blocks[m_block]);
            m_left = kBlock;
        }
        if (rounded > m_left) {
            if (rounded > kBlock / 4 || m_held + kBlock > m_limit) {
                // Large buffers, and everything past the limit, are malloc's own.
                void *single = std::malloc(size);
                if (!single)
                    throw std::bad_alloc();
                m_singles.insert(single);
                return single;
            }
            void *block = std::malloc(kBlock);
            if (!block)
                throw std::bad_alloc();
            m_blocks.push_back(block);
            m_block = m_blocks.size() - 1;
            m_cursor = static_cast<char *>(block);
            m_left = kBlock;
            m_held += kBlock;
        }
        void *out = m_cursor;
        m_cursor += rounded;
        m_left -= rounded;
        m_last = out;
#ifdef ZID_ARENA_ASAN
        ASAN_UNPOISON_MEMORY_REGION(out, rounded);
#endif
        return out;
    }

    // Everything taken so far is done with (its objects destroyed): the blocks are cut again from
    // the start, so a reading that lets go of what it read as it goes keeps its memory warm.
    void rewind() {
        for (void *single : m_singles)
            std::free(single);
        m_singles.clear();
        m_last = nullptr;
        if (m_blocks.empty())
            return;
#ifdef ZID_ARENA_ASAN
        for (void *block : m_blocks)
            ASAN_POISON_MEMORY_REGION(block, kBlock);
#endif
        m_block = 0;
        m_cursor = static_cast<char *>(m_blocks.front());
        m_left = kBlock;
    }

    // A piece that is not the latest one stays taken until the arena goes.
    void give(void *ptr) {
        if (!ptr)
            return;
        if (ptr == m_last) {
            const size_t back = size_t(m_cursor - static_cast<char *>(ptr));
            m_cursor -= back;
            m_left += back;
            m_last = nullptr;
            return;
        }
        if (!m_singles.empty() && m_singles.erase(ptr))
            std::free(ptr);
    }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kBlock = size_t(60) << 10;

    std::vector<void *> m_blocks;
    size_t m_block = 0; // the one being cut
    std::unordered_set<void *> m_singles;
    char *m_cursor = nullptr;
    size_t m_left = 0;
    size_t m_held = 0;
    size_t m_limit;
    void *m_last = nullptr;
};

} // namespace zidurez
