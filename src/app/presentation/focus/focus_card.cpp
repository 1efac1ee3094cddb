/*
 * Draws one task as a card and reports taps on it through the callbacks of its context. build()
 * reads the task, the context and the controller and makes the rows as child widgets; a later
 * change is shown by making them again. signature() condenses what the card shows into one string,
 * and setContext() rebuilds when that string differs from the one stored by the last build. Taps
 * go through click(), which picks the callback from the selection mode and the held keys, while
 * the status button runs its own coroutine from menu to controller write.
 */
#include "app/presentation/focus/focus_card.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/core/json.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/focus/focus_model.h"
#include "app/presentation/focus/focus_widgets.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The struct's name is the translation context under which tr() looks up this card's strings, so
// renaming it cuts them off from their existing translations.
struct FocusCardTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusCardTexts)
};

// The (icon, colour, label) of the task's status: its custom status when it names one.
struct CardStatus {
    QString icon;
    QColor color;
    QString label;
};

// A task whose custom status id is not among the controller's statuses falls through the loop and
// gets the look of its plain status, as does a task without one. Within a match each part falls
// back on its own: a custom status with a name but no icon shows its name with the category's
// icon.
CardStatus cardStatus(const ZidurezPalette &palette, const ZidurezController &controller, const TaskItem &task,
                      const AppLocalizations &l10n) {
    for (const CustomStatus &status : controller.customStatuses()) {
        if (task.customStatusId() && status.id() == *task.customStatusId()) {
            QColor color = focusCategoryColor(palette, task.status());
            if (!status.isDefault() && status.color() && !status.color()->isEmpty()) color = parseColor(status.color());
            const QString icon = status.icon() && !status.icon()->isEmpty() ? *status.icon() : focusCategoryIcon(task.status());
            return {icon, color, status.name()};
        }
    }
    return {focusCategoryIcon(task.status()), focusCategoryColor(palette, task.status()), statusLabel(task.status(), l10n)};
}

// Decides whether the status button acts. The answer is also a part of signature(), which is how a
// card gets its button back: once a pending write has ended, the next setContext() sees a
// different signature and rebuilds.
bool pickerEnabled(const ZidurezController &controller, const TaskItem &task) {
    return controller.canEditTask(task) && !controller.pendingTaskWrites().contains(task.id()) &&
           !controller.guardedActionRunning();
}

// Parameters are taken by value because the coroutine outlives the press that started it; its
// frame then holds its own task and guarded pointers.
QCoro::Task<> pickStatus(QPointer<QWidget> anchor, QPointer<ZidurezController> controller, TaskItem task) {
    if (!anchor || !controller) co_return;
    QCoro::Task<std::optional<TaskStatusValue>> menu = showTaskStatusMenu(anchor, controller, task);
    const std::optional<TaskStatusValue> chosen = co_await std::move(menu);
    // The controller can be destroyed while the menu is open, so its pointer is tested again after
    // the wait.
    if (!chosen || !controller) co_return;
    QCoro::Task<bool> write = controller->updateStatus(task, chosen->status, chosen->customStatusId);
    co_await std::move(write);
}

QWidget *detailItem(const QString &icon, const QString &text, const QColor &color, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new ZidurezIcon(icon, 13, color, {}, box));
    auto *label = new MvTextLabel(text, box);
    label->setStyle(MvText::caption(color));
    row->addWidget(label);
    return box;
}

} // namespace

FocusCard::FocusCard(ZidurezController &controller, TaskItem task, FocusCardContext context, QWidget *parent)
    : MvPressable(parent), m_controller(controller), m_task(std::move(task)), m_context(std::move(context)),
      m_fill(this), m_border(this) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, false);
    setOnTap([this] {
        // A mouse tap uses the keys recorded at the press, so letting go of Ctrl before the button
        // still counts as a Ctrl click. A tap without a press, such as one from the keyboard, has
        // no recorded keys and asks for those held now.
        const Qt::KeyboardModifiers modifiers = m_fromMouse ? m_pressModifiers : QGuiApplication::queryKeyboardModifiers();
        m_fromMouse = false;
        click(modifiers);
    });
    build();
}

