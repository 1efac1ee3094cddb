/*
 * Shows suggested task orders for groups: a button that counts the notices, a dialog that lists
 * them, and a dialog where one group's order is read, rearranged, previewed and applied. The
 * button owns the suggestions controller and refreshes it on a timer and on realtime events.
 * showWorkflowSuggestions() runs the list first and opens the group dialog with the id it returns.
 * There, preview, apply, reorder and configure go through _command(), which admits one at a time,
 * and rebuild() redraws everything from the members. Coroutines hold guarded pointers and check
 * them again after a wait.
 */
#include "app/presentation/flow/workflow_suggestions_view.h"

#include "app/core/detach.h"
#include "app/core/prefs_file.h"
#include "app/data/realtime_stream.h"
#include "app/data/zidurez_exception.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/state/task_tools/workflow_suggestions.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kSuggestionsIconGlyph{0xE1D1};
constexpr MvGlyph kSuggestionAppliedGlyph{0xE06C};
constexpr MvGlyph kSuggestionUpGlyph{0xE04A};
constexpr MvGlyph kSuggestionDownGlyph{0xE042};
// Text colour of the error line; fixed here and not taken from the palette, so it is the same in
// each theme.
constexpr QRgb kSuggestionDanger = 0xFFD0443A;

// Gives the free functions and the classes here one shared tr() context. The struct's name is that
// context, so renaming it would cut the texts off from their translations.
struct WorkflowSuggestionTexts {
    Q_DECLARE_TR_FUNCTIONS(WorkflowSuggestionTexts)
};

QString suggestionGroupOrDefault(const QString &title) { return title.isEmpty() ? WorkflowSuggestionTexts::tr("Group") : title; }

// Zero, one and many are separate source strings, because the count goes in through arg() and tr()
// gets no number to choose a plural form by: 0 gives the plain title, 1 the singular, 4 gives "4
// suggested workflows".
QString suggestionButtonLabel(int count) {
    if (count == 0)
        return WorkflowSuggestionTexts::tr("Suggested workflows");
    if (count == 1)
        return WorkflowSuggestionTexts::tr("1 suggested workflow");
    return WorkflowSuggestionTexts::tr("%1 suggested workflows").arg(count);
}

QString suggestionNoticeDetail(qint64 count) {
    if (count == 1)
        return WorkflowSuggestionTexts::tr("Suggestion updated · 1 task");
    return WorkflowSuggestionTexts::tr("Suggestion updated · %1 tasks").arg(count);
}

QString suggestionTaskCount(qsizetype count) {
    if (count == 1)
        return WorkflowSuggestionTexts::tr("1 task · order saved");
    return WorkflowSuggestionTexts::tr("%1 tasks · order saved").arg(count);
}

QString suggestionIntroText() {
    return WorkflowSuggestionTexts::tr(
        "Assigned tasks only. Each person decides when and how to apply the order to their workflow.");
}

MvTextLabel *suggestionTextLine(const QString &text, const MvTextStyle &style, QWidget *parent, int maxLines = 0) {
    auto *label = new MvTextLabel(text, parent);
    label->setStyle(style);
    label->setMaxLines(maxLines);
    return label;
}

// The button is made without a parent, so the caller has to hand it to a layout or to
// setActions().
MvButton *suggestionButton(const QString &label, MvButtonVariant variant, MvButtonSize size, const QString &name) {
    auto *b = new MvButton(label);
    b->setVariant(variant);
    b->setSize(size);
    if (!name.isEmpty())
        b->setObjectName(name);
    return b;
}

// A box with the palette's line colour as its border and corners of 8.
class SuggestionLinedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        mvPaintOutlinedBox(p, QRectF(rect()), ZidurezPalette::of(this).border, Qt::NoBrush, 8);
    }
};

// Takes the rows of a rebuilt box out of the way at once: their names are cleared so lookups find
// only the new ones, and they are deleted once their own events have finished.
void suggestionRetire(QWidget *box) {
    // Deeper widgets are deleted along with these, so only the direct children need deleteLater();
    // the inner loop is there for the names alone. A second call before the event loop runs meets
    // the same children again, which does no harm.
    for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        for (QWidget *inner : child->findChildren<QWidget *>())
            inner->setObjectName(QString());
        child->setObjectName(QString());
        child->deleteLater();
    }
    // The layout goes at once: a widget that still has a layout refuses a second one, and the
    // caller installs a new one next. Deleting it leaves the child widgets alone, and on the first
    // build layout() is null, which delete accepts.
    delete box->layout();
}

// The notices of the button's controller and the other groups of the workspace.
class WorkflowSuggestionsListDialog : public MvDialog {
public:
    WorkflowSuggestionsListDialog(ZidurezController *controller, WorkflowSuggestionsController *suggestions)
        : MvDialog(WorkflowSuggestionTexts::tr("Suggested workflows")), m_controller(controller), m_suggestions(suggestions) {
        setObjectName(QStringLiteral("workflow-suggestions-list"));
        setIcon(kSuggestionsIconGlyph);
        setTone(MvTone::violet);
        setMaxWidth(480);
        m_body = new QWidget;
        setBody(m_body);
        MvButton *close = suggestionButton(WorkflowSuggestionTexts::tr("Close"), MvButtonVariant::secondary, MvButtonSize::md,
                                 QStringLiteral("workflow-suggestions-close"));
        close->setOnPressed([this] { pop(std::nullopt); });
        setActions({close});
        // With `this` as the receiver the connection ends with the dialog, so the lambda does not
        // run on a destroyed one.
        if (suggestions)
            connect(suggestions, &WorkflowSuggestionsController::changed, this, [this] { rebuild(); });
        rebuild();
    }

private:
    // An id becomes the dialog's result, and showWorkflowSuggestions() then opens that group;
    // nullopt ends the flow there. Outside a dialog route the call does nothing.
    void pop(std::optional<QString> groupId) {
        if (MvDialogRoute *route = MvDialogRoute::of(this))
            route->pop(groupId ? std::optional<QVariant>(QVariant(*groupId)) : std::nullopt);
    }

