#pragma once

// A status column of the focus board: header, cards built as they come into reach, the empty text
// and the add button; a drop target that turns a dragged task into a status change. And the row of
// column chips above a scrolling or compact board, each chip a drop target too.

#include "app/models/task_item.h"
#include "app/presentation/focus/focus_card.h"
#include "app/presentation/focus/focus_model.h"
#include "app/presentation/task_tools/task_context_menu.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class MvButton;
class MvTextLabel;

// What a column and its chip need of the board.
struct FocusColumnEnv {
    ZidurezController *controller = nullptr;
    std::optional<QString> focusedGroupId;
    // The add button: present when a group is focused, enabled when a task may be created there.
    bool canAdd = false;
    std::function<void(const FocusCol &)> onAdd;
    std::function<FocusCardContext(const TaskItem &)> cardContext;
    // The cards' task menu; each card adds its own selection toggle and state.
    TaskContextMenuRegion::Fields menu;
    // Column scroll positions by key, kept for the life of the board.
    QHash<QString, int> *scrollPositions = nullptr;
};

class FocusColumn : public QWidget {
    Q_OBJECT
public:
    FocusColumn(FocusCol column, bool listMode, QWidget *parent = nullptr);

    const FocusCol &column() const { return m_column; }
    bool listMode() const { return m_listMode; }
    void setData(const FocusColumnEnv &env, FocusCol column, std::vector<TaskItem> tasks);

    int taskCount() const { return int(m_tasks.size()); }
    // Cards made so far. A board column makes, from its top, the cards that reach into its view or
    // the screen below it, and more as it is scrolled further down.
    int builtCards() const { return int(m_cards.size()); }
    // How many cards the column needs now, measured on the laid-out cards rather than reckoned: those
    // whose top lies above the bottom of the screen below the view, plus one when the made cards end
    // short of it while tasks remain. The task count in the list layout, which makes every card.
    int cardsInReach() const;
    FocusCard *card(const QString &taskId) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    bool hot() const { return m_hot; }
    MvButton *addButton() const { return m_add; }

    // The drop rule and the drop, as the drag kit asks them.
    bool accepts(const QString &taskId) const;
    void drop(const QString &taskId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fill();
    void scrolled(int value);
    void restoreScroll();
    int reach() const;

    FocusCol m_column;
    bool m_listMode;
    FocusColumnEnv m_env;
    std::vector<TaskItem> m_tasks;
    QHash<QString, QPointer<QWidget>> m_items;
    QHash<QString, QPointer<FocusCard>> m_cards;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_count = nullptr;
    QWidget *m_icon = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_emptyBox = nullptr;
    MvTextLabel *m_empty = nullptr;
    MvButton *m_add = nullptr;
    bool m_hot = false;
    bool m_filling = false;
    // The furthest the column has been scrolled since its tasks last changed.
    int m_furthest = 0;
    // A kept scroll position waiting for enough cards to be laid out to scroll there.
    std::optional<int> m_restore;
};

// The chips of the columns: label and count; active when the caller says so or while an acceptable
// task hovers over it. Each chip takes a dragged task like its column.
class FocusStatusChips : public QWidget {
    Q_OBJECT
public:
    FocusStatusChips(const FocusColumnEnv &env, const std::vector<FocusCol> &columns, const std::vector<int> &counts,
                     std::function<bool(int)> isActive, std::function<void(int)> onTap, QWidget *parent = nullptr);

    QWidget *chip(int index) const;
};

} // namespace zidurez
