#include "app/editor/native/codec/tiptap_html_codec.h"

#include "app/core/errors.h"
#include "app/editor/native/codec/css_color.h"
#include "app/editor/native/codec/html_reader.h"
#include "app/editor/native/codec/html_writer.h"

#include <new>

namespace zidurez {

std::optional<QString> CodecDecodeResult::html() const {
    if (!blockHtml)
        return std::nullopt;
    return blockHtml->join(QString());
}

namespace {

QString errorTypeName(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &) {
        return QStringLiteral("FormatError");
    } catch (const ArgumentError &) {
        return QStringLiteral("ArgumentError");
    } catch (const StateError &) {
        return QStringLiteral("StateError");
    } catch (const std::bad_alloc &) {
        return QStringLiteral("OutOfMemoryError");
    } catch (const std::exception &) {
        return QStringLiteral("Exception");
    } catch (...) {
        return QStringLiteral("UnknownError");
    }
}

// ---- what the writer may change without changing the content -----------------------------------
//
// The writer gives colours one written form ("#abc" is written "rgb(170, 187, 204)") and the
// reader collapses white space outside code. A block read back from its written form may differ
// from the block it was written from in these ways only; the forms below erase exactly those
// differences so that what is left to compare is content.

Mark writtenMark(const Mark &mark) {
    if (mark.type() != MarkType::textStyle)
        return mark;
    MarkAttrs attrs = mark.attrs();
    bool changed = false;
    for (auto &[name, value] : attrs) {
        if (name != QLatin1String("color"))
            continue;
        if (const auto written = cssColorForStyle(value); written && *written != value) {
            value = *written;
            changed = true;
        }
    }
    return changed ? Mark(mark.type(), attrs) : mark;
}

const TextInline *codecAsText(const InlinePtr &in) {
    return in && in->kind() == InlineKind::text ? static_cast<const TextInline *>(in.get()) : nullptr;
}

Inlines writtenInlines(const Inlines &list, bool code) {
    Inlines out;
    out.reserve(list.size());
    for (const InlinePtr &in : list) {
        Marks marks;
        bool marksChanged = false;
        for (const Mark &m : in->marks()) {
            marks.append(writtenMark(m));
            marksChanged = marksChanged || marks.last() != m;
        }
        InlinePtr next = marksChanged ? in->withMarks(marks) : in;
        if (const TextInline *text = codecAsText(next); text && !code) {
            QString t = collapseHtmlSpaces(text->text());
            // A space at the start of a block, after a line break or after a space is dropped.
            if (t.startsWith(QLatin1Char(' '))) {
                const TextInline *before = out.isEmpty() ? nullptr : codecAsText(out.last());
                if (out.isEmpty() || out.last()->kind() == InlineKind::hardBreak ||
                    (before && before->text().endsWith(QLatin1Char(' '))))
                    t.remove(0, 1);
            }
            if (t.isEmpty())
                continue;
            if (t != text->text())
                next = text->withText(t);
        }
        out.append(next);
    }
    // So is a space at the end of the block.
    if (const TextInline *last = out.isEmpty() ? nullptr : codecAsText(out.last()); last && !code) {
        QString t = last->text();
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        if (t.isEmpty())
            out.removeLast();
        else if (t != last->text())
            out.last() = last->withText(t);
    }
    return mergeInlines(out);
}

BlockPtr writtenBlock(BlockIdCounter &ids, const BlockPtr &block) {
    BlockNode::Parts parts;
    Blocks children;
    children.reserve(block->children().size());
    for (const BlockPtr &child : block->children())
        children.append(writtenBlock(ids, child));
    parts.children = children;
    parts.inlines = writtenInlines(block->inlines(), block->type() == BlockType::codeBlock);
    return block->copyWith(ids, parts);
}

QString encodeBlocks(const Blocks &blocks) {
    QString out;
    for (const BlockPtr &block : blocks)
        out += encodeBlock(*block);
    return out;
}

} // namespace

CodecDecodeResult TiptapHtmlCodec::decode(BlockIdCounter &ids, const QString &html) const {
    HtmlReader reader = HtmlReader::strict(html, ids);
    std::optional<EditorDocument> document;
    try {
        document = reader.read();
    } catch (...) {
        CodecDecodeResult failed{{EditorDocument::empty(ids), {QStringLiteral("codec:error:") + errorTypeName(std::current_exception())}}, std::nullopt};
        return failed;
    }
    QStringList blockHtml;
    blockHtml.reserve(document->blocks().size());
    QString check;
    Blocks checked;
    for (const BlockPtr &block : document->blocks()) {
        const QString written = encodeBlock(*block);
        // A block read from exactly its written form (by the fast parser, or by the fallback parser
        // building it as written) is known to read back to itself: it was just read from that
        // very text.
        // (So is an empty paragraph: its written form reads as one wherever it stands.)
        if (!reader.readFrom(*block, written) && written != QLatin1String("<p></p>")) {
            check += written;
            checked.append(block);
        }
        blockHtml.append(written);
    }
    QStringList issues;
    // The system's parser could not read the text safely: it is shown as the text it is, whole,
    // and never written.
    if (reader.unreadable()) {
        issues << QStringLiteral("parser:unreadable");
        return CodecDecodeResult{{*document, issues}, blockHtml};
    }
    // What was nested too deep lost its structure: saving it would write the loss back. Such a
    // document is for reading only, so whether its written form reads back needs no reading.
    if (reader.flattened())
        issues << QStringLiteral("depth:flattened");
    if (reader.unkeepable() || (!reader.flattened() && !check.isEmpty() && !stable(ids, check, checked)))
        issues << QStringLiteral("roundtrip:semantic-difference");
    return CodecDecodeResult{{*document, issues}, blockHtml};
}

bool TiptapHtmlCodec::stable(BlockIdCounter &ids, const QString &text, const Blocks &expected) {
    // Two things must hold. The written form must read back to the content it was written from,
    // up to the writer's own normalisations: otherwise the first save would silently change the
    // document. And the written form must be settled: read and written again, it must keep its
    // content, so that saving twice never drifts.
    try {
        HtmlReader reader = HtmlReader::strictContentOnly(text, ids);
        const EditorDocument again = reader.read();
        // Written deeper than it was read (a task item's content sits a level further down), past
        // the nesting bound: read back, it would be read-only, however alike its content looks.
        if (reader.flattened() || again.blocks().size() != expected.size())
            return false;
        bool exact = true;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const BlockPtr &read = again.blocks()[i];
            if (read->sameContent(*expected[i]))
                continue;
            exact = false;
            if (!writtenBlock(ids, read)->sameContent(*writtenBlock(ids, expected[i])))
                return false;
        }
        // `text` is the written form of `expected`: when it reads back to exactly those blocks,
        // writing them again gives `text` again, so it is settled without writing it.
        if (exact)
            return true;
        const QString rewritten = encodeBlocks(again.blocks());
        if (rewritten == text)
            return true;
        return HtmlReader::strictContentOnly(rewritten, ids).read().sameContent(again);
    } catch (...) {
        return false;
    }
}

} // namespace zidurez