// A value that is shown but absent here does not by itself cause a rebuild, so anything new in
// build() that can change while the task stays the same needs a part here too.
QString FocusCard::signature(const ZidurezController &controller, const TaskItem &task, const FocusCardContext &context) {
    const FocusCardValues values = focusCardValues(controller, task, context.sprintFilter, context.today);
    // The card's task is its own for the card's life (a changed task gets a new card): only what
    // else the card shows is compared, by id for the task.
    QStringList parts{task.id(), context.selected ? QStringLiteral("s") : QString(),
                      context.selecting ? QStringLiteral("m") : QString(), values.sprintChip.value_or(QString()),
                      values.inFlow ? QStringLiteral("f") : QString(), values.overdue ? QStringLiteral("o") : QString(),
                      pickerEnabled(controller, task) ? QStringLiteral("e") : QString()};
    for (const FocusTag &tag : values.shownTags) parts << tag.name() + tag.color();
    parts << QString::number(values.moreTags);
    // The note's texts are made with the English strings whatever language the card uses: this
    // function is static and has no widget to take a language from, and a comparison needs the
    // same wording on both sides.
    const std::optional<FocusNotePreview> note =
        focusNotePreview(controller, task, *appLocalizationsFor(Language::english));
    if (note) parts << note->text << note->author << note->date;
    // U+001F is a control character that typed text hardly contains, so the parts stay apart when
    // joined: a sprint chip ending in "f" is not taken for the Flow flag.
    return parts.join(QChar(0x1F));
}

void FocusCard::setContext(FocusCardContext context) {
    // The context is stored before the comparison, so click() uses the new callbacks even when the
    // children stay.
    m_context = std::move(context);
    const QString next = signature(m_controller, m_task, m_context);
    if (next == m_signature) {
        // The effect is not part of the signature, so its host is asked to look again when no
        // rebuild does it.
        if (m_noteEffects) m_noteEffects->refresh();
        return;
    }
    // The old children are hidden at once but deleted later, so a handler of one of them that is
    // still running does not lose its widget. Their names are cleared so that a search by object
    // name finds the new widgets and not the ones waiting for deletion.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setObjectName(QString());
        child->deleteLater();
    }
    // A widget holds one layout at a time and build() installs a new one; with the old one still
    // in place Qt would refuse it.
    delete layout();
    build();
}

// Without a selection, or with Ctrl or Meta held, the tap goes to onClick with the keys; otherwise
// it toggles the task. Shift does not count as modified here: with a selection on the board a
// Shift tap toggles, while Ctrl with Shift reaches onClick with both keys.
void FocusCard::click(Qt::KeyboardModifiers modifiers) {
    const bool modified = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (!m_context.selecting || modified) {
        if (m_context.onClick) m_context.onClick(m_task, modifiers);
        return;
    }
    if (m_context.onToggle) m_context.onToggle(m_task);
}

void FocusCard::mousePressEvent(QMouseEvent *event) {
    m_pressModifiers = event->modifiers();
    m_fromMouse = true;
    MvPressable::mousePressEvent(event);
}

void FocusCard::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in from the edge puts the middle of the 1 px pen on a pixel's centre and keeps
    // the whole stroke inside the widget.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = MvTokens::px(this, 12);
    QColor fill = state.hovered ? palette.hover : palette.surface;
    QColor border = palette.border;
    if (m_context.selected) {
        fill = palette.accentSoft();
        border = palette.accent;
    }
    const Duration ease = MvMotion::d(this, std::chrono::milliseconds(120));
    painter.setPen(QPen(m_border.resolve(border, ease, MvCurve::easeInOut), 1));
    painter.setBrush(m_fill.resolve(fill, ease, MvCurve::easeInOut));
    painter.drawRoundedRect(box, radius, radius);
    mvFocusRing(painter, box, radius, state.focusVisible);
}

