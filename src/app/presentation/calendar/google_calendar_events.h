#pragma once

// The user's Google Calendar events beside the tasks of the workspace calendar: the range a
// calendar view asks for, the loader that fetches that range and spreads its events over the days,
// and the read-only block, row and details dialog of one day's events.

#include "app/features/google_calendar_repository.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_pressable.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zidurez {

class GoogleCalendarChanges;
class SettingsText;

// Two day keys "YYYY-MM-DD": the first day and the day after the last.
struct GoogleDayRange {
    QString from;
    QString to;
    friend bool operator==(const GoogleDayRange &, const GoogleDayRange &) = default;
};

// The days a calendar view asks Google events for.
// - `mode` "month": the 42 days of the month grid, from the Monday on or before the 1st of the
//   month of `month` (any day of it), so that the neighbouring months' days shown and selectable in
//   the grid have their events too;
// - "week": the seven days from `weekStart` (the Monday of the selected day's week);
// - any other mode is the agenda, by `scope`: "undated" none, "week" from `today` to the Monday
//   after it, anything else `today` and the 60 days after it.
std::optional<GoogleDayRange> _googleRange(const QString &mode, const QString &scope,
                                           const QDate &month, const QDate &weekStart,
                                           const QDate &today);

// The day keys of [from, toExclusive) that have events whose title holds the trimmed query (any
// case), each day's events all-day first, then timed ones by their start instant; every event is
// listed on at most GoogleCalendarEvent::kMaxDays days. Computed anew on every call.
QMap<QString, QList<GoogleCalendarEvent>> googleEventsByDay(const QList<GoogleCalendarEvent> &events,
                                                            const QString &from, const QString &toExclusive,
                                                            const QString &query = QString());

// The day key n days from a day key (through local noon); the key itself when it is not a day.
QString shiftGoogleDayKey(const QString &key, int days);

// Fetches the events of the period on screen and hands them out by day. A new range or a change of
// the connection (the engine's GoogleCalendarChanges) loads again; only the latest load applies.
class GoogleCalendarEventsLoader : public QObject {
    Q_OBJECT
public:
    // `changes` may be null (no engine): only new ranges then load.
    GoogleCalendarEventsLoader(std::shared_ptr<GoogleCalendarRepository> repository,
                               GoogleCalendarChanges *changes, QObject *parent = nullptr);
    ~GoogleCalendarEventsLoader() override;

    // Listens to the engine's counter once it is known (a widget reaches it when it hangs in its
    // window); the first counter given stays.
    void setChanges(GoogleCalendarChanges *changes);
    bool listensToChanges() const { return !m_changes.isNull(); }

    // Loads [from, to) unless it is the range already asked for. Notifies only once the server
    // answered, so it may be called on every build.
    void ensure(const QString &from, const QString &to);
    // Forgets the range and the events without notifying; a later ensure of the same range loads.
    void clear();
    void dispose();

    // googleEventsByDay over the loaded events.
    QMap<QString, QList<GoogleCalendarEvent>> byDay(const QString &from, const QString &toExclusive,
                                                    const QString &query = QString()) const;

    bool connected() const { return m_connected; }
    bool truncated() const { return m_truncated; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<GoogleCalendarEvent> &events() const { return m_events; }
    const std::optional<QString> &rangeKey() const { return m_rangeKey; }
    bool disposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    void load();
    static QCoro::Task<> runLoad(QPointer<GoogleCalendarEventsLoader> self,
                                 std::shared_ptr<GoogleCalendarRepository> repository, QString from,
                                 QString to, qint64 generation);
    bool current(qint64 generation) const { return !m_disposed && generation == m_generation; }

    std::shared_ptr<GoogleCalendarRepository> m_repository;
    QPointer<GoogleCalendarChanges> m_changes;
    std::optional<QString> m_rangeKey;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
    bool m_connected = false;
    bool m_truncated = false;
    std::optional<QString> m_error;
    QList<GoogleCalendarEvent> m_events;
    qint64 m_generation = 0;
    bool m_disposed = false;
};

// "All day", "All day · 5 Mar – 7 Mar", "No time specified", "10:00 AM" or "10:00 AM – 11:00 AM".
QString googleEventTimeLabel(const GoogleCalendarEvent &event, Language language);

// Opens the read-only details of an event; completes when the dialog closes.
QCoro::Task<> showGoogleEventDetails(QWidget *context, GoogleCalendarEvent event);

// One event of a day: its colour bar, title ("Busy" without one), time and calendar; a tap opens its
// details.
class GoogleEventRow : public MvPressable {
    Q_OBJECT
public:
    explicit GoogleEventRow(GoogleCalendarEvent event, QWidget *parent = nullptr);

    const GoogleCalendarEvent &calendarEvent() const { return m_event; }
    QString title() const;
    QString detailLine() const;
    QColor barColor() const;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshTexts();

    GoogleCalendarEvent m_event;
    SettingsText *m_title;
    SettingsText *m_detail;
    std::optional<Language> m_language;
};

// The Google events of one day under the heading "Google Calendar · n events", in the given order.
class GoogleEventsSection : public QWidget {
    Q_OBJECT
public:
    explicit GoogleEventsSection(QList<GoogleCalendarEvent> events = {}, QWidget *parent = nullptr);

    // Rows of unchanged events are kept; an empty list leaves only the heading.
    void setEvents(QList<GoogleCalendarEvent> events);
    // Shows the day's entry of the loader's events (only while it reports the account connected).
    void showDay(const GoogleCalendarEventsLoader &loader, const QString &dayKey,
                 const QString &query = QString());
    const QList<GoogleCalendarEvent> &events() const { return m_events; }
    QString heading() const;
    QList<GoogleEventRow *> rows() const { return m_rows; }

private:
    QList<GoogleCalendarEvent> m_events;
    SettingsText *m_heading;
    QList<GoogleEventRow *> m_rows;
};

} // namespace zidurez
