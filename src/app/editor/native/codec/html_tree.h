#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <type_traits>
#include <vector>

namespace zidurez {

enum class HNodeKind { element, text, comment };

// Where an element lives: SVG and MathML content parses and serialises by other rules than HTML.
enum class HNamespace { html, svg, mathml };

class HElement;
class HNode;
class HNodeArena;
// Frees a node, or only destroys it when its memory belongs to the arena of its tree.
struct HNodeDelete {
    void operator()(HNode *node) const;
};
using HNodePtr = std::unique_ptr<HNode, HNodeDelete>;
using HNodes = std::vector<HNodePtr>;
// The memory of a walk through a tree (forEachNode).
using HNodeWalk = std::vector<std::pair<const HNodes *, size_t>>;

// The codec's own small HTML tree. Offsets are UTF-16 code units into the parsed text, kept in
// 64-bit values; -1 means unknown.
class HNode {
public:
    virtual ~HNode() = default;
    HNodeKind kind() const { return m_kind; }
    HElement *parent = nullptr;
    // The node's memory was cut from an arena that is released with its tree.
    bool inArena = false;

protected:
    explicit HNode(HNodeKind kind) : m_kind(kind) {}

private:
    HNodeKind m_kind;
};

using HAttrs = QList<QPair<QString, QString>>;

class HElement final : public HNode {
public:
    HElement(QString tag, HAttrs attrs) : HNode(HNodeKind::element), tag(std::move(tag)), attrs(std::move(attrs)) {}
    ~HElement() override;

    QString tag;
    // Attributes in the XLink, XML and XMLNS namespaces keep their prefix ("xlink:href").
    HAttrs attrs;
    HNodes nodes;
    HNamespace ns = HNamespace::html;
    qint64 start = -1;
    qint64 end = -1;
    bool exact = false;
    // From the HTML5 parser: a top-level element whose start and end tags are both in the text
    // and whose whole subtree the parser built as written (nothing implied, moved, reopened or
    // fostered), so [start, end) is exactly the text it was read from. The one thing allowed to
    // be implied is the end tag of a list item closed by the next item or by its list's end tag:
    // `impliedItemEnds` holds where each such "</li>" would stand, in order. The text with those
    // end tags written in parses to the same tree.
    bool wholeSpan = false;
    std::vector<qint64> impliedItemEnds;
    // From the fast parser: a paragraph that was the current element when its end tag was implied
    // (by a start tag that closes it, or by the end of the text), so everything inside it was
    // closed by its own end tag. Where that end tag would stand; -1 otherwise.
    qint64 impliedEnd = -1;

