#include "app/editor/native/codec/html_nesting.h"

#include "app/editor/native/codec/html_arena.h"
#include "app/editor/native/codec/html_names.h"
#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/name_set.h"

#include <gumbo.h>

#include <QHash>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <vector>

namespace zidurez {

namespace {

// The most any parse here nests. The fuzz targets build this file with a far lower bound, so that
// short inputs reach it whichever entry point parses them.
#ifdef ZIDUREZ_FUZZ_HTML_NESTING
constexpr int kHeldNesting = ZIDUREZ_FUZZ_HTML_NESTING;
#else
constexpr int kHeldNesting = kMaxHtmlNesting;
#endif

// The scan below follows the HTML5 parser far enough to know, for every tag it keeps, how deep
// the parser will place it: what the tokenizer takes as a tag, a comment or text (comment ends,
// raw text, script escapes, CDATA in SVG and MathML), which namespace an element lands in, which
// start tags close open elements and which end tags the parser honours. Where the parser's rules
// are too intricate to follow, the scan assumes the element stays open: it may then flatten a
// little early. A rule it does not know of can still let the parser build deeper: StoredHtmlTree
// measures the tree and holds the bound there.

bool oneOf(QStringView name, std::initializer_list<QStringView> names) {
    for (QStringView n : names) {
        if (name == n)
            return true;
    }
    return false;
}

enum class Ns : unsigned char { html, svg, math };

// Elements that never hold anything: they add no open element.
bool voidElement(QStringView name) {
    static const NameSet names = {u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed", u"frame", u"hr",
                                  u"image", u"img", u"input", u"keygen", u"link", u"meta", u"param", u"source",
                                  u"track", u"wbr"};
    return names.contains(name);
}

enum class Raw { none, rawText, rcData, script, plainText };

// Elements whose content the tokenizer does not read as markup (in HTML content only).
Raw rawKind(QStringView name) {
    // Asked of every start tag: most names are none of these, told by one look-up.
    static const NameSet any = {u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"textarea", u"title", u"script",
                                u"plaintext"};
    if (!any.contains(name))
        return Raw::none;
    if (name == u"textarea" || name == u"title")
        return Raw::rcData;
    if (name == u"script")
        return Raw::script;
    if (name == u"plaintext")
        return Raw::plainText;
    return Raw::rawText;
}

// Elements whose dropped tags leave a space, so the words on both sides stay apart.
bool blockElement(QStringView name) {
    static const NameSet names = {u"address", u"article", u"aside", u"blockquote", u"dd", u"details", u"div", u"dl",
                                  u"dt", u"figure", u"footer", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"header",
                                  u"li", u"main", u"nav", u"ol", u"p", u"pre", u"section", u"table", u"td", u"th",
                                  u"tr", u"ul"};
    return names.contains(name);
}

bool formatting(QStringView name) {
    static const NameSet names = {u"a", u"b", u"big", u"code", u"em", u"font", u"i", u"nobr", u"s", u"small", u"strike",
                                  u"strong", u"tt", u"u"};
    return names.contains(name);
}

bool heading(QStringView name) { return oneOf(name, {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"}); }

bool specialHtml(QStringView name) {
    static const NameSet names = {u"address", u"applet", u"area", u"article", u"aside", u"base", u"basefont",
                                  u"bgsound", u"blockquote", u"body", u"br", u"button", u"caption", u"center", u"col",
                                  u"colgroup", u"dd", u"details", u"dir", u"div", u"dl", u"dt", u"embed", u"fieldset",
                                  u"figcaption", u"figure", u"footer", u"form", u"frame", u"frameset", u"head",
                                  u"header", u"hgroup", u"hr", u"html", u"iframe", u"img", u"input", u"keygen", u"li",
                                  u"link", u"listing", u"main", u"marquee", u"menu", u"meta", u"nav", u"noembed",
                                  u"noframes", u"noscript", u"object", u"ol", u"p", u"param", u"plaintext", u"pre",
                                  u"script", u"search", u"section", u"select", u"source", u"style", u"summary",
                                  u"table", u"tbody", u"td", u"template", u"textarea", u"tfoot", u"th", u"thead",
                                  u"title", u"tr", u"track", u"ul", u"wbr", u"xmp"};
    return heading(name) || names.contains(name);
}

// How deep a table part stands below its table: the row group 1, the row 2, the cell 3 (a
// column 2, below its column group; a caption or column group 1); 0 for anything else.
int tableRank(QStringView name) {
    if (oneOf(name, {u"tbody", u"thead", u"tfoot", u"caption", u"colgroup"}))
        return 1;
    if (name == u"tr" || name == u"col")
        return 2;
    if (name == u"td" || name == u"th")
        return 3;
    return 0;
}

// Start tags that close an open paragraph first.
bool closesParagraph(QStringView name) {
    static const NameSet names = {u"address", u"article", u"aside", u"blockquote", u"center", u"details", u"dialog",
                                  u"dir", u"div", u"dl", u"fieldset", u"figcaption", u"figure", u"footer", u"header",
                                  u"hgroup", u"main", u"menu", u"nav", u"ol", u"p", u"search", u"section", u"summary",
                                  u"ul", u"pre", u"listing", u"form", u"plaintext", u"li", u"dd", u"dt", u"table",
                                  u"hr", u"xmp", u"isindex"};
    return heading(name) || names.contains(name);
}

// End tags that close the table parts in table scope.
bool tablePart(QStringView name) {
    static const NameSet names = {u"table", u"tbody", u"thead", u"tfoot", u"tr", u"td", u"th", u"caption", u"colgroup"};
    return names.contains(name);
}

// Elements whose closing clears the reopenable formatting elements opened inside them.
bool formattingMarker(QStringView name) {
    static const NameSet names = {u"td", u"th", u"caption", u"applet", u"object", u"marquee", u"template"};
    return names.contains(name);
}

bool asciiAlnum(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// `text` written to read as the same text in HTML content: "<" and "&" as references. Text whose
// references are decoded already (a text area's, `references`) keeps them, and its NUL, which the
// tokenizer took for U+FFFD there, is written so.
QString escapedText(QStringView text, bool references = false) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'&' && !references)
            out += QLatin1String("&amp;");
        else if (c == QChar(0))
            out += QChar(0xFFFD);
        else
            out += c;
    }
    return out;
}

bool htmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

bool asciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A name the parser has no tag of its own for: an end tag of any such name closes the nearest
// element of any other such name.
bool unknownToParser(QStringView name) {
    const QByteArray utf8 = name.toUtf8();
    return gumbo_tagn_enum(utf8.constData(), unsigned(utf8.size())) == GUMBO_TAG_UNKNOWN;
}

// End tags the parser closes an element in scope for; it closes others, special or not, only
// through elements that are not special.
bool closedInScope(QStringView name) {
    static const NameSet names = {u"address", u"article", u"aside", u"blockquote", u"button", u"center", u"details",
                                  u"dir", u"div", u"dl", u"fieldset", u"figcaption", u"figure", u"footer", u"header",
                                  u"hgroup", u"listing", u"main", u"menu", u"nav", u"ol", u"pre", u"section",
                                  u"summary", u"ul", u"dd", u"dt", u"applet", u"marquee", u"object"};
    return names.contains(name);
}

// Start tags that, in a whole document, close the SVG or MathML open around them.
bool breaksOutOfForeign(QStringView name) {
    static const NameSet names = {u"b", u"big", u"blockquote", u"body", u"br", u"center", u"code", u"dd", u"div", u"dl",
                                  u"dt", u"em", u"embed", u"head", u"hr", u"i", u"img", u"li", u"listing", u"menu",
                                  u"meta", u"nobr", u"ol", u"p", u"pre", u"ruby", u"s", u"small", u"span", u"strong",
                                  u"strike", u"sub", u"sup", u"table", u"tt", u"u", u"ul", u"var"};
    return heading(name) || names.contains(name);
}

// An attribute value as the parser decodes it, as far as it can equal an encoding name: numeric
// references and the named ones for "/" and "+"; any other reference stays as written and so
// matches no such name.
QString decodedValue(QStringView value) {
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    for (qsizetype p = 0; p < value.size();) {
        if (value[p] != u'&') {
            out += value[p++];
            continue;
        }
        const QStringView rest = value.sliced(p);
        if (rest.startsWith(u"&sol;") || rest.startsWith(u"&plus;")) {
            out += rest[1] == u's' ? u'/' : u'+';
            p += rest[1] == u's' ? 5 : 6;
            continue;
        }
        if (rest.size() > 2 && rest[1] == u'#') {
            const bool hex = rest[2] == u'x' || rest[2] == u'X';
            qsizetype q = hex ? 3 : 2;
            uint code = 0;
            bool any = false;
            for (; q < rest.size(); ++q) {
                const char16_t c = rest[q].unicode();
                int digit = -1;
                if (c >= u'0' && c <= u'9')
                    digit = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    digit = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    digit = c - u'A' + 10;
                if (digit < 0)
                    break;
                any = true;
                code = std::min<uint>(code * (hex ? 16 : 10) + uint(digit), 0x110000);
            }
            if (any) {
                // Only printable ASCII can be part of an encoding name; anything else stands in.
                out += code >= 0x20 && code < 0x7f ? QChar(char16_t(code)) : QChar(u'\uFFFD');
                p += q < rest.size() && rest[q] == u';' ? q + 1 : q;
                continue;
            }
        }
        out += value[p++];
    }
    return out;
}

// A tag's name in lower case. The names of the parser's own tags are shared, not made anew for
// every tag; so is the last other name met (`lastOther`), which a page of one unknown element
// repeats.
QString tagName(QStringView raw, QString &lastOther) {
    struct Known {
        std::array<std::vector<QString>, 64> buckets;
        Known() {
            for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
                const QString name = QString::fromLatin1(gumbo_normalized_tagname(GumboTag(tag)));
                if (!name.isEmpty())
                    buckets[bucket(name.size(), name.front().unicode())].push_back(name);
            }
        }
        static size_t bucket(qsizetype size, char16_t first) { return size_t(size * 7 + (first | 0x20)) % 64; }
    };
    static const Known known;
    if (!raw.isEmpty()) {
        for (const QString &name : known.buckets[Known::bucket(raw.size(), raw.front().unicode())])
            if (sameHtmlName(name, raw))
                return name;
    }
    if (!sameHtmlName(lastOther, raw))
        lastOther = asciiLowered(raw);
    return lastOther;
}

struct Open {
    QString name;
    // The start tag's name as the parser matches SVG and MathML end tags to it: its text up to the
    // first white space (in C's sense) or "/".
    QStringView rawName; // into the source
    Ns ns = Ns::html;
    bool unknown = false; // an HTML element the parser has no tag for
    // How a template reads what it holds, fixed by its first start tag: as a table, or as body
    // content (where table parts are ignored).
    enum class Holds : unsigned char { undecided, table, body } holds = Holds::undecided;
    // Inside it start tags are read as HTML: an SVG foreignObject, desc or title, or a MathML
    // annotation-xml that says it holds HTML.
    bool htmlPoint = false;
    // Inside it start tags other than mglyph and malignmark are read as HTML (MathML mi, mo, mn,
    // ms, mtext).
    bool textPoint = false;
    int markersBelow = 0;

