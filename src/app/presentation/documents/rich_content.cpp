/*
 * Turns stored HTML into widgets: text views with mention cards, and tables that scroll sideways.
 * The markup is first cleaned to a small set of tags and attributes, then cut at its top-level
 * tables, and each segment becomes a RichMarkupView or a RichTable; table cells are cut the same
 * way, which gives nested tables. Mentions pass through cleaning as marked spans, are looked up in
 * the controller's lists when a view is built, and end as single characters drawn by
 * RichMentionObject. ZidurezRichContent rebuilds its pieces when mentioned tasks change, while
 * each view follows palette changes itself.
 */
#include "app/presentation/documents/rich_content.h"

#include "app/editor/resource_editor.h"

#include "app/editor/native/codec/name_set.h"
#include "app/editor/unreadable_content_notice.h"
#include "app/editor/native/ui/mention_card.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// These go with everything inside them, text included, whereas an unknown tag leaves its text
// through cleanedText(). cleanNodes() tests this set before allowedTags(), so a tag put in both
// would be dropped.
const NameSet &droppedTags() {
    static const NameSet set{u"script", u"style", u"iframe", u"img", u"video", u"audio", u"source", u"object", u"embed",
                             u"svg", u"math", u"link", u"form", u"input", u"button", u"label"};
    return set;
}

// A tag that is in neither this set nor the dropped ones is replaced by its text and marks the
// content as lossy. A tag added here still loses its attributes until cleanAllowed() writes those
// it needs.
const NameSet &allowedTags() {
    static const NameSet set{u"p", u"br", u"h1", u"h2", u"h3", u"strong", u"b", u"em", u"i", u"s", u"del", u"u",
                             u"code", u"pre", u"blockquote", u"hr", u"ul", u"ol", u"li", u"div", u"span", u"a",
                             u"table", u"thead", u"tbody", u"tfoot", u"tr", u"th", u"td"};
    return set;
}

// These two go without setting lossy: the state of a task item is read from the li itself by
// taskGlyph(), not from a checkbox inside it.
bool silentDrop(const QString &tag) { return tag == QLatin1String("label") || tag == QLatin1String("input"); }
// Column descriptions go without a note, since the grid takes its column widths from the cells.
bool isStructureDrop(const QString &tag) { return tag == QLatin1String("colgroup") || tag == QLatin1String("col"); }

// Keeps a bad value apart from a real zero: "12px", an empty attribute or a number too large for
// int gives nullopt, where a bare toInt() would give 0.
std::optional<int> strictInt(const std::optional<QString> &value) {
    if (!value) return std::nullopt;
    bool ok = false;
    const int out = value->toInt(&ok);
    if (!ok) return std::nullopt;
    return out;
}

bool isTaskItem(const HElement &element) {
    return element.tag == QLatin1String("li") && element.attr(QStringLiteral("data-type")) == QStringLiteral("taskItem");
}

QString taskGlyph(const HElement &item) {
    QString state = item.attr(QStringLiteral("data-state")).value_or(QString());
    // data-checked counts only when data-state is missing. An item with data-state "pending" and
    // data-checked "true" therefore shows the open box, as does an item with a state not named
    // below.
    if (!item.hasAttr(QStringLiteral("data-state")))
        state = item.attr(QStringLiteral("data-checked")) == QStringLiteral("true") ? QStringLiteral("completed")
                                                                                   : QStringLiteral("pending");
    if (state == QLatin1String("completed")) return QStringLiteral("☑ ");
    if (state == QLatin1String("in_progress")) return QStringLiteral("◐ ");
    if (state == QLatin1String("cancelled")) return QStringLiteral("⊘ ");
    return QStringLiteral("☐ ");
}

// The text an unknown element leaves behind: what cleaning would keep of its subtree, as text.
QString cleanedText(const HElement &root, bool &lossy) {
    QString out;
    std::vector<std::pair<const HElement *, size_t>> stack;
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        // Both names refer to the stack entry itself, so index++ moves the saved position on. They
        // must not be used after emplace_back() below, which may move the entries in memory.
        auto &[element, index] = stack.back();
        if (index >= element->nodes.size()) {
            stack.pop_back();
            continue;
        }
        const HNode *node = element->nodes[index++].get();
        if (node->kind() == HNodeKind::text) {
            out += static_cast<const HText *>(node)->text;
            continue;
        }
        if (node->kind() != HNodeKind::element) continue;
        const auto *child = static_cast<const HElement *>(node);
        if (isStructureDrop(child->tag)) continue;
        if (droppedTags().contains(child->tag)) {
            if (!silentDrop(child->tag)) lossy = true;
            continue;
        }
        if (isTaskItem(*child)) out += taskGlyph(*child);
        // Allowed and unknown children are entered alike, so formatting inside an unknown element
        // is lost but its text stays in order.
        stack.emplace_back(child, 0);
    }
    return out;
}

// Cleans one element that is allowed: only the attributes written here survive.
void cleanAllowed(HElement &element, bool topLevel, bool &lossy) {
    // Nothing to keep, drop or tell of: most elements of a document carry no attribute.
    if (element.attrs.isEmpty())
        return;
    // A copy, because the attributes are cleared below while the old values are still being read.
    const HAttrs old = element.attrs;
    const auto oldAttr = [&old](const QString &name) -> std::optional<QString> {
        for (const auto &[key, value] : old)
            if (key == name) return value;
        return std::nullopt;
    };
    const QString &tag = element.tag;
    // What this sanitiser wrote itself reads back as it was written, so a second pass keeps it.
    const std::optional<QString> ownMention =
        tag == QLatin1String("span") ? oldAttr(QStringLiteral("data-zidurez-mention")) : std::nullopt;
    const bool mention = ownMention ||
                         (tag == QLatin1String("span") &&
                          (oldAttr(QStringLiteral("data-type")) == QStringLiteral("mention") ||
                           oldAttr(QStringLiteral("class")).value_or(QString()).split(u' ').contains(QStringLiteral("mention-chip"))));
    std::optional<int> tableIndent;
    if (tag == QLatin1String("table") && topLevel) {
        // data-indent is the stored form. The form written by this function is read only when
        // data-indent is absent, and then only from 1 to 8. A nested table is not top level, so it
        // gets no indent.
        tableIndent = strictInt(oldAttr(QStringLiteral("data-indent")));
        if (!oldAttr(QStringLiteral("data-indent")))
            if (const std::optional<int> own = strictInt(oldAttr(QStringLiteral("data-zidurez-indent"))); own && *own >= 1 && *own <= 8)
                tableIndent = own;
    }
    // Three things count as lost: a style on anything but a table, a data-indent that gave no
    // table indent (on a paragraph, or not a number), and a text alignment. The style of a table
    // is dropped without a note.
    if ((!oldAttr(QStringLiteral("style")).value_or(QString()).isEmpty() && tag != QLatin1String("table")) ||
        (oldAttr(QStringLiteral("data-indent")) && !tableIndent) || oldAttr(QStringLiteral("data-text-align")))
        lossy = true;
    // From here the element holds only what is appended below. A link, for example, keeps its text
    // but not its href.
    element.attrs.clear();
    // An indent of 12 is written as 8; zero and negative values write nothing.
    if (tableIndent && *tableIndent > 0)
        element.attrs.append({QStringLiteral("data-zidurez-indent"), QString::number(std::min(*tableIndent, 8))});
    if (ownMention) {
        element.attrs.append({QStringLiteral("data-zidurez-mention"), *ownMention});
        element.attrs.append({QStringLiteral("data-zidurez-id"), oldAttr(QStringLiteral("data-zidurez-id")).value_or(QString())});
    } else if (mention) {
        // A mention without a type is taken as a document. Its id comes from data-mention-id, else
        // from data-id, else it is left empty.
        element.attrs.append({QStringLiteral("data-zidurez-mention"),
                              oldAttr(QStringLiteral("data-mention-type")).value_or(QStringLiteral("document"))});
        element.attrs.append({QStringLiteral("data-zidurez-id"),
                              oldAttr(QStringLiteral("data-mention-id"))
                                  .value_or(oldAttr(QStringLiteral("data-id")).value_or(QString()))});
    }
    if (tag == QLatin1String("td") || tag == QLatin1String("th")) {
        for (const QString &name : {QStringLiteral("colspan"), QStringLiteral("rowspan")}) {
            const std::optional<int> span = strictInt(oldAttr(name));
            // A span out of range is left out and not cut down: a colspan of 50 makes an ordinary
            // cell, not one of 20. The bound also limits how many slots one cell can fill in
            // richGrid().
            if (span && *span >= 1 && *span <= 20) element.attrs.append({name, QString::number(*span)});
        }
    }
}

