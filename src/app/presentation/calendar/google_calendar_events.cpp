/*
 * Turns a calendar view into a range of days, loads the Google events for it, sorts them into
 * local days and shows them as rows that open a read-only dialog. The loader keeps the last reply:
 * ensure() starts a load when the range changes, changed() tells listeners that a reply is in, and
 * the section then asks for a single day through byDay(). Loads run as coroutines, so a generation
 * number decides whether a late reply may still be stored. The ranges built here include their
 * first day and leave out their end day.
 */
#include "app/presentation/calendar/google_calendar_events.h"

#include "app/core/detach.h"
#include "app/l10n/formatting.h"
#include "app/platform/external_links.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/calendar/google_calendar.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/zidurez_palette.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace zidurez {

namespace {

constexpr MvGlyph kGcalEventGlyph{0xE063};
constexpr MvGlyph kGcalTimeGlyph{0xE2B9};
constexpr MvGlyph kGcalCalendarGlyph{0xE304};
constexpr MvGlyph kGcalPlaceGlyph{0xE111};
constexpr MvGlyph kGcalOpenGlyph{0xE0B9};
// Passed to hexColor() as the fallback for an event's own colour. The leading FF is the alpha
// byte, so the bar is opaque.
constexpr QRgb kGcalEventFallback = 0xFF0E7490;

// Gives the free functions a tr() to call. The struct's name is the translation context, so
// renaming it detaches the existing translations.
struct GoogleCalendarEventsTexts {
    Q_DECLARE_TR_FUNCTIONS(GoogleCalendarEventsTexts)
};

// Row, dialog and accessibility label share this text. The search in googleEventsByDay() reads the
// raw title instead, so the substitute word is not searched.
QString gcalShownTitle(const GoogleCalendarEvent &event) {
    return event.title.isEmpty() ? GoogleCalendarEventsTexts::tr("Busy") : event.title;
}

// The calendar id is part of the name so that two calendars holding the same event id give
// different object names.
QString gcalRowKey(const GoogleCalendarEvent &event) {
    return QStringLiteral("gcal-event-") + event.calendarId + u'-' + event.id;
}

} // namespace

// ---- range ---------------------------------------------------------------------------------------

std::optional<GoogleDayRange> _googleRange(const QString &mode, const QString &scope,
                                           const QDate &month, const QDate &weekStart,
                                           const QDate &today) {
    // Mode is tested before scope, so scope counts only outside the month and week modes. An empty
    // result means there are no days to load.
    if (mode == QLatin1String("month")) {
        // The grid shows six weeks from the Monday on or before the 1st.
        const QDate first(month.year(), month.month(), 1);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday. A 1st on a Wednesday gives 1 - 3 =
        // -2 and steps back to Monday; a 1st on a Monday gives 0 and stays.
        const QDate gridStart = first.addDays(1 - first.dayOfWeek());
        // The cells are days 0 to 41 after gridStart; day 42 is the first one left out.
        return GoogleDayRange{googleDayKey(gridStart), googleDayKey(gridStart.addDays(42))};
    }
    if (mode == QLatin1String("week"))
        return GoogleDayRange{googleDayKey(weekStart), googleDayKey(weekStart.addDays(7))};
    if (scope == QLatin1String("undated"))
        return std::nullopt;
    // Runs from today, not from Monday, up to the coming Monday, which is excluded. On a Wednesday
    // that is 8 - 3 = 5 days; on a Sunday it is 1, so today alone.
    if (scope == QLatin1String("week"))
        return GoogleDayRange{googleDayKey(today), googleDayKey(today.addDays(8 - today.dayOfWeek()))};
    // Any other scope ends here: today and the 60 days after it.
    return GoogleDayRange{googleDayKey(today), googleDayKey(today.addDays(61))};
}

// A key that cannot be read as a day comes back unchanged, so callers need no check of their own.
QString shiftGoogleDayKey(const QString &key, int days) {
    const auto day = googleDayOf(key);
    return day ? googleDayKey(day->addDays(days)) : key;
}

