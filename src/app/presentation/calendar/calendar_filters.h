#pragma once

// The calendar's filter toolbar (search, the group and people multi-select filters, the status
// chips and "Clear") and the multi-select filter with its popover. The controls hold no filter
// state: the toolbar is given the screen's state on every build and reports each change to it.

#include "app/presentation/calendar/calendar_logic.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

namespace zidurez {

class CalendarScreenView;
class MvButton;
class MvPopupRoute;
class MvTextController;
class MvTextField;
class MvWrapLayout;

// A searchable multi-select filter: a trigger that sums up the selection and a popover of options.
class CalendarMultiFilter : public MvPressable {
    Q_OBJECT
public:
    // One pressable row of the popover.
    class FilterRow : public MvPressable {
    public:
        FilterRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing,
                  std::function<void()> onTap, QWidget *parent = nullptr);
        QSize sizeHint() const override;
        const QString &title() const { return m_title; }

    protected:
        void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

    private:
        QString m_title;
        QString m_subtitle;
    };

    CalendarMultiFilter(QString kindLabel, QString allLabel, QString searchHint, QWidget *parent = nullptr);
    ~CalendarMultiFilter() override;

    void setOptions(std::vector<CalendarFilterOption> options);
    void setSelected(const QSet<QString> &selected);
    void setOnChanged(std::function<void(const QSet<QString> &)> onChanged) { m_onChanged = std::move(onChanged); }
    void setAllLabel(const QString &label);
    void setSearchHint(const QString &hint) { m_searchHint = hint; }

    const QString &kindLabel() const { return m_kind; }
    bool people() const { return m_kind == QLatin1String("RESPONSABLE"); }
    QString summary() const;
    const std::vector<CalendarFilterOption> &options() const { return m_options; }
    const QSet<QString> &selected() const { return m_selected; }
    MvTextController *search() const { return m_search; }
    bool popoverOpen() const { return bool(m_popover); }
    // The popover's list (null while closed) and its height.
    QWidget *optionList() const { return m_list; }
    void toggle();

    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the summary starts and how wide it may be in a trigger `width` wide.
    std::pair<double, double> summaryRoom(double width) const;
    QFont summaryFont() const;
    // A cut summary shows whole in the tooltip.
    void updateTip();
    void open();
    void rebuildRows();
    void tapOption(const QString &key);

    QString m_kind;
    QString m_all;
    QString m_searchHint;
    std::vector<CalendarFilterOption> m_options;
    QSet<QString> m_selected;
    std::function<void(const QSet<QString> &)> m_onChanged;
    QPointer<MvTextController> m_search;
    QPointer<MvPopupRoute> m_popover;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_rows;
    QPointer<QWidget> m_empty;
    MvColorAnim m_fill;
};

// The status chip of the toolbar.
class CalendarStatusChip : public MvPressable {
    Q_OBJECT
public:
    CalendarStatusChip(QString key, QString label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    const QString &key() const { return m_key; }
    void setLabel(const QString &label);
    QSize sizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;

private:
    QString m_key;
    QString m_label;
    bool m_selected = false;
};

// The toolbar of the standalone screen, below its header.
class CalendarFilterToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CalendarFilterToolbar(CalendarScreenView &screen, QWidget *parent = nullptr);
    // Takes the screen's state and the options its items offer now.
    void refresh();

    CalendarMultiFilter *groupFilter() const { return m_groups; }
    CalendarMultiFilter *peopleFilter() const { return m_people; }
    MvTextField *searchField() const { return m_searchField; }
    CalendarStatusChip *_statusChip(const QString &key) const;
    MvButton *clearButton() const { return m_clear; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();

    CalendarScreenView &m_screen;
    MvWrapLayout *m_wrap = nullptr;
    MvTextField *m_searchField = nullptr;
    CalendarMultiFilter *m_groups = nullptr;
    CalendarMultiFilter *m_people = nullptr;
    QWidget *m_groupsAnchor = nullptr;
    QWidget *m_peopleAnchor = nullptr;
    QList<CalendarStatusChip *> m_chips;
    MvButton *m_clear = nullptr;
};

} // namespace zidurez