// Cleans a list of nodes and, below it, every list it holds, without recursing once per level.
void cleanNodes(HNodes &top, bool &lossy) {
    // One list still to be cleaned. The owner is the element that holds it, null for the outermost
    // list, and becomes the parent of text nodes put in; topLevel is true for the outermost list
    // alone.
    struct Work {
        HNodes *nodes;
        HElement *owner;
        bool topLevel;
    };
    std::vector<Work> work{{&top, nullptr, true}};
    while (!work.empty()) {
        // Taken by value before the pop, since the push_back() further down may move the vector's
        // entries.
        const Work item = work.back();
        work.pop_back();
        HNodes &nodes = *item.nodes;
        // The nodes that stay are moved up over those that go, in one pass: many siblings to
        // drop (a page of SVG images, say) cost no more than as many to keep.
        size_t kept = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            HNode *node = nodes[i].get();
            const auto keep = [&] {
                if (kept != i)
                    nodes[kept] = std::move(nodes[i]);
                ++kept;
            };
            if (node->kind() != HNodeKind::element) {
                keep();
                continue;
            }
            auto *element = static_cast<HElement *>(node);
            const QString tag = element->tag;
            if (isStructureDrop(tag))
                continue;
            if (droppedTags().contains(tag)) {
                if (!silentDrop(tag)) lossy = true;
                continue;
            }
            if (!allowedTags().contains(tag)) {
                lossy = true;
                // The subtree has to be read before nodes[i] receives the new node, which takes
                // the element's place.
                auto text = HNodePtr(new HText(cleanedText(*element, lossy)));
                text->parent = item.owner;
                nodes[i] = std::move(text);
                keep();
                continue;
            }
            const bool taskItem = isTaskItem(*element);
            // Must be read before cleanAllowed(), which removes data-state and data-checked;
            // afterwards an item that is done would show the open box.
            const QString glyph = taskItem ? taskGlyph(*element) : QString();
            cleanAllowed(*element, item.topLevel, lossy);
            if (taskItem) {
                auto text = HNodePtr(new HText(glyph));
                text->parent = element;
                // The glyph becomes the item's first node, where RichMarkupView::build() looks for
                // it. As data-type is gone by now, cleaning the result a second time adds no
                // second glyph.
                element->nodes.insert(element->nodes.begin(), std::move(text));
            }
            // The child list is only queued here. Its address holds while siblings move up,
            // because moving an HNodePtr moves the pointer and not the element behind it.
            work.push_back({&element->nodes, element, false});
            keep();
        }
        // Of five nodes whose second and fourth are dropped, kept ends at 3 and the last two slots
        // are cut off.
        nodes.erase(nodes.begin() + qsizetype(kept), nodes.end());
    }
}

// Each character is looked at once, so the ampersand of an entity written here is not escaped
// again. Quotes pass unchanged, which suits text between tags but not attribute values.
void escapeText(QString &out, const QString &text) {
    for (const QChar c : text) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else if (c == u'>') out += QLatin1String("&gt;");
        else out += c;
    }
}

QString serializeNodes(const HNodes &nodes) {
    QString out;
    for (const HNodePtr &node : nodes) {
        switch (node->kind()) {
        case HNodeKind::element:
            out += static_cast<const HElement *>(node.get())->outerHtml();
            break;
        case HNodeKind::text:
            // A text node holds plain characters, not markup, so a less-than sign in it would be
            // read as the start of a tag when the result is parsed again.
            escapeText(out, static_cast<const HText *>(node.get())->text);
            break;
        case HNodeKind::comment:
            out += QLatin1String("<!--") + static_cast<const HComment *>(node.get())->data + QLatin1String("-->");
            break;
        }
    }
    return out;
}

// Every element of a subtree, in document order, without recursing.
template <typename F>
void forEachElement(HNodes &nodes, F &&visit) {
    std::vector<std::pair<HNodes *, size_t>> stack{{&nodes, 0}};
    while (!stack.empty()) {
        auto &[list, index] = stack.back();
        if (index >= list->size()) {
            stack.pop_back();
            continue;
        }
        HNode *node = (*list)[index++].get();
        if (node->kind() != HNodeKind::element) continue;
        auto *element = static_cast<HElement *>(node);
        // The visitor returns whether to go into the element. It runs before the element's own
        // list is put on the stack, so it may change that list, but not the list being walked,
        // whose position is held as an index.
        if (visit(*element)) stack.emplace_back(&element->nodes, 0);
    }
}

// The object type leads Qt's layout to the handler registered by RichMarkupView; the property
// beside it carries the mention's place in that view's list.
constexpr int kMentionObject = QTextFormat::UserObject + 41;
constexpr int kMentionIndex = QTextFormat::UserProperty + 41;
// Marks the temporary anchors made in build(). Cleaning leaves no href on any element, so in
// cleaned markup this prefix can only come from there.
const QString kMentionHref = QStringLiteral("zidurez-mention:");

} // namespace

// ---- sanitiser ------------------------------------------------------------------------------------

SafeRichContent SafeRichContent::fromHtml(const QString &html) {
    SafeRichContent out;
    HFragment fragment = parseStoredHtml(html);
    // The html field stays empty here, so no segments follow and rebuild() shows the notice with
    // the stored string instead.
    if (fragment.unreadable) {
        out.unreadable = true;
        out.lossy = true;
        return out;
    }
    // Past the nesting bound the parser read deeper markup as its text.
    out.lossy = fragment.flattened;
    cleanNodes(fragment.nodes, out.lossy);
    out.html = serializeNodes(fragment.nodes);
    return out;
}

