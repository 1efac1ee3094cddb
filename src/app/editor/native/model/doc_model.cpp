/*
 * Holds the editor's document as a tree of blocks with attributes, child blocks and inlines with
 * marks, and edits it by building new nodes. The block factories and copyWith end in
 * BlockNode::make, which removes default attributes and joins text runs, so that sameContent can
 * compare nodes field by field. An edit at a path copies the blocks along that path and shares the
 * others by pointer. Block ids come from the BlockIdCounter passed in and play no part in content
 * comparison.
 */
#include "app/editor/native/model/doc_model.h"

#include <QHash>

#include <algorithm>

namespace zidurez {

QString blockTypeName(BlockType type) {
    switch (type) {
    case BlockType::paragraph: return QStringLiteral("paragraph");
    case BlockType::heading: return QStringLiteral("heading");
    case BlockType::blockquote: return QStringLiteral("blockquote");
    case BlockType::codeBlock: return QStringLiteral("codeBlock");
    case BlockType::horizontalRule: return QStringLiteral("horizontalRule");
    case BlockType::bulletList: return QStringLiteral("bulletList");
    case BlockType::orderedList: return QStringLiteral("orderedList");
    case BlockType::listItem: return QStringLiteral("listItem");
    case BlockType::taskList: return QStringLiteral("taskList");
    case BlockType::taskItem: return QStringLiteral("taskItem");
    case BlockType::table: return QStringLiteral("table");
    case BlockType::tableRow: return QStringLiteral("tableRow");
    case BlockType::tableCell: return QStringLiteral("tableCell");
    case BlockType::tableHeader: return QStringLiteral("tableHeader");
    case BlockType::opaque: return QStringLiteral("opaque");
    }
    return {};
}

QString markTypeName(MarkType type) {
    switch (type) {
    case MarkType::bold: return QStringLiteral("bold");
    case MarkType::italic: return QStringLiteral("italic");
    case MarkType::underline: return QStringLiteral("underline");
    case MarkType::strike: return QStringLiteral("strike");
    case MarkType::code: return QStringLiteral("code");
    case MarkType::link: return QStringLiteral("link");
    case MarkType::textStyle: return QStringLiteral("textStyle");
    }
    return {};
}

namespace {

// Quotes inside the text are not escaped, so the result is for reading and cannot be parsed back
// reliably.
QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString attrMapText(const MarkAttrs &attrs) {
    QStringList parts;
    for (const auto &[k, v] : attrs)
        parts << k + QStringLiteral(": ") + v;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString attrValueText(const AttrValue &value) {
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *l = std::get_if<QList<qint64>>(&value)) {
        QStringList parts;
        for (qint64 n : *l)
            parts << QString::number(n);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Reached when the value holds none of the types above, such as the empty std::monostate.
    return QStringLiteral("null");
}

QString marksText(const Marks &marks) {
    QStringList parts;
    for (const Mark &m : marks)
        parts << m.debugText();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// target and rel are ordinary attributes and count in operator==, so a link with the same href but
// another rel is a different mark.
Mark Mark::link(const QString &href) {
    return Mark(MarkType::link, {{QStringLiteral("href"), href},
                                 {QStringLiteral("target"), QStringLiteral("_blank")},
                                 {QStringLiteral("rel"), QStringLiteral("noopener noreferrer nofollow")}});
}

Mark Mark::color(const QString &color) {
    return Mark(MarkType::textStyle, {{QStringLiteral("color"), color}});
}

// nullopt means the attribute is absent; an attribute that is present but empty gives an empty
// string.
std::optional<QString> Mark::attr(const QString &name) const {
    for (const auto &[k, v] : m_attrs)
        if (k == name)
            return v;
    return std::nullopt;
}

// Looks attributes up by name, so their order does not matter; with equal counts and distinct
// names, checking one direction is enough.
bool Mark::operator==(const Mark &other) const {
    if (m_type != other.m_type || m_attrs.size() != other.m_attrs.size())
        return false;
    for (const auto &[k, v] : m_attrs) {
        const auto ov = other.attr(k);
        if (!ov || *ov != v)
            return false;
    }
    return true;
}

QString Mark::debugText() const {
    QString s = markTypeName(m_type);
    if (!m_attrs.isEmpty())
        s += attrMapText(m_attrs);
    return s;
}

// Equality ignores the order of attributes, so the hash has to ignore it too, or equal marks could
// land in different hash buckets.
size_t qHash(const Mark &mark, size_t seed) {
    size_t pairs = 0;
    for (const auto &[k, v] : mark.attrs())
        pairs += ::qHash(k) * 31 + ::qHash(v); // order-independent: a plain sum
    return qHashMulti(seed, int(mark.type()), pairs);
}

// Brings marks into the one form marksEqual relies on: at most one mark per type, in the order of
// the MarkType values.
Marks normalizeMarks(const Marks &marks) {
    if (marks.isEmpty())
        return marks;
    if (marks.size() == 1)
        return marks;
    // Fast path: already strictly ordered by type.
    bool ordered = true;
    // The comparison is strict, so a type that occurs twice also fails this test and goes through
    // the slow path.
    for (qsizetype i = 1; i < marks.size() && ordered; ++i)
        ordered = int(marks[i - 1].type()) < int(marks[i].type());
    if (ordered)
        return marks;
    // Indexed by the MarkType value, so it needs a slot for each type; adding a type means
    // enlarging it. A later mark overwrites an earlier one of its type: of two links, the second
    // remains.
    std::optional<Mark> byType[7];
    for (const Mark &m : marks)
        byType[int(m.type())] = m;
    Marks out;
    for (const auto &m : byType)
        if (m)
            out.append(*m);
    return out;
}

// Compares position by position, so bold-italic and italic-bold differ unless both lists went
// through normalizeMarks.
bool marksEqual(const Marks &a, const Marks &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// ---- inlines ---------------------------------------------------------------------------------

InlinePtr TextInline::make(const QString &text, const Marks &marks) {
    return std::make_shared<TextInline>(text, marks);
}

InlinePtr TextInline::withText(const QString &text) const { return std::make_shared<TextInline>(text, marks()); }

// The kind must be checked before the static_cast, which does no check of its own.
bool TextInline::sameContent(const Inline &other) const {
    if (other.kind() != InlineKind::text)
        return false;
    return static_cast<const TextInline &>(other).m_text == m_text && marksEqual(marks(), other.marks());
}

QString TextInline::debugText() const {
    QString s = quoted(m_text);
    if (!marks().isEmpty())
        s += marksText(marks());
    return s;
}

InlinePtr TextInline::withMarks(const Marks &marks) const { return std::make_shared<TextInline>(m_text, marks); }

InlinePtr HardBreakInline::make(const Marks &marks) { return std::make_shared<HardBreakInline>(marks); }

bool HardBreakInline::sameContent(const Inline &other) const {
    return other.kind() == InlineKind::hardBreak && marksEqual(marks(), other.marks());
}

InlinePtr HardBreakInline::withMarks(const Marks &marks) const { return std::make_shared<HardBreakInline>(marks); }

MentionInline::MentionInline(QString id, QString label, QString mentionType, std::optional<QString> status,
                             std::optional<QString> group, QString suggestionChar, const Marks &marks)
    : Inline(InlineKind::mention, marks), m_id(std::move(id)), m_label(std::move(label)),
      m_mentionType(std::move(mentionType)), m_status(std::move(status)), m_group(std::move(group)),
      m_suggestionChar(std::move(suggestionChar)) {}

InlinePtr MentionInline::make(const QString &id, const QString &label, const QString &mentionType,
                              const std::optional<QString> &status, const std::optional<QString> &group,
                              const QString &suggestionChar, const Marks &marks) {
    return std::make_shared<MentionInline>(id, label, mentionType, status, group, suggestionChar, marks);
}

// All fields count. status and group are optionals, so a missing one differs from one holding an
// empty string.
bool MentionInline::sameContent(const Inline &other) const {
    if (other.kind() != InlineKind::mention)
        return false;
    const auto &o = static_cast<const MentionInline &>(other);
    return m_id == o.m_id && m_label == o.m_label && m_mentionType == o.m_mentionType &&
           m_status == o.m_status && m_group == o.m_group && m_suggestionChar == o.m_suggestionChar &&
           marksEqual(marks(), o.marks());
}

// Leaves out the label, status and group, so two mentions that print alike may still differ in
// content.
QString MentionInline::debugText() const {
    return QLatin1Char('@') + m_mentionType + QLatin1Char(':') + m_id;
}

InlinePtr MentionInline::withMarks(const Marks &marks) const {
    return std::make_shared<MentionInline>(m_id, m_label, m_mentionType, m_status, m_group, m_suggestionChar,
                                           marks);
}

// Compares the HTML as plain text: the same element with its attributes in another order counts as
// different content.
bool OpaqueInline::sameContent(const Inline &other) const {
    return other.kind() == InlineKind::opaque && static_cast<const OpaqueInline &>(other).m_html == m_html &&
           marksEqual(marks(), other.marks());
}

QString OpaqueInline::debugText() const { return QStringLiteral("opaque(") + m_html + QLatin1Char(')'); }

InlinePtr OpaqueInline::withMarks(const Marks &marks) const {
    return std::make_shared<OpaqueInline>(m_html, marks);
}

// ---- attributes ------------------------------------------------------------------------------

bool BlockAttrs::contains(const QString &name) const { return value(name) != nullptr; }

// The pointer leads into m_entries and holds only until the attributes are changed; null means the
// name is absent.
const AttrValue *BlockAttrs::value(const QString &name) const {
    for (const auto &e : m_entries)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

// Gives nullopt both for a missing name and for a value of another type; a number stored as text
// is not converted. The two getters below follow the same rule.
std::optional<qint64> BlockAttrs::intValue(const QString &name) const {
    const AttrValue *v = value(name);
    if (v)
        if (const auto *i = std::get_if<qint64>(v))
            return *i;
    return std::nullopt;
}

std::optional<QString> BlockAttrs::textValue(const QString &name) const {
    const AttrValue *v = value(name);
    if (v)
        if (const auto *s = std::get_if<QString>(v))
            return *s;
    return std::nullopt;
}

std::optional<QList<qint64>> BlockAttrs::intListValue(const QString &name) const {
    const AttrValue *v = value(name);
    if (v)
        if (const auto *l = std::get_if<QList<qint64>>(v))
            return *l;
    return std::nullopt;
}

void BlockAttrs::set(const QString &name, const AttrValue &value) {
    for (auto &e : m_entries)
        if (e.first == name) {
            // Overwriting in place keeps the entry's position and keeps names unique, which sameAs
            // counts on.
            e.second = value;
            return;
        }
    m_entries.append({name, value});
}

void BlockAttrs::remove(const QString &name) {
    m_entries.removeIf([&](const Entry &e) { return e.first == name; });
}

bool attrValuesEqual(const AttrValue &a, const AttrValue &b) { return a == b; }

// Order does not matter: equal counts plus a match by name for each entry suffice as long as names
// are unique.
bool BlockAttrs::sameAs(const BlockAttrs &other) const {
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (const auto &[k, v] : m_entries) {
        const AttrValue *o = other.value(k);
        if (!o || !attrValuesEqual(v, *o))
            return false;
    }
    return true;
}

// Drops attributes that only state a default, so that a cell with colspan 1 and a cell without
// colspan are the same content. For example, colspan 1 with rowspan 2 leaves just rowspan 2.
BlockAttrs cleanBlockAttrs(const BlockAttrs &attrs) {
    if (attrs.isEmpty())
        return attrs;
    bool clean = true;
    auto isDefault = [](const QString &name, const AttrValue &v) {
        if (std::holds_alternative<std::monostate>(v))
            return true;
        // Defaults depend on name and type together: an integer under any other name is kept
        // whatever its value, and a colspan stored as text is kept too.
        if (const auto *i = std::get_if<qint64>(&v)) {
            if (name == QLatin1String("indent"))
                return *i == 0;
            if (name == QLatin1String("start") || name == QLatin1String("colspan") ||
                name == QLatin1String("rowspan"))
                return *i == 1;
        }
        if (const auto *s = std::get_if<QString>(&v))
            return name == QLatin1String("state") && *s == QLatin1String("pending");
        return false;
    };
    // The first pass only looks, so attributes with nothing to drop are returned without building
    // a new list.
    for (const auto &[k, v] : attrs.entries())
        if (isDefault(k, v)) {
            clean = false;
            break;
        }
    if (clean)
        return attrs;
    BlockAttrs out;
    for (const auto &[k, v] : attrs.entries())
        if (!isDefault(k, v))
            out.set(k, v);
    return out;
}

// Gives a list without empty text runs and without two neighbouring runs of equal marks, so the
// same text has one representation however it was typed or cut.
Inlines mergeInlines(const Inlines &inlines) {
    if (inlines.isEmpty())
        return inlines;
    // Looks first whether anything needs merging; if not, the input list is returned and no inline
    // is created.
    bool needed = false;
    const Inline *prev = nullptr;
    for (const InlinePtr &in : inlines) {
        if (in->kind() == InlineKind::text) {
            if (static_cast<const TextInline &>(*in).text().isEmpty() ||
                (prev && prev->kind() == InlineKind::text && marksEqual(prev->marks(), in->marks()))) {
                needed = true;
                break;
            }
        }
        prev = in.get();
    }
    if (!needed)
        return inlines;
    Inlines out;
    out.reserve(inlines.size());
    for (const InlinePtr &in : inlines) {
        if (in->kind() == InlineKind::text) {
            const auto &t = static_cast<const TextInline &>(*in);
            if (t.text().isEmpty())
                continue;
            // Compares with the last inline kept, not with the previous one in the input. For
            // \"ab\", \"\", \"cd\" with equal marks the empty run is skipped, and \"cd\" still
            // joins \"ab\" to give \"abcd\".
            if (!out.isEmpty() && out.last()->kind() == InlineKind::text &&
                marksEqual(out.last()->marks(), t.marks())) {
                const auto &last = static_cast<const TextInline &>(*out.last());
                // Puts a new inline in the list in place of the old one, because the old object
                // may be shared with other blocks.
                out.last() = std::make_shared<TextInline>(last.text() + t.text(), last.marks());
                continue;
            }
        }
        out.append(in);
    }
    return out;
}

// ---- blocks ----------------------------------------------------------------------------------

BlockNode::BlockNode(BlockType type, BlockAttrs attrs, Blocks children, Inlines inlines, qint64 id)
    : m_type(type), m_attrs(std::move(attrs)), m_children(std::move(children)), m_inlines(std::move(inlines)),
      m_id(id) {}

// Leaves out m_tableMap on purpose: the kept map belongs to one block object, and a copy works out
// its own.
BlockNode::BlockNode(const BlockNode &other)
    : m_type(other.m_type), m_attrs(other.m_attrs), m_children(other.m_children), m_inlines(other.m_inlines),
      m_id(other.m_id) {}

BlockNode &BlockNode::operator=(const BlockNode &other) {
    if (this == &other)
        return *this;
    m_type = other.m_type;
    m_attrs = other.m_attrs;
    m_children = other.m_children;
    m_inlines = other.m_inlines;
    m_id = other.m_id;
    // The kept map described the old content, so it has to go once the fields are replaced.
    m_tableMap.store(nullptr);
    return *this;
}

// The common exit of the factories and copyWith. Cleaning attributes and merging inlines here
// gives the normal form that sameContent depends on; a block built directly through the
// constructor would miss it.
BlockPtr BlockNode::make(BlockIdCounter &ids, BlockType type, const BlockAttrs &attrs, const Blocks &children,
                         const Inlines &inlines, std::optional<qint64> id) {
    BlockAttrs cleaned = cleanBlockAttrs(attrs);
    Inlines merged = mergeInlines(inlines);
    // A given id is used as it is and the counter is not advanced, which is how copyWith keeps a
    // block's identity.
    const qint64 blockId = id ? *id : ids.next();
    return std::make_shared<const BlockNode>(type, std::move(cleaned), children, std::move(merged), blockId);
}

BlockPtr BlockNode::paragraph(BlockIdCounter &ids, const Inlines &inlines) {
    return make(ids, BlockType::paragraph, {}, {}, inlines);
}

BlockPtr BlockNode::heading(BlockIdCounter &ids, qint64 level, const Inlines &inlines) {
    return make(ids, BlockType::heading, {{QStringLiteral("level"), level}}, {}, inlines);
}

BlockPtr BlockNode::code(BlockIdCounter &ids, const QString &text, const std::optional<QString> &language) {
    BlockAttrs attrs;
    // Without a language the attribute is left out, which is not the same content as an empty
    // language.
    if (language)
        attrs.set(QStringLiteral("language"), *language);
    Inlines inlines;
    // Empty text gives a block without inlines, the same result mergeInlines would reach by
    // dropping the run.
    if (!text.isEmpty())
        inlines.append(TextInline::make(text));
    return make(ids, BlockType::codeBlock, attrs, {}, inlines);
}

BlockPtr BlockNode::rule(BlockIdCounter &ids) { return make(ids, BlockType::horizontalRule); }

// Fields left unset in `parts` are taken from this block, while a list that is set but empty
// clears the field. keepId decides between this block's id and a new one. The result is a new
// object even when nothing differs.
BlockPtr BlockNode::copyWith(BlockIdCounter &ids, const Parts &parts) const {
    return make(ids, parts.type.value_or(m_type), parts.attrs ? *parts.attrs : m_attrs,
                parts.children ? *parts.children : m_children, parts.inlines ? *parts.inlines : m_inlines,
                parts.keepId ? std::optional<qint64>(m_id) : std::nullopt);
}

// The value still passes through cleanBlockAttrs, so setting rowspan to 1 yields a block without a
// rowspan.
BlockPtr BlockNode::withAttr(BlockIdCounter &ids, const QString &name, const AttrValue &value) const {
    BlockAttrs attrs = m_attrs;
    attrs.set(name, value);
    Parts parts;
    parts.attrs = attrs;
    return copyWith(ids, parts);
}

qint64 BlockNode::inlineLength() const {
    qint64 n = 0;
    for (const InlinePtr &in : m_inlines)
        n += in->length();
    return n;
}

// Text blocks read their inlines; all other types join the texts of their children with line
// breaks. A child without text still takes a line: \"a\", a rule and \"b\" inside a quote give
// \"a\", an empty line and \"b\".
QString BlockNode::plainText() const {
    if (m_type == BlockType::paragraph || m_type == BlockType::heading || m_type == BlockType::codeBlock) {
        QString s;
        for (const InlinePtr &in : m_inlines) {
            switch (in->kind()) {
            case InlineKind::text: s += static_cast<const TextInline &>(*in).text(); break;
            case InlineKind::hardBreak: s += QLatin1Char('\n'); break;
            case InlineKind::mention: s += static_cast<const MentionInline &>(*in).label(); break;
            // Contributes nothing, so its HTML does not show up in the plain text.
            case InlineKind::opaque: break;
            }
        }
        return s;
    }
    QStringList parts;
    for (const BlockPtr &c : m_children)
        parts << c->plainText();
    return parts.join(QLatin1Char('\n'));
}

// Compares type, attributes, inlines and children in depth, but not ids, so a cloneFresh copy of a
// block made by the factories counts as equal to it.
bool BlockNode::sameContent(const BlockNode &other) const {
    // Edits share untouched blocks by pointer, so this test spares the walk through whole
    // unchanged subtrees.
    if (this == &other)
        return true;
    if (m_type != other.m_type || !m_attrs.sameAs(other.m_attrs))
        return false;
    if (m_children.size() != other.m_children.size() || m_inlines.size() != other.m_inlines.size())
        return false;
    for (qsizetype i = 0; i < m_inlines.size(); ++i)
        if (!m_inlines[i]->sameContent(*other.m_inlines[i]))
            return false;
    for (qsizetype i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->sameContent(*other.m_children[i]))
            return false;
    return true;
}

// Prints a heading of level 2 as heading{level: 2}[\"Hi\"]. Attributes appear in stored order, so
// blocks with the same content can print differently; ids are not shown.
QString BlockNode::debugText() const {
    QString s = blockTypeName(m_type);
    if (!m_attrs.isEmpty()) {
        QStringList parts;
        for (const auto &[k, v] : m_attrs.entries())
            parts << k + QStringLiteral(": ") + attrValueText(v);
        s += QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    QStringList items;
    if (m_type == BlockType::paragraph || m_type == BlockType::heading || m_type == BlockType::codeBlock) {
        for (const InlinePtr &in : m_inlines)
            items << in->debugText();
    } else {
        for (const BlockPtr &c : m_children)
            items << c->debugText();
    }
    return s + QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// ---- document --------------------------------------------------------------------------------

EditorDocument::EditorDocument(BlockIdCounter &ids, const Blocks &blocks) : m_blocks(blocks) {
    // A document has at least one block from the start, so an edit that deletes the last one ends
    // with an empty paragraph.
    if (m_blocks.isEmpty())
        m_blocks.append(BlockNode::paragraph(ids));
}

EditorDocument::EditorDocument(BlockIdCounter &ids, Blocks &&blocks) : m_blocks(std::move(blocks)) {
    if (m_blocks.isEmpty())
        m_blocks.append(BlockNode::paragraph(ids));
}

EditorDocument EditorDocument::empty(BlockIdCounter &ids) { return EditorDocument(ids, {}); }

// Follows child indices from the top: [2, 0, 1] is the second child of the first child of block 2.
// The path needs at least one index and each must exist, because at() offers no fallback.
BlockPtr EditorDocument::nodeAt(const QList<int> &path) const {
    BlockPtr node = m_blocks.at(path.at(0));
    for (qsizetype i = 1; i < path.size(); ++i)
        node = node->children().at(path.at(i));
    return node;
}

namespace {

// Returns `siblings` with the block at the path's end replaced. `depth` is the path entry that
// applies to this list; every ancestor on the way is copied with its new children.
Blocks replaceIn(BlockIdCounter &ids, const Blocks &siblings, const QList<int> &path, qsizetype depth,
                 const Blocks &replacement) {
    Blocks out;
    out.reserve(siblings.size() + replacement.size());
    const int index = path.at(depth);
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        // Blocks off the path are passed on by pointer, not copied. An index that matches no
        // sibling leaves the list as it was.
        if (i != index) {
            out.append(siblings[i]);
        } else if (depth == path.size() - 1) {
            // Appends the whole list, so no block deletes the target, one replaces it and several
            // split it.
            out.append(replacement);
        } else {
            BlockNode::Parts parts;
            parts.children = replaceIn(ids, siblings[i]->children(), path, depth + 1, replacement);
            out.append(siblings[i]->copyWith(ids, parts));
        }
    }
    return out;
}

} // namespace

EditorDocument EditorDocument::replaceAt(BlockIdCounter &ids, const QList<int> &path,
                                         const Blocks &replacement) const & {
    // Leaves this document untouched, so a caller can keep it as an earlier state.
    return EditorDocument(ids, replaceIn(ids, m_blocks, path, 0, replacement));
}

EditorDocument EditorDocument::replaceAt(BlockIdCounter &ids, const QList<int> &path, const Blocks &replacement) && {
    // Reusing the list pays off only when no other document shares it; a shared one would be
    // copied on the first write, so the copying overload does the work.
    if (!m_blocks.isDetached())
        return std::as_const(*this).replaceAt(ids, path, replacement);
    const int index = path.at(0);
    if (path.size() > 1) {
        BlockNode::Parts parts;
        // Starts at depth 1 because the top-level index is handled here, in place.
        parts.children = replaceIn(ids, m_blocks.at(index)->children(), path, 1, replacement);
        m_blocks[index] = m_blocks.at(index)->copyWith(ids, parts);
    } else if (replacement.size() == 1) {
        m_blocks[index] = replacement.first();
    } else {
        m_blocks.remove(index);
        // `index + k` keeps the replacements in order: A B C with X and Y at index 1 becomes A X Y
        // C. An empty replacement just removes the block.
        for (qsizetype k = 0; k < replacement.size(); ++k)
            m_blocks.insert(index + k, replacement[k]);
    }
    // Moves the list out, so this document must not be read afterwards; the constructor adds a
    // paragraph if the list became empty.
    return EditorDocument(ids, std::move(m_blocks));
}

bool EditorDocument::sameContent(const EditorDocument &other) const {
    if (m_blocks.size() != other.m_blocks.size())
        return false;
    for (qsizetype i = 0; i < m_blocks.size(); ++i)
        if (!m_blocks[i]->sameContent(*other.m_blocks[i]))
            return false;
    return true;
}

QString EditorDocument::debugText() const {
    QStringList items;
    for (const BlockPtr &b : m_blocks)
        items << b->debugText();
    return QStringLiteral("doc[") + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace zidurez
