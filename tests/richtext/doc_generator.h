/*
 * Draws random editor documents and random damaged markup from one seeded generator. document()
 * builds the top-level blocks through block(), which calls content() for quotes, list items and
 * table cells; content() may call block() again one depth further down, while inlines() and
 * marks() fill in the text. htmlish() stands apart: it strings tokens together, draws raw code
 * units or edits a text handed in. Both draw from m_rng, so what a call returns depends on the
 * seed and on the calls made before it.
 */
#pragma once

// Builds random documents in the canonical form the reader gives back (what reading the
// writer's output yields), and random HTML-like text for the bounded fuzz run.

#include "app/editor/native/codec/opaque.h"
#include "app/editor/native/model/doc_model.h"

#include <QRandomGenerator>
#include <QStringList>

namespace zidurez::testing {

class DocGenerator {
public:
    DocGenerator(BlockIdCounter &ids, quint32 seed) : m_ids(ids), m_rng(seed) {}

    EditorDocument document() {
        Blocks blocks;
        // The upper bound is left out, so this gives 1 to 5 blocks and the list is not empty.
        const int n = int(m_rng.bounded(1, 6));
        for (int i = 0; i < n; ++i)
            blocks.append(block(0));
        return EditorDocument(m_ids, blocks);
    }

    // Text that looks like stored rich text more often than not, damaged in random ways.
    QString htmlish(const QString &seedHtml) {
        static const QStringList tokens = {
            "<p>", "</p>", "<b>", "</b>", "<strong>", "</strong>", "<em>", "</em>", "<code>", "</code>", "<pre>", "</pre>",
            "<ul>", "</ul>", "<ol start=\"3\">", "</ol>", "<li>", "</li>", "<table>", "</table>", "<tbody>", "</tbody>",
            "<tr>", "</tr>", "<td colspan=\"2\" colwidth=\"5,x\">", "<td rowspan=\"99999999999\">", "</td>", "<th>",
            "<colgroup><col width=\"7\">", "</colgroup>", "<div>", "</div>", "<div class=a>", "<span style=\"color:red\">",
            "</span>", "<span class=\"mention-chip\" data-id=\"1\" data-label=\"L\">", "<a href=\"https://x\">", "</a>",
            "<a href=\"javascript:x\">", "<br>", "<hr>", "<!--c-->", "<!--", "-->", "<!DOCTYPE x>", "&amp;", "&nbsp;",
            "&#0;", "&#x1F600;", "&bogus;", "&", "<", ">", "\"", "'", "\r", "\n", "\n  ", " ", "\t", "x", "ñ",
            QString::fromUtf8("\xF0\x9F\x98\x80"), "<ul data-type=\"taskList\">", "<li data-type=\"taskItem\" data-checked=\"\">",
            "<label><input type=\"checkbox\"><span></span></label>", "<p data-indent=\"123456789012345678901\">", "<svg><g>",
            "</svg>", "<template>", "<select><option>", "<textarea>", "</textarea>", "<script>", "</script>", "<h4>",
            "<font>", "<table><tr><td>", "<math>", "<plaintext>"};
        QString out;
        // Four draws for three branches: 2 and 3 both land in default, so about half of the
        // results are edits of seedHtml.
        switch (m_rng.bounded(4)) {
        case 0: { // tokens
            const int n = int(m_rng.bounded(1, 60));
            for (int i = 0; i < n; ++i)
                out += tokens[int(m_rng.bounded(tokens.size()))];
            break;
        }
        case 1: { // raw code units
            const int n = int(m_rng.bounded(0, 80));
            // The bound is drawn anew for each unit: half the time ASCII, otherwise the whole
            // 16-bit range, so NUL and lone surrogates can turn up. With n at 0 the text is empty.
            for (int i = 0; i < n; ++i)
                out += QChar(char16_t(m_rng.bounded(m_rng.bounded(2) ? 0x80 : 0x10000)));
            break;
        }
        default: { // a real document with splices
            out = seedHtml;
            const int edits = int(m_rng.bounded(1, 6));
            // A removal can empty the text. The loop then stops, so bounded(out.size()) below is
            // given at least 1; an empty seedHtml comes back empty.
            for (int i = 0; i < edits && !out.isEmpty(); ++i) {
                // The size itself is a valid position: an insertion there appends, and a removal
                // there takes nothing.
                const int at = int(m_rng.bounded(out.size() + 1));
                switch (m_rng.bounded(3)) {
                case 0: out.insert(at, tokens[int(m_rng.bounded(tokens.size()))]); break;
                case 1: out.remove(at, int(m_rng.bounded(1, 8))); break;
                // Copies up to 29 characters from a random place to at, cut short by the end of
                // the text. On "abcd", start 0, length 2 and at 3 give "abcabd".
                default: out.insert(at, out.mid(int(m_rng.bounded(out.size())), int(m_rng.bounded(1, 30)))); break;
                }
            }
        }
        }
        return out;
    }

private:
    // Held by reference, so the counter must outlive the generator. A test can hand the same
    // counter to the decoder.
    BlockIdCounter &m_ids;
    QRandomGenerator m_rng;