    // Makes the whole body again from the current notices, once in the constructor and then on
    // each change of the suggestions controller. A missing suggestions controller counts as having
    // no notices.
    void rebuild() {
        suggestionRetire(m_body);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(suggestionTextLine(suggestionIntroText(), MvText::small(palette.textSecondary), m_body));
        const QList<WorkflowSuggestionNotice> notices =
            m_suggestions ? m_suggestions->notices() : QList<WorkflowSuggestionNotice>{};
        // The loading text shows only until loaded() holds. A later refresh leaves the known rows,
        // or the empty text, in place while it runs.
        if (m_suggestions && m_suggestions->loading() && !m_suggestions->loaded()) {
            column->addWidget(suggestionTextLine(WorkflowSuggestionTexts::tr("Loading…"), MvText::small(palette.textSecondary), m_body));
        } else if (notices.isEmpty()) {
            MvTextLabel *empty = suggestionTextLine(WorkflowSuggestionTexts::tr("No new suggestions. You can review the sequence of any group."),
                                          MvText::small(palette.textSecondary), m_body);
            empty->setObjectName(QStringLiteral("workflow-suggestions-empty"));
            column->addWidget(empty);
        }
        // Groups with a notice are left out of the select below, as their row already has a Review
        // button. With groups A, B and C and a notice for B, the select offers A and C.
        QSet<QString> noticed;
        for (const WorkflowSuggestionNotice &notice : notices) {
            noticed.insert(notice.groupId);
            column->addWidget(noticeRow(notice, palette));
        }
        QList<MvMenuItem> others;
        if (m_controller) {
            for (const TaskGroup &group : m_controller->groups()) {
                if (!noticed.contains(group.id()))
                    others << MvMenuItem::of(group.id(), suggestionGroupOrDefault(group.title()));
            }
        }
        if (!others.isEmpty()) {
            // The prompt entry comes first with an empty id and is set as the value, so no group
            // looks chosen; the change handler ignores an empty id.
            others.prepend(MvMenuItem::of(QString(), WorkflowSuggestionTexts::tr("Choose a group…")));
            auto *select = new MvSelect(others, m_body);
            select->setObjectName(QStringLiteral("workflow-suggestions-group"));
            select->setLabel(WorkflowSuggestionTexts::tr("View another group's sequence"));
            select->setValue(QVariant(QString()));
            select->setOnChangedTo<QString>([this](const QString &groupId) {
                if (!groupId.isEmpty())
                    pop(groupId);
            });
            column->addWidget(select);
        }
        refitDialog(this);
    }

    // Builds the row of one notice. The group id is part of the object names, so a row and its
    // buttons can be looked up by group.
    QWidget *noticeRow(const WorkflowSuggestionNotice &notice, const ZidurezPalette &palette) {
        auto *box = new SuggestionLinedBox(m_body);
        box->setObjectName(QStringLiteral("workflow-suggestion-notice-") + notice.groupId);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 10, 10);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        MvTextStyle titleStyle = MvText::body(palette.text, 500);
        titleStyle.size = 13;
        texts->addWidget(suggestionTextLine(suggestionGroupOrDefault(notice.groupTitle), titleStyle, box, 1));
        texts->addWidget(suggestionTextLine(suggestionNoticeDetail(notice.count), MvText::small(palette.textSecondary), box, 1));
        row->addLayout(texts, 1);
        MvButton *dismiss = suggestionButton(WorkflowSuggestionTexts::tr("Dismiss"), MvButtonVariant::ghost, MvButtonSize::sm,
                                   QStringLiteral("workflow-suggestion-notice-dismiss-") + notice.groupId);
        // The handler keeps its own copy of the notice and a guarded pointer, so it needs nothing
        // from this row, which a rebuild may replace while the dismissal is still running.
        const QPointer<WorkflowSuggestionsController> suggestions(m_suggestions);
        dismiss->setOnPressed([suggestions, notice] {
            if (suggestions)
                detach(suggestions->dismiss(notice));
        });
        row->addWidget(dismiss, 0, Qt::AlignVCenter);
        MvButton *review = suggestionButton(WorkflowSuggestionTexts::tr("Review"), MvButtonVariant::primary, MvButtonSize::sm,
                                  QStringLiteral("workflow-suggestion-notice-review-") + notice.groupId);
        const QString groupId = notice.groupId;
        review->setOnPressed([this, groupId] { pop(groupId); });
        row->addWidget(review, 0, Qt::AlignVCenter);
        return box;
    }

    QPointer<ZidurezController> m_controller;
    QPointer<WorkflowSuggestionsController> m_suggestions;
    QWidget *m_body = nullptr;
};

// _command() wraps its result in std::optional, which cannot hold void, so this turns the
// configure call into one that yields true; a failure leaves as an exception. The parameters are
// taken by value because the coroutine has to own them across the wait.
QCoro::Task<bool> suggestionConfigured(std::shared_ptr<WorkflowSuggestionsRepository> repository, QString groupId, bool enabled) {
    QCoro::Task<void> post = repository->configure(groupId, enabled);
    co_await std::move(post);
    co_return true;
}

} // namespace

// ---- the button ----------------------------------------------------------------------------------

