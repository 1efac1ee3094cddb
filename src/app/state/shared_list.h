#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zidurez {

// An immutable list shared by value. The controller's workspace lists are replaced, never changed
// in place, so screens can tell "the same list object" from "an equal copy" with sameAs() at the
// cost of one pointer comparison, and handing a list to a screen never copies it.
template <typename T>
class SharedList {
public:
    SharedList() : m_items(emptyItems()) {}
    SharedList(std::vector<T> items) // NOLINT: a list converts implicitly
        : m_items(std::make_shared<const std::vector<T>>(std::move(items))) {}

    const std::vector<T> &items() const { return *m_items; }
    operator const std::vector<T> &() const { return *m_items; } // NOLINT
    auto begin() const { return m_items->begin(); }
    auto end() const { return m_items->end(); }
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    const T &operator[](std::size_t i) const { return (*m_items)[i]; }
    const T &at(std::size_t i) const { return m_items->at(i); }
    // A changeable copy, to build the replacement from.
    std::vector<T> toVector() const { return *m_items; }
    // Whether both values hold the one list object.
    bool sameAs(const SharedList &other) const { return m_items == other.m_items; }

private:
    // Every default-built list of one type shares one empty vector: the "empty constant".
    static std::shared_ptr<const std::vector<T>> emptyItems() {
        static const auto none = std::make_shared<const std::vector<T>>();
        return none;
    }
    std::shared_ptr<const std::vector<T>> m_items;
};

} // namespace zidurez
