/*
 * Draws AI signals of tasks and subtasks as chips, as pills beside titles, as a collapsible
 * section and in dialogs, and dismisses them or opens their source. The widgets read a
 * TaskSignalsController, which the title and the task pill find through a MvAiSignalScope placed
 * on an ancestor widget; the scope also supplies current titles. On the controller's changed
 * signal they compare a text signature with the last one and rebuild only what differs. Taps lead
 * to the detail or list dialog, and dismissals run as detached coroutines that show a toast when
 * the controller keeps an error. Fresh marks are used up by the widget that builds the signal
 * first, so building has a side effect on the controller.
 */
#include "app/presentation/signals/ai_signal_views.h"

#include "app/core/detach.h"
#include "app/platform/external_links.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/signals/task_signals.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/mv_plain_label.h"
#include "engine/engine.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

const QColor kSignalWarning = QColor::fromRgba(0xFFC98A1B);
constexpr MvGlyph kSubtaskGlyph{0xE559};
constexpr MvGlyph kLinkGlyph{0xE0B9};
constexpr MvGlyph kGoGlyph{0xE049};
constexpr MvGlyph kChevronOpen{0xE070};
constexpr MvGlyph kChevronClosed{0xE06D};

QWidget *signalGlyphLabel(MvGlyph glyph, double size, const QColor &color, QWidget *parent) {
    return new MvAiGlyph(glyph, size, color, parent);
}

// The failure toast of a dismissal, prepared while its context is still there: it shows on the
// overlay captured now, even when the pill or dialog that started the dismissal has gone.
std::function<void()> dismissFailedToast(QWidget *context) {
    QPointer<QWidget> overlay = context ? MvEnvironment::overlayOf(context) : nullptr;
    // The palette is copied along with the overlay because it can't be read from `context` once
    // that widget is gone. A null context leaves both empty, and the returned function then does
    // nothing.
    const std::optional<ZidurezPalette> palette =
        context ? std::optional<ZidurezPalette>(ZidurezPalette::of(context)) : std::nullopt;
    return [overlay, palette] {
        if (!overlay) return;
        MvToastOptions options;
        options.overlay = overlay;
        options.palette = palette;
        options.tone = MvTone::warning;
        MvToast::show(overlay, TaskSignalsController::dismissFailed(), options);
    };
}

// A refusal is only a refusal when the controller kept its error: "nothing held" and "already
// dismissing" answer false too, for dismissals that end well.
bool signalRefused(TaskSignalsController *controller, const TaskSignal &signal, bool result) {
    return !result && controller && controller->dismissError(signal.taskId(), signal.subtaskId()).has_value();
}

// The parameters are taken by value: the caller detaches this coroutine and returns, so references
// to its signal or toast would dangle after the first suspension.
QCoro::Task<> dismissOne(QPointer<TaskSignalsController> controller, TaskSignal signal, std::function<void()> toast) {
    if (!controller) co_return;
    auto dismissing = controller->dismiss(signal.taskId(), signal.subtaskId());
    const bool ok = co_await std::move(dismissing);
    if (signalRefused(controller, signal, ok)) toast();
}

// Starts the dismissals of the whole list first and then awaits them in turn, so they overlap
// instead of queuing. However many are refused, at most one toast appears: three signals with two
// refusals give a single message.
QCoro::Task<> dismissMany(QPointer<TaskSignalsController> controller, std::vector<TaskSignal> list,
                          std::function<void()> toast) {
    if (!controller) co_return;
    std::vector<QCoro::Task<bool>> running;
    running.reserve(list.size());
    // A QCoro task begins to run when it is called, so this loop already starts the work.
    // running[i] belongs to list[i], and the loop below relies on that to look up the right error.
    for (const TaskSignal &signal : list) running.push_back(controller->dismiss(signal.taskId(), signal.subtaskId()));
    bool failed = false;
    for (size_t i = 0; i < running.size(); ++i) {
        const bool ok = co_await std::move(running[i]);
        // No early exit here: the remaining dismissals are still awaited after a failure, and the
        // toast comes when all have ended.
        if (signalRefused(controller, list[i], ok)) failed = true;
    }
    if (failed) toast();
}

// Distinguishes the entries of one task's dialog in their object names: the subtask's id, or
// "task" for a signal on the task itself. It doesn't contain the task id, so it isn't unique
// across tasks.
QString entryKey(const TaskSignal &signal) { return signal.subtaskId().value_or(QStringLiteral("task")); }

MvButton *signalSmallButton(const QString &label, MvButtonVariant variant, std::optional<MvGlyph> icon, MvButtonSize size) {
    auto *button = new MvButton(label);
    button->setVariant(variant);
    button->setSize(size);
    if (icon) button->setIcon(icon);
    return button;
}

// What a dialog and the panel show of one signal.
QWidget *signalBody(TaskSignalsController *controller, const TaskSignal &signal, const std::optional<QString> &subtaskTitle,
                    bool showPill, const ZidurezPalette &palette, QWidget *context) {
    // Stacks the parts that have content, from the pill down to the error, and skips blank texts
    // with their spacing. The result is a snapshot: a dismissal error that arrives later shows
    // only if the caller builds the body again, as the list dialog does on each change.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (showPill) {
        MvAiSignalPill::Options options;
        options.signal = signal;
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new MvAiSignalPill(options));
        row->addStretch(1);
        column->addLayout(row);
    }
    if (subtaskTitle) {
        // Without the pill the subtask title is the topmost part, so it gets no gap above it.
        if (showPill) column->addSpacing(10);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(signalGlyphLabel(kSubtaskGlyph, 13, palette.textFaint, body), 0, Qt::AlignTop);
        auto *label = new MvTextLabel(*subtaskTitle, body);
        label->setObjectName(QStringLiteral("ai-signal-subtask-title"));
        label->setStyle(MvText::label(palette.text));
        label->setMaxLines(2);
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    const QString message = signal.message().trimmed();
    if (!message.isEmpty()) {
        column->addSpacing(10);
        auto *label = new MvTextLabel(message, body);
        label->setObjectName(QStringLiteral("ai-signal-message"));
        MvTextStyle style = MvText::body(palette.text);
        style.lineHeight = 1.5;
        label->setStyle(style);
        column->addWidget(label);
    }
    const QString source = signal.sourceLabel().trimmed();
    if (!source.isEmpty()) {
        column->addSpacing(10);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(signalGlyphLabel(MvGlyphs::sparkles, 12, palette.textFaint, body), 0, Qt::AlignTop);
        auto *label = new MvTextLabel(source, body);
        label->setObjectName(QStringLiteral("ai-signal-source"));
        MvTextStyle style = MvText::small(palette.textSecondary);
        style.size = 12.5;
        label->setStyle(style);
        label->setMaxLines(2);
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    if (controller) {
        if (const std::optional<QString> error = controller->dismissError(signal.taskId(), signal.subtaskId())) {
            column->addSpacing(10);
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(signalGlyphLabel(MvGlyphs::alertTriangle, 13, kSignalWarning, body), 0, Qt::AlignTop);
            auto *label = new MvTextLabel(*error, body);
            label->setObjectName(QStringLiteral("ai-signal-error"));
            label->setStyle(MvText::small(palette.textSecondary));
            row->addWidget(label, 1);
            column->addLayout(row);
        }
    }
    Q_UNUSED(context);
    return body;
}

} // namespace

