#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

namespace zidurez {

class TableMap;

// Hands out block ids. One lives per engine (never a static), so two engines never share a
// counter and ids grow in order of construction within an engine.
class BlockIdCounter {
public:
    explicit BlockIdCounter(qint64 first = 1) : m_next(first) {}
    qint64 next() { return m_next++; }
    qint64 peek() const { return m_next; }

private:
    qint64 m_next;
};

enum class BlockType {
    paragraph,
    heading,
    blockquote,
    codeBlock,
    horizontalRule,
    bulletList,
    orderedList,
    listItem,
    taskList,
    taskItem,
    table,
    tableRow,
    tableCell,
    tableHeader,
    opaque,
};

QString blockTypeName(BlockType type);

// The order of this enum is the order of every normalised mark list.
enum class MarkType { bold, italic, underline, strike, code, link, textStyle };

QString markTypeName(MarkType type);

using MarkAttrs = QList<QPair<QString, QString>>;

class Mark {
public:
    Mark() = default;
    explicit Mark(MarkType type, MarkAttrs attrs = {}) : m_type(type), m_attrs(std::move(attrs)) {}

    static Mark link(const QString &href);
    static Mark color(const QString &color);

    MarkType type() const { return m_type; }
    const MarkAttrs &attrs() const { return m_attrs; }
    std::optional<QString> attr(const QString &name) const;

    // Equal type and the same attribute pairs, entry order ignored.
    bool operator==(const Mark &other) const;
    bool operator!=(const Mark &other) const { return !(*this == other); }

    QString debugText() const;

private:
    MarkType m_type = MarkType::bold;
    MarkAttrs m_attrs;
};

size_t qHash(const Mark &mark, size_t seed = 0);

using Marks = QList<Mark>;

// One mark per type, the last given of each type winning, sorted in MarkType order.
Marks normalizeMarks(const Marks &marks);
bool marksEqual(const Marks &a, const Marks &b);

enum class InlineKind { text, hardBreak, mention, opaque };

class Inline;
using InlinePtr = std::shared_ptr<const Inline>;
using Inlines = QList<InlinePtr>;

// Immutable inline content. Held through InlinePtr so runs can be shared between documents.
class Inline {
public:
    virtual ~Inline() = default;
    InlineKind kind() const { return m_kind; }
    const Marks &marks() const { return m_marks; }
    // Editor offsets the inline occupies.
    virtual qint64 length() const { return 1; }
    virtual bool sameContent(const Inline &other) const = 0;
    virtual QString debugText() const = 0;
    // A copy of this inline with other marks (normalised).
    virtual InlinePtr withMarks(const Marks &marks) const = 0;

protected:
    Inline(InlineKind kind, const Marks &marks) : m_kind(kind), m_marks(normalizeMarks(marks)) {}

private:
    InlineKind m_kind;
    Marks m_marks;
};

class TextInline final : public Inline {
public:
    explicit TextInline(QString text, const Marks &marks = {})
        : Inline(InlineKind::text, marks), m_text(std::move(text)) {}
    static InlinePtr make(const QString &text, const Marks &marks = {});
    const QString &text() const { return m_text; }
    InlinePtr withText(const QString &text) const;
    qint64 length() const override { return m_text.size(); }
    bool sameContent(const Inline &other) const override;
    QString debugText() const override;
    InlinePtr withMarks(const Marks &marks) const override;

private:
    QString m_text;
};

class HardBreakInline final : public Inline {
public:
    explicit HardBreakInline(const Marks &marks = {}) : Inline(InlineKind::hardBreak, marks) {}
    static InlinePtr make(const Marks &marks = {});
    bool sameContent(const Inline &other) const override;
    QString debugText() const override { return QStringLiteral("<br>"); }
    InlinePtr withMarks(const Marks &marks) const override;
};

class MentionInline final : public Inline {
public:
    MentionInline(QString id, QString label, QString mentionType, std::optional<QString> status,
                  std::optional<QString> group, QString suggestionChar, const Marks &marks = {});
    static InlinePtr make(const QString &id, const QString &label, const QString &mentionType,
                          const std::optional<QString> &status = std::nullopt,
                          const std::optional<QString> &group = std::nullopt,
                          const QString &suggestionChar = QStringLiteral("@"),
                          const Marks &marks = {});
    const QString &id() const { return m_id; }
    const QString &label() const { return m_label; }
    const QString &mentionType() const { return m_mentionType; }
    const std::optional<QString> &status() const { return m_status; }
    const std::optional<QString> &group() const { return m_group; }
    const QString &suggestionChar() const { return m_suggestionChar; }
    bool sameContent(const Inline &other) const override;
    QString debugText() const override;
    InlinePtr withMarks(const Marks &marks) const override;

private:
    QString m_id;
    QString m_label;
    QString m_mentionType;
    std::optional<QString> m_status;
    std::optional<QString> m_group;
    QString m_suggestionChar;
};

// Inline HTML kept verbatim because the reader cannot map it onto the model.
class OpaqueInline final : public Inline {
public:
    OpaqueInline(QString html, const Marks &marks) : Inline(InlineKind::opaque, marks), m_html(std::move(html)) {}
    const QString &html() const { return m_html; }
    bool sameContent(const Inline &other) const override;
    QString debugText() const override;
    InlinePtr withMarks(const Marks &marks) const override;

private:
    QString m_html;
};

// Attribute values: an integer, a text or a list of integers. monostate stands for null and is
// dropped when a block is built.
using AttrValue = std::variant<std::monostate, qint64, QString, QList<qint64>>;

// Insertion-ordered attribute map.
class BlockAttrs {
public:
    using Entry = QPair<QString, AttrValue>;
    BlockAttrs() = default;
    BlockAttrs(std::initializer_list<Entry> entries) : m_entries(entries) {}

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<Entry> &entries() const { return m_entries; }
    bool contains(const QString &name) const;
    const AttrValue *value(const QString &name) const;
    std::optional<qint64> intValue(const QString &name) const;
    std::optional<QString> textValue(const QString &name) const;
    std::optional<QList<qint64>> intListValue(const QString &name) const;
    // Sets (or replaces in place) an entry.
    void set(const QString &name, const AttrValue &value);
    void remove(const QString &name);

