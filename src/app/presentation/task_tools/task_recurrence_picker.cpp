/*
 * Shows a repeat rule and reports wished changes, but never alters the rule itself. Each control
 * builds a new rule from the one in m_params and hands it to onChanged; the display follows when
 * the host answers through setParams(), which runs rebuild(). The interval text is the exception:
 * while it has focus, rebuild() leaves it alone, and when focus leaves, an unusable number is
 * replaced by the rule's. Whether the history is open is the picker's own state and survives new
 * parameters.
 */
#include "app/presentation/task_tools/task_recurrence_picker.h"

#include "app/core/date_time.h"
#include "app/l10n/formatting.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

// Finds the language on screen by looking at how "Repeat" is translated, so that dates match the
// labels around them. Changing the Spanish wording of "Repeat" means changing it here too, or
// dates turn English.
Language recurrencePickerShownLanguage() {
    return TaskRecurrencePicker::tr("Repeat") == QStringLiteral("Repetición") ? Language::spanish : Language::english;
}

// Plain text matters for the history, whose lines contain names from stored data: markup in a name
// is shown as typed and not rendered.
QLabel *recurrencePickerPlainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Any unit other than week or month reads as days.
QString unitWord(const QString &unit) {
    if (unit == QLatin1String("week"))
        return TaskRecurrencePicker::tr("weeks");
    if (unit == QLatin1String("month"))
        return TaskRecurrencePicker::tr("months");
    return TaskRecurrencePicker::tr("days");
}

} // namespace

// Builds the parts that last as long as the picker. The unit select is missing here because
// rebuild() creates it, and the call at the end also fills the labels left empty.
TaskRecurrencePicker::TaskRecurrencePicker(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("task-recurrence-picker"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    m_unitRow = new QWidget(this);
    auto *unitLayout = new QHBoxLayout(m_unitRow);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    m_status = new MvRowStatus(m_unitRow);
    m_status->setTitle(tr("Repeat"));
    m_status->setTone(MvTone::warning);
    unitLayout->addStretch(1);
    unitLayout->addWidget(m_status);
    m_layout->addWidget(m_unitRow);

    m_ruleBox = new QWidget(this);
    auto *ruleLayout = new QVBoxLayout(m_ruleBox);
    ruleLayout->setContentsMargins(0, 0, 0, 0);
    ruleLayout->setSpacing(6);
    auto *intervalRow = new QHBoxLayout;
    m_every = recurrencePickerPlainLabel(tr("Every"), m_ruleBox);
    intervalRow->addWidget(m_every);
    MvTextFieldOptions intervalOptions;
    intervalOptions.keyboardType = Qt::ImhDigitsOnly;
    intervalOptions.label = std::nullopt;
    intervalOptions.initialValue = QString::number(m_params.value ? m_params.value->interval() : 1);
    // isDigit() accepts digits of other scripts as well, so the second test limits the field to 0
    // to 9. Typing "1a2" leaves "12". The range is not checked here but in intervalOf().
    intervalOptions.inputFormatters = {[](const QString &text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit() && c.unicode() < 0x80)
                digits.append(c);
        }
        return digits;
    }};
    intervalOptions.onChanged = [this](const QString &text) { intervalEdited(text); };
    m_interval = new MvTextField(intervalOptions, m_ruleBox);
    m_interval->setObjectName(QStringLiteral("recurrence-interval"));
    m_interval->setAccessibleName(tr("Repeat interval"));
    m_interval->setFixedWidth(int(MvTokens::px(this, 64)));
    // Watches the inner editor, since that is the widget that receives the focus, not the field
    // around it.
    if (QWidget *editor = m_interval->editor())
        editor->installEventFilter(this);
    intervalRow->addWidget(m_interval);
    m_unitWord = recurrencePickerPlainLabel(QString(), m_ruleBox);
    intervalRow->addWidget(m_unitWord);
    intervalRow->addStretch(1);
    ruleLayout->addLayout(intervalRow);

    auto *resetRow = new QHBoxLayout;
    m_reset = new MvSwitch(false, m_ruleBox);
    m_reset->setObjectName(QStringLiteral("recurrence-reset-subtasks"));
    // Passes on the current interval and unit with only the reset flag changed. Nothing is sent
    // while the controls are inactive or when there is no rule to change.
    m_reset->setOnChanged([this](bool value) {
        if (!controlsActive() || !m_params.value || !m_params.onChanged)
            return;
        m_params.onChanged(RecurrenceRule(m_params.value->interval(), m_params.value->unit(), value));
    });
    resetRow->addWidget(m_reset);
    resetRow->addWidget(recurrencePickerPlainLabel(tr("Also reset subtasks"), m_ruleBox), 1);
    ruleLayout->addLayout(resetRow);
    ruleLayout->addWidget(recurrencePickerPlainLabel(tr("Counts from when you complete it. The same task reopens, and the next date "
                                        "becomes its due date. It does not change the editor content or checklists."),
                                     m_ruleBox));
    m_nextAt = recurrencePickerPlainLabel(QString(), m_ruleBox);
    m_nextAt->setObjectName(QStringLiteral("recurrence-next-at"));
    ruleLayout->addWidget(m_nextAt);
    m_layout->addWidget(m_ruleBox);

    m_historyToggle = new MvPressable(this);
    m_historyToggle->setObjectName(QStringLiteral("recurrence-history-toggle"));
    auto *toggleLayout = new QHBoxLayout(m_historyToggle);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    m_historyTitle = recurrencePickerPlainLabel(QString(), m_historyToggle);
    // Lets clicks on the title fall through to the pressable beneath it, which does the toggling.
    m_historyTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    toggleLayout->addWidget(m_historyTitle);
    m_historyToggle->setOnTap([this] { toggleHistory(); });
    m_layout->addWidget(m_historyToggle);

    rebuild(std::nullopt);
}