// ---- loader --------------------------------------------------------------------------------------

GoogleCalendarEventsLoader::GoogleCalendarEventsLoader(
    std::shared_ptr<GoogleCalendarRepository> repository, GoogleCalendarChanges *changes,
    QObject *parent)
    : QObject(parent), m_repository(std::move(repository)) {
    setChanges(changes);
}

// The source can be given late, after a null in the constructor. While one is held, a further call
// does nothing, so changed() is not connected twice and one signal does not start two loads.
void GoogleCalendarEventsLoader::setChanges(GoogleCalendarChanges *changes) {
    if (!changes || m_changes || m_disposed)
        return;
    m_changes = changes;
    connect(changes, &GoogleCalendarChanges::changed, this, [this] {
        // clear() resets m_rangeKey but leaves m_from and m_to set, so it is the key that keeps a
        // cleared loader from loading again on a signal.
        if (m_from && m_to && m_rangeKey)
            load();
    });
}

GoogleCalendarEventsLoader::~GoogleCalendarEventsLoader() { dispose(); }

// Can be called on every refresh: the same pair of days returns at once, even if its load is still
// running or has failed. With a new pair, the old events stay readable until the reply replaces
// them.
void GoogleCalendarEventsLoader::ensure(const QString &from, const QString &to) {
    if (m_disposed)
        return;
    const QString key = from + u'|' + to;
    if (m_rangeKey == key)
        return;
    m_rangeKey = key;
    m_from = from;
    m_to = to;
    load();
}

void GoogleCalendarEventsLoader::clear() {
    if (!m_rangeKey)
        return;
    // Without the key, a later ensure() for the same days loads them afresh.
    m_rangeKey.reset();
    // A load still on its way now carries an old number, so its reply cannot refill the list
    // emptied here. No changed() is emitted; the caller has to refresh the view itself.
    ++m_generation;
    m_events.clear();
    m_error.reset();
    m_truncated = false;
}

// May run twice, once by hand and once from the destructor; the flag turns the second call into a
// no-op. Once it is set, ensure(), load() and setChanges() do nothing.
void GoogleCalendarEventsLoader::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    if (m_changes)
        disconnect(m_changes.data(), nullptr, this, nullptr);
    m_changes.clear();
}

void GoogleCalendarEventsLoader::load() {
    if (m_disposed || !m_from || !m_to || !m_repository)
        return;
    // The number is raised at each start, so the newest load wins whatever order the replies come
    // in. If load 5 starts while load 4 is waiting, the reply to 4 is dropped even when it arrives
    // last.
    detach(runLoad(QPointer<GoogleCalendarEventsLoader>(this), m_repository, *m_from, *m_to,
                   ++m_generation));
}