    // What the searches through the open elements ask of each, known when it opens.
    bool isSpecial = false;
    bool isScopeBoundary = false; // where a search for an element in scope stops
    bool isMarker = false;
    bool setsMode = false; // a table part, select or template: it decides how a table tag is read
    int modeAt = -1;       // where the innermost of those stands, this one or one below it
    bool headNoscript = false; // a noscript in a document's head: it holds only what a head holds

    bool is(QStringView tag) const { return ns == Ns::html && name == tag; }
    bool special() const { return isSpecial; }
    bool scopeBoundary() const { return isScopeBoundary; }
    bool marker() const { return isMarker; }

    void classify() {
        if (ns == Ns::html) {
            isSpecial = specialHtml(name);
            isScopeBoundary = oneOf(name, {u"applet", u"caption", u"html", u"table", u"td", u"th", u"marquee",
                                           u"object", u"template", u"select"});
            isMarker = formattingMarker(name);
            setsMode = tablePart(name) || name == u"select" || name == u"template";
        } else {
            isSpecial = isScopeBoundary = htmlPoint || textPoint || name == u"annotation-xml";
        }
    }
};

struct Tag {
    QString name;
    // An end tag's whole text between "</" and ">", a start tag's name as the parser keeps it
    // for matching SVG and MathML end tags.
    QStringView rawName; // into the source
    bool closing = false;
    bool selfClosing = false;
    bool htmlAnnotation = false; // an annotation-xml whose encoding is HTML
    bool fontAttributes = false; // a color, face or size attribute
    qsizetype end = 0;           // just past the tag; the text's end when it runs to it
    bool complete = false;       // the tag ended before the text did
};

class Scanner {
public:
    Scanner(const QString &html, int maxDepth, HtmlParseMode mode)
        : m_html(html), m_s(html.constData()), m_n(html.size()), m_document(mode == HtmlParseMode::document),
          // A document holds its content in a body.
          m_inHead(m_document), m_max(m_document ? maxDepth - 1 : maxDepth) {}

    BoundedHtml run();

private:
    qsizetype commentEnd(qsizetype from) const;
    qsizetype bogusCommentEnd(qsizetype from) const;
    qsizetype rawEnd(qsizetype from, const QString &name, Raw kind) const;
    bool endTagAt(qsizetype at, QStringView name) const;
    Tag readTag(qsizetype lt) const;

    const Open *current() const { return m_open.empty() ? nullptr : &m_open.back(); }
    // How the parser reads what comes next, as the innermost open element decides it: the
    // innermost one opened past the bound, or else the innermost kept one.
    struct Reading {
        Ns ns = Ns::html;
        bool htmlPoint = false;
        bool textPoint = false;
        bool annotation = false; // a MathML annotation-xml
        // Of an element opened past the bound: its name, and its start tag's name as the parser
        // matches SVG and MathML end tags to it.
        QString name;
        QStringView rawName; // into the source
    };
    Reading reading() const;

    // The elements opened past the bound and not closed yet, innermost last, with what an end tag
    // looks for among them kept at hand: an end tag finds what it closes in constant time, however
    // many are open (a page of SVG elements whose end tags close nothing opens thousands).
    class DroppedStack {
    public:
        DroppedStack() = default;
        DroppedStack(const DroppedStack &) = delete; // its caches point into its own maps
        DroppedStack &operator=(const DroppedStack &) = delete;
        bool empty() const { return m_runs.empty(); }
        size_t size() const { return m_runs.empty() ? 0 : m_runs.back().end; }
        const Reading &back() const { return m_runs.back().entry; }
        // Entries alike follow one another by the thousand (a page of one element left open): they
        // are kept as one run, so that each costs neither memory nor a place in the lists below.
        // Every entry of a run is in the same lists, and only the innermost is ever asked for,
        // so a list holding a run holds the run's last place.
        void push(Reading entry) {
            const size_t at = size();
            if (!m_runs.empty() && alike(m_runs.back().entry, entry)) {
                Run &run = m_runs.back();
                forListsOf(run, [at](std::vector<size_t> &list) {
                    if (!list.empty() && list.back() == at - 1)
                        list.back() = at;
                });
                run.end = at + 1;
                return;
            }
            Run run{std::move(entry), at, at + 1, false, false};
            if (run.entry.ns == Ns::html) {
                run.special = specialHtml(run.entry.name);
                run.boundary = boundary(run.entry.name);
            } else {
                run.special = run.boundary = run.entry.htmlPoint || run.entry.textPoint || run.entry.annotation;
            }
            forListsOf(run, [at](std::vector<size_t> &list) { list.push_back(at); });
            m_runs.push_back(std::move(run));
        }
        // Closes the entries from `size` on.
        void resize(size_t size) {
            while (this->size() > size) {
                Run &run = m_runs.back();
                const size_t last = run.end - 1;
                if (run.start < size) {
                    // Part of the run stays: its innermost entry is now the one before `size`.
                    forListsOf(run, [last, size](std::vector<size_t> &list) {
                        if (!list.empty() && list.back() == last)
                            list.back() = size - 1;
                    });
                    run.end = size;
                    break;
                }
                forListsOf(run, [last](std::vector<size_t> &list) {
                    if (!list.empty() && list.back() == last)
                        list.pop_back();
                });
                m_runs.pop_back();
            }
        }
        static constexpr size_t none = size_t(-1);
        // The innermost HTML entry.
        size_t lastHtml() const { return m_html.empty() ? none : m_html.back(); }
        // The innermost SVG or MathML entry whose start tag's name is `rawName` (ASCII case folded).
        size_t foreignNamed(QStringView rawName) const {
            if (const std::vector<size_t> *list = m_foreignCache.find(rawName))
                return list->empty() ? none : list->back();
            return innermost(m_foreignByName, asciiLowered(rawName));
        }
        // The innermost HTML entry named `name`.
        size_t htmlNamed(const QString &name) const { return innermost(m_htmlByName, name); }
        // The innermost entry that stops the search for an element in scope (`inScope`), or for one
        // closed only through ordinary elements.
        size_t innermostStop(bool inScope) const {
            const std::vector<size_t> &list = inScope ? m_boundary : m_special;
            return list.empty() ? none : list.back();
        }

