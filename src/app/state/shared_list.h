#pragma once

#include "app/core/background_release.h"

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
        : m_block(makeBlock(std::move(items))) {}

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
        std::size_t covered = 0;
        if (const Index *index = b.indexIfMade(covered)) return lookup(b, *index, covered, id);
        if (b.walks.load(std::memory_order_relaxed) < kWalksBeforeIndex) {
            b.walks.fetch_add(1, std::memory_order_relaxed);
            for (const T &item : b.items)
                if (item.id() == id) return &item;
            return nullptr;
        }
        return lookup(b, b.index(), b.items.size(), id);
    }
    // The position of the first record with that id, or -1.
    std::ptrdiff_t indexOf(const QString &id) const {
        const T *found = findById(id);
        return found ? found - m_block->items.data() : -1;
    }

    // A copy with the record at `index` replaced by `item` (a negative index appends it). The copy
    // keeps this list's index of ids when it has one and the change keeps every id where it was (a
    // record replaced by one of the same id, or a few appended ones, which lookups then walk): a
    // list changed one record at a time is not indexed again on every change.
    SharedList replacedAt(std::ptrdiff_t index, T item) const {
        SharedList out = *this;
        out.derive(m_block->items, index, std::move(item));
        return out;
    }
    // Makes this value that copy. When nothing else holds the list (identities do not count), the
    // copy takes the list's storage over instead of copying every record: a list of thousands
    // changed one record at a time then costs one record per change.
    void replaceAt(std::ptrdiff_t index, T item) {
        if (m_block.use_count() == 1) {
            // Made non-const (makeBlock) and held by this value alone: nobody can see it change.
            Block &only = const_cast<Block &>(*m_block);
            derive(std::move(only.items), index, std::move(item));
            return;
        }
        derive(m_block->items, index, std::move(item));
    }

    // "This list object", held without keeping the list or its records: for telling later whether
    // a list is the one seen before (is()), which never takes a later list for it, and which leaves
    // replaceAt() free to reuse the list's storage.
    class Identity {
    public:
        Identity() = default;
        friend bool operator==(const Identity &a, const Identity &b) {
            return !a.m_block.owner_before(b.m_block) && !b.m_block.owner_before(a.m_block);
        }

    private:
        friend class SharedList;
        explicit Identity(std::weak_ptr<const void> block) : m_block(std::move(block)) {}
        std::weak_ptr<const void> m_block;
    };
    Identity identity() const { return Identity(m_block); }
    bool is(const Identity &seen) const {
        return !seen.m_block.owner_before(m_block) && !m_block.owner_before(seen.m_block);
    }

private:
    static constexpr int kWalksBeforeIndex = 8;
    // Records appended after an inherited index that lookups walk before the list is indexed anew.
    static constexpr std::size_t kUnindexedTail = 256;
    using Index = QHash<QString, std::size_t>;

    struct Block {
        explicit Block(std::vector<T> list = {}) : items(std::move(list)) {}
        std::vector<T> items;
        // Set once, before the block is shared: the index of the list this one was made from, for
        // the records before `covered` (those after it are walked).
        std::shared_ptr<const Index> inherited;
        std::size_t covered = 0;
        mutable std::atomic<int> walks{0};
        mutable std::once_flag indexed;
        mutable std::atomic<bool> ready{false};
        mutable std::shared_ptr<const Index> made;
        // The index of this block's own records, made on first use.
        const Index &index() const {
            std::call_once(indexed, [this] {
                auto made = std::make_shared<Index>();
                made->reserve(qsizetype(items.size()));
                for (std::size_t i = 0; i < items.size(); ++i)
                    if (!made->contains(items[i].id())) made->insert(items[i].id(), i);
                this->made = std::move(made);
                ready.store(true, std::memory_order_release);
            });
            return *made;
        }
        const Index *indexIfMade(std::size_t &coveredOut) const {
            if (inherited) {
                coveredOut = covered;
                return inherited.get();
            }
            if (!ready.load(std::memory_order_acquire)) return nullptr;
            coveredOut = items.size();
            return made.get();
        }
        std::shared_ptr<const Index> shareableIndex(std::size_t &coveredOut) const {
            if (inherited) {
                coveredOut = covered;
                return inherited;
            }
            if (!ready.load(std::memory_order_acquire)) return nullptr;
            coveredOut = items.size();
            return made;
        }
    };

    // Lists from this size on are freed on a worker once their last copy goes: dropping every
    // record's share of a workspace's tasks takes a moment the thread that goes on to show the next
    // list need not wait for.
    static constexpr std::size_t kReleasedInBackgroundFrom = 2048;
    static std::shared_ptr<Block> makeBlock(std::vector<T> items) {
        return std::shared_ptr<Block>(new Block(std::move(items)), [](Block *block) {
            if (block->items.size() < kReleasedInBackgroundFrom) {
                delete block;
                return;
            }
            releaseInBackground([block] { delete block; });
        });
    }

    // This value becomes the list `items` with the change applied, keeping the index of the list
    // it held (see replacedAt).
    template <typename Items>
    void derive(Items &&items, std::ptrdiff_t index, T item) {
        const std::shared_ptr<const Block> old = m_block;
        // Read before the records may move out of the old block.
        std::size_t covered = 0;
        std::shared_ptr<const Index> kept = old->shareableIndex(covered);
        std::vector<T> next(std::forward<Items>(items));
        // Records appended after the index a list took over: past a few, the list is indexed
        // anew at once (an indexed list is one that is looked into often).
        bool reindex = false;
        if (index < 0) {
            next.push_back(std::move(item));
            if (kept && next.size() - covered > kUnindexedTail) {
                kept.reset();
                reindex = true;
            }
        } else {
            if (next[std::size_t(index)].id() != item.id()) kept.reset();
            next[std::size_t(index)] = std::move(item);
        }
        std::shared_ptr<Block> made = makeBlock(std::move(next));
        if (kept) {
            made->inherited = std::move(kept);
            made->covered = covered;
        } else {
            // A list replaced on every change is asked once per list: the walks add up across the
            // copies, so the index comes after a few changes all the same.
            made->walks.store(old->walks.load(std::memory_order_relaxed), std::memory_order_relaxed);
            if (reindex) made->index();
        }
        m_block = std::move(made);
    }

    static const T *lookup(const Block &b, const Index &index, std::size_t covered, const QString &id) {
        const auto found = index.constFind(id);
        if (found != index.cend()) return &b.items[*found];
        for (std::size_t i = covered; i < b.items.size(); ++i)
            if (b.items[i].id() == id) return &b.items[i];
        return nullptr;
    }

    // Every default-built list of one type shares one empty block: the "empty constant".
    static std::shared_ptr<const Block> emptyBlock() {
        static const auto none = std::make_shared<const Block>();
        return none;
    }
    std::shared_ptr<const Block> m_block;
};

} // namespace zidurez