// Takes its inputs by value because the loader may be destroyed while the coroutine is suspended.
// The coroutine's copies keep the repository and the day keys alive, and self turns null when the
// loader goes.
QCoro::Task<> GoogleCalendarEventsLoader::runLoad(QPointer<GoogleCalendarEventsLoader> self,
                                                  std::shared_ptr<GoogleCalendarRepository> repository,
                                                  QString from, QString to, qint64 generation) {
    std::optional<GoogleCalendarStatus> status;
    try {
        auto asked = repository->status();
        status = co_await std::move(asked);
    } catch (...) {
        // A status that cannot be read counts as not connected, without a message.
    }
    // Has to be repeated after each co_await and before any member is touched: during the wait the
    // loader may have been deleted, cleared or given another range.
    if (!self || !self->current(generation))
        co_return;
    // Being unconnected is an ordinary state, not a failure, so an error left by an earlier load
    // is removed along with the events.
    if (!status || !status->connected) {
        self->m_connected = false;
        self->m_events.clear();
        self->m_truncated = false;
        self->m_error.reset();
        Q_EMIT self->changed();
        co_return;
    }
    self->m_connected = true;
    // One day more on each side: the server reads the days in UTC, the screen in local time.
    std::optional<GoogleCalendarEvents> reply;
    try {
        // For a range of 4 to 11 March this asks for 3 to 12 March. m_events may therefore hold
        // events outside the range; googleEventsByDay() leaves them out when a view reads its
        // days.
        auto asked = repository->events(shiftGoogleDayKey(from, -1), shiftGoogleDayKey(to, 1));
        reply = co_await std::move(asked);
    } catch (...) {
    }
    if (!self || !self->current(generation))
        co_return;
    // An exception above leaves reply empty, which is how a failed request reaches the else
    // branch. m_connected stays true there, so a failed request differs from a missing connection.
    if (reply) {
        self->m_events = reply->events;
        self->m_truncated = reply->truncated;
        self->m_error.reset();
    } else {
        // The warning about cut-off results goes with the results it was about.
        self->m_events.clear();
        self->m_truncated = false;
        self->m_error = GoogleCalendarEventsTexts::tr("Check the Google Calendar connection and try again.");
    }
    Q_EMIT self->changed();
}

// Only sorts what is already loaded and never starts a load. Days without events have no entry in
// the map.
QMap<QString, QList<GoogleCalendarEvent>> GoogleCalendarEventsLoader::byDay(
    const QString &from, const QString &toExclusive, const QString &query) const {
    return googleEventsByDay(m_events, from, toExclusive, query);
}

namespace {

// The local day of an instant. Each local day met is converted once and kept as the span of instants
// it covers: the events of a month fall on a few dozen days, and a local conversion per start and
// end costs a zone lookup each.
class GcalLocalDays {
public:
    QDate dayOf(const DateTime &time) {
        const qint64 at = time.microsecondsSinceEpoch();
        // upper_bound() finds the first day that starts after the instant, so the entry before it
        // is the only candidate. With days at 0 to 100 and 100 to 200, the instant 100 steps back
        // to the second: midnight belongs to the day it opens.
        auto it = m_days.upper_bound(at);
        if (it != m_days.begin()) {
            --it;
            // Days are stored as they are met, so there can be gaps between them; an instant in a
            // gap fails this test and is converted below.
            if (at < it->second.end)
                return it->second.day;
        }
        const QDate day = time.toLocal().date();
        try {
            const DateTime start = time.toLocal().startOfDay();
            // Steps by calendar day rather than by 24 hours, because a day on which the clocks
            // change can last 23 or 25.
            const DateTime next = start.addCalendarDays(1).startOfDay();
            const qint64 from = start.microsecondsSinceEpoch();
            const qint64 end = next.microsecondsSinceEpoch();
            // Kept only when the span is that day's own (a zone's odd midnight is not guessed at).
            if (from <= at && at < end && start.date() == day && next.date() == day.addDays(1))
                m_days.insert_or_assign(from, Day{day, end});
        } catch (const std::exception &) {
            // At the ends of the supported range the day is read on its own each time.
        }
        return day;
    }

private:
    struct Day {
        QDate day;
        // The first instant after the day, in microseconds since the epoch. The map key is the
        // day's first instant in the same unit.
        qint64 end = 0;
    };
    std::map<qint64, Day> m_days;
};

// GoogleCalendarEvent::span() with the local days read through `days`.
std::optional<GoogleEventSpan> gcalSpan(const GoogleCalendarEvent &event, GcalLocalDays &days) {
    // No instant has to be converted for an all-day event, so span() is used as it is.
    if (event.allDay)
        return event.span();
    GoogleEventSpan out;
    out.start = event.startTime();
    // A timed event whose start cannot be read has no place on any day, and googleEventsByDay()
    // skips it.
    if (!out.start)
        return std::nullopt;
    out.first = days.dayOf(*out.start);
    out.last = out.first;
    // The end is exclusive, so one millisecond is taken off: an event from 22:00 to 00:00 stays on
    // its first day, while one ending at 00:30 also covers the next. Without an end, the event
    // keeps to the day it starts.
    if (const auto finish = event.endTime())
        out.last = days.dayOf(finish->subtract(std::chrono::milliseconds(1)));
    // An event that starts and ends at midnight would end on the day before, once the millisecond
    // is gone. It is put back on its starting day, as is one whose end lies before its start.
    if (out.last < out.first)
        out.last = out.first;
    return out;
}

} // namespace