// ---- scope --------------------------------------------------------------------------------------

MvAiGlyph::MvAiGlyph(MvGlyph glyph, double size, QColor color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Lets clicks pass through to the widget beneath, so the icon doesn't take them from a row or
    // button it decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Rounds the zoomed side up so that the glyph isn't cut: 14.3 px gives a 15 by 15 widget.
QSize MvAiGlyph::sizeHint() const {
    // The glyph zooms with the interface.
    const int side = int(std::ceil(MvTokens::px(this, m_size)));
    return {side, side};
}

QSize MvAiGlyph::minimumSizeHint() const { return sizeHint(); }

void MvAiGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(mvIconFont(this, m_size));
    p.setPen(m_color);
    mvDrawGlyph(p, QRectF(rect()), m_glyph);
}

// The returned function can outlive the controller, since the scope and the section store it; it
// then answers with no title instead of reading a dead object.
AiTaskTitleLookup aiSignalTaskTitles(ZidurezController *controller) {
    QPointer<ZidurezController> owner(controller);
    // Every signal shown asks for its task's title each time the signals change: the task list's own
    // index answers, not a walk of every task.
    return [owner](const QString &taskId) -> std::optional<QString> {
        if (!owner) return std::nullopt;
        if (const TaskItem *task = owner->tasks().findById(taskId)) return task->title();
        return std::nullopt;
    };
}

AiSubtaskTitleLookup aiSignalSubtaskTitles(ZidurezController *controller) {
    QPointer<ZidurezController> owner(controller);
    return [owner](const QString &taskId, const QString &subtaskId) -> std::optional<QString> {
        return owner ? owner->aiSignalSubtaskTitleById(taskId, subtaskId) : std::nullopt;
    };
}

MvAiSignalScope::MvAiSignalScope(TaskSignalsController *controller, AiTaskTitleLookup taskTitle,
                                 AiSubtaskTitleLookup subtaskTitle, QWidget *root)
    : QObject(root), m_controller(controller), m_taskTitle(std::move(taskTitle)), m_subtaskTitle(std::move(subtaskTitle)) {
    // Being a direct QObject child of `root` is what makes the scope findable by maybeOf, and it
    // ties its lifetime to that widget.
    setObjectName(QStringLiteral("ai-signal-scope"));
}

MvAiSignalScope *MvAiSignalScope::install(ZidurezController *controller, QWidget *root) {
    if (!controller || !root) return nullptr;
    return new MvAiSignalScope(TaskSignalsController::of(controller), aiSignalTaskTitles(controller),
                               aiSignalSubtaskTitles(controller), root);
}

// Starts at the widget itself and climbs to the top, looking at the direct children of each level,
// so the nearest scope wins over one placed higher. Null means that no scope is installed above,
// which is normal for a widget not yet inserted into the tree.
MvAiSignalScope *MvAiSignalScope::maybeOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (QObject *child : w->children())
            if (auto *scope = qobject_cast<MvAiSignalScope *>(child)) return scope;
    }
    return nullptr;
}

std::optional<QString> MvAiSignalScope::taskTitle(const QString &taskId) const {
    return m_taskTitle ? m_taskTitle(taskId) : std::nullopt;
}

std::optional<QString> MvAiSignalScope::subtaskTitle(const QString &taskId, const QString &subtaskId) const {
    return m_subtaskTitle ? m_subtaskTitle(taskId, subtaskId) : std::nullopt;
}

// ---- actions ------------------------------------------------------------------------------------

std::optional<QString> mvAiSignalSubtaskName(const TaskSignal &signal, const AiSubtaskTitleLookup &lookup) {
    // Prefers the title the lookup gives now over the one stored in the signal. A blank lookup
    // result such as "  " counts as missing and falls through to the signal's own title. Without a
    // subtask id there is no name at all.
    if (!signal.subtaskId()) return std::nullopt;
    if (lookup) {
        if (const std::optional<QString> title = lookup(signal.taskId(), *signal.subtaskId())) {
            const QString trimmed = title->trimmed();
            if (!trimmed.isEmpty()) return trimmed;
        }
    }
    return signal.subtaskTitle();
}

// Unlike mvAiSignalSubtaskName, this gives the word "Subtask" when neither the lookup nor the
// signal has a title, so it suits places that must show something. A signal on the task itself
// gives an empty string.
QString mvAiSignalSubtaskTitle(const TaskSignal &signal, const AiSubtaskTitleLookup &lookup) {
    if (!signal.subtaskId()) return {};
    return mvAiSignalSubtaskName(signal, lookup).value_or(QCoreApplication::translate("MvAiSignalViews", "Subtask"));
}

// The toast is prepared here, before any wait, because the pill that serves as `context` may be
// rebuilt by the very change the dismissal causes.
void mvAiSignalDismiss(QWidget *context, TaskSignalsController *controller, const TaskSignal &signal) {
    detach(dismissOne(controller, signal, dismissFailedToast(context)));
}

void mvAiSignalDismissAll(QWidget *context, TaskSignalsController *controller, const std::vector<TaskSignal> &list) {
    detach(dismissMany(controller, list, dismissFailedToast(context)));
}

// Tries to open the address and falls back to the clipboard on any failure: no app context or
// engine, an address that isn't a web URL, an exception, or a false answer. The user thus ends up
// with either the opened page or the copied link.
QCoro::Task<> mvAiSignalOpenSource(QWidget *context, QString url) {
    QPointer<QWidget> alive(context);
    bool opened = false;
    AppContext *app = context ? AppContext::of(context) : nullptr;
    if (app && app->engine() && ExternalLinks::isWebUrl(url)) {
        try {
            // Lives in the coroutine's frame, so it is still there while the opening is awaited.
            const ExternalLinks links(app->engine()->messenger());
            auto opening = links.open(url);
            opened = co_await std::move(opening);
        } catch (...) {
            opened = false;
        }
    }
    if (opened) co_return;
    // The copy is made even when the widget has gone during the wait; only the toast needs a
    // living widget.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(url.trimmed());
    if (alive) MvToast::show(alive, QCoreApplication::translate("MvAiSignalViews", "Link copied"));
}