QList<RichSegment> richSegments(const QString &safeHtml) {
    QList<RichSegment> out;
    HFragment fragment = parseStoredHtml(safeHtml);
    QString buffer;
    // Text and elements between two tables gather in one buffer, so paragraph, paragraph, table,
    // paragraph gives three segments. A buffer of nothing but white space gives none, so line
    // breaks between two tables make no empty view.
    const auto flush = [&] {
        if (!buffer.trimmed().isEmpty()) out.append({buffer, false, 0});
        buffer.clear();
    };
    // An element read with its own end tag stands on exactly the text it was read from: that text
    // is taken as it is, not written anew.
    const auto readFrom = [&safeHtml](const HElement &element) -> std::optional<QStringView> {
        // The offsets must lie within safeHtml, because sliced() does not check them; an element
        // that fails the test is written out by outerHtml() instead.
        if (element.exact && element.start >= 0 && element.start <= element.end && element.end <= safeHtml.size())
            return QStringView(safeHtml).sliced(element.start, element.end - element.start);
        return std::nullopt;
    };
    // Comments at this level match neither branch below and are left out.
    for (const HNodePtr &node : fragment.nodes) {
        if (node->kind() == HNodeKind::element) {
            const auto *element = static_cast<const HElement *>(node.get());
            const std::optional<QStringView> text = readFrom(*element);
            if (element->tag == QLatin1String("table")) {
                flush();
                out.append({text ? text->toString() : element->outerHtml(), true,
                            std::max(0, strictInt(element->attr(QStringLiteral("data-zidurez-indent"))).value_or(0))});
            } else if (text) {
                buffer += *text;
            } else {
                buffer += element->outerHtml();
            }
        } else if (node->kind() == HNodeKind::text) {
            QString escaped;
            escapeText(escaped, static_cast<const HText *>(node.get())->text);
            buffer += escaped;
        }
    }
    flush();
    return out;
}

// ---- table grid -----------------------------------------------------------------------------------

RichGrid richGrid(const HElement &table) {
    RichGrid grid;
    // Rows whose nearest table is this one; nested tables keep theirs.
    QList<const HElement *> rows;
    // The cast only meets the signature of forEachElement(); this visitor just collects pointers.
    // They point into the table's tree, so the grid returned must not be used after that tree is
    // gone.
    forEachElement(const_cast<HNodes &>(table.nodes), [&rows](HElement &element) {
        if (element.tag == QLatin1String("table")) return false;
        if (element.tag == QLatin1String("tr")) rows.append(&element);
        return true;
    });
    // The slots already taken as row and column pairs, including those a rowspan reaches in later
    // rows.
    QSet<QPair<int, int>> occupied;
    int maxColumn = -1;
    for (int r = 0; r < rows.size(); ++r) {
        QList<const HElement *> filled;
        int cursor = 0;
        for (const HElement *cell : rows[r]->children()) {
            if (cell->tag != QLatin1String("td") && cell->tag != QLatin1String("th")) continue;
            // Say row 0 holds A with a rowspan of 2, then B. A takes (0,0) and (1,0), B takes
            // (0,1). In row 1 the search starts at column 0, finds it taken and puts the first
            // cell in column 1, with null before it.
            int c = cursor;
            while (occupied.contains({r, c})) ++c;
            const int colspan = std::max(1, strictInt(cell->attr(QStringLiteral("colspan"))).value_or(1));
            const int rowspan = std::max(1, strictInt(cell->attr(QStringLiteral("rowspan"))).value_or(1));
            // A rowspan is cut at the last row, so it cannot add rows that the table does not
            // have.
            for (int k = 0; k < rowspan && r + k < rows.size(); ++k)
                for (int l = 0; l < colspan; ++l) {
                    occupied.insert({r + k, c + l});
                    maxColumn = std::max(maxColumn, c + l);
                }
            while (filled.size() < c) filled.append(nullptr);
            // A spanning cell is listed once, at its top left slot; the other slots it covers stay
            // null.
            filled.append(cell);
            cursor = c + colspan;
        }
        grid.rows.append(filled);
    }
    // maxColumn starts at -1, so rows without cells give zero columns. The padding below makes the
    // rows equally long, which lets callers index them by column.
    grid.columns = maxColumn + 1;
    for (QList<const HElement *> &row : grid.rows)
        while (row.size() < grid.columns) row.append(nullptr);
    return grid;
}

// Null slots are passed over, so a th that spans several columns still leaves its row a header
// row.
bool richHeaderRow(const QList<const HElement *> &row) {
    for (const HElement *slot : row)
        if (slot && slot->tag != QLatin1String("th")) return false;
    return true;
}

// ---- mentions -------------------------------------------------------------------------------------

RichMention resolveRichMention(const ZidurezController *controller, const QString &type, const QString &id,
                               const QString &text) {
    // Starts as the unresolved answer, with the text stored in the content. The branches below
    // change it only on a hit, so a mention whose target is not found keeps its old label.
    RichMention out;
    out.type = type;
    out.label = text;
    if (!controller || !controller->user()) return out;
    // Through the lists' indexes of ids: a chip costs the same in any workspace.
    if (type == QLatin1String("task")) {
        const TaskItem *task = controller->tasks().findById(id);
        // A task in the trash counts as not found: its mention keeps the stored text and has no
        // task to open.
        if (task && task->status() == QLatin1String("trash")) task = nullptr;
        if (task) {
            out.task = *task;
            out.label = task->title();
            out.status = task->status();
            out.resolved = true;
            if (task->groupId())
                if (const TaskGroup *group = controller->groups().findById(*task->groupId())) out.detail = group->title();
        }
    } else if (type == QLatin1String("document")) {
        if (const TaskDocument *document = controller->documents().findById(id)) {
            out.document = *document;
            out.label = document->title();
            out.resolved = true;
        }
    } else if (type == QLatin1String("group")) {
        // A group sets neither task nor document, so its card looks resolved while a click on it
        // opens nothing.
        if (const TaskGroup *group = controller->groups().findById(id)) {
            out.label = group->title();
            out.resolved = true;
        }
    }
    return out;
}

// Draws the mention cards that stand in a markup view's text as single object characters.
class RichMentionObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    RichMentionObject(RichMarkupView *view) : QObject(view), m_view(view) {}

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override {
        const std::optional<MentionCardSpec> card = cardOf(format);
        if (!card) return {};
        // Uses the character's own font, as drawObject() does, so that the room reserved and the
        // card painted agree.
        return MentionCard::measure(*card, format.toCharFormat().font());
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override {
        const std::optional<MentionCardSpec> card = cardOf(format);
        if (card) MentionCard::paint(*painter, rect, *card, format.toCharFormat().font(), ZidurezPalette::of(m_view));
    }

private:
    std::optional<MentionCardSpec> cardOf(const QTextFormat &format) const {
        // The format holds an index, not the mention itself. The range test matters while build()
        // runs: m_mentions is cleared before the new text is set, and the old characters still
        // carry their indexes.
        const int index = format.property(kMentionIndex).toInt();
        if (index < 0 || index >= m_view->mentions().size()) return std::nullopt;
        const RichMention &mention = m_view->mentions().at(index);
        return MentionCardSpec{mention.type, mention.label, mention.status, mention.detail, mention.resolved};
    }
    RichMarkupView *m_view;
};