    HNode *add(HNodePtr node);
    std::optional<QString> attr(const QString &name) const;
    bool hasAttr(const QString &name) const { return attr(name).has_value(); }
    bool hasAttrs() const { return !attrs.isEmpty(); }
    QStringList classes() const;
    bool hasClass(const QString &name) const;
    QList<HElement *> children() const;
    QString textContent() const;
    // The same, appended to `out`, walking with `walk`'s memory (a caller that asks it of many
    // elements keeps both).
    void appendTextContent(QString &out, HNodeWalk &walk) const;
    QList<HElement *> colgroupCols() const;
    QString outerHtml() const;
    QString innerHtml() const;
};

class HText final : public HNode {
public:
    explicit HText(QString text, qint64 start = -1, qint64 end = -1)
        : HNode(HNodeKind::text), text(std::move(text)), start(start), end(end) {}
    QString text;
    // Where the text was read from, when known (for the HTML5 parser: only with spans).
    qint64 start;
    qint64 end;
};

class HComment final : public HNode {
public:
    explicit HComment(QString data, qint64 start = -1, qint64 end = -1)
        : HNode(HNodeKind::comment), data(std::move(data)), start(start), end(end) {}
    QString data;
    qint64 start;
    qint64 end;
};

struct HFragment {
    HFragment() = default;
    HFragment(HFragment &&) = default;
    // Frees its own nodes before it lets go of their arena.
    HFragment &operator=(HFragment &&other);
    ~HFragment();
    // Where the parsers cut the tree's nodes from; it outlives them.
    std::shared_ptr<HNodeArena> arena;
    HNodes nodes;
    // Elements nested past kMaxHtmlNesting were flattened into their text: the tree is a lossy
    // copy of the source, and its offsets are not filled in.
    bool flattened = false;
    // Flattened and read by the fast parser from the bounded copy: that copy. When spans were
    // asked for, the offsets point into it (else they are not filled in).
    QString boundedText;
    // Read as a browser reads a page (parseHtmlAsBrowser), a table's start tag closed an open
    // paragraph: a page without a doctype, where the table stays in the paragraph, reads the text
    // otherwise.
    bool tableClosedParagraph = false;
    // The HTML5 parser could not read the text safely (html_parse_worker.h): there are no nodes, and
    // the text is to be shown as the text it is, read-only.
    bool unreadable = false;
};

// Reads exactly the simple, well-formed HTML the writer produces (and similar), recording exact
// offsets; nothing when it meets anything it does not handle, or elements nested deeper than
// `maxDepth`. It reads in this process: the program's own dialect never waits on the HTML5 parser's
// worker.
std::optional<HFragment> parseFastHtml(const QString &html, int maxDepth = std::numeric_limits<int>::max());

// The fast parser reading more of what others write, by rules the HTML5 parser follows simply: a
// start tag that closes the paragraph which is the current element, elements left open at the end,
// text areas, and SVG and MathML content without HTML inside it, read as in a whole `document`
// (where an HTML start tag leaves it) or in a fragment (where the system's parser keeps it there).
// Read inside the open elements `context` (outermost first; none for the body), which the text may
// not close; `maxDepth` counts them. Elements whose end tag was implied have no end offset and are
// not exact.
std::optional<HFragment> parseFastHtmlWithImpliedEnds(const QString &html, int maxDepth, bool document,
                                                      const QStringList &context = {});

// The HTML5 parser, as a fragment in the context of `contextTag` (body by default). With
// `generateSpans` the element and comment offsets are filled in (never exact), and top-level
// elements read exactly as written are marked `wholeSpan`. The tree is that of StoredHtmlTree:
// never deeper than kMaxHtmlNesting, built in time linear in the length of the text.
// Whether a reading of stored HTML may be the fast parser's where the fast parser reads the text as
// the HTML5 parser does; `never` is the HTML5 parser's own reading, which the fast one is judged by.
enum class FastPath { allowed, never };

HFragment parseStandardHtml(const QString &html, bool generateSpans, const QString &contextTag = QStringLiteral("body"),
                            FastPath fast = FastPath::allowed);

// The HTML5 parser as a browser reads the text: as a document's body (so SVG and MathML content is
// left where an HTML element starts inside it), inside the open elements `context`, outermost
// first. No nodes when the text does not stay inside them. Offsets and bounds as above.
HFragment parseHtmlAsBrowser(const QString &html, bool generateSpans, const QStringList &context = {},
                             FastPath fast = FastPath::allowed);

// Takes the top-level nodes of a reading as the reading finishes with them, in order, just before
// they are let go of: one that looks at each node once need not hold the whole tree, and a page of
// a hundred thousand paragraphs is read in the memory of a few.
class HNodeSink {
public:
    virtual ~HNodeSink() = default;
    virtual void take(const HNodes &nodes) = 0;
    // The reading handed over so far was given up for another, which starts from the beginning.
    virtual void restart() = 0;
};

// Stored HTML as the application reads it for showing and for its content gate: by the fast parser
// when it can (within the nesting bound), else by the HTML5 parser (parseStandardHtml, no spans).
// Offsets are for no one here: the fast parser's may be left in the tree. With a `sink`, the top-
// level nodes the fast parser has finished with go to it instead of the fragment, which then holds
// the rest (text the HTML5 parser reads part of stops the handing over).
HFragment parseStoredHtml(const QString &html, const QString &contextTag = QStringLiteral("body"),
                          HNodeSink *sink = nullptr);

// Calls `visit` with every node of `nodes` and every node below them, in document order, without
// recursing once per level (trees may be very deep).
// The same with the walk's own memory given (and left empty): a caller that walks many small trees
// one after another keeps one.
template <typename F>
void forEachNode(const HNodes &nodes, F &&visit, HNodeWalk &stack) {
    stack.clear();
    stack.emplace_back(&nodes, 0);
    while (!stack.empty()) {
        auto &[list, index] = stack.back();
        if (index >= list->size()) {
            stack.pop_back();
            continue;
        }
        const HNode *node = (*list)[index++].get();
        // A visitor that answers tells whether to go into the node's children.
        bool descend = true;
        if constexpr (std::is_same_v<std::invoke_result_t<F &, const HNode *>, bool>)
            descend = visit(node);
        else
            visit(node);
        if (descend && node->kind() == HNodeKind::element)
            stack.emplace_back(&static_cast<const HElement *>(node)->nodes, 0);
    }
}

template <typename F>
void forEachNode(const HNodes &nodes, F &&visit) {
    HNodeWalk stack;
    forEachNode(nodes, std::forward<F>(visit), stack);
}

// Frees a detached subtree without recursing once per level (trees may be very deep).
void destroyNodes(HNodes &nodes);
// The same with the work list given (and left empty), and `nodes` left empty with its room.
void destroyNodes(HNodes &nodes, HNodes &stack);

} // namespace zidurez