void FocusCard::build() {
    m_signature = signature(m_controller, m_task, m_context);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const auto l10n = focusL10n(this);
    const FocusCardValues values = focusCardValues(m_controller, m_task, m_context.sprintFilter, m_context.today);

    auto *column = new QVBoxLayout(this);
    const bool handle = taskDragHandleVisible(this, m_controller, m_task);
    column->setContentsMargins(handle ? 6 : 12, 10, 10, 10);
    column->setSpacing(8);

    // Title row.
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    if (handle) titleRow->addWidget(new TaskDragHandle(m_controller, m_task, 18, 24, this), 0, Qt::AlignTop);
    auto *title = new MvTextLabel(m_task.title(), this);
    title->setObjectName(QStringLiteral("focus-card-title"));
    MvTextStyle titleStyle = MvText::body(values.completed ? palette.textFaint : palette.text, 500);
    title->setStyle(titleStyle);
    title->setMaxLines(3);
    if (values.completed) {
        QFont font = title->font();
        font.setStrikeOut(true);
        title->setFont(font);
    }
    titleRow->addWidget(new MvAiSignalTitle(m_task.id(), title, this), 1);
    titleRow->addWidget(statusPicker(), 0, Qt::AlignTop);
    column->addLayout(titleRow);

    // Blocked strip: the task's own flag says it is blocked, whatever its status.
    if (m_task.isBlocked()) {
        // A reason made of blanks counts as none and gives way to the word "Blocked"; otherwise
        // the text is shown as written, on up to two lines.
        const QString reason = m_task.blockingReason() && !m_task.blockingReason()->trimmed().isEmpty()
                                   ? *m_task.blockingReason()
                                   : FocusCardTexts::tr("Blocked");
        auto *strip = new FocusPill(reason, MvToneColors::color(MvTone::warning),
                                    mvWithOpacity(MvToneColors::color(MvTone::warning), 0.14), this);
        strip->setObjectName(QStringLiteral("focus-blocked"));
        strip->setIconName(QStringLiteral("alert-circle"));
        strip->setMaxLines(2);
        column->addWidget(strip);
    }

    // Chips.
    if (!values.shownTags.empty() || values.moreTags > 0 || values.inFlow || values.sprintChip) {
        // The container is made for at least one chip; an empty one would still cost the column
        // its 8 px of spacing.
        auto *chips = new QWidget(this);
        auto *wrap = new MvWrapLayout(chips, 6, 6);
        for (const FocusTag &tag : values.shownTags) {
            QColor color = parseColor(tag.color());
            if (palette.isDark) color = mvLerpColor(color, Qt::white, 0.35);
            auto *chip = new FocusPill(tag.name(), color, mvWithOpacity(color, 0.14), chips);
            chip->setObjectName(QStringLiteral("focus-tag-chip"));
            wrap->addWidget(chip);
        }
        if (values.moreTags > 0) {
            auto *more = new FocusPill(QStringLiteral("+") + QString::number(values.moreTags), palette.textSecondary,
                                       palette.hover, chips);
            more->setObjectName(QStringLiteral("focus-more-tags"));
            wrap->addWidget(more);
        }
        if (values.inFlow) {
            auto *flow = new FocusPill(FocusCardTexts::tr("In Flow"), palette.accent, palette.accentSoft(), chips);
            flow->setObjectName(QStringLiteral("focus-flow-chip"));
            wrap->addWidget(flow);
        }
        if (values.sprintChip) {
            auto *sprint = new FocusPill(*values.sprintChip, palette.textSecondary, palette.hover, chips);
            sprint->setObjectName(QStringLiteral("focus-sprint-chip"));
            wrap->addWidget(sprint);
        }
        column->addWidget(chips);
    }

    // Details row.
    const bool hasDue = m_task.dueDate() && !m_task.dueDate()->isEmpty();
    if (hasDue || values.urgent || values.subtasksTotal > 0 || values.firstAssignee) {
        auto *details = new QWidget(this);
        auto *row = new QHBoxLayout(details);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        if (hasDue) {
            const QColor color = values.overdue ? MvToneColors::color(MvTone::danger) : palette.textSecondary;
            QWidget *due = detailItem(QStringLiteral("calendar"), dateLabel(*m_task.dueDate(), *l10n), color, details);
            due->setObjectName(QStringLiteral("focus-due"));
            due->setProperty("overdue", values.overdue);
            row->addWidget(due);
        }
        if (values.urgent) {
            const bool critical = m_task.urgency() == u"critical";
            row->addWidget(detailItem(QStringLiteral("alert-triangle"), urgencyLabel(m_task.urgency(), *l10n),
                                      MvToneColors::color(critical ? MvTone::danger : MvTone::warning), details));
        }
        if (values.subtasksTotal > 0) {
            row->addWidget(detailItem(QStringLiteral("list-checks"),
                                      QString::number(values.subtasksDone) + QStringLiteral("/") +
                                          QString::number(values.subtasksTotal),
                                      palette.textSecondary, details));
        }
        // The stretch stands between the facts and the badge, so the assignee sits at the far edge
        // even when nothing else is shown.
        row->addStretch(1);
        if (values.firstAssignee) {
            auto *badge = new FocusPill(focusAssigneeInitial(*values.firstAssignee), palette.inverseText(),
                                        palette.textSecondary, details);
            badge->setObjectName(QStringLiteral("focus-assignee"));
            badge->setRound(true);
            const QString name = !values.firstAssignee->name().isEmpty() ? values.firstAssignee->name()
                                                                          : values.firstAssignee->email();
            badge->setToolTip(name);
            row->addWidget(badge);
        }
        column->addWidget(details);
    }

    // Note preview.
    if (const std::optional<FocusNotePreview> note = focusNotePreview(m_controller, m_task, *l10n)) {
        auto *box = new MvPressable(this);
        box->setObjectName(QStringLiteral("focus-note-") + m_task.id());
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(8, 6, 8, 6);
        lines->setSpacing(2);
        QString head = note->author;
        if (!note->date.isEmpty()) head += QStringLiteral(" · ") + note->date;
        lines->addWidget(detailItem(note->agent ? QStringLiteral("sparkles") : QStringLiteral("message-square"), head,
                                    palette.textSecondary, box));
        auto *text = new MvAiText(note->text, box);
        text->setObjectName(QStringLiteral("focus-note-text"));
        text->setStyle(MvText::small(palette.text));
        text->setMaxLines(2);
        lines->addWidget(text);
        const TaskItem task = m_task;
        const auto open = m_context.onOpenNotes;
        box->setOnTap([open, task] {
            if (open) open(task);
        });
        // The painter captures box, which holds it, so the pointer is valid whenever it runs. The
        // palette is asked for at each paint, so the fill follows a theme change without a
        // rebuild.
        box->setBuilder([box](QPainter &p, const QRectF &r, const MvPressState &) {
            const ZidurezPalette pal = ZidurezPalette::of(box);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hover);
            p.drawRoundedRect(r, 4, 4);
        });
        // An agent's new note plays over the line that shows it.
        MvAiEffectSource *effects = m_controller.aiEffects() ? m_controller.aiEffects()->source() : nullptr;
        auto *host = new MvAiEffectHost(effects, AiEffectRegistry::focusNoteKey(QStringLiteral("task"), m_task.id()), box,
                                        this);
        host->setRadius(4);
        host->setSparkleAlignment(QPointF(1, -1));
        // Held weakly: a rebuild deletes the old host, and a card whose note is gone ends up with
        // a null pointer that setContext() skips.
        m_noteEffects = host;
        column->addWidget(host);
    }
}

QWidget *FocusCard::statusPicker() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const auto l10n = focusL10n(this);
    const CardStatus look = cardStatus(palette, m_controller, m_task, *l10n);
    auto *button = new MvIconButton(MvGlyph{}, this);
    button->setObjectName(QStringLiteral("focus-status-") + m_task.id());
    button->setButtonSize(24);
    button->setChild(new ZidurezIcon(look.icon, 16, look.color, {}, button));
    button->setTooltip(FocusCardTexts::tr("Status: ") + look.label);
    const bool enabled = pickerEnabled(m_controller, m_task);
    button->setActionEnabled(enabled);
    if (enabled) {
        QPointer<ZidurezController> controller(&m_controller);
        const TaskItem task = m_task;
        // The coroutine runs on after the handler returns. The handler belongs to the button, so
        // the raw pointer is valid here, and it becomes a guarded one on the way into
        // pickStatus().
        button->setOnPressed([button, controller, task] { detach(pickStatus(button, controller, task)); });
    }
    return button;
}

} // namespace zidurez
