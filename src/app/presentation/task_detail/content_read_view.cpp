/*
 * Shows stored HTML as a read-only column of plain labels, followed by buttons for the tasks and
 * documents it mentions. The codec decodes the text into a tree of blocks, collect() flattens that
 * tree into lines, with nesting kept as leading spaces and marks, and rebuild() makes one label of
 * each line. Mentions are gathered on the same walk, so the buttons come in the order in which the
 * text first names their targets.
 */
#include "app/presentation/task_detail/content_read_view.h"

#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/ui/mv_button.h"
#include "app/ui/zidurez_palette.h"

#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// A heading of 0 means ordinary text, any other value is the heading's level. The code flag picks
// the fixed-width font.
struct Line {
    QString text;
    int heading = 0;
    bool code = false;
};

// Writes a mention as its character followed by its label and notes it by type and id, so a target
// named twice gets one entry. Labels are kept by id alone and the latest one wins. Inline kinds
// other than the three tested add nothing to the text.
QString inlineText(const Inlines &inlines, QList<QPair<QString, QString>> &references, QHash<QString, QString> &labels) {
    QString out;
    for (const InlinePtr &piece : inlines) {
        if (auto *mention = dynamic_cast<const MentionInline *>(piece.get())) {
            out += mention->suggestionChar() + mention->label();
            const QPair<QString, QString> ref{mention->mentionType(), mention->id()};
            if (!references.contains(ref)) references.append(ref);
            labels.insert(mention->id(), mention->label());
        } else if (auto *text = dynamic_cast<const TextInline *>(piece.get())) {
            out += text->text();
        } else if (dynamic_cast<const HardBreakInline *>(piece.get())) {
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Each container adds two spaces, except a table row, as its table has already done so. An item in
// a top-level list becomes "  • text", and one in a list nested inside that item "    • text".
void collect(const Blocks &blocks, const QString &indent, QList<Line> &lines,
             QList<QPair<QString, QString>> &references, QHash<QString, QString> &labels) {
    qint64 number = 1;
    for (const BlockPtr &block : blocks) {
        switch (block->type()) {
        case BlockType::bulletList:
        case BlockType::orderedList:
        case BlockType::taskList:
        case BlockType::table:
        case BlockType::tableRow:
        case BlockType::blockquote:
            collect(block->children(), block->type() == BlockType::tableRow ? indent : indent + QStringLiteral("  "),
                    lines, references, labels);
            break;
        case BlockType::listItem:
        case BlockType::taskItem:
        case BlockType::tableCell:
        case BlockType::tableHeader: {
            QList<Line> inner;
            // Collected apart, because only the first line of an item takes the mark. Its indent
            // is trimmed off and put back in front of the mark; later lines, such as those of a
            // nested list, already carry their own.
            collect(block->children(), indent, inner, references, labels);
            QString mark = QStringLiteral("• ");
            if (block->type() == BlockType::taskItem) mark = block->checked() ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
            else if (block->type() != BlockType::listItem) mark.clear();
            for (int i = 0; i < inner.size(); ++i) {
                if (i == 0) inner[i].text = indent + mark + inner[i].text.trimmed();
                lines.append(inner[i]);
            }
            ++number;
            break;
        }
        case BlockType::horizontalRule:
            lines.append({QStringLiteral("———"), 0, false});
            break;
        case BlockType::codeBlock:
            // Code keeps its text as it is, without the indent, so its own leading spaces stay
            // true.
            lines.append({block->plainText(), 0, true});
            break;
        case BlockType::heading:
            lines.append({indent + inlineText(block->inlines(), references, labels), int(block->level()), false});
            break;
        default:
            lines.append({indent + inlineText(block->inlines(), references, labels), 0, false});
            break;
        }
    }
    Q_UNUSED(number);
}

} // namespace

ContentReadView::ContentReadView(Opener opener, QWidget *parent) : QWidget(parent), m_opener(std::move(opener)) {
    setObjectName(QStringLiteral("task-native-read"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
}

void ContentReadView::setHtml(const QString &html) {
    // m_built tells a view that was never filled from one whose text happens to equal the initial
    // m_html, so the first call builds in either case.
    if (m_built && html == m_html) return;
    m_html = html;
    m_built = true;
    rebuild();
}

void ContentReadView::rebuild() {
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget. deleteLater() waits for the
        // event loop, so a link whose own press led to this rebuild is not destroyed while its
        // handler runs.
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    m_lines.clear();
    m_references.clear();
    // The codec reads whatever is stored; a text it cannot read shows as nothing rather than failing.
    BlockIdCounter ids;
    QList<Line> lines;
    QHash<QString, QString> labels;
    try {
        const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, m_html);
        collect(decoded.document.blocks(), QString(), lines, m_references, labels);
    } catch (const std::exception &) {
        lines.clear();
    }
    for (const Line &line : lines) {
        auto *label = new QLabel(line.text, this);
        // Without this QLabel would guess the format, and text that merely looks like markup would
        // be rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = line.code ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
        // Levels 1 and 2 get 22 and 18 pixels, level 3 and deeper share 16, and body text and code
        // use 14.
        font.setPixelSize(line.heading == 1 ? 22 : line.heading == 2 ? 18 : line.heading >= 3 ? 16 : 14);
        if (line.heading) font.setWeight(QFont::DemiBold);
        label->setFont(font);
        m_layout->addWidget(label);
        m_lines << line.text;
    }
    for (const auto &ref : std::as_const(m_references)) {
        // Mentions of other types already stand in the text above and get no button.
        if (ref.first != QLatin1String("task") && ref.first != QLatin1String("document")) continue;
        // The id stands in when no label was recorded for it.
        auto *link = new MvButton(QStringLiteral("↗ ") + labels.value(ref.second, ref.second), this);
        link->setObjectName(QStringLiteral("task-content-ref-") + ref.second);
        link->setVariant(MvButtonVariant::ghost);
        link->setSize(MvButtonSize::sm);
        const Opener opener = m_opener;
        const QString type = ref.first;
        const QString id = ref.second;
        // Captures copies and not the view itself, so the handler does not depend on members that
        // a later setHtml() replaces. Without an opener a press does nothing.
        link->setOnPressed([opener, type, id] {
            if (opener) opener(type, id);
        });
        m_layout->addWidget(link, 0, Qt::AlignLeft);
    }
}

} // namespace zidurez
