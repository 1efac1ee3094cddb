/*
 * Implements a searchable selector: a field that opens a pop-up with a search box above a filtered
 * list, in a single-choice and a multi-choice form. Typing filters the items again and rebuilds
 * the list; rows are addressed by their index in the filtered result, with an optional create row
 * last. Taps and the Enter key both end in choose(), which reports through callbacks. The single
 * form closes the pop-up with the value, which a coroutine awaits. The multi form leaves the
 * selection with its owner and reads it again when the owner's object signals a change.
 */
#include "app/ui/mv_combobox.h"

#include "app/core/detach.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace zidurez {

namespace {

constexpr MvGlyph kSearch{0xE151};
constexpr MvGlyph kPlus{0xE13D};
constexpr MvGlyph kChevronDown{0xE06D};
constexpr auto kComboboxFixed = std::chrono::milliseconds(120);

QFont styleFont(const QWidget* w, const MvTextStyle& style) {
    QFont f = w->font();
    f.setFamily(mvTextFontFamily());
    return style.font(w, f);
}

// A linear search by QVariant equality, which buildRow() uses to mark the selected rows in
// multi-choice mode.
bool containsValue(const QVariantList& values, const QVariant& value) {
    for (const QVariant& v : values)
        if (v == value) return true;
    return false;
}

} // namespace

// ---- filter and maths ----------------------------------------------------------------------------

QList<MvMenuItem> mvComboFilter(const QString& query, const QList<MvMenuItem>& items) {
    static const QRegularExpression kBlank(QStringLiteral("\\s+"));
    const QStringList tokens = query.toLower().split(kBlank, Qt::SkipEmptyParts);
    QList<MvMenuItem> out;
    for (const MvMenuItem& item : items) {
        if (!item.hasValue() || !item.enabled) continue;
        const QString label = item.label.toLower();
        const QString description = item.description.value_or(QString()).toLower();
        bool all = true;
        for (const QString& token : tokens) {
            if (!label.contains(token) && !description.contains(token)) {
                all = false;
                break;
            }
        }
        if (all) out.append(item);
    }
    return out;
}

// Returns the trimmed text to create, or nothing when the query is blank or an entry already has
// that label, ignoring case and outer spaces. With an entry "Red", the query " red " gives
// nothing, while " Rose " gives "Rose". Disabled entries count as taken too, although
// mvComboFilter() hides them.
std::optional<QString> mvComboCreateQuery(const QString& query, const QList<MvMenuItem>& items) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const MvMenuItem& item : items)
        if (item.hasValue() && item.label.trimmed().toLower() == lower) return std::nullopt;
    return trimmed;
}

// Gives the smallest scroll change that brings the whole row into view. With rows of 32 and a
// viewport of 280 at offset 0, row 9 spans 288 to 320, so the result is 320 - 280 = 40. At offset
// 100, row 2 starts at 64, above the view, so the result is 64. A row already in view leaves the
// offset as it is.
double mvComboScrollFor(int active, double rowHeight, double offset, double viewport) {
    const double top = active * rowHeight;
    if (top < offset) return top;
    if (top + rowHeight > offset + viewport) return top + rowHeight - viewport;
    return offset;
}

namespace {
// An 8-pixel dot with 3 pixels of margin on each side.
class ComboDot : public QWidget {
public:
    explicit ComboDot(const QColor& color) : m_color(color) {
        setObjectName(QStringLiteral("mv-combo-dot"));
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return QSize(14, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(3, 0, 8, 8));
    }

private:
    QColor m_color;
};
} // namespace

// The widget comes back without a parent, so the caller must give it one or delete it. MvComboRow
// adopts what an entry's leading function returns in just that way.
QWidget* mvComboDot(const QColor& color) { return new ComboDot(color); }

// ---- MvComboRow ----------------------------------------------------------------------------------

MvComboRow::MvComboRow(const MvMenuItem& item, bool active, bool selected, QWidget* parent)
    : MvPressable(parent), m_item(item), m_active(active), m_selected(selected) {
    setObjectName(QStringLiteral("mv-combo-row"));
    setSemanticsLabel(item.label);
    if (item.leading) {
        // The entry holds a function rather than a widget because rows come and go as the list
        // scrolls: each row makes its own leading widget and, as its parent, deletes it.
        m_leading = item.leading();
        if (m_leading) {
            m_leading->setParent(this);
            // Lets a press on the leading widget reach the row beneath it, so that the tap still
            // chooses the entry.
            m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    if (item.trailing) {
        m_trailing = item.trailing();
        // Unlike the leading widget, this one still receives mouse events, so a control placed
        // here can react to its own clicks.
        if (m_trailing) m_trailing->setParent(this);
    }
    // Keyboard focus has to stay in the search editor, because the panel handles the arrow, Enter
    // and Escape keys through an event filter on that editor.
    setFocusPolicy(Qt::NoFocus);
}

void MvComboRow::activeChanged() { setFocusPolicy(Qt::NoFocus); }

// The order sets the priority: the active or hovered look wins over the selected one. A row that
// is both active and selected therefore gets the hover colour, and is told apart by its check
// mark.
QColor MvComboRow::targetBackground() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    if (m_active || pressState().hovered) return p.hover;
    if (m_selected) return p.surfaceAlt;
    return Qt::transparent;
}

// Before scaling, the width is 8 of padding on each side, the label, and 23 for an icon (15 plus a
// gap of 8): a label of 100 with an icon gives 16 + 100 + 23 = 139. The description is not
// measured. Inside the result list the height given here is not used, since Results::place() sets
// the geometry from the panel's row height.
QSize MvComboRow::sizeHint() const {
    const QFontMetricsF fm(styleFont(this, MvText::body(QColor())));
    double w = MvTokens::px(this, 16) + fm.horizontalAdvance(m_item.label);
    if (m_leading) w += m_leading->sizeHint().width() + MvTokens::px(this, 8);
    else if (m_item.icon) w += MvTokens::px(this, 23);
    if (m_trailing) w += MvTokens::px(this, 8) + m_trailing->sizeHint().width();
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(MvTokens::hRow(this)));
}

void MvComboRow::resizeEvent(QResizeEvent*) {
    // The paddings and the gap of 8 must agree with those in paintSurface(), which leaves room for
    // these child widgets when it places the text.
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        mvPlaceChild(m_leading, QRectF(MvTokens::px(this, 8), (height() - s.height()) / 2.0, s.width(), s.height()));
    }
    if (m_trailing) {
        const QSize s = m_trailing->sizeHint();
        mvPlaceChild(m_trailing, QRectF(width() - MvTokens::px(this, 8) - s.width(), (height() - s.height()) / 2.0,
                                        s.width(), s.height()));
    }
}