    private:
        struct Run {
            Reading entry;
            size_t start; // the place of its first entry
            size_t end;   // just past its last
            bool special;
            bool boundary;
        };
    public:
        // Whether two entries answer every question asked here alike.
        static bool alike(const Reading &a, const Reading &b) {
            // Names of the parser's own tags are shared: most are told apart or alike by where they are.
            return a.ns == b.ns && a.htmlPoint == b.htmlPoint && a.textPoint == b.textPoint && a.annotation == b.annotation &&
                   (a.name.constData() == b.name.constData() || a.name == b.name) && sameHtmlName(a.rawName, b.rawName);
        }
    private:
        template <typename F>
        void forListsOf(const Run &run, F &&apply) {
            if (run.entry.ns == Ns::html) {
                apply(m_html);
                apply(listFor(m_htmlByName, m_htmlCache, run.entry.name));
            } else {
                apply(listFor(m_foreignByName, m_foreignCache, run.entry.rawName));
            }
            if (run.special)
                apply(m_special);
            if (run.boundary)
                apply(m_boundary);
        }
        static bool boundary(const QString &name) {
            static const NameSet names = {u"applet", u"caption", u"html", u"table", u"td", u"th", u"marquee", u"object",
                                          u"template", u"select"};
            return names.contains(name);
        }
        using Lists = std::map<QString, std::vector<size_t>>;
        static size_t innermost(const Lists &lists, const QString &key) {
            const auto found = lists.find(key);
            return found == lists.end() || found->second.empty() ? none : found->second.back();
        }
        // The lists last used of a map, kept at hand: thousands of elements of a few names open and
        // close in turn. The map never moves a list it holds, so what is kept here stays valid.
        struct Cache {
            std::array<std::pair<QString, std::vector<size_t> *>, 4> kept{};
            size_t next = 0;
            std::vector<size_t> *find(QStringView name) const {
                for (const auto &[key, list] : kept)
                    if (list && sameHtmlName(key, name))
                        return list;
                return nullptr;
            }
        };
        // The list of `name` (ASCII case folded).
        static std::vector<size_t> &listFor(Lists &lists, Cache &cache, QStringView name) {
            if (std::vector<size_t> *list = cache.find(name))
                return *list;
            QString key = asciiLowered(name);
            std::vector<size_t> *list = &lists[key];
            cache.kept[cache.next++ % cache.kept.size()] = {std::move(key), list};
            return *list;
        }
        std::vector<Run> m_runs;
        std::vector<size_t> m_html, m_special, m_boundary;
        Lists m_htmlByName, m_foreignByName;
        Cache m_htmlCache, m_foreignCache;
    };

    // A start tag past the bound opens an element: what it will read as.
    void dropOpen(const Tag &tag, bool foreign);
    // An end tag while elements opened past the bound are open: closes what of them the parser
    // would close. Whether it closes kept SVG or MathML instead, which the parser must then see.
    bool endsPastTheCut(const Tag &tag);
    // Whether the parser reads the next tag in one of its table modes.
    bool inTable() const;
    bool foreignFor(const Tag &tag) const;
    Ns namespaceFor(QStringView name) const;
    int used() const { return int(m_open.size() + m_dormant.size()); }
    void push(const QString &name, Ns ns, bool htmlAnnotation = false, QStringView rawName = {});
    // In a whole document, an HTML start tag in SVG or MathML closes what is open of them first.
    void breakOut(const Tag &tag);
    // A document's head sees a start tag (text when `name` is empty): what a head does not hold
    // closes a noscript there and starts the body.
    void headSees(QStringView name);
    void popTo(size_t size, qsizetype target);
    void reopenFormatting();
    qsizetype innermost(QStringView name, const auto &blocks) const;
    enum class Start { kept, ignored, dropped };
    // What became of a start tag: opened (or a void element), ignored by the parser, or dropped
    // here because its element would nest past the bound.
    Start startTag(const Tag &tag);
    // The innermost open element that decides how the parser reads the next tag in a table or a
    // select; none outside them.
    const Open *modeElement() const;
    // A table part of `rank` starts in a table mode: the parser closes the parts it cannot stand
    // in and clears what else is open above its parent. The number of parts it then puts in.
    int enterTable(int rank);
    void endTag(const Tag &tag);

    // What a start tag changes while it may yet be dropped, kept to be put back: the open
    // elements from m_untouched on as they were, and the implicitly closed ones.
    void startJournal() {
        m_journal = true;
        m_untouched = m_open.size();
        m_saved.clear();
        m_savedDormant = m_dormant;
        m_savedInHead = m_inHead;
    }
    // The open elements from `from` on are about to change.
    void keep(size_t from) {
        if (!m_journal || from >= m_untouched)
            return;
        m_saved.insert(m_saved.begin(), m_open.begin() + qsizetype(from), m_open.begin() + qsizetype(m_untouched));
        m_untouched = from;
    }
    void undoJournal() {
        m_open.resize(m_untouched);
        std::move(m_saved.begin(), m_saved.end(), std::back_inserter(m_open));
        m_dormant = std::move(m_savedDormant);
        m_inHead = m_savedInHead;
        m_journal = false;
    }

    // The source from m_copied to `from` is kept, [from, to) goes and `replacement` stands for it.
    void drop(qsizetype from, qsizetype to, QStringView replacement) {
        keepText(QStringView(m_s + m_copied, from - m_copied));
        if (!replacement.isEmpty()) {
            m_out.append(replacement);
            m_joined = false;
        } else if (to > from) {
            m_joined = true;
        }
        m_copied = to;
        m_flattened = true;
    }
    // Kept text. What stands on either side of a dropped tag now meets: a text "<" followed by a
    // letter, "/", "!" or "?", or a character reference that runs on, would read as something else
    // (markup, even). Then the first character after the gap is written as a reference, which
    // ends what came before it and reads as that character.
    void keepText(QStringView text) {
        if (text.isEmpty())
            return;
        if (m_joined) {
            m_joined = false;
            const char16_t c = text.front().unicode();
            const bool continues = asciiAlnum(c) || c == u'/' || c == u'!' || c == u'?' ||
                                   c == u'#' || c == u';';
            if (continues && openBefore()) {
                // Written in place: this runs once per dropped tag.
                char16_t reference[8] = {u'&', u'#'};
                qsizetype length = 2;
                char16_t digits[5];
                int count = 0;
                for (unsigned v = c; count == 0 || v > 0; v /= 10)
                    digits[count++] = char16_t(u'0' + v % 10);
                while (count > 0)
                    reference[length++] = digits[--count];
                reference[length++] = u';';
                m_out.append(QStringView(reference, length));
                text = text.sliced(1);
            }
        }
        m_out.append(text);
    }
    // Whether what was kept last could read on into the next character: a "<", or a character
    // reference not yet ended (a run of letters, digits and "#" after a "&"; a long run is taken
    // as one, the reference after it costs nothing).
    bool openBefore() const {
        const qsizetype n = m_out.size();
        if (n > 0 && m_out.back() == u'<')
            return true;
        for (qsizetype k = n - 1; k >= 0 && k >= n - 40; --k) {
            const char16_t c = m_out[k].unicode();
            if (c == u'&')
                return true;
            if (!asciiAlnum(c) && c != u'#')
                return false;
        }
        return n > 40;
    }
    // Markup of our own in place of [from, to): the text before it is kept.
    void replace(qsizetype from, qsizetype to, QStringView markup) {
        keepText(QStringView(m_s + m_copied, from - m_copied));
        m_out.append(markup);
        m_joined = false;
        m_copied = to;
        m_flattened = true;
    }