// Filters by title, finds each event's local days, cuts them to the range, sorts once, then hands
// the events out by day. An event of several days is copied into the list of each day it covers
// within the range.
QMap<QString, QList<GoogleCalendarEvent>> googleEventsByDay(const QList<GoogleCalendarEvent> &events,
                                                            const QString &from, const QString &toExclusive,
                                                            const QString &query) {
    QMap<QString, QList<GoogleCalendarEvent>> out;
    const auto lower = googleDayOf(from);
    const auto upper = googleDayOf(toExclusive);
    // If either key cannot be read, the result is an empty map rather than an open-ended range.
    if (!lower || !upper)
        return out;
    // Trimmed, so a query of nothing but spaces keeps all events.
    const QString q = query.trimmed().toLower();
    // Holds an index instead of a copy of the event, so sorting moves small records. An empty
    // start marks an all-day event, and last is the final day covered, not the one after it.
    struct Placed {
        qsizetype index;
        std::optional<DateTime> start;
        QDate first;
        QDate last;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(events.size()));
    GcalLocalDays days;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const GoogleCalendarEvent &event = events.at(i);
        if (!q.isEmpty() && !event.title.toLower().contains(q))
            continue;
        const auto span = gcalSpan(event, days);
        if (!span)
            continue;
        // Cutting to the range here keeps a very long event from filling days nobody asked for in
        // the loop below.
        const auto range = GoogleCalendarEvent::clip(*span, lower, upper);
        if (!range)
            continue;
        placed.push_back({i, span->start, range->first, range->second});
    }
    // All-day events first (by their day), then timed ones by the instant they start: start texts
    // written with different offsets do not sort by their characters. Ties keep the server's order.
    std::stable_sort(placed.begin(), placed.end(), [&events](const Placed &a, const Placed &b) {
        const bool aAllDay = !a.start;
        const bool bAllDay = !b.start;
        if (aAllDay != bAllDay)
            return aAllDay;
        if (aAllDay)
            return events.at(a.index).start < events.at(b.index).start;
        // Compares instants: 09:00 at +02:00 is 07:00 UTC and comes before 08:00 UTC, although its
        // text sorts after it.
        if (a.start->microsecondsSinceEpoch() != b.start->microsecondsSinceEpoch())
            return a.start->microsecondsSinceEpoch() < b.start->microsecondsSinceEpoch();
        // The same instant can be written with different offsets; the text then decides, and only
        // equal texts are left to the stable sort.
        return events.at(a.index).start < events.at(b.index).start;
    });
    // The same few days come back for most events: each day's list is found once.
    QHash<qint64, QList<GoogleCalendarEvent> *> lists;
    // Walks the events in sorted order, so plain appending leaves each day's list sorted too. The
    // last day is included: 30 March to 1 April gives three entries.
    for (const Placed &p : placed)
        for (qint64 day = p.first.toJulianDay(); day <= p.last.toJulianDay(); ++day) {
            // A reference into the hash, so the assignment below also stores the pointer for later
            // events. The pointers lead into values of `out`, which stay in place while other days
            // are inserted; copying `out` during this loop could make it detach and break that.
            QList<GoogleCalendarEvent> *&list = lists[day];
            if (!list)
                list = &out[googleDayKey(QDate::fromJulianDay(day))];
            list->append(events.at(p.index));
        }
    return out;
}

// ---- texts ---------------------------------------------------------------------------------------

