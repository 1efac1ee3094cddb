#pragma once

#include "app/data/pending_operation.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class DraftedSelection;
class MvTextController;

// One row of a picker's list: a leading widget, a title, an optional second line and a mark when
// ticked. It never takes the focus, so typing in the picker's search box goes on while rows change.
class SelectionPickerRow : public QWidget {
    Q_OBJECT
public:
    // With `tickBox` the row shows a check box that is on while the row is ticked (rows that several
    // can be ticked in, such as people); otherwise a mark on the ticked row only.
    SelectionPickerRow(QWidget *leading, const QString &title, const QString &subtitle, bool ticked,
                       std::function<void()> onTap, QWidget *parent = nullptr, bool tickBox = false);
    QString title() const { return m_title; }
    bool ticked() const { return m_ticked; }
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    bool m_ticked;
    bool m_hovered = false;
    std::function<void()> m_onTap;
};

// What the tag and assignee pickers share: every change is stored as the draft and written at once
// under one busy flag; a pending write of the task (queued, in flight, awaiting review, or a refresh)
// makes the picker read-only and marks a reload for when it settles; the host hears through
// `onBusyChanged` while a change runs or one could not be stored.
class SelectionPicker : public QWidget {
    Q_OBJECT
public:
    ~SelectionPicker() override;

    ZidurezController *controller() const { return m_controller.data(); }
    const QString &taskId() const { return m_taskId; }
    MvTextController *search() const { return m_search; }
    MvRowStatus *status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool loaded() const { return m_loaded; }
    bool unsaved() const { return m_unsaved; }
    // A change that is neither written nor safely stored.
    bool unresolved() const { return m_unresolved; }
    bool reloadAfterPending() const { return m_reloadAfterPending; }

    // The first queued operation of the task, and whether any write of the task is pending.
    std::optional<PendingOperation> operation() const;
    bool pending() const;
    std::optional<TaskItem> task() const;
    // The line the operation's phase adds to the status; `conflict` names a conflict.
    std::optional<QString> phaseMessage(const QString &conflict) const;

    // The single way a choice reaches the task: stored as the draft, written, then loaded again.
    QCoro::Task<> select(QStringList ids);
    // Selects `shown` with `id` taken out when it is in, added when it is not.
    void toggleIn(QStringList shown, const QString &id);
    QCoro::Task<> discard();
    // Saves the held choice again when one is unsaved, else loads again.
    void retry();
    // "Retry" and "Discard changes" as the status slot offers them now.
    QList<MvRowStatusAction> recoveryActions(bool hasError) const;
    // Warning while the editor holds an error or the task's write is in conflict or denied.
    MvTone statusTone() const;

protected:
    SelectionPicker(ZidurezController *controller, QString taskId, std::function<void(bool)> onBusyChanged,
                    QWidget *parent);
    // Called by the subclass once its editor exists.
    void bindEditor(DraftedSelection *editor);
    DraftedSelection *selectionEditor() const { return m_editor; }

    // The right to change the choice as the picker sees it (the task listed and the right held).
    virtual bool _allowed() const = 0;
    // The editor's own permission (current, confirmed where it needs it, the right).
    virtual bool _editorAllows() const = 0;
    // Extra conditions of a change (the tag picker's `enabled`).
    virtual bool _mayChange() const { return true; }
    virtual void _refresh() = 0;

    // The status slot of the picker's row.
    MvRowStatus *_makeStatus(QWidget *parent, const QString &objectName, const QString &title);
    // Shows the editor's state in the status slot: the busy line, the tone, `message`, then the
    // picker's own `actions` before the recovery ones.
    void _refreshStatus(const QString &loadingLabel, const QString &savingLabel, std::optional<QString> message,
                        QList<MvRowStatusAction> actions = {});

    void _loadIfAllowed();
    QCoro::Task<> _load();
    void _tellBusy(bool busy);
    void _setBusy(bool busy) { m_busy = busy; }
    void _setLoaded(bool loaded) { m_loaded = loaded; }
    void _setUnresolved(bool unresolved) { m_unresolved = unresolved; }
    void _setReloadAfterPending(bool reload) { m_reloadAfterPending = reload; }

    MvRowStatus *m_status = nullptr;

private:
    void _changed();

    QPointer<ZidurezController> m_controller;
    QString m_taskId;
    std::function<void(bool)> m_onBusyChanged;
    MvTextController *m_search = nullptr;
    DraftedSelection *m_editor = nullptr;
    bool m_busy = false;
    bool m_loadStarted = false;
    bool m_reloadAfterPending = false;
    bool m_loaded = false;
    bool m_unresolved = false;
    bool m_unsaved = false;
    QMetaObject::Connection m_controllerListener;
};

} // namespace zidurez