    const QString &m_html;
    const QChar *m_s;
    qsizetype m_n;
    bool m_document;
    bool m_inHead;
    int m_max;
    QString m_out;
    qsizetype m_copied = 0; // everything before it is in m_out or dropped
    bool m_flattened = false;
    std::vector<Open> m_open;    // the kept elements the parser holds open, innermost last
    std::vector<Open> m_dormant; // formatting elements closed implicitly: the parser reopens them
    DroppedStack m_dropped;
    bool m_journal = false;
    size_t m_untouched = 0;
    std::vector<Open> m_saved;
    std::vector<Open> m_savedDormant;
    bool m_savedInHead = false;
    bool m_foreignEndsLost = false;
    bool m_joined = false; // a tag was dropped right before what is kept next
    bool m_framesetSeen = false;
    bool m_cut = false; // a start tag went
    mutable QString m_lastOtherName; // see tagName
    // How the last few start tags dropped past the bound went. There a start tag goes as its text
    // and the innermost dropped element decide: the same tag met again where that element is alike
    // goes the same way without being read again. A page of one element left open repeats one tag
    // by the thousand; one of a few elements in turn (SVG, MathML and tables, say) a few tags.
    struct DroppedTag {
        QStringView text; // the whole tag, into the source
        Reading innermost;
        bool opens = false;
        Reading opened; // what it opened, when it did
        QStringView gap;
    };
    static constexpr size_t kDroppedTags = 4;
    std::array<DroppedTag, kDroppedTags> m_droppedTags;
    size_t m_droppedTagCount = 0;
    const DroppedTag *droppedAlike(QStringView rest) const {
        for (size_t k = 0; k < std::min(m_droppedTagCount, kDroppedTags); ++k) {
            const DroppedTag &seen = m_droppedTags[k];
            if (rest.startsWith(seen.text) && DroppedStack::alike(m_dropped.back(), seen.innermost))
                return &seen;
        }
        return nullptr;
    }
};

// Where a comment that starts at `from` ("<!--" included) ends: "<!-->", "<!--->", "-->" and
// "--!>" all end it, as the tokenizer has it.
qsizetype Scanner::commentEnd(qsizetype from) const {
    qsizetype p = from + 4;
    if (p < m_n && m_s[p] == u'>')
        return p + 1;
    if (p + 1 < m_n && m_s[p] == u'-' && m_s[p + 1] == u'>')
        return p + 2;
    for (qsizetype at = m_html.indexOf(QStringLiteral("--"), p); at >= 0; at = m_html.indexOf(QStringLiteral("--"), at + 1)) {
        if (at + 2 < m_n && m_s[at + 2] == u'>')
            return at + 3;
        if (at + 3 < m_n && m_s[at + 2] == u'!' && m_s[at + 3] == u'>')
            return at + 4;
    }
    return m_n;
}

qsizetype Scanner::bogusCommentEnd(qsizetype from) const {
    const qsizetype end = m_html.indexOf(u'>', from);
    return end < 0 ? m_n : end + 1;
}

// An end tag of `name` at `at`, as raw text recognises it: "</", the name, then a space, "/" or ">".
bool Scanner::endTagAt(qsizetype at, QStringView name) const {
    const qsizetype after = at + 2 + name.size();
    return after < m_n && m_s[at] == u'<' && m_s[at + 1] == u'/' &&
           sameHtmlName(QStringView(m_s + at + 2, name.size()), name) &&
           (htmlSpace(m_s[after]) || m_s[after] == u'/' || m_s[after] == u'>');
}

// Where the raw text of `name` that starts at `from` ends: the start of its end tag, or the end.
qsizetype Scanner::rawEnd(qsizetype from, const QString &name, Raw kind) const {
    if (kind == Raw::plainText)
        return m_n;
    if (kind != Raw::script) {
        for (qsizetype at = m_html.indexOf(QStringLiteral("</"), from); at >= 0; at = m_html.indexOf(QStringLiteral("</"), at + 1))
            if (endTagAt(at, name))
                return at;
        return m_n;
    }
    // Script text: "<!--" escapes it, and inside that "<script" nests once more, so a "</script>"
    // there does not end the element.
    enum { data, escaped, doubleEscaped } state = data;
    for (qsizetype p = from; p < m_n; ++p) {
        const QChar c = m_s[p];
        if (c == u'<') {
            if (state != doubleEscaped && endTagAt(p, u"script"))
                return p;
            if (state == doubleEscaped && endTagAt(p, u"script")) {
                state = escaped;
                p += 8;
                continue;
            }
            if (state == data && QStringView(m_s + p, m_n - p).startsWith(u"<!--")) {
                state = escaped;
                p += 3;
                // "<!-->" and "<!--->" leave at once.
                continue;
            }
            if (state == escaped && p + 7 < m_n && sameHtmlName(QStringView(m_s + p + 1, 6), u"script") &&
                (htmlSpace(m_s[p + 7]) || m_s[p + 7] == u'/' || m_s[p + 7] == u'>')) {
                state = doubleEscaped;
                p += 6;
            }
        } else if (c == u'>' && state != data && p >= 2 && m_s[p - 1] == u'-' && m_s[p - 2] == u'-') {
            state = data;
        }
    }
    return m_n;
}

// The tag that starts at `lt` ("<" followed by a letter, or "</" followed by one), read the way
// the tokenizer reads attributes: a quote opens a value only where a value starts.
Tag Scanner::readTag(qsizetype lt) const {
    Tag tag;
    tag.closing = m_s[lt + 1] == u'/';
    qsizetype p = lt + (tag.closing ? 2 : 1);
    const qsizetype nameStart = p;
    while (p < m_n && !htmlSpace(m_s[p]) && m_s[p] != u'/' && m_s[p] != u'>')
        ++p;
    tag.name = tagName(QStringView(m_s + nameStart, p - nameStart), m_lastOtherName);
    const bool annotation = tag.name.size() == 14 && tag.name == u"annotation-xml";
    bool encodingSeen = false;
    const auto finish = [&](qsizetype end) {
        tag.end = end;
        tag.complete = true;
        if (tag.closing) {
            tag.rawName = QStringView(m_s + nameStart, end - 1 - nameStart);
        } else {
            qsizetype q = nameStart;
            while (q < end - 1 && !(htmlSpace(m_s[q]) || m_s[q] == u'\v' || m_s[q] == u'/'))
                ++q;
            tag.rawName = QStringView(m_s + nameStart, q - nameStart);
        }
        return tag;
    };
    while (p < m_n) {
        const QChar c = m_s[p];
        if (htmlSpace(c)) {
            ++p;
            continue;
        }
        if (c == u'>')
            return finish(p + 1);
        if (c == u'/') {
            if (p + 1 < m_n && m_s[p + 1] == u'>') {
                tag.selfClosing = true;
                return finish(p + 2);
            }
            ++p;
            continue;
        }
        // An attribute: its name (a first "=" belongs to it), then perhaps "=" and a value.
        const qsizetype attrStart = p;
        ++p;
        while (p < m_n && !htmlSpace(m_s[p]) && m_s[p] != u'/' && m_s[p] != u'>' && m_s[p] != u'=')
            ++p;
        const QString attrName = asciiLowered(QStringView(m_s + attrStart, p - attrStart));
        while (p < m_n && htmlSpace(m_s[p]))
            ++p;
        QStringView value;
        if (p < m_n && m_s[p] == u'=') {
            ++p;
            while (p < m_n && htmlSpace(m_s[p]))
                ++p;
            if (p < m_n && (m_s[p] == u'"' || m_s[p] == u'\'')) {
                const qsizetype q = m_html.indexOf(m_s[p], p + 1);
                value = QStringView(m_s + p + 1, (q < 0 ? m_n : q) - p - 1);
                p = q < 0 ? m_n : q + 1;
            } else {
                const qsizetype valueStart = p;
                while (p < m_n && !htmlSpace(m_s[p]) && m_s[p] != u'>')
                    ++p;
                value = QStringView(m_s + valueStart, p - valueStart);
            }
        }
        // The parser keeps the first of repeated attributes, its value decoded.
        if (annotation && attrName == u"encoding" && !encodingSeen) {
            encodingSeen = true;
            const QString decoded = decodedValue(value);
            tag.htmlAnnotation = sameHtmlName(decoded, u"text/html") || sameHtmlName(decoded, u"application/xhtml+xml");
        }
        if (attrName == u"color" || attrName == u"face" || attrName == u"size")
            tag.fontAttributes = true;
    }
    // A tag the text ends inside is no tag at all.
    tag.end = m_n;
    return tag;
}

// Whether the parser reads this start tag as SVG or MathML content.
bool Scanner::foreignFor(const Tag &tag) const {
    // Past the bound this is asked of every tag: the innermost dropped element, not a copy.
    Reading kept;
    if (m_dropped.empty())
        kept = reading();
    const Reading &node = m_dropped.empty() ? kept : m_dropped.back();
    if (node.ns == Ns::html || node.htmlPoint)
        return false;
    if (node.textPoint && tag.name != u"mglyph" && tag.name != u"malignmark")
        return false;
    if (node.annotation && tag.name == u"svg")
        return false;
    return true;
}

Scanner::Reading Scanner::reading() const {
    if (!m_dropped.empty())
        return m_dropped.back();
    const Open *node = current();
    if (!node)
        return {};
    return {node->ns, node->htmlPoint, node->textPoint, node->ns == Ns::math && node->name == u"annotation-xml"};
}

void Scanner::dropOpen(const Tag &tag, bool foreign) {
    Reading r;
    // An HTML start tag that leaves SVG or MathML in a whole document opens an HTML element (what
    // it closes stays counted).
    r.ns = foreign && !(m_document && (breaksOutOfForeign(tag.name) || (tag.name == u"font" && tag.fontAttributes)))
               ? reading().ns
               : namespaceFor(tag.name);
    if (r.ns == Ns::svg)
        r.htmlPoint = oneOf(tag.name, {u"foreignobject", u"desc", u"title"});
    if (r.ns == Ns::math) {
        r.textPoint = oneOf(tag.name, {u"mi", u"mo", u"mn", u"ms", u"mtext"});
        r.annotation = tag.name == u"annotation-xml";
        r.htmlPoint = r.annotation && tag.htmlAnnotation;
    }
    r.name = tag.name;
    r.rawName = tag.rawName;
    m_dropped.push(std::move(r));
}

bool Scanner::endsPastTheCut(const Tag &tag) {
    // Inside an HTML element opened past the bound: it closes that one (at worst an element the
    // parser keeps open stays counted open).
    if (m_dropped.back().ns == Ns::html) {
        m_dropped.resize(m_dropped.size() - 1);
        return false;
    }
    // In SVG and MathML it closes the nearest foreign element whose start tag's name it matches,
    // above the first HTML element.
    const size_t none = DroppedStack::none;
    const size_t lastHtml = m_dropped.lastHtml();
    if (!m_foreignEndsLost) {
        if (const size_t at = m_dropped.foreignNamed(tag.rawName); at != none && (lastHtml == none || at > lastHtml)) {
            m_dropped.resize(at);
            return false;
        }
        if (lastHtml == none) {
            for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0 && m_open[size_t(i)].ns != Ns::html; --i) {
                if (sameHtmlName(m_open[size_t(i)].rawName, tag.rawName)) {
                    m_dropped.resize(0);
                    return true;
                }
            }
            // What the HTML rules would close of the kept elements stays open: the text after it
            // still reads inside SVG or MathML here, which keeps it text.
            return false;
        }
    }
    // Reaching an HTML element, the HTML rules: the nearest HTML element of its name, unless an
    // element that stops the search stands after it (past an element in scope, a scope boundary;
    // else any special element).
    const bool inScope = closedInScope(tag.name) || tablePart(tag.name) || heading(tag.name) || tag.name == u"p" ||
                         tag.name == u"li";
    const size_t named = m_dropped.htmlNamed(tag.name);
    const size_t stop = m_dropped.innermostStop(inScope);
    if (named != none && (stop == none || stop <= named))
        m_dropped.resize(named);
    return false;
}

Ns Scanner::namespaceFor(QStringView name) const {
    if (name.size() == 3 && name == u"svg")
        return Ns::svg;
    if (name.size() == 4 && name == u"math")
        return Ns::math;
    return Ns::html;
}

const Open *Scanner::modeElement() const {
    if (m_open.empty() || m_open.back().modeAt < 0)
        return nullptr;
    const Open &mode = m_open[size_t(m_open.back().modeAt)];
    return mode.holds == Open::Holds::body ? nullptr : &mode;
}

int Scanner::enterTable(int rank) {
    while (const Open *mode = modeElement()) {
        const size_t at = size_t(mode - m_open.data());
        if (mode->name == u"template" || (rank == 2 && mode->name == u"colgroup"))
            return 0;
        if (mode->name == u"table") {
            popTo(at + 1, -1);
            return rank - 1;
        }
        const int modeRank = mode->name == u"caption" || mode->name == u"colgroup" ? rank : tableRank(mode->name);
        if (modeRank < rank && mode->name != u"select") {
            popTo(at + 1, -1);
            return rank - 1 - modeRank;
        }
        popTo(at, -1);
    }
    return 0;
}

bool Scanner::inTable() const {
    const Open *mode = modeElement();
    return mode && mode->name != u"select";
}

void Scanner::push(const QString &name, Ns ns, bool htmlAnnotation, QStringView rawName) {
    Open open;
    open.name = name;
    open.rawName = rawName;
    open.ns = ns;
    open.unknown = ns == Ns::html && unknownToParser(name);
    if (ns == Ns::svg)
        open.htmlPoint = oneOf(name, {u"foreignobject", u"desc", u"title"});
    if (ns == Ns::math) {
        open.textPoint = oneOf(name, {u"mi", u"mo", u"mn", u"ms", u"mtext"});
        open.htmlPoint = name == u"annotation-xml" && htmlAnnotation;
    }
    open.classify();
    if (const Open *node = current())
        open.markersBelow = node->markersBelow + (node->marker() ? 1 : 0);
    open.modeAt = open.setsMode ? int(m_open.size()) : current() ? current()->modeAt : -1;
    m_open.push_back(std::move(open));
}

// Closes the open elements from `size` on. Formatting elements closed this way, other than the
// end tag's own target, stay listed for the parser to reopen at the next content.
void Scanner::popTo(size_t size, qsizetype target) {
    keep(size);
    for (size_t i = size; i < m_open.size(); ++i) {
        Open &open = m_open[i];
        if (qsizetype(i) != target && open.ns == Ns::html && formatting(open.name))
            m_dormant.push_back(std::move(open));
        else if (open.marker())
            // The parser forgets the formatting elements listed since this one opened.
            std::erase_if(m_dormant, [&open](const Open &d) { return d.markersBelow > open.markersBelow; });
    }
    m_open.resize(size);
}

void Scanner::reopenFormatting() {
    for (Open &open : m_dormant) {
        open.markersBelow = current() ? current()->markersBelow + (current()->marker() ? 1 : 0) : 0;
        open.modeAt = current() ? current()->modeAt : -1;
        m_open.push_back(std::move(open));
    }
    m_dormant.clear();
}

// The innermost open HTML element named `name` with no element for which `blocks` holds above
// it; -1 when there is none or one is in the way.
qsizetype Scanner::innermost(QStringView name, const auto &blocks) const {
    for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
        if (m_open[size_t(i)].is(name))
            return i;
        if (blocks(m_open[size_t(i)]))
            return -1;
    }
    return -1;
}