    int pick(int n) { return int(m_rng.bounded(n)); }
    // hi is left out: pick(1, 4) gives 1, 2 or 3.
    int pick(int lo, int hi) { return int(m_rng.bounded(lo, hi)); }
    // pick(100) gives 0 to 99, so chance(20) holds for the 20 values 0 to 19.
    bool chance(int percent) { return pick(100) < percent; }

    QString word() {
        // A hex escape takes in the hex digits that follow it, so two of these literals are split
        // where the next letter lies between a and f. Unsplit, the first a of "ana" would become
        // part of the escape before it.
        static const QStringList words = {"alpha", "beta", "a&b", "x<y", "\"q\"", "it's", QString::fromUtf8("ma\xC3\xB1" "ana"),
                                          QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                          QString::fromUtf8("no\xC2\xA0" "break"), "1", "2"};
        return words[pick(words.size())];
    }

    Marks marks() {
        // 60% of the calls give no marks and 6% (15% of the remaining 40%) give code alone. The
        // rest draw each mark independently, in a fixed order and at most once, so even that path
        // can end with an empty list.
        Marks m;
        if (chance(60))
            return m;
        if (chance(15))
            return {Mark(MarkType::code)}; // code never combines with another mark in stable text
        if (chance(40))
            m.append(Mark(MarkType::bold));
        if (chance(40))
            m.append(Mark(MarkType::italic));
        if (chance(20))
            m.append(Mark(MarkType::underline));
        if (chance(20))
            m.append(Mark(MarkType::strike));
        if (chance(20))
            m.append(Mark::color(QStringList{"red", "rgb(1, 2, 3)", "rgba(0, 0, 255, 0.5)", "var(--x)"}[pick(4)]));
        if (chance(20))
            m.append(Mark::link(QStringList{"https://example.com/a?b=1&c=2", "#top", "mailto:a@b.c"}[pick(3)]));
        return m;
    }

    InlinePtr mention() {
        // A status is drawn just for the task kind, with "odd" as a value beside the ordinary
        // ones; the group and document kinds pass nullopt for both optional values.
        switch (pick(3)) {
        case 0:
            return MentionInline::make("t" + QString::number(pick(100)), word(), "task",
                                       QStringList{"pending", "in_progress", "completed", "odd"}[pick(4)],
                                       chance(50) ? std::optional<QString>(word()) : std::nullopt, "@", marks());
        case 1: return MentionInline::make("g1", word(), "group", std::nullopt, std::nullopt, "@", marks());
        default: return MentionInline::make("d1", word(), "document", std::nullopt, std::nullopt, "@", marks());
        }
    }

    // Words joined by single spaces; breaks and chips between them. Nothing leading or trailing
    // that the reader would trim.
    Inlines inlines() {
        Inlines out;
        // 0 to 5 pieces. Of the ten kinds, 3 to 9 are text, so about 70% of the pieces are words.
        const int n = pick(6);
        bool hasText = false;
        for (int i = 0; i < n; ++i) {
            // The last piece, if it is a word, gets no space after it, so the inlines do not end
            // in a blank.
            const bool last = i == n - 1;
            const int kind = pick(10);
            if (kind == 0) {
                out.append(HardBreakInline::make(marks()));
            } else if (kind == 1) {
                out.append(mention());
            } else if (kind == 2) {
                out.append(opaqueInline(QStringList{"<sup>1</sup>", "<!--n-->", "<kbd>k</kbd>"}[pick(3)], marks()));
            } else {
                out.append(TextInline::make(word() + (last ? QString() : QStringLiteral(" ")), marks()));
                hasText = true;
            }
        }
        // A run of unmarked chips alone would read back as opaque blocks.
        if (!hasText && !out.isEmpty())
            out.append(TextInline::make("end"));
        // The result is either empty, which makes an empty paragraph or heading, or holds at least
        // one text.
        return out;
    }

