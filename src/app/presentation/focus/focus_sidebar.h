#pragma once

// The sprint sidebar of the focus board: which group is shown and how far it has come, the group
// picker, "All tasks" and one row per sprint (a drop target for tasks and sprints), with the sprint
// menu, the sprint form, the icon picker and the live delete dialog. In windows that are not wide it
// sits in a drawer that slides in over the board.

#include "app/models/structure.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_motion.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class FocusBoard;
struct FocusProgress;
class MvAiSignalsSection;
class ZidurezController;

class FocusSidebar : public QWidget {
    Q_OBJECT
public:
    FocusSidebar(FocusBoard &board, bool drawer, QWidget *parent = nullptr);

    bool inDrawer() const { return m_drawer; }
    // Builds the content again from the board's state.
    void refresh();
    // The "AI alerts" section, kept across refreshes.
    MvAiSignalsSection *signalsSection() const { return m_signalsSection; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header(const std::optional<TaskGroup> &group, int tasks, int people);
    QWidget *groupPicker(const std::optional<TaskGroup> &group);
    QWidget *progress(const FocusProgress &value);
    QWidget *sprintRow(const TaskGroup &group, const Sprint &sprint, int sprintCount);
    QWidget *sprintMenu(const TaskGroup &group, const Sprint &sprint);
    void closeDrawer();

    FocusBoard &m_board;
    bool m_drawer;
    QWidget *m_list = nullptr;
    QWidget *m_signals = nullptr;
    MvAiSignalsSection *m_signalsSection = nullptr;
};

// One 32-high row: leading element, icon, label, count and trailing elements.
class FocusSideRow : public QWidget {
    Q_OBJECT
public:
    FocusSideRow(const QString &icon, const QString &label, const QString &count, bool selected, bool hot,
                 QWidget *leading, QList<QWidget *> trailing, std::function<void()> onTap, QWidget *parent = nullptr);
    bool selected() const { return m_selected; }
    bool hot() const { return m_hot; }
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_selected;
    bool m_hot;
    bool m_hovered = false;
    std::function<void()> m_onTap;
};

// The drawer: a scrim over the board and the sidebar sliding in from the left.
class FocusDrawer : public QWidget {
    Q_OBJECT
public:
    FocusDrawer(FocusBoard &board, QWidget *parent = nullptr);

    // Follows the board's drawer-open flag.
    void refresh();
    double value() const { return m_anim.value(); }
    FocusSidebar *sidebar() const { return m_sidebar; }
    // The panel's width for a window.
    static double panelWidth(double windowWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    FocusBoard &m_board;
    MvValueAnim m_anim;
    FocusSidebar *m_sidebar = nullptr;
    bool m_open = false;
};

// The sprint menu's actions, the form, the icon picker and the delete flow.
QList<MvMenuItem> focusSprintMenuItems(const ZidurezController &controller, const Sprint &sprint);
QCoro::Task<> focusSprintMenuChoice(QPointer<FocusBoard> board, TaskGroup group, Sprint sprint, QString value);
QCoro::Task<> focusSprintForm(QPointer<FocusBoard> board, TaskGroup group, std::optional<Sprint> sprint);
QCoro::Task<> focusPickSprintIcon(QPointer<FocusBoard> board, Sprint sprint);
// Asks first in a dialog that follows the controller; exactly one of the two is given.
QCoro::Task<> focusDeleteEntity(QPointer<FocusBoard> board, std::optional<TaskGroup> group, std::optional<Sprint> sprint);

} // namespace zidurez