QString googleEventTimeLabel(const GoogleCalendarEvent &event, Language language) {
    if (event.allDay) {
        const QStringList days = event.days();
        // Also catches an empty list, which first() and last() below could not take.
        if (days.size() < 2)
            return GoogleCalendarEventsTexts::tr("All day");
        const auto dayText = [language](const QString &key) {
            // Dereferenced without a check, so it relies on days() giving keys that googleDayOf()
            // can read.
            const QDate d = *googleDayOf(key);
            // Noon keeps the date clear of midnight, where a clock change could make the local
            // time ambiguous or missing.
            return formatShortDate(DateTime::local(d.year(), d.month(), d.day(), 12), language);
        };
        return GoogleCalendarEventsTexts::tr("All day · %1 – %2").arg(dayText(days.first()), dayText(days.last()));
    }
    const auto start = event.startTime();
    if (!start)
        return GoogleCalendarEventsTexts::tr("No time specified");
    const auto end = event.endTime();
    if (!end)
        return formatTime(*start, language);
    // Only times are shown, even when the event ends on another day.
    return formatTime(*start, language) + QStringLiteral(" – ") + formatTime(*end, language);
}

// ---- details -------------------------------------------------------------------------------------

namespace {

QWidget *gcalDetailLine(MvGlyph glyph, const QString &text, QWidget *parent) {
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(new SettingsGlyph(glyph, 16, SettingsInk::faint, line), 0, Qt::AlignTop);
    row->addWidget(new SettingsText(text, MvText::body(QColor()), SettingsInk::text, 0, line), 1);
    return line;
}

QCoro::Task<> gcalOpenEventLink(QPointer<QWidget> context, QUrl url) {
    // The widget may be gone before this runs, in which case the link is not opened.
    AppContext *app = context ? AppContext::of(context) : nullptr;
    if (!app || !app->engine())
        co_return;
    // A local of the coroutine, so it lives until the awaited open() has finished.
    const ExternalLinks links(app->engine()->messenger());
    auto opened = links.open(url.toString(QUrl::FullyEncoded));
    co_await std::move(opened);
}

} // namespace

