/*
 * Builds, paints and wires the calendar's filter controls. Data comes down through
 * CalendarFilterToolbar::refresh, which derives the group and people options from the controller's
 * items and pushes them, with the screen's current filters, into the controls. Taps go the other
 * way: a row or chip reports the wanted value to the screen through a callback, and the control
 * changes its look when setSelected is next called. While a popover is open, its rows are thrown
 * away and rebuilt whenever the options, the selection or the search text change. Callbacks that
 * may outlive their target hold it through a QPointer and test it first.
 */
#include "app/presentation/calendar/calendar_filters.h"

#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/calendar/calendar_screen_view.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_pressable.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kFilterSearchGlyph{0xE151};
constexpr MvGlyph kFilterClearGlyph{0xE3B5};
constexpr QRgb kFilterDanger = 0xFFD0443A;
constexpr QRgb kFilterLightLabel = 0xFFFAFAF7;


// The person's initials on the accent's tint.
class FilterInitials : public QWidget {
public:
    FilterInitials(QString initials, QWidget *parent) : QWidget(parent), m_initials(std::move(initials)) {
        setFixedSize(24, 24);
        // Lets clicks fall through to the row beneath, so tapping the circle counts as tapping the
        // option.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QColor fill = palette.accent;
        // The tint is stronger on dark surfaces, while the initials themselves keep the accent at
        // full strength.
        fill.setAlphaF(palette.isDark ? 0.16 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(0, 0, 24, 24));
        QFont f = font();
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(palette.accent);
        p.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

// ---- filter row -----------------------------------------------------------------------------------

CalendarMultiFilter::FilterRow::FilterRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing,
                                          std::function<void()> onTap, QWidget *parent)
    : MvPressable(parent), m_title(title), m_subtitle(subtitle) {
    setPressedScale(1.0);
    // The 40 and 52 heights are repeated in sizeHint and in calendarFilterListHeight, which adds
    // them up to size the popover's list. Change them together, or the list ends up taller or
    // shorter than its rows.
    setFixedHeight(subtitle.isEmpty() ? 40 : 52);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The search field keeps the focus while rows are tapped.
    setFocusPolicy(Qt::NoFocus);
    setOnTap(std::move(onTap));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    // No label goes into the layout. The stretch leaves the middle free, and paintSurface draws
    // the title and subtitle there.
    row->addStretch(1);
    if (trailing) {
        row->addSpacing(8);
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

QSize CalendarMultiFilter::FilterRow::sizeHint() const { return {240, m_subtitle.isEmpty() ? 40 : 52}; }

void CalendarMultiFilter::FilterRow::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (state.hovered) p.fillRect(rect, palette.hover);
    // The text sits between the leading and trailing widgets the layout placed.
    double left = 12;
    double right = rect.width() - 12;
    // A child starting in the left half of the row pushes the text start to the right, and one
    // starting in the right half pulls the text end to the left. A 24 wide initials circle at x 12
    // has right() 35, because QRect counts its last pixel, so the text starts at 48: the circle's
    // end at 36 plus the layout's gap of 12. With no children the text runs from 12 to 12 short of
    // the edge.
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisible()) continue;
        if (w->x() < rect.width() / 2) left = std::max(left, double(w->geometry().right() + 13));
        else right = std::min(right, double(w->x() - 8));
    }
    QFont titleFont = font();
    titleFont.setPixelSize(int(std::lround(13.5 * MvTokens::textScale(this))));
    QFont subtitleFont = font();
    subtitleFont.setPixelSize(int(std::lround(11.5 * MvTokens::textScale(this))));
    // Stays at zero when the side widgets leave no room, so elidedText and the text rectangles do
    // not get a negative width.
    const double width = std::max(0.0, right - left);
    if (m_subtitle.isEmpty()) {
        p.setFont(titleFont);
        p.setPen(palette.text);
        p.drawText(QRectF(left, 0, width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, width));
        return;
    }
    p.setFont(titleFont);
    p.setPen(palette.text);
    // The two lines are stacked by fixed numbers: the title box covers 8 to 27 and the subtitle
    // box 27 to 43, inside the 52 high row.
    p.drawText(QRectF(left, 8, width, 19), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, width));
    p.setFont(subtitleFont);
    p.setPen(palette.textSecondary);
    p.drawText(QRectF(left, 27, width, 16), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, width));
}

