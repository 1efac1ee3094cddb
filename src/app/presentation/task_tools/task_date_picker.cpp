#include "app/presentation/task_tools/task_date_picker.h"

#include "app/core/date_time.h"
#include "app/l10n/formatting.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/presentation/ui/zidurez_icon.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr int kDatePickerMaxWidth = 390;

// The language the installed catalogue shows, so dates match the texts around them.
Language shownLanguage() {
    return TaskDateDialog::tr("Today") == QLatin1String("Hoy") ? Language::spanish : Language::english;
}

QWidget *divider(QWidget *parent) { return mvRule(parent, [](const ZidurezPalette &p) { return p.border; }); }

MvIconButton *datePickerIconButton(const QString &icon, const QString &tooltip, const QString &name, QWidget *parent) {
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(new ZidurezIcon(icon, 16));
    button->setTooltip(tooltip);
    button->setObjectName(name);
    button->setButtonSize(32);
    return button;
}

// The day `text` names as it is written. A year, month and day that make no calendar day (a month
// 31, the 30th of February) name none: the parse would roll them over into another day, and the
// picker would open on a month nobody wrote.
std::optional<QDate> startDay(const QString &text) {
    const std::optional<DateTime> parsed = DateTime::tryParse(text);
    if (!parsed || !parsed->date().isValid())
        return std::nullopt;
    static const QRegularExpression written(QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"));
    const QRegularExpressionMatch m = written.match(text);
    if (m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) != parsed->date())
        return std::nullopt;
    return parsed->date();
}

} // namespace

TaskDateDialog::TaskDateDialog(std::optional<QString> dueDate, Callbacks callbacks, QWidget *parent)
    : MvMonthCard(parent), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("task-date-dialog"));
    m_selected = startDay(dueDate.value_or(QString())).value_or(today());
    m_month = QDate(m_selected.year(), m_selected.month(), 1);

    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *heading = new QLabel(tr("Due date"), this);
    heading->setFont(MvText::title(palette.text).font(this, font()));
    head->addWidget(heading, 1);
    MvIconButton *close = datePickerIconButton(QStringLiteral("x"), tr("Close"), QStringLiteral("task-date-close"), this);
    close->setOnPressed([this] {
        if (m_done)
            return;
        m_done = true;
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    });
    head->addWidget(close);
    layout->addLayout(head);
    layout->addWidget(divider(this));

    auto *monthRow = new QHBoxLayout;
    MvIconButton *previous =
        datePickerIconButton(QStringLiteral("chevron-left"), tr("Previous month"), QStringLiteral("task-date-previous"), this);
    previous->setOnPressed([this] { stepMonth(-1); });
    QLabel *title = titleLabel(QStringLiteral("task-date-month"));
    MvIconButton *next =
        datePickerIconButton(QStringLiteral("chevron-right"), tr("Next month"), QStringLiteral("task-date-next"), this);
    next->setOnPressed([this] { stepMonth(1); });
    monthRow->addWidget(previous);
    monthRow->addWidget(title, 1);
    monthRow->addWidget(next);
    layout->addLayout(monthRow);

    layout->addWidget(gridBox());

    auto *shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(8);
    const auto shortcut = [&](const QString &label, const QString &name, std::function<void()> action) {
        auto *button = new MvButton(label, this);
        button->setObjectName(name);
        button->setVariant(MvButtonVariant::secondary);
        button->setSize(MvButtonSize::sm);
        button->setExpand(true);
        button->setOnPressed(std::move(action));
        shortcuts->addWidget(button, 1);
    };
    shortcut(tr("Today"), QStringLiteral("task-date-today"), [this] { choose(taskDayText(today())); });
    shortcut(tr("Tomorrow"), QStringLiteral("task-date-tomorrow"), [this] { choose(taskDayText(today().addDays(1))); });
    shortcut(tr("No date"), QStringLiteral("task-date-none"), [this] { choose(QString()); });
    layout->addLayout(shortcuts);
    rebuild();
}

QDate TaskDateDialog::today() const { return m_callbacks.today ? m_callbacks.today() : QDate::currentDate(); }

QString TaskDateDialog::monthTitle() const {
    return formatMonthYear(DateTime::local(m_month.year(), m_month.month(), 1), shownLanguage());
}

QList<int> TaskDateDialog::cellDays() const {
    const MvMonthGrid grid = mvMonthGrid(m_month);
    QList<int> cells;
    for (int i = 0; i < grid.cells; ++i) {
        const int day = i - grid.leading + 1;
        cells << (day >= 1 && day <= grid.days ? day : 0);
    }
    return cells;
}

void TaskDateDialog::stepMonth(int delta) {
    m_month = m_month.addMonths(delta);
    rebuild();
}

void TaskDateDialog::moveSelection(int days) {
    m_selected = m_selected.addDays(days);
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    rebuild();
}

void TaskDateDialog::choose(QString day) {
    if (m_done)
        return;
    m_done = true;
    if (m_callbacks.onChoice)
        m_callbacks.onChoice(std::move(day));
}

void TaskDateDialog::rebuild() {
    MvMonthCells cells;
    cells.namePrefix = QStringLiteral("task-date-day-");
    cells.onTap = [this](QDate date) { choose(taskDayText(date)); };
    showMonth(shownLanguage() == Language::spanish, std::move(cells));
}

QSize TaskDateDialog::sizeHint() const { return {kDatePickerMaxWidth, heightForWidth(kDatePickerMaxWidth)}; }

int TaskDateDialog::heightForWidth(int width) const {
    return 14 + 40 + 11 + 44 + mvMonthGridHeight(m_month, width) + 10 + 40 + 16;
}

QCoro::Task<std::optional<QString>> showTaskDatePicker(QWidget *context, std::optional<QString> dueDate,
                                                       std::function<QDate()> today) {
    if (!context)
        co_return std::nullopt;
    auto builder = [dueDate, today](MvDialogRoute &route) -> QWidget * {
        QPointer<MvDialogRoute> routeRef(&route);
        TaskDateDialog::Callbacks callbacks;
        callbacks.onChoice = [routeRef](QString day) {
            if (routeRef)
                routeRef->pop(QVariant(day));
        };
        callbacks.onClose = [routeRef] {
            if (routeRef)
                routeRef->pop();
        };
        callbacks.today = today;
        auto *dialog = new TaskDateDialog(dueDate, std::move(callbacks));
        return new TaskToolSheet(route, dialog, kDatePickerMaxWidth, false);
    };
    auto dialog = showMvDialog<QString>(context, builder, true);
    co_return co_await std::move(dialog);
}

} // namespace zidurez
