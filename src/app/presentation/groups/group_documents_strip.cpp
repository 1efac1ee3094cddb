/*
 * Shows the documents linked to one group as a list or a grid of cards, narrowed by a title search
 * and a tag choice. The strip holds the documents it was given, while the search text, the view
 * mode and the parsed previews live in GroupDocumentsMemory and the tag choice in the tags source,
 * both reached through the shared host. The search field, the view switch and the tag picker write
 * there, and the resulting changed signal queues one rebuild of the strip. A rebuild updates the
 * header in place but replaces the body: it filters the documents, fills the preview cache in one
 * batch and then makes a tile for each document left.
 */
#include "app/presentation/groups/group_documents_strip.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/l10n/formatting.h"
#include "app/presentation/groups/group_document_tags.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// Compared with the width of the whole window, not of the strip: below it the view switch drops
// its labels.
constexpr double kNarrow = 640;
// The width one column takes with its gap, so with two or more columns a tile gets at least 228 -
// 8 = 220 pixels.
constexpr double kTileMin = 228;
constexpr double kGroupDocumentsStripGap = 8;

// Falls back to English for a null widget and for one without an AppContext.
Language groupDocumentsStripLanguageOf(const QWidget *widget) {
    if (const AppContext *context = widget ? AppContext::of(widget) : nullptr)
        return context->localization().language();
    return Language::english;
}

// Titles, tag names and previews are user text, and QLabel would by default guess whether a string
// is rich text. With the format fixed, a title such as "<b>Plan</b>" appears with its brackets
// instead of in bold.
QLabel *plainLabel(const QString &value, const QString &name = {}) {
    auto *label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel *smallLabel(const QString &value, const QColor &color, const QString &name = {}) {
    QLabel *label = plainLabel(value, name);
    // The kit's small text, in pixels like every other text of the card (a point size would come
    // out a third larger on a 96 dpi screen).
    mvFollowFontSize(label, MvText::small(QColor()).size);
    mvFollowInk(label, QPalette::WindowText, color);
    return label;
}

MvButton *smallButton(const QString &label, const QString &name, std::function<void()> onPressed) {
    auto *button = new MvButton(label);
    button->setObjectName(name);
    button->setVariant(MvButtonVariant::soft);
    button->setSize(MvButtonSize::sm);
    button->setOnPressed(std::move(onPressed));
    return button;
}

// One option of the view switch: a glyph and, on wider windows, its label.
class ViewOption : public MvPressable {
public:
    ViewOption(MvGlyph glyph, QString label, QWidget *parent = nullptr)
        : MvPressable(parent), m_glyph(glyph), m_label(std::move(label)) {
        setSemanticsLabel(m_label);
        setAccessibleName(m_label);
    }
    // The label changes sizeHint, so the layout has to be told as well as the painter. The
    // selected state is otherwise shown by colour alone, hence the description for assistive
    // tools.
    void setLook(bool selected, bool withLabel) {
        m_selected = selected;
        m_withLabel = withLabel;
        setAccessibleDescription(selected ? mvAccessibleState(MvAccessibleState::selected) : QString());
        updateGeometry();
        update();
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override {
        const int side = int(std::ceil(MvTokens::hRow(this)));
        if (!m_withLabel)
            return {side, side};
        // A square for the glyph, then the text. paintSurface starts the text 4 pixels inside that
        // square, so 12 pixels remain free to its right; the two sums have to change together.
        return {side + QFontMetrics(font()).horizontalAdvance(m_label) + 8, side};
    }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        // Selection wins over hover, so the selected option looks the same under the pointer.
        if (m_selected)
            p.fillRect(rect, palette.accentSoft());
        else if (state.hovered)
            p.fillRect(rect, palette.hover);
        const QColor ink = m_selected ? palette.accent : palette.textSecondary;
        p.setPen(ink);
        const double side = rect.height();
        p.setFont(mvIconFont(this, 15));
        mvDrawGlyph(p, QRectF(rect.left(), rect.top(), side, side), m_glyph);
        if (m_withLabel) {
            p.setFont(font());
            p.drawText(rect.adjusted(side - 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        }
    }

private:
    MvGlyph m_glyph;
    QString m_label;
    bool m_selected = false;
    bool m_withLabel = true;
};

// A rounded card that opens its document when tapped.
class DocumentTile : public MvPressable {
public:
    using MvPressable::MvPressable;

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = MvTokens::palette(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(state.hovered ? palette.hover : palette.surface);
        // Half a pixel in on each side puts the centre of the 1 pixel border on pixel centres: the
        // straight edges stay sharp and the stroke is not cut off at the widget's edge.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Empties a layout: its widgets go (later, they may be mid-event) and nested layouts are freed.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Until the deferred deletion runs the old widget is still a child of the same parent,
            // so without hiding it could be painted along with its replacements.
            widget->hide();
            widget->deleteLater();
        }
        // A nested layout is its own layout item, so deleting it frees the item too and the loop
        // must skip the delete below. It is emptied first because deleting a layout does not
        // delete the widgets it arranges.
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            delete inner;
            continue;
        }
        delete item;
    }
}

// A small chip in the tag's colour.
QLabel *tagChip(const FocusTag &tag) {
    QLabel *chip = plainLabel(tag.name(), QStringLiteral("document-tag-") + tag.id());
    const QColor color = parseColor(tag.color());
    // The background is the text colour at 12 percent opacity, so a chip needs just the one colour
    // its tag carries.
    QColor soft = color;
    soft.setAlphaF(0.12);
    mvSetLocalStyleSheet(chip, QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 6px;"
                                       " padding: 3px 8px; }")
                            .arg(color.name())
                            .arg(soft.red())
                            .arg(soft.green())
                            .arg(soft.blue())
                            .arg(soft.alphaF()));
    mvFollowFontSize(chip, 11);
    return chip;
}

} // namespace

