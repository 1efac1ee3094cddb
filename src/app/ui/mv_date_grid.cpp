/*
 * Draws a month as a Monday-first grid of day cells and lets the user pick one date by mouse or
 * keyboard. The free functions work out the shape, height and cells of a month, the card base
 * holds the shown month, the selected day and the keyboard handling, and the dialog adds the
 * allowed range, a title and the stepping buttons. Each step or arrow key changes the month or
 * selection and then refills the whole grid through rebuild and showMonth. The coroutine at the
 * end shows the dialog in a route and turns its callbacks into the awaited result.
 */
#include "app/ui/mv_date_grid.h"

#include "app/core/date_time.h"
#include "app/l10n/formatting.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr int kWidth = 380;

// The language the installed catalogue shows, so the month names match the texts around them.
Language shownLanguage() {
    // Compares the translation that also serves as the next button's tooltip. Changing that
    // Spanish text in the catalogue without changing this literal would make the month title and
    // weekday names fall back to English.
    return MvDateGridDialog::tr("Next month") == QLatin1String("Mes siguiente") ? Language::spanish
                                                                                 : Language::english;
}

MvIconButton *arrow(QWidget *parent, const QString &text, const QString &tooltip, const QString &name,
                    std::function<void()> action) {
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(label);
    button->setTooltip(tooltip);
    button->setObjectName(name);
    button->setButtonSize(30);
    button->setOnPressed(std::move(action));
    return button;
}

QDate monthOf(QDate day) { return QDate(day.year(), day.month(), 1); }

} // namespace

MvMonthGrid mvMonthGrid(QDate month) {
    const QDate first(month.year(), month.month(), 1);
    MvMonthGrid grid;
    // Blank cells before day 1: dayOfWeek() is 1 for Monday, so a month starting on Saturday (6)
    // gets 5.
    grid.leading = first.dayOfWeek() - 1;
    grid.days = first.daysInMonth();
    // Rounds blanks plus days up to whole weeks. For 31 days starting on Saturday, (6 + 31 + 5) /
    // 7 * 7 = 42 cells; for 28 days starting on Monday, 34 / 7 * 7 = 28.
    grid.cells = (first.dayOfWeek() + grid.days + 5) / 7 * 7;
    return grid;
}

