#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct GumboInternalOutput;

namespace zidurez {

class HNodeArena;

// How deep stored HTML may nest before the HTML5 parser sees it. The parser's work grows far faster
// than the depth (twenty thousand nested elements take seconds and gigabytes), and a document of a
// group shared by someone else is enough to bring it.
inline constexpr int kMaxHtmlNesting = 256;

// The bound every parse here holds: kMaxHtmlNesting, or the far lower one the fuzz targets build
// the codec with, so that short inputs reach it.
int heldHtmlNesting();

// How the parser reads the text: as a fragment within an element, or as a whole document (where
// HTML start tags break out of SVG and MathML).
enum class HtmlParseMode : unsigned char { fragment, document };

struct BoundedHtml {
    QString html;
    // Some markup was dropped: what is read from `html` is a lossy copy of the source.
    bool flattened = false;
};

// `html` with no element nested deeper than `maxDepth`: the tags of deeper elements are dropped and
// their text kept (the bodies of deeper scripts and styles go with their tags). From the first
// start tag dropped on, every later one goes too, and only the end tags of what was kept stay: the
// rest is text and comments, and every character kept reads as it did (a text "<" stays text, a
// CDATA section becomes the text it holds). One pass over the text, whatever its shape; HTML within
// the bound comes back unchanged but for CDATA sections. The pass follows the parser's rules
// closely but not all of them: StoredHtmlTree is what holds the bound.
BoundedHtml boundHtmlNesting(const QString &html, int maxDepth = kMaxHtmlNesting,
                             HtmlParseMode mode = HtmlParseMode::fragment);

// What a parse of stored HTML may build and take.
struct HtmlParseLimits {
    int depth = kMaxHtmlNesting;
    // CPU time the parser may take, over the text's UTF-8: within the bound it needs well under a
    // microsecond a byte; far past it, seconds for a few hundred kilobytes. Past it the parse is
    // abandoned for one of less of the text; past twice as much, the system ends the parser's
    // worker (html_parse_worker.h).
    double seconds = 0.1;
    double secondsPerByte = 1e-6;
};

// The HTML5 parser's tree of stored HTML, built in the parser's worker process. Its elements nest
// at most `limits.depth` levels below the root (the fragment's context element, or the document's
// html element), and building it takes time linear in the text: the text is bounded first, a
// tree that still came out deeper gives its deeper elements up for their text, and a parse that
// runs past a budget linear in the text is abandoned for one of the text alone. A text the parser
// cannot read safely (it aborts, loops or its worker answers garbage) gives an empty tree that says
// so: such a document is shown as the text it is, read-only.
class StoredHtmlTree {
public:
    // `contextTag` names the element a fragment is read in ("body", "div", ...); an empty one
    // reads a whole document. `prefix` is markup of ours read before the text (a doctype and the
    // elements the text stands in, say): it is not bounded, and the tree's offsets count it.
    // `bounded`, when given, is boundHtmlNesting's reading of `html` at the bound of `limits` in this
    // mode, made already.
    explicit StoredHtmlTree(const QString &html, const QString &contextTag = QStringLiteral("body"),
                            const HtmlParseLimits &limits = {}, const QByteArray &prefix = {},
                            const BoundedHtml *bounded = nullptr);
    StoredHtmlTree(const StoredHtmlTree &) = delete;
    StoredHtmlTree &operator=(const StoredHtmlTree &) = delete;
    ~StoredHtmlTree();

    // The parser's tree of `utf8` exactly as it stands: nothing bounded, dropped or held, with no
    // budget. What a browser reads, to judge the bounded trees by; deep text takes long.
    static std::unique_ptr<StoredHtmlTree> asItStands(const QByteArray &utf8, const QString &contextTag);

    // Never null. Its memory lives as long as this tree; offsets in it point into the UTF-8 of
    // the source unless flattened().
    const GumboInternalOutput *output() const { return m_output; }
    // Some markup was dropped: the tree is a lossy copy of the source.
    bool flattened() const { return m_flattened; }
    // The parser could not read the text safely: the tree is empty.
    bool unreadable() const { return m_unreadable; }

private:
    StoredHtmlTree();
    // The parser's input: its tree points into it.
    QByteArray m_utf8;
    std::unique_ptr<HNodeArena> m_memory;
    GumboInternalOutput *m_output = nullptr;
    bool m_flattened = false;
    bool m_unreadable = false;
};

// The text of each stored HTML's body, as a preview shows it (no script, style, frame or object
// text): the program's own dialect read here, the rest in one exchange with the parser's worker.
// Nothing for a text the parser cannot read safely.
std::vector<std::optional<QString>> storedHtmlTexts(const QStringList &htmls);

} // namespace zidurez