void TaskRecurrencePicker::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitInterval();
}

// Shares out the interval row: the number field gets what the two words and a small gap leave,
// held between 44 and 64. If px() leaves sizes unscaled, a width of 150 with words of 40 and 50
// gives 150 - 40 - 50 - 8 = 52. It runs on resize and whenever the unit word changes, as both
// alter the room.
void TaskRecurrencePicker::fitInterval() {
    const auto textWidth = [](const QLabel *label) {
        return QFontMetricsF(label->font()).horizontalAdvance(label->text());
    };
    const double room = width() - textWidth(m_every) - textWidth(m_unitWord) - MvTokens::px(this, 8);
    const int fitted = int(std::clamp(room, MvTokens::px(this, 44), MvTokens::px(this, 64)));
    // Sets the width only when it differs, so a resize that changes nothing does not trigger
    // another layout.
    if (m_interval->width() != fitted || m_interval->minimumWidth() != fitted) m_interval->setFixedWidth(fitted);
}

// Saving is deliberately absent from the test: the controls stay usable during a save and are
// blocked only while loading or disabled.
bool TaskRecurrencePicker::controlsActive() const { return m_params.enabled && !m_params.loading; }

// Accepts 1 to 365. Empty text, "0", "366" and a number too long for 64 bits all give no value;
// leading zeros are harmless, so "007" is 7.
std::optional<qint64> TaskRecurrencePicker::intervalOf(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || text.isEmpty() || value < 1 || value > 365)
        return std::nullopt;
    return value;
}

// The old rule is copied before the parameters are replaced, because rebuild() needs it to see
// whether the interval changed.
void TaskRecurrencePicker::setParams(Params params) {
    const std::optional<RecurrenceRule> previous = m_params.value;
    m_params = std::move(params);
    rebuild(previous);
}