QCoro::Task<> showMvAiSignalDetail(QWidget *context, TaskSignal signal, TaskSignalsController *controller,
                                   std::optional<QString> subtaskTitle, std::optional<QString> title,
                                   std::function<void()> onOpenTask) {
    // Captured before the dialog exists, on the overlay of `context`. The Dismiss button closes
    // the dialog first, so a toast tied to the dialog would have nothing to appear on.
    std::function<void()> onFailed = dismissFailedToast(context);
    QPointer<TaskSignalsController> owner(controller);
    QPointer<QWidget> origin(context);
    MvDialogRoute::Builder builder = [=](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(title.value_or(QCoreApplication::translate("MvAiSignalViews", "AI alert")));
        dialog->setObjectName(QStringLiteral("ai-signal-detail"));
        dialog->setIcon(MvGlyphs::sparkles);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        // Takes the colours from the widget the dialog was opened from, and from the dialog itself
        // if that widget went away before the builder ran.
        const ZidurezPalette palette = origin ? ZidurezPalette::of(origin) : ZidurezPalette::of(dialog);
        std::optional<QString> sub;
        // A title handed in wins; otherwise the signal's own is used, and "Subtask" as the last
        // resort. MvAiTaskChips::open passes no title when it finds none and relies on this.
        if (signal.subtaskId()) sub = subtaskTitle ? *subtaskTitle : mvAiSignalSubtaskTitle(signal);
        dialog->setBody(signalBody(owner, signal, sub, true, palette, dialog));
        // The buttons' callbacks check this before popping, because the route may already be gone
        // when they run.
        QPointer<MvDialogRoute> guard(&route);
        QList<QWidget *> actions;
        auto *dismiss = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Dismiss"), MvButtonVariant::ghost, std::nullopt, MvButtonSize::md);
        dismiss->setObjectName(QStringLiteral("ai-signal-dismiss"));
        // Closes the dialog without waiting for the dismissal. A refusal is then reported by
        // onFailed, since the dialog can no longer show it.
        dismiss->setOnPressed([guard, owner, signal, onFailed] {
            if (guard) guard->pop();
            if (!owner) return;
            detach(dismissOne(owner, signal, onFailed));
        });
        actions << dismiss;
        if (signal.sourceUrl()) {
            auto *open = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Open"), MvButtonVariant::secondary, kLinkGlyph, MvButtonSize::md);
            open->setObjectName(QStringLiteral("ai-signal-open"));
            QPointer<MvButton> self(open);
            const QString url = *signal.sourceUrl();
            open->setOnPressed([self, url] {
                if (self) detach(mvAiSignalOpenSource(self, url));
            });
            actions << open;
        }
        if (onOpenTask) {
            auto *go = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Go to task"), MvButtonVariant::secondary, kGoGlyph, MvButtonSize::md);
            go->setObjectName(QStringLiteral("ai-signal-go-task"));
            go->setOnPressed([guard, onOpenTask] {
                // pop is called before onOpenTask, so the navigation starts after the dialog has
                // been told to leave.
                if (guard) guard->pop();
                onOpenTask();
            });
            actions << go;
        }
        auto *close = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Close"), MvButtonVariant::primary, std::nullopt, MvButtonSize::md);
        close->setObjectName(QStringLiteral("ai-signal-close"));
        close->setOnPressed([guard] {
            if (guard) guard->pop();
        });
        actions << close;
        dialog->setActions(actions);
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, builder);
    co_await std::move(shown);
}

// Lists the signals of one task that have the given kinds, and keeps the list current while it is
// open. It takes kinds and a task id instead of the signals themselves, because each fill asks the
// controller anew.
QCoro::Task<> showMvAiTaskSignals(QWidget *context, std::vector<TaskSignalKind> kinds, TaskSignalsController *controller,
                                  std::function<QString(const TaskSignal &)> subtaskTitleOf, QString taskId,
                                  std::optional<QString> title) {
    std::function<void()> onFailed = dismissFailedToast(context);
    QPointer<TaskSignalsController> owner(controller);
    QPointer<QWidget> origin(context);
    MvDialogRoute::Builder builder = [=](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(title.value_or(QCoreApplication::translate("MvAiSignalViews", "AI alerts")));
        dialog->setObjectName(QStringLiteral("ai-task-signals"));
        dialog->setIcon(MvGlyphs::sparkles);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(460);
        QPointer<MvDialogRoute> guard(&route);
        QPointer<MvDialog> self(dialog);
        auto closing = std::make_shared<bool>(false);
        // Shared so that the builder and the changed connection run the same function. The lambda
        // captures the variables it names; it must not name `fill` itself, or the shared pointer
        // would hold itself and never be freed.
        auto fill = std::make_shared<std::function<void()>>();
        *fill = [=] {
            // The dialog may be destroyed while something still holds the function.
            if (!self) return;
            std::vector<TaskSignal> entries;
            if (owner) {
                // Signals of other kinds on the same task are left out, so a dialog opened from
                // one chip stays with that chip's group and closes when the group is empty, even
                // if the task has other signals.
                for (const TaskSignal &signal : owner->signalsForTask(taskId))
                    if (std::find(kinds.begin(), kinds.end(), signal.kind()) != kinds.end()) entries.push_back(signal);
            }
            // The flag is set before the close is scheduled, so further changes that arrive while
            // the list is empty don't pop the route a second time.
            if (entries.empty() && !*closing) {
                // The last entry gone: the dialog closes itself once, after this change.
                *closing = true;
                if (MvEnvironment *env = MvEnvironment::of(self)) {
                    // The callback holds the shared handle, which keeps the timer alive after this
                    // function returns; the reset inside the callback lets go of it once it has
                    // fired.
                    auto timer = std::make_shared<std::unique_ptr<TimerHandle>>();
                    *timer = env->clock().singleShot(Duration{0}, [guard, timer] {
                        if (guard) guard->pop();
                        timer->reset();
                    });
                } else if (guard) {
                    guard->pop();
                }
            }
            const ZidurezPalette palette = ZidurezPalette::of(self);
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            bool first = true;
            for (const TaskSignal &signal : entries) {
                if (!first) {
                    column->addSpacing(12);
                    column->addWidget(mvRule(body, [](const ZidurezPalette &p) { return p.border; }));
                    column->addSpacing(12);
                }
                first = false;
                auto *entry = new QWidget(body);
                entry->setObjectName(QStringLiteral("ai-signal-entry-") + entryKey(signal));
                auto *entryColumn = new QVBoxLayout(entry);
                entryColumn->setContentsMargins(0, 0, 0, 0);
                entryColumn->setSpacing(0);
                auto *head = new QHBoxLayout;
                head->setContentsMargins(0, 0, 0, 0);
                head->setSpacing(8);
                MvAiSignalPill::Options pillOptions;
                pillOptions.signal = signal;
                head->addWidget(new MvAiSignalPill(pillOptions, entry));
                auto *scope = new MvTextLabel(signal.subtaskId() ? QCoreApplication::translate("MvAiSignalViews", "Subtask") : QCoreApplication::translate("MvAiSignalViews", "Task"), entry);
                MvTextStyle scopeStyle = MvText::caption(palette.textFaint, 400);
                scopeStyle.size = 11.5;
                scope->setStyle(scopeStyle);
                head->addWidget(scope);
                head->addStretch(1);
                entryColumn->addLayout(head);
                std::optional<QString> sub;
                // A caller's function decides the title when there is one. Without it, the title
                // stored in the signal or the plain "Subtask" is shown.
                if (signal.subtaskId()) sub = subtaskTitleOf ? subtaskTitleOf(signal) : mvAiSignalSubtaskTitle(signal);
                entryColumn->addWidget(signalBody(owner, signal, sub, false, palette, entry));
                entryColumn->addSpacing(8);
                auto *buttons = new QWidget(entry);
                auto *wrap = new MvWrapLayout(buttons, 6, 6);
                if (signal.sourceUrl()) {
                    auto *open = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Open"), MvButtonVariant::secondary, kLinkGlyph, MvButtonSize::sm);
                    open->setObjectName(QStringLiteral("ai-signal-open-") + entryKey(signal));
                    QPointer<MvButton> openSelf(open);
                    const QString url = *signal.sourceUrl();
                    open->setOnPressed([openSelf, url] {
                        if (openSelf) detach(mvAiSignalOpenSource(openSelf, url));
                    });
                    wrap->addWidget(open);
                }
                auto *dismiss = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Dismiss"), MvButtonVariant::ghost, std::nullopt, MvButtonSize::sm);
                dismiss->setObjectName(QStringLiteral("ai-signal-dismiss-") + entryKey(signal));
                // The dialog stays open here, unlike the detail dialog. The entry goes or gains
                // its error line when changed makes the body be built again.
                dismiss->setOnPressed([owner, signal, onFailed] {
                    if (owner) detach(dismissOne(owner, signal, onFailed));
                });
                wrap->addWidget(dismiss);
                entryColumn->addWidget(buttons);
                column->addWidget(entry);
            }
            self->setBody(body);
        };
        (*fill)();
        // The dialog is the context object, so Qt drops the connection when the dialog is
        // destroyed. The call above has already drawn the first state, as a connection alone would
        // wait for the next change.
        if (owner) QObject::connect(owner, &TaskSignalsController::changed, dialog, [fill] { (*fill)(); });
        auto *close = signalSmallButton(QCoreApplication::translate("MvAiSignalViews", "Close"), MvButtonVariant::primary, std::nullopt, MvButtonSize::md);
        close->setObjectName(QStringLiteral("ai-signal-close"));
        close->setOnPressed([guard] {
            if (guard) guard->pop();
        });
        dialog->setActions({close});
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, builder);
    co_await std::move(shown);
}

