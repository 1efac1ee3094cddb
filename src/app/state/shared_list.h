#pragma once

#include <QHash>
#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace zidurez {

// An immutable list shared by value. The controller's workspace lists are replaced, never changed
// in place, so screens can tell "the same list object" from "an equal copy" with sameAs() at the
// cost of one pointer comparison, and handing a list to a screen never copies it.
template <typename T>
class SharedList {
public:
    SharedList() : m_block(emptyBlock()) {}
    SharedList(std::vector<T> items) // NOLINT: a list converts implicitly
        : m_block(std::make_shared<const Block>(std::move(items))) {}

    const std::vector<T> &items() const { return m_block->items; }
    operator const std::vector<T> &() const { return m_block->items; } // NOLINT
    auto begin() const { return m_block->items.begin(); }
    auto end() const { return m_block->items.end(); }
    std::size_t size() const { return m_block->items.size(); }
    bool empty() const { return m_block->items.empty(); }
    const T &operator[](std::size_t i) const { return m_block->items[i]; }
    const T &at(std::size_t i) const { return m_block->items.at(i); }
    // A changeable copy, to build the replacement from.
    std::vector<T> toVector() const { return m_block->items; }
    // Whether both values hold the one list object.
    bool sameAs(const SharedList &other) const { return m_block == other.m_block; }

    // The first record with that id (T has id()), or null; valid while the list is. The first few
    // lookups in a list walk it; a list asked more often than that gets an index of its ids, made
    // once for the list's life (screens ask each of their records' lists once per record and
    // change, and most changes leave most lists as they were).
    const T *findById(const QString &id) const {
        const Block &b = *m_block;
        if (b.walks.load(std::memory_order_relaxed) < kWalksBeforeIndex) {
            b.walks.fetch_add(1, std::memory_order_relaxed);
            for (const T &item : b.items)
                if (item.id() == id) return &item;
            return nullptr;
        }
        std::call_once(b.indexed, [&b] {
            b.index.reserve(qsizetype(b.items.size()));
            for (std::size_t i = 0; i < b.items.size(); ++i)
                if (!b.index.contains(b.items[i].id())) b.index.insert(b.items[i].id(), i);
        });
        const auto found = b.index.constFind(id);
        return found == b.index.cend() ? nullptr : &b.items[*found];
    }

private:
    static constexpr int kWalksBeforeIndex = 8;

    struct Block {
        explicit Block(std::vector<T> list = {}) : items(std::move(list)) {}
        std::vector<T> items;
        mutable std::atomic<int> walks{0};
        mutable std::once_flag indexed;
        mutable QHash<QString, std::size_t> index;
    };

    // Every default-built list of one type shares one empty block: the "empty constant".
    static std::shared_ptr<const Block> emptyBlock() {
        static const auto none = std::make_shared<const Block>();
        return none;
    }
    std::shared_ptr<const Block> m_block;
};

} // namespace zidurez