// ---- multi filter ---------------------------------------------------------------------------------

CalendarMultiFilter::CalendarMultiFilter(QString kindLabel, QString allLabel, QString searchHint, QWidget *parent)
    : MvPressable(parent), m_kind(std::move(kindLabel)), m_all(std::move(allLabel)), m_searchHint(std::move(searchHint)),
      m_fill(this) {
    // Reads m_kind rather than kindLabel, whose content the initialiser list has already moved
    // away.
    setObjectName(QStringLiteral("calendar-filter-") + m_kind);
    setPressedScale(1.0);
    // The search text belongs to the filter, not to the popover, so the controller outlives the
    // text field that is created anew for each opening.
    m_search = new MvTextController(QString(), this);
    // Typing reaches the list through this signal. With the popover closed, rebuildRows finds no
    // m_rows and returns.
    connect(m_search, &MvTextController::changed, this, [this] { rebuildRows(); });
    setOnTap([this] { toggle(); });
    setSemanticsLabel(summary());
}

// The route is opened on the window, not as a child of this filter, so it has to be closed
// explicitly when the filter goes away.
CalendarMultiFilter::~CalendarMultiFilter() {
    if (m_popover) m_popover->pop();
}

void CalendarMultiFilter::setOptions(std::vector<CalendarFilterOption> options) {
    // The sizes are compared first because std::equal with three iterators reads as many elements
    // from m_options as options has, and would run past the end of a shorter list.
    const bool same = options.size() == m_options.size() &&
                      std::equal(options.begin(), options.end(), m_options.begin(), [](const auto &a, const auto &b) {
                          return a.key == b.key && a.label == b.label && a.detail == b.detail;
                      });
    // refresh pushes a full list each time it runs. Stopping here on equal content spares an open
    // popover from having its rows torn down for nothing.
    if (same) return;
    m_options = std::move(options);
    // The summary is built from the option labels, so new options can change the spoken label, the
    // wanted width and the tooltip even though the selection stayed the same.
    setSemanticsLabel(summary());
    updateGeometry();
    updateTip();
    update();
    rebuildRows();
}

// Takes over the selection without calling m_onChanged, so a value pushed down from the screen is
// not reported back to it as a user change.
void CalendarMultiFilter::setSelected(const QSet<QString> &selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    setSemanticsLabel(summary());
    updateGeometry();
    updateTip();
    update();
    rebuildRows();
}

void CalendarMultiFilter::setAllLabel(const QString &label) {
    m_all = label;
    updateGeometry();
    updateTip();
    update();
}

// Counts the options whose key is selected, not the entries of m_selected. A selected key with no
// matching option is therefore ignored: with a and b selected but just a on offer, the summary is
// a's label, and with neither on offer it is the "all" label. From two matches on it becomes a
// count, such as "2 selected".
QString CalendarMultiFilter::summary() const {
    QStringList labels;
    for (const CalendarFilterOption &option : m_options)
        if (m_selected.contains(option.key)) labels << option.label;
    if (labels.isEmpty()) return m_all;
    if (labels.size() == 1) return labels.front();
    return QString::number(labels.size()) + QCoreApplication::translate("CalendarScreen", " selected");
}

// Returns the text's start and its width. A people trigger 300 wide has 10 of padding, a 15 icon
// and a gap of 7, so the text starts at 32. The chevron starts at 275, and less a gap of 6 and the
// start, 237 are left. A group trigger has no icon, so it starts at 10 and has 259. paintSurface
// places the icons with the same numbers.
std::pair<double, double> CalendarMultiFilter::summaryRoom(double width) const {
    const double left = 10 + (people() ? 15 + 7 : 0);
    const double right = width - 10 - 15;
    return {left, std::max(0.0, right - 6 - left)};
}

// Just the font of the text style is taken, so the colour passed in is left unset. Measuring in
// sizeHint and updateTip and drawing in paintSurface all go through here, which keeps them in
// agreement.
QFont CalendarMultiFilter::summaryFont() const { return MvText::small(QColor()).font(this, font()); }