namespace {

// A document that never loads anything: sanitised markup names no resource, and nothing it could
// name is fetched.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// The colour goes into the style sheet as red, green and blue only; any alpha is dropped.
QString colorText(const QColor &color) { return color.name(QColor::HexRgb); }

QString markupStyle(const ZidurezPalette &palette, bool inCell) {
    // The six values go into one arg() call, which fills the places in a single pass. Percent
    // signs in the line heights stay as they are because no digit follows them. Cells get no
    // paragraph margin at the bottom, as the grid adds its own padding.
    return QStringLiteral(
               "body { font-size: 14px; }"
               "p, li, h1, h2, h3, div, span, td, th, pre, code, strong, b, em, i, s, del, u { color: %6; }"
               "p { margin-top: 0; margin-bottom: %1; line-height: 160%; }"
               "li { line-height: 160%; }"
               "h1 { font-size: 20px; font-weight: 600; margin-top: 14px; margin-bottom: 4px; line-height: 130%; }"
               "h2 { font-size: 17px; font-weight: 600; margin-top: 14px; margin-bottom: 4px; line-height: 135%; }"
               "h3 { font-size: 15px; font-weight: 600; margin-top: 14px; margin-bottom: 4px; line-height: 140%; }"
               "a { color: %2; text-decoration: none; }"
               "code, pre { font-family: monospace; }"
               "pre { background-color: %3; }"
               "blockquote { margin-left: 12px; color: %4; }"
               "table { border-collapse: collapse; border-color: %5; }"
               "td, th { border: 1px solid %5; padding: 6px 8px; }")
        .arg(inCell ? QStringLiteral("0") : QStringLiteral("6px"), colorText(palette.accent),
             colorText(palette.surfaceAlt), colorText(palette.textSecondary), colorText(palette.border),
             colorText(palette.text));
}

} // namespace

// ---- markup view ----------------------------------------------------------------------------------

RichMarkupView::RichMarkupView(const QString &safeHtml, bool inCell, ZidurezController *controller,
                               std::function<void(const RichMention &)> onMention, bool selectable, QWidget *parent)
    : QTextEdit(parent), m_inCell(inCell), m_controller(controller), m_onMention(std::move(onMention)) {
    setObjectName(QStringLiteral("rich-markup"));
    // Comes before the other document() calls: the connection, the mention handler and the margin
    // belong to this document object and would be lost if another were set later.
    setDocument(new InertDocument(this));
    // Covers changes made from outside too, such as the header weight RichGridWidget merges into a
    // finished view, which alters the measured sizes.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { forgetSizes(); });
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    // Without tracking, Qt sends move events only while a button is down, and the hand cursor over
    // a mention would not appear.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_handler = new RichMentionObject(this);
    // Registered before build(), whose layout already needs the handler to size the cards.
    document()->documentLayout()->registerHandler(kMentionObject, m_handler);
    document()->setDocumentMargin(0);
    build(safeHtml);
}

RichMarkupView::~RichMarkupView() = default;

void RichMarkupView::build(const QString &safeHtml) {
    forgetSizes();
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_html = safeHtml;
    // Set before setPalette(), which sends a palette change that ends in restyle(). With the old
    // key still in place, restyle() would start a second build() inside this one.
    m_paletteKey = palette.id + palette.text.name();
    QPalette own = this->palette();
    own.setColor(QPalette::Text, palette.text);
    own.setColor(QPalette::Base, Qt::transparent);
    setPalette(own);
    QFont base = font();
    base.setPixelSize(14);
    document()->setDefaultFont(base);
    // Has to precede setHtml(): Qt applies the default style sheet only to HTML that is set after
    // it.
    document()->setDefaultStyleSheet(markupStyle(palette, m_inCell));

    // Mentions become marked anchors first, then single object characters drawn as cards.
    HFragment fragment = parseStoredHtml(safeHtml);
    // A task item's glyph goes into its first paragraph, so it stands on the item's first line.
    forEachElement(fragment.nodes, [](HElement &item) {
        if (item.tag != QLatin1String("li") || item.nodes.size() < 2 || item.nodes.front()->kind() != HNodeKind::text)
            return true;
        HElement *block = nullptr;
        // Goes down through first children as long as they are div elements, until it meets a p.
        // Glyph, div, p with text thus becomes div, p with glyph and text. Any other tag, or a
        // text in the way, leaves the glyph where it was.
        for (HNode *node = item.nodes[1].get(); node && node->kind() == HNodeKind::element;) {
            auto *element = static_cast<HElement *>(node);
            if (element->tag == QLatin1String("p")) {
                block = element;
                break;
            }
            if (element->tag != QLatin1String("div") || element->nodes.empty()) break;
            node = element->nodes.front().get();
        }
        if (!block) return true;
        // Erasing the front slot moves the remaining pointers, not the elements they own, so block
        // still points to the same paragraph afterwards.
        HNodePtr glyph = std::move(item.nodes.front());
        item.nodes.erase(item.nodes.begin());
        glyph->parent = block;
        block->nodes.insert(block->nodes.begin(), std::move(glyph));
        return true;
    });
    m_mentions.clear();
    forEachElement(fragment.nodes, [this](HElement &element) {
        const std::optional<QString> type = element.attr(QStringLiteral("data-zidurez-mention"));
        if (!type) return true;
        // The label has to be read here, before the element's children are destroyed below.
        const QString text = element.textContent();
        m_mentions.append(resolveRichMention(m_controller, *type,
                                             element.attr(QStringLiteral("data-zidurez-id")).value_or(QString()), text));
        destroyNodes(element.nodes);
        element.nodes.clear();
        element.tag = QStringLiteral("a");
        // The number is the mention's place in m_mentions, just appended: the third mention gets
        // 2.
        element.attrs = {{QStringLiteral("href"), kMentionHref + QString::number(m_mentions.size() - 1)}};
        // An anchor without text would leave no fragment in the document to find again; this one
        // character is replaced by the card below.
        auto label = HNodePtr(new HText(QStringLiteral("@")));
        label->parent = &element;
        element.nodes.push_back(std::move(label));
        return false;
    });
    document()->setHtml(serializeNodes(fragment.nodes));

    struct Spot {
        int position;
        int length;
        int index;
    };
    // The places are collected first and changed afterwards, because editing the document while
    // walking its fragments would upset the iterators.
    QList<Spot> spots;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const QString href = piece.charFormat().anchorHref();
            if (!href.startsWith(kMentionHref)) continue;
            spots.append({piece.position(), piece.length(), href.mid(kMentionHref.size()).toInt()});
        }
    // From the last to the first, so that replacing a piece cannot shift the positions still
    // waiting, whatever its length.
    for (qsizetype i = spots.size() - 1; i >= 0; --i) {
        QTextCursor cursor(document());
        cursor.setPosition(spots[i].position);
        cursor.setPosition(spots[i].position + spots[i].length, QTextCursor::KeepAnchor);
        // Starts from the anchor's own format, so the card keeps the font of the text around it;
        // then the link is removed, so that Qt no longer treats the character as one.
        QTextCharFormat format = cursor.charFormat();
        format.setAnchor(false);
        format.setAnchorHref(QString());
        format.setObjectType(kMentionObject);
        format.setProperty(kMentionIndex, spots[i].index);
        // The card's text follows the text around it.
        format.setFontUnderline(false);
        // Replaces the selected anchor text. This character together with the object type is what
        // makes Qt's layout ask RichMentionObject for size and drawing.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
    document()->setModified(false);
    fitHeight();
}