    BlockAttrs indent() {
        BlockAttrs a;
        if (chance(20))
            a.set("indent", qint64(pick(6)));
        return a;
    }

    BlockPtr paragraph() { return BlockNode::make(m_ids, BlockType::paragraph, indent(), {}, inlines()); }

    Blocks content(int depth) {
        // The leading paragraph means that a quote, list item or cell built from this has at least
        // one child, and that its first child is a text block.
        Blocks out{paragraph()};
        if (depth < 3 && chance(30))
            out.append(block(depth + 1));
        return out;
    }

    BlockPtr block(int depth) {
        // At depth 3 the draw is limited to paragraphs and headings, which call neither content()
        // nor block(), so the recursion ends there. Above that, 0, 1 and 10 all give a paragraph,
        // or 3 draws in 11.
        switch (depth < 3 ? pick(11) : pick(3)) {
        case 0:
        case 1: return paragraph();
        case 2: {
            BlockAttrs a = indent();
            // Levels 1 to 3. A fourth-level heading appears in case 9 instead, as an opaque block.
            a.set("level", qint64(pick(1, 4)));
            return BlockNode::make(m_ids, BlockType::heading, a, {}, inlines());
        }
        case 3: {
            BlockAttrs a = indent();
            if (chance(50))
                a.set("language", QStringLiteral("sql"));
            // Lone, leading and trailing newlines and indentation must all survive the round trip.
            // The empty text becomes a block without inlines, not one with an empty text node.
            const QString text = QStringList{"", "select 1;\n  from x", "\n", "a < b && c", "\n\n  x\n"}[pick(5)];
            return BlockNode::make(m_ids, BlockType::codeBlock, a, {}, text.isEmpty() ? Inlines{} : Inlines{TextInline::make(text)});
        }
        case 4: return BlockNode::make(m_ids, BlockType::horizontalRule, indent());
        case 5: return BlockNode::make(m_ids, BlockType::blockquote, indent(), content(depth));
        case 6:
        case 7: {
            const BlockType type = QList<BlockType>{BlockType::bulletList, BlockType::orderedList, BlockType::taskList}[pick(3)];
            BlockAttrs a = indent();
            // Starts run from -3 to 29, so zero and negative numbers are covered too.
            if (type == BlockType::orderedList && chance(50))
                a.set("start", qint64(pick(-3, 30)));
            Blocks items;
            const int n = pick(1, 4);
            for (int i = 0; i < n; ++i) {
                BlockAttrs ia;
                if (type == BlockType::taskList)
                    ia.set("state", QStringList{"pending", "in_progress", "completed", "cancelled"}[pick(4)]);
                items.append(BlockNode::make(m_ids, type == BlockType::taskList ? BlockType::taskItem : BlockType::listItem, ia,
                                             content(depth)));
            }
            return BlockNode::make(m_ids, type, a, items);
        }
        case 8: {
            Blocks rows;
            const int cols = pick(1, 4);
            const int nrows = pick(1, 4);
            for (int r = 0; r < nrows; ++r) {
                Blocks cells;
                for (int c = 0; c < cols; ++c) {
                    BlockAttrs ca;
                    // Spans are drawn cell by cell, without laying out a grid, so a rowspan of 3
                    // can occur in a table of one row. A drawn span may also be 1, which is then
                    // stored explicitly.
                    if (chance(20))
                        ca.set("colspan", qint64(pick(1, 4)));
                    if (chance(20))
                        ca.set("rowspan", qint64(pick(1, 4)));
                    // Two widths are stored whatever the colspan is, and either may be 0.
                    if (chance(40))
                        ca.set("colwidth", QList<qint64>{qint64(pick(0, 300)), qint64(pick(0, 300))});
                    cells.append(BlockNode::make(m_ids, chance(30) ? BlockType::tableHeader : BlockType::tableCell, ca, content(depth)));
                }
                rows.append(BlockNode::make(m_ids, BlockType::tableRow, {}, cells));
            }
            return BlockNode::make(m_ids, BlockType::table, indent(), rows);
        }
        case 9: return opaqueBlock(m_ids, QStringList{"<!-- note -->", "<h4>four</h4>", "<figure>f</figure>"}[pick(3)]);
        default: return paragraph();
        }
    }
};

} // namespace zidurez::testing