void MvComboRow::paintSurface(QPainter& p, const QRectF& rect, const MvPressState&) {
    const ZidurezPalette pal = ZidurezPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(targetBackground());
    const double s = MvTokens::interfaceScale(this);
    p.drawRoundedRect(rect, 6 * s, 6 * s);
    // These two edges move inwards as the leading and trailing parts claim their space; what
    // remains between them is the room for the text.
    double left = rect.left() + 8 * s;
    double right = rect.right() - 8 * s;
    if (m_leading) {
        left += m_leading->width() + 8 * s;
    } else if (m_item.icon) {
        p.setFont(mvIconFont(this, 15));
        p.setPen(m_item.tone == MvTone::neutral ? pal.textSecondary : MvToneColors::color(m_item.tone));
        mvDrawGlyph(p, QRectF(left, rect.top(), 15 * s, rect.height()), *m_item.icon);
        left += 23 * s;
    }
    if (m_trailing) {
        // A trailing widget takes the place of the check mark, so a selected row that has one
        // shows its selection only through the background.
        right -= m_trailing->width() + 8 * s;
    } else if (m_selected) {
        p.setFont(mvIconFont(this, 15));
        p.setPen(pal.accent);
        mvDrawGlyph(p, QRectF(right - 15 * s, rect.top(), 15 * s, rect.height()), MvGlyphs::check);
        right -= 23 * s;
    }
    const MvTextStyle body = MvText::body(pal.text);
    const MvTextStyle caption = MvText::caption(pal.textFaint);
    // The lines as this row shows them: the text zooms with the interface.
    const double bodyLine = body.at(this).lineHeightPx();
    const double captionLine = caption.at(this).lineHeightPx();
    const bool hasDescription = m_item.description && !m_item.description->isEmpty();
    // One or two lines are centred as a single block: in a row 44 high with lines of 20 and 16,
    // the block is 36 and starts 4 below the top.
    const double block = bodyLine + (hasDescription ? captionLine : 0);
    double y = rect.top() + (rect.height() - block) / 2;
    // Kept at zero or more, because the leading and trailing parts can be wider than a very narrow
    // row.
    const double room = std::max(0.0, right - left);
    const QFont bodyFont = styleFont(this, body);
    p.setFont(bodyFont);
    p.setPen(pal.text);
    p.drawText(QRectF(left, y, room, bodyLine), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(bodyFont).elidedText(m_item.label, Qt::ElideRight, room));
    if (hasDescription) {
        y += bodyLine;
        const QFont captionFont = styleFont(this, caption);
        p.setFont(captionFont);
        p.setPen(pal.textFaint);
        p.drawText(QRectF(left, y, room, captionLine), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(captionFont).elidedText(*m_item.description, Qt::ElideRight, room));
    }
}

// ---- the result list -----------------------------------------------------------------------------

// A list of fixed-height rows that builds only the rows in view.
class MvComboPanel::Results : public QAbstractScrollArea {
public:
    // The panel is both the parent and the factory for rows: place() calls back into its
    // buildRow(), so the panel's items and active index must be up to date before any rebuild
    // here.
    explicit Results(MvComboPanel* panel) : QAbstractScrollArea(panel), m_panel(panel) {
        setObjectName(QStringLiteral("mv-combo-results"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        mvClearScrollBackground(this);
        setFocusPolicy(Qt::NoFocus);
    }

    // The extra 8 is the inner margin of 4 above the first row and 4 below the last. Both place()
    // and scrollToActive() count on the upper 4.
    double contentHeight() const { return m_count * m_rowHeight + 8; }
    double rowHeightUsed() const { return m_rowHeight; }

    // The range comes first because place() reads the scroll position: a shorter list can pull
    // that position back, and the rows must be built for the corrected one. The rebuild then
    // replaces the rows made from the earlier content.
    void setContent(int count, double rowHeight) {
        m_count = count;
        m_rowHeight = rowHeight;
        updateRange();
        rebuildAll();
    }

    void updateRange() {
        const int vh = viewport()->height();
        verticalScrollBar()->setPageStep(vh);
        verticalScrollBar()->setSingleStep(static_cast<int>(m_rowHeight));
        // Ten rows of 32 give a content height of 328, so a viewport of 280 can scroll from 0 to
        // 48. Content that fits gives a range of 0 to 0.
        verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight())) - vh));
    }

    // Rows receive their entry, active mark and selected mark when they are constructed, so a
    // change to any of these needs new rows and not just a repaint.
    void rebuildAll() {
        for (auto& [index, row] : m_rows)
            if (row) delete row.data();
        m_rows.clear();
        place();
    }

    // Builds the rows in view, drops the others, and puts each at its place.
    void place() {
        const double offset = verticalScrollBar()->value();
        const double vh = viewport()->height();
        // With rows of 32, offset 100 and a viewport of 280, first is floor(96 / 32) = 3 and last
        // is ceil(376 / 32) = 12. Rounding outwards can include a row just past the edge but
        // leaves no gap. Both ends are kept within the list, and an empty list gives last = -1, so
        // nothing is built.
        const int first = std::max(0, static_cast<int>(std::floor((offset - 4) / m_rowHeight)));
        const int last = std::min(m_count - 1, static_cast<int>(std::ceil((offset + vh - 4) / m_rowHeight)));
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            // The last test also drops entries whose widget was deleted elsewhere, which the
            // QPointer then reports as null.
            if (it->first < first || it->first > last || !it->second) {
                if (it->second) delete it->second.data();
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = first; i <= last; ++i) {
            // For an index not yet in the map, operator[] inserts a null pointer, and that is what
            // triggers the build below. Rows that stayed in view are reused and only moved.
            QPointer<MvComboRow>& row = m_rows[i];
            if (!row) {
                row = m_panel->buildRow(i, viewport());
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                row->show();
            }
            row->setGeometry(4, static_cast<int>(std::round(4 + i * m_rowHeight - offset)),
                             std::max(0, viewport()->width() - 8), static_cast<int>(m_rowHeight));
        }
    }

    QList<MvComboRow*> rows() const {
        QList<MvComboRow*> out;
        for (const auto& [index, row] : m_rows)
            if (row) out.append(row);
        return out;
    }

protected:
    // The rows are real child widgets at computed positions, so scrolling means placing them
    // again, which also builds the rows that come into view.
    void scrollContentsBy(int, int) override { place(); }
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        // A new viewport height changes the scroll maximum and possibly the position, so the range
        // has to be updated before the rows are placed.
        updateRange();
        place();
    }