// The event is taken by value because the dialog outlasts the call, and the row that opened it may
// be deleted meanwhile.
QCoro::Task<> showGoogleEventDetails(QWidget *context, GoogleCalendarEvent event) {
    if (!context)
        co_return;
    // Can run more than once for one dialog, so it keeps its own copy of the event and creates all
    // widgets anew each time.
    MvDialogRoute::Builder builder = [event](MvDialogRoute &route) -> QWidget * {
        // The language of the moment the dialog is made: a change of language makes it again.
        const Language language = pageLanguageOf(&route);
        auto *dialog = new MvDialog(gcalShownTitle(event));
        dialog->setObjectName(QStringLiteral("gcal-event-details"));
        dialog->setIcon(kGcalEventGlyph);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(gcalDetailLine(kGcalTimeGlyph, googleEventTimeLabel(event, language), body));
        if (event.calendarTitle)
            column->addWidget(gcalDetailLine(kGcalCalendarGlyph, *event.calendarTitle, body));
        if (event.location)
            column->addWidget(gcalDetailLine(kGcalPlaceGlyph, *event.location, body));
        if (event.description) {
            auto *scroll = new QScrollArea(body);
            scroll->setObjectName(QStringLiteral("gcal-event-description"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // A long description scrolls inside this height instead of stretching the dialog.
            scroll->setMaximumHeight(200);
            scroll->setWidget(new SettingsText(*event.description, MvText::small(QColor()),
                                               SettingsInk::secondary, 0));
            // Must come after setWidget(), which switches the widget's background fill on. With
            // both fills off, the dialog's own surface shows through.
            scroll->viewport()->setAutoFillBackground(false);
            scroll->widget()->setAutoFillBackground(false);
            column->addWidget(scroll);
        }
        column->addWidget(new SettingsText(GoogleCalendarEventsTexts::tr("Personal, read-only event. Edit it in Google Calendar."),
                                           MvText::small(QColor()), SettingsInk::faint, 0, body));
        dialog->setBody(body);
        QList<QWidget *> actions;
        // The button exists only when safeLink() returns a link; otherwise Close is the sole
        // action.
        if (const auto link = event.safeLink()) {
            auto *open = new MvButton(GoogleCalendarEventsTexts::tr("Open in Google Calendar"));
            open->setObjectName(QStringLiteral("gcal-event-open"));
            open->setVariant(MvButtonVariant::secondary);
            open->setSize(MvButtonSize::md);
            open->setIcon(kGcalOpenGlyph);
            const QUrl url = *link;
            QPointer<MvButton> at(open);
            open->setOnPressed([at, url] { detach(gcalOpenEventLink(QPointer<QWidget>(at.data()), url)); });
            actions.append(open);
        }
        auto *close = new MvButton(GoogleCalendarEventsTexts::tr("Close"));
        close->setObjectName(QStringLiteral("gcal-event-close"));
        close->setVariant(MvButtonVariant::primary);
        close->setSize(MvButtonSize::md);
        QPointer<MvDialogRoute> guard(&route);
        close->setOnPressed([guard] {
            // The route may already be gone when the press is handled. Popping it closes the
            // dialog, and the value passed is not used by showGoogleEventDetails().
            if (guard)
                guard->pop(QVariant(true));
        });
        actions.append(close);
        dialog->setActions(actions);
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, std::move(builder));
    co_await std::move(shown);
}

// ---- row -----------------------------------------------------------------------------------------

GoogleEventRow::GoogleEventRow(GoogleCalendarEvent event, QWidget *parent)
    : MvPressable(parent), m_event(std::move(event)) {
    setObjectName(gcalRowKey(m_event));
    setPressedScale(1.0);
    auto *row = new QHBoxLayout(this);
    // The colour bar is painted in the left margin.
    row->setContentsMargins(15, 7, 4, 8);
    row->setSpacing(10);
    auto *texts = new QWidget(this);
    // Lets clicks on the texts, and on the icon below, fall through to the row, which handles the
    // tap as a whole.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = new SettingsText(gcalShownTitle(m_event), MvText::body(QColor()), SettingsInk::text, 1, texts);
    m_title->setObjectName(QStringLiteral("gcal-event-title"));
    m_detail = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 1, texts);
    m_detail->setObjectName(QStringLiteral("gcal-event-time"));
    column->addWidget(m_title);
    column->addWidget(m_detail);
    row->addWidget(texts, 1);
    auto *icon = new SettingsGlyph(kGcalEventGlyph, 14, SettingsInk::faint, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    setOnTap([this] { detach(showGoogleEventDetails(this, m_event)); });
    // Comes last because it writes to m_detail, which was created empty above.
    refreshTexts();
}

QString GoogleEventRow::title() const { return m_title->text(); }
QString GoogleEventRow::detailLine() const { return m_detail->text(); }
QColor GoogleEventRow::barColor() const { return hexColor(m_event.color, QColor::fromRgba(kGcalEventFallback)); }

// Called on construction and on each show, so a row hidden during a change of language catches up
// when it reappears. An unchanged language returns early.
void GoogleEventRow::refreshTexts() {
    const Language language = pageLanguageOf(this);
    if (m_language == language)
        return;
    m_language = language;
    const QString time = googleEventTimeLabel(m_event, language);
    // The calendar's name is added to the visible line only; the accessibility label gets the time
    // alone.
    m_detail->setTextIfChanged(m_event.calendarTitle ? time + QStringLiteral(" · ") + *m_event.calendarTitle : time);
    setSemanticsLabel(GoogleCalendarEventsTexts::tr("Google Calendar event: %1, %2").arg(gcalShownTitle(m_event), time));
}

void GoogleEventRow::showEvent(QShowEvent *event) {
    MvPressable::showEvent(event);
    refreshTexts();
}

void GoogleEventRow::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first, since it covers the whole row and would hide the line and the bar.
    if (state.hovered || state.pressed)
        painter.fillRect(rect, palette.hover);
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), palette.rowLine());
    QPainterPath bar;
    // Covers 2 to 5 pixels from the left edge, inside the 15 pixel margin, and reaches 15 pixels
    // either side of the middle. A radius of half the width gives round ends.
    bar.addRoundedRect(QRectF(rect.left() + 2, rect.center().y() - 15, 3, 30), 1.5, 1.5);
    painter.fillPath(bar, barColor());
    mvFocusRing(painter, rect, 6, state.focusVisible);
}

