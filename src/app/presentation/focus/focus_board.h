#pragma once

// The focus board of a group: top bar, sprint sidebar or drawer, header with progress, toolbar,
// notices, selection bar and the body as status columns side by side (scrolling sideways when they
// do not fit), one column at a time in compact windows, stacked as a list, or the calendar. Rebuilt
// whenever the controller notifies or the board's state changes; columns and cards are kept by key
// so scroll positions, focus and typing survive.

#include "app/models/focus_filters.h"
#include "app/models/task_item.h"
#include "app/presentation/focus/focus_board_host.h"
#include "app/presentation/focus/focus_model.h"
#include "app/state/shared_list.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class FocusBoardScrollController;
struct FocusColumnEnv;
class FocusColumn;
class FocusDrawer;
class FocusSidebar;
class FocusTimerBar;
class FocusToolbar;
class MvPageHeader;
class ZidurezController;

class FocusBoard : public QWidget {
    Q_OBJECT
public:
    FocusBoard(ZidurezController &controller, FocusBoardHost &host, QWidget *parent = nullptr);
    ~FocusBoard() override;

    ZidurezController &controller() const { return *m_controller; }
    FocusBoardHost &host() const { return m_host; }

    // Lays the page out again from the controller and the board state, at once.
    void rebuild();
    // rebuild() once the current event is handled; several requests make one build.
    void scheduleRebuild();
    int builds() const { return m_builds; }

    // ---- state of the last build
    std::optional<TaskGroup> focusedGroup() const { return m_group; }
    // The tasks of the focused group (those with no group when none is), in list order: gathered
    // once per task list, for every part of the board that counts them.
    const std::vector<TaskItem> &groupTasks() const;
    const std::vector<TaskItem> &filteredTasks() const { return m_filtered; }
    const std::vector<FocusCol> &columns() const { return m_cols; }
    FocusColumn *column(const QString &key) const;
    bool compact() const;
    bool wide() const;
    bool sidebarShown() const;
    // The sidebar's width at the interface scale in force.
    double sidebarWidth() const;
    int compactColumn() const { return m_compactColumn; }
    void setCompactColumn(int index);

    // ---- selection (in the order ids were added)
    const QStringList &selection() const { return m_selection; }
    void toggleSelection(const TaskItem &task);
    void clearSelection();
    // Moves the selected tasks to the sprint (none: out of any sprint) and shows the outcome.
    QCoro::Task<> moveSelectedToSprint(std::optional<QString> sprintId);

    // ---- sidebar and drawer
    bool sidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    bool drawerOpen() const;
    void setDrawerOpen(bool open);
    void selectSprint(std::optional<QString> sprintId);
    void chooseGroup(const QString &groupId);

    // ---- keys and navigation
    // The Escape key: a focused text field loses the focus, else the board goes back.
    bool focusKey(QKeyEvent *event);
    void focusBack();

    // ---- filters
    // The people (true) or tags dialog; completes when it closes.
    QCoro::Task<> selectOptions(bool people);

    FocusToolbar *toolbar() const { return m_toolbar; }
    FocusSidebar *sidebar() const { return m_sidebar; }
    FocusDrawer *drawer() const { return m_drawer; }
    FocusBoardScrollController *scrollController() const;
    QScrollArea *boardArea() const { return m_boardArea; }
    QScrollArea *pageArea() const { return m_pageArea; }
    // The group's focus timer bar (it lives while the board shows the group), or null.
    FocusTimerBar *timerBar() const { return m_timerBar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar();
    void buildHeader();
    void buildNotices();
    void buildSelectionBar();
    void buildBody();
    QWidget *emptyState();
    QWidget *boardBody(double available);
    QWidget *scrollingBoard(double available, const FocusBoardGeometry &geometry);
    void placeBoardColumns();
    QWidget *compactBody();
    QWidget *listBody();
    FocusColumnEnv columnEnv();
    FocusColumn *columnFor(const FocusCol &col, bool listMode);
    void refreshColumns();
    void syncSelection();
    void applyFilters();
    QString bodySignature(double available) const;
    void ensureNotes();
    void placeTimerBar();
    // How far up from the page's foot the timer pill reaches, with a gap above it; 0 without it.
    int timerRoom() const;
    // The window's zoom pill where it comes to rest, in the board's coordinates; empty when none shows.
    QRect zoomPillRect() const;
    static QCoro::Task<> runMove(QPointer<FocusBoard> self, std::optional<QString> sprintId);
    static QCoro::Task<> runOptions(QPointer<FocusBoard> self, bool people);

    QPointer<ZidurezController> m_controller;
    FocusBoardHost &m_host;
    // The position of the group's board the host keeps, or this board's own.
    std::unique_ptr<FocusBoardScrollController> m_ownScroll;
    QPointer<FocusBoardScrollController> m_scroll;
    int m_builds = 0;
    bool m_scheduled = false;
    bool m_shownBefore = false;
    // A build asked for by scheduleRebuild and not yet done by any build since.
    bool m_rebuildWanted = false;
    // The last build ran while the board showed (as it shows, for one put off while it was aside).
    bool m_builtShown = false;
    bool m_insetWatched = false;
    bool m_handWatched = false;
    // The timer pill's room the body was last built to keep free.
    int m_builtTimerRoom = 0;

    std::optional<TaskGroup> m_group;
    mutable SharedList<TaskItem>::Identity m_groupTasksFrom;
    mutable std::optional<QString> m_groupTasksOf;
    mutable bool m_groupTasksMade = false;
    mutable std::vector<TaskItem> m_groupTasks;
    std::vector<TaskItem> m_filtered;
    FocusFilters m_filters;
    // The calendar layout's last mode, for the next calendar this board makes.
    std::optional<QString> m_calendarMode;
    std::vector<FocusCol> m_cols;
    QStringList m_selection;
    int m_compactColumn = 0;
    bool m_sidebarHidden = false;
    QHash<QString, int> m_columnScroll;
    QString m_bodySignature;
    FocusBoardGeometry m_geometry;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_sidebarSlot = nullptr;
    FocusSidebar *m_sidebar = nullptr;
    FocusDrawer *m_drawer = nullptr;
    QScrollArea *m_pageArea = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    MvPageHeader *m_header = nullptr;
    QWidget *m_progress = nullptr;
    FocusToolbar *m_toolbar = nullptr;
    QWidget *m_notices = nullptr;
    QWidget *m_selectionBar = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_timerSlot = nullptr;
    FocusTimerBar *m_timerBar = nullptr;
    QScrollArea *m_boardArea = nullptr;
    QWidget *m_boardStrip = nullptr;
    QHash<QString, QPointer<FocusColumn>> m_columns;
};

} // namespace zidurez