int RichMarkupView::heightForWidth(int width) const {
    width = std::max(1, width);
    // A layout asks the same widths again and again while a dialog opens: each distinct width
    // lays the whole text out once, however long it is, until the text or its look changes.
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd()) return *known;
    auto *doc = document();
    const qreal before = doc->textWidth();
    int height = 0;
    if (before == qreal(width)) {
        height = int(std::ceil(doc->size().height()));
    } else {
        // The document measured is the one on screen, so its width is put back afterwards;
        // otherwise a mere question from a layout would wrap the visible text anew.
        doc->setTextWidth(width);
        height = int(std::ceil(doc->size().height()));
        doc->setTextWidth(before);
    }
    m_heights.insert(width, height);
    return height;
}

QSize RichMarkupView::sizeHint() const {
    if (!m_idealWidth) {
        auto *doc = document();
        const qreal before = doc->textWidth();
        // Wrapped at 300, a short text reports its own narrow width, and a long one stays near 300
        // unless it holds a piece that cannot break. RichGridWidget::measure() builds the column
        // widths on this value.
        doc->setTextWidth(300);
        m_idealWidth = int(std::ceil(doc->idealWidth()));
        doc->setTextWidth(before);
    }
    const int width = std::max(*m_idealWidth, 40);
    return {width, heightForWidth(width)};
}

QSize RichMarkupView::minimumSizeHint() const { return {20, 10}; }

void RichMarkupView::fitHeight() {
    // Before the view has been laid out its viewport may have no width; 600 then serves until
    // resizeEvent() calls again.
    const int width = viewport()->width() > 0 ? viewport()->width() : 600;
    document()->setTextWidth(width);
    const int height = int(std::ceil(document()->size().height()));
    // Setting the height can cause a resize that leads back here; once the height fits, the test
    // ends the round.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
}

void RichMarkupView::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

std::optional<RichMention> RichMarkupView::mentionAt(QPoint viewportPos) const {
    // Block and line positions are in document coordinates, so the scroll offsets are added to the
    // point in the viewport.
    const QPointF at = QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF box = document()->documentLayout()->blockBoundingRect(block);
        if (!box.contains(at) || !block.layout()) continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const QTextCharFormat format = piece.charFormat();
            if (format.objectType() != kMentionObject) continue;
            // Lines count from the start of their block and fragments from the start of the
            // document: a card at 120 in a block that begins at 100 has offset 20.
            const int offset = piece.position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(offset);
            if (!line.isValid()) continue;
            const int index = format.property(kMentionIndex).toInt();
            if (index < 0 || index >= m_mentions.size()) continue;
            const QSizeF size = m_handler->intrinsicSize(document(), piece.position(), format);
            const double x = box.left() + line.cursorToX(offset);
            // A card stands on the baseline and rises from it, so the hit area is its measured
            // height upwards from there.
            const double bottom = box.top() + line.y() + line.ascent();
            if (QRectF(x, bottom - size.height(), size.width(), size.height()).contains(at)) return m_mentions.at(index);
        }
    }
    return std::nullopt;
}

void RichMarkupView::mouseMoveEvent(QMouseEvent *event) {
    QTextEdit::mouseMoveEvent(event);
    const std::optional<RichMention> mention = mentionAt(event->position().toPoint());
    // The hand appears only where a click can open something, so group mentions and unresolved
    // ones keep the ordinary cursor.
    const bool tappable = mention && (mention->task || mention->document);
    viewport()->setCursor(tappable ? Qt::PointingHandCursor
                                   : (textInteractionFlags() & Qt::TextSelectableByMouse ? Qt::IBeamCursor : Qt::ArrowCursor));
}

void RichMarkupView::mouseReleaseEvent(QMouseEvent *event) {
    QTextEdit::mouseReleaseEvent(event);
    // A drag that ends on a card has selected text and is not a click. The base handler has run by
    // now, so the selection tested is the final one.
    if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    if (const std::optional<RichMention> mention = mentionAt(event->position().toPoint()); mention && m_onMention)
        m_onMention(*mention);
}

// The page around scrolls; the text itself never does.
void RichMarkupView::wheelEvent(QWheelEvent *event) { event->ignore(); }

void RichMarkupView::forgetSizes() {
    m_heights.clear();
    m_idealWidth.reset();
}

void RichMarkupView::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    const QEvent::Type type = event->type();
    // A font change only makes the measured sizes stale. The events in the next test may also
    // change which palette applies, and restyle() does nothing if its key is still the same.
    if (type == QEvent::FontChange || type == QEvent::StyleChange) forgetSizes();
    if (type == QEvent::StyleChange || type == QEvent::ParentChange || type == QEvent::PaletteChange) restyle();
}

void RichMarkupView::showEvent(QShowEvent *event) {
    restyle();
    QTextEdit::showEvent(event);
}

// The colours are written into the document: it is laid out again when the palette shown changed
// (a theme switch, or a view made before it was placed in the window).
void RichMarkupView::restyle() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (palette.id + palette.text.name() != m_paletteKey) build(m_html);
}

// ---- fit width ------------------------------------------------------------------------------------

std::optional<double> FitWidth::childMaxWidth(double childMinWidth) const {
    // A viewport of 600 with insets of 20 on both sides leaves 560. A child that needs at least
    // 700 gets 700 and has to scroll; a viewport without a finite width sets no limit.
    const double room = viewportWidth - leading - trailing;
    if (!std::isfinite(room)) return std::nullopt;
    return std::max(room, childMinWidth);
}

double FitWidth::width(double childWidth) const {
    // The trailing inset is added only when the child reaches into it. In a viewport of 600 with
    // insets of 20, a child of 500 gives 520, while one of 570 ends at 590, past 580.5, and gives
    // 610, so a gap remains at the end of the scroll.
    double out = leading + childWidth;
    if (leading + childWidth > viewportWidth - trailing + 0.5) out += trailing;
    return out;
}

// ---- rich table -----------------------------------------------------------------------------------