// ---- chips --------------------------------------------------------------------------------------

MvAiTaskChips::MvAiTaskChips(TaskSignalsController *controller, QString taskId, bool wrap, bool compact, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_taskId(std::move(taskId)), m_wrap(wrap), m_compact(compact) {
    // Builds from the controller's state at this moment and doesn't connect to its changes.
    // MvAiSignalTitle and MvAiSignalTaskPill create a new instance when their signature changes.
    setObjectName(QStringLiteral("ai-task-chips"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
}

QList<MvAiSignalPill *> MvAiTaskChips::pills() const {
    QList<MvAiSignalPill *> out;
    // The cast relies on rebuild, which wraps a MvAiSignalPill in each chip; a chip with another
    // child would break it here and in place.
    for (MvHitSlop *chip : m_chips) out << static_cast<MvAiSignalPill *>(chip->child());
    return out;
}

void MvAiTaskChips::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    for (MvAiSignalPill *pill : pills()) {
        MvAiSignalPill::Options options = pill->options();
        options.compact = compact;
        // Without this, the options copied back would still carry the fresh mark and could play
        // the entry again on a mere change of size.
        options.fresh = false;
        pill->setOptions(options);
    }
    updateGeometry();
    place(width());
}

void MvAiTaskChips::rebuild() {
    // The chips are hidden at once but deleted later, because a rebuild may be reached from the
    // handler of one of these pills, which must not be destroyed while it runs.
    for (MvHitSlop *chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // m_chips, m_groups and m_errors go together by index: widths reads the group and error at i,
    // and place applies the result to the chip at i. They must be cleared and filled together.
    m_groups.clear();
    m_errors.clear();
    if (!m_controller) return;
    const std::vector<TaskSignal> list = m_controller->signalsForTask(m_taskId);
    if (list.empty()) {
        updateGeometry();
        return;
    }
    m_groups = TaskSignalGroup::split(list);
    // The fresh marks are consumed here: the first place that builds a signal plays its entry.
    QSet<int> fresh;
    // Taking a mark clears it in the controller, so this must run once per build. The mark of the
    // task's own signal and that of a row are separate; both are turned into the group whose chip
    // will play the entry.
    if (const std::optional<TaskSignal> own = m_controller->signalFor(m_taskId)) {
        if (m_controller->takeFresh(m_taskId)) fresh.insert(int(TaskSignalGroup::of(own->kind())));
    }
    if (const std::optional<SignalKey> row = m_controller->takeFreshRowKey(m_taskId)) {
        for (const TaskSignal &signal : list)
            if (signal.taskId() == row->taskId && signal.subtaskId() == row->subtaskId)
                fresh.insert(int(TaskSignalGroup::of(signal.kind())));
    }
    QPointer<MvAiTaskChips> self(this);
    for (const auto &[group, signals_] : m_groups) {
        std::optional<QString> error;
        // The first error found stands for the whole group. With three signals and a refusal on
        // the second, the chip shows a count of 3 and the second signal's error.
        for (const TaskSignal &signal : signals_) {
            error = m_controller->dismissError(signal.taskId(), signal.subtaskId());
            if (error) break;
        }
        m_errors.push_back(error.has_value());
        MvAiSignalPill::Options options;
        options.group = group;
        options.count = int(signals_.size());
        options.fresh = fresh.contains(int(group));
        options.errorText = error;
        options.compact = m_compact;
        const TaskSignalGroup g = group;
        // Copied for the callbacks, so a tap or a dismissal concerns the signals this chip was
        // built for and not whatever the controller holds later.
        const std::vector<TaskSignal> members = signals_;
        options.onTap = [self, g, members] {
            if (self) self->open(g, members);
        };
        QPointer<TaskSignalsController> controller(m_controller);
        // `self` may be null by then; the dismissal still runs, and only its failure toast is lost
        // with the overlay.
        options.onDismiss = [self, controller, members] {
            mvAiSignalDismissAll(self, controller, members);
        };
        auto *pill = new MvAiSignalPill(options);
        auto *chip = new MvHitSlop(pill, QMargins(2, 2, 2, 2), this);
        // Keeps the part of the group's text after its first dot, so "x.y" ends in "y".
        chip->setObjectName(QStringLiteral("ai-signal-chip-") + group.toString().section(u'.', 1));
        m_chips << chip;
    }
    updateGeometry();
    place(width());
}

// One signal opens the detail dialog and several open the list dialog. The detail gets the signal
// as it is now, while the list gets the group's kinds and follows the controller. Without a scope
// above, the dialogs use their default title and the titles stored in the signals.
void MvAiTaskChips::open(TaskSignalGroup group, const std::vector<TaskSignal> &list) {
    MvAiSignalScope *scope = MvAiSignalScope::maybeOf(this);
    const std::optional<QString> title = scope ? scope->taskTitle(m_taskId) : std::nullopt;
    const AiSubtaskTitleLookup lookup = scope ? scope->subtaskLookup() : AiSubtaskTitleLookup();
    if (list.size() == 1) {
        const TaskSignal &signal = list.front();
        std::optional<QString> sub;
        if (signal.subtaskId()) sub = mvAiSignalSubtaskName(signal, lookup);
        detach(showMvAiSignalDetail(this, signal, m_controller, sub, title));
        return;
    }
    detach(showMvAiTaskSignals(
        this, group.kinds(), m_controller, [lookup](const TaskSignal &s) { return mvAiSignalSubtaskTitle(s, lookup); },
        m_taskId, title));
}

std::vector<int> MvAiTaskChips::widths(bool iconOnly) const {
    std::vector<int> out;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    for (size_t i = 0; i < m_groups.size(); ++i)
        out.push_back(MvAiSignalPill::widthOf(this, MvSignalStyle::group(palette, m_groups[i].first), m_compact,
                                              int(m_groups[i].second.size()), m_errors[i], iconOnly));
    return out;
}

// Decides, without touching any widget, whether the chips drop their labels, how many are shown
// and in how many rows. Both place and heightForWidth use it, so the height asked for matches the
// rows laid out. No width means no limit: labels stay and everything goes in one row.
MvAiTaskChips::Fit MvAiTaskChips::fit(const std::vector<int> &labelled, const std::vector<int> &iconOnly,
                                      std::optional<double> width, bool wrap) {
    Fit out;
    if (labelled.empty()) return out;
    if (width) {
        if (wrap) {
            // When wrapping, labels are dropped only if a single chip is wider than a full row, as
            // a new row can't help that one. It then applies to all chips, so labelled and bare
            // ones don't mix.
            for (int w : labelled) out.iconOnly = out.iconOnly || w > *width;
        } else {
            double sum = 0;
            for (size_t i = 0; i < labelled.size(); ++i) sum += labelled[i] + (i ? kGap : 0);
            out.iconOnly = sum > *width;
        }
    }
    const std::vector<int> &used = out.iconOnly ? iconOnly : labelled;
    out.rows = 1;
    double row = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        // The first chip is accepted whatever its width, so a non-empty list shows at least one;
        // place narrows it to the space there is.
        const bool firstInRow = row == 0 && (i == 0 || wrap);
        const double next = firstInRow ? used[i] : row + kGap + used[i];
        if (width && !firstInRow && next > *width) {
            // Two chips of 60 px in a width of 100 don't fit side by side. Without wrapping the
            // loop stops with one shown; with wrapping it starts a second row and shows both.
            if (!wrap) break;
            ++out.rows;
            row = used[i];
        } else {
            row = next;
        }
        ++out.shown;
    }
    return out;
}

// Applies fit to the chips at their real positions. It runs after a rebuild, a change of
// compactness and a resize, and repeats the row breaks of fit with the same gap and limit, so a
// change to one of the two loops must be made in the other.
void MvAiTaskChips::place(int width) {
    if (m_chips.isEmpty()) {
        m_fit = {};
        return;
    }
    const std::vector<int> labelled = widths(false);
    const std::vector<int> icons = widths(true);
    m_fit = fit(labelled, icons, width > 0 ? std::optional<double>(width) : std::nullopt, m_wrap);
    const std::vector<int> &used = m_fit.iconOnly ? icons : labelled;
    const int rowHeight = m_compact ? 18 : 20;
    int x = 0, y = 0, row = 0;
    for (int i = 0; i < int(m_chips.size()); ++i) {
        MvHitSlop *chip = m_chips[i];
        auto *pill = static_cast<MvAiSignalPill *>(chip->child());
        // Options are set only on a pill whose label state really changes, so an ordinary resize
        // doesn't reset them.
        if (pill->options().iconOnly != m_fit.iconOnly) {
            MvAiSignalPill::Options options = pill->options();
            options.iconOnly = m_fit.iconOnly;
            pill->setOptions(options);
        }
        // Chips beyond the fit are hidden, not removed, so a wider layout can show them again
        // without a rebuild.
        if (i >= m_fit.shown) {
            chip->hide();
            continue;
        }
        int w = used[size_t(i)];
        if (width > 0) w = std::min(w, width);
        if (i > 0) {
            if (x + kGap + w > width && width > 0 && m_wrap) {
                x = 0;
                y += rowHeight + kGap;
                ++row;
            } else {
                x += kGap;
            }
        }
        chip->setGeometry(x, y, w, rowHeight);
        chip->show();
        x += w;
    }
    // Wide margins at the outer edges of the chips, narrow ones between them.
    const int lastRow = m_fit.rows - 1;
    for (int i = 0; i < m_fit.shown && i < int(m_chips.size()); ++i) {
        MvHitSlop *chip = m_chips[i];
        const QRect g = chip->geometry();
        const bool rowStart = g.left() == 0;
        const bool rowEnd = i + 1 >= m_fit.shown || m_chips[i + 1]->geometry().top() != g.top();
        // Rows lie rowHeight + kGap apart, so the division gives the row's index: 0 for the first,
        // 1 for the second. In a layout of two rows, the first chip of the first row, with a
        // neighbour to its right, gets margins of 6 left, 12 above, 2 right and 2 below.
        const int r = g.top() / (rowHeight + kGap);
        chip->setSlop(QMargins(rowStart ? 6 : 2, r == 0 ? 12 : 2, rowEnd ? 6 : 2, r == lastRow ? 12 : 2));
    }
}

// Asks for the full labelled width in one row, even when wrapping is on; narrower widths are
// answered by heightForWidth.
QSize MvAiTaskChips::sizeHint() const {
    if (m_chips.isEmpty()) return {0, 0};
    const std::vector<int> labelled = widths(false);
    int w = 0;
    for (size_t i = 0; i < labelled.size(); ++i) w += labelled[i] + (i ? kGap : 0);
    return {w, m_compact ? 18 : 20};
}

// The smallest useful size is the first chip without its label, as fit can hide the rest when they
// don't wrap.
QSize MvAiTaskChips::minimumSizeHint() const {
    if (m_chips.isEmpty()) return {0, 0};
    const std::vector<int> icons = widths(true);
    return {icons.empty() ? 0 : icons.front(), m_compact ? 18 : 20};
}

// Two compact rows need 18 + kGap + 18 px, and two normal ones 20 + kGap + 20.
int MvAiTaskChips::heightForWidth(int width) const {
    if (m_chips.isEmpty()) return 0;
    const Fit f = fit(widths(false), widths(true), width > 0 ? std::optional<double>(width) : std::nullopt, m_wrap);
    const int rowHeight = m_compact ? 18 : 20;
    return f.rows * rowHeight + std::max(0, f.rows - 1) * kGap;
}

void MvAiTaskChips::resizeEvent(QResizeEvent *) { place(width()); }

// ---- titles -------------------------------------------------------------------------------------

MvAiSignalTitle::MvAiSignalTitle(QString taskId, QWidget *title, QWidget *parent)
    : MvAiSignalTitle(std::move(taskId), title, Options{}, parent) {}

MvAiSignalTitle::MvAiSignalTitle(QString taskId, QWidget *title, Options options, QWidget *parent)
    : QWidget(parent), m_taskId(std::move(taskId)), m_title(title), m_options(std::move(options)) {
    // The title becomes a child of this widget, which from now on places it and deletes it.
    if (m_title) m_title->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    attach();
}

// A controller given in the options wins over the scope, so a title can work outside any scope.
TaskSignalsController *MvAiSignalTitle::controller() const {
    if (m_options.controller) return m_options.controller;
    MvAiSignalScope *scope = MvAiSignalScope::maybeOf(this);
    return scope ? scope->controller() : nullptr;
}

bool MvAiSignalTitle::event(QEvent *event) {
    // The scope is found once the title sits in the application's tree.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attach();
    return QWidget::event(event);
}

// May be called any number of times: it runs from the constructor and again on each parent change
// and show, and returns early while the controller is the same. A title without a task id, or one
// that wants neither a subtask's nor the task's signals, doesn't connect at all.
void MvAiSignalTitle::attach() {
    if (m_taskId.isEmpty()) return;
    if (!m_options.subtaskId && !m_options.showTaskSignals) return;
    TaskSignalsController *c = controller();
    if (c == m_attached) return;
    // Otherwise the former controller would go on calling sync after the title has moved under
    // another scope.
    if (m_attached) disconnect(m_attached, nullptr, this, nullptr);
    m_attached = c;
    if (c) connect(c, &TaskSignalsController::changed, this, &MvAiSignalTitle::sync);
    // Forces the next sync to build even if the text is the same, because the old pill's callbacks
    // still point to the former controller.
    m_hasSignature = false;
    sync();
}

// Describes all that the pill depends on: version, kind and dismissal error of each signal
// concerned. Each signal adds at least a line break, so an empty string means no signal, and build
// relies on that.
QString MvAiSignalTitle::signature() const {
    if (!m_attached) return {};
    QString out;
    auto add = [&](const TaskSignal &s) {
        out += s.versionKey() + QString::number(int(s.kind())) +
               m_attached->dismissError(s.taskId(), s.subtaskId()).value_or(QString()) + u'\n';
    };
    if (m_options.subtaskId) {
        if (const std::optional<TaskSignal> s = m_attached->subtaskSignal(m_taskId, m_options.subtaskId)) add(*s);
    } else if (m_attached->hasSignals(m_taskId)) {
        for (const TaskSignal &s : m_attached->signalsForTask(m_taskId)) add(s);
    }
    return out;
}

void MvAiSignalTitle::sync() {
    // Most titles of a long list hold no signal: a change elsewhere leaves them as they are.
    const QString now = signature();
    // The flag tells "not built yet" from "built with no signal". Both have an empty signature,
    // but the first still needs a build that places the title.
    if (m_hasSignature && now == m_signature) return;
    m_signature = now;
    m_hasSignature = true;
    build();
}

void MvAiSignalTitle::build() {
    // Deletion is deferred because the change may have been started from this pill's own callback.
    if (m_pill) {
        m_pill->hide();
        m_pill->deleteLater();
        m_pill = nullptr;
    }
    TaskSignalsController *c = m_attached;
    if (c && !m_signature.isEmpty()) {
        if (m_options.subtaskId) {
            const std::optional<TaskSignal> signal = c->subtaskSignal(m_taskId, m_options.subtaskId);
            if (signal) {
                MvAiSignalPill::Options options;
                options.signal = *signal;
                // Uses up the mark, so the pill made by the next rebuild doesn't play its entry
                // again.
                options.fresh = c->takeFresh(m_taskId, m_options.subtaskId);
                options.errorText = c->dismissError(m_taskId, m_options.subtaskId);
                options.compact = true;
                QPointer<MvAiSignalTitle> self(this);
                QPointer<TaskSignalsController> owner(c);
                const TaskSignal held = *signal;
                options.onDismiss = [self, owner, held] { mvAiSignalDismiss(self, owner, held); };
                options.onTap = [self, owner, held] {
                    if (!self) return;
                    MvAiSignalScope *scope = MvAiSignalScope::maybeOf(self);
                    std::optional<QString> sub;
                    // The title given in the options is used for the row's own subtask, as the row
                    // knows it best. Any other case goes through the scope's lookup and then the
                    // signal's stored title.
                    if (held.subtaskId() == self->m_options.subtaskId && self->m_options.subtaskTitle)
                        sub = *self->m_options.subtaskTitle;
                    else
                        sub = mvAiSignalSubtaskName(held, scope ? scope->subtaskLookup() : AiSubtaskTitleLookup());
                    detach(showMvAiSignalDetail(self, held, owner, sub,
                                                scope ? scope->taskTitle(self->m_taskId) : std::nullopt));
                };
                auto *pill = new MvAiSignalPill(options);
                pill->setObjectName(QStringLiteral("ai-signal-") + signal->id());
                m_pill = new MvHitSlop(pill, QMargins(6, 12, 6, 12), this);
            }
        } else if (m_options.showTaskSignals) {
            // The chips sit in one row, and those without room are hidden, so a title in a list
            // doesn't grow with the number of signals.
            auto *chips = new MvAiTaskChips(c, m_taskId, false, false);
            m_pill = new MvHitSlop(chips, QMargins(6, 12, 6, 12), this);
        }
    }
    updateGeometry();
    // Placed directly as well, because the size may stay the same after updateGeometry and then no
    // resize event would position the new pill.
    place();
}

// Limits the pill to a share of the width left after the 6 px gap, and to `most`. With 130 and
// 0.5, a width of 206 gives 100, while 406 would give 200 and is cut to 130.
double MvAiSignalTitle::pillRoom(std::optional<double> width, double most, double share) {
    if (!width) return most;
    return std::min(most, (*width - 6) * share);
}

double MvAiSignalTitle::room() const {
    return m_options.subtaskId ? pillRoom(width(), 130, 0.5) : pillRoom(width(), 220, 0.55);
}

// Gives 0 when the pill would be too narrow to be of use, and callers then treat the title as
// having none. For a subtask the limit is 18: a width of 42 leaves exactly 18 and shows the pill,
// 40 leaves 17 and hides it. For a task the limit is 34.
int MvAiSignalTitle::pillWidthAt(int width) const {
    if (!m_pill) return 0;
    const double least = m_options.subtaskId ? 18 : 34;
    const double room = m_options.subtaskId ? pillRoom(width, 130, 0.5) : pillRoom(width, 220, 0.55);
    if (room < least) return 0;
    return int(std::min<double>(m_pill->sizeHint().width(), room));
}

void MvAiSignalTitle::place() {
    if (!m_title) return;
    const int pillWidth = pillWidthAt(width());
    if (!pillWidth) {
        if (m_pill) m_pill->hide();
        m_title->setGeometry(rect());
        return;
    }
    // The title gets its natural width and the pill follows right after the text; only a long
    // title is narrowed. In 300 px with a pill of 60, a title of 120 puts the pill at 126, while
    // one of 400 is cut to 234 with the pill at 240.
    const int titleWidth = std::max(0, std::min(m_title->sizeHint().width(), width() - 6 - pillWidth));
    m_title->setGeometry(0, 0, titleWidth, height());
    const int pillHeight = m_pill->sizeHint().height();
    m_pill->setGeometry(titleWidth + 6, (height() - pillHeight) / 2, pillWidth, pillHeight);
    m_pill->show();
}

bool MvAiSignalTitle::hasHeightForWidth() const { return m_title && m_title->hasHeightForWidth(); }

int MvAiSignalTitle::heightForWidth(int width) const {
    if (!m_title) return 0;
    const int pillWidth = pillWidthAt(width);
    // Must split the width exactly as place does. If the title were measured wider here than it is
    // laid out, wrapped text would need more lines than the height allows.
    const int titleWidth = pillWidth ? std::max(0, std::min(m_title->sizeHint().width(), width - 6 - pillWidth)) : width;
    const int titleHeight = m_title->hasHeightForWidth() ? m_title->heightForWidth(titleWidth) : m_title->sizeHint().height();
    return std::max(titleHeight, pillWidth ? m_pill->sizeHint().height() : 0);
}

QSize MvAiSignalTitle::sizeHint() const {
    QSize s = m_title ? m_title->sizeHint() : QSize();
    if (m_pill) {
        const QSize p = m_pill->sizeHint();
        s = QSize(s.width() + 6 + p.width(), std::max(s.height(), p.height()));
    }
    return s;
}

QSize MvAiSignalTitle::minimumSizeHint() const { return m_title ? m_title->minimumSizeHint() : QSize(); }

void MvAiSignalTitle::resizeEvent(QResizeEvent *) { place(); }

// ---- task pill ----------------------------------------------------------------------------------

MvAiSignalTaskPill::MvAiSignalTaskPill(QString taskId, double topPadding, QWidget *parent)
    : QWidget(parent), m_taskId(std::move(taskId)), m_top(topPadding) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sync();
}

// The scope is usually out of reach in the constructor, before the widget is in the tree, so the
// search is repeated on each parent change and show.
bool MvAiSignalTaskPill::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) sync();
    return QWidget::event(event);
}

