#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace zidurez {

// The cells of one month in a Monday-first grid: empty cells before the first day, the days, and
// the whole weeks they fill.
struct MvMonthGrid {
    int leading = 0;
    int days = 0;
    int cells = 0;
};
MvMonthGrid mvMonthGrid(QDate month);

// A day as the date dialogs name it: four-digit year, two-digit month and day ("2025-03-05").
QString mvDayText(QDate day);

// The days an arrow key moves a grid's selection (left, right, up, down); none for other keys.
std::optional<int> mvArrowDays(int key);

// What one month's grid shows: the weekday names, then a cell per day named `namePrefix` plus the
// day's number. Days outside `first`..`last` (when given) are faint and cannot be tapped.
struct MvMonthCells {
    QDate month;
    QDate selected;
    QDate first;
    QDate last;
    // Weekday names in Spanish rather than English.
    bool spanish = false;
    QString namePrefix;
    std::function<void(QDate)> onTap;
};
// Replaces what `grid` (laid out on `box`) holds with the month's cells.
void mvFillMonthGrid(QGridLayout *grid, QWidget *box, const MvMonthCells &cells);
// The grid's height at `width`: the weekday row and the month's weeks.
int mvMonthGridHeight(QDate month, int width);
// Paints a date dialog's rounded card over the whole of `widget`.
void mvPaintDateCard(QWidget *widget);

// What the date dialogs are built on: a rounded card with a month title over the month's grid of
// days, arrow keys that move the selected day, Enter or Space to choose it, and the focus once it
// is shown. The subclass lays out the title and grid it is given and decides what a choice is.
class MvMonthCard : public QWidget {
    Q_OBJECT
public:
    QDate selected() const { return m_selected; }
    QDate month() const { return m_month; }
    virtual void stepMonth(int delta) = 0;
    virtual void moveSelection(int days) = 0;

    bool hasHeightForWidth() const override { return true; }

protected:
    explicit MvMonthCard(QWidget *parent = nullptr);

    // The month's title and the grid's box, each made once, for the subclass's layout.
    QLabel *titleLabel(const QString &objectName);
    QWidget *gridBox();
    // Shows the month around the selected day: its title, then `cells` (whose month, selection and
    // weekday language are filled in here), in Spanish or English.
    void showMonth(bool spanish, MvMonthCells cells);
    // Enter or Space on the selected day.
    virtual void chooseSelected() = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QDate m_selected;
    QDate m_month;
    // A choice or a close was reported: nothing more is.
    bool m_done = false;

private:
    QLabel *m_title = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_gridBox = nullptr;
};

// A month grid of days between a first and a last date: month and year arrows, arrow keys that move
// the selected day (never past the range) and Enter to choose it. Days outside the range cannot be
// chosen.
class MvDateGridDialog : public MvMonthCard {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QDate initial;
        QDate first;
        QDate last;
        std::function<void(QDate)> onChoice;
        std::function<void()> onClose;
    };

    explicit MvDateGridDialog(Options options, QWidget *parent = nullptr);

    // Steps the shown month, kept within the range's months.
    void stepMonth(int delta) override;
    void moveSelection(int days) override;
    // Chooses `day` when it lies in the range; true when it was taken.
    bool choose(QDate day);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void chooseSelected() override { choose(m_selected); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    QDate clamp(QDate day) const;

    Options m_options;
};

// Asks for a day between `first` and `last`, starting at `initial` (clamped into the range). None when
// the dialog was closed without a choice. The title is made each time the dialog is made, in the
// language in force then.
QCoro::Task<std::optional<QDate>> showMvDateGrid(QWidget *context, std::function<QString()> title, QDate initial, QDate first,
                                                 QDate last);

} // namespace zidurez