private:
    MvComboPanel* m_panel;
    int m_count = 0;
    double m_rowHeight = 32;
    // Keyed by row index and ordered, so rows() returns the built rows from top to bottom. It
    // holds just the rows around the viewport, not the whole list.
    std::map<int, QPointer<MvComboRow>> m_rows;
};

// ---- MvComboPanel --------------------------------------------------------------------------------

MvComboPanel::MvComboPanel(MvComboPanelOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("mv-combo-panel"));
    m_header = m_options.header;
    // The panel becomes the header's owner. The pointer in the stored options is cleared
    // afterwards, leaving m_header as the panel's handle to it.
    if (m_header) m_header->setParent(this);
    m_options.header = nullptr;

    // The controller is created before the field because the field options carry it. Its change
    // signal drives the filter through queryChanged().
    m_query = new MvTextController(QString(), this);
    MvTextFieldOptions field;
    field.controller = m_query;
    field.bare = true;
    field.hint = m_options.searchHint;
    field.autofocus = true;
    field.capitalization = MvCapitalization::none;
    connect(m_query, &MvTextController::changed, this, [this] { queryChanged(); });
    m_search = new QWidget(this);
    m_search->setObjectName(QStringLiteral("mv-combo-search"));
    m_field = new MvTextField(field, m_search);
    m_field->setObjectName(QStringLiteral("mv-combo-search-field"));
    // The filter lets the panel see key presses before the line edit does, so the arrows, Enter
    // and Escape steer the list while the cursor stays in the text.
    m_field->editor()->installEventFilter(this);
    // Giving focus to the panel puts the cursor in the search box. The multi-choice sheet relies
    // on this, since its frame in turn uses the panel as focus proxy.
    setFocusProxy(m_field->editor());

    m_results = new Results(this);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("mv-combo-empty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(m_options.sheet ? (Qt::AlignHCenter | Qt::AlignTop) : Qt::AlignCenter);
    m_empty->setMargin(16);
    m_empty->setText(m_options.emptyText);

    // The first active row is the selected entry's place in the unfiltered list.
    if (!m_options.selectedValues && m_options.selected.isValid()) {
        // The blank query applies the same rules as the visible list, so that the index fits its
        // rows. With A, a disabled B and a selected C, C is row 1 and not row 2.
        const QList<MvMenuItem> all = mvComboFilter(QString(), m_options.items);
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].value == m_options.selected) {
                m_active = i;
                break;
            }
        }
    }
    // Must come after the results list and the empty label exist and the active row is set, since
    // it uses all three.
    rebuild();
}

MvComboPanel::~MvComboPanel() = default;

QAbstractScrollArea* MvComboPanel::results() const { return m_results; }

// The typed query survives, and the active index is kept where it still fits, so a live update
// does not throw the user back to the first row.
void MvComboPanel::setItems(QList<MvMenuItem> items) {
    m_options.items = std::move(items);
    rebuild();
}

// A list, even an empty one, puts the panel in multi-choice mode. Without a value, buildRow()
// falls back to comparing entries with the single selected value.
void MvComboPanel::setSelectedValues(std::optional<QVariantList> values) {
    m_options.selectedValues = std::move(values);
    rebuild();
}

QString MvComboPanel::query() const { return m_query->text(); }

void MvComboPanel::setQuery(const QString& query) { m_query->setText(query); }

// Computed afresh on each call rather than cached. Row count, row building and choosing all go
// through it, so an index means the same row in each of them as long as the query and items have
// not changed in between.
QList<MvMenuItem> MvComboPanel::filtered() const { return mvComboFilter(query(), m_options.items); }

// Without an onCreate callback there is no create row, whatever the query is.
std::optional<QString> MvComboPanel::createQuery() const {
    if (!m_options.onCreate) return std::nullopt;
    return mvComboCreateQuery(query(), m_options.items);
}

// The create row comes after the matches: with three matches and a new name the count is 4 and the
// create row has index 3. buildRow() and choose() treat an index past the matches accordingly.
int MvComboPanel::rowCount() const { return static_cast<int>(filtered().size()) + (createQuery() ? 1 : 0); }

// A single entry with a description makes all rows taller, even while the filter hides that entry.
// The height has to be uniform because the list works out row positions by multiplying it with the
// index, and looking at all items keeps it steady while the user types.
double MvComboPanel::rowHeight() const {
    const bool described = std::any_of(m_options.items.begin(), m_options.items.end(),
                                       [](const MvMenuItem& i) { return i.description.has_value(); });
    return MvTokens::hRow(this) + (described ? MvTokens::px(this, 12) : 0);
}

// The owner's label function may return nothing for a given text, in which case the translated
// default is used.
QString MvComboPanel::createRowLabel() const {
    const std::optional<QString> q = createQuery();
    if (!q) return {};
    if (m_options.createLabel)
        if (const std::optional<QString> custom = m_options.createLabel(*q)) return *custom;
    return QCoreApplication::translate("MvComboPanel", "Create “%1”").arg(*q);
}

MvComboRow* MvComboPanel::buildRow(int index, QWidget* parent) {
    const QList<MvMenuItem> rows = filtered();
    // The tap handlers hold a guarded pointer, so a row that fires after the panel has gone does
    // nothing.
    QPointer<MvComboPanel> self = this;
    if (index < rows.size()) {
        const MvMenuItem& item = rows[index];
        bool selected = false;
        // The list of selected values takes priority; the single value is looked at only when
        // there is no such list, and an invalid one marks no row.
        if (m_options.selectedValues) selected = containsValue(*m_options.selectedValues, item.value);
        else if (m_options.selected.isValid()) selected = m_options.selected == item.value;
        auto* row = new MvComboRow(item, index == m_active, selected, parent);
        // The handler stores the index and not the value, so choose() looks the entry up again.
        // This fits because setItems(), setSelectedValues() and a changed query all rebuild the
        // rows.
        row->setOnTap([self, index] { if (self) self->choose(index); });
        return row;
    }
    MvMenuItem create;
    create.label = createRowLabel();
    create.icon = kPlus;
    // choose() does not read this value: for the create row it asks createQuery() again and passes
    // that text to the owner.
    create.value = createQuery().value_or(QString());
    auto* row = new MvComboRow(create, index == m_active, false, parent);
    row->setObjectName(QStringLiteral("combo-create-row"));
    row->setOnTap([self, index] { if (self) self->choose(index); });
    return row;
}