// Finds the controller, reconnects if it is another one, and replaces the chips when the signature
// differs. It is both the slot of the changed signal and the handler for a move in the tree, so
// most calls should end at the comparison.
void MvAiSignalTaskPill::sync() {
    MvAiSignalScope *scope = MvAiSignalScope::maybeOf(this);
    TaskSignalsController *c = scope ? scope->controller() : nullptr;
    if (c != m_attached) {
        if (m_attached) disconnect(m_attached, nullptr, this, nullptr);
        m_attached = c;
        if (c) connect(c, &TaskSignalsController::changed, this, &MvAiSignalTaskPill::sync);
        // A value that no real signature can have: that is either empty or made of entries ending
        // in a line break. The comparison below thus fails, and the chips are made for the new
        // controller.
        m_signature = QStringLiteral("-");
    }
    QString now;
    if (c && c->hasSignals(m_taskId))
        for (const TaskSignal &s : c->signalsForTask(m_taskId))
            now += s.versionKey() + QString::number(int(s.kind())) +
                   c->dismissError(s.taskId(), s.subtaskId()).value_or(QString()) + u'\n';
    if (now == m_signature) return;
    m_signature = now;
    if (m_chips) {
        m_chips->hide();
        m_chips->deleteLater();
    }
    // An empty signature means no signal and so no chips. A width of 0 isn't taken for a narrow
    // one; resizeEvent settles compactness at the real width.
    m_chips = now.isEmpty() ? nullptr : new MvAiTaskChips(c, m_taskId, true, width() > 0 && width() < 150, this);
    if (m_chips) {
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_chips->show();
        m_chips->setGeometry(0, int(m_top), width(), m_chips->heightForWidth(width()));
    }
    updateGeometry();
}

