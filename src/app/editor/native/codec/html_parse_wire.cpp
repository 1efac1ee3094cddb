/*
 * Carries HTML parses to a worker and back as bytes. The calling side packs requests with
 * encodeRequests; decodeRequests unpacks them, answerRequests runs Gumbo on each within its CPU
 * budget and packs the outcome, and splitAnswers and readAnswer turn the reply back into trees or
 * texts. The writing and reading halves share one field order and have to change together. The
 * reading half checks counts, offsets and enum values before it uses them. Nodes live in an
 * HNodeArena and point into the request's text, so a tree needs both to outlive it. parseHere
 * gives the same result without the wire.
 */
#include "app/editor/native/codec/html_parse_wire.h"

#include "app/editor/native/codec/html_arena.h"

#include <gumbo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <unordered_set>

namespace zidurez {

namespace parsewire {

namespace {

// Writer::u32 sends the low byte first, so 0x5a, "Z", leads and the payload starts with the four
// letters in reading order. The two marks differ so that a request is not taken for an answer.
constexpr uint32_t kRequestMagic = 0x3150485a; // "ZHP1"
constexpr uint32_t kAnswerMagic = 0x3141485a;  // "ZHA1"
// A request without a budget may take this long before the system ends the worker.
constexpr double kUnbudgetedSeconds = 60;

// ---- bytes ---------------------------------------------------------------------------------------

class Writer {
public:
    // Appends to a string it does not own: `out` has to outlive the writer, and what it already
    // holds stays.
    explicit Writer(std::string &out) : m_out(out) {}
    void byte(uint8_t b) { m_out.push_back(char(b)); }
    // Seven bits a byte, lowest first, with the high bit set on every byte but the last. 300 goes
    // out as 0xAC 0x02: 300 & 0x7f is 0x2C, with 0x80 added, then 300 >> 7 is 2. Zero still takes
    // one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            m_out.push_back(char(uint8_t(v) | 0x80));
            v >>= 7;
        }
        m_out.push_back(char(uint8_t(v)));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(char(uint8_t(v >> (8 * i))));
    }
    // The bit pattern travels, not a decimal form, so an infinite budget and every fraction arrive
    // exactly as they were.
    void f64(double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_out.push_back(char(uint8_t(bits >> (8 * i))));
    }
    // The length goes first, so the content may hold any byte, NUL included.
    void bytes(std::string_view s) {
        varint(s.size());
        m_out.append(s);
    }
    // No length is written: the caller has to have sent one already, as writeNode does for a text
    // of its own.
    void raw(std::string_view s) { m_out.append(s); }

private:
    std::string &m_out;
};

// Failure is sticky: after one bad read every later integer reads as 0, so callers may read
// several fields in a row and test ok() once, before they use any of them. The views it hands out
// point into the input, which has to stay alive as long as they do.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_in.size(); }
    size_t left() const { return m_in.size() - m_at; }
    uint8_t byte() {
        if (m_at >= m_in.size())
            return fail();
        return uint8_t(m_in[m_at++]);
    }
    // At most ten bytes, shifts 0 to 63, are taken. A number whose tenth byte still asks for more
    // fails, so a run of set high bits cannot keep the loop going.
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at >= m_in.size())
                return fail();
            const uint8_t b = uint8_t(m_in[m_at++]);
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        return fail();
    }
    uint32_t u32() {
        if (left() < 4)
            return fail();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(m_in[m_at++])) << (8 * i);
        return v;
    }
    double f64() {
        if (left() < 8)
            return fail();
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t(uint8_t(m_in[m_at++])) << (8 * i);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string_view raw(size_t n) {
        if (n > left()) {
            fail();
            return {};
        }
        const std::string_view out = m_in.substr(m_at, n);
        m_at += n;
        return out;
    }
    std::string_view bytes() {
        const uint64_t n = varint();
        // Compared while still 64 bits wide, before the cast to size_t, so a huge length is
        // refused instead of being cut to a small one.
        if (!m_ok || n > left()) {
            fail();
            return {};
        }
        const std::string_view out = m_in.substr(m_at, size_t(n));
        m_at += size_t(n);
        return out;
    }

private:
    // Jumping to the end leaves nothing for later reads to find. It also makes atEnd() true, so
    // atEnd() means "all read" only together with ok(). The 0 returned widens to whichever integer
    // the caller returns.
    uint8_t fail() {
        m_ok = false;
        m_at = m_in.size();
        return 0;
    }
    std::string_view m_in;
    size_t m_at = 0;
    bool m_ok = true;
};