void Scanner::breakOut(const Tag &tag) {
    if (!m_document || !foreignFor(tag) || !(breaksOutOfForeign(tag.name) || (tag.name == u"font" && tag.fontAttributes)))
        return;
    size_t stays = m_open.size();
    while (stays > 0 && m_open[stays - 1].ns != Ns::html && !m_open[stays - 1].htmlPoint && !m_open[stays - 1].textPoint)
        --stays;
    popTo(stays, -1);
}

void Scanner::headSees(QStringView name) {
    // A template holds body content wherever it stands.
    if (std::any_of(m_open.begin(), m_open.end(), [](const Open &o) { return o.is(u"template"); }))
        return;
    if (!m_open.empty() && m_open.back().headNoscript &&
        !oneOf(name, {u"link", u"meta", u"noframes", u"style", u"basefont", u"bgsound"}))
        popTo(m_open.size() - 1, -1);
    if (!oneOf(name, {u"base", u"basefont", u"bgsound", u"link", u"meta", u"noframes", u"script", u"style",
                      u"template", u"title", u"noscript", u"head", u"html"}))
        m_inHead = false;
}

Scanner::Start Scanner::startTag(const Tag &tag) {
    const QString &name = tag.name;
    if (m_inHead)
        headSees(name);
    // The first start tag in a template, other than those of a head, fixes how it reads the rest.
    if (!m_open.empty() && m_open.back().is(u"template") && m_open.back().holds == Open::Holds::undecided &&
        !oneOf(name, {u"base", u"basefont", u"bgsound", u"link", u"meta", u"noframes", u"script", u"style",
                      u"template", u"title"})) {
        keep(m_open.size() - 1);
        m_open.back().holds = tableRank(name) > 0 ? Open::Holds::table : Open::Holds::body;
    }
    // In a fragment our parser leaves no SVG or MathML element for an HTML start tag, not even
    // for those a whole document breaks out on (breakOut has closed them by then).
    if (foreignFor(tag)) {
        // Closed at once, it is still a level.
        if (used() >= m_max)
            return Start::dropped;
        if (tag.selfClosing)
            return Start::kept;
        push(name, current()->ns, tag.htmlAnnotation, tag.rawName);
        return Start::kept;
    }
    // In a select the parser takes only options, scripts and templates; a select, input,
    // keygen or textarea closes it.
    if (const Open *mode = modeElement(); mode && mode->name == u"select") {
        const bool tableTag = oneOf(name, {u"caption", u"table", u"tbody", u"tfoot", u"thead", u"tr", u"td", u"th"});
        if (tableTag && mode != m_open.data() && [&] {
                for (const Open *o = mode; o-- != m_open.data();)
                    if (o->ns == Ns::html && (tablePart(o->name) || o->name == u"template"))
                        return o->name != u"template";
                return false;
            }()) {
            popTo(size_t(mode - m_open.data()), -1);
        } else if (oneOf(name, {u"select", u"input", u"keygen", u"textarea"})) {
            popTo(size_t(mode - m_open.data()), -1);
            if (name == u"select")
                return Start::ignored;
        } else if (!oneOf(name, {u"option", u"optgroup", u"script", u"template"})) {
            return Start::ignored;
        }
    }
    const Ns ns = namespaceFor(name);
    if (ns != Ns::html) {
        if (used() >= m_max)
            return Start::dropped;
        if (tag.selfClosing)
            return Start::kept;
        push(name, ns, false, tag.rawName);
        return Start::kept;
    }
    if (oneOf(name, {u"html", u"body", u"head", u"frame"}))
        return Start::ignored;
    // Table parts outside a table are ignored.
    if (oneOf(name, {u"caption", u"col", u"colgroup", u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr"}) && !inTable())
        return Start::ignored;
    const auto scope = [](const Open &o) { return o.scopeBoundary(); };
    // A document without a doctype is read in quirks mode, where a table stays in the paragraph
    // (taken so with any doctype: at worst the bound is met early).
    if (closesParagraph(name) && !(m_document && name == u"table")) {
        if (const qsizetype p = innermost(u"p", [](const Open &o) { return o.scopeBoundary() || o.is(u"button"); }); p >= 0)
            popTo(size_t(p), -1);
    }
    if (name == u"p" || name == u"option" || heading(name)) {
        if (const Open *node = current(); node && (node->is(name) || (heading(name) && node->ns == Ns::html && heading(node->name))))
            popTo(m_open.size() - 1, -1);
    } else if (name == u"optgroup") {
        if (const Open *node = current(); node && node->is(u"option"))
            popTo(m_open.size() - 1, -1);
    } else if (name == u"li" || name == u"dd" || name == u"dt") {
        const auto stops = [](const Open &o) {
            return o.special() && !o.is(u"address") && !o.is(u"div") && !o.is(u"p");
        };
        const bool item = name == u"li";
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
            const Open &o = m_open[size_t(i)];
            if (item ? o.is(u"li") : (o.is(u"dd") || o.is(u"dt"))) {
                popTo(size_t(i), -1);
                break;
            }
            if (stops(o))
                break;
        }
    } else if (oneOf(name, {u"rb", u"rtc", u"rp", u"rt"})) {
        // Only within a ruby do these close the annotations before them.
        if (innermost(u"ruby", scope) >= 0) {
            const bool keepRtc = name == u"rp" || name == u"rt";
            while (const Open *node = current()) {
                const bool implied = node->ns == Ns::html &&
                                     oneOf(node->name, {u"dd", u"dt", u"li", u"optgroup", u"option", u"p", u"rb",
                                                        u"rp", u"rt", u"rtc"}) &&
                                     !(keepRtc && node->name == u"rtc");
                if (!implied)
                    break;
                popTo(m_open.size() - 1, -1);
            }
        }
    }
    int implied = 0;
    if (const int rank = tableRank(name); rank > 0 && inTable())
        implied = enterTable(rank);
    // The parser reopens the formatting elements closed implicitly before most content.
    if (!m_dormant.empty())
        reopenFormatting();
    // An isindex stands for a form holding a label with text: two levels, closed at once.
    if (name == u"isindex")
        return used() + 2 <= m_max ? Start::kept : Start::dropped;
    // An empty element is a level too, if only for itself.
    const bool opens = !voidElement(name);
    if (used() + implied + 1 > m_max)
        return Start::dropped;
    // Table parts the text leaves out are put in by the parser, a level each.
    const int level = tableRank(name);
    for (int k = level - implied; k < level; ++k)
        push(name == u"col" ? QStringLiteral("colgroup") : k == 1 ? QStringLiteral("tbody") : QStringLiteral("tr"), Ns::html);
    if (opens) {
        push(name, Ns::html);
        m_open.back().headNoscript = m_inHead && name == u"noscript" && m_open.size() == 1;
    }
    return Start::kept;
}

void Scanner::endTag(const Tag &tag) {
    const QString &name = tag.name;
    // In SVG and MathML an end tag closes the nearest foreign element of its name above the
    // first HTML element; reaching that, the HTML rules take over.
    for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0 && m_open[size_t(i)].ns != Ns::html && !m_foreignEndsLost; --i) {
        if (sameHtmlName(m_open[size_t(i)].rawName, tag.rawName)) {
            popTo(size_t(i), -1);
            return;
        }
    }
    const auto scope = [](const Open &o) { return o.scopeBoundary(); };
    qsizetype target = -1;
    if (name == u"form" || name == u"body" || name == u"html" || name == u"br") {
        return; // kept open: at worst the bound is met early
    } else if (tablePart(name)) {
        target = innermost(name, [](const Open &o) { return o.is(u"table") || o.is(u"template") || o.is(u"html"); });
    } else if (name == u"li") {
        target = innermost(name, [](const Open &o) { return o.scopeBoundary() || o.is(u"ol") || o.is(u"ul"); });
    } else if (name == u"p") {
        target = innermost(name, [](const Open &o) { return o.scopeBoundary() || o.is(u"button"); });
    } else if (heading(name)) {
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
            const Open &o = m_open[size_t(i)];
            if (o.ns == Ns::html && heading(o.name)) {
                target = i;
                break;
            }
            if (o.scopeBoundary())
                break;
        }
    } else if (name == u"select") {
        target = innermost(name, [](const Open &o) { return !o.is(u"option") && !o.is(u"optgroup"); });
    } else if (name == u"template") {
        // Closed with whatever is open above it.
        target = innermost(name, [](const Open &) { return false; });
    } else if (closedInScope(name)) {
        target = innermost(name, scope);
    } else {
        // Formatting and all other elements: closed through ordinary elements only; past a
        // special one the parser keeps (or moves) what is open. A name the parser does not know
        // closes any element it does not know.
        const bool unknown = unknownToParser(name);
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
            const Open &o = m_open[size_t(i)];
            if (o.is(name) || (unknown && o.ns == Ns::html && o.unknown)) {
                target = i;
                break;
            }
            if (o.special())
                break;
        }
        if (target < 0 && formatting(name)) {
            for (auto it = m_dormant.rbegin(); it != m_dormant.rend(); ++it) {
                if (it->name == name) {
                    m_dormant.erase(std::next(it).base());
                    break;
                }
            }
        }
    }
    if (target >= 0)
        popTo(size_t(target), target);
}

