/*
 * Shows a group's credit figures for a chosen period, sprint and set of people in a dialog, with a
 * small bar chart of credits per day. Each filter change stores its value and starts a new load,
 * which draws the dialog in its loading state, awaits the controller, then stores the answer and
 * draws again. Drawing clears one layout and builds its widgets afresh from the members, so the
 * members hold the whole state and the widgets none. Loads may overlap; a running number decides
 * whose answer counts. The received JSON is read through tolerant helpers, so missing or mistyped
 * fields turn into zeros or fallback text.
 */
#include "app/presentation/governance/group_performance_dialog.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/governance/group_governance_dialogs.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/group_scopes.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Returns a reference into `map`, or to one shared null value when `map` is no object or lacks the
// key. Lookups can therefore be chained: a missing "summary" makes each figure read from it absent
// too. The reference lives only as long as `map`, so don't pass a temporary and keep the result.
const Json &performanceAt(const Json &map, const char *key) {
    static const Json absent;
    if (!map.is_object())
        return absent;
    const auto it = map.find(key);
    return it == map.end() ? absent : *it;
}

MvTextStyle performanceStyle(const QColor &color, int weight, double size) {
    MvTextStyle style = MvText::body(color, weight);
    style.size = size;
    return style;
}

// A number in its plain form as received; anything else shows 0.
QString performanceNumber(const Json &value) { return value.is_number() ? jsonQText(value) : QStringLiteral("0"); }

// Takes the first of name and email that gives non-empty text, so an entry with a blank name shows
// its email, and one with neither shows the translated word for a member.
QString performancePersonName(const Json &entry) {
    for (const char *key : {"name", "email"}) {
        const Json &value = performanceAt(entry, key);
        if (!value.is_null() && !groupRuleText(value).isEmpty())
            return groupRuleText(value);
    }
    return QCoreApplication::translate("GroupPerformanceDialog", "Member");
}

// The drawing area of the chart.
class DailyCreditsCanvas : public QWidget {
public:
    // The day list is shared with the chart that made it, not copied, and stays alive as long as
    // either holds it.
    explicit DailyCreditsCanvas(std::shared_ptr<const std::vector<DailyCredit>> days, double peak)
        : m_days(std::move(days)), m_peak(peak) {
        setObjectName(QStringLiteral("group-performance-chart"));
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Colours are read at each paint, so the bars follow a palette change without the canvas
        // being rebuilt.
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        DailyCreditsPainter(m_days, m_peak, palette.accent, palette.rowLine(), palette.border).paint(p, QSizeF(size()));
    }

private:
    std::shared_ptr<const std::vector<DailyCredit>> m_days;
    double m_peak;
};

} // namespace

// ---- series and chart ----------------------------------------------------------------------------------

std::vector<DailyCredit> DailyCredit::parse(const Json &value) {
    // Keeps the received order and fills no gaps: a day missing from the list gets no slot in the
    // chart. Anything but an array gives an empty list.
    std::vector<DailyCredit> out;
    if (!value.is_array())
        return out;
    for (const Json &entry : value) {
        // An entry needs a text day to be kept; this test also makes the direct `entry["day"]`
        // read below valid. Credits that are not a number don't drop the entry, they count as 0.
        if (!entry.is_object() || !performanceAt(entry, "day").is_string())
            continue;
        const Json &credits = performanceAt(entry, "personCredits");
        out.push_back(DailyCredit{groupRuleText(entry["day"]), credits.is_number() ? credits.get<double>() : 0.0});
    }
    return out;
}

// The peak is raised to at least 1, which rules out a division by zero and keeps small values
// small: with a peak of 0.5, that day's bar reaches about half the height, not all of it.
DailyCreditsPainter::DailyCreditsPainter(std::shared_ptr<const std::vector<DailyCredit>> days, double peak, QColor bar,
                                         QColor grid, QColor baseline)
    : m_days(std::move(days)), m_peak(std::max(1.0, peak)), m_bar(bar), m_grid(grid), m_baseline(baseline) {}