// Gives one entry per input, in the same order; readablePreview takes the front entry and
// preparePreviews pairs entries with documents by index. An entry without a value means the HTML
// could not be read, which the tile words differently from a text that is merely empty.
std::vector<std::optional<QString>> readablePreviews(const QStringList &htmls) {
    // Stored HTML of any depth, read as a whole document: the parser and the text walk stay linear
    // and shallow.
    std::vector<std::optional<QString>> texts = storedHtmlTexts(htmls);
    // White space as scripts on the web count it, not only ASCII.
    static const QRegularExpression spaces(QStringLiteral(
        "[\\t\\n\\x{000B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]+"));
    for (std::optional<QString> &text : texts)
        if (text)
            *text = text->replace(spaces, QStringLiteral(" ")).trimmed();
    return texts;
}

std::optional<QString> readablePreview(const QString &html) { return readablePreviews({html}).front(); }

// Here unreadable and empty HTML both give an empty string; callers that must tell them apart use
// readablePreview.
QString documentPreview(const QString &html) { return readablePreview(html).value_or(QString()); }

// The gap is added once because n columns have only n - 1 gaps between them. A width of 447 gives
// 455 / 228, so one column; 448 gives exactly two, and 676 gives three, the most there can be.
// Zero or a negative width still gives one, so the result can be used as a divisor.
int documentGridColumns(double width) {
    if (!std::isfinite(width))
        return 1;
    const int n = int(std::floor((width + kGroupDocumentsStripGap) / kTileMin));
    return std::clamp(n, 1, 3);
}

// Shares out what the gaps leave: 676 pixels in three columns give (676 - 16) / 3 = 220 each. A
// column count below one is taken as one, and a width smaller than the gaps gives 0, not a
// negative size.
double documentTileWidth(double width, int columns) {
    columns = std::max(1, columns);
    return std::max(0.0, (width - (columns - 1) * kGroupDocumentsStripGap) / columns);
}

// ---- memory -------------------------------------------------------------------------------------------