// ---- the parse -----------------------------------------------------------------------------------

double threadCpuSeconds() {
    // CPU time of this thread alone: waiting, or work in other threads, does not use up a parse's
    // budget.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Thrown by the allocator below and caught in parseWithin. It crosses the parser's own frames,
// which release nothing on the way; that costs nothing, as their memory belongs to the arena.
struct OverBudget {};

// The parser's memory, cut from an arena, and the clock it is held to: the parser asks for memory
// at every tag, so a parse past its budget is stopped within a tag or two. The arena frees what
// the abandoned parse held.
struct MeteredMemory {
    // Not owned: the arena outlives the parse, since the finished tree stays in it.
    HNodeArena *arena;
    // A reading of threadCpuSeconds(), not a duration. With an infinite budget it is infinite and
    // no reading exceeds it.
    double deadline;
    unsigned calls = 0;

    static void *allocate(void *self, size_t size) {
        auto *m = static_cast<MeteredMemory *>(self);
        // The clock is read at every 128th allocation only, since asking the system each time
        // would cost more than many of the allocations. A parse of fewer than 128 allocations is
        // therefore not stopped, whatever its budget.
        if ((++m->calls & 127) == 0 && threadCpuSeconds() > m->deadline)
            throw OverBudget{};
        return m->arena->take(size);
    }
    static void deallocate(void *self, void *ptr) { static_cast<MeteredMemory *>(self)->arena->give(ptr); }
};

// Gives null when the budget ran out. `memory` lasts only for this call while the tree keeps no
// other owner than the arena, so the tree is released by dropping the arena, not through Gumbo's
// own destroy function.
GumboOutput *parseWithin(std::string_view utf8, const Request &request, HNodeArena &arena) {
    MeteredMemory memory{&arena, threadCpuSeconds() + request.budgetSeconds};
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = &MeteredMemory::allocate;
    options.deallocator = &MeteredMemory::deallocate;
    options.userdata = &memory;
    // Gumbo's default options ask for a whole document, so only a fragment needs its context
    // element set.
    if (!request.document) {
        options.fragment_context = GumboTag(request.context);
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    try {
        return gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    } catch (const OverBudget &) {
        return nullptr;
    }
}

// Templates are a node type of their own in Gumbo but use the same `v.element` part of the union.
// Code here asks this before reading `v.element`; for text and comment nodes that part holds other
// data.
bool elementNode(const GumboNode *node) { return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE; }

// Elements whose text is no reading matter: it goes with them.
bool unreadText(const GumboNode *node) {
    // The namespace is not looked at, so a style inside SVG goes too. bodyText has a list of its
    // own, which differs from this one.
    switch (node->v.element.tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: return true;
    default: return false;
    }
}

// Elements whose dropped tags leave a space, so the words on both sides stay apart.
bool blockNode(const GumboNode *node) {
    // An SVG or MathML element leaves no space, even when its tag is in the list below.
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_DD: case GUMBO_TAG_DETAILS: case GUMBO_TAG_DIV: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
    case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HEADER: case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV: case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_TABLE: case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
        return true;
    default:
        return false;
    }
}

// `element`'s content replaced by the text it holds, in order, with a space where a block began
// or ended so that words stay apart.
void replaceWithText(GumboNode *element, HNodeArena &memory) {
    // The text nodes are moved, not copied, and the elements around them stay behind unused in the
    // arena. For "a<p>b</p>c" the new children are "a", " ", "b", " ", "c". The walk keeps its own
    // stack, because what is flattened here may be far deeper than recursion could take.
    std::vector<GumboNode *> texts;
    const auto space = [&] {
        // A space made here is known by its empty original_text, and two in a row become one:
        // "<div><p>b</p></div>" gives " ", "b", " ". White space from the source has a length, so
        // it does not stop a made space from following it.
        if (!texts.empty() && texts.back()->type == GUMBO_NODE_WHITESPACE && texts.back()->v.text.original_text.length == 0)
            return;
        auto *node = static_cast<GumboNode *>(memory.take(sizeof(GumboNode)));
        // Zeroing leaves original_text null, which writeSpan sends as "no place in the text"; the
        // " " itself then travels in the answer.
        std::memset(static_cast<void *>(node), 0, sizeof(GumboNode));
        node->type = GUMBO_NODE_WHITESPACE;
        node->v.text.text = " ";
        texts.push_back(node);
    };
    struct Frame {
        const GumboNode *node;
        unsigned next;
        bool block;
    };
    // The element itself is not marked as a block, because its own tags stay and still part its
    // text from what surrounds it.
    std::vector<Frame> stack{{element, 0, false}};
    while (!stack.empty()) {
        Frame &f = stack.back();
        const GumboVector &children = f.node->v.element.children;
        if (f.next >= children.length) {
            if (f.block)
                space();
            stack.pop_back();
            continue;
        }
        // `next` moves on before the push below, which may move the frames and leave `f` dangling.
        auto *child = static_cast<GumboNode *>(children.data[f.next++]);
        // Comments match neither branch and are dropped.
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA) {
            texts.push_back(child);
        } else if (elementNode(child) && !unreadText(child)) {
            const bool block = blockNode(child);
            if (block)
                space();
            stack.push_back({child, 0, block});
        }
    }
    // Room for one pointer even when no text was found, so `data` is a real allocation for an
    // empty list too.
    auto **data = static_cast<void **>(memory.take(std::max<size_t>(1, texts.size()) * sizeof(void *)));
    for (size_t i = 0; i < texts.size(); ++i) {
        // Gumbo's nodes record their parent and their place in it; both still name the dropped
        // elements until they are set here.
        texts[i]->parent = element;
        texts[i]->index_within_parent = i;
        data[i] = texts[i];
    }
    GumboVector &children = element->v.element.children;
    children.data = data;
    children.length = unsigned(texts.size());
    children.capacity = unsigned(std::max<size_t>(1, texts.size()));
}

