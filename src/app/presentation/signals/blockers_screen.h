#pragma once

// The Blockers page of the workspace: every blocked task of every group in one list, narrowed by
// text, group, sprint, person and due date, in one collapsible card per group, each task with its
// reason and a button that removes the blocker (undone from the toast). The filters and the
// collapsed cards are kept by the controller, so they outlive the page.

#include "app/core/date_time.h"
#include "app/models/task_item.h"
#include "app/presentation/signals/blockers_sections.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/state/signals/blocker_filters.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zidurez {

class MvSelect;
class MvButton;
class MvTextController;
class MvTextField;
class MvTextLabel;
class WorkspaceFrame;
class ZidurezController;
class BlockerSectionCard;
class BlockerFilterBar;
class TaskContextMenuRegion;

class BlockersScreen : public ListPage {
    Q_OBJECT
public:
    BlockersScreen(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask,
                   std::function<void(const QString &)> onOpenGroup, std::function<DateTime()> now,
                   QWidget *parent = nullptr);
    ~BlockersScreen() override;

    // Builds the page again from the controller (also on every notification).
    void refresh();

    BlockerFilters filters() const;
    // The whole filter value handed to the controller.
    void setFilters(const BlockerFilters &filters);
    // Empties the search text and every filter.
    void clearFilters();
    // Removes the task's blocker and offers to undo it from the toast.
    QCoro::Task<> unblock(TaskItem task);
    // Whether the blocker of the task may be removed here now.
    bool canUnblock(const TaskItem &task) const;

    QString countText() const;
    const std::vector<BlockerSection> &sections() const { return m_sections; }
    // How many tiles were made since the page was created, a tile that took a changed task's texts in
    // place counted as made again (kept tiles are not counted again).
    int tilesMade() const { return m_tilesMade; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void setFixedTexts();
    void rebuildFilterBar(const BlockerFilters &filters, const std::vector<TaskItem> &blocked, const QString &userId);
    void rebuildEmpty(bool noneAtAll, const BlockerFilters &filters);
    void rebuildCards(const std::vector<BlockerSection> &sections, bool searching, const DateTime &now);
    // `dayKey` is `now`'s local day, worked out once for all the tiles of a refresh. `remade` is set
    // when the tile was made or took new content.
    QWidget *tileFor(const TaskItem &task, const DateTime &now, const QString &dayKey, bool *remade);

    QPointer<ZidurezController> m_controller;
    std::function<void(const TaskItem &)> m_onOpenTask;
    std::function<void(const QString &)> m_onOpenGroup;
    std::function<DateTime()> m_now;

    MvTextController *m_search = nullptr;
    MvTextLabel *m_count = nullptr;
    BlockerFilterBar *m_bar = nullptr;
    MvSelect *m_groupSelect = nullptr;
    MvSelect *m_sprintSelect = nullptr;
    MvSelect *m_personSelect = nullptr;
    MvSelect *m_dateSelect = nullptr;
    MvButton *m_clear = nullptr;
    MvTextLabel *m_title = nullptr;
    MvTextField *m_searchField = nullptr;
    MvTextLabel *m_tipText = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    QString m_emptySignature;
    QString m_filterBarSignature;
    QVBoxLayout *m_cardsLayout = nullptr;
    QWidget *m_tip = nullptr;
    QHash<QString, BlockerSectionCard *> m_cards;
    // What a tile shows besides its task.
    struct TileLook {
        std::optional<QString> sprintName;
        QString dayKey;
        bool canUnblock = false;
        bool busy = false;
        friend bool operator==(const TileLook &, const TileLook &) = default;
    };
    struct ShownTile {
        // Holds the task the tile shows.
        TaskContextMenuRegion *region = nullptr;
        // None after a palette or language change: colours and texts taken at making time are stale.
        std::optional<TileLook> look;
    };
    QHash<QString, ShownTile> m_tiles;
    QStringList m_cardOrder;
    std::vector<BlockerSection> m_sections;
    QString m_countText;
    int m_tilesMade = 0;
};

// The Blockers page of a workspace frame: tasks open as a click does, groups on their board.
QWidget *makeBlockersPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
