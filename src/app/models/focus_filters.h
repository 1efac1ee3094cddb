#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zidurez {

// Which tasks of a focus board pass by assignment.
enum class FocusTaskScope { all, mine, unassigned, assigned };
// Which tasks pass by due date.
enum class FocusDateScope { all, dated, undated };
// Which tasks pass by membership of the user's Flow.
enum class FocusWorkflowScope { all, included, excluded };

// "FocusTaskScope.mine" and the like.
QString toString(FocusTaskScope scope);
QString toString(FocusDateScope scope);
QString toString(FocusWorkflowScope scope);

// The filter settings of the focus board of one group.
struct FocusFilters {
    FocusTaskScope taskScope = FocusTaskScope::all;
    FocusDateScope dateScope = FocusDateScope::all;
    FocusWorkflowScope workflowScope = FocusWorkflowScope::all;
    QStringList assigneeIds;
    QStringList tagIds;
    std::optional<QString> sprintId;
    QString query;
};

} // namespace zidurez