// Our parser records no errors here (with the bound they would cost more than the parse), and
// past the errors it records it no longer clears the name of an attribute repeated without a
// value: the next attribute's name is appended to it, "on on error" giving "onerror". Such a name
// is read from source text that holds the white space or "/" before the next name, which no name
// can hold: the attribute gets the name it was written with back (the end of the name the parser
// made, one character for each of the source's after the last such separator), and goes when an
// attribute before it has that name.
void mendRepeatedAttributes(GumboNode *root) {
    const auto separates = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/'; };
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::vector<GumboNode *> pending{root};
    while (!pending.empty()) {
        GumboNode *node = pending.back();
        pending.pop_back();
        if (!elementNode(node))
            continue;
        GumboVector &attributes = node->v.element.attributes;
        bool mended = false;
        for (unsigned i = 0; i < attributes.length; ++i) {
            auto *attr = static_cast<GumboAttribute *>(attributes.data[i]);
            const GumboStringPiece &source = attr->original_name;
            // Walks back to the last separator. For the source "on error" it stops at 3, leaving
            // "error", five characters; five steps back from the end of "onerror" then give
            // "error".
            size_t from = source.length;
            while (from > 0 && !separates(source.data[from - 1]))
                --from;
            // 0 means there is no separator, so the name is as written. The full length means that
            // nothing follows the last separator (or the piece is empty), so there is no name to
            // take.
            if (from == 0 || from == source.length)
                continue;
            // Characters are counted, not bytes, because the parser can spell one in other bytes
            // than the source: a NUL, one byte, becomes U+FFFD, three bytes in UTF-8.
            size_t characters = 0;
            for (size_t k = from; k < source.length; ++k)
                characters += continuation(source.data[k]) ? 0 : 1;
            const char *name = attr->name + std::strlen(attr->name);
            while (characters > 0 && name > attr->name) {
                --name;
                if (!continuation(*name))
                    --characters;
            }
            // The mended name is the tail of the parser's string, its terminating NUL included, so
            // nothing is allocated and it lives as long as that string.
            attr->name = name;
            mended = true;
        }
        // The parser drops repeats by the names it built, so only a mended name can newly equal an
        // earlier one: with "error on on error" the last attribute becomes a second "error" and
        // goes.
        if (mended) {
            // Repeated names: the first counts.
            std::unordered_set<std::string_view> seen;
            unsigned kept = 0;
            for (unsigned i = 0; i < attributes.length; ++i) {
                auto *attr = static_cast<GumboAttribute *>(attributes.data[i]);
                if (!seen.insert(std::string_view(attr->name)).second)
                    continue;
                // The kept attributes close up in place: `kept` does not pass `i`, so no pointer
                // is overwritten before it was read.
                attributes.data[kept++] = attr;
            }
            attributes.length = kept;
        }
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            pending.push_back(static_cast<GumboNode *>(children.data[i]));
    }
}

// ---- trees on the wire ---------------------------------------------------------------------------

enum AnswerStatus : uint8_t { kTree = 0, kOverBudget = 1 };