BoundedHtml Scanner::run() {
    m_out.reserve(m_n);
    qsizetype i = 0;
    while (i < m_n) {
        const qsizetype lt = m_html.indexOf(u'<', i);
        if (lt < 0)
            break;
        // Text before it: the parser reopens implicitly closed formatting elements for it.
        if (lt > i && !m_dormant.empty())
            reopenFormatting();
        if (m_inHead && lt > i && std::any_of(m_s + i, m_s + lt, [](QChar c) { return !htmlSpace(c); }))
            headSees({});
        const QStringView rest(m_s + lt, m_n - lt);
        const bool bang = lt + 1 < m_n && m_s[lt + 1] == u'!';
        if (bang && rest.startsWith(u"<!--")) {
            i = commentEnd(lt);
            continue;
        }
        if (bang && rest.startsWith(u"<![CDATA[")) {
            // The parser never sees a CDATA section, only what it reads as. Within SVG or MathML
            // it is text, written here as text: our parser mistakes one in a MathML text element
            // or an SVG title for its element's content and, in a table, stops the program at the
            // text after it. Where the section goes with the SVG or MathML past the bound, or stands
            // in HTML, a CDATA section would mean something else there. In HTML it is a bogus
            // comment up to the first ">", written as a comment proper, which reads the same in
            // HTML and in SVG and MathML.
            if (reading().ns != Ns::html) {
                const qsizetype end = m_html.indexOf(QStringLiteral("]]>"), lt + 9);
                const qsizetype close = end < 0 ? m_n : end + 3;
                drop(lt, close, {});
                keepText(escapedText(QStringView(m_s + lt + 9, (end < 0 ? m_n : end) - lt - 9)));
                i = close;
            } else {
                i = bogusCommentEnd(lt + 1);
                const qsizetype dataEnd = m_s[i - 1] == u'>' ? i - 1 : m_n;
                replace(lt, i, QStringLiteral("<!--") + QStringView(m_s + lt + 2, dataEnd - lt - 2).toString() +
                                   QStringLiteral("-->"));
            }
            continue;
        }
        if (lt + 1 < m_n && (m_s[lt + 1] == u'!' || m_s[lt + 1] == u'?')) {
            i = bogusCommentEnd(lt + 1);
            continue;
        }
        if (lt + 1 < m_n && m_s[lt + 1] == u'/' && !(lt + 2 < m_n && asciiLetter(m_s[lt + 2]))) {
            // "</>" is dropped by the tokenizer; "</" and anything else but a letter opens a comment.
            if (lt + 2 >= m_n)
                break;
            i = m_s[lt + 2] == u'>' ? lt + 3 : bogusCommentEnd(lt + 2);
            // After "</>" our parser no longer matches end tags to SVG and MathML elements.
            if (m_s[lt + 2] == u'>')
                m_foreignEndsLost = true;
            continue;
        }
        if (lt + 1 >= m_n || (m_s[lt + 1] != u'/' && !asciiLetter(m_s[lt + 1]))) {
            i = lt + 1; // a "<" that starts no tag is text
            continue;
        }
        if (const DroppedTag *seen = m_cut && !m_dropped.empty() ? droppedAlike(rest) : nullptr) {
            if (seen->opens)
                m_dropped.push(seen->opened);
            i = lt + seen->text.size();
            drop(lt, i, seen->gap);
            continue;
        }
        const Tag tag = readTag(lt);
        i = tag.end;
        if (!tag.complete)
            break;
        // What stands for a dropped tag.
        const auto gap = [&tag] { return blockElement(tag.name) ? QStringView(u" ") : QStringView(); };

        if (tag.closing) {
            if (!m_dropped.empty() && !endsPastTheCut(tag)) {
                drop(lt, tag.end, gap());
                continue;
            }
            // A "</br>" is read as a "<br>", a "</p>" with no paragraph to close as an empty
            // one: at the bound, or once a start tag went, they go.
            if (tag.name == u"br" || (tag.name == u"p" && innermost(u"p", [](const Open &o) {
                                          return o.scopeBoundary() || o.is(u"button");
                                      }) < 0)) {
                if (used() >= m_max || m_cut) {
                    drop(lt, tag.end, gap());
                    continue;
                }
                if (tag.name == u"br" && !m_dormant.empty())
                    reopenFormatting();
            }
            endTag(tag);
            continue;
        }
        const bool foreign = foreignFor(tag);
        const bool opens = foreign ? !tag.selfClosing : !voidElement(tag.name) && !(namespaceFor(tag.name) != Ns::html && tag.selfClosing);
        const Raw raw = foreign || namespaceFor(tag.name) != Ns::html ? Raw::none : rawKind(tag.name);
        // In a whole document the first frameset may take the body's place, and what was read
        // into the body goes with it: it is kept wherever it stands, so that what it takes away
        // goes here too. (Should the parser ignore it, nothing changes.)
        if (m_document && !foreign && tag.name == u"frameset" && !m_framesetSeen) {
            m_framesetSeen = true;
            continue;
        }
        // Once a start tag went, no later one reaches the parser: what the parser would open
        // after it rests on how it read what went, which the scan only follows roughly. With
        // none, the rest is text and comments, read as text wherever it lands.
        if (m_dropped.empty() && !m_cut) {
            // Close to the bound the tag may yet go: then the parser never sees it, and nothing
            // it would have closed or reopened changes.
            const bool tight = used() + 3 >= m_max;
            if (tight)
                startJournal();
            breakOut(tag);
            const Start start = startTag(tag);
            if (start != Start::dropped) {
                m_journal = false;
                if (raw != Raw::none && start == Start::kept)
                    i = rawEnd(tag.end, tag.name, raw); // its content is no markup: the end tag closes it as usual
                continue;
            }
            if (tight)
                undoJournal();
        }
        // Past the bound: the tag goes; its element's end tag will go too.
        m_cut = true;
        if (raw != Raw::none) {
            // The element goes whole, its end tag included; only a reader's text stays.
            const qsizetype end = rawEnd(tag.end, tag.name, raw);
            const qsizetype close = end < m_n ? m_html.indexOf(u'>', end) : -1;
            const qsizetype after = close < 0 ? m_n : close + 1;
            if (raw == Raw::rcData) {
                // Its text, written so that it reads back as text.
                drop(lt, end, gap());
                keepText(escapedText(QStringView(m_s + tag.end, end - tag.end), true));
                drop(end, after, gap());
            } else {
                drop(lt, after, gap());
            }
            i = after;
            continue;
        }
        std::optional<Reading> innermost;
        if (!m_dropped.empty())
            innermost = m_dropped.back();
        if (opens)
            dropOpen(tag, foreign);
        if (innermost) {
            DroppedTag &seen = m_droppedTags[m_droppedTagCount++ % kDroppedTags];
            seen = {QStringView(m_s + lt, tag.end - lt), std::move(*innermost), opens,
                    opens ? m_dropped.back() : Reading(), gap()};
        }
        drop(lt, tag.end, gap());
    }
    if (!m_flattened)
        return {m_html, false};
    keepText(QStringView(m_s + m_copied, m_n - m_copied));
    return {m_out, true};
}

} // namespace