// As wide as its summary needs, from 200 up to 320; a longer one is cut.
QSize CalendarMultiFilter::sizeHint() const {
    const double text = QFontMetricsF(summaryFont()).horizontalAdvance(summary());
    // The width whose room is the text: what summaryRoom takes off, put back.
    const double needed = text + summaryRoom(0).first + 6 + 10 + 15 + 1;
    // For a group filter with a text 180 wide, needed is 180 + 10 + 6 + 10 + 15 + 1 = 222, and
    // summaryRoom(222) gives back 181, one more than the text. A text 100 wide would need 142 and
    // is raised to 200.
    return {int(std::clamp(std::ceil(needed), 200.0, 320.0)), int(MvTokens::hMd(this))};
}

void CalendarMultiFilter::updateTip() {
    const QString text = summary();
    // The 0.01 keeps a text that fits exactly from counting as cut through floating point
    // rounding. A trigger with no width yet gets no tooltip, and resizeEvent runs this again once
    // it has one.
    const bool cut = width() > 0 && QFontMetricsF(summaryFont()).horizontalAdvance(text) > summaryRoom(width()).second + 0.01;
    setToolTip(cut ? text : QString());
}

void CalendarMultiFilter::resizeEvent(QResizeEvent *event) {
    MvPressable::resizeEvent(event);
    updateTip();
}

