#pragma once

#include "app/models/focus_records.h"
#include "app/presentation/task_tools/selection_picker.h"

#include <vector>

class QLabel;
class QVBoxLayout;

namespace zidurez {

class MvButton;
class MvPopupRoute;
class MvPressable;
class MvTextField;
class TaskAssigneesController;

// The "Assignees" row of a task: who is assigned (overlapping initials and their names), a menu
// whose search box takes the focus when it opens and whose rows tick people in and out, and a
// status slot. Every tick is stored and written at once.
class TaskAssigneePicker : public SelectionPicker {
    Q_OBJECT
public:
    TaskAssigneePicker(ZidurezController *controller, QString taskId, std::function<void(bool)> onBusyChanged,
                       QWidget *parent = nullptr);
    ~TaskAssigneePicker() override;

    // Up to two initials of a name (or the e-mail when it has none).
    static QString initials(const FocusAssignee &person);

    TaskAssigneesController *editor() const { return m_editor; }
    bool interactive() const;
    QStringList shownIds() const;
    std::vector<FocusAssignee> people() const;
    // The trigger's label and its tooltip.
    QString label() const;
    QString tooltip() const;
    // The ids of the first two shown people among `people()`, drawn as overlapping avatars.
    QStringList avatarIds() const;
    // The menu's rows for the search text now: (id, title, ticked); an id missing from the people
    // gives an "Assignee unavailable" row.
    struct Row {
        QString id;
        QString title;
        QString subtitle;
        bool ticked = false;
        bool unavailable = false;
    };
    QList<Row> rows() const;
    QString header() const;
    std::optional<QString> statusMessage() const;

    MvPressable *trigger() const { return m_trigger; }
    bool isMenuOpen() const;
    // Opens the menu (clearing the search), or closes it when open.
    void toggleMenu();
    QWidget *menuPage() const;
    // Ticks or unticks the person, as a tap on the menu row does.
    void tapRow(const QString &id);
    void clear();

protected:
    bool _allowed() const override;
    bool _editorAllows() const override;
    void _refresh() override;

private:
    QString _currentAssignment(const TaskItem &task) const;
    void _rebuildTrigger();
    void _rebuildMenu();

    TaskAssigneesController *m_editor = nullptr;
    MvPressable *m_trigger = nullptr;
    QWidget *m_avatars = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_count = nullptr;
    QPointer<MvPopupRoute> m_menu;
    QPointer<QWidget> m_menuRows;
    QPointer<QLabel> m_menuHeader;
    QPointer<MvButton> m_menuClear;
};

} // namespace zidurez