void GroupDocumentsMemory::setSearch(const QString &groupId, const QString &value) {
    if (value.isEmpty()) {
        if (!m_search.remove(groupId))
            return;
    } else {
        if (m_search.value(groupId) == value)
            return;
        m_search.insert(groupId, value);
    }
    emit changed();
}

// Creates the group's controller on first use, filled with the remembered search. The memory is
// its parent, so the text survives when a strip is destroyed and built again.
MvTextController *GroupDocumentsMemory::searchController(const QString &groupId) {
    QPointer<MvTextController> &controller = m_controllers[groupId];
    if (!controller)
        controller = new MvTextController(m_search.value(groupId), this);
    return controller;
}

// Membership in m_cards means the card view, so a group that was never switched shows the list.
void GroupDocumentsMemory::setCards(const QString &groupId, bool cards) {
    if (cards == m_cards.contains(groupId))
        return;
    if (cards)
        m_cards.insert(groupId);
    else
        m_cards.remove(groupId);
    emit changed();
}

// A cached text holds as long as the document's updatedAt is equal to the one stored with it; the
// content itself is not compared. An unreadable result is cached too, so such a document is not
// parsed again on each rebuild.
std::optional<QString> GroupDocumentsMemory::previewOf(const TaskDocument &document) {
    const auto found = m_previews.constFind(document.id());
    if (found != m_previews.cend() && found->updatedAt == document.updatedAt())
        return found->text;
    const std::optional<QString> text = readablePreview(document.content());
    m_previews.insert(document.id(), CachedPreview{document.updatedAt(), text});
    return text;
}

// Parses in one batch the documents whose preview is absent or out of date. Called before the
// tiles are made, it lets previewOf answer each of them from the cache.
void GroupDocumentsMemory::preparePreviews(const std::vector<TaskDocument> &documents) {
    std::vector<const TaskDocument *> missing;
    QStringList htmls;
    for (const TaskDocument &document : documents) {
        const auto found = m_previews.constFind(document.id());
        if (found != m_previews.cend() && found->updatedAt == document.updatedAt())
            continue;
        // Points into the caller's vector, which stays unchanged during this call. missing and
        // htmls grow together, so index i means the same document in both and in the texts below.
        missing.push_back(&document);
        htmls << document.content();
    }
    if (missing.empty())
        return;
    const std::vector<std::optional<QString>> texts = readablePreviews(htmls);
    for (size_t i = 0; i < missing.size(); ++i)
        m_previews.insert(missing[i]->id(), CachedPreview{missing[i]->updatedAt(), texts[i]});
}

// ---- the strip ----------------------------------------------------------------------------------------

GroupDocumentsStrip::GroupDocumentsStrip(std::shared_ptr<GroupHost> host, QString groupId, QWidget *parent)
    : QWidget(parent), m_host(std::move(host)), m_groupId(std::move(groupId)) {
    setObjectName(QStringLiteral("canvas-documents-") + m_groupId);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);
    // The header is built once and kept; only m_dynamic is emptied on a rebuild. The search field
    // therefore survives the rebuilds that its own typing sets off.
    buildHeader();
    m_dynamic = new QWidget;
    m_dynamic->setObjectName(QStringLiteral("canvas-documents-body"));
    new QVBoxLayout(m_dynamic);
    m_dynamic->layout()->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_dynamic);

    // Merges a burst of signals into one rebuild on the next turn of the event loop. "Clear
    // filters", for example, may change both the search and the tag selection but redraws the
    // strip once. The rebuild also starts only after the handler that caused the change has
    // returned.
    const auto queue = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        // With the strip as the timer's context, the call is dropped if the strip is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            // Reset before rebuilding, so a change signalled during the rebuild queues another one
            // instead of being lost.
            m_rebuildQueued = false;
            rebuild();
        });
    };
    connect(&m_host->documentsMemory(), &GroupDocumentsMemory::changed, this, queue);
    connect(&m_host->documentTags(), &GroupDocumentTagsSource::changed, this, queue);
    if (ZidurezController *controller = m_host->controller())
        connect(controller, &ZidurezController::changed, this, queue);
    rebuild();
}