    // Same entries with equal values, order ignored.
    bool sameAs(const BlockAttrs &other) const;

private:
    QList<Entry> m_entries;
};

class BlockNode;
using BlockPtr = std::shared_ptr<const BlockNode>;
using Blocks = QList<BlockPtr>;

// An immutable block. Identity (the object) matters to caches and the editor; `id` follows a
// block through changes in place.
class BlockNode {
public:
    struct Parts {
        std::optional<BlockType> type;
        std::optional<BlockAttrs> attrs;
        std::optional<Blocks> children;
        std::optional<Inlines> inlines;
        bool keepId = true;
    };

    // Builds a block; without an id it takes the next one from the counter.
    static BlockPtr make(BlockIdCounter &ids, BlockType type, const BlockAttrs &attrs = {},
                         const Blocks &children = {}, const Inlines &inlines = {},
                         std::optional<qint64> id = std::nullopt);
    static BlockPtr paragraph(BlockIdCounter &ids, const Inlines &inlines = {});
    static BlockPtr heading(BlockIdCounter &ids, qint64 level, const Inlines &inlines = {});
    static BlockPtr code(BlockIdCounter &ids, const QString &text,
                         const std::optional<QString> &language = std::nullopt);
    static BlockPtr rule(BlockIdCounter &ids);

    BlockType type() const { return m_type; }
    const BlockAttrs &attrs() const { return m_attrs; }
    const Blocks &children() const { return m_children; }
    const Inlines &inlines() const { return m_inlines; }
    qint64 id() const { return m_id; }

    BlockPtr copyWith(BlockIdCounter &ids, const Parts &parts) const;
    BlockPtr withAttr(BlockIdCounter &ids, const QString &name, const AttrValue &value) const;

    qint64 level() const { return m_attrs.intValue(QStringLiteral("level")).value_or(1); }
    qint64 start() const { return m_attrs.intValue(QStringLiteral("start")).value_or(1); }
    qint64 indent() const { return m_attrs.intValue(QStringLiteral("indent")).value_or(0); }
    qint64 colspan() const { return m_attrs.intValue(QStringLiteral("colspan")).value_or(1); }
    qint64 rowspan() const { return m_attrs.intValue(QStringLiteral("rowspan")).value_or(1); }
    std::optional<QList<qint64>> colwidth() const { return m_attrs.intListValue(QStringLiteral("colwidth")); }
    QString taskState() const {
        return m_attrs.textValue(QStringLiteral("state")).value_or(QStringLiteral("pending"));
    }
    bool checked() const { return taskState() == QLatin1String("completed"); }
    std::optional<QString> language() const { return m_attrs.textValue(QStringLiteral("language")); }

    qint64 inlineLength() const;
    QString plainText() const;
    bool sameContent(const BlockNode &other) const;
    QString debugText() const;

    BlockNode(BlockType type, BlockAttrs attrs, Blocks children, Inlines inlines, qint64 id);
    // A copy is another block object: it works out its own table map.
    BlockNode(const BlockNode &other);
    BlockNode &operator=(const BlockNode &other);

private:
    friend class TableMap;

    BlockType m_type;
    BlockAttrs m_attrs;
    Blocks m_children;
    Inlines m_inlines;
    qint64 m_id;
    // The grid of a table block, worked out on first use and kept as long as the block: a block never
    // changes, so the map never goes stale, and it goes with the block.
    mutable std::atomic<std::shared_ptr<const TableMap>> m_tableMap;
};

class EditorDocument {
public:
    // An empty list gives one empty paragraph.
    EditorDocument(BlockIdCounter &ids, const Blocks &blocks);
    EditorDocument(BlockIdCounter &ids, Blocks &&blocks);
    static EditorDocument empty(BlockIdCounter &ids);

    const Blocks &blocks() const { return m_blocks; }
    BlockPtr nodeAt(const QList<int> &path) const;
    EditorDocument replaceAt(BlockIdCounter &ids, const QList<int> &path, const Blocks &replacement) const &;
    // The same on a document nobody else holds: its list of blocks is changed where it is instead
    // of copied, which in a long document spares touching every block.
    EditorDocument replaceAt(BlockIdCounter &ids, const QList<int> &path, const Blocks &replacement) &&;
    bool sameContent(const EditorDocument &other) const;
    QString debugText() const;

private:
    Blocks m_blocks;
};

// Exposed for the reader and the tests: the cleaning and merging every block goes through.
BlockAttrs cleanBlockAttrs(const BlockAttrs &attrs);
Inlines mergeInlines(const Inlines &inlines);
bool attrValuesEqual(const AttrValue &a, const AttrValue &b);

} // namespace zidurez

// Blocks travel in QVariants and test data tables; declared once, beside the type.
Q_DECLARE_METATYPE(zidurez::BlockPtr)
