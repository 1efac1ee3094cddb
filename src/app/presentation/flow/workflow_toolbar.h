#pragma once

// The top of the Flow page: the page header with the count, the suggestions button and "Clear
// Flow", the toolbar (layout, subtasks switch, zen mode, group filter, sprint, sections, columns),
// the notice about hidden documents, and the group filter dialog.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zidurez {

class MvButton;
class MvMenuButton;
class MvPageHeader;
class MvSegmentedBase;
class MvSelect;
class MvTextLabel;
class WorkflowPageView;
class WorkflowSuggestionsButton;

// The header block of the page. It is made once with the page and brought up to date in place
// (`sync`), so what the user is doing in it survives every refresh: the focused control, an open
// suggestions list (its button owns the suggestions controller and its requests), an open menu.
class WorkflowHeader : public QWidget {
    Q_OBJECT
public:
    explicit WorkflowHeader(WorkflowPageView &page, QWidget *parent = nullptr);

    // Follows the page's plan, filter, layout and the controller as they are now.
    void sync();

    WorkflowSuggestionsButton *suggestions() const { return m_suggestions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncSuggestions(bool compact);
    void syncSubtasksSwitch();
    void syncSprint();

    QPointer<WorkflowPageView> m_page;
    MvPageHeader *m_header = nullptr;
    QWidget *m_suggestionsSlot = nullptr;
    WorkflowSuggestionsButton *m_suggestions = nullptr;
    QString m_suggestionsKey;
    QString m_count;
    MvButton *m_clear = nullptr;
    QWidget *m_toolbar = nullptr;
    MvSegmentedBase *m_layout = nullptr;
    QWidget *m_subtasksSlot = nullptr;
    QWidget *m_subtasksSwitch = nullptr;
    QString m_subtasksKey;
    MvButton *m_filter = nullptr;
    MvSelect *m_sprint = nullptr;
    QString m_sprintOptions;
    MvMenuButton *m_sections = nullptr;
    MvMenuButton *m_columns = nullptr;
    QWidget *m_notice = nullptr;
};

// The text of the group filter button.
QString workflowGroupFilterText(int checked, bool exclude);
// Opens the group filter at `anchor` (a popover from 800 wide, a dialog below).
QCoro::Task<> workflowGroupFilter(QPointer<WorkflowPageView> page, QPointer<QWidget> anchor);

} // namespace zidurez