QList<MvComboRow*> MvComboPanel::shownRows() const { return m_results->rows(); }

void MvComboPanel::queryChanged() {
    // The old index referred to the previous matches, so the best starting point after a new query
    // is the first row.
    m_active = 0;
    rebuild();
}

void MvComboPanel::rebuild() {
    const int count = rowCount();
    // Clamped before setContent(), which builds rows that compare their index with m_active. An
    // active index of 5 in a list that shrinks to 3 rows becomes 2; with no rows it becomes 0.
    if (m_active >= count) m_active = std::max(0, count - 1);
    m_results->setVisible(count > 0);
    m_empty->setVisible(count == 0);
    m_results->setContent(count, rowHeight());
    relayout();
    sizeChanged();
}

void MvComboPanel::refreshLayout() {
    relayout();
    sizeChanged();
}

void MvComboPanel::sizeChanged() {
    // In a sheet the list takes whatever height is left over, so a change in the number of rows
    // does not ask the pop-up for a new size.
    if (m_options.sheet) return;
    updateGeometry();
    // The check covers calls made before the panel sits in a pop-up, as happens when its
    // constructor runs rebuild().
    if (MvPopupRoute* route = MvPopupRoute::of(this)) route->relayoutPage();
}

// An index below the number of matches reports that entry's value. Any higher index counts as the
// create row and has an effect only while there is text to create. The panel does not close
// itself: that is left to the callbacks.
void MvComboPanel::choose(int index) {
    const QList<MvMenuItem> rows = filtered();
    if (index < 0) return;
    if (index < rows.size()) {
        if (m_options.onSelect) m_options.onSelect(rows[index].value);
        return;
    }
    const std::optional<QString> q = createQuery();
    if (q && m_options.onCreate) m_options.onCreate(*q);
}

void MvComboPanel::scrollToActive() {
    // The list is hidden when it has no rows, and then there is nothing to scroll to.
    if (!m_results->isVisible()) return;
    QScrollBar* bar = m_results->verticalScrollBar();
    // The rows start below the list's 4-pixel inner margin.
    const double offset = 4 + mvComboScrollFor(m_active, rowHeight(), bar->value() - 4, m_results->viewport()->height());
    bar->setValue(static_cast<int>(std::round(offset)));
}

// Returns true for keys the panel uses up, even when the list is empty and they have no effect, so
// that they do not reach the line edit. Other keys return false and are typed as usual.
bool MvComboPanel::onKey(int key) {
    const int count = rowCount();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count == 0) return true;
        // The active row stops at both ends and does not wrap: Down on the last of 4 rows stays at
        // index 3.
        m_active = std::clamp(m_active + (key == Qt::Key_Down ? 1 : -1), 0, count - 1);
        scrollToActive();
        // Needed even if nothing scrolled, because the highlight is fixed when a row is built.
        // Doing it after the scroll builds the new rows for the final position.
        m_results->rebuildAll();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count == 0) return true;
        choose(std::clamp(m_active, 0, count - 1));
        return true;
    case Qt::Key_Escape:
        if (m_options.onClose) m_options.onClose();
        return true;
    default: return false;
    }
}

bool MvComboPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field->editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // onKey() can run the owner's callbacks, which may close the pop-up and take this panel
        // with it. The guarded pointer is checked before the base class is called on this object.
        QPointer<MvComboPanel> self = this;
        if (onKey(key->key())) {
            event->accept();
            return true;
        }
        if (!self) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The height the panel would like: header, search row, a line of 1, then the list or the empty
// message. The list part is capped at 280 before scaling: 3 rows of 32 need 104, while 10 rows
// would need 328 and get 280. The anchored pop-up's placer reads this and may cut it further.
int MvComboPanel::naturalHeight() const {
    int h = 0;
    if (m_header) h += m_header->sizeHint().height();
    h += static_cast<int>(MvTokens::hLg(this)) + 1;
    if (const int rows = rowCount(); rows > 0) {
        h += static_cast<int>(std::ceil(std::min(MvTokens::px(this, 280), rows * rowHeight() + 8)));
    } else {
        // The message wraps, so its height depends on a width. Before layout the configured width
        // is used, or at least 240 if none was set.
        const int w = m_options.width ? static_cast<int>(*m_options.width) : std::max(width(), 240);
        h += m_empty->heightForWidth(w);
    }
    return h;
}

QSize MvComboPanel::sizeHint() const {
    return QSize(m_options.width ? static_cast<int>(*m_options.width) : 300, naturalHeight());
}

void MvComboPanel::relayout() {
    // The row height follows the window (compact or not), known only once the panel is placed.
    if (m_results->rowHeightUsed() != rowHeight()) m_results->setContent(rowCount(), rowHeight());
    int y = 0;
    const int w = width();
    if (m_header) {
        const int hh = m_header->sizeHint().height();
        m_header->setGeometry(0, 0, w, hh);
        y += hh;
    }
    const int searchH = static_cast<int>(MvTokens::hLg(this));
    m_search->setGeometry(0, y, w, searchH);
    // The search row's measures zoom with the interface, as its height does.
    const int side = static_cast<int>(std::lround(MvTokens::px(this, 12)));
    // The search icon's left inset of 12, its width of 15 and a gap of 8, so the text starts right
    // after the icon that paintEvent() draws.
    const int fieldX = static_cast<int>(std::lround(MvTokens::px(this, 12 + 15 + 8)));
    const int fieldH = m_field->sizeHint().height();
    m_field->setGeometry(fieldX, (searchH - fieldH) / 2, std::max(0, w - fieldX - side), fieldH);
    // Remembered for paintEvent(), which draws the search icon and the dividing line relative to
    // it. The 1 added below is the space for that line.
    m_searchTop = y;
    y += searchH + 1;
    const int rest = std::max(0, height() - y);
    // isVisible() is false until the panel itself is on screen, so the row count is asked as well;
    // otherwise the first layout would leave the list without a geometry.
    if (m_results->isVisible() || rowCount() > 0) {
        // Outside a sheet the list is no taller than its content, the cap of 280 or the space
        // left, whichever is smallest. A sheet gives it all the remaining space.
        const int listH = m_options.sheet ? rest : std::min(rest, static_cast<int>(std::ceil(std::min(MvTokens::px(this, 280), m_results->contentHeight()))));
        m_results->setGeometry(0, y, w, listH);
    }
    m_empty->setGeometry(0, y, w, m_options.sheet ? rest : m_empty->heightForWidth(w));
    update();
}

void MvComboPanel::resizeEvent(QResizeEvent*) { relayout(); }

void MvComboPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette pal = ZidurezPalette::of(this);
    // In a sheet the background comes from SheetSurface, so the panel draws no box of its own.
    if (!m_options.sheet) {
        mvPaintOutlinedBox(p, QRectF(rect()), pal.border, pal.surface, MvTokens::px(this, 12));
    }
    const double searchH = MvTokens::hLg(this);
    p.setFont(mvIconFont(this, 15));
    p.setPen(pal.textFaint);
    mvDrawGlyph(p, QRectF(MvTokens::px(this, 12), m_searchTop, MvTokens::px(this, 15), searchH), kSearch);
    p.fillRect(QRectF(0, m_searchTop + searchH, width(), 1), pal.rowLine());
    QPalette ep = m_empty->palette();
    ep.setColor(QPalette::WindowText, pal.textFaint);
    m_empty->setPalette(ep);
    m_empty->setFont(styleFont(this, MvText::small(pal.textFaint)));
}

// ---- MvChangeRelay -------------------------------------------------------------------------------

MvChangeRelay::MvChangeRelay(QObject* source, std::function<void()> onChanged, QObject* parent)
    : QObject(parent), m_onChanged(std::move(onChanged)) {
    // The source is known only as a QObject, so the signal is looked up and connected by name. A
    // null source, or one without a changed() signal, leaves the relay idle and is not an error.
    if (source && source->metaObject()->indexOfSignal("changed()") >= 0)
        connect(source, SIGNAL(changed()), this, SLOT(fire()));
}

void MvChangeRelay::fire() {
    if (m_onChanged) m_onChanged();
}

// ---- pop-ups -------------------------------------------------------------------------------------

namespace {

MvPopupRoute::Options anchoredOptions(const QWidget* context) {
    MvPopupRoute::Options o;
    o.entrance = MvPopupRoute::Entrance::grow;
    o.duration = std::chrono::milliseconds(160);
    o.barrierLabel = QCoreApplication::translate("MvCombobox", "Close selector");
    o.shadows = mvCardShadows(ZidurezPalette::of(context));
    o.radius = 12;
    return o;
}

// The anchor is captured as a value, so later placements use the spot where the field was when the
// pop-up opened. The same function runs again when the panel reports a new size through
// relayoutPage().
MvPopupRoute::Placer anchoredPlacer(QRectF anchor) {
    return [anchor](QSize window, QWidget* page) {
        const MvWindowInsets* insets = MvWindowInsets::of(page);
        // The on-screen keyboard takes its share first: a window 800 high with a keyboard of 300
        // leaves 500 for placing the pop-up.
        const QSizeF available(window.width(), std::max(0.0, window.height() - (insets ? insets->keyboard() : 0)));
        const MvComboConstraints c = mvComboConstraints(anchor, available, mvComboPopupWidth(anchor.width()));
        auto* panel = page->findChild<MvComboPanel*>();
        const double natural = panel ? panel->naturalHeight() : page->sizeHint().height();
        // The position is worked out from the height actually used, not from the natural one, so
        // the two are limited first and placed afterwards.
        const QSizeF content(c.width, std::min(natural, c.maxHeight));
        const QPointF pos = mvComboPosition(anchor, content, available);
        return QRect(QPoint(static_cast<int>(std::round(pos.x())), static_cast<int>(std::round(pos.y()))),
                     QSize(static_cast<int>(std::round(content.width())), static_cast<int>(std::round(content.height()))));
    };
}

// The chips of the selected entries, the sheet's title row and the line above the search row.
class MultiHeader : public QWidget {
public:
    MultiHeader(const MvMultiComboOptions& options, bool sheet, std::function<void()> close, QWidget* parent = nullptr)
        : QWidget(parent), m_options(options), m_sheet(sheet), m_chipsHeight(this, 0) {
        setObjectName(QStringLiteral("mv-multi-combo-header"));
        if (sheet) {
            m_title = new QLabel(options.title, this);
            m_title->setObjectName(QStringLiteral("mv-multi-combo-title"));
            m_title->setTextFormat(Qt::PlainText);
            m_close = new MvIconButton(MvGlyphs::close, this);
            m_close->setObjectName(QStringLiteral("mv-multi-combo-close"));
            m_close->setIconSize(16);
            m_close->setTone(MvTone::neutral);
            m_close->setTooltip(QCoreApplication::translate("MvCombobox", "Close"));
            m_close->setOnPressed(std::move(close));
        }
        m_scroll = new QScrollArea(this);
        mvMakeBareScroll(m_scroll, QStringLiteral("mv-multi-combo-chips"));
        m_wrapBox = new QWidget;
        m_wrapBox->setAutoFillBackground(false);
        m_wrap = new MvWrapLayout(m_wrapBox, 6, 6);
        m_wrap->setContentsMargins(0, 0, 0, 0);
        m_scroll->setWidget(m_wrapBox);
        m_wrapBox->setAutoFillBackground(false);
        // Each animation step lays the header out again and passes the new height on, which is how
        // the panel below moves along with the growing or shrinking chip area.
        m_chipsHeight.onStep = [this] { changed(); };
        // The first fill jumps straight to its height, so the header opens at full size.
        // onSizeChanged is still empty at this point, which changed() allows for.
        refresh(false);
    }

    std::function<void()> onSizeChanged;