bool GroupDocumentsStrip::narrow() const { return window()->width() < kNarrow; }

void GroupDocumentsStrip::buildHeader() {
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<GroupDocumentsStrip> self = this;

    m_loadErrorRow = new QWidget;
    auto *errorRow = new QHBoxLayout(m_loadErrorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_loadError = smallLabel(QString(), MvToneColors::color(MvTone::danger), QStringLiteral("canvas-documents-error"));
    m_loadError->setWordWrap(true);
    errorRow->addWidget(m_loadError, 1);
    // The strip itself owns a share of the host; the callbacks hold it weakly so that they do not
    // keep it alive, and do nothing once it is gone.
    std::weak_ptr<GroupHost> weak = m_host;
    errorRow->addWidget(smallButton(QCoreApplication::translate("GroupDocuments", "Retry"), QStringLiteral("canvas-documents-retry"), [weak] {
        if (auto host = weak.lock(); host && host->controller())
            detach(host->controller()->refresh());
    }));
    m_layout->addWidget(m_loadErrorRow);

    MvTextFieldOptions options;
    options.controller = m_host->documentsMemory().searchController(m_groupId);
    options.hint = QCoreApplication::translate("GroupDocuments", "Search documents...");
    options.prefixIcon = GroupGlyphs::search;
    const QString groupId = m_groupId;
    options.onChanged = [weak, groupId](const QString &value) {
        if (auto host = weak.lock())
            host->documentsMemory().setSearch(groupId, value);
    };
    m_search = new MvTextField(options);
    m_search->setObjectName(QStringLiteral("canvas-document-search-") + m_groupId);
    m_layout->addWidget(m_search);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *switchBox = new QWidget;
    switchBox->setObjectName(QStringLiteral("canvas-document-view-") + m_groupId);
    switchBox->setAttribute(Qt::WA_StyledBackground);
    mvFollowLocalStyleSheet(switchBox, [id = m_groupId](const ZidurezPalette &p) {
        // The selector names this one box, so the border is not inherited by the two options
        // inside it.
        return QStringLiteral("#canvas-document-view-%1 { border: 1px solid %2; border-radius: 10px; }").arg(id, p.border.name());
    });
    auto *switchColumn = new QVBoxLayout;
    switchColumn->setSpacing(2);
    auto *options2 = new QHBoxLayout(switchBox);
    options2->setContentsMargins(1, 1, 1, 1);
    options2->setSpacing(0);
    auto *list = new ViewOption(GroupGlyphs::list, QCoreApplication::translate("GroupDocuments", "List"));
    list->setObjectName(QStringLiteral("canvas-document-view-%1-list").arg(m_groupId));
    list->setOnTap([self] {
        if (self)
            self->selectView(false);
    });
    auto *cards = new ViewOption(GroupGlyphs::cards, QCoreApplication::translate("GroupDocuments", "Cards"));
    cards->setObjectName(QStringLiteral("canvas-document-view-%1-cards").arg(m_groupId));
    cards->setOnTap([self] {
        if (self)
            self->selectView(true);
    });
    options2->addWidget(list);
    options2->addWidget(cards);
    m_listOption = list;
    m_cardsOption = cards;
    switchColumn->addWidget(switchBox);
    m_caption = smallLabel(QString(), palette.textSecondary, QStringLiteral("canvas-document-view-caption"));
    switchColumn->addWidget(m_caption);
    row->addLayout(switchColumn);

    // Starts with an empty choice; rebuild supplies the tags and the callbacks.
    m_picker = new GroupDocumentTagsPicker(GroupDocumentTagsChoice{});
    row->addWidget(m_picker, 1, Qt::AlignTop);
    m_layout->addLayout(row);
}

// On a wide window each option carries its own label and the caption is hidden. On a narrow one
// the options shrink to glyphs and the caption names the current view.
void GroupDocumentsStrip::refreshSwitch() {
    const bool cards = m_host->documentsMemory().cards(m_groupId);
    const bool withLabels = !narrow();
    // The casts hold because buildHeader stores nothing but ViewOption objects in these two
    // members.
    static_cast<ViewOption *>(m_listOption)->setLook(!cards, withLabels);
    static_cast<ViewOption *>(m_cardsOption)->setLook(cards, withLabels);
    m_caption->setText(cards ? QCoreApplication::translate("GroupDocuments", "Cards") : QCoreApplication::translate("GroupDocuments", "List"));
    m_caption->setVisible(!withLabels);
}

// Rebuilds at once rather than through the queue, so the new tiles exist when this returns.
void GroupDocumentsStrip::setDocuments(std::vector<TaskDocument> documents) {
    m_documents = std::move(documents);
    rebuild();
}

// A document has to pass both filters, and the given order is kept. The search looks at titles
// only and ignores case and outer spaces: " Plan " finds "Floor plan".
std::vector<TaskDocument> GroupDocumentsStrip::shownDocuments() const {
    const QString query = m_host->documentsMemory().search(m_groupId).trimmed().toLower();
    GroupDocumentTagsSource &tags = m_host->documentTags();
    std::vector<TaskDocument> shown;
    for (const TaskDocument &document : m_documents) {
        if (!query.isEmpty() && !document.title().toLower().contains(query))
            continue;
        if (!tags.matchesSelection(m_groupId, document))
            continue;
        shown.push_back(document);
    }
    return shown;
}

// Only records the choice; the switch and the tiles follow through the memory's changed signal.
void GroupDocumentsStrip::selectView(bool cards) { m_host->documentsMemory().setCards(m_groupId, cards); }

void GroupDocumentsStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool cards = m_host->documentsMemory().cards(m_groupId);
    // 24 is the sum of the left and right margins of m_layout, and 0 columns stands for the list.
    // rebuild must use the same formula, or the comparison below would not settle.
    const int columns = cards ? documentGridColumns(width() - 24) : 0;
    // Rebuilds only when the layout would differ. In the card view, strip widths from 472 to 699
    // all give two columns, so dragging within that range keeps the tiles. The caption's hidden
    // flag records whether the last rebuild saw a wide window; isHidden is used because isVisible
    // is also false while a parent is not shown.
    if (columns != m_columns || m_caption->isHidden() != !narrow())
        rebuild();
}