// A place in the text: its offset plus one and its length, or 0 for none (the parser made the
// piece itself).
void writeSpan(Writer &w, std::string_view utf8, const char *data, size_t length) {
    // The order of the tests matters: once `data` is known to lie within the text, the subtraction
    // cannot go negative. An empty piece right at the end of the text still counts as a place.
    if (!data || data < utf8.data() || data > utf8.data() + utf8.size() ||
        length > size_t(utf8.data() + utf8.size() - data)) {
        w.varint(0);
        return;
    }
    // Offset 0 with length 3 goes out as 1, 3. A lone 0 is thus free to mean "none", and no length
    // follows it.
    w.varint(uint64_t(data - utf8.data()) + 1);
    w.varint(length);
}

// Writes one node without its children, only their number, which comes last. TreeReader::node
// reads the same fields in the same order: a change here needs its twin there.
void writeNode(Writer &w, std::string_view utf8, const GumboNode *node) {
    w.byte(uint8_t(node->type));
    w.varint(uint64_t(node->parse_flags));
    if (node->type == GUMBO_NODE_DOCUMENT) {
        // A fragment's parse leaves these unset: read as bytes, whatever they hold.
        unsigned char doctype = 0;
        unsigned quirks = 0;
        std::memcpy(&doctype, &node->v.document.has_doctype, 1);
        std::memcpy(&quirks, &node->v.document.doc_type_quirks_mode, sizeof quirks);
        w.byte(doctype != 0 ? 1 : 0);
        // A value past the enum's last becomes 0, since the reader refuses the whole tree over one
        // out of range.
        w.byte(quirks <= GUMBO_DOCTYPE_LIMITED_QUIRKS ? uint8_t(quirks) : 0);
        w.varint(node->v.document.children.length);
        return;
    }
    if (elementNode(node)) {
        const GumboElement &e = node->v.element;
        w.varint(uint64_t(e.tag));
        w.byte(uint8_t(e.tag_namespace));
        writeSpan(w, utf8, e.original_tag.data, e.original_tag.length);
        writeSpan(w, utf8, e.original_end_tag.data, e.original_end_tag.length);
        // Only the offsets of the positions travel; line and column are 0 in a tree read back.
        w.varint(e.start_pos.offset);
        w.varint(e.end_pos.offset);
        w.varint(e.attributes.length);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            w.byte(uint8_t(a->attr_namespace));
            w.bytes(a->name);
            w.bytes(a->value);
        }
        w.varint(e.children.length);
        return;
    }
    // Text, white space, CDATA and comments all share this form.
    const GumboText &t = node->v.text;
    const std::string_view text(t.text ? t.text : "");
    const bool inText = t.original_text.data && t.original_text.data >= utf8.data() &&
                        t.original_text.length <= size_t(utf8.data() + utf8.size() - t.original_text.data);
    // Most text is what the source says, byte for byte: then only its place travels.
    if (inText && text == std::string_view(t.original_text.data, t.original_text.length)) {
        w.varint(0);
    } else {
        // One more than the length, so that an empty text (1) differs from "as the source says"
        // (0). For the source "a&amp;b" the text is "a&b", sent as 4 and its three bytes.
        w.varint(uint64_t(text.size()) + 1);
        w.raw(text);
    }
    writeSpan(w, utf8, t.original_text.data, t.original_text.length);
    w.varint(t.start_pos.offset);
}

// The tree of `output` in document order: the document, then each node and its children.
void writeTree(Writer &w, std::string_view utf8, const GumboOutput *output) {
    // Nodes are numbered from one in the order written, the document being 1, so that 0 can say
    // there is no root. With one comment before the html element, the root is 3.
    uint64_t index = 0;
    uint64_t rootIndex = 0;
    std::vector<std::pair<const GumboNode *, unsigned>> stack;
    const auto visit = [&](const GumboNode *node) {
        ++index;
        if (node == output->root)
            rootIndex = index;
        writeNode(w, utf8, node);
        if (node->type == GUMBO_NODE_DOCUMENT || elementNode(node))
            stack.push_back({node, 0});
    };
    visit(output->document);
    while (!stack.empty()) {
        // These are references into the stack. `next` is raised before visit() runs, as visit()
        // may push and move the frames.
        auto &[node, next] = stack.back();
        const GumboVector &children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        if (next >= children.length) {
            stack.pop_back();
            continue;
        }
        visit(static_cast<const GumboNode *>(children.data[next++]));
    }
    // Sent last, because the number is known only after the walk.
    w.varint(rootIndex);
}

} // namespace

