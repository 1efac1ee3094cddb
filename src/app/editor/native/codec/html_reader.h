#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

#include <optional>

namespace zidurez {

class HElement;

// Records of the top-level blocks of one read, in the order they were made. They are asked for
// mostly in that order (the codec walks the blocks once): the record after the last one found is
// looked at first, and a table is made only when a block is asked for out of turn.
template <typename V>
class BlockRecords {
public:
    void insert(const BlockNode *block, V value) {
        if (m_indexed)
            m_index.insert(block, m_items.size());
        m_items.emplace_back(block, std::move(value));
    }
    const V *find(const BlockNode *block) const {
        if (m_next < m_items.size() && m_items[m_next].first == block)
            return &m_items[m_next++].second;
        if (m_items.empty())
            return nullptr;
        if (!m_indexed) {
            m_index.reserve(qsizetype(m_items.size()));
            for (size_t i = 0; i < m_items.size(); ++i)
                m_index.insert(m_items[i].first, i);
            m_indexed = true;
        }
        const auto found = m_index.constFind(block);
        if (found == m_index.constEnd())
            return nullptr;
        m_next = *found + 1;
        return &m_items[*found].second;
    }
    bool contains(const BlockNode *block) const { return find(block) != nullptr; }
    void clear() {
        m_items.clear();
        m_index.clear();
        m_indexed = false;
        m_next = 0;
    }

private:
    std::vector<std::pair<const BlockNode *, V>> m_items;
    mutable QHash<const BlockNode *, size_t> m_index;
    mutable bool m_indexed = false;
    mutable size_t m_next = 0;
};

// Strict reader of the stored rich-text dialect. Whatever it cannot map onto the model is kept
// as opaque content holding its exact source, so writing the document back loses nothing.
// One reader serves one read.
class HtmlReader {
public:
    static HtmlReader strict(const QString &source, BlockIdCounter &ids) { return HtmlReader(source, ids); }
    // The same reading, for its content alone: it records no sources, so sourceOf, wholeSpanOf
    // and readFrom know of no block (a written form read back to be compared needs none).
    static HtmlReader strictContentOnly(const QString &source, BlockIdCounter &ids) {
        HtmlReader reader(source, ids);
        reader.m_recordsSources = false;
        return reader;
    }

    // Reads the whole source. Throws FormatError when an integer attribute does not fit 64 bits.
    EditorDocument read();

    // The exact source text a top-level block of the result was read from, when known.
    std::optional<QString> sourceOf(const BlockNode &block) const;
    // For a top-level block that the HTML5 fallback read: the text of its element, when the
    // parser built the element exactly as written there (own start and end tags, nothing implied,
    // moved or reopened). Not a source record: it only tells that reading this very text again
    // gives this block again. Nothing for an element whose list items' end tags were implied.
    std::optional<QString> wholeSpanOf(const BlockNode &block) const;
    // Whether `written` is the text that a top-level block of the result was read from, by either
    // of the two records above, compared in place; or, for an opaque top-level block, its text,
    // found to read back as the block where it stands.
    bool readFrom(const BlockNode &block, const QString &written) const;
    // The source nested too deep and was read from a flattened copy: the document lost structure.
    bool flattened() const { return m_flattened; }
    // Some element had no written form that reads back as itself: the result is the whole source
    // as one opaque block, and writing it changes nothing.
    bool unkeepable() const { return m_unkeepable; }
    // The HTML5 parser could not read the source safely (it aborted, hung, or its worker answered
    // garbage): the result is the whole source as one opaque block, for reading only.
    bool unreadable() const { return m_unreadable; }

    // Elements nested deeper than this are kept opaque rather than read, so stored HTML of any
    // depth cannot exhaust the stack.
    static constexpr int kMaxDepth = 200;

private:
    HtmlReader(const QString &source, BlockIdCounter &ids) : m_source(source), m_ids(&ids) {}

    friend class HtmlReaderImpl;
    QString m_source;
    BlockIdCounter *m_ids;
    // Where in the source a recorded block was read from, and by which record.
    struct Span {
        qsizetype start;
        qsizetype end;
        bool exact;
        // The formatting white space dropped inside it: m_removed[firstRemoved, lastRemoved).
        qsizetype firstRemoved;
        qsizetype lastRemoved;
        // Where the list items' implied end tags stand: m_itemEnds[firstItemEnd, lastItemEnd).
        qsizetype firstItemEnd = 0;
        qsizetype lastItemEnd = 0;
        // A paragraph whose end tag was implied at `end`, everything in it closed by its own.
        bool endImplied = false;
    };
    std::optional<QString> spanText(const BlockNode &block, bool exact) const;
    QHash<const BlockNode *, Span> m_spans;
    // Opaque top-level blocks whose text reads back as them where they stand; true for those whose
    // text is exactly the source they were read from.
    BlockRecords<bool> m_verified;
    // Source ranges of the formatting white space dropped before reading, in order.
    std::vector<std::pair<qsizetype, qsizetype>> m_removed;
    // Source offsets of the implied list item end tags of the recorded blocks, in order.
    std::vector<qsizetype> m_itemEnds;
    Blocks m_recorded; // keeps the recorded blocks, and so their addresses, alive
    bool m_used = false;
    bool m_recordsSources = true;
    bool m_flattened = false;
    bool m_unkeepable = false;
    bool m_unreadable = false;
};

// Text as the reader keeps it outside code: every run of ASCII white space becomes one space.
QString collapseHtmlSpaces(const QString &text);

} // namespace zidurez