namespace {

// Pixels with the padding included: measure() keeps each column between these two widths.
constexpr int kSlotMin = 112;
constexpr int kSlotMax = 300;
constexpr int kPadX = 8;
constexpr int kPadY = 6;

// The grid of slots with its lines, header fill and rounded outer corners.
class RichGridWidget : public QWidget {
public:
    RichGridWidget(const RichGrid &grid, const RichTable::CellBuilder &builder, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("rich-table-grid"));
        m_columns = grid.columns;
        for (const QList<const HElement *> &row : grid.rows) {
            QList<QWidget *> cells;
            for (const HElement *slot : row) {
                QWidget *cell = nullptr;
                if (slot) {
                    // The builder gets the cell's markup as a string and parses it again, so the
                    // grid keeps no pointer into the table's tree once it is made.
                    cell = builder(slot->innerHtml(), this);
                    if (slot->tag == QLatin1String("th")) {
                        QFont font = cell->font();
                        font.setWeight(QFont::DemiBold);
                        // The weight on the widget lasts through a later build(), which starts
                        // from font(); the merge further down covers the text already in the
                        // document.
                        cell->setFont(font);
                        for (auto *view : cell->findChildren<RichMarkupView *>()) view->setFont(font);
                        if (auto *view = qobject_cast<RichMarkupView *>(cell)) {
                            QTextCursor all(view->document());
                            all.select(QTextCursor::Document);
                            QTextCharFormat bold;
                            bold.setFontWeight(QFont::DemiBold);
                            all.mergeCharFormat(bold);
                        }
                    }
                }
                cells.append(cell);
            }
            m_cells.append(cells);
            m_header.append(richHeaderRow(row));
        }
        // Runs after the header weight is set, since bold text is wider and may wrap differently.
        measure();
    }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }
    int minimumWidth() const { return m_columns * (kSlotMin + 1) + 1; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the middle of the 1 px pen on the centre of the outer pixels, so the
        // frame is sharp and stays inside the widget.
        const QRectF outer = QRectF(0.5, 0.5, m_size.width() - 1, m_size.height() - 1);
        QPainterPath clip;
        clip.addRoundedRect(outer, 8, 8);
        // Keeps the fill of a header row in the first or last place from showing outside the
        // rounded corners.
        painter.setClipPath(clip);
        int y = 1;
        for (int r = 0; r < m_rowHeights.size(); ++r) {
            if (m_header[r]) painter.fillRect(QRect(0, y, m_size.width(), m_rowHeights[r]), palette.surfaceAlt);
            y += m_rowHeights[r] + 1;
        }
        painter.setClipping(false);
        painter.setPen(QPen(palette.border, 1));
        // Starts below the outer line, and each row is followed by a line of one pixel: with rows
        // of 30 and 40, the line lies at 31 and the second row begins at 32.
        y = 1;
        for (int r = 0; r + 1 < m_rowHeights.size(); ++r) {
            y += m_rowHeights[r];
            painter.drawLine(QPointF(0, y + 0.5), QPointF(m_size.width(), y + 0.5));
            y += 1;
        }
        int x = 1;
        for (int c = 0; c + 1 < m_widths.size(); ++c) {
            x += m_widths[c];
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, m_size.height()));
            x += 1;
        }
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outer, 8, 8);
    }

private:
    void measure() {
        // Widths are settled before heights, because a cell's height depends on the width its text
        // wraps at. A content width of 90 gives 90 + 16 = 106, raised to 112; 200 gives 216; 400
        // is cut to 300. A spanning cell counts for its first column only.
        m_widths = QList<int>(m_columns, kSlotMin);
        for (const QList<QWidget *> &row : std::as_const(m_cells))
            for (int c = 0; c < row.size(); ++c)
                if (row[c])
                    m_widths[c] = std::clamp(std::max(m_widths[c], row[c]->sizeHint().width() + 2 * kPadX), kSlotMin,
                                             kSlotMax);
        m_rowHeights.clear();
        for (const QList<QWidget *> &row : std::as_const(m_cells)) {
            int height = 0;
            for (int c = 0; c < row.size(); ++c) {
                if (!row[c]) continue;
                const int inner = m_widths[c] - 2 * kPadX;
                // Cells that wrap are asked for their height at the final inner width; the others
                // answer with their fixed hint.
                const int h = row[c]->hasHeightForWidth() ? row[c]->heightForWidth(inner) : row[c]->sizeHint().height();
                height = std::max(height, h);
            }
            m_rowHeights.append(height + 2 * kPadY);
        }
        // One pixel for the first outer line and one after each column or row: columns of 112 and
        // 216 make 1 + 113 + 217 = 331.
        int width = 1, height = 1;
        for (int w : std::as_const(m_widths)) width += w + 1;
        for (int h : std::as_const(m_rowHeights)) height += h + 1;
        m_size = QSize(width, height);
        setFixedSize(m_size);
    }
    // Steps through the same positions as measure() and paintEvent(), so a change of line width or
    // padding has to reach all three. With columns of 112 and 216, the second cell starts at 114 +
    // 8 = 122 and is 200 wide.
    void place() {
        int y = 1;
        for (int r = 0; r < m_cells.size(); ++r) {
            int x = 1;
            for (int c = 0; c < m_cells[r].size(); ++c) {
                if (QWidget *cell = m_cells[r][c])
                    cell->setGeometry(x + kPadX, y + kPadY, m_widths[c] - 2 * kPadX, m_rowHeights[r] - 2 * kPadY);
                x += m_widths[c] + 1;
            }
            y += m_rowHeights[r] + 1;
        }
    }

    int m_columns = 0;
    QList<QList<QWidget *>> m_cells;
    QList<bool> m_header;
    QList<int> m_widths;
    QList<int> m_rowHeights;
    QSize m_size;
};

// Fades an edge of the table's view over 28 pixels while more of the table lies beyond it.
class RichFade : public QWidget {
public:
    RichFade(RichTable *table, QWidget *parent) : QWidget(parent), m_table(table) {
        // The fade lies over the table, so clicks and mouse moves have to pass through it to the
        // cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QColor surface = ZidurezPalette::of(this).surface;
        QColor clear = surface;
        clear.setAlpha(0);
        // The 28 pixels as a share of the width: 0.05 at 560. At 40 the share would be 0.7 and the
        // two inner stops would cross, so it stops at 0.5. A width of zero counts as one.
        const double a = std::clamp(28.0 / (width() <= 0 ? 1.0 : width()), 0.0, 0.5);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, m_table->hiddenBefore() ? surface : clear);
        gradient.setColorAt(a, clear);
        gradient.setColorAt(1 - a, clear);
        gradient.setColorAt(1, m_table->hiddenAfter() ? surface : clear);
        painter.fillRect(rect(), gradient);
    }

private:
    RichTable *m_table;
};

} // namespace