// Brings every part in line with m_params. The previous rule serves one purpose: deciding whether
// the interval text has to be rewritten.
void TaskRecurrencePicker::rebuild(const std::optional<RecurrenceRule> &previous) {
    const std::optional<RecurrenceRule> &rule = m_params.value;
    // The key is also the select's object name, such as "recurrence-unit-week" or
    // "recurrence-unit-off". As long as it stays the same the select is kept, so a change of
    // saving state or interval does not disturb an open menu.
    const QString key = QStringLiteral("recurrence-unit-") + (rule ? rule->unit() : QStringLiteral("off"));
    if (!m_select || key != m_selectKey) {
        // A change of unit builds a fresh select. The keys held by the one it replaces (the menu that
        // chose the unit gives them back to it as it closes) go on to the new one.
        const QWidget *focus = QApplication::focusWidget();
        // Must be worked out before the delete, after which the focused widget may no longer
        // exist.
        const bool focused = m_select && focus && (focus == m_select || m_select->isAncestorOf(focus));
        delete m_select;
        QList<MvMenuItem> items{MvMenuItem::of(QString(), tr("Does not repeat")),
                                MvMenuItem::of(QStringLiteral("day"), tr("Every X days")),
                                MvMenuItem::of(QStringLiteral("week"), tr("Every X weeks")),
                                MvMenuItem::of(QStringLiteral("month"), tr("Every X months"))};
        m_select = new MvSelect(items, m_unitRow);
        m_select->setObjectName(key);
        // An empty string picks the "Does not repeat" entry. The value is set before the handler
        // is attached, so showing the rule is not reported as a choice.
        m_select->setValue(QVariant(rule ? rule->unit() : QString()));
        m_select->setOnChanged([this](const QVariant &value) { unitChosen(value.toString()); });
        // Position 0 puts the new select ahead of the stretch and the status, which were added in
        // the constructor.
        static_cast<QHBoxLayout *>(m_unitRow->layout())->insertWidget(0, m_select, 1);
        m_selectKey = key;
        if (focused) m_select->field()->setFocus(Qt::OtherFocusReason);
    }
    m_select->setEnabledField(controlsActive());
    m_status->setMessage(m_params.error);
    m_status->setActions(m_params.statusActions);
    m_status->setBusy(m_params.loading || m_params.saving);
    // Loading takes precedence when both flags are set.
    m_status->setBusyLabel(m_params.loading ? tr("Loading recurrence") : tr("Saving recurrence"));

    m_ruleBox->setVisible(rule.has_value());
    if (rule) {
        m_unitWord->setText(unitWord(rule->unit()));
        fitInterval();
        m_reset->setValue(rule->resetSubtasks());
        m_reset->setActionEnabled(controlsActive());
        m_interval->setFieldEnabled(controlsActive());
        // Rewrites the number only when the rule's interval really changed and the user is not in
        // the field, so a host's answer to "1" cannot overwrite the "12" typed meanwhile. Without
        // a previous rule the comparison is with 1.
        const qint64 before = previous ? previous->interval() : 1;
        if (rule->interval() != before && !m_interval->hasFieldFocus())
            setIntervalText(QString::number(rule->interval()));
        m_nextAt->setVisible(m_params.nextAt.has_value());
        if (m_params.nextAt)
            m_nextAt->setText(tr("Next reopening: ") + cycleDate(Json(m_params.nextAt->toStdString())));
    } else if (!m_interval->hasFieldFocus()) {
        // With repetition off, the hidden number returns to 1, the same interval unitChosen() uses
        // when a unit is picked again.
        setIntervalText(QStringLiteral("1"));
    }

    m_historyToggle->setVisible(!m_params.history.empty());
    m_historyTitle->setText(tr("Recent cycles (%1)").arg(m_params.history.size()));
    // The list is thrown away and built anew on each pass, and the pointer is cleared because a
    // new list is not always made.
    delete m_historyList;
    m_historyList = nullptr;
    // The open flag is left untouched when the history is empty, so the list reappears by itself
    // once there are entries.
    if (m_historyOpen && !m_params.history.empty()) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("recurrence-history"));
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(192);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(scroll);
        auto *list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 0, 0, 0);
        for (const QString &text : historyTexts())
            list->addWidget(recurrencePickerPlainLabel(text, inner));
        scroll->setWidget(inner);
        m_layout->addWidget(scroll);
        m_historyList = scroll;
    }
}

