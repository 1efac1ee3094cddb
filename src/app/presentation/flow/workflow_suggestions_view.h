#pragma once

// The way into workflow suggestions: the button of the Flow view's header that counts the
// suggestion notices this account has not dismissed on this device and keeps them fresh, the list
// of notices where the user picks a group, and the suggestion dialog of one group.

#include "app/features/workflow_suggestions_repository.h"
#include "app/ui/mv_dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zidurez {

class MvButton;
class PrefsFolder;
class TimerHandle;
class WorkflowSuggestionsController;
class ZidurezController;
struct ApiEvent;

// Present only with a real server, in the main window and with a user signed in; otherwise it
// stays invisible for its whole life. Refreshes every 60 s and 800 ms after the last
// "suggestions:updated" or "share:updated" event.
class WorkflowSuggestionsButton : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration refreshInterval = std::chrono::seconds(60);
    static constexpr Duration eventDelay = std::chrono::milliseconds(800);

    // `folder`: where the dismissals file lives (the application-support folder when none).
    WorkflowSuggestionsButton(ZidurezController *controller, bool compact,
                              std::shared_ptr<PrefsFolder> folder = nullptr, QWidget *parent = nullptr);
    ~WorkflowSuggestionsButton() override;

    WorkflowSuggestionsController *suggestions() const { return m_suggestions; }
    MvButton *button() const { return m_button; }
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void rebuild();
    void onEvent(const ApiEvent &event);

    QPointer<ZidurezController> m_controller;
    bool m_compact;
    WorkflowSuggestionsController *m_suggestions = nullptr;
    MvButton *m_button = nullptr;
    int m_listener = -1;
    std::unique_ptr<TimerHandle> m_periodic;
    std::unique_ptr<TimerHandle> m_eventTimer;
};

// Shows the notices list and then, when a group was chosen and `context` still exists, the
// suggestion dialog of that group; completes once the last dialog has closed.
QCoro::Task<> showWorkflowSuggestions(QPointer<QWidget> context, QPointer<ZidurezController> controller,
                                      QPointer<WorkflowSuggestionsController> suggestions);

// The suggestion of one group for one member: reorder (managers), switch on or off (configurers),
// preview and apply to the user's own Flow, or dismiss.
class WorkflowSuggestionDialog : public MvDialog {
    Q_OBJECT
public:
    WorkflowSuggestionDialog(ZidurezController *controller, QString groupId,
                             WorkflowSuggestionsController *suggestions, QWidget *parent = nullptr);
    ~WorkflowSuggestionDialog() override;

    const std::optional<WorkflowSuggestion> &suggestion() const { return m_suggestion; }
    const std::optional<WorkflowSuggestionPreview> &preview() const { return m_preview; }
    const QString &recipient() const { return m_recipient; }
    const QString &mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<> load();
    QCoro::Task<> _preview();
    QCoro::Task<> _apply();
    // `from` and `to` are row positions; the row's task is found by id.
    QCoro::Task<> _move(int from, int to);
    QCoro::Task<> _configure(bool enabled);
    QCoro::Task<> _dismiss();
    void setMode(const QString &mode);
    void setRecipient(const QString &recipient);

    QString _title(const QString &type, const QString &itemId) const;
    static QString _modeLabel(const QString &mode);
    static QString _modeHint(const QString &mode);
    QString _me() const;

private:
    // Runs one write at a time: none while busy; a 409 drops the preview and loads again.
    template <typename T> QCoro::Task<std::optional<T>> _command(std::function<QCoro::Task<T>()> run);
    void close();
    void rebuild();
    QWidget *taskRow(const WorkflowSuggestionTask &task, int index, int count, bool reorderable);

    QPointer<ZidurezController> m_controller;
    QString m_groupId;
    QPointer<WorkflowSuggestionsController> m_suggestions;
    std::shared_ptr<WorkflowSuggestionsRepository> m_repository;
    std::optional<WorkflowSuggestion> m_suggestion;
    std::optional<WorkflowSuggestionPreview> m_preview;
    QString m_recipient;
    QString m_mode = QStringLiteral("missing");
    bool m_busy = false;
    std::optional<QString> m_error;
    qint64 m_loadGeneration = 0;
    bool m_closed = false;
    QWidget *m_content = nullptr;
    QList<QPointer<QWidget>> m_actions;
};

} // namespace zidurez