// ---- section -------------------------------------------------------------------------------------

GoogleEventsSection::GoogleEventsSection(QList<GoogleCalendarEvent> events, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("gcal-events"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading = new SettingsText(QString(), MvText::overline(QColor()), SettingsInk::faint, 1, this);
    m_heading->setObjectName(QStringLiteral("gcal-events-heading"));
    column->addWidget(m_heading);
    column->addSpacing(4);
    // Needs the heading and the layout in place, because it writes to the one and casts the other.
    setEvents(std::move(events));
}

QString GoogleEventsSection::heading() const { return m_heading->text(); }

// Keeps the row of each event that is unchanged, so its widget survives a refresh. Going from A, B
// to B, C reuses the row of B, removes A and creates C.
void GoogleEventsSection::setEvents(QList<GoogleCalendarEvent> events) {
    m_heading->setTextIfChanged(events.size() == 1
                                    ? GoogleCalendarEventsTexts::tr("Google Calendar · 1 event")
                                    : GoogleCalendarEventsTexts::tr("Google Calendar · %1 events").arg(events.size()));
    auto *column = static_cast<QVBoxLayout *>(layout());
    QList<GoogleEventRow *> kept;
    QList<GoogleEventRow *> rows;
    for (const GoogleCalendarEvent &event : events) {
        GoogleEventRow *reuse = nullptr;
        // A row already taken is passed over, so two equal events get two rows instead of sharing
        // one.
        for (GoogleEventRow *old : std::as_const(m_rows))
            if (!kept.contains(old) && old->calendarEvent() == event) {
                reuse = old;
                break;
            }
        if (reuse)
            kept.append(reuse);
        rows.append(reuse ? reuse : new GoogleEventRow(event, this));
    }
    for (GoogleEventRow *old : std::as_const(m_rows))
        if (!kept.contains(old)) {
            column->removeWidget(old);
            // deleteLater() leaves the row alive until the event loop runs again, so it is hidden
            // now to keep it from being drawn meanwhile.
            old->hide();
            old->deleteLater();
        }
    for (GoogleEventRow *row : std::as_const(rows)) {
        // Reused rows are taken out and added again at the end, which puts the layout in the order
        // of the new list. The heading and its spacing stay on top.
        column->removeWidget(row);
        column->addWidget(row);
        row->show();
    }
    // Replaced only after the loops above have compared against the old list; from here on no
    // deleted row is referenced.
    m_rows = rows;
    m_events = std::move(events);
}

void GoogleEventsSection::showDay(const GoogleCalendarEventsLoader &loader, const QString &dayKey,
                                  const QString &query) {
    QList<GoogleCalendarEvent> day;
    // Reads a range of one day from what the loader already holds, so ensure() must have covered
    // that day before. A day missing from the map gives an empty list.
    if (loader.connected())
        day = loader.byDay(dayKey, shiftGoogleDayKey(dayKey, 1), query).value(dayKey);
    // A day without events shows nothing, not even the heading.
    setVisible(!day.isEmpty());
    // Follows setVisible() because the move empties `day`. It runs for an empty day too, so that
    // old rows are removed.
    setEvents(std::move(day));
}

} // namespace zidurez