    // Rebuilds the chips from the owner's selection.
    void refresh(bool animate = true) {
        while (QLayoutItem* item = m_wrap->takeAt(0)) {
            // Deleted later and not at once: removing a chip can bring control here through the
            // owner's change signal while that chip is still handling the tap. The layout item
            // itself belongs to the caller after takeAt() and is deleted directly.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const QList<MvMenuItem> selected = m_options.selection ? m_options.selection() : QList<MvMenuItem>();
        m_count = static_cast<int>(selected.size());
        for (const MvMenuItem& entry : selected) {
            auto* chip = new MvChip(entry.label);
            chip->setObjectName(QStringLiteral("combo-chip-") + entry.value.toString());
            chip->setTone(MvTone::neutral);
            if (entry.leading) chip->setLeading(entry.leading());
            // The callback captures copies of the value and the toggle function, not the header or
            // the loop's entry, so it depends on neither being alive.
            const QVariant value = entry.value;
            auto toggle = m_options.onToggle;
            chip->setOnRemove([toggle, value] { if (toggle) toggle(value); });
            m_wrap->addWidget(chip);
        }
        const int inner = std::max(0, width() - 20);
        // The 16 is a margin of 8 above and below the chips. Two rows of 24 with a gap of 6 give
        // 54 + 16 = 70; three rows would give 100, so the area stops at 76 and the chips scroll.
        // Before the header has a width, 300 stands in for it.
        const double target = m_count == 0 ? 0 : std::min(76.0, m_wrap->heightForWidth(inner > 0 ? inner : 300) + 16.0);
        if (animate) m_chipsHeight.animateTo(target, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
        else m_chipsHeight.jumpTo(target);
        changed();
    }

    int selectedCount() const { return m_count; }

    QSize sizeHint() const override {
        // Uses the animated height and not the target, so the header's size follows the animation.
        // The extra 1 is for the dividing line, which is drawn only when there are chips.
        int h = titleHeight() + static_cast<int>(std::ceil(m_chipsHeight.value()));
        if (m_count > 0) h += 1;
        return QSize(300, h);
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void paintEvent(QPaintEvent*) override {
        if (m_count == 0) return;
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), ZidurezPalette::of(this).rowLine());
        if (m_title) {
            const ZidurezPalette pal = ZidurezPalette::of(this);
            QPalette tp = m_title->palette();
            tp.setColor(QPalette::WindowText, pal.text);
            m_title->setPalette(tp);
        }
    }

private:
    // Matches relayout(): 10 above the title row and 2 below it. Without a sheet there is no title
    // and the chips start at the top.
    int titleHeight() const { return m_sheet ? 10 + static_cast<int>(MvTokens::hMd(this)) + 2 : 0; }

    void relayout() {
        int y = 0;
        if (m_sheet) {
            const ZidurezPalette pal = ZidurezPalette::of(this);
            m_title->setFont(styleFont(this, MvText::title(pal.text)));
            QPalette tp = m_title->palette();
            tp.setColor(QPalette::WindowText, pal.text);
            m_title->setPalette(tp);
            const int rowH = static_cast<int>(MvTokens::hMd(this));
            const QSize closeSize = m_close->sizeHint();
            m_close->setGeometry(width() - 8 - closeSize.width(), 10 + (rowH - closeSize.height()) / 2,
                                 closeSize.width(), closeSize.height());
            // The title ends 8 before the close button, which is why the button has to be placed
            // first.
            m_title->setGeometry(16, 10, std::max(0, m_close->x() - 16 - 8), rowH);
            y = titleHeight();
        }
        const int chips = static_cast<int>(std::ceil(m_chipsHeight.value()));
        m_scroll->setGeometry(10, y + 8, std::max(0, width() - 20), std::max(0, chips - 16));
        // A height of 16 or less is margin alone, with no room for chips, so the scroll area is
        // hidden.
        m_scroll->setVisible(chips > 16);
    }

    void changed() {
        updateGeometry();
        relayout();
        update();
        // Comes last, so the owner of the callback sees a header that already has its new layout
        // and size hint.
        if (onSizeChanged) onSizeChanged();
    }

    MvMultiComboOptions m_options;
    bool m_sheet;
    int m_count = 0;
    QLabel* m_title = nullptr;
    MvIconButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_wrapBox = nullptr;
    MvWrapLayout* m_wrap = nullptr;
    MvValueAnim m_chipsHeight;
};

// The content of the multi-choice pop-up: the header and the panel, refreshed on every change of the
// owner's selection.
QWidget* buildMultiBody(MvPopupRoute& route, MvMultiComboOptions options, bool sheet, std::optional<double> width) {
    // The callbacks below can be called after the route has gone, so they hold a guarded pointer
    // instead of the reference.
    QPointer<MvPopupRoute> r = &route;
    auto* header = new MultiHeader(options, sheet, [r] { if (r) r->pop(); });
    MvComboPanelOptions o;
    o.items = options.liveItems ? options.liveItems() : options.items;
    QVariantList values;
    if (options.selection)
        for (const MvMenuItem& e : options.selection()) values.append(e.value);
    // Set even when nothing is selected: an empty list still puts the panel in multi-choice mode,
    // while an unset value would not.
    o.selectedValues = values;
    // By default a tap only toggles and the pop-up stays open for further choices. With
    // closeOnToggle the handler below toggles first and then closes.
    o.onSelect = options.onToggle;
    if (options.closeOnToggle)
        o.onSelect = [r, toggle = options.onToggle](const QVariant& value) {
            if (toggle) toggle(value);
            if (r) r->pop();
        };
    o.onClose = [r] { if (r) r->pop(); };
    o.width = width;
    o.searchHint = options.searchHint;
    o.emptyText = options.emptyText;
    o.onCreate = options.onCreate;
    o.createLabel = options.createLabel;
    o.header = header;
    o.sheet = sheet;
    auto* panel = new MvComboPanel(o);
    panel->setObjectName(QStringLiteral("mv-multi-combo-panel"));
    QPointer<MvComboPanel> p = panel;
    QPointer<MultiHeader> h = header;
    // Connects the two halves: whenever the header's height changes, the panel lays itself out
    // again and, when anchored, asks the pop-up for a new size.
    header->onSizeChanged = [p] { if (p) p->refreshLayout(); };
    // The relay is a child of the panel, so listening ends when the panel is destroyed. The
    // captured options are a copy and do not depend on the caller's object.
    new MvChangeRelay(options.listenable, [options, p, h] {
        // The header is refreshed first and the panel afterwards, so the panel's rebuilds measure
        // a header that already holds the current chips.
        if (h) h->refresh();
        if (!p) return;
        p->setItems(options.liveItems ? options.liveItems() : options.items);
        QVariantList now;
        if (options.selection)
            for (const MvMenuItem& e : options.selection()) now.append(e.value);
        p->setSelectedValues(now);
    }, panel);
    return panel;
}

// The rounded surface of the multi-choice sheet.
class SheetSurface : public QWidget {
public:
    explicit SheetSurface(QWidget* content) {
        setObjectName(QStringLiteral("mv-multi-combo-sheet"));
        // The surface takes ownership of the content; the guarded member then covers a content
        // widget that is deleted earlier.
        content->setParent(this);
        m_content = content;
    }
    QSize sizeHint() const override { return m_content ? m_content->sizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (m_content) m_content->setGeometry(0, 8, width(), std::max(0, height() - 8));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + 24);
        // Only the upper corners are rounded. Each arc is a quarter of a 48-pixel circle, so the
        // radius is 24; the negative sweep runs clockwise, here from the left side (180 degrees)
        // to the top (90).
        path.arcTo(QRectF(r.left(), r.top(), 48, 48), 180, -90);
        path.lineTo(r.right() - 24, r.top());
        path.arcTo(QRectF(r.right() - 48, r.top(), 48, 48), 90, -90);
        path.lineTo(r.right(), r.bottom() + 1);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ZidurezPalette::of(this).surface);
        p.drawPath(path);
    }

private:
    QPointer<QWidget> m_content;
};

} // namespace