void GroupDocumentsStrip::rebuild() {
    ZidurezController *controller = m_host->controller();
    GroupDocumentTagsSource &tagsSource = m_host->documentTags();
    const GroupDocumentTagsView view = tagsSource.view(m_groupId);
    const ZidurezPalette palette = MvTokens::palette(this);

    const std::optional<QString> loadError = controller ? controller->documentsError() : std::nullopt;
    m_loadErrorRow->setVisible(loadError.has_value());
    m_loadError->setText(loadError.value_or(QString()));
    refreshSwitch();

    std::weak_ptr<GroupHost> weak = m_host;
    const QString groupId = m_groupId;
    GroupDocumentTagsChoice choice;
    choice.tags = view.tags;
    // Asks the source each time instead of the view taken above, so the check list sees the
    // selection as it is when asked, even between two rebuilds.
    choice.isSelected = [weak, groupId](const FocusTag &tag) {
        auto host = weak.lock();
        return host && host->documentTags().selected(groupId, tag);
    };
    choice.toggle = [weak, groupId](const FocusTag &tag) {
        if (auto host = weak.lock()) {
            GroupDocumentTagsSource &source = host->documentTags();
            source.select(groupId, tag, !source.selected(groupId, tag));
        }
    };
    m_picker->setChoice(choice);

    QLayout *old = m_dynamic->layout();
    clearLayout(old);
    // The constructor gave m_dynamic a QVBoxLayout. It is emptied and reused, never replaced,
    // which keeps this cast valid.
    auto *body = static_cast<QVBoxLayout *>(old);
    body->setSpacing(8);

    // A refresh is announced only while the view's source is "none"; with any other source the
    // update goes on without a notice.
    if (view.refreshing && view.source == u"none")
        body->addWidget(smallLabel(QCoreApplication::translate("GroupDocuments", "Updating tags…"), palette.textSecondary, QStringLiteral("canvas-documents-tags-updating")));
    if (view.state == u"offline")
        body->addWidget(
            smallLabel(QCoreApplication::translate("GroupDocuments", "Saved tags · offline"), palette.textSecondary, QStringLiteral("canvas-documents-tags-offline")));
    if (view.error) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel *error = smallLabel(*view.error, MvToneColors::color(MvTone::danger), QStringLiteral("canvas-documents-tags-error"));
        error->setWordWrap(true);
        line->addWidget(error, 1);
        // Reloads this group's tags alone, unlike the Retry in the header, which refreshes the
        // whole controller.
        line->addWidget(smallButton(QCoreApplication::translate("GroupDocuments", "Retry"), QStringLiteral("canvas-documents-tags-retry"), [weak, groupId] {
            if (auto host = weak.lock())
                host->documentTags().load(groupId);
        }));
        body->addWidget(row);
    }
    // Judged on the trimmed text, as in shownDocuments: a search of spaces filters nothing, so by
    // itself it does not bring up the button.
    const bool searching = !m_host->documentsMemory().search(m_groupId).trimmed().isEmpty();
    if (searching || !view.selection.isEmpty()) {
        auto *clear = smallButton(QCoreApplication::translate("GroupDocuments", "Clear filters"), QStringLiteral("canvas-documents-clear-filters"), [weak, groupId] {
            auto host = weak.lock();
            if (!host)
                return;
            // The field follows its text controller, which outlives this strip.
            host->documentsMemory().searchController(groupId)->setText(QString());
            // If the field has already reported its empty text, the entry is gone and this call
            // returns without a second signal.
            host->documentsMemory().setSearch(groupId, QString());
            host->documentTags().clearSelection(groupId);
        });
        auto *row = new QHBoxLayout;
        row->addWidget(clear);
        row->addStretch(1);
        body->addLayout(row);
    }

    const std::vector<TaskDocument> shown = shownDocuments();
    // Has to come before the tiles: each one asks previewOf, which would otherwise parse its
    // document separately.
    m_host->documentsMemory().preparePreviews(shown);
    const int n = int(shown.size());
    body->addWidget(smallLabel(n == 1 ? QCoreApplication::translate("GroupDocuments", "1 related document") : QCoreApplication::translate("GroupDocuments", "%1 related documents").arg(n),
                               palette.textSecondary, QStringLiteral("canvas-documents-count")));

    const bool cards = m_host->documentsMemory().cards(m_groupId);
    // Set before the early returns below, so an empty strip or a list also leaves the value that
    // resizeEvent compares with; a stale one would cause a rebuild on every resize.
    m_columns = cards ? documentGridColumns(width() - 24) : 0;
    if (shown.empty()) {
        // Tells a group without documents from one whose documents are all filtered out.
        QLabel *empty = plainLabel(m_documents.empty() ? QCoreApplication::translate("GroupDocuments", "There are no documents linked to this group yet.")
                                                       : QCoreApplication::translate("GroupDocuments", "No documents match these filters."),
                                   QStringLiteral("canvas-documents-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        body->addWidget(empty);
        return;
    }
    if (!cards) {
        for (const TaskDocument &document : shown)
            body->addWidget(tile(document));
        return;
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(int(kGroupDocumentsStripGap));
    // Equal stretch makes the columns share the width evenly, whatever their tiles contain.
    for (int column = 0; column < m_columns; ++column)
        grid->setColumnStretch(column, 1);
    for (int i = 0; i < n; ++i)
        grid->addWidget(tile(shown[std::size_t(i)]), i / m_columns, i % m_columns, Qt::AlignTop);
    body->addLayout(grid);
}

QWidget *GroupDocumentsStrip::tile(const TaskDocument &document) {
    const ZidurezPalette palette = MvTokens::palette(this);
    auto *card = new DocumentTile;
    card->setObjectName(QStringLiteral("canvas-document-") + document.id());
    std::weak_ptr<GroupHost> weak = m_host;
    // Takes a copy of the document, since the tile can outlive the vector its reference came from.
    card->setOnTap([weak, document] {
        if (auto host = weak.lock())
            host->clickDocument(document);
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *glyph = new QLabel(GroupGlyphs::document.text());
    glyph->setFont(mvIconFont(18));
    mvFollowFontSize(glyph, 18, true);
    mvFollowInk(glyph, QPalette::WindowText, palette.accent);
    head->addWidget(glyph);
    QLabel *title = plainLabel(document.title().isEmpty() ? QCoreApplication::translate("GroupDocuments", "Untitled") : document.title(), QStringLiteral("document-title"));
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    mvFollowFontSize(title, 13);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    column->addLayout(head);

    const std::optional<QString> previewText = m_host->documentsMemory().previewOf(document);
    // Three cases: no value means the content could not be read, an empty text means there is
    // nothing to show, and anything else is the preview itself.
    const QString shownPreview = !previewText ? QCoreApplication::translate("GroupDocuments", "This document can't be previewed safely.")
                                 : previewText->isEmpty() ? QCoreApplication::translate("GroupDocuments", "No description")
                                                          : *previewText;
    QLabel *preview = smallLabel(shownPreview, palette.textSecondary, QStringLiteral("document-preview"));
    preview->setWordWrap(true);
    // Room for two lines and 2 spare pixels; a longer preview is cut off, which keeps the tiles of
    // a row similar in height.
    preview->setMaximumHeight(QFontMetrics(preview->font()).lineSpacing() * 2 + 2);
    column->addWidget(preview);

    const std::vector<FocusTag> tags = m_host->documentTags().tagsForDocument(m_groupId, document);
    if (!tags.empty()) {
        auto *chips = new QWidget;
        auto *wrap = new MvWrapLayout(chips, 4, 4);
        for (const FocusTag &tag : tags)
            wrap->addWidget(tagChip(tag));
        column->addWidget(chips);
    }

    std::optional<DateTime> time;
    // The last change is preferred to the creation time. createdAt is consulted only when
    // updatedAt is absent, so an updatedAt that cannot be parsed leaves the tile without a date.
    if (document.updatedAt())
        time = DateTime::tryParse(*document.updatedAt());
    else if (document.createdAt())
        time = DateTime::tryParse(*document.createdAt());
    const bool favorite = document.isFavorite().value_or(false);
    if (time || favorite) {
        auto *footer = new QHBoxLayout;
        footer->setSpacing(4);
        if (time) {
            QLabel *clock = smallLabel(GroupGlyphs::postponed.text(), palette.textFaint);
            // The glyph is a character of the icon font, so the text font from smallLabel has to
            // be replaced after the label is made.
            clock->setFont(mvIconFont(12));
            mvFollowFontSize(clock, 12, true);
            footer->addWidget(clock);
            footer->addWidget(smallLabel(formatShortDate(time->toLocal(), groupDocumentsStripLanguageOf(this), true), palette.textFaint,
                                         QStringLiteral("document-date")));
        }
        // Pushes the star to the right edge, also when there is no date before it.
        footer->addStretch(1);
        if (favorite) {
            QLabel *star = smallLabel(GroupGlyphs::star.text(), MvToneColors::color(MvTone::warning),
                                      QStringLiteral("document-favorite"));
            star->setFont(mvIconFont(14));
            mvFollowFontSize(star, 14, true);
            // A bare glyph says nothing to a screen reader, so the star gets a name in words.
            star->setAccessibleName(QCoreApplication::translate("GroupDocuments", "Favorite"));
            footer->addWidget(star);
        }
        column->addLayout(footer);
    }
    return card;
}

} // namespace zidurez
