#pragma once

#include "app/editor/native/model/doc_model.h"

#include <optional>

namespace zidurez {

// Pure operations on the inlines of one text block. Offsets count a UTF-16 code unit of text as
// one and every mention, opaque inline and hard break as one; out-of-range offsets are clamped.

qint64 inlinesLength(const Inlines &inlines);
// The text the block's field shows: U+FFFC for a chip or kept fragment, a line feed for a break.
QString inlineText(const Inlines &inlines);
// The inlines of [start, end); text inlines are cut at the ends. The whole range returns the list itself.
Inlines sliceInlines(const Inlines &inlines, qint64 start, std::optional<qint64> end = std::nullopt);
Inlines replaceInlines(const Inlines &inlines, qint64 start, qint64 end, const Inlines &replacement);
// Bold, italic, underline, strike, code and link land on text only; a colour lands on every inline.
Inlines addMark(const Inlines &inlines, qint64 start, qint64 end, const Mark &mark);
Inlines removeMark(const Inlines &inlines, qint64 start, qint64 end, MarkType type);
bool rangeHasMark(const Inlines &inlines, qint64 start, qint64 end, MarkType type);
// The marks text typed at the offset takes; a link continues only strictly inside its run.
Marks marksAt(const Inlines &inlines, qint64 offset);
// The first link around a range, or next to a caret.
std::optional<Mark> markInRange(const Inlines &inlines, qint64 start, qint64 end);
// Typed field text as inlines: line feeds become hard breaks, U+FFFC is dropped.
Inlines inlinesFromTyped(const QString &text, const Marks &marks);

struct TextDiff {
    qint64 start = 0;
    qint64 oldEnd = 0;
    QString inserted;
};

// The one changed stretch between two versions of a field's text; never splits a surrogate pair.
TextDiff diffText(const QString &oldText, const QString &newText);

inline constexpr char16_t kObjectReplacement = 0xFFFC;

} // namespace zidurez