QCoro::Task<std::optional<QVariant>> showMvCombobox(QWidget* context, QList<MvMenuItem> items, QVariant selected,
                                                        std::function<void(const QString&)> onCreate,
                                                        std::optional<QString> searchHint, QString emptyText) {
    if (!context) co_return std::nullopt;
    const QRectF anchor = mvAnchorRect(context);
    // Everything is captured by copy, because the builder is handed to the route and must not
    // refer to this function's locals.
    MvPopupRoute::Builder builder = [=](MvPopupRoute& route) -> QWidget* {
        QPointer<MvPopupRoute> r = &route;
        MvComboPanelOptions o;
        o.items = items;
        o.selected = selected;
        o.width = mvComboPopupWidth(anchor.width());
        o.searchHint = searchHint;
        o.emptyText = emptyText;
        o.onSelect = [r](const QVariant& value) { if (r) r->pop(value); };
        o.onClose = [r] { if (r) r->pop(); };
        // The callback is set only when the caller supplied one, since its mere presence makes the
        // panel offer a create row.
        if (onCreate)
            o.onCreate = [r, onCreate](const QString& text) {
                // The pop-up is closed without a value: the new text reaches the owner through
                // onCreate and not through this task's result.
                if (r) r->pop();
                onCreate(text);
            };
        return new MvComboPanel(o);
    };
    QPointer<MvPopupRoute> opened = MvPopupRoute::open(context, anchoredOptions(context), builder, anchoredPlacer(anchor));
    QCoro::Task<MvPopupRoute::Result> waiting = mvAwaitPopup(opened);
    const MvPopupRoute::Result result = co_await std::move(waiting);
    // A pop-up dismissed without a choice and one closed with an invalid value both come out as
    // "nothing chosen".
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return result;
}

// The limit itself belongs to the anchored form: a window 767 wide gets the sheet, one 768 wide
// the anchored pop-up.
bool mvMultiComboIsSheet(double windowWidth) { return windowWidth < 768; }

QCoro::Task<> showMvMultiCombobox(QWidget* context, MvMultiComboOptions options) {
    if (!context) co_return;
    const QRectF anchor = mvAnchorRect(context);
    // Decided once on opening, so resizing the window later does not turn one form into the other.
    const bool sheet = mvMultiComboIsSheet(context->window()->width());
    QPointer<MvPopupRoute> opened;
    if (!sheet) {
        const double width = mvComboPopupWidth(anchor.width());
        MvPopupRoute::Builder builder = [options, width](MvPopupRoute& route) {
            return buildMultiBody(route, options, false, width);
        };
        opened = MvPopupRoute::open(context, anchoredOptions(context), builder, anchoredPlacer(anchor));
    } else {
        const ZidurezPalette palette = ZidurezPalette::of(context);
        MvPopupRoute::Options o;
        o.entrance = MvPopupRoute::Entrance::slide;
        o.slideFraction = 1.0;
        o.popupCurve = false;
        o.slideCurve = MvCurve::easeInOut;
        o.duration = MvMotion::defaultDuration;
        o.barrierColor = mvWithOpacity(QColor(0, 0, 0), palette.isDark ? 0.5 : 0.3);
        o.barrierLabel = QCoreApplication::translate("MvCombobox", "Close selector");
        MvPopupRoute::Builder builder = [options](MvPopupRoute& route) -> QWidget* {
            // No width is given, because the sheet's width comes from the window through the
            // placer below.
            QWidget* body = buildMultiBody(route, options, true, std::nullopt);
            auto* frame = new MvKeyboardSheetFrame(new SheetSurface(body));
            frame->setFocusProxy(body); // the sheet types into its search field from the start
            return frame;
        };
        MvPopupRoute::Placer placer = [](QSize window, QWidget* page) {
            // The sheet sits on the lower edge and is never taller than the window: with a window
            // of 800 and a hint of 500 its top is at 300.
            const int h = std::min(window.height(), page->sizeHint().height());
            return QRect(0, window.height() - h, window.width(), h);
        };
        opened = MvPopupRoute::open(context, o, builder, placer);
    }
    QCoro::Task<MvPopupRoute::Result> waiting = mvAwaitPopup(opened);
    // The result is dropped on purpose of the design here: choices have already gone to the owner
    // through onToggle while the pop-up was open.
    co_await std::move(waiting);
}

// ---- MvComboField --------------------------------------------------------------------------------

MvComboField::MvComboField(bool borderless, QWidget* parent)
    : MvPressable(parent), m_borderless(borderless), m_fill(this), m_border(this) {
    setObjectName(QStringLiteral("mv-combo-field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MvComboField::setText(const QString& text, bool isHint) {
    m_text = text;
    m_isHint = isHint;
    setSemanticsLabel(text);
    updateGeometry();
    update();
}

void MvComboField::setLeading(QWidget* leading) {
    // The field owns its leading widget and deletes the old one at once, so pass a new widget or
    // null, not the one already set.
    if (m_leading) delete m_leading.data();
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    update();
}

void MvComboField::setLeadingIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    update();
}

QColor MvComboField::textColor() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    return m_isHint ? p.textFaint : p.text;
}

// Before scaling: padding on both sides (8 each if borderless, otherwise 12), the text, and 23 for
// the gap and the arrow. Text of 100 in a bordered field with an icon gives 24 + 100 + 23 + 23 =
// 170. A leading widget replaces the icon, as it does when painting.
QSize MvComboField::sizeHint() const {
    const QFontMetricsF fm(styleFont(this, MvText::body(QColor())));
    // The field's measures zoom with the interface, as its height and text do.
    double w = 2 * MvTokens::px(this, m_borderless ? 8 : 12) + fm.horizontalAdvance(m_text) + MvTokens::px(this, 8 + 15);
    if (m_leading) w += m_leading->sizeHint().width() + MvTokens::px(this, 8);
    else if (m_icon) w += MvTokens::px(this, 23);
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(MvTokens::hMd(this)));
}