QRectF DailyCreditsPainter::barRect(int index, QSizeF size) const {
    if (!m_days || index < 0 || index >= int(m_days->size()))
        return {};
    const double value = (*m_days)[std::size_t(index)].personCredits;
    if (value <= 0)
        return {};
    const double w = size.width();
    const double h = size.height();
    const double slot = w / double(m_days->size());
    // The limits matter at both ends: 7 days on a width of 350 would give bars of 27.5 and get 10,
    // while 90 days on 270 would give 1.65 and get 2.
    const double width = std::clamp(slot * 0.55, 2.0, 10.0);
    // Any positive value gets at least 2 units of height, so a tiny day stays visible. The peak
    // fills h - 2, which leaves one unit free at the top and one at the bottom for the baseline.
    const double height = std::max(2.0, value / m_peak * (h - 2));
    const double left = index * slot + (slot - width) / 2;
    return QRectF(left, h - 1 - height, width, height);
}

void DailyCreditsPainter::paint(QPainter &canvas, QSizeF size) const {
    const double w = size.width();
    const double h = size.height();
    // The pen, brush and render hint set below are undone by the restore at the end, so the
    // caller's painter comes back unchanged.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QPen(m_grid, 1));
    canvas.drawLine(QPointF(0, 0), QPointF(w, 0));
    canvas.drawLine(QPointF(0, h * 0.5), QPointF(w, h * 0.5));
    canvas.setPen(QPen(m_baseline, 1));
    // Half a unit up from the edge, a line one unit wide lies fully inside the area; the bars end
    // at h - 1, right on top of it.
    canvas.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(m_bar);
    for (int i = 0; m_days && i < int(m_days->size()); ++i) {
        const QRectF bar = barRect(i, size);
        if (bar.isEmpty())
            continue;
        // Rounded top corners, square bottom ones.
        const double r = std::min(2.0, bar.width() / 2);
        QPainterPath path;
        path.moveTo(bar.left(), bar.bottom());
        path.lineTo(bar.left(), bar.top() + r);
        path.quadTo(bar.left(), bar.top(), bar.left() + r, bar.top());
        path.lineTo(bar.right() - r, bar.top());
        path.quadTo(bar.right(), bar.top(), bar.right(), bar.top() + r);
        path.lineTo(bar.right(), bar.bottom());
        path.closeSubpath();
        canvas.drawPath(path);
    }
    canvas.restore();
}

// Compares the day lists by pointer, not by content: another list with equal values counts as a
// change.
bool DailyCreditsPainter::shouldRepaint(const DailyCreditsPainter &old) const {
    return m_days != old.m_days || m_peak != old.m_peak || m_bar != old.m_bar || m_grid != old.m_grid ||
           m_baseline != old.m_baseline;
}

// Cuts the first five characters off a day of ten or more, so YYYY-MM-DD becomes MM-DD; shorter
// text is shown as it came.
QString DailyCreditsChart::_short(const QString &day) { return day.size() >= 10 ? day.mid(5) : day; }

DailyCreditsChart::DailyCreditsChart(std::vector<DailyCredit> daily, QWidget *parent)
    : QWidget(parent), m_daily(std::make_shared<const std::vector<DailyCredit>>(std::move(daily))) {
    setObjectName(QStringLiteral("group-performance-daily"));
    // Peak and total must be ready before the caption, the canvas and the accessible name below,
    // which all use them.
    for (const DailyCredit &day : *m_daily) {
        m_peak = std::max(m_peak, day.personCredits);
        m_total += day.personCredits;
    }
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Fifteen significant digits hide the rounding noise of summed doubles: 0.1 + 0.2 shows as
    // 0.3, and a whole number shows without decimals.
    const auto number = [](double value) { return QString::number(value, 'g', 15); };
    column->addWidget(governanceText(number(m_peak), MvText::caption(palette.textFaint)));
    column->addWidget(new DailyCreditsCanvas(m_daily, m_peak));
    auto *labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    const QStringList shown = labels();
    // A stretch between neighbours, and none at the ends, pushes the first label to the left edge
    // and the last to the right.
    for (int i = 0; i < shown.size(); ++i) {
        if (i > 0)
            labelRow->addStretch(1);
        labelRow->addWidget(governanceText(shown[i], MvText::caption(palette.textFaint)));
    }
    column->addLayout(labelRow);
    const int n = int(m_daily->size());
    const QString span = n == 1 ? tr("1 day") : tr("%1 days").arg(n);
    // The bars are only painted, so this text carries the total, the span and the peak for
    // assistive technology.
    setAccessibleName(tr("Credits awarded per day: %1 over %2, max %3").arg(number(m_total), span, number(m_peak)));
}

