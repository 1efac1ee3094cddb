#pragma once

#include "app/models/focus_records.h"
#include "app/state/task_tools/drafted_selection.h"

#include <vector>

namespace zidurez {

// The tags of one task being chosen: the signed-in user's own tag catalog, confirmed for this task by
// a load, the choice as a "task-tags" draft, and tags created from the picker. A tag the server
// created for the task survives in the queue's receipts (or the demo's pending tag) until a load or
// the creation that made it puts it in the choice.
class TaskTagsController : public DraftedSelection {
    Q_OBJECT
public:
    TaskTagsController(ZidurezController *controller, QString taskId, QObject *parent = nullptr);

    const std::vector<FocusTag> &candidates() const { return m_candidates; }
    bool confirmed() const { return m_confirmed; }
    bool canEdit() const { return _editable(); }
    // A tag was created for this task and is not in its choice yet.
    bool hasConfirmedTagPending() const;

    // Creates a tag on the server (or in the demo) and adds it to the choice, not yet to the task.
    QCoro::Task<std::optional<FocusTag>> createTag(QString name, QString color);

    // The catalog as the server gives it: only the signed-in user's own tags.
    static std::vector<FocusTag> readCatalog(const Json &data, const QString &userId);

protected:
    bool _right(const TaskItem &task) const override;
    bool _editable() const override;
    QCoro::Task<> _fetch() override;
    QStringList _fetchedIds() const override;
    void _adoptFetched(const TaskItem &task) override;
    void _clearCandidates() override;
    void _beginLoad() override;
    QCoro::Task<bool> _afterLoad() override;
    void _failed(Phase phase, const ZidurezException *error) override;
    QString _text(Text text) const override;

private:
    // Adds `id` to the choice through the draft; false when the draft could not be stored.
    QCoro::Task<bool> _keepInDraft(QString id);
    // Puts a tag created earlier in the choice; false ends the load that recovers it.
    QCoro::Task<bool> _takeCreated(QString id);
    QCoro::Task<std::optional<FocusTag>> _createTag(QString name, QString color);

    std::vector<FocusTag> m_candidates;
    std::vector<FocusTag> m_fetched;
    bool m_confirmed = false;
};

} // namespace zidurez