int heldHtmlNesting() { return kHeldNesting; }

BoundedHtml boundHtmlNesting(const QString &html, int maxDepth, HtmlParseMode mode) {
    // Few tags cannot nest past the bound: each tag opens at most one element, with up to two
    // table parts the parser puts in for it and one formatting element it reopens. A CDATA section
    // is never handed to the parser as it stands (see Scanner::run).
    if (html.count(u'<') * 4 < maxDepth && !html.contains(QLatin1String("<![CDATA[")))
        return {html, false};
    return Scanner(html, maxDepth, mode).run();
}

namespace {

// A tree with nothing in it: a document whose element holds nothing, made here.
GumboOutput *emptyTree(HNodeArena &arena) {
    const auto make = [&arena](GumboNodeType type) {
        auto *node = static_cast<GumboNode *>(arena.take(sizeof(GumboNode)));
        std::memset(static_cast<void *>(node), 0, sizeof(GumboNode));
        node->type = type;
        return node;
    };
    GumboNode *document = make(GUMBO_NODE_DOCUMENT);
    GumboNode *root = make(GUMBO_NODE_ELEMENT);
    root->parent = document;
    root->v.element.tag = GUMBO_TAG_HTML;
    root->parse_flags = GumboParseFlags(GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED);
    auto **children = static_cast<void **>(arena.take(sizeof(void *)));
    children[0] = root;
    document->v.document.children = {children, 1, 1};
    document->v.document.name = document->v.document.public_identifier = document->v.document.system_identifier = "";
    auto *output = static_cast<GumboOutput *>(arena.take(sizeof(GumboOutput)));
    std::memset(static_cast<void *>(output), 0, sizeof(GumboOutput));
    output->document = document;
    output->root = root;
    return output;
}

GumboTag contextTagOf(const QString &contextTag) {
    const QByteArray name = contextTag.toUtf8();
    const GumboTag context = gumbo_tagn_enum(name.constData(), unsigned(name.size()));
    return context == GUMBO_TAG_UNKNOWN || context == GUMBO_TAG_LAST ? GUMBO_TAG_DIV : context;
}

parsewire::Request requestFor(const QByteArray &utf8, HtmlParseMode mode, GumboTag context, int holdDepth, double budget) {
    parsewire::Request request;
    request.document = mode == HtmlParseMode::document;
    request.context = mode == HtmlParseMode::document ? 0 : int32_t(context);
    request.holdDepth = holdDepth;
    request.budgetSeconds = budget;
    request.utf8 = std::string_view(utf8.constData(), size_t(utf8.size()));
    return request;
}

double budgetFor(const HtmlParseLimits &limits, qsizetype bytes) { return limits.seconds + limits.secondsPerByte * double(bytes); }

} // namespace