// Picks the first, middle and last day without repeating one: 30 days give indexes 0, 15 and 29,
// two days give both, one day gives a single label and an empty list gives none.
QStringList DailyCreditsChart::labels() const {
    QStringList out;
    const int n = int(m_daily->size());
    if (n == 0)
        return out;
    out.append(_short((*m_daily)[0].day));
    if (n > 2)
        out.append(_short((*m_daily)[std::size_t(n / 2)].day));
    if (n >= 2)
        out.append(_short((*m_daily)[std::size_t(n - 1)].day));
    return out;
}

// ---- dialog --------------------------------------------------------------------------------------------

GroupPerformanceDialog::GroupPerformanceDialog(ZidurezController *controller, TaskGroup group, QWidget *parent)
    : MvDialog(tr("Performance"), parent), m_controller(controller), m_group(std::move(group)) {
    setObjectName(QStringLiteral("group-performance-dialog"));
    setIcon(GroupGlyphs::performance);
    setTone(MvTone::violet);
    setMaxWidth(520);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    setBody(m_content);
    auto *close = new MvButton(tr("Close"));
    close->setObjectName(QStringLiteral("performance-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setOnPressed([this] {
        if (MvDialogRoute *route = MvDialogRoute::of(this))
            route->pop();
    });
    setActions({close});
    // Comes last because the load calls rebuild() before it first waits, and that needs the layout
    // created above.
    _load();
}

// Choosing the period already shown starts no load; the sprint setter has no such check and loads
// each time.
void GroupPerformanceDialog::setDays(int days) {
    if (days == m_days)
        return;
    m_days = days;
    _load();
}

void GroupPerformanceDialog::setSprint(const QString &sprintId) {
    m_sprintId = sprintId;
    _load();
}

// Adds the person, or removes them if already selected. Emptying the selection this way lifts the
// filter, since an empty list is sent as no filter.
void GroupPerformanceDialog::togglePerson(const QString &id) {
    if (m_selectedPeople.contains(id))
        m_selectedPeople.removeAll(id);
    else
        m_selectedPeople.append(id);
    _load();
}

void GroupPerformanceDialog::_clearFilters() {
    m_selectedPeople.clear();
    m_sprintId.clear();
    _load();
}

void GroupPerformanceDialog::_load() { detach(runLoad(this)); }

// Runs one load from start to finish. It holds the dialog through a guarded pointer because the
// dialog can be closed and destroyed while the answer is awaited.
QCoro::Task<> GroupPerformanceDialog::runLoad(QPointer<GroupPerformanceDialog> self) {
    if (!self)
        co_return;
    // Numbers this load. If a second one starts before the first answers, the counter stands at 2,
    // so the first finds its 1 outdated and leaves both the data and the loading flag to the
    // second.
    const int sequence = ++self->m_loadSeq;
    self->m_loading = true;
    self->rebuild();
    ZidurezController *controller = self->m_controller;
    // Stays empty when there is no controller, which ends in the same failure text as a load
    // without a result.
    std::optional<Json> result;
    if (controller) {
        const DateTime end = controller->clock().now();
        // Counts in blocks of 24 hours back from now, not in calendar days: 7 days start exactly
        // 168 hours ago.
        const DateTime start = end.add(-std::chrono::hours(24) * self->m_days);
        // No selection is passed as an absent value, not as an empty list; the sprint below is
        // handled the same way.
        const std::optional<QStringList> people =
            self->m_selectedPeople.isEmpty() ? std::nullopt : std::optional<QStringList>(self->m_selectedPeople);
        const std::optional<QString> sprint =
            self->m_sprintId.isEmpty() ? std::nullopt : std::optional<QString>(self->m_sprintId);
        // The start goes first: the period asked for runs from `days` ago up to now.
        auto load = controller->getGroupPerformance(self->m_group.id(), start, end, people, sprint);
        result = co_await std::move(load);
    }
    // Only the latest load started is shown; an earlier one finishing late is dropped.
    if (!self || sequence != self->m_loadSeq)
        co_return;
    // A failed load also replaces the earlier data, so old figures are not shown under new
    // filters.
    self->m_data = result;
    self->m_loading = false;
    // The filter choices change only when an answer brings them. After a failed load the earlier
    // ones remain, so the user can still change or clear the filters.
    if (result && performanceAt(*result, "filters").is_object()) {
        const Json &filters = (*result)["filters"];
        self->m_peopleOptions = GroupConfigDialog::_mapList(performanceAt(filters, "people"));
        self->m_sprintOptions = GroupConfigDialog::_mapList(performanceAt(filters, "sprints"));
    }
    self->rebuild();
}

void GroupPerformanceDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    // The texts get their colours when they are built, so a new palette means building them again.
    // The layout is tested because it exists only once the constructor has made it.
    if (event->type() == QEvent::PaletteChange && m_layout)
        rebuild();
}

QWidget *GroupPerformanceDialog::_stat(const QString &label, const QString &value) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *tile = new GovernanceFrame(false, MvInk::surfaceAlt);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(governanceText(value, performanceStyle(palette.text, 600, 20), 1));
    column->addWidget(governanceText(label, MvText::caption(palette.textSecondary), 2));
    return tile;
}

// Builds the content from the current members, whatever stage the load is in. The filters come
// before the loading check, so they stay usable while an answer is awaited.
void GroupPerformanceDialog::rebuild() {
    governanceClearLayout(m_layout);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<GroupPerformanceDialog> self(this);
    m_layout->addWidget(governanceText(m_group.title(), MvText::body(palette.textSecondary)));

    auto *period = new MvSegmented<int>;
    period->setObjectName(QStringLiteral("performance-period"));
    period->setSegments({{7, tr("7 days")}, {30, tr("30 days")}, {90, tr("90 days")}});
    period->setSelected(m_days);
    period->setOnChanged([self](const int &days) {
        if (self)
            self->setDays(days);
    });
    m_layout->addWidget(period, 0, Qt::AlignLeft);

    if (!m_sprintOptions.empty()) {
        // The first item has no id; choosing it stores an empty sprint id, which the load turns
        // into no sprint filter.
        QList<MvMenuItem> items{MvMenuItem::of(QString(), tr("All sprints"))};
        for (const Json &sprint : m_sprintOptions)
            items.append(MvMenuItem::of(groupRuleText(performanceAt(sprint, "id")), groupRuleText(performanceAt(sprint, "name"))));
        auto *select = new MvSelect(items);
        select->setObjectName(QStringLiteral("performance-sprint"));
        select->setLabel(tr("Sprint"));
        select->setExpand(true);
        select->setValue(m_sprintId);
        select->setOnChanged([self](const QVariant &value) {
            if (self)
                self->setSprint(value.toString());
        });
        m_layout->addWidget(select);
    }
    // During a reload this still reads the previous answer, so the people filter doesn't vanish
    // while waiting. The conditional yields a temporary, which the reference keeps alive to the
    // end of the method.
    const Json &teamFlag = m_data ? performanceAt(*m_data, "team") : Json();
    const bool team = teamFlag.is_boolean() && teamFlag.get<bool>();
    // A filter with a single person is offered only when the answer is flagged as a team's;
    // otherwise at least two are needed.
    if (!m_peopleOptions.empty() && (team || m_peopleOptions.size() >= 2)) {
        m_layout->addWidget(governanceText(tr("Filter by people"), MvText::small(palette.textSecondary)));
        auto *chips = new QWidget;
        auto *wrap = new MvWrapLayout(chips, 6, 6);
        for (const Json &person : m_peopleOptions) {
            const QString id = groupRuleText(performanceAt(person, "id"));
            auto *chip = new MvChip(performancePersonName(person));
            chip->setObjectName(QStringLiteral("performance-person-") + id);
            chip->setTone(MvTone::violet);
            chip->setSelected(m_selectedPeople.contains(id));
            // The id is captured by value because `person` refers to an entry of a list that a
            // later load replaces.
            chip->setOnTap([self, id] {
                if (self)
                    self->togglePerson(id);
            });
            wrap->addWidget(chip);
        }
        m_layout->addWidget(chips);
    }
    if (!m_selectedPeople.isEmpty() || !m_sprintId.isEmpty()) {
        auto *clear = new MvButton(tr("Clear filters"));
        clear->setObjectName(QStringLiteral("performance-clear"));
        clear->setVariant(MvButtonVariant::ghost);
        clear->setSize(MvButtonSize::sm);
        clear->setOnPressed([self] {
            if (self)
                self->_clearFilters();
        });
        m_layout->addWidget(clear, 0, Qt::AlignLeft);
    }

    if (m_loading) {
        m_layout->addWidget(governanceProgress(), 0, Qt::AlignHCenter);
    } else if (!m_data) {
        auto *failed = governanceText(tr("Couldn't load performance."), MvText::body(palette.textSecondary));
        failed->setObjectName(QStringLiteral("performance-failed"));
        m_layout->addWidget(failed);
    } else {
        const Json &summary = performanceAt(*m_data, "summary");
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(8);
        tiles->addWidget(_stat(tr("Completed closures"), performanceNumber(performanceAt(summary, "completedTasks"))), 1);
        tiles->addWidget(_stat(tr("Task credits"), performanceNumber(performanceAt(summary, "taskCredits"))), 1);
        tiles->addWidget(_stat(tr("Credits to people"), performanceNumber(performanceAt(summary, "personCredits"))), 1);
        m_layout->addLayout(tiles);
        const std::vector<DailyCredit> daily = DailyCredit::parse(performanceAt(*m_data, "daily"));
        const Json &completed = performanceAt(summary, "completedTasks");
        // The message needs both signs of emptiness. With 3 closures and no daily entries neither
        // message nor chart appears; with 0 closures but daily entries the chart is shown.
        if ((!completed.is_number() || completed.get<double>() == 0) && daily.empty()) {
            auto *none = governanceText(tr("No credited closures in this period yet."), MvText::body(palette.textSecondary));
            none->setObjectName(QStringLiteral("performance-empty"));
            m_layout->addWidget(none);
        }
        if (!daily.empty()) {
            m_layout->addWidget(governanceText(tr("Daily credits to people"), MvText::title(palette.text)));
            m_layout->addWidget(new DailyCreditsChart(daily, this));
        }
        const Json people = GroupConfigDialog::_mapList(performanceAt(*m_data, "people"));
        if (!people.empty()) {
            m_layout->addWidget(governanceText(tr("Comparison by person"), MvText::title(palette.text)));
            auto *list = new QWidget;
            auto *rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(6);
            const std::shared_ptr<const AppLocalizations> l10n = l10nOf(this);
            for (const Json &person : people) {
                const Json &count = performanceAt(person, "count");
                const Json &credits = performanceAt(person, "credits");
                auto *line = new QHBoxLayout;
                line->addWidget(governanceText(performancePersonName(person), performanceStyle(palette.text, 400, 13.5), 1), 1);
                // The count loses any fraction, while credits keep theirs; a missing or
                // non-numeric value becomes 0 in either.
                line->addWidget(governanceText(l10n->canvasGovPerfPersonStats(count.is_number() ? int(count.get<double>()) : 0,
                                                                              credits.is_number() ? credits.get<double>() : 0.0),
                                               performanceStyle(palette.textSecondary, 400, 12.5), 1));
                rows->addLayout(line);
            }
            auto *scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("performance-people"));
            scroll->setWidget(list);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            // The list scrolls beyond this height, so a large group doesn't stretch the dialog.
            scroll->setMaximumHeight(220);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_layout->addWidget(scroll);
        }
        const Json &unassigned = performanceAt(*m_data, "unassigned");
        // The line appears only for a non-empty list, and only the number of entries is used, not
        // what they contain.
        if (unassigned.is_array() && !unassigned.empty()) {
            const int n = int(unassigned.size());
            auto *line = governanceText(l10nOf(this)->canvasGovPerfUnassigned(n), MvText::small(palette.textFaint));
            line->setObjectName(QStringLiteral("performance-unassigned"));
            m_layout->addWidget(line);
        }
    }
    // Comes after all widgets are in place, since each state of the dialog can need a different
    // height.
    refitDialog(this);
}

} // namespace zidurez
