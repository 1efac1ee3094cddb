#pragma once

// The pieces of the calendar screen: the month grid and its chips, the week strip, the day panel,
// the item row, the assignee groups, the agenda, the period row, drop targets and the list that
// makes its rows as they come into view. Built by CalendarViews for one CalendarScreenView.

#include "app/models/focus_filters.h"
#include "app/presentation/calendar/calendar_screen_view.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace zidurez {

class NoteCountsHolder;
class MvSegmentedBase;

// A column of entries made only when they come near the visible part of the page (and at once
// when the page is not on screen yet, up to a few). Entries keep their order; each one's height is
// its own once made, an estimate before.
class CalendarLazyList : public QWidget {
    Q_OBJECT
public:
    using Maker = std::function<QWidget *(QWidget *parent)>;
    explicit CalendarLazyList(QList<Maker> makers, int estimate = 40, QWidget *parent = nullptr);

    int entryCount() const { return int(m_makers.size()); }
    int madeCount() const;
    // Makes every entry now.
    void makeAll();
    QWidget *entry(int index) const { return index < m_made.size() ? m_made[index].data() : nullptr; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    void makeVisible();
    void place();
    int heightOf(int index, int width) const;

    QList<Maker> m_makers;
    QList<QPointer<QWidget>> m_made;
    int m_estimate;
    QPointer<QScrollArea> m_area;
    bool m_placing = false;
};

// The accent frame drawn over a drop target while an accepted payload hovers.
class CalendarDropFrame : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDropFrame(QWidget *target);
    bool highlighted() const { return m_on; }
    void setHighlighted(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
};

// The chip of one item in a month cell, with its note badge.
class CalendarMonthChip : public QWidget {
    Q_OBJECT
public:
    CalendarMonthChip(const CalendarItem &item, const CalendarVisual &visual, NoteCountsHolder *notes,
                      QWidget *parent = nullptr);
    int unread() const;
    // The badge's accessible text; empty without unread notes.
    QString badgeLabel() const;
    QString tooltipText() const { return m_tooltip; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_title;
    QColor m_color;
    bool m_completed = false;
    QString m_tooltip;
    QPointer<NoteCountsHolder> m_notes;
};

// One day of the month grid. A press, Enter or Space chooses it; the arrow keys move the keyboard
// focus a day or a week at a time, and only one day of the grid (the chosen one) is a Tab stop.
class CalendarMonthCell : public MvPressable {
    Q_OBJECT
public:
    struct Mark {
        QString id;
        QColor color;
    };
    struct Inputs {
        QDate day;
        bool inMonth = true;
        bool today = false;
        bool selected = false;
        bool compact = false;
        // Items four to seven (regular) or one to three (compact): their dots.
        std::vector<Mark> dots;
        int more = 0;
        QString marksLabel;
        // What a screen reader says for the day.
        QString name;
        // The grid's one day that Tab reaches.
        bool tabStop = false;
        std::function<void()> onTap;
    };
    CalendarMonthCell(Inputs in, QWidget *parent = nullptr);
    const Inputs &inputs() const { return m_in; }
    QString moreText() const;
    QStringList dotIds() const;
    // The cell of `day` in the same grid, or null when the grid does not show it.
    CalendarMonthCell *sibling(QDate day) const;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void keyPressEvent(QKeyEvent *event) override;
    void activeChanged() override;

private:
    Inputs m_in;
};

// One day of the week strip.
class CalendarWeekCell : public MvPressable {
    Q_OBJECT
public:
    struct Inputs {
        QDate day;
        QString weekday;
        bool today = false;
        bool selected = false;
        bool compact = false;
        int count = 0;
        QString countText;
        std::vector<CalendarDayBucket> buckets;
    };
    CalendarWeekCell(Inputs in, QWidget *parent = nullptr);
    const Inputs &inputs() const { return m_in; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    Inputs m_in;
};

// The pressable header of an assignee group.
class CalendarAssigneeHeader : public MvPressable {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        QString initials;
        bool unassigned = false;
        bool own = false;
        QString youText;
        QString email;
        bool expanded = true;
        // (colour, count) per state with items.
        std::vector<std::pair<QColor, int>> counts;
    };
    CalendarAssigneeHeader(Inputs in, QWidget *parent = nullptr);
    const Inputs &inputs() const { return m_in; }
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    Inputs m_in;
    MvColorAnim m_fill;
};

// Builders of the screen's pieces.
class CalendarViews {
public:
    static QWidget *_monthGrid(CalendarScreenView &s, const std::vector<QDate> &days,
                               const std::vector<const CalendarItem *> &scoped, bool compact);
    static QWidget *_monthChip(CalendarScreenView &s, const CalendarItem &item, QWidget *parent);
    // One day of the month grid with its items (in list order), and the day the grid's Tab reaches.
    static CalendarMonthCell *_monthCell(CalendarScreenView &s, QDate day, const QString &weekday,
                                         const std::vector<const CalendarItem *> &items, bool compact, QDate tabStop,
                                         QWidget *parent);
    static QDate _monthTabStop(CalendarScreenView &s, const std::vector<QDate> &days);
    // The weekday names of the grid's and the strip's header, Monday first.
    static QStringList _weekdayNames(const QWidget *context);
    // One day of the week strip with its items.
    static CalendarWeekCell *_weekCell(CalendarScreenView &s, QDate day, const QString &weekday,
                                       const std::vector<CalendarItem> &dayItems, bool compact, QWidget *parent);
    static QWidget *_weekPicker(CalendarScreenView &s, const std::vector<QDate> &days,
                                const std::vector<const CalendarItem *> &scoped, bool compact);
    static QWidget *_dayPanel(CalendarScreenView &s, const std::vector<CalendarItem> &items, QWidget *googleEvents,
                              bool weekMode = false);
    static QWidget *_item(CalendarScreenView &s, const CalendarItem &item, bool agenda, const std::optional<FocusAssignee> &person,
                          QWidget *parent);
    static QList<CalendarLazyList::Maker> _assigneeGroup(CalendarScreenView &s, const QString &dayKey,
                                                         const CalendarAssigneeGroupData &group, bool agenda);
    static QWidget *_agenda(CalendarScreenView &s, const std::vector<CalendarItem> &scoped,
                            const std::function<QWidget *(const QString &day)> &eventsOf, const QStringList &eventDays);
    static QWidget *_agendaDay(CalendarScreenView &s, const QString &dayKey, const std::vector<CalendarItem> &agendaItems,
                               QWidget *events);
    static QWidget *_periodRow(CalendarScreenView &s, const QString &mode, const std::vector<QDate> &weekDays, bool compact,
                               bool embedded);
    static MvSegmentedBase *_modeSegment(CalendarScreenView &s, const QString &mode, QWidget *parent);
    // Gives the keyboard focus to the month grid's cell of `day` (with its ring when `ring`).
    static void _focusMonthDay(CalendarScreenView &s, QDate day, bool ring);
    // Makes `child` a drop target of `kind` for a day; answers `child`.
    static QWidget *_dateTarget(CalendarScreenView &s, const QString &dayKey, const QString &kind, QWidget *child);
};

} // namespace zidurez
