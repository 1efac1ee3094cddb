#pragma once

// The Archive page of the workspace: the completed tasks of every group by the day they were
// finished, and the archived groups by the status they were archived with, each searchable and
// narrowed by one filter; a task is reopened and a group restored from here. The list is made as
// it scrolls into view, and its rows and cards are kept by key between notifications.

#include "app/core/date_time.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/presentation/common/list_view_parts.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class MvPageHeader;
class MvSegmentedBase;
class MvSelect;
class MvTextController;
class WorkspaceFrame;
class ZidurezController;

// The day a task was finished: its completion time, else its last change, in local time; none
// when neither reads as a time.
std::optional<DateTime> archiveTaskDate(const TaskItem &task);
// The completed tasks ("completed" exactly), newest first; `groupId` "__none__" keeps those
// without a group; the query matches the title and description, ignoring case.
std::vector<TaskItem> archivedTasks(const std::vector<TaskItem> &tasks, const std::optional<QString> &groupId = std::nullopt,
                                    const QString &query = QString());
// The archived groups, newest first; `reason` keeps those archived with that final status.
std::vector<TaskGroup> archivedGroups(const std::vector<TaskGroup> &groups, const QString &query = QString(),
                                      const std::optional<QString> &reason = std::nullopt);
// The status a group was archived with ("completed" when none was recorded).
QString archiveFinalStatus(const TaskGroup &group);

class ArchiveScreen : public ListPage {
    Q_OBJECT
public:
    enum class Tab { tasks, groups };

    ArchiveScreen(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask,
                  std::function<void(const QString &)> onOpenGroup, QWidget *parent = nullptr);
    ~ArchiveScreen() override;

    void refresh();

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<QString> &groupFilter() const { return m_groupFilter; }
    void setGroupFilter(std::optional<QString> groupId);
    const std::optional<QString> &reasonFilter() const { return m_reasonFilter; }
    void setReasonFilter(std::optional<QString> reason);
    const QSet<QString> &busyIds() const { return m_busy; }

    QCoro::Task<> reopen(TaskItem task);
    QCoro::Task<> unarchive(TaskGroup group);

    // The keys of the sections shown, in order.
    QStringList sectionKeys() const { return m_shownSections; }
    // How many rows exist now, and how many were made since the page was created.
    int rowsBuilt() const { return int(m_rows.size()); }
    int rowsMade() const { return m_rowsMade; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Section {
        QString key;
        QString title;
        QString count;
        std::optional<MvGlyph> icon;
        std::optional<QColor> color;
        QStringList rowKeys;
    };
    void rebuildHeader(int allTasks, int allGroups, const std::vector<TaskItem> &archived);
    void rebuildList(const std::vector<Section> &sections);
    void rebuildEmpty(bool shown);
    QWidget *taskRow(const TaskItem &task, const QHash<QString, TaskGroup> &groups);
    QWidget *groupRow(const TaskGroup &group, int taskCount);
    QWidget *keepRow(const QString &key, const QString &signature, const std::function<QWidget *()> &make);
    void growBudget();
    bool narrow() const;

    QPointer<ZidurezController> m_controller;
    std::function<void(const TaskItem &)> m_onOpenTask;
    std::function<void(const QString &)> m_onOpenGroup;

    Tab m_tab = Tab::tasks;
    QString m_query;
    std::optional<QString> m_groupFilter;
    std::optional<QString> m_reasonFilter;
    QSet<QString> m_busy;

    MvPageHeader *m_header = nullptr;
    MvSegmentedBase *m_tabs = nullptr;
    MvTextController *m_search = nullptr;
    QWidget *m_searchField = nullptr;
    MvSelect *m_groupSelect = nullptr;
    MvSelect *m_reasonSelect = nullptr;
    QWidget *m_filterRow = nullptr;
    QVBoxLayout *m_sectionsLayout = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    QString m_emptySignature;
    QHash<QString, QWidget *> m_rows;
    QHash<QString, QString> m_rowSignatures;
    QHash<QString, QWidget *> m_sections;
    QHash<QString, QString> m_sectionSignatures;
    QHash<QString, QStringList> m_sectionRows;
    QStringList m_shownSections;
    int m_budget = 0;
    int m_rowsMade = 0;
    bool m_shownNarrow = false;
    int m_rowShape = -1;
    bool m_refreshing = false;
};

// The Archive page of a workspace frame: tasks open as a click does, groups on their board.
QWidget *makeArchivePage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
