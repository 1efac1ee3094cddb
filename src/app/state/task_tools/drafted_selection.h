#pragma once

#include "app/core/json.h"
#include "app/models/task_item.h"
#include "app/state/task_tools/task_tool_holder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zidurez {

class ZidurezController;
class ZidurezException;

// The life of one task's list choice (its tags, its assignees): the user's choice is kept as a local
// entity form draft {"fields": {field: ids}, "base": {field: ids}} and written as a one-field task
// patch once a fresh candidate list still offers every chosen id. The holder is bound to the
// controller's session key at construction; after every wait it checks that it is still current and
// that the task was neither moved nor re-owned, and otherwise stops without a message.
class DraftedSelection : public TaskToolHolder {
    Q_OBJECT
public:
    const std::optional<QString> &taskOwner() const { return m_taskOwner; }
    const QStringList &selection() const { return m_selection; }
    const QStringList &base() const { return m_base; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &error() const { return m_error; }

    // Confirms the candidates and reads the draft; true when the holder is loaded.
    QCoro::Task<bool> load();
    // Replaces the choice and stores it as the draft.
    QCoro::Task<bool> saveDraft(QStringList ids);
    // Checks the choice against fresh candidates and writes it to the task.
    QCoro::Task<bool> save();
    // Drops the stored choice; the choice and its base become the task's own list.
    QCoro::Task<bool> discardDraft();

protected:
    enum class Phase { load, save };
    enum class Text { baseChanged, unavailable, writeFailed };

    DraftedSelection(ZidurezController *controller, QString taskId, QString kind, QString field);

    // The right this choice needs on the task (the controller's mirror answers for a task window).
    virtual bool _right(const TaskItem &task) const = 0;
    // Whether the user may change the choice now; by default current, the task found and the right.
    virtual bool _editable() const;
    // The most ids a choice may hold; none: no limit.
    virtual std::optional<int> _maxIds() const { return std::nullopt; }
    // Reads the candidates afresh into the subclass's fetched list; throws on failure.
    virtual QCoro::Task<> _fetch() = 0;
    virtual QStringList _fetchedIds() const = 0;
    // Takes over the fetched list as the shown candidates (after the checks of a load or a save).
    virtual void _adoptFetched(const TaskItem &task) = 0;
    // Drops the shown candidates (the right or the task went away).
    virtual void _clearCandidates() = 0;
    virtual void _beginLoad() {}
    // The last step of a successful load (recoveries); false ends the load unsuccessfully.
    virtual QCoro::Task<bool> _afterLoad();
    // Records a failure thrown during a load or a save; `error` is null for a failure without status.
    virtual void _failed(Phase phase, const ZidurezException *error) = 0;
    virtual QString _text(Text text) const = 0;

    const QStringList &_taskList(const TaskItem &task) const;
    bool _current() const { return current(); }
    std::optional<TaskItem> _task() const;
    void _notify() { notifyListeners(); }
    void _notifyIfCurrent();
    // A change of the controller that takes the task or the right away empties the choice.
    void controllerChanged() override;
    // Stores {field: fields} over {field: base}.
    QCoro::Task<bool> _storeDraft(QStringList fields, QStringList base);
    bool _demo() const;
    bool _hasGuardedClient() const;

    void _setError(std::optional<QString> error) { m_error = std::move(error); }
    void _setLoaded(bool loaded) { m_loaded = loaded; }
    void _setSaving(bool saving) { m_saving = saving; }
    void _setSelection(QStringList selection) { m_selection = std::move(selection); }

private:
    bool _sameScope(const std::optional<QString> &groupId, const std::optional<QString> &sprintId) const;
    void _endLoad();
    void _endSave(const Guard &g);
    // Hands a failure of a load or a save to `_failed` while the holder is current.
    void _recordFailure(Phase phase, std::exception_ptr error);

    QString m_kind;
    QString m_field;
    std::optional<QString> m_taskOwner;
    QStringList m_selection;
    QStringList m_base;
    bool m_loading = false;
    bool m_saving = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
};

// Ids that a choice may hold: non-empty, distinct and, with a limit, at most that many.
bool validChoice(const QStringList &ids, std::optional<int> maxIds);

} // namespace zidurez
