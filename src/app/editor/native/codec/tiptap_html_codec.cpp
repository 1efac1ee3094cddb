#include "app/editor/native/codec/tiptap_html_codec.h"

#include "app/core/errors.h"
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
        const auto source = reader.sourceOf(*block);
        if (!source || *source != written) {
            check += written;
            checked.append(block);
        }
        blockHtml.append(written);
    }
    QStringList issues;
    if (!check.isEmpty() && !stable(ids, check, checked))
        issues << QStringLiteral("roundtrip:semantic-difference");
    return CodecDecodeResult{{*document, issues}, blockHtml};
}

bool TiptapHtmlCodec::stable(BlockIdCounter &ids, const QString &text, const Blocks &expected) {
    // The written form must read back to the very blocks it was written from. Reading it to a
    // fixed point alone is not enough: a document whose written form reads back differently
    // would change the first time it is saved.
    try {
        const EditorDocument again = HtmlReader::strict(text, ids).read();
        if (again.blocks().size() != expected.size())
            return false;
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (!again.blocks()[i]->sameContent(*expected[i]))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace zidurez
