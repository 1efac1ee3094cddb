/*
 * Builds small document trees for editing tests and prints tables back as one line of text. The
 * short methods of Build end in BlockNode factories that draw ids from one counter, and doc()
 * wraps the finished blocks with that same counter. tableText() goes the other way, so a test can
 * compare a table after an edit with a short string.
 */
#pragma once

#include "app/editor/native/engine/structure_ops.h"

#include <initializer_list>

namespace zidurez::test {

// Small builders for editing tests. Every block takes its id from the fixture's own counter.
struct Build {
    // Passed by reference into the factories and into the edits under test, so blocks made by an
    // edit continue the numbering of the blocks built here.
    BlockIdCounter ids{1000};

    InlinePtr t(const QString &text, const Marks &marks = {}) { return TextInline::make(text, marks); }
    InlinePtr mention(const QString &label = QStringLiteral("M")) {
        return MentionInline::make(QStringLiteral("m1"), label, QStringLiteral("task"));
    }
    // An empty text gives a paragraph without inlines, not one with an empty text node. A call
    // without arguments lands here, as the other overload has no default.
    BlockPtr p(const QString &text = {}) { return BlockNode::paragraph(ids, text.isEmpty() ? Inlines{} : Inlines{t(text)}); }
    BlockPtr p(const Inlines &inlines) { return BlockNode::paragraph(ids, inlines); }
    BlockPtr h(qint64 level, const QString &text) { return BlockNode::heading(ids, level, {t(text)}); }
    BlockPtr code(const QString &text) { return BlockNode::code(ids, text); }
    BlockPtr rule() { return BlockNode::rule(ids); }
    // Takes the children before the attributes, the reverse of BlockNode::make.
    BlockPtr node(BlockType type, const Blocks &children, const BlockAttrs &attrs = {}) {
        return BlockNode::make(ids, type, attrs, children);
    }
    BlockPtr li(const QString &text) { return node(BlockType::listItem, {p(text)}); }
    BlockPtr ti(const QString &text, const QString &state = QStringLiteral("pending")) {
        return node(BlockType::taskItem, {p(text)}, {{QStringLiteral("state"), state}});
    }
    BlockPtr ul(const Blocks &items, const BlockAttrs &attrs = {}) { return node(BlockType::bulletList, items, attrs); }
    BlockPtr ol(const Blocks &items, const BlockAttrs &attrs = {}) { return node(BlockType::orderedList, items, attrs); }
    BlockPtr tl(const Blocks &items) { return node(BlockType::taskList, items); }
    BlockPtr quote(const Blocks &children) { return node(BlockType::blockquote, children); }

    // A cell: its text, then colspan and rowspan; "H:" before the text makes a header cell.
    struct Cell {
        QString text;
        qint64 colspan = 1;
        qint64 rowspan = 1;
    };
    BlockPtr cell(const Cell &c) {
        // "H:Name" becomes a header cell whose paragraph reads "Name"; mid(2) drops the two marker
        // characters.
        const bool header = c.text.startsWith(QLatin1String("H:"));
        BlockAttrs attrs;
        // A span of 1 is left out of the attributes, so a plain cell has none.
        if (c.colspan != 1)
            attrs.set(QStringLiteral("colspan"), c.colspan);
        if (c.rowspan != 1)
            attrs.set(QStringLiteral("rowspan"), c.rowspan);
        return node(header ? BlockType::tableHeader : BlockType::tableCell, {p(header ? c.text.mid(2) : c.text)}, attrs);
    }
    BlockPtr table(const QList<QList<Cell>> &rows) {
        Blocks out;
        for (const auto &row : rows) {
            Blocks cells;
            for (const Cell &c : row)
                cells.append(cell(c));
            out.append(node(BlockType::tableRow, cells));
        }
        return node(BlockType::table, out);
    }
    EditorDocument doc(const Blocks &blocks) { return EditorDocument(ids, blocks); }
};

// The texts of a table's cells, row by row ("a b | c d"), with "*" after a header cell.
inline QString tableText(const BlockNode &table) {
    QStringList rows;
    for (const BlockPtr &row : table.children()) {
        QStringList cells;
        for (const BlockPtr &c : row->children()) {
            QString s = c->plainText();
            // An empty cell prints as "_"; without it, joining with spaces would hide the cell.
            if (s.isEmpty())
                s = QStringLiteral("_");
            if (c->type() == BlockType::tableHeader)
                s += QLatin1Char('*');
            // The column span comes first, after the star: a header "a" two columns wide prints as
            // "a*(2x1)".
            if (c->colspan() != 1 || c->rowspan() != 1)
                s += QStringLiteral("(%1x%2)").arg(c->colspan()).arg(c->rowspan());
            cells << s;
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

} // namespace zidurez::test
