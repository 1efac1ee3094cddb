#pragma once

// How a group did over the last 7, 30 or 90 days: closures, credits, credits to people day by day
// as a bar chart, the comparison by person and the closures with nobody responsible.

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/ui/mv_dialog.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class ZidurezController;

// One day of the series: the day text ("YYYY-MM-DD") and the credits given to people that day.
struct DailyCredit {
    QString day;
    double personCredits = 0;

    // The objects of a list whose "day" is a text; anything but a list gives none.
    static std::vector<DailyCredit> parse(const Json &value);
    friend bool operator==(const DailyCredit &, const DailyCredit &) = default;
};

// Paints the grid, the baseline and one bar per day with credits above 0.
class DailyCreditsPainter {
public:
    DailyCreditsPainter(std::shared_ptr<const std::vector<DailyCredit>> days, double peak, QColor bar, QColor grid,
                        QColor baseline);

    void paint(QPainter &canvas, QSizeF size) const;
    bool shouldRepaint(const DailyCreditsPainter &old) const;

    // The bar of the day at `index` in an area of `size`; empty for a day without credits.
    QRectF barRect(int index, QSizeF size) const;

private:
    std::shared_ptr<const std::vector<DailyCredit>> m_days;
    double m_peak;
    QColor m_bar, m_grid, m_baseline;
};

// The chart: the peak, the drawing area and the day labels.
class DailyCreditsChart : public QWidget {
    Q_OBJECT
public:
    explicit DailyCreditsChart(std::vector<DailyCredit> daily, QWidget *parent = nullptr);

    static QString _short(const QString &day);
    double peak() const { return m_peak; }
    double total() const { return m_total; }
    // The labelled days: the first, the middle one past two days, the last from two days.
    QStringList labels() const;

private:
    std::shared_ptr<const std::vector<DailyCredit>> m_daily;
    double m_peak = 1;
    double m_total = 0;
};

class GroupPerformanceDialog : public MvDialog {
    Q_OBJECT
public:
    GroupPerformanceDialog(ZidurezController *controller, TaskGroup group, QWidget *parent = nullptr);

    int days() const { return m_days; }
    bool loading() const { return m_loading; }
    const std::optional<Json> &data() const { return m_data; }
    const QStringList &selectedPeople() const { return m_selectedPeople; }
    const QString &sprintId() const { return m_sprintId; }

    void setDays(int days);
    void setSprint(const QString &sprintId);
    void togglePerson(const QString &id);
    void _clearFilters();

protected:
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> runLoad(QPointer<GroupPerformanceDialog> self);
    void _load();
    void rebuild();
    QWidget *_stat(const QString &label, const QString &value);

    QPointer<ZidurezController> m_controller;
    TaskGroup m_group;
    int m_days = 30;
    bool m_loading = true;
    std::optional<Json> m_data;
    QStringList m_selectedPeople;
    QString m_sprintId;
    Json m_peopleOptions = Json::array();
    Json m_sprintOptions = Json::array();
    int m_loadSeq = 0;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace zidurez