void CalendarMultiFilter::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hovering just changes the target colour handed to m_fill. The 150 ms duration passes through
    // MvMotion::d together with this widget.
    const QColor fill = m_fill.resolve(state.hovered ? palette.hover : palette.surfaceAlt,
                                       MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
    p.setPen(QPen(state.focusVisible ? palette.accent : palette.border, 1));
    p.setBrush(fill);
    // The half pixel inset keeps the 1 wide outline inside the widget. Drawn on the bare edge,
    // half of the stroke would be clipped.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const double cy = rect.height() / 2.0;
    // Icons are rendered in device pixels and drawn into a logical 15 by 15 box. At a ratio of 2
    // the image is 30 by 30, so it stays sharp.
    const qreal ratio = devicePixelRatioF();
    if (people())
        p.drawImage(QRectF(10, cy - 7.5, 15, 15), ZidurezIcon::render(QStringLiteral("users"), QSize(15, 15) * ratio, palette.textSecondary));
    // The chevron's left edge, computed as in summaryRoom, which stops the text 6 before it.
    const double right = rect.width() - 10 - 15;
    p.drawImage(QRectF(right, cy - 7.5, 15, 15),
                ZidurezIcon::render(QStringLiteral("chevron-down"), QSize(15, 15) * ratio, palette.textSecondary));
    const QFont f = summaryFont();
    p.setFont(f);
    p.setPen(palette.text);
    const auto [x, width] = summaryRoom(rect.width());
    p.drawText(QRectF(x, 0, width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(summary(), Qt::ElideRight, width));
}

// With the popover open, a second tap closes it and goes no further.
void CalendarMultiFilter::toggle() {
    if (m_popover) {
        m_popover->pop();
        return;
    }
    // Drops the query of the previous opening, so the popover starts with the unfiltered list.
    // This comes before open(), whose builder already fills the rows from the search text.
    m_search->setText(QString());
    open();
}

void CalendarMultiFilter::open() {
    QWidget *window = this->window();
    // Measured once at opening and copied into the placer, which uses this same rectangle each
    // time it runs.
    const QRectF anchor = mvAnchorRect(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    MvPopupRoute::Options options;
    options.shadows = mvCardShadows(palette);
    options.radius = 12;
    options.focusFirst = true;
    options.barrierLabel = QCoreApplication::translate("CalendarScreen", "Close menu");
    // The builder and the button callback reach the filter through this guard, since the route
    // lives apart from the filter and may still run them after it is gone.
    QPointer<CalendarMultiFilter> self(this);
    MvPopupRoute::Builder builder = [self, palette](MvPopupRoute &) -> QWidget * {
        auto *page = new QFrame;
        page->setObjectName(QStringLiteral("calendar-filter-popover"));
        mvFollowFill(page, [](const ZidurezPalette &p) { return p.surface; });
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(6);
        // With the filter gone there is nothing to list, so the bare frame is returned; the
        // builder still hands back a widget.
        if (!self) return page;
        MvTextFieldOptions field;
        // The field edits the filter's own controller, so its text changes arrive at rebuildRows
        // through the connection made in the constructor.
        field.controller = self->m_search;
        field.hint = self->m_searchHint;
        field.prefixIcon = kFilterSearchGlyph;
        field.maxLines = 1;
        auto *search = new MvTextField(field, page);
        search->setObjectName(QStringLiteral("calendar-filter-search"));
        layout->addWidget(search);
        // Focus given to the page lands in the editor, so the user can type right after opening.
        page->setFocusProxy(search->editor());
        if (self->people()) {
            auto *all = new MvButton(self->m_all, page);
            all->setObjectName(QStringLiteral("calendar-filter-all"));
            all->setVariant(MvButtonVariant::ghost);
            all->setSize(MvButtonSize::sm);
            all->setOnPressed([self] {
                // An empty set means "no restriction" to calendarFilterItemRefs, so this clears
                // the people filter. The popover is not closed here.
                if (self && self->m_onChanged) self->m_onChanged({});
            });
            layout->addWidget(all, 0, Qt::AlignLeft);
        }
        auto *scroll = new QScrollArea(page);
        scroll->setObjectName(QStringLiteral("calendar-filter-list"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Together with the rows' own NoFocus, this keeps the keyboard in the search field while
        // the list is scrolled or tapped.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Created without a parent because setWidget below hands it over to the scroll area.
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        scroll->setWidget(rows);
        layout->addWidget(scroll);
        auto *empty = new QLabel(QCoreApplication::translate("CalendarScreen", "No results"), page);
        empty->setObjectName(QStringLiteral("calendar-filter-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(56);
        layout->addWidget(empty);
        // The three pointers must be set before rebuildRows, which returns at once while m_rows is
        // null. As QPointers they clear themselves when the page is destroyed, and that turns
        // later rebuilds into no-ops without any code for closing.
        self->m_list = scroll;
        self->m_rows = rows;
        self->m_empty = empty;
        self->rebuildRows();
        return new GuidedTourAnchor(TourTarget::calendarFilterMenu, page, nullptr, std::nullopt, true);
    };
    MvPopupRoute::Placer placer = [anchor](QSize window, QWidget *page) {
        // Leaves 32 of the window's width free and stops at 360. A window 390 wide gives 358, one
        // 1000 wide gives 360, and one narrower than 32 gives 0 instead of a negative width.
        const double width = std::clamp(window.width() - 32.0, 0.0, 360.0);
        // The height follows the page's size hint, which depends on the list height fixed in
        // rebuildRows. That is why rebuildRows ends by asking the route for a new layout.
        const QSizeF size(width, page->sizeHint().height());
        QRectF r = mvMenuAnchoredRect(anchor, size, QSizeF(window));
        if (window.width() < 600) r.translate(-24, 0);
        return r.toRect();
    };
    m_popover = MvPopupRoute::open(window, options, builder, placer);
}

// Rebuilds the popover's rows from m_options, m_selected and the search text. Nothing of the old
// rows is reused, so a check mark or label cannot go stale.
void CalendarMultiFilter::rebuildRows() {
    if (!m_rows) return;
    QLayout *layout = m_rows->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater leaves the old row alive until control returns to the event loop, so it
            // is hidden now to keep it from showing beside the new ones. Deleting it on the spot
            // would be wrong: a tap can lead through m_onChanged and setSelected back to here,
            // while that row's own tap handler is still running.
            w->hide();
            w->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller. Deleting the item does not
        // delete its widget, which is dealt with separately above.
        delete item;
    }
    const std::vector<CalendarFilterOption> visible = calendarVisibleOptions(m_options, m_search->text(), people());
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<CalendarMultiFilter> self(this);
    for (const CalendarFilterOption &option : visible) {
        QWidget *leading = nullptr;
        if (people()) {
            // The two fixed people entries stand for no single person, so they get an icon in
            // place of initials. Their keys must match those set in refresh and tested in
            // calendarFilterItemRefs.
            if (option.key == QLatin1String("unassigned"))
                leading = new ZidurezIcon(QStringLiteral("user-x"), 16, palette.textSecondary);
            else if (option.key == QLatin1String("other_assignees"))
                leading = new ZidurezIcon(QStringLiteral("users"), 18, palette.textSecondary);
            else
                leading = new FilterInitials(calendarInitials(option.label), nullptr);
        }
        const bool selected = m_selected.contains(option.key);
        QWidget *trailing = selected ? new ZidurezIcon(QStringLiteral("check"), 16, palette.accent) : nullptr;
        // The tap handler needs its own copy: option refers into the local list visible, which is
        // gone by the time a row is tapped.
        const QString key = option.key;
        auto *row = new FilterRow(leading, option.label, option.detail, trailing, [self, key] {
            if (self) self->tapOption(key);
        }, m_rows);
        row->setObjectName(QStringLiteral("calendar-filter-option-") + option.key);
        row->setSemanticsLabel(option.label);
        row->setAccessibleDescription(selected ? mvAccessibleState(MvAccessibleState::selected) : QString());
        layout->addWidget(row);
    }
    if (m_list) {
        m_list->setVisible(!visible.empty());
        // The fixed height makes the list shrink along with the matches. Three options without
        // details give 120; longer lists stop at 260 and scroll.
        m_list->setFixedHeight(calendarFilterListHeight(visible));
    }
    // The list and the "No results" label swap places, so one of the two is shown at a time.
    if (m_empty) m_empty->setVisible(visible.empty());
    // The page's wanted height may have changed with the rows. The test also covers a first fill
    // that runs before open() has stored the route.
    if (m_popover) m_popover->relayoutPage();
}

// Works on a copy and leaves m_selected alone; the change shows once the owner accepts it and
// calls setSelected. With a selected, tapping b reports a and b, and tapping a reports the empty
// set.
void CalendarMultiFilter::tapOption(const QString &key) {
    QSet<QString> next = m_selected;
    if (next.contains(key)) next.remove(key);
    else next.insert(key);
    if (m_onChanged) m_onChanged(next);
}

// ---- status chip ----------------------------------------------------------------------------------

CalendarStatusChip::CalendarStatusChip(QString key, QString label, QWidget *parent)
    : MvPressable(parent), m_key(std::move(key)), m_label(std::move(label)) {
    setObjectName(QStringLiteral("calendar-status-") + m_key);
    setPressedScale(0.97);
    setSemanticsLabel(m_label);
}

void CalendarStatusChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    // Screen readers get the selected state through the description, and an empty one takes it
    // away again.
    setAccessibleDescription(selected ? mvAccessibleState(MvAccessibleState::selected) : QString());
    update();
}

void CalendarStatusChip::setLabel(const QString &label) {
    m_label = label;
    setSemanticsLabel(label);
    updateGeometry();
    update();
}

QSize CalendarStatusChip::sizeHint() const {
    QFont f = font();
    f.setPixelSize(int(std::lround(12.5 * MvTokens::textScale(this))));
    f.setWeight(QFont::Medium);
    const int text = int(std::ceil(QFontMetricsF(f).horizontalAdvance(m_label)));
    // 24 covers the text's 12 on the left and as much on the right; 13 is the dot's 7 plus its gap
    // of 6, which the "all" chip lacks. A label 50 wide needs 87 with a dot. paintSurface then
    // starts the text at 25 and, keeping 8 free on the right, has 54 for it. Font size and weight
    // must match those in paintSurface for this to hold.
    return {text + 24 + (m_key == QLatin1String("all") ? 0 : 13), int(MvTokens::hMd(this))};
}

void CalendarStatusChip::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor labelColor;
    if (m_selected) {
        p.setPen(QPen(palette.text, 1));
        p.setBrush(palette.text);
        // A selected chip is filled with the text colour, so its label needs the opposite: the
        // background colour in the dark theme and a fixed light tone in the light one.
        labelColor = palette.isDark ? palette.background : QColor::fromRgba(kFilterLightLabel);
    } else {
        p.setPen(QPen(palette.border, 1));
        p.setBrush(state.hovered ? palette.hover : palette.surfaceAlt);
        labelColor = palette.textSecondary;
    }
    // A radius of half the height rounds the ends into a pill at whatever height the text scale
    // gives.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    mvFocusRing(p, rect, rect.height() / 2, state.focusVisible);
    double x = 12;
    if (m_key != QLatin1String("all")) {
        // "overdue" takes a fixed red here, while the other keys get the colour statusVisualFor
        // assigns to that status.
        QColor dot = m_key == QLatin1String("overdue") ? QColor::fromRgba(kFilterDanger)
                                                       : statusVisualFor(palette, {}, m_key).color;
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QRectF(x, rect.center().y() - 3.5, 7, 7));
        x += 7 + 6;
    }
    QFont f = font();
    f.setPixelSize(int(std::lround(12.5 * MvTokens::textScale(this))));
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(labelColor);
    p.drawText(QRectF(x, 0, rect.width() - x - 8, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// ---- toolbar --------------------------------------------------------------------------------------

CalendarFilterToolbar::CalendarFilterToolbar(CalendarScreenView &screen, QWidget *parent) : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("calendar-toolbar"));
    // The wrap places widgets in the order they are added below: search, groups, people, status
    // chips, then "Clear".
    m_wrap = new MvWrapLayout(this, 10, 10);
    MvTextFieldOptions field;
    // The controller comes from the screen, so the search text is shared with it and not owned by
    // this field.
    field.controller = screen.searchController();
    field.hint = QCoreApplication::translate("CalendarScreen", "Search tasks...");
    field.prefixIcon = kFilterSearchGlyph;
    field.maxLines = 1;
    // The callbacks below capture this guard and not m_screen, so one that fires after the screen
    // is gone does nothing.
    QPointer<CalendarScreenView> self(&screen);
    field.onChanged = [self](const QString &text) {
        if (self) self->setQuery(text);
    };
    m_searchField = new MvTextField(field, this);
    m_searchField->setObjectName(QStringLiteral("calendar-search"));
    m_wrap->addWidget(m_searchField);
    m_groups = new CalendarMultiFilter(QStringLiteral("GRUPO"), QCoreApplication::translate("CalendarScreen", "All groups"), QCoreApplication::translate("CalendarScreen", "Search groups..."), this);
    m_groups->setOnChanged([self](const QSet<QString> &groups) {
        if (self) self->setGroupFilter(groups);
    });
    m_groupsAnchor = new GuidedTourAnchor(TourTarget::calendarFilterGroups, m_groups, nullptr, std::nullopt, true, this);
    m_wrap->addWidget(m_groupsAnchor);
    // The kind is more than a name: people() compares it with this exact text to turn on the icon,
    // the "all" button, the initials and the fixed entries of the search. Changing it here means
    // changing it there too.
    m_people = new CalendarMultiFilter(QStringLiteral("RESPONSABLE"), QCoreApplication::translate("CalendarScreen", "All assignees"), QCoreApplication::translate("CalendarScreen", "Name or email…"), this);
    m_people->setOnChanged([self](const QSet<QString> &people) {
        if (self) self->changePeopleFilter(people);
    });
    m_peopleAnchor = new GuidedTourAnchor(TourTarget::calendarFilterPeople, m_people, nullptr, std::nullopt, true, this);
    m_wrap->addWidget(m_peopleAnchor);
    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("calendar-status-chips"));
    auto *chipRow = new MvWrapLayout(chips, 6, 6);
    // The keys are matched as text further on. Apart from "all", which switches the status filter
    // off, they are the values calendarDerivedState returns. The labels are for display and may be
    // translated freely.
    const std::vector<std::pair<QString, QString>> statuses{{QStringLiteral("all"), QCoreApplication::translate("CalendarScreen", "All")},
                                                            {QStringLiteral("pending"), QCoreApplication::translate("CalendarScreen", "Pending")},
                                                            {QStringLiteral("in_progress"), QCoreApplication::translate("CalendarScreen", "In progress")},
                                                            {QStringLiteral("completed"), QCoreApplication::translate("CalendarScreen", "Completed")},
                                                            {QStringLiteral("overdue"), QCoreApplication::translate("CalendarScreen", "Overdue")}};
    for (const auto &[key, label] : statuses) {
        auto *chip = new CalendarStatusChip(key, label, chips);
        // A plain copy for the lambda to hold, since key is a structured binding that refers into
        // the local list statuses.
        const QString value = key;
        chip->setOnTap([self, value] {
            if (self) self->setStatusFilter(value);
        });
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    m_wrap->addWidget(chips);
    m_clear = new MvButton(QCoreApplication::translate("CalendarScreen", "Clear"), this);
    m_clear->setObjectName(QStringLiteral("calendar-clear"));
    m_clear->setVariant(MvButtonVariant::ghost);
    m_clear->setSize(MvButtonSize::sm);
    m_clear->setIcon(kFilterClearGlyph);
    m_clear->setOnPressed([self] {
        if (self) self->clearFilters();
    });
    m_wrap->addWidget(m_clear);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

CalendarStatusChip *CalendarFilterToolbar::_statusChip(const QString &key) const {
    for (CalendarStatusChip *chip : m_chips)
        if (chip->key() == key) return chip;
    // An unknown key yields null, so callers have to check the result.
    return nullptr;
}

// A narrower toolbar breaks into more lines and gets taller, so the height is worked out by the
// wrap for the given width.
int CalendarFilterToolbar::heightForWidth(int width) const { return m_wrap->heightForWidth(width); }

// Before the toolbar has a width, the height is worked out for 640, the same width the hint asks
// for.
QSize CalendarFilterToolbar::sizeHint() const { return {640, heightForWidth(width() > 0 ? width() : 640)}; }

void CalendarFilterToolbar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int w = std::max(0, width());
    // The search field is 240 wide where there is room and shrinks with a narrower toolbar, so 180
    // gives 180.
    m_searchField->setFixedWidth(std::min(w, 240));
    // The filters are as wide as their summaries ask: the wrap keeps them within the toolbar.
}

void CalendarFilterToolbar::refresh() {
    ZidurezController *controller = m_screen.controller();
    // Without a controller there are no items to derive options from, and the controls keep what
    // they showed before.
    if (!controller) return;
    // The people the calendar knows, in the order their ids are first met.
    std::vector<FocusAssignee> people;
    // Maps a person's id to an index in people, so a repeated person is found without searching
    // the list.
    QHash<QString, int> at;
    QSet<QString> groupIds;
    for (const CalendarItem &item : controller->calendarItems()) {
        if (item.groupId()) groupIds.insert(*item.groupId());
        for (const FocusAssignee &person : item.assignees()) {
            // Assignee records whose id is not among the item's assigned ids are skipped, so the
            // filter does not offer them.
            if (!item.assigneeUserIds().contains(person.id())) continue;
            const auto it = at.constFind(person.id());
            if (it == at.constEnd()) {
                at.insert(person.id(), int(people.size()));
                people.push_back(person);
            } else {
                // A later record replaces the earlier one in place. A person first met second
                // stays second in the list but shows the name and email of the last record seen.
                people[*it] = person;
            }
        }
    }
    // "ungrouped" comes first and is offered even when no item lacks a group. Its key is the one
    // calendarFilterItemRefs uses for items without a group id.
    std::vector<CalendarFilterOption> groups{{QStringLiteral("ungrouped"), QCoreApplication::translate("CalendarScreen", "No group"), QString()}};
    // Walking the controller's groups, not the collected ids, keeps the controller's order and
    // leaves out groups that none of the items use.
    for (const TaskGroup &group : controller->groups())
        if (groupIds.contains(group.id())) groups.push_back({group.id(), group.title(), QString()});
    m_groups->setOptions(std::move(groups));
    m_groups->setSelected(m_screen.groupFilter());
    std::vector<CalendarFilterOption> options{
        {QStringLiteral("unassigned"), QCoreApplication::translate("CalendarScreen", "Unassigned"), QString()},
        {QStringLiteral("other_assignees"), QCoreApplication::translate("CalendarScreen", "Other people (not me)"), QCoreApplication::translate("CalendarScreen", "Assigned to others, not including you")}};
    // A person without a name is listed by email. The email is also the detail line, which the
    // popover's search matches as well.
    for (const FocusAssignee &person : people)
        options.push_back({person.id(), person.name().isEmpty() ? person.email() : person.name(), person.email()});
    m_people->setOptions(std::move(options));
    m_people->setSelected(m_screen.peopleFilter());
    // The screen holds a single status value, so selecting one chip here deselects the others.
    for (CalendarStatusChip *chip : m_chips) chip->setSelected(chip->key() == m_screen.statusFilter());
}

} // namespace zidurez