QString mvDayText(QDate day) {
    // Zero-padded and independent of the locale, such as 2024-03-07, since arg() applies a locale
    // only to %L markers.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Up and down move by 7 because each grid row is one week. No value means the key is not an arrow,
// so the caller can handle it otherwise.
std::optional<int> mvArrowDays(int key) {
    switch (key) {
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Up:
        return -7;
    case Qt::Key_Down:
        return 7;
    default:
        return std::nullopt;
    }
}

void mvFillMonthGrid(QGridLayout *grid, QWidget *box, const MvMonthCells &cells) {
    while (QLayoutItem *item = grid->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are released here. The widget
        // goes later, from the event loop, so a cell whose own handler led to this refill is not
        // destroyed while that handler runs.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const ZidurezPalette palette = ZidurezPalette::of(box);
    const QLocale locale(cells.spanish ? QStringLiteral("es") : QStringLiteral("en"));
    // QLocale also counts weekdays from 1 for Monday, which keeps these names in line with the
    // leading blanks.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        auto *name = new QLabel(locale.standaloneDayName(weekday, QLocale::NarrowFormat), box);
        name->setAlignment(Qt::AlignCenter);
        mvFollowInk(name, QPalette::WindowText, palette.textSecondary);
        grid->addWidget(name, 0, weekday - 1);
    }
    const QDate month = cells.month;
    const MvMonthGrid shape = mvMonthGrid(month);
    for (int i = 0; i < shape.cells; ++i) {
        // Maps a cell to its day; values below 1 or above the month's length are blanks. With 5
        // leading blanks, cell 5 is day 1 and cell 4 gives 0.
        const int dayNumber = i - shape.leading + 1;
        QWidget *cell = nullptr;
        if (dayNumber < 1 || dayNumber > shape.days) {
            cell = new QWidget(box);
        } else {
            const QDate date(month.year(), month.month(), dayNumber);
            // An invalid bound leaves that side of the range open.
            const bool inRange = (!cells.first.isValid() || date >= cells.first) &&
                                 (!cells.last.isValid() || date <= cells.last);
            const bool selected = date == cells.selected;
            auto *day = new MvPressable(box);
            day->setObjectName(cells.namePrefix + QString::number(dayNumber));
            day->setSemanticsLabel(mvDayText(date));
            day->setProperty("selectedDay", selected);
            // Day cells refuse focus so that it stays on the card, which handles the arrow keys.
            day->setFocusPolicy(Qt::NoFocus);
            const QString text = QString::number(dayNumber);
            // Captures everything by value, since painting happens long after this function has
            // returned.
            day->setBuilder([palette, selected, inRange, text](QPainter &p, const QRectF &r, const MvPressState &state) {
                p.setRenderHint(QPainter::Antialiasing);
                const double side = std::min(r.width(), r.height()) - 2;
                const QRectF circle(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
                p.setPen(Qt::NoPen);
                // Selection wins over hover, and hover shows only on days within the range.
                p.setBrush(selected ? palette.accent : state.hovered && inRange ? palette.hover : QColor(Qt::transparent));
                p.drawEllipse(circle);
                p.setPen(selected ? QColor(Qt::white) : inRange ? palette.text : palette.textFaint);
                p.drawText(r, Qt::AlignCenter, text);
            });
            // The handler and the date are copied because `cells` is only a reference to the
            // caller's data and the tap comes later.
            if (inRange && cells.onTap)
                day->setOnTap([onTap = cells.onTap, date] { onTap(date); });
            day->setActionEnabled(inRange);
            cell = day;
        }
        cell->setMinimumSize(32, 32);
        // Row 0 holds the weekday names, so weeks start at row 1. Cell 7 lands in row 2, column 0.
        grid->addWidget(cell, 1 + i / 7, i % 7);
    }
}

// Estimates the height from the width: 32 is taken off for the dialog's two 16 side margins, and 2
// is added per row for the grid spacing. At width 380 a cell is 348 / 7 = 49, so a five-week month
// needs 6 rows * 51 = 306.
int mvMonthGridHeight(QDate month, int width) {
    const int rows = mvMonthGrid(month).cells / 7 + 1;
    const int cell = std::max(32, (width - 32) / 7);
    return rows * (cell + 2);
}

// ---- MvMonthCard ----------------------------------------------------------------------------------

MvMonthCard::MvMonthCard(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// Creates the label on the first call and only renames it afterwards. A card that never asks for
// it has no title, and showMonth then skips the text.
QLabel *MvMonthCard::titleLabel(const QString &objectName) {
    if (!m_title) {
        m_title = new QLabel(this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setTextFormat(Qt::PlainText);
    }
    m_title->setObjectName(objectName);
    return m_title;
}

QWidget *MvMonthCard::gridBox() {
    if (!m_gridBox) {
        m_gridBox = new QWidget(this);
        m_grid = new QGridLayout(m_gridBox);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(2);
    }
    return m_gridBox;
}

// The caller supplies the bounds, name prefix and tap handler; the month, selection and language
// set in `cells` are overwritten from the card's state and the flag.
void MvMonthCard::showMonth(bool spanish, MvMonthCells cells) {
    if (m_title)
        m_title->setText(formatMonthYear(DateTime::local(m_month.year(), m_month.month(), 1),
                                         spanish ? Language::spanish : Language::english));
    cells.month = m_month;
    cells.selected = m_selected;
    cells.spanish = spanish;
    gridBox();
    mvFillMonthGrid(m_grid, m_gridBox, cells);
    // The number of week rows differs between months, so the layout has to ask for the size hint
    // again.
    updateGeometry();
    update();
}

void MvMonthCard::keyPressEvent(QKeyEvent *event) {
    if (const std::optional<int> days = mvArrowDays(event->key())) {
        moveSelection(*days);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        chooseSelected();
        event->accept();
        return;
    default:
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}

void MvMonthCard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Takes the focus as soon as the card appears, so the arrow keys work without a click first.
    setFocus(Qt::OtherFocusReason);
}

void MvMonthCard::paintEvent(QPaintEvent *) { mvPaintDateCard(this); }

void mvPaintDateCard(QWidget *widget) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(widget);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel border on the pixels and keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, palette.surface);
    painter.setPen(palette.border);
    painter.drawPath(path);
}

MvDateGridDialog::MvDateGridDialog(Options options, QWidget *parent) : MvMonthCard(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("mv-date-grid"));
    // The bounds are settled before the first clamp, because std::clamp requires first <= last. A
    // last day that is invalid or before the first shrinks the range to the first day alone.
    if (!m_options.first.isValid())
        m_options.first = QDate(1900, 1, 1);
    if (!m_options.last.isValid() || m_options.last < m_options.first)
        m_options.last = m_options.first;
    m_selected = clamp(m_options.initial);
    m_month = monthOf(m_selected);

    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *heading = new QLabel(m_options.title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(MvText::title(palette.text).font(this, font()));
    head->addWidget(heading, 1);
    head->addWidget(arrow(this, QStringLiteral("✕"), tr("Close"), QStringLiteral("mv-date-grid-close"), [this] {
        if (m_done)
            return;
        // Shares its flag with choose(), so only one of onClose and onChoice runs, and only once.
        m_done = true;
        if (m_options.onClose)
            m_options.onClose();
    }));
    layout->addLayout(head);

    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(arrow(this, QStringLiteral("«"), tr("Previous year"), QStringLiteral("mv-date-grid-previous-year"),
                              [this] { stepMonth(-12); }));
    monthRow->addWidget(arrow(this, QStringLiteral("‹"), tr("Previous month"), QStringLiteral("mv-date-grid-previous"),
                              [this] { stepMonth(-1); }));
    monthRow->addWidget(titleLabel(QStringLiteral("mv-date-grid-month")), 1);
    monthRow->addWidget(arrow(this, QStringLiteral("›"), tr("Next month"), QStringLiteral("mv-date-grid-next"),
                              [this] { stepMonth(1); }));
    monthRow->addWidget(arrow(this, QStringLiteral("»"), tr("Next year"), QStringLiteral("mv-date-grid-next-year"),
                              [this] { stepMonth(12); }));
    layout->addLayout(monthRow);

    layout->addWidget(gridBox());
    // Comes last because it needs the selection, the month and the title label set up above.
    rebuild();
}

QDate MvDateGridDialog::clamp(QDate day) const {
    if (!day.isValid())
        return m_options.first;
    return std::clamp(day, m_options.first, m_options.last);
}

// Moves only the view; the selection stays, and the next arrow key brings the view back to its
// month. Both limits are first-of-month dates like m_month: with a range starting 2024-03-15,
// going back 12 months from May 2024 stops at 2024-03-01.
void MvDateGridDialog::stepMonth(int delta) {
    const QDate target = m_month.addMonths(delta);
    m_month = std::clamp(target, monthOf(m_options.first), monthOf(m_options.last));
    rebuild();
}

void MvDateGridDialog::moveSelection(int days) {
    // At either end of the range the selection stops at the bound, so pressing down 3 days before
    // the last day selects the last day.
    m_selected = clamp(m_selected.addDays(days));
    m_month = monthOf(m_selected);
    rebuild();
}

// Answers false, without calling back, once the dialog is done or when the day is invalid or out
// of range. The flag is set before the callback, so a nested call does nothing.
bool MvDateGridDialog::choose(QDate day) {
    if (m_done || !day.isValid() || day < m_options.first || day > m_options.last)
        return false;
    m_done = true;
    if (m_options.onChoice)
        m_options.onChoice(day);
    return true;
}

void MvDateGridDialog::rebuild() {
    MvMonthCells cells;
    cells.first = m_options.first;
    cells.last = m_options.last;
    cells.namePrefix = QStringLiteral("mv-date-grid-day-");
    cells.onTap = [this](QDate date) { choose(date); };
    showMonth(shownLanguage() == Language::spanish, std::move(cells));
}

void MvDateGridDialog::keyPressEvent(QKeyEvent *event) {
    // Page keys step whole months; the rest is the card's.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        stepMonth(event->key() == Qt::Key_PageUp ? -1 : 1);
        event->accept();
        return;
    }
    MvMonthCard::keyPressEvent(event);
}

QSize MvDateGridDialog::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

int MvDateGridDialog::heightForWidth(int width) const {
    // Mirrors the constructor's layout: top margin 14, two rows counted as 36, a gap of 10 after
    // each, the grid and bottom margin 16. Change them together; a five-week month at 380 gives
    // 122 + 306 = 428.
    return 14 + 36 + 10 + 36 + 10 + mvMonthGridHeight(m_month, width) + 16;
}

QCoro::Task<std::optional<QDate>> showMvDateGrid(QWidget *context, std::function<QString()> title, QDate initial, QDate first,
                                                 QDate last) {
    if (!context)
        co_return std::nullopt;
    MvDialogRoute::Builder builder = [title, initial, first, last](MvDialogRoute &route) -> QWidget * {
        // The callbacks hold a guarded pointer, which becomes null if the route is destroyed
        // first, so a late call does nothing.
        QPointer<MvDialogRoute> routeRef(&route);
        MvDateGridDialog::Options options;
        // The title is a function, so its text is fetched when the dialog is built; an empty
        // function gives an empty title.
        options.title = title ? title() : QString();
        options.initial = initial;
        options.first = first;
        options.last = last;
        options.onChoice = [routeRef](QDate day) {
            if (routeRef)
                routeRef->pop(QVariant(day));
        };
        options.onClose = [routeRef] {
            if (routeRef)
                routeRef->pop();
        };
        return new MvDateGridDialog(std::move(options));
    };
    auto dialog = showMvDialog<QDate>(context, std::move(builder), true);
    co_return co_await std::move(dialog);
}

} // namespace zidurez
