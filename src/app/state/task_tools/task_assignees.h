#pragma once

#include "app/models/focus_records.h"
#include "app/state/task_tools/drafted_selection.h"

#include <vector>

namespace zidurez {

// The assignees of one task being chosen: the people who may be assigned (read afresh from the
// server), the choice as a "task-assignees" draft, and the write of "assigneeUserIds".
class TaskAssigneesController : public DraftedSelection {
    Q_OBJECT
public:
    static constexpr int maxAssignees = 100;

    TaskAssigneesController(ZidurezController *controller, QString taskId, QObject *parent = nullptr);

    const std::vector<FocusAssignee> &candidates() const { return m_candidates; }
    bool canAssign() const { return _editable(); }

    // The people of a candidate reply; anything but a list of maps fails with a FormatError.
    static std::vector<FocusAssignee> readCandidates(const Json &data);

protected:
    bool _right(const TaskItem &task) const override;
    std::optional<int> _maxIds() const override { return maxAssignees; }
    QCoro::Task<> _fetch() override;
    QStringList _fetchedIds() const override;
    void _adoptFetched(const TaskItem &task) override;
    void _clearCandidates() override { m_candidates.clear(); }
    void _failed(Phase phase, const ZidurezException *error) override;
    QString _text(Text text) const override;

private:
    std::vector<FocusAssignee> m_candidates;
    std::vector<FocusAssignee> m_fetched;
};

} // namespace zidurez