// Walks the history backwards, so the entry added last comes first. Types and keys are checked
// before reading, and an entry of the wrong shape still yields a line: "Reopened: " followed by
// the unavailable-date text.
QStringList TaskRecurrencePicker::historyTexts() const {
    QStringList out;
    for (auto it = m_params.history.rbegin(); it != m_params.history.rend(); ++it) {
        const Json &entry = *it;
        QString text = tr("Reopened: ") + cycleDate(entry.is_object() && entry.contains("reopenedAt") ? entry["reopenedAt"] : Json());
        // The completion line appears only when there is a completion date in text form. A
        // missing, non-text or empty name is replaced by a fixed wording, so the line never ends
        // in a bare separator.
        if (entry.is_object() && entry.contains("completedAt") && entry["completedAt"].is_string()) {
            QString name;
            if (entry.contains("completion") && entry["completion"].is_object()) {
                const Json &completion = entry["completion"];
                if (completion.contains("name") && completion["name"].is_string())
                    name = jsonString(completion["name"]);
            }
            if (name.isEmpty())
                name = tr("Author not recorded");
            text += QStringLiteral("\n") + tr("Completed: ") + cycleDate(entry["completedAt"]) + QStringLiteral(" · ") + name;
        }
        out << text;
    }
    return out;
}

// Turns a stored timestamp into local date and time. Anything that is not a string or cannot be
// parsed gives a readable placeholder, so callers need no check of their own.
QString TaskRecurrencePicker::cycleDate(const Json &value) {
    const std::optional<DateTime> parsed = value.is_string() ? DateTime::tryParse(jsonString(value)) : std::nullopt;
    if (!parsed)
        return tr("Date unavailable");
    const DateTime local = parsed->toLocal();
    const Language language = recurrencePickerShownLanguage();
    return formatShortDate(local, language, true) + QLatin1Char(' ') + formatTime(local, language);
}

// Passes the current rule as the previous one, so the interval counts as unchanged and its text is
// not rewritten.
void TaskRecurrencePicker::toggleHistory() {
    m_historyOpen = !m_historyOpen;
    rebuild(m_params.value);
}

// Changing the unit keeps the rest of the rule: every 3 weeks becomes every 3 months with the same
// reset flag. Starting from no rule gives interval 1 without reset, and the empty unit reports
// that repetition is off.
void TaskRecurrencePicker::unitChosen(const QString &unit) {
    if (!controlsActive() || !m_params.onChanged)
        return;
    if (unit.isEmpty()) {
        m_params.onChanged(std::nullopt);
        return;
    }
    const qint64 interval = m_params.value ? m_params.value->interval() : 1;
    const bool reset = m_params.value ? m_params.value->resetSubtasks() : false;
    m_params.onChanged(RecurrenceRule(interval, unit, reset));
}

// The flag keeps a number written by the code from being reported to the host as an edit.
void TaskRecurrencePicker::setIntervalText(const QString &text) {
    m_syncing = true;
    m_interval->setText(text);
    m_syncing = false;
}

// Each valid number is reported as it is typed, and an invalid one is left in the field without a
// report. Typing "400" reports 4 and then 40, while the last step is out of range and changes
// nothing.
void TaskRecurrencePicker::intervalEdited(const QString &text) {
    if (m_syncing || !controlsActive() || !m_params.value || !m_params.onChanged)
        return;
    const std::optional<qint64> interval = intervalOf(text);
    if (!interval)
        return;
    m_params.onChanged(RecurrenceRule(*interval, m_params.value->unit(), m_params.value->resetSubtasks()));
}

// Repairs only unusable text. After the "400" above, leaving the field shows 40 again if the host
// took that value over; a valid number stays as typed.
void TaskRecurrencePicker::intervalLeft() {
    if (!intervalOf(m_interval->text()))
        setIntervalText(QString::number(m_params.value ? m_params.value->interval() : 1));
}

// Only watches for the focus loss; the event still goes on to the editor.
bool TaskRecurrencePicker::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_interval->editor() && event->type() == QEvent::FocusOut)
        intervalLeft();
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