// For a document, starts at the body; for a fragment, whose root has no body child, at the root
// itself. No space is added between blocks, unlike in replaceWithText: "<p>a</p><p>b</p>" reads
// "ab".
std::string bodyText(const GumboOutput *output) {
    const GumboNode *from = output->root;
    if (from && elementNode(from)) {
        const GumboVector &top = from->v.element.children;
        for (unsigned i = 0; i < top.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(top.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
                from = child;
        }
    }
    std::string out;
    if (!from)
        return out;
    std::vector<const GumboNode *> pending{from};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            out += node->v.text.text;
            continue;
        }
        if (!elementNode(node))
            continue;
        const GumboTag tag = node->v.element.tag;
        // Skipping the element here drops its whole subtree, as its children are not queued.
        if (node->type == GUMBO_NODE_ELEMENT &&
            (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_IFRAME || tag == GUMBO_TAG_OBJECT))
            continue;
        const GumboVector &children = node->v.element.children;
        // Pushed last to first, so that the first child is popped first and the text comes out in
        // document order.
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode *>(children.data[i]));
    }
    return out;
}

namespace {

// The parse a request asks for, into `arena`: null past its budget.
GumboOutput *parseRequest(const Request &request, HNodeArena &arena, bool &held) {
    // Shared by answerOne and parseHere, so the worker and an in-process parse give the same tree.
    // A holdDepth of 0 leaves the nesting as parsed, and a tree without a root is passed on
    // untouched.
    GumboOutput *output = parseWithin(request.utf8, request, arena);
    held = false;
    if (output && output->root && elementNode(output->root)) {
        mendRepeatedAttributes(output->root);
        held = request.holdDepth > 0 && holdHtmlNesting(output->root, request.holdDepth, arena);
    }
    return output;
}

// The arena ends with this call, so everything the caller needs is written into `out` first. An
// answer past its budget is the status byte alone; a tree or text has the status, the held flag
// and then its content.
std::string answerOne(const Request &request) {
    std::string out;
    out.reserve(request.utf8.size() + 64);
    Writer w(out);
    HNodeArena arena(request.utf8.size());
    bool held = false;
    GumboOutput *output = parseRequest(request, arena, held);
    if (!output) {
        w.byte(kOverBudget);
        return out;
    }
    w.byte(kTree);
    w.byte(held ? 1 : 0);
    if (request.reading == Reading::text)
        w.bytes(bodyText(output));
    else
        writeTree(w, request.utf8, output);
    return out;
}

// ---- reading an answer ---------------------------------------------------------------------------

class TreeReader {
public:
    // Rebuilds what writeTree sent, taking no value on trust. All three references are kept, so
    // they have to outlive the reader.
    TreeReader(Reader &in, const Request &request, HNodeArena &arena) : m_in(in), m_request(request), m_arena(arena) {}