QSize MvAiSignalTaskPill::sizeHint() const {
    if (!m_chips) return {0, 0};
    const QSize s = m_chips->sizeHint();
    return {s.width(), s.height() + int(m_top)};
}

// The padding counts only together with chips, so a task without signals takes up no height.
int MvAiSignalTaskPill::heightForWidth(int width) const {
    return m_chips ? m_chips->heightForWidth(width) + int(m_top) : 0;
}

void MvAiSignalTaskPill::resizeEvent(QResizeEvent *) {
    if (!m_chips) return;
    // Compactness comes first because the height asked for on the next line depends on it: a row
    // is 18 px when compact and 20 otherwise.
    m_chips->setCompact(width() < 150);
    m_chips->setGeometry(0, int(m_top), width(), m_chips->heightForWidth(width()));
}

// ---- section ------------------------------------------------------------------------------------

namespace {

// The header and the rows of the section: a pressable drawn with the row's own look.
class SectionRow : public MvPressable {
public:
    SectionRow(QWidget *parent) : MvPressable(parent) {}
    // Set by MvAiSignalsSection::rebuild. It captures the values it paints by copy, so a row
    // changes its look only when a new function is assigned and update is called.
    std::function<void(QPainter &, const QRectF &, const MvPressState &)> draw;
    int height_ = 32;
    QSize sizeHint() const override { return {120, height_}; }
    QSize minimumSizeHint() const override { return {40, height_}; }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override {
        if (draw) draw(painter, rect, state);
    }
};

} // namespace

