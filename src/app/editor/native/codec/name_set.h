#pragma once

#include <QStringView>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace zidurez {

// A fixed set of element or attribute names. Reading stored HTML asks one of these for nearly
// every element and attribute; a QSet of strings hashes the whole name on each question, which
// costs more than reading the element. Here a name is compared only with the few names of its
// length and first character.
class NameSet {
public:
    NameSet(std::initializer_list<const char16_t *> names) {
        for (const char16_t *name : names) {
            const std::u16string text(name);
            m_buckets[bucket(text.size(), text.front())].push_back(text);
        }
    }

    bool contains(QStringView name) const {
        if (name.isEmpty() || name.size() > kLongest)
            return false;
        for (const std::u16string &candidate : m_buckets[bucket(size_t(name.size()), name.front().unicode())])
            if (QStringView(candidate) == name)
                return true;
        return false;
    }

private:
    static constexpr qsizetype kLongest = 63;
    static constexpr size_t kBuckets = 256;
    static size_t bucket(size_t length, char16_t first) { return (length * 31 + first) % kBuckets; }

    std::array<std::vector<std::u16string>, kBuckets> m_buckets;
};

} // namespace zidurez