WorkflowSuggestionsButton::WorkflowSuggestionsButton(ZidurezController *controller, bool compact,
                                                     std::shared_ptr<PrefsFolder> folder, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_compact(compact) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    std::shared_ptr<WorkflowSuggestionsRepository> repository =
        controller ? controller->workflowSuggestionsRepository() : nullptr;
    // Without a repository or a signed-in user the button stays hidden: no suggestions controller,
    // timer or listener is made, and the other methods have to allow for that.
    if (!repository || !controller->user()) {
        hide();
        return;
    }
    if (!folder)
        folder = std::make_shared<AppPrefsFolder>();
    m_suggestions = new WorkflowSuggestionsController(std::move(repository), controller->user()->id(),
                                                      std::move(folder), this);
    connect(m_suggestions, &WorkflowSuggestionsController::changed, this, [this] { rebuild(); });
    m_button = new MvButton(QString(), this);
    m_button->setObjectName(QStringLiteral("workflow-suggestions"));
    m_button->setSize(MvButtonSize::sm);
    m_button->setIcon(kSuggestionsIconGlyph);
    // The dialog flow goes on long after the press, so it gets guarded pointers to this button and
    // the suggestions controller.
    m_button->setOnPressed([this] {
        detach(showWorkflowSuggestions(QPointer<QWidget>(this), m_controller,
                                       QPointer<WorkflowSuggestionsController>(m_suggestions)));
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // Started only now that the connection and the button exist. A QCoro task runs at once up to
    // its first wait, so a change signalled that early already reaches rebuild(), which uses
    // m_button.
    detach(m_suggestions->refresh());
    const QPointer<WorkflowSuggestionsController> suggestions(m_suggestions);
    m_periodic = controller->clock().periodic(refreshInterval, [suggestions] {
        if (suggestions)
            detach(suggestions->refresh());
    });
    // The listener captures a bare `this`, so the destructor has to remove it again by the id kept
    // here.
    m_listener = controller->addRealtimeListener([this](const ApiEvent &event) { onEvent(event); });
    rebuild();
}

// The controller can outlive the button, so whatever calls back into this widget is taken down by
// hand: the timers first, then the listener, where a negative id means that none was registered.
// The suggestions controller is disposed here, ahead of its deletion as a child of this widget.
WorkflowSuggestionsButton::~WorkflowSuggestionsButton() {
    m_periodic.reset();
    m_eventTimer.reset();
    if (m_controller && m_listener >= 0)
        m_controller->removeRealtimeListener(m_listener);
    if (m_suggestions)
        m_suggestions->dispose();
}

// Only these two events can change the suggestions shown. The refresh waits for eventDelay, and a
// further event within that time puts a new handle in m_eventTimer in place of the waiting one.
void WorkflowSuggestionsButton::onEvent(const ApiEvent &event) {
    if (event.event != u"suggestions:updated" && event.event != u"share:updated")
        return;
    if (!m_controller || !m_suggestions)
        return;
    const QPointer<WorkflowSuggestionsController> suggestions(m_suggestions);
    m_eventTimer = m_controller->clock().singleShot(eventDelay, [suggestions] {
        if (suggestions)
            detach(suggestions->refresh());
    });
}

void WorkflowSuggestionsButton::setCompact(bool compact) {
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

// Brings the button in line with the suggestions controller: hidden while there is none or it
// reports itself unavailable, otherwise labelled with the number of notices. Two notices give "2
// suggested workflows" in the soft variant; none gives the plain label in the secondary one.
void WorkflowSuggestionsButton::rebuild() {
    const bool shown = m_suggestions && !m_suggestions->unavailable();
    if (!shown) {
        hide();
        // sizeHint() depends on whether the button is hidden, so the surrounding layout has to be
        // told to ask for it again.
        updateGeometry();
        return;
    }
    const int count = static_cast<int>(m_suggestions->notices().size());
    const QString label = suggestionButtonLabel(count);
    m_button->setLabel(label);
    m_button->setVariant(count == 0 ? MvButtonVariant::secondary : MvButtonVariant::soft);
    m_button->setToolTip(m_compact ? label : QString());
    show();
    updateGeometry();
}

QSize WorkflowSuggestionsButton::sizeHint() const {
    // A hidden button asks for no room. The test is isHidden() and not !isVisible(), because a
    // button already shown under a parent that is not yet on screen is not visible but still needs
    // its size.
    if (isHidden() || !m_button)
        return QSize(0, 0);
    return m_button->sizeHint();
}

// Runs the list dialog and then the dialog of the chosen group. The pointers are guarded copies
// because each wait lasts as long as a dialog is open, and the button or the controller may be
// destroyed meanwhile.
QCoro::Task<> showWorkflowSuggestions(QPointer<QWidget> context, QPointer<ZidurezController> controller,
                                      QPointer<WorkflowSuggestionsController> suggestions) {
    if (!context || !controller || !suggestions)
        co_return;
    // Not awaited: the list opens at once with what is known and rebuilds itself when the
    // suggestions controller reports a change.
    detach(suggestions->refresh());
    const MvDialogRoute::Builder list = [controller, suggestions](MvDialogRoute &) -> QWidget * {
        return new WorkflowSuggestionsListDialog(controller, suggestions);
    };
    QCoro::Task<std::optional<QString>> chosen = showMvDialog<QString>(context, list);
    const std::optional<QString> groupId = co_await std::move(chosen);
    // Leaving the list without a choice gives nullopt and ends the flow. The suggestions
    // controller is not checked again, since the group dialog tests for a null one wherever it
    // uses it.
    if (!groupId || groupId->isEmpty() || !context || !controller)
        co_return;
    const QString group = *groupId;
    const MvDialogRoute::Builder dialog = [controller, group, suggestions](MvDialogRoute &) -> QWidget * {
        return new WorkflowSuggestionDialog(controller, group, suggestions);
    };
    QCoro::Task<std::optional<bool>> shown = showMvDialog<bool>(context, dialog);
    co_await std::move(shown);
}

// ---- the dialog ----------------------------------------------------------------------------------

WorkflowSuggestionDialog::WorkflowSuggestionDialog(ZidurezController *controller, QString groupId,
                                                   WorkflowSuggestionsController *suggestions, QWidget *parent)
    : MvDialog(WorkflowSuggestionTexts::tr("Suggested workflows"), parent), m_controller(controller),
      m_groupId(std::move(groupId)), m_suggestions(suggestions) {
    setObjectName(QStringLiteral("workflow-suggestion-dialog"));
    setIcon(kSuggestionsIconGlyph);
    setTone(MvTone::violet);
    setMaxWidth(560);
    m_repository = controller ? controller->workflowSuggestionsRepository() : nullptr;
    // The dialog opens on the signed-in user's own order; whoever may manage the group can switch
    // to another member afterwards.
    m_recipient = _me();
    m_content = new QWidget;
    setBody(m_content);
    // The titles of groups and preview entries, and whether Apply is enabled, are read from the
    // controller, so its changes call for a redraw.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(); });
    // Draws the first content even without a repository, in which case load() returns before it
    // draws anything.
    rebuild();
    detach(load());
}

WorkflowSuggestionDialog::~WorkflowSuggestionDialog() { m_closed = true; }

// Empty when nobody is signed in; load() then passes no recipient.
QString WorkflowSuggestionDialog::_me() const {
    return m_controller && m_controller->user() ? m_controller->user()->id() : QString();
}

// The flag is set before the pop, so a load or command that is still waiting finds the dialog
// closed and leaves it alone even while the object still exists. rebuild() stops on it too.
void WorkflowSuggestionDialog::close() {
    m_closed = true;
    if (MvDialogRoute *route = MvDialogRoute::of(this))
        route->pop();
}

// The mode strings are also what preview() hands to the repository. The last text serves "missing"
// and any string not named here.
QString WorkflowSuggestionDialog::_modeLabel(const QString &mode) {
    if (mode == u"group-slots")
        return WorkflowSuggestionTexts::tr("Keep the group's slots");
    if (mode == u"top")
        return WorkflowSuggestionTexts::tr("Move the sequence to the top");
    return WorkflowSuggestionTexts::tr("Only add new ones");
}

// Tests the same strings in the same order as _modeLabel(), with the same fallback, so a label and
// the hint under it speak of the same mode. A new mode needs a branch in both.
QString WorkflowSuggestionDialog::_modeHint(const QString &mode) {
    if (mode == u"group-slots")
        return WorkflowSuggestionTexts::tr(
            "Order the suggested tasks in their slots; add new ones after the group's last task.");
    if (mode == u"top")
        return WorkflowSuggestionTexts::tr("Move these tasks up together, keeping the relative order of the rest.");
    return WorkflowSuggestionTexts::tr("Add them at the end without moving anything you already have.");
}

// Finds the title of a preview entry, which is drawn from a type and an id alone. An id that is
// not found gets the plain name of its type, so the preview keeps its line and its numbering.
QString WorkflowSuggestionDialog::_title(const QString &type, const QString &itemId) const {
    if (type == u"task") {
        if (m_controller) {
            for (const TaskItem &task : m_controller->tasks()) {
                if (task.id() == itemId)
                    return task.title();
            }
        }
        // Second source, for a task that the local workspace does not hold but the suggestion
        // does.
        if (m_suggestion) {
            for (const WorkflowSuggestionTask &task : m_suggestion->tasks) {
                if (task.id == itemId)
                    return task.title;
            }
        }
        return WorkflowSuggestionTexts::tr("Task");
    }
    if (type == u"document") {
        if (m_controller) {
            for (const TaskDocument &document : m_controller->documents()) {
                if (document.id() == itemId)
                    return document.title();
            }
        }
        return WorkflowSuggestionTexts::tr("Document");
    }
    if (type == u"group") {
        if (m_controller) {
            for (const TaskGroup &group : m_controller->groups()) {
                if (group.id() == itemId)
                    return group.title();
            }
        }
        return WorkflowSuggestionTexts::tr("Group");
    }
    // Reached by each type not handled above, so an unknown one is looked up among the sprints and
    // ends as "Sprint".
    if (m_controller) {
        for (const Sprint &sprint : m_controller->sprints()) {
            if (sprint.id() == itemId)
                return sprint.name();
        }
    }
    return WorkflowSuggestionTexts::tr("Sprint");
}

// Reads the suggestion for the current group and person. Replies may come out of order, so each
// call takes a number and only the newest may change the dialog: if call 1 is still waiting when a
// change of person starts call 2, the reply to 1 finds that 1 is not 2 and is dropped.
QCoro::Task<> WorkflowSuggestionDialog::load() {
    if (!m_repository)
        co_return;
    const qint64 generation = ++m_loadGeneration;
    m_error.reset();
    rebuild();
    const QPointer<WorkflowSuggestionDialog> self(this);
    // This copy keeps the repository alive through the wait even if the dialog is destroyed.
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    std::optional<WorkflowSuggestion> loaded;
    bool cleared = false;
    std::optional<QString> message;
    try {
        const std::optional<QString> recipient = m_recipient.isEmpty() ? std::nullopt : std::optional(m_recipient);
        QCoro::Task<WorkflowSuggestion> read = repository->load(m_groupId, recipient);
        loaded = co_await std::move(read);
    } catch (const ZidurezException &e) {
        // Forbidden or not found means that this suggestion may no longer be shown, so it is taken
        // down. After other failures the last loaded one stays on screen under the message.
        cleared = e.status() == 403 || e.status() == 404;
        message = e.message();
    } catch (...) {
        message = WorkflowSuggestionTexts::tr("Couldn't load the suggestion.");
    }
    // `self` has to be tested first: the members behind the other two conditions may not be read
    // once the dialog is gone.
    if (!self || m_closed || generation != m_loadGeneration)
        co_return;
    if (loaded)
        m_suggestion = loaded;
    if (cleared)
        m_suggestion.reset();
    m_error = message;
    rebuild();
}

// Runs one server command with the dialog locked, and gives nullopt when another is running, there
// is no repository, or the command fails. `run` is taken by value so that the closure and its
// captures live in this coroutine's frame until the command ends. A result is returned even if the
// dialog has closed meanwhile, so callers check for that themselves.
template <typename T>
QCoro::Task<std::optional<T>> WorkflowSuggestionDialog::_command(std::function<QCoro::Task<T>()> run) {
    if (!m_repository || m_busy)
        co_return std::nullopt;
    const QPointer<WorkflowSuggestionDialog> self(this);
    m_busy = true;
    m_error.reset();
    // Drawn with m_busy set, so the controls that start a command are disabled before the request
    // goes out.
    rebuild();
    std::optional<T> result;
    bool conflict = false;
    std::optional<QString> message;
    try {
        QCoro::Task<T> step = run();
        result = co_await std::move(step);
    } catch (const ZidurezException &e) {
        // A catch handler may not contain co_await, so a conflict is only noted here and the
        // reload follows after the try block.
        if (e.status() == 409)
            conflict = true;
        else
            message = e.message();
    } catch (...) {
        message = WorkflowSuggestionTexts::tr("Couldn't save.");
    }
    if (self && !m_closed) {
        if (conflict) {
            // The suggestion or the Flow changed on the server: show the current one again.
            m_preview.reset();
            // m_busy stays set during the reload, so no other command can start from the outdated
            // suggestion. If the reload fails, load() leaves its own message in m_error.
            QCoro::Task<> reload = load();
            co_await std::move(reload);
        } else if (message) {
            m_error = message;
        }
    }
    // Checked again because the reload above also waits, and the dialog may close during it.
    if (self && !m_closed) {
        m_busy = false;
        rebuild();
    }
    co_return result;
}

QCoro::Task<> WorkflowSuggestionDialog::_preview() {
    if (!m_suggestion)
        co_return;
    const QPointer<WorkflowSuggestionDialog> self(this);
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    // The request gets its own copies, because m_suggestion can be replaced by a load() that
    // finishes while the command waits.
    const WorkflowSuggestion suggestion = *m_suggestion;
    const QString mode = m_mode;
    QCoro::Task<std::optional<WorkflowSuggestionPreview>> command = _command<WorkflowSuggestionPreview>(
        [repository, suggestion, mode] { return repository->preview(suggestion, mode); });
    const std::optional<WorkflowSuggestionPreview> preview = co_await std::move(command);
    // Nothing more to do without a preview: _command() has already set the message, or reloaded
    // after a conflict.
    if (!self || m_closed || !preview)
        co_return;
    m_preview = preview;
    rebuild();
}

// Sends the preview that the user has seen and then puts the returned items into the local Flow.
// On a conflict _command() drops the preview, so the Preview button takes the place of Apply and
// the user looks at the new order first.
QCoro::Task<> WorkflowSuggestionDialog::_apply() {
    if (!m_preview)
        co_return;
    const QPointer<WorkflowSuggestionDialog> self(this);
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    const WorkflowSuggestionPreview preview = *m_preview;
    const QString groupId = m_groupId;
    QCoro::Task<std::optional<QList<Json>>> command =
        _command<QList<Json>>([repository, groupId, preview] { return repository->apply(groupId, preview); });
    const std::optional<QList<Json>> items = co_await std::move(command);
    if (!self || m_closed || !items || !m_controller)
        co_return;
    // Held apart from the dialog, so that the group is still marked as applied, or the workspace
    // refreshed, if the dialog goes away during the wait below.
    const QPointer<ZidurezController> controller = m_controller;
    const QPointer<WorkflowSuggestionsController> suggestions = m_suggestions;
    Json list = Json::array();
    // An entry that names no Flow item cannot be put into the local Flow, though the server has
    // already applied the order.
    bool taken = true;
    // fromJson() is called only for its exception; the list gets the JSON as it came. One bad
    // entry refuses the whole list: with five items of which one cannot be read, none is put into
    // the local Flow.
    for (const Json &item : *items) {
        try {
            WorkflowRef::fromJson(item);
        } catch (const std::exception &) {
            taken = false;
        }
        list.push_back(item);
    }
    if (taken) {
        try {
            QCoro::Task<> apply = controller->applyServerWorkflowItems(list);
            co_await std::move(apply);
        } catch (const std::exception &) {
            taken = false;
        }
    }
    if (!taken) {
        // The server applied the order but this device could not take it: say so and load the
        // whole workspace, so the Flow shows the server's order.
        if (self && !m_closed) {
            m_error = WorkflowSuggestionTexts::tr("Couldn't save.");
            rebuild();
        }
        if (controller)
            detach(controller->refresh());
        co_return;
    }
    if (suggestions)
        suggestions->markApplied(groupId);
    if (!self || m_closed)
        co_return;
    MvToastOptions toast;
    toast.icon = kSuggestionAppliedGlyph;
    toast.tone = MvTone::neutral;
    // Shown before close(), while the dialog is still on its route and can serve as the toast's
    // context.
    MvToast::show(this, WorkflowSuggestionTexts::tr("Suggested workflow applied to your workflow."), toast);
    close();
}

// Takes positions of rows as drawn, not places in the id list. A pair outside the rows is ignored,
// such as the first row moved up, where `to` is -1.
QCoro::Task<> WorkflowSuggestionDialog::_move(int from, int to) {
    if (!m_suggestion)
        co_return;
    const WorkflowSuggestion suggestion = *m_suggestion;
    const qsizetype rows = suggestion.tasks.size();
    if (from == to || from < 0 || from >= rows || to < 0 || to >= rows || to >= suggestion.taskIds.size())
        co_return;
    // The rows and the id list are read apart from the server's reply, so a row's position need not
    // be its place in the ids: the pressed task moves to its neighbour's place, by id.
    const qsizetype fromAt = suggestion.taskIds.indexOf(suggestion.tasks.at(from).id);
    const qsizetype toAt = suggestion.taskIds.indexOf(suggestion.tasks.at(to).id);
    if (fromAt < 0 || toAt < 0)
        co_return;
    // With rows A, B, C and ids A, X, B, C, moving B up comes in as row 1 to row 0. By id that is
    // place 2 to place 0, which gives B, A, X, C.
    QStringList order = suggestion.taskIds;
    order.move(fromAt, toAt);
    const QPointer<WorkflowSuggestionDialog> self(this);
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    QCoro::Task<std::optional<WorkflowSuggestion>> command = _command<WorkflowSuggestion>(
        [repository, suggestion, order] { return repository->reorder(suggestion, order); });
    const std::optional<WorkflowSuggestion> updated = co_await std::move(command);
    if (!self || m_closed || !updated)
        co_return;
    // The rows are drawn from the server's reply, not from the order sent. The preview was made
    // from the old order, so it has to go.
    m_suggestion = updated;
    m_preview.reset();
    rebuild();
}

// While the command runs and after it fails, rebuild() draws the checkbox from
// m_suggestion->enabled, so it shows the stored setting and not the click. Only the reload after a
// success brings in the new value.
QCoro::Task<> WorkflowSuggestionDialog::_configure(bool enabled) {
    const QPointer<WorkflowSuggestionDialog> self(this);
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    const QString groupId = m_groupId;
    QCoro::Task<std::optional<bool>> command =
        _command<bool>([repository, groupId, enabled] { return suggestionConfigured(repository, groupId, enabled); });
    const std::optional<bool> done = co_await std::move(command);
    if (!self || m_closed || !done)
        co_return;
    m_preview.reset();
    QCoro::Task<> reload = load();
    co_await std::move(reload);
    // The notices are kept by a separate controller, so they have to be read again as well. `self`
    // is tested because the wait above may have outlasted the dialog, and m_suggestions is its
    // member.
    if (self && m_suggestions)
        detach(m_suggestions->refresh());
}

// Builds the notice from the loaded suggestion, so it can be dismissed however the dialog was
// reached. Closes once the dismissal is done, or at once when there is no suggestion or no
// suggestions controller.
QCoro::Task<> WorkflowSuggestionDialog::_dismiss() {
    const QPointer<WorkflowSuggestionDialog> self(this);
    if (m_suggestion && m_suggestions) {
        WorkflowSuggestionNotice notice;
        notice.groupId = m_suggestion->groupId;
        notice.groupTitle = m_suggestion->groupTitle;
        notice.revision = m_suggestion->revision;
        notice.count = m_suggestion->taskIds.size();
        QCoro::Task<> dismiss = m_suggestions->dismiss(notice);
        co_await std::move(dismiss);
    }
    if (self && !m_closed)
        close();
}

// A preview holds for the mode it was made with, so changing the mode drops it and the user has to
// ask for a new one. Ignored while a command runs.
void WorkflowSuggestionDialog::setMode(const QString &mode) {
    if (m_busy)
        return;
    m_mode = mode;
    m_preview.reset();
    rebuild();
}

void WorkflowSuggestionDialog::setRecipient(const QString &recipient) {
    if (m_busy)
        return;
    m_recipient = recipient;
    m_preview.reset();
    // Dropped before the redraw, so the loading text appears and the previous person's tasks do
    // not stand under the new name. load() takes a new number, which also shuts out a reply still
    // due for the previous person.
    m_suggestion.reset();
    rebuild();
    detach(load());
}

// Builds the row of one task, numbered from 1. The arrows hold the row positions of this build,
// which stay right because rebuild() makes new rows with new handlers whenever the order changes.
QWidget *WorkflowSuggestionDialog::taskRow(const WorkflowSuggestionTask &task, int index, int count, bool reorderable) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *box = new SuggestionLinedBox(m_content);
    box->setObjectName(QStringLiteral("workflow-suggestion-task-") + task.id);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    MvTextLabel *position = suggestionTextLine(QString::number(index + 1), MvText::small(palette.textFaint), box, 1);
    position->setFixedWidth(22);
    row->addWidget(position, 0, Qt::AlignVCenter);
    MvTextStyle titleStyle = MvText::body(palette.text);
    titleStyle.size = 13.5;
    row->addWidget(suggestionTextLine(task.title.isEmpty() ? WorkflowSuggestionTexts::tr("Task") : task.title, titleStyle, box, 2), 1,
                   Qt::AlignVCenter);
    if (reorderable) {
        const QPointer<WorkflowSuggestionDialog> self(this);
        // Captures by reference are fine for this helper, as it is called only before taskRow()
        // returns. The press handler inside it runs later and therefore copies what it needs.
        const auto arrow = [&](MvGlyph glyph, const QString &name, const QString &tip, int target, bool enabled) {
            auto *b = new MvIconButton(glyph, box);
            b->setObjectName(name);
            b->setIconSize(16);
            b->setTooltip(tip);
            b->setActionEnabled(enabled);
            b->setOnPressed([self, index, target] {
                if (self)
                    detach(self->_move(index, target));
            });
            row->addWidget(b, 0, Qt::AlignVCenter);
        };
        // The ends of the list have one arrow disabled: with three rows, index 0 cannot go up and
        // index 2 cannot go down. While a command runs both are disabled in each row.
        arrow(kSuggestionUpGlyph, QStringLiteral("workflow-suggestion-up-") + task.id,
              WorkflowSuggestionTexts::tr("Move %1 up").arg(task.title), index - 1, !m_busy && index > 0);
        arrow(kSuggestionDownGlyph, QStringLiteral("workflow-suggestion-down-") + task.id,
              WorkflowSuggestionTexts::tr("Move %1 down").arg(task.title), index + 1, !m_busy && index < count - 1);
    }
    return box;
}

// Turns the members into widgets: title, content and action buttons. Nothing is updated piecemeal,
// so code that changes m_suggestion, m_preview, m_error, m_mode or m_busy has to call this
// afterwards. It may be called from a handler of a widget it replaces, because suggestionRetire()
// puts off the deletion.
void WorkflowSuggestionDialog::rebuild() {
    if (m_closed || !m_content)
        return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QString groupTitle;
    if (m_suggestion) {
        groupTitle = m_suggestion->groupTitle;
    } else if (m_controller) {
        for (const TaskGroup &group : m_controller->groups()) {
            if (group.id() == m_groupId)
                groupTitle = group.title();
        }
    }
    // The title label sits directly under the dialog, outside m_content, so it is not remade and
    // only gets a new text.
    if (auto *title = findChild<QLabel *>(QStringLiteral("mv-dialog-title"), Qt::FindDirectChildrenOnly))
        title->setText(groupTitle.isEmpty() ? WorkflowSuggestionTexts::tr("Suggested workflows")
                                            : WorkflowSuggestionTexts::tr("Suggested workflows · %1").arg(groupTitle));

    suggestionRetire(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(suggestionTextLine(suggestionIntroText(), MvText::small(palette.textSecondary), m_content));

    // Reordering is for whoever may manage the group and works on any person's order. Previewing
    // and applying touch the user's own Flow, so `ready` also asks that the person shown is the
    // user. Both need the group's suggestions to be enabled.
    const bool mine = m_recipient == _me();
    const bool enabled = m_suggestion && m_suggestion->enabled;
    const bool reorderable = m_suggestion && m_suggestion->canManage && enabled;
    const bool ready = m_suggestion && mine && enabled && !m_suggestion->tasks.isEmpty();

    // Stands above the suggestion and does not replace it, since after most failures the last
    // loaded one is still there to work with.
    if (m_error) {
        auto *line = new QWidget(m_content);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        MvTextLabel *message = suggestionTextLine(*m_error, MvText::small(QColor::fromRgba(kSuggestionDanger)), line);
        message->setObjectName(QStringLiteral("workflow-suggestion-error"));
        row->addWidget(message, 1);
        MvButton *reload = suggestionButton(WorkflowSuggestionTexts::tr("Reload"), MvButtonVariant::ghost, MvButtonSize::sm,
                                  QStringLiteral("workflow-suggestion-reload"));
        reload->setActionEnabled(!m_busy);
        const QPointer<WorkflowSuggestionDialog> self(this);
        reload->setOnPressed([self] {
            if (self)
                detach(self->load());
        });
        row->addWidget(reload, 0, Qt::AlignVCenter);
        column->addWidget(line);
    }
    // Shows, for example, after a change of person, when setRecipient() has dropped the
    // suggestion. With an error the line above takes this place.
    if (!m_suggestion && !m_error) {
        MvTextLabel *loading = suggestionTextLine(WorkflowSuggestionTexts::tr("Loading…"), MvText::small(palette.textSecondary), m_content);
        loading->setObjectName(QStringLiteral("workflow-suggestion-loading"));
        column->addWidget(loading);
    }
    if (m_suggestion) {
        const WorkflowSuggestion &s = *m_suggestion;
        const QPointer<WorkflowSuggestionDialog> self(this);
        if (s.canConfigure) {
            auto *check = new MvCheckbox(s.enabled, m_content);
            check->setObjectName(QStringLiteral("workflow-suggestion-enabled"));
            check->setText(WorkflowSuggestionTexts::tr("Enable suggestions for the group"));
            check->setActionEnabled(!m_busy);
            check->setOnChanged([self](bool value) {
                if (self)
                    detach(self->_configure(value));
            });
            column->addWidget(check);
        }
        if (!s.enabled) {
            MvTextLabel *off = suggestionTextLine(WorkflowSuggestionTexts::tr("Disabled by the owner."), MvText::small(palette.textSecondary),
                                        m_content);
            off->setObjectName(QStringLiteral("workflow-suggestion-disabled"));
            column->addWidget(off);
        }
        // With a single member there is nobody to switch to. A member is listed by name, without
        // one by email, and without either by id.
        if (s.canManage && s.members.size() > 1) {
            QList<MvMenuItem> people;
            for (const WorkflowSuggestionMember &member : s.members) {
                const QString name = !member.name.isEmpty() ? member.name : !member.email.isEmpty() ? member.email : member.id;
                people << MvMenuItem::of(member.id, name);
            }
            auto *select = new MvSelect(people, m_content);
            select->setObjectName(QStringLiteral("workflow-suggestion-recipient"));
            select->setLabel(WorkflowSuggestionTexts::tr("Person"));
            select->setValue(QVariant(m_recipient));
            select->setEnabledField(!m_busy);
            select->setOnChangedTo<QString>([self](const QString &recipient) {
                if (self)
                    self->setRecipient(recipient);
            });
            column->addWidget(select);
        }
        // The saving text stands for whichever command holds m_busy, a preview included.
        MvTextLabel *status = suggestionTextLine(m_busy ? WorkflowSuggestionTexts::tr("Saving…") : suggestionTaskCount(s.tasks.size()),
                                       MvText::small(palette.textSecondary), m_content, 1);
        status->setObjectName(QStringLiteral("workflow-suggestion-status"));
        column->addWidget(status);
        const int count = static_cast<int>(s.tasks.size());
        for (int i = 0; i < count; ++i)
            column->addWidget(taskRow(s.tasks.at(i), i, count, reorderable));
        if (s.tasks.isEmpty()) {
            MvTextLabel *none = suggestionTextLine(WorkflowSuggestionTexts::tr("No active tasks assigned in this group."),
                                         MvText::small(palette.textSecondary), m_content);
            none->setObjectName(QStringLiteral("workflow-suggestion-no-tasks"));
            column->addWidget(none);
        }
        if (ready) {
            QList<MvMenuItem> modes;
            for (const QString &mode : {QStringLiteral("missing"), QStringLiteral("group-slots"), QStringLiteral("top")})
                modes << MvMenuItem::of(mode, _modeLabel(mode));
            auto *select = new MvSelect(modes, m_content);
            select->setObjectName(QStringLiteral("workflow-suggestion-mode"));
            select->setLabel(WorkflowSuggestionTexts::tr("How to integrate it"));
            select->setValue(QVariant(m_mode));
            select->setEnabledField(!m_busy);
            select->setOnChangedTo<QString>([self](const QString &mode) {
                if (self)
                    self->setMode(mode);
            });
            column->addWidget(select);
            column->addWidget(suggestionTextLine(_modeHint(m_mode), MvText::small(palette.textFaint), m_content));
            if (m_preview) {
                column->addWidget(
                    suggestionTextLine(WorkflowSuggestionTexts::tr("This is how your workflow will look"), MvText::label(palette.text), m_content));
                // Made without a parent because setWidget() below gives it to the scroll area.
                auto *lines = new QWidget;
                auto *linesLayout = new QVBoxLayout(lines);
                linesLayout->setContentsMargins(0, 0, 0, 0);
                linesLayout->setSpacing(2);
                const QSet<QString> suggested(s.taskIds.cbegin(), s.taskIds.cend());
                int n = 1;
                for (const WorkflowRef &item : m_preview->items) {
                    // The type is compared as well as the id, so an entry of another type is not
                    // marked as a suggested task even if its id matches one.
                    const bool highlight = item.type() == u"task" && suggested.contains(item.itemId());
                    MvTextStyle style = MvText::small(highlight ? palette.accent : palette.textSecondary);
                    linesLayout->addWidget(
                        suggestionTextLine(QString::number(n++) + QStringLiteral(". ") + _title(item.type(), item.itemId()), style,
                                 lines, 1));
                }
                auto *scroll = new QScrollArea(m_content);
                scroll->setObjectName(QStringLiteral("workflow-suggestion-preview"));
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setWidgetResizable(true);
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->setWidget(lines);
                scroll->setMaximumHeight(240);
                scroll->setMinimumHeight(std::min(240, lines->sizeHint().height()));
                column->addWidget(scroll);
            }
        }
    }

    // Actions.
    for (const QPointer<QWidget> &action : std::as_const(m_actions)) {
        if (action)
            action->setObjectName(QString());
    }
    QList<QWidget *> actions;
    const QPointer<WorkflowSuggestionDialog> self(this);
    // Another person's suggestion gets no Dismiss button, whoever is looking at it.
    if (m_suggestion && mine && m_suggestion->pending()) {
        MvButton *dismiss = suggestionButton(WorkflowSuggestionTexts::tr("Dismiss"), MvButtonVariant::ghost, MvButtonSize::md,
                                   QStringLiteral("workflow-suggestion-dismiss"));
        dismiss->setActionEnabled(!m_busy);
        dismiss->setOnPressed([self] {
            if (self)
                detach(self->_dismiss());
        });
        actions << dismiss;
    }
    MvButton *closeButton = suggestionButton(WorkflowSuggestionTexts::tr("Close"), MvButtonVariant::secondary, MvButtonSize::md,
                                   QStringLiteral("workflow-suggestion-close"));
    // Close stays enabled while a command runs; m_closed then keeps the late result away from the
    // dialog.
    closeButton->setOnPressed([self] {
        if (self)
            self->close();
    });
    actions << closeButton;
    // Preview and Apply exclude each other through m_preview, so an order can be applied only
    // after it has been previewed. Whatever resets m_preview, such as a new mode or a move, brings
    // this button back.
    if (ready && !m_preview) {
        MvButton *preview = suggestionButton(WorkflowSuggestionTexts::tr("Preview my workflow"), MvButtonVariant::primary, MvButtonSize::md,
                                   QStringLiteral("workflow-suggestion-preview-button"));
        preview->setBusy(m_busy);
        preview->setActionEnabled(!m_busy);
        preview->setOnPressed([self] {
            if (self)
                detach(self->_preview());
        });
        actions << preview;
    }
    if (ready && m_preview) {
        MvButton *apply = suggestionButton(WorkflowSuggestionTexts::tr("Apply to my workflow"), MvButtonVariant::primary, MvButtonSize::md,
                                 QStringLiteral("workflow-suggestion-apply"));
        apply->setBusy(m_busy);
        // Whether the Flow may be changed can vary while the dialog is open; the controller's
        // changed signal leads to a rebuild, which asks again.
        apply->setActionEnabled(!m_busy && m_controller && m_controller->canMutateWorkflow());
        apply->setOnPressed([self] {
            if (self)
                detach(self->_apply());
        });
        actions << apply;
    }
    // Kept for the next rebuild, which clears the names of these buttons before it makes new ones.
    m_actions.clear();
    for (QWidget *action : actions)
        m_actions << action;
    setActions(actions);
    // Comes last, so that it works on the new content and the new actions together.
    refitDialog(this);
}

} // namespace zidurez