MvAiSignalsSection::MvAiSignalsSection(TaskSignalsController *controller, AiTaskTitleLookup taskTitle,
                                       AiSubtaskTitleLookup subtaskTitle, std::function<void(const QString &)> onOpenTask,
                                       bool initiallyOpen, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_taskTitle(std::move(taskTitle)), m_subtaskTitle(std::move(subtaskTitle)),
      m_onOpenTask(std::move(onOpenTask)), m_open(initiallyOpen) {
    setObjectName(QStringLiteral("ai-signals-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The section goes on listening while it is hidden for lack of signals, which is how it comes
    // back when one arrives.
    if (m_controller) connect(m_controller, &TaskSignalsController::changed, this, &MvAiSignalsSection::rebuild);
    rebuild();
}

void MvAiSignalsSection::toggle() {
    m_open = !m_open;
    rebuild();
}

// Brings the header and rows in line with the controller's list and m_open. The layout keeps a
// fixed order: header at index 0, rows from index 1, then a closing space. Rows are reused by
// position, so a signal can move to another row widget when the list changes.
void MvAiSignalsSection::rebuild() {
    auto *column = static_cast<QVBoxLayout *>(layout());
    struct Item {
        TaskSignal signal;
        QString label;
    };
    std::vector<Item> items;
    if (m_controller) {
        for (const TaskSignal &signal : m_controller->signalList()) {
            const std::optional<QString> title = m_taskTitle ? m_taskTitle(signal.taskId()) : std::nullopt;
            // A signal whose task has no title here is left out of the rows and also of the count
            // in the header.
            if (!title) continue;
            QString label = *title;
            if (signal.subtaskId()) label += QStringLiteral(" › ") + mvAiSignalSubtaskTitle(signal, m_subtaskTitle);
            items.push_back({signal, label});
        }
    }
    m_count = int(items.size());
    if (items.empty()) {
        // The header and rows are kept as they are and brought up to date when the section next
        // has something to show.
        setVisible(false);
        return;
    }
    setVisible(true);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPointer<MvAiSignalsSection> self(this);

    // A signal event touches one row of a long list: the header and the rows stay, and only a row
    // whose signal, kind or label changed is drawn again.
    auto *header = static_cast<SectionRow *>(m_header.data());
    if (!header) {
        header = new SectionRow(this);
        header->setObjectName(QStringLiteral("ai-signals-header"));
        header->setOnTap([self] {
            if (self) self->toggle();
        });
        column->insertWidget(0, header);
        // Added in this branch so that it happens once; at the end of each rebuild the spaces
        // would pile up.
        column->addSpacing(12);
        m_header = header;
    }
    header->setSemanticsLabel(QCoreApplication::translate("MvAiSignalViews", "AI alerts, ") + QString::number(m_count));
    const int count = m_count;
    const bool open = m_open;
    header->draw = [header, palette, count, open](QPainter &p, const QRectF &r, const MvPressState &state) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(state.hovered ? palette.hover : Qt::transparent);
        p.drawRoundedRect(r, 8, 8);
        mvFocusRing(p, r, 8, state.focusVisible);
        double x = r.left() + 8;
        const double cy = r.center().y();
        p.setFont(mvIconFont(15));
        p.setPen(palette.accent);
        mvDrawGlyph(p, QRectF(x, cy - 7.5, 15, 15), MvGlyphs::sparkles);
        x += 15 + 8;
        // Right side: chevron, gap, badge.
        const double chevronX = r.right() - 8 - 14;
        p.setFont(mvIconFont(14));
        p.setPen(palette.textFaint);
        mvDrawGlyph(p, QRectF(chevronX, cy - 7, 14, 14), (open ? kChevronOpen : kChevronClosed));
        MvTextStyle badgeStyle = MvText::caption(palette.textSecondary, 600);
        badgeStyle.size = 11;
        badgeStyle.lineHeight = 1.2;
        const QFont badgeFont = badgeStyle.font(header, header->font());
        const QString number = QString::number(count);
        // At least as wide as it is high, so a short number sits in a circle: a text of 7 px gives
        // 18, one of 20 px gives 30.
        const double badgeW = std::max(18.0, QFontMetricsF(badgeFont).horizontalAdvance(number) + 10);
        const QRectF badge(chevronX - 4 - badgeW, cy - 9, badgeW, 18);
        p.setBrush(palette.hover);
        p.drawRoundedRect(badge, 9, 9);
        p.setFont(badgeFont);
        p.setPen(badgeStyle.color);
        p.drawText(badge, Qt::AlignCenter, number);
        MvTextStyle titleStyle = MvText::body(palette.text, 500);
        titleStyle.size = 13;
        const QFont titleFont = titleStyle.font(header, header->font());
        p.setFont(titleFont);
        p.setPen(palette.text);
        const double room = std::max(0.0, badge.left() - 4 - x);
        p.drawText(QRectF(x, r.top(), room, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(titleFont).elidedText(QCoreApplication::translate("MvAiSignalViews", "AI alerts"), Qt::ElideRight, room));
    };
    header->update();

    // A closed section wants no rows, so the loop below removes them all, while m_count still
    // holds the full number for the badge.
    const int shown = m_open ? int(items.size()) : 0;
    // Removes surplus rows from the end, each with its signature, as the two lists are matched by
    // index.
    while (int(m_rows.size()) > shown) {
        QWidget *row = m_rows.back();
        m_rows.pop_back();
        m_rowSignatures.pop_back();
        if (!row) continue;
        column->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    for (int i = 0; i < shown; ++i) {
        const Item &item = items[size_t(i)];
        const TaskSignal signal = item.signal;
        // The task and subtask ids belong here because rows are reused by position and their tap
        // must lead to the new task. The text colour is included since the draw function holds a
        // copy of the palette: after a change of theme, the next rebuild renews the row.
        const QString signature = signal.versionKey() + u'\n' + QString::number(int(signal.kind())) + u'\n' +
                                  signal.taskId() + u'\n' + signal.subtaskId().value_or(QString()) + u'\n' + item.label +
                                  u'\n' + QString::number(palette.text.rgba());
        SectionRow *row = i < int(m_rows.size()) ? static_cast<SectionRow *>(m_rows[size_t(i)].data()) : nullptr;
        if (!row) {
            row = new SectionRow(this);
            // Rows sit between the header and the closing spacing.
            column->insertWidget(1 + i, row);
            // The slot exists but its widget was destroyed. The new row takes the slot, and the
            // cleared signature makes sure it is set up below.
            if (i < int(m_rows.size())) {
                m_rows[size_t(i)] = row;
                m_rowSignatures[size_t(i)].clear();
            } else {
                m_rows.push_back(row);
                m_rowSignatures.push_back(QString());
            }
        }
        // An unchanged row keeps its tap handler, label and draw function and isn't repainted.
        if (m_rowSignatures[size_t(i)] == signature) continue;
        m_rowSignatures[size_t(i)] = signature;
        QString key = QStringLiteral("ai-signal-row-") + signal.taskId();
        if (signal.subtaskId()) key += u'-' + *signal.subtaskId();
        row->setObjectName(key);
        const MvSignalStyle style = MvSignalStyle::of(palette, signal.kind());
        row->setSemanticsLabel(item.label + QStringLiteral(". ") + style.label);
        row->setOnTap([self, signal] {
            if (self && self->m_onOpenTask) self->m_onOpenTask(signal.taskId());
        });
        const QString label = item.label;
        // The short label on the right keeps its full width and the item's label is elided into
        // the rest. In a row of 300 px with a short label of 40, the text starts at 45 and has 292
        // - 40 - 6 - 45 = 201 px. Capturing `row` is fine for its lifetime, as the function is a
        // member of that row.
        row->draw = [row, palette, style, label](QPainter &p, const QRectF &r, const MvPressState &state) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(state.hovered ? palette.hover : Qt::transparent);
            p.drawRoundedRect(r, 8, 8);
            mvFocusRing(p, r, 8, state.focusVisible);
            double x = r.left() + 26;
            const double cy = r.center().y();
            style.paintIcon(p, QRectF(x, cy - 6, 12, 12));
            x += 12 + 7;
            MvTextStyle shortStyle = MvText::caption(style.color, style.emphasis ? 600 : 500);
            const QFont shortFont = shortStyle.font(row, row->font());
            const double shortW = QFontMetricsF(shortFont).horizontalAdvance(style.shortLabel);
            const double right = r.right() - 8;
            p.setFont(shortFont);
            p.setPen(style.color);
            p.drawText(QRectF(right - shortW, r.top(), shortW + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                       style.shortLabel);
            MvTextStyle labelStyle = MvText::body(palette.text);
            labelStyle.size = 13;
            const QFont labelFont = labelStyle.font(row, row->font());
            const double room = std::max(0.0, right - shortW - 6 - x);
            p.setFont(labelFont);
            p.setPen(palette.text);
            p.drawText(QRectF(x, r.top(), room, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, room));
        };
        row->update();
    }
}

} // namespace zidurez