StoredHtmlTree::StoredHtmlTree() = default;

StoredHtmlTree::StoredHtmlTree(const QString &html, const QString &contextTag, const HtmlParseLimits &limits,
                               const QByteArray &prefix, const BoundedHtml *given) {
    const HtmlParseMode mode = contextTag.isEmpty() ? HtmlParseMode::document : HtmlParseMode::fragment;
    const GumboTag context = mode == HtmlParseMode::fragment ? contextTagOf(contextTag) : GUMBO_TAG_LAST;
    const int maxDepth = std::clamp(limits.depth, 1, kHeldNesting);
    const auto parse = [&](const QString &text) {
        m_output = nullptr;
        m_memory.reset();
        m_utf8 = prefix + text.toUtf8();
        m_memory = std::make_unique<HNodeArena>(size_t(m_utf8.size()));
        const parsewire::Request request = requestFor(m_utf8, mode, context, maxDepth, budgetFor(limits, m_utf8.size()));
        WorkerParse parsed = std::move(parseInWorker({request}, *m_memory).front());
        if (parsed.result == WorkerParse::tree) {
            m_output = parsed.output;
            m_flattened = m_flattened || parsed.held;
        }
        return parsed.result;
    };
    const BoundedHtml bounded = given ? *given : boundHtmlNesting(html, maxDepth, mode);
    m_flattened = bounded.flattened;
    WorkerParse::Result result = parse(bounded.html);
    if (result == WorkerParse::overBudget) {
        // The bound missed a rule the parser follows and the parse ran long: the text alone then,
        // its tags dropped, or failing that the whole source as text.
        m_flattened = true;
        result = parse(boundHtmlNesting(html, 0, mode).html);
        if (result == WorkerParse::overBudget)
            result = parse(html.toHtmlEscaped());
    }
    if (result == WorkerParse::failed)
        m_unreadable = true;
    // Neither could run short, or the parser could not read it at all: an empty tree rather than
    // none.
    if (!m_output) {
        m_memory = std::make_unique<HNodeArena>(size_t(0));
        m_output = emptyTree(*m_memory);
    }
}

std::unique_ptr<StoredHtmlTree> StoredHtmlTree::asItStands(const QByteArray &utf8, const QString &contextTag) {
    std::unique_ptr<StoredHtmlTree> tree(new StoredHtmlTree());
    const HtmlParseMode mode = contextTag.isEmpty() ? HtmlParseMode::document : HtmlParseMode::fragment;
    tree->m_utf8 = utf8;
    tree->m_memory = std::make_unique<HNodeArena>(size_t(utf8.size()));
    const parsewire::Request request = requestFor(tree->m_utf8, mode, contextTagOf(contextTag), 0, HUGE_VAL);
    WorkerParse parsed = std::move(parseInWorker({request}, *tree->m_memory).front());
    if (parsed.result == WorkerParse::tree) {
        tree->m_output = parsed.output;
    } else {
        tree->m_unreadable = true;
        tree->m_output = emptyTree(*tree->m_memory);
    }
    return tree;
}

// The parser's memory is all in the arena: it goes with it.
StoredHtmlTree::~StoredHtmlTree() = default;

namespace {

// The text of what the fast parser read, as parsewire::bodyText reads the parser's tree: not that
// of scripts, styles, frames or objects (the fast parser reads such elements only in SVG or MathML).
QString fastText(const HFragment &fragment) {
    QString text;
    forEachNode(fragment.nodes, [&text](const HNode *node) {
        if (node->kind() == HNodeKind::text) {
            text += static_cast<const HText *>(node)->text;
            return false;
        }
        if (node->kind() != HNodeKind::element)
            return false;
        const auto *e = static_cast<const HElement *>(node);
        return e->tag != QLatin1String("script") && e->tag != QLatin1String("style") &&
               e->tag != QLatin1String("iframe") && e->tag != QLatin1String("object");
    });
    return text;
}

} // namespace

std::vector<std::optional<QString>> storedHtmlTexts(const QStringList &htmls) {
    std::vector<std::optional<QString>> out(size_t(htmls.size()));
    // What the fast parser reads stays here: it holds no script, style, frame or object.
    std::vector<qsizetype> left;
    for (qsizetype i = 0; i < htmls.size(); ++i) {
        const std::optional<HFragment> fast = parseFastHtml(htmls[i], kHeldNesting);
        if (!fast) {
            left.push_back(i);
            continue;
        }
        out[size_t(i)] = fastText(*fast);
    }
    if (left.empty())
        return out;
    // The rest in one exchange, each held to the bound as a whole document.
    const HtmlParseLimits limits;
    std::vector<QByteArray> texts;
    texts.reserve(left.size());
    std::vector<parsewire::Request> requests;
    std::vector<qsizetype> toWorker;
    for (const qsizetype i : left) {
        // Most of what others write the fast parser still reads, held to the bound as a document
        // holds it (its body one level down): as it stands, or bounded.
        if (const std::optional<HFragment> fast = parseFastHtmlWithImpliedEnds(htmls[i], kHeldNesting - 1, true)) {
            out[size_t(i)] = fastText(*fast);
            continue;
        }
        const BoundedHtml bounded = boundHtmlNesting(htmls[i], kHeldNesting, HtmlParseMode::document);
        if (bounded.html != htmls[i]) {
            if (const std::optional<HFragment> fast = parseFastHtmlWithImpliedEnds(bounded.html, kHeldNesting - 1, true)) {
                out[size_t(i)] = fastText(*fast);
                continue;
            }
        }
        toWorker.push_back(i);
        texts.push_back(bounded.html.toUtf8());
        requests.push_back(requestFor(texts.back(), HtmlParseMode::document, GUMBO_TAG_LAST, kHeldNesting,
                                      budgetFor(limits, texts.back().size())));
        requests.back().reading = parsewire::Reading::text;
    }
    left = std::move(toWorker);
    if (left.empty())
        return out;
    HNodeArena arena(0);
    const std::vector<WorkerParse> parsed = parseInWorker(requests, arena);
    for (size_t k = 0; k < left.size(); ++k) {
        const qsizetype i = left[k];
        if (parsed[k].result == WorkerParse::tree) {
            out[size_t(i)] = QString::fromUtf8(parsed[k].text.data(), qsizetype(parsed[k].text.size()));
        } else if (parsed[k].result == WorkerParse::overBudget) {
            // Read long: the tree's way, which reads less of the text in turn.
            const StoredHtmlTree tree(htmls[i], QString());
            if (!tree.unreadable()) {
                const std::string text = parsewire::bodyText(tree.output());
                out[size_t(i)] = QString::fromUtf8(text.data(), qsizetype(text.size()));
            }
        }
    }
    return out;
}

} // namespace zidurez
