#pragma once

#include "app/editor/native/engine/block_text_controller.h"
#include "app/editor/native/model/doc_model.h"
#include "app/editor/native/ui/mention_card.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <functional>
#include <optional>

class QWidget;

namespace zidurez {

// The editor's widgets speak English when the widget tree's language is English, Spanish otherwise.
bool editorEnglish(const QWidget *context);
QString editorText(const QWidget *context, const char *en, const char *es);
inline QString editorText(bool english, const char *en, const char *es) {
    return QString::fromUtf8(english ? en : es);
}

// A text style of the editor: font, colour, line height and decorations.
struct EditorTextStyle {
    QString family;
    QStringList fallbacks;
    double size = 14;
    double lineHeight = 1.6;
    int weight = 400;
    bool italic = false;
    double letterSpacing = 0;
    QColor color;
    QColor background;
    bool underline = false;
    bool strike = false;
    QColor decorationColor; // invalid: the text colour

    QFont font() const;
    double lineHeightPx() const { return size * lineHeight; }
    QTextCharFormat charFormat() const;
    bool operator==(const EditorTextStyle &o) const;
    bool operator!=(const EditorTextStyle &o) const { return !(*this == o); }
};

// The look of the editor's text, derived from the application palette.
class NativeEditorTheme {
public:
    NativeEditorTheme(ZidurezPalette palette, QString fontFamily);
    static NativeEditorTheme of(const QWidget *context);

    const ZidurezPalette &palette() const { return m_palette; }
    const QString &fontFamily() const { return m_fontFamily; }
    // Same palette and font family: rows need no rebuild.
    bool sameAs(const NativeEditorTheme &o) const {
        return m_palette == o.m_palette && m_fontFamily == o.m_fontFamily;
    }

    EditorTextStyle body() const;
    EditorTextStyle heading(qint64 level) const;
    EditorTextStyle code() const;
    QColor selection() const;
    QColor line() const { return m_palette.rowLine(); }
    QColor blockSelected() const { return m_palette.accentSoft(); }

    static QStringList codeFamilies();

private:
    ZidurezPalette m_palette;
    QString m_fontFamily;
};

// The editor's own colour reader for the colour mark: hex, rgb()/rgba() with commas, and a short
// table of named colours in the editor's shades. Unreadable text gives none.
std::optional<QColor> parseEditorCssColor(const std::optional<QString> &text);

// What the host's lookup knows of a mention target now.
struct MentionTarget {
    QString title;
    std::optional<QString> status;
    std::optional<QString> detail;
};
using MentionLookup = std::function<std::optional<MentionTarget>(const QString &type, const QString &id)>;
using MentionOpener = std::function<void(const QString &type, const QString &id)>;

// An inline object drawn in a text field's slot: a mention card or the chip of kept inline HTML.
struct ChipSlot {
    qint64 offset = 0;
    InlinePtr inlineNode;
    double width = 0;
    double height = 0;
};

// A block's text as a field lays it out: the same offsets as the model (chips and hard breaks count
// one), format ranges for the marks and the composing underline, and the slots of the chips.
struct StyledText {
    QString text; // hard breaks as U+2028, chips as a spacing character
    QList<QTextLayout::FormatRange> formats;
    QList<ChipSlot> chips;
    EditorTextStyle base;
};

// Turns a block's inlines into styled text; one builder serves every block of an editor.
class SpanBuilder {
public:
    SpanBuilder(NativeEditorTheme theme, MentionLookup lookup, MentionOpener onOpenMention);

    const NativeEditorTheme &theme() const { return m_theme; }
    const MentionLookup &lookup() const { return m_lookup; }
    const MentionOpener &onOpenMention() const { return m_onOpenMention; }

    StyledText build(const BlockNode &block, const std::optional<EditorTextStyle> &base = std::nullopt,
                     TextRange composing = {}) const;
    EditorTextStyle markStyle(const EditorTextStyle &base, const Marks &marks) const;

    // The card a mention chip shows: the lookup's answer, else what the mention stored.
    MentionCardSpec mentionView(const MentionInline &mention) const;

private:
    NativeEditorTheme m_theme;
    MentionLookup m_lookup;
    MentionOpener m_onOpenMention;
};

} // namespace zidurez