    GumboOutput *read() {
        auto *output = static_cast<GumboOutput *>(m_arena.take(sizeof(GumboOutput)));
        std::memset(static_cast<void *>(output), 0, sizeof(GumboOutput));
        std::vector<GumboNode *> byIndex;
        struct Frame {
            GumboNode *node;
            unsigned next;
            int depth; // of its children
        };
        std::vector<Frame> stack;
        // Level -1 for the document puts its children, the root among them, at level 0, the count
        // that holdHtmlNesting uses.
        GumboNode *document = node(nullptr, 0, -1);
        if (!document || document->type != GUMBO_NODE_DOCUMENT)
            return nullptr;
        byIndex.push_back(document);
        stack.push_back({document, 0, 0});
        while (!stack.empty() && m_in.ok()) {
            Frame &f = stack.back();
            GumboVector &children =
                f.node->type == GUMBO_NODE_DOCUMENT ? f.node->v.document.children : f.node->v.element.children;
            if (f.next >= children.length) {
                stack.pop_back();
                continue;
            }
            // The index and depth are copied out of the frame, because the push below may move it.
            const unsigned at = f.next++;
            const int depth = f.depth;
            GumboNode *child = node(f.node, at, depth);
            if (!child || child->type == GUMBO_NODE_DOCUMENT)
                return nullptr;
            children.data[at] = child;
            byIndex.push_back(child);
            if (elementNode(child) && child->v.element.children.length > 0)
                stack.push_back({child, 0, depth + 1});
        }
        const uint64_t rootIndex = m_in.varint();
        // Numbers start at one, so the size itself is still valid. A failed read also gives 0,
        // hence the test of ok() first.
        if (!m_in.ok() || rootIndex > byIndex.size())
            return nullptr;
        output->document = document;
        // 0 is a valid answer: the tree then has no root and output->root stays null.
        if (rootIndex > 0) {
            GumboNode *root = byIndex[size_t(rootIndex - 1)];
            // The root is the document's element.
            if (root->type != GUMBO_NODE_ELEMENT || root->parent != document)
                return nullptr;
            output->root = root;
        }
        return output;
    }

private:
    // The place the answer gives, checked to lie in the request's text.
    bool span(GumboStringPiece &piece) {
        piece = {nullptr, 0};
        const uint64_t at = m_in.varint();
        if (at == 0)
            return m_in.ok();
        const uint64_t length = m_in.varint();
        const uint64_t size = m_request.utf8.size();
        // Written as a subtraction, so that no sum can overflow. In a text of 10 bytes, place 8 is
        // offset 7: length 3 fits exactly, 4 is refused.
        if (!m_in.ok() || at - 1 > size || length > size - (at - 1))
            return false;
        piece = {m_request.utf8.data() + (at - 1), size_t(length)};
        return true;
    }
    bool offset(unsigned &out) {
        const uint64_t at = m_in.varint();
        // An offset equal to the size is allowed: it is the end of the text.
        if (!m_in.ok() || at > m_request.utf8.size())
            return false;
        out = unsigned(at);
        return true;
    }
    // A string of the answer, kept with its terminating NUL.
    const char *string(std::string_view bytes) {
        // Copied into the arena because Gumbo's strings end in a NUL, which neither the answer nor
        // the source text has at that point.
        auto *copy = static_cast<char *>(m_arena.take(bytes.size() + 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        copy[bytes.size()] = 0;
        return copy;
    }
    // A count, and room for that many pointers in `vector`: each thing counted takes bytes of the
    // answer, so a count larger than what is left of it is none the worker could have sent.
    bool counted(GumboVector &vector, size_t leastBytesEach) {
        const uint64_t count = m_in.varint();
        // Bounds the allocation by the bytes that really arrived: with 12 left and at least 4 for
        // each child, a count above 3 is refused before any room is made for it.
        if (!m_in.ok() || count > m_in.left() / leastBytesEach)
            return false;
        const size_t room = std::max<size_t>(1, size_t(count)) * sizeof(void *);
        vector.data = static_cast<void **>(m_arena.take(room));
        // Null slots until the caller fills them.
        std::memset(static_cast<void *>(vector.data), 0, room);
        vector.length = vector.capacity = unsigned(count);
        return true;
    }

    // One node, its children's room made but not filled. `depth` is its level below the root's
    // parent (-1 for the document).
    GumboNode *node(GumboNode *parent, unsigned index, int depth) {
        const uint8_t type = m_in.byte();
        const uint64_t flags = m_in.varint();
        // Checked before the casts below, so that neither enum gets a value outside its range.
        if (!m_in.ok() || type > GUMBO_NODE_TEMPLATE || flags >= (uint64_t(1) << 11))
            return nullptr;
        auto *n = static_cast<GumboNode *>(m_arena.take(sizeof(GumboNode)));
        std::memset(static_cast<void *>(n), 0, sizeof(GumboNode));
        n->type = GumboNodeType(type);
        n->parent = parent;
        n->index_within_parent = index;
        n->parse_flags = GumboParseFlags(flags);
        // The document is the one node without a parent, and stands nowhere else; the test after
        // this branch refuses any other node without one.
        if (type == GUMBO_NODE_DOCUMENT) {
            if (parent)
                return nullptr;
            GumboDocument &d = n->v.document;
            d.has_doctype = m_in.byte() != 0;
            const uint8_t quirks = m_in.byte();
            if (!m_in.ok() || quirks > GUMBO_DOCTYPE_LIMITED_QUIRKS)
                return nullptr;
            d.doc_type_quirks_mode = GumboQuirksModeEnum(quirks);
            // The doctype's strings do not travel. Empty ones stand in, so code that reads them as
            // C strings meets no null.
            d.name = d.public_identifier = d.system_identifier = "";
            return counted(d.children, 4) ? n : nullptr;
        }
        if (!parent)
            return nullptr;
        if (type == GUMBO_NODE_ELEMENT || type == GUMBO_NODE_TEMPLATE) {
            // Nothing the worker sends nests past the bound it was asked to hold (the document's
            // own element stands at level 0).
            if (m_request.holdDepth > 0 && depth > m_request.holdDepth)
                return nullptr;
            GumboElement &e = n->v.element;
            const uint64_t tag = m_in.varint();
            const uint8_t ns = m_in.byte();
            if (!m_in.ok() || tag >= GUMBO_TAG_LAST || ns > GUMBO_NAMESPACE_MATHML)
                return nullptr;
            e.tag = GumboTag(tag);
            e.tag_namespace = GumboNamespaceEnum(ns);
            // `||` runs from left to right, so the fields are read in the order writeNode sent
            // them.
            if (!span(e.original_tag) || !span(e.original_end_tag) || !offset(e.start_pos.offset) ||
                !offset(e.end_pos.offset))
                return nullptr;
            // An attribute takes at least three bytes: its namespace and the lengths of its name
            // and value.
            if (!counted(e.attributes, 3))
                return nullptr;
            for (unsigned i = 0; i < e.attributes.length; ++i) {
                auto *a = static_cast<GumboAttribute *>(m_arena.take(sizeof(GumboAttribute)));
                std::memset(static_cast<void *>(a), 0, sizeof(GumboAttribute));
                const uint8_t attrNs = m_in.byte();
                const std::string_view name = m_in.bytes();
                const std::string_view value = m_in.bytes();
                if (!m_in.ok() || attrNs > GUMBO_ATTR_NAMESPACE_XMLNS)
                    return nullptr;
                a->attr_namespace = GumboAttributeNamespaceEnum(attrNs);
                a->name = string(name);
                a->value = string(value);
                e.attributes.data[i] = a;
            }
            return counted(e.children, 4) ? n : nullptr;
        }
        GumboText &t = n->v.text;
        // After a failed read this is 0 as well; span() then finds the reader failed and the node
        // is refused.
        const uint64_t own = m_in.varint();
        std::string_view text;
        if (own > 0) {
            if (!m_in.ok() || own - 1 > m_in.left())
                return nullptr;
            text = m_in.raw(size_t(own - 1));
        }
        if (!span(t.original_text) || !offset(t.start_pos.offset))
            return nullptr;
        if (own == 0) {
            // As written: the text is the place's bytes, which the worker must have named.
            if (!t.original_text.data)
                return nullptr;
            // These bytes lie in the request's text, as span() has checked.
            text = std::string_view(t.original_text.data, t.original_text.length);
        }
        t.text = string(text);
        return n;
    }

    Reader &m_in;
    const Request &m_request;
    HNodeArena &m_arena;
};

} // namespace

double cpuLimitSeconds(const std::vector<Request> &requests) {
    double total = 0;
    // Twice the budget and a little more, so the parse's own clock ends it before the system ends
    // the worker. Budgets of 0.1 s and infinity give 0.4 + 60 = 60.4 s for the whole batch.
    for (const Request &request : requests)
        total += std::isfinite(request.budgetSeconds) ? 2 * request.budgetSeconds + 0.2 : kUnbudgetedSeconds;
    return total;
}

std::string encodeRequests(const std::vector<Request> &requests, double cpuLimit) {
    size_t size = 32;
    // 32 bytes cover the largest head of a request: 1 + 1 + 5 + 5 + 8 + 10 = 30. The string
    // therefore does not grow while it is filled.
    for (const Request &request : requests)
        size += request.utf8.size() + 32;
    std::string out;
    out.reserve(size);
    Writer w(out);
    w.u32(kRequestMagic);
    w.f64(cpuLimit);
    w.varint(requests.size());
    for (const Request &request : requests) {
        w.byte(uint8_t(request.reading));
        w.byte(request.document ? 1 : 0);
        // Through uint32_t first, so that a negative number is not widened to 64 set bits;
        // decodeRequests refuses it as past the last tag.
        w.varint(uint64_t(uint32_t(request.context)));
        // A negative depth is sent as 0, which means "do not hold".
        w.varint(uint64_t(uint32_t(std::max(0, request.holdDepth))));
        w.f64(request.budgetSeconds);
        w.bytes(request.utf8);
    }
    return out;
}

// On false, `requests` may already hold the ones read before the bad one, so callers use it only
// on true.
bool decodeRequests(std::string_view payload, std::vector<Request> &requests, double &cpuLimit) {
    Reader in(payload);
    requests.clear();
    if (in.u32() != kRequestMagic)
        return false;
    cpuLimit = in.f64();
    const uint64_t count = in.varint();
    // A request takes at least 12 bytes, which keeps the count within what arrived. `!(cpuLimit >=
    // 0)` also refuses a NaN, which `cpuLimit < 0` would let through.
    if (!in.ok() || count > in.left() / 12 || !(cpuLimit >= 0))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        Request request;
        const uint8_t reading = in.byte();
        const uint8_t document = in.byte();
        const uint64_t context = in.varint();
        const uint64_t hold = in.varint();
        request.budgetSeconds = in.f64();
        request.utf8 = in.bytes();
        // All the raw numbers are checked before any becomes an enum or a bool of the request. The
        // budget may be infinite but not NaN or negative.
        if (!in.ok() || reading > uint8_t(Reading::text) || document > 1 || context >= GUMBO_TAG_LAST ||
            hold > 1000000 || !(request.budgetSeconds >= 0))
            return false;
        request.reading = Reading(reading);
        request.document = document != 0;
        request.context = int32_t(context);
        request.holdDepth = int32_t(hold);
        requests.push_back(request);
    }
    // Bytes left over mean the two sides disagree on the format, so the whole payload is refused.
    return in.atEnd();
}

// Answers stand in the order of their requests, and that position is all that ties one to the
// other. Each request has its own arena and budget, so one past its budget does not stop the next.
std::string answerRequests(const std::vector<Request> &requests) {
    std::string out;
    Writer w(out);
    w.u32(kAnswerMagic);
    w.varint(requests.size());
    for (const Request &request : requests)
        w.bytes(answerOne(request));
    return out;
}

// The answers are views into `payload`, which has to outlive them.
bool splitAnswers(std::string_view payload, size_t expected, std::vector<std::string_view> &answers) {
    Reader in(payload);
    answers.clear();
    // The mark is read before the count. With `expected` 0 a failed read would match, which is why
    // ok() is asked too.
    if (in.u32() != kAnswerMagic || in.varint() != expected || !in.ok())
        return false;
    for (size_t i = 0; i < expected; ++i) {
        answers.push_back(in.bytes());
        if (!in.ok())
            return false;
    }
    return in.atEnd();
}

// `request` has to be the one this answer was made for: the bytes do not say whether a text or a
// tree follows, and a tree's places count from that request's text. The outcome is set only when
// the answer was read to its end; every earlier return leaves it as TreeAnswer starts it.
TreeAnswer readAnswer(std::string_view answer, const Request &request, HNodeArena &arena) {
    TreeAnswer out;
    Reader in(answer);
    const uint8_t status = in.byte();
    if (!in.ok())
        return out;
    if (status == kOverBudget) {
        if (in.atEnd())
            out.outcome = Outcome::overBudget;
        return out;
    }
    if (status != kTree)
        return out;
    const uint8_t held = in.byte();
    if (!in.ok() || held > 1)
        return out;
    out.held = held != 0;
    if (request.reading == Reading::text) {
        const std::string_view text = in.bytes();
        if (!in.ok() || !in.atEnd())
            return out;
        out.text.assign(text);
        out.outcome = Outcome::tree;
        return out;
    }
    TreeReader reader(in, request, arena);
    GumboOutput *output = reader.read();
    // A tree followed by more bytes is refused as well, though read() itself succeeded.
    if (!output || !in.ok() || !in.atEnd())
        return out;
    out.output = output;
    out.outcome = Outcome::tree;
    return out;
}

// Runs in the calling process, held by the request's budget alone. The tree is Gumbo's own, in
// `arena`, with nothing encoded or checked again.
TreeAnswer parseHere(const Request &request, HNodeArena &arena) {
    TreeAnswer out;
    GumboOutput *output = parseRequest(request, arena, out.held);
    if (!output) {
        out.outcome = Outcome::overBudget;
        return out;
    }
    out.outcome = Outcome::tree;
    if (request.reading == Reading::text)
        out.text = bodyText(output);
    else
        out.output = output;
    return out;
}

} // namespace parsewire

// `root` has to be an element and counts as level 0. With maxDepth 2 and root > div > p > b, the p
// stands at 2 and has an element child, so its content becomes text and the b's words stay. A tree
// within the bound is left untouched and gives false.
bool holdHtmlNesting(GumboNode *root, int maxDepth, HNodeArena &memory) {
    using parsewire::elementNode;
    bool changed = false;
    std::vector<std::pair<GumboNode *, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const GumboVector &children = node->v.element.children;
        bool deeper = false;
        for (unsigned i = 0; i < children.length; ++i) {
            auto *child = static_cast<GumboNode *>(children.data[i]);
            if (!elementNode(child))
                continue;
            // Tested before the push, and the depth is the same for all children, so a node about
            // to be flattened has none of them queued: `pending` keeps no element that
            // replaceWithText cuts off.
            if (depth >= maxDepth) {
                deeper = true;
                break;
            }
            pending.push_back({child, depth + 1});
        }
        if (deeper) {
            parsewire::replaceWithText(node, memory);
            changed = true;
        }
    }
    return changed;
}

} // namespace zidurez
