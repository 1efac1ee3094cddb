/*
 * Declares a widget that is driven in two directions: refresh() takes a FocusToolbarState snapshot
 * in, and the callbacks of FocusToolbarActions, handed over once in the constructor, carry the
 * user's choices out. The getters give callers the child widgets themselves rather than copies of
 * their values. The three focusScopeLabel() overloads turn the scope enums into text.
 */
#pragma once

// The focus board's toolbar: the search field, the Flow, tag, people, scope and date filters and the
// switch between the board, list and calendar layouts. It keeps its widgets between refreshes so
// the search field keeps its focus and text while the board is rebuilt around it.

#include "app/models/focus_filters.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace zidurez {

class FocusFilterButton;
class MvMenuButton;
class MvSegmentedBase;
class MvTextField;
class MvWrapLayout;

// A snapshot of plain values; a default one means no search text, no tag or person counted and all
// three scopes set to all.
struct FocusToolbarState {
    bool groupFocused = false;
    bool compact = false;
    bool narrow = false;
    QString search;
    int tagCount = 0;
    int peopleCount = 0;
    FocusWorkflowScope flowScope = FocusWorkflowScope::all;
    FocusTaskScope taskScope = FocusTaskScope::all;
    FocusDateScope dateScope = FocusDateScope::all;
    int layout = 0;
};

// A callback left unset is an empty std::function, and calling an empty one throws
// std::bad_function_call, so each needs a value or a test before it is called.
struct FocusToolbarActions {
    std::function<void(const QString &)> onSearch;
    std::function<void(FocusWorkflowScope)> onFlowScope;
    std::function<void(FocusTaskScope)> onTaskScope;
    std::function<void(FocusDateScope)> onDateScope;
    std::function<void()> onTags;
    std::function<void()> onPeople;
    std::function<void(int)> onLayout;
};

// The overload follows from the enum's type, so a caller passes the scope value alone.
QString focusScopeLabel(FocusTaskScope scope);
QString focusScopeLabel(FocusDateScope scope);
QString focusScopeLabel(FocusWorkflowScope scope);

class FocusToolbar : public QWidget {
    Q_OBJECT
public:
    explicit FocusToolbar(FocusToolbarActions actions, QWidget *parent = nullptr);

    void refresh(const FocusToolbarState &state);
    MvTextField *searchField() const { return m_search; }
    FocusFilterButton *flowFilter() const { return m_flow; }
    FocusFilterButton *tagFilter() const { return m_tags; }
    FocusFilterButton *peopleFilter() const { return m_people; }
    FocusFilterButton *scopeFilter() const { return m_scope; }
    FocusFilterButton *dateFilter() const { return m_date; }
    MvSegmentedBase *layoutSwitch() const { return m_layout; }
    MvMenuButton *flowMenu() const { return m_flowMenu; }
    MvMenuButton *scopeMenu() const { return m_scopeMenu; }
    MvMenuButton *dateMenu() const { return m_dateMenu; }
    bool searchHasFocus() const;

private:
    void arrange(bool compact, bool narrow);

    FocusToolbarActions m_actions;
    FocusToolbarState m_state;
    bool m_arranged = false;
    // Raw pointers that start null and own nothing: a child widget is deleted by its QWidget
    // parent.
    MvTextField *m_search = nullptr;
    FocusFilterButton *m_flow = nullptr;
    FocusFilterButton *m_tags = nullptr;
    FocusFilterButton *m_people = nullptr;
    FocusFilterButton *m_scope = nullptr;
    FocusFilterButton *m_date = nullptr;
    MvMenuButton *m_flowMenu = nullptr;
    MvMenuButton *m_scopeMenu = nullptr;
    MvMenuButton *m_dateMenu = nullptr;
    MvSegmentedBase *m_layout = nullptr;
    QWidget *m_controls = nullptr;
};

} // namespace zidurez