void MvComboField::paintSurface(QPainter& p, const QRectF& rect, const MvPressState& s) {
    const ZidurezPalette pal = ZidurezPalette::of(this);
    const Duration d = MvMotion::d(this, kComboboxFixed);
    QColor fill;
    QColor border = Qt::transparent;
    if (m_borderless) {
        fill = (s.hovered || s.focusVisible) ? pal.hover : QColor(Qt::transparent);
    } else {
        fill = pal.surface;
        // Keyboard focus and pressing win over hovering, so a focused field keeps its accent
        // border while the pointer passes over it.
        border = (s.focusVisible || s.pressed) ? pal.accent : s.hovered ? pal.borderStrong() : pal.border;
    }
    // Both colours go through their animation on each paint, so a change of state fades in instead
    // of jumping. The borderless form keeps a transparent border target.
    const QColor f = m_fill.resolve(fill, d, MvCurve::easeInOut);
    const QColor b = m_border.resolve(border, d, MvCurve::easeInOut);
    p.setPen(b.alpha() > 0 ? QPen(b, 1) : Qt::NoPen);
    p.setBrush(f);
    // Moving the edge in by half a pixel centres the stroke of width 1 on the pixel row, which
    // keeps it sharp and inside the widget.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), MvTokens::px(this, 8), MvTokens::px(this, 8));
    const double side = MvTokens::px(this, m_borderless ? 8 : 12);
    double x = rect.left() + side;
    if (m_leading) {
        const QSize ls = m_leading->sizeHint();
        // The child is positioned here and not in a resize handler, so a leading widget set later
        // finds its place with the next paint.
        mvPlaceChild(m_leading, QRectF(x, (height() - ls.height()) / 2.0, ls.width(), ls.height()));
        x += ls.width() + MvTokens::px(this, 8);
    } else if (m_icon) {
        p.setFont(mvIconFont(this, 15));
        p.setPen(pal.textSecondary);
        mvDrawGlyph(p, QRectF(x, rect.top(), MvTokens::px(this, 15), rect.height()), *m_icon);
        x += MvTokens::px(this, 23);
    }
    const double chevron = rect.right() - side - MvTokens::px(this, 15);
    p.setFont(mvIconFont(this, 15));
    p.setPen(pal.textFaint);
    mvDrawGlyph(p, QRectF(chevron, rect.top(), MvTokens::px(this, 15), rect.height()), kChevronDown);
    const QFont font = styleFont(this, MvText::body(textColor()));
    // The text stops 8 before the arrow and is shortened with an ellipsis; in a very narrow field
    // the room is zero, not negative.
    const double room = std::max(0.0, chevron - MvTokens::px(this, 8) - x);
    p.setFont(font);
    p.setPen(textColor());
    p.drawText(QRectF(x, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, room));
}

// ---- MvCombobox ----------------------------------------------------------------------------------

MvCombobox::MvCombobox(QList<MvMenuItem> items, QWidget* parent) : QWidget(parent), m_items(std::move(items)) {
    setObjectName(QStringLiteral("mv-combobox"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field = new MvComboField(true, this);
    QPointer<MvCombobox> self = this;
    m_field->setOnTap([self] { if (self) self->open(); });
    refresh();
}

void MvCombobox::setItems(QList<MvMenuItem> items) {
    m_items = std::move(items);
    refresh();
}

void MvCombobox::setValue(const QVariant& value) {
    m_value = value;
    refresh();
}

void MvCombobox::setHint(const QString& hint) {
    m_hint = hint;
    refresh();
}

// Returns a pointer into m_items, valid only until the items change. If several entries share the
// value, the last one wins, because the loop does not stop at the first match. An unset value, or
// one that no entry has, gives null.
const MvMenuItem* MvCombobox::currentItem() const {
    if (!m_value.isValid()) return nullptr;
    const MvMenuItem* found = nullptr;
    for (const MvMenuItem& item : m_items)
        if (item.hasValue() && item.value == m_value) found = &item;
    return found;
}

// Brings the field in line with the items, value and hint, so each setter ends here. Without a
// current entry the hint is shown in the hint colour. The leading function makes a new widget each
// time, and the entry's icon is used only if it has no such function.
void MvCombobox::refresh() {
    const MvMenuItem* current = currentItem();
    m_field->setText(current ? current->label : m_hint, current == nullptr);
    m_field->setLeading(current && current->leading ? current->leading() : nullptr);
    m_field->setLeadingIcon(current && !current->leading ? current->icon : std::nullopt);
    updateGeometry();
}

QSize MvCombobox::sizeHint() const { return m_field->sizeHint(); }

void MvCombobox::resizeEvent(QResizeEvent*) { m_field->setGeometry(rect()); }

// The coroutine gets a guarded pointer as its argument because this widget may be destroyed while
// the pop-up is open.
void MvCombobox::open() { detach(run(QPointer<MvCombobox>(this))); }

QCoro::Task<> MvCombobox::run(QPointer<MvCombobox> self) {
    if (!self) co_return;
    QCoro::Task<std::optional<QVariant>> popup = showMvCombobox(
        self->m_field, self->m_items, self->m_value, self->m_onCreate, self->m_searchHint, self->m_emptyText);
    const std::optional<QVariant> chosen = co_await std::move(popup);
    // Checked again after the wait, as the widget may be gone by now. The choice is only reported:
    // m_value stays as it was until the owner calls setValue().
    if (!self || !chosen || !self->m_onChanged) co_return;
    self->m_onChanged(*chosen);
}

// ---- MvMultiCombobox -----------------------------------------------------------------------------

MvMultiCombobox::MvMultiCombobox(MvMultiComboOptions options, std::function<QList<MvMenuItem>()> items, MvGlyph icon,
                                 QString hint, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_items(std::move(items)) {
    setObjectName(QStringLiteral("mv-multi-combobox"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Cleared so that this widget's pop-up offers no create row, even if the options passed in ask
    // for one.
    m_options.onCreate = nullptr;
    m_options.createLabel = nullptr;
    m_field = new MvComboField(false, this);
    m_field->setText(hint, true);
    m_field->setLeadingIcon(icon);
    QPointer<MvMultiCombobox> self = this;
    m_field->setOnTap([self] { if (self) self->open(); });
}

void MvMultiCombobox::open() {
    // With `liveItems` the open list follows each change the listenable announces.
    MvMultiComboOptions o = m_options;
    // The entries are fetched on each opening and put into a copy, so the stored options keep no
    // outdated list. Without a function the list is empty.
    o.items = m_items ? m_items() : QList<MvMenuItem>();
    detach(showMvMultiCombobox(m_field, std::move(o)));
}

QSize MvMultiCombobox::sizeHint() const { return m_field->sizeHint(); }

void MvMultiCombobox::resizeEvent(QResizeEvent*) { m_field->setGeometry(rect()); }

} // namespace zidurez