RichTable::RichTable(const HElement &table, CellBuilder cellBuilder, double leading, double trailing, QWidget *parent)
    : QWidget(parent), m_leading(leading), m_trailing(trailing) {
    setObjectName(QStringLiteral("rich-table"));
    const RichGrid grid = richGrid(table);
    // No child widgets are made for an empty grid; the methods below test m_grid or m_scroll for
    // this case.
    if (grid.empty()) {
        setFixedHeight(0);
        return;
    }
    m_columns = grid.columns;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("rich-table-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // place() sizes m_fit itself, which lets the content be wider than the view and so scroll.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_fit = new QWidget();
    m_fit->setAutoFillBackground(false);
    m_grid = new RichGridWidget(grid, cellBuilder, m_fit);
    m_scroll->setWidget(m_fit);
    // The scroll area fills its widget by default; the page shows through instead.
    m_fit->setAutoFillBackground(false);
    // A child of the scroll area and not of its content, so it stays at the edges while the table
    // moves beneath it.
    auto *fade = new RichFade(this, m_scroll);
    m_fade = fade;
    fade->setObjectName(QStringLiteral("rich-table-fade"));
    // What lies hidden can change by scrolling, by a new range or by a new viewport size, so all
    // three lead to onMetrics().
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { onMetrics(); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onMetrics(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    place();
}

QSize RichTable::tableSize() const { return m_grid ? m_grid->sizeHint() : QSize(); }

int RichTable::heightForWidth(int) const {
    if (!m_grid) return 0;
    const bool bar = m_hiddenBefore || m_hiddenAfter;
    // The width plays no part because the table scrolls and does not wrap. A table 100 high takes
    // 116 with 8 above and below, or 130 while the scroll bar has its 14.
    return 8 + tableSize().height() + (bar ? 14 : 0) + 8;
}

QSize RichTable::sizeHint() const {
    if (!m_grid) return {0, 0};
    return {int(m_leading + tableSize().width() + m_trailing), heightForWidth(width())};
}

QSize RichTable::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void RichTable::place() {
    if (!m_grid) return;
    const FitWidth fit{double(width()), m_leading, m_trailing};
    const QSize table = tableSize();
    m_fit->setFixedSize(int(std::ceil(fit.width(table.width()))), table.height());
    m_grid->move(int(m_leading), 0);
    const bool bar = m_hiddenBefore || m_hiddenAfter;
    const int height = heightForWidth(width());
    // Fixing the height can bring a resize and so another place(); the test stops that from going
    // on.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    m_scroll->setGeometry(0, 8, width(), table.height() + (bar ? 14 : 0));
    if (m_fade) {
        // Follows the scroll area's geometry set just above, since the viewport under the fade
        // shrinks when the scroll bar appears.
        m_fade->setGeometry(m_scroll->viewport()->geometry());
        m_fade->raise();
        m_fade->update();
    }
}

void RichTable::resizeEvent(QResizeEvent *) { place(); }

void RichTable::setInsets(double leading, double trailing) {
    // placeColumn() calls this at each resize, so unchanged insets return before a new layout is
    // asked for.
    if (leading == m_leading && trailing == m_trailing) return;
    m_leading = leading;
    m_trailing = trailing;
    updateGeometry();
    place();
}

void RichTable::paintEvent(QPaintEvent *) {}

bool RichTable::eventFilter(QObject *watched, QEvent *event) {
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) onMetrics();
    return QWidget::eventFilter(watched, event);
}

void RichTable::onMetrics() {
    if (!m_scroll) return;
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    const bool before = bar->value() > bar->minimum() + 0.5;
    const bool after = bar->value() < bar->maximum() - 0.5;
    // The steps below can resize the viewport and lead back here; that second call finds the same
    // flags and only repaints the fade.
    if (before == m_hiddenBefore && after == m_hiddenAfter) {
        if (m_fade) m_fade->update();
        return;
    }
    // Both flags are stored before the policy changes, because heightForWidth() and place() read
    // them to decide on room for the bar.
    m_hiddenBefore = before;
    m_hiddenAfter = after;
    m_scroll->setHorizontalScrollBarPolicy(before || after ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateGeometry();
    place();
}

// ---- rich content ---------------------------------------------------------------------------------

ZidurezRichContent::ZidurezRichContent(QString html, ZidurezController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_options(std::move(options)) {
    setObjectName(QStringLiteral("rich-content"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(false); });
    setHtml(html);
    if (m_html.isEmpty()) rebuild(true);
}

ZidurezRichContent::~ZidurezRichContent() = default;

void ZidurezRichContent::setHtml(const QString &html) {
    // The key is empty only until the first rebuild, so the first call builds whatever it is
    // given. Later the same HTML returns here and leaves the existing widgets alone.
    if (!m_builtKey.isEmpty() && html == m_html) return;
    m_html = html;
    m_safe = SafeRichContent::fromHtml(html);
    m_segments = richSegments(m_safe.html);
    m_mentionedIds.clear();
    // Keeps what follows the first colon; without a colon indexOf() gives -1 and the whole key is
    // kept. Ids of every type are taken, and one that matches no task merely adds itself to
    // taskKey().
    for (const QString &mention : mentionKeysIn(html)) m_mentionedIds << mention.mid(mention.indexOf(u':') + 1);
    m_mentionedIds.sort();
    m_mentionedIds.removeDuplicates();
    rebuild(true);
}

bool ZidurezRichContent::lossyNoteShown() const { return m_note && !m_note->isHidden(); }

QList<RichMarkupView *> ZidurezRichContent::markupViews() const { return findChildren<RichMarkupView *>(); }

QList<RichTable *> ZidurezRichContent::tables() const { return findChildren<RichTable *>(); }

QString ZidurezRichContent::taskKey() const {
    QString key;
    if (!m_controller) return key;
    // What the chips show of their tasks: the workspace's other tasks change nothing here.
    const SharedList<TaskItem> &tasks = m_controller->tasks();
    for (const QString &id : m_mentionedIds) {
        const TaskItem *task = tasks.findById(id);
        // A task adds its id, title and status, a missing one its id only, as in "t1:Buy
        // milk:pending|t2|". A mentioned task that is renamed, changes status, appears or
        // disappears therefore changes the key.
        key += task ? task->id() + u':' + task->title() + u':' + task->status() + u'|' : id + u'|';
    }
    // Content without chips reads no task: it is never built again for a change of tasks.
    return key.isEmpty() ? QStringLiteral("|") : key;
}

void ZidurezRichContent::openMention(const RichMention &mention) {
    if (mention.task) {
        if (m_options.onOpenTask) m_options.onOpenTask(*mention.task);
    } else if (mention.document && m_options.onOpenDocument) {
        m_options.onOpenDocument(*mention.document);
    }
}

QWidget *ZidurezRichContent::piece(const RichSegment &segment, int index, QWidget *parent, double leading,
                                   double trailing) {
    // The views keep this callback, so it holds a guarded pointer and does nothing once this
    // widget is gone.
    QPointer<ZidurezRichContent> self(this);
    const auto onMention = [self](const RichMention &mention) {
        if (self) self->openMention(mention);
    };
    if (!segment.table) {
        auto *view = new RichMarkupView(segment.html, false, m_controller, onMention, m_options.selectable, parent);
        view->setObjectName(QStringLiteral("rich-markup-") + QString::number(index));
        return view;
    }
    HFragment fragment = parseStoredHtml(segment.html);
    // Points into the tree owned by fragment, which must live until the RichTable constructor has
    // read it.
    const HElement *table = nullptr;
    for (const HNodePtr &node : fragment.nodes)
        if (node->kind() == HNodeKind::element) table = static_cast<const HElement *>(node.get());
    if (!table) return mvPlainLabel(tr("Couldn't display this part of the content."), 13,
                                    ZidurezPalette::of(this).textSecondary, parent);
    const bool selectable = m_options.selectable;
    QPointer<ZidurezController> controller = m_controller;
    // A cell holds markup, and its own top-level tables as tables of their own.
    // Cells are built while the table is made, so the builder need not outlive it.
    auto builder = std::make_shared<std::function<QWidget *(const QString &, QWidget *)>>();
    *builder = [controller, onMention, selectable, weak = std::weak_ptr(builder)](const QString &inner,
                                                                                  QWidget *cellParent) -> QWidget * {
        // A cell without parts, or with one part that is not a table, becomes a single view;
        // anything else is stacked in a column, with nested tables between the texts.
        const QList<RichSegment> parts = richSegments(inner);
        if (parts.size() <= 1 && (parts.isEmpty() || !parts.first().table))
            return new RichMarkupView(parts.isEmpty() ? QString() : parts.first().html, true, controller, onMention,
                                      selectable, cellParent);
        auto *column = new QWidget(cellParent);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const RichSegment &part : parts) {
            if (!part.table) {
                layout->addWidget(new RichMarkupView(part.html, true, controller, onMention, selectable, column));
                continue;
            }
            HFragment nested = parseStoredHtml(part.html);
            for (const HNodePtr &node : nested.nodes)
                if (node->kind() == HNodeKind::element) {
                    // The builder refers to itself only weakly, since a strong reference would be
                    // a cycle that is never freed. The lock succeeds here because piece() still
                    // holds the builder while the outer table is constructed.
                    const auto self = weak.lock();
                    layout->addWidget(new RichTable(*static_cast<const HElement *>(node.get()),
                                                    self ? *self : RichTable::CellBuilder(), 0, 0, column));
                }
        }
        return column;
    };
    auto *out = new RichTable(*table, *builder, leading, trailing, parent);
    out->setObjectName(QStringLiteral("rich-table-") + QString::number(index));
    return out;
}

void ZidurezRichContent::rebuild(bool force) {
    const QString key = taskKey();
    if (!force && key == m_builtKey) return;
    // Never left empty, because setHtml() reads an empty key as not built yet.
    m_builtKey = key.isEmpty() ? QStringLiteral("|") : key;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    for (QWidget *old : std::as_const(m_pieces)) {
        // Hidden at once but deleted later: a rebuild can start from a click in one of these
        // views, which must still exist when its handler returns.
        old->hide();
        old->deleteLater();
    }
    m_pieces.clear();
    if (m_note) {
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }
    while (QLayoutItem *item = m_layout->takeAt(0)) delete item;
    // Tested before lossy, because fromHtml() sets both flags for unreadable content and the
    // weaker note would otherwise win.
    if (m_safe.unreadable) {
        auto *wrap = new QWidget(this);
        auto *row = new QHBoxLayout(wrap);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new UnreadableContentNotice(m_html, wrap));
        m_note = wrap;
        m_layout->addWidget(wrap);
    } else if (m_safe.lossy) {
        auto *wrap = new QWidget(this);
        auto *row = new QHBoxLayout(wrap);
        row->setContentsMargins(0, 0, 0, 12);
        QLabel *note = mvPlainLabel(tr("Some elements are only partly shown; the original content stays saved."), 12,
                                    QColor::fromRgba(0xFFC98A1B), wrap);
        note->setObjectName(QStringLiteral("rich-content-lossy"));
        row->addWidget(note);
        m_note = wrap;
        m_layout->addWidget(wrap);
    }
    // One widget is added to m_pieces for each segment, in the same order, and placeColumn()
    // relies on equal indexes. A table stands in the layout directly and takes its insets itself;
    // a text gets a wrapper whose margins form the column.
    for (int i = 0; i < m_segments.size(); ++i) {
        const RichSegment &segment = m_segments[i];
        if (segment.table) {
            QWidget *table = piece(segment, i, this, 0, 0);
            m_pieces.append(table);
            m_layout->addWidget(table);
        } else {
            auto *wrap = new QWidget(this);
            auto *row = new QHBoxLayout(wrap);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(piece(segment, i, wrap, 0, 0));
            m_pieces.append(wrap);
            m_layout->addWidget(wrap);
        }
    }
    Q_UNUSED(palette);
    placeColumn();
    updateGeometry();
}

void ZidurezRichContent::placeColumn() {
    const double W = width();
    double w = W, o = 0;
    if (m_options.contentWidth) {
        if (W <= 0 || !std::isfinite(W)) {
            // Without a usable width the wished content width is kept and the offset stays 0 until
            // a resize brings real numbers.
            w = *m_options.contentWidth;
        } else {
            // With a content width of 720 and a gutter of 24, a width of 1000 gives w = 720 and o
            // = 140, while 600 gives w = 552 and o = 24.
            w = std::max(0.0, std::min(*m_options.contentWidth, W - 2 * m_options.gutter));
            o = (W - w) / 2;
        }
    }
    const int left = int(std::floor(o));
    // The right margin takes up the rounding: at 1001 with w = 720 the left margin is 140 and the
    // right 141, so the text keeps its 720. The bottom margin is read back and kept, as the lossy
    // note has one of its own.
    const auto column = [&](QWidget *wrap) {
        if (auto *row = wrap->layout()) row->setContentsMargins(left, 0, std::max(0, int(W) - left - int(w)), row->contentsMargins().bottom());
    };
    if (m_note && m_options.contentWidth) column(m_note);
    for (int i = 0; i < m_pieces.size() && i < m_segments.size(); ++i) {
        QWidget *piece = m_pieces[i];
        if (!m_segments[i].table) {
            if (m_options.contentWidth) column(piece);
            continue;
        }
        if (auto *table = qobject_cast<RichTable *>(piece)) {
            // 24 pixels for each level, but no more than half the column: level 8 gives 192, or
            // 150 in a column of 300. Only the leading inset grows; the trailing one stays at the
            // column's edge.
            const double indent = std::min(m_segments[i].indent * 24.0, w / 2);
            table->setInsets(o + indent, o);
        }
    }
}

int ZidurezRichContent::heightForWidth(int width) const { return m_layout->heightForWidth(width); }

QSize ZidurezRichContent::sizeHint() const { return m_layout->sizeHint(); }

void ZidurezRichContent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The margins and insets depend on the width, so they are worked out again at each resize
    // without rebuilding the pieces.
    placeColumn();
}

} // namespace zidurez

#include "rich_content.moc"
