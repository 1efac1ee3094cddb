/*
 * Builds the row of search field, filters and layout switch, and keeps it in line with a
 * FocusToolbarState. Control runs in a loop: a tap or a typed letter calls a function in
 * FocusToolbarActions, and the new look arrives when refresh is called with the resulting state.
 * Choosing a scope or layout therefore leaves m_state alone; only typing writes to it directly.
 * The constructor creates the widgets once, and arrange later moves those same widgets between
 * three layouts.
 */
#include "app/presentation/focus/focus_toolbar.h"

#include "app/presentation/focus/focus_widgets.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

struct FocusToolbarTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusToolbarTexts)
};

constexpr MvGlyph kSearch{0xE151};
constexpr MvGlyph kBoardGlyph{0xE0FF};
constexpr MvGlyph kFocusToolbarListGlyph{0xE106};
constexpr MvGlyph kCalendarGlyph{0xE063};

// The enum's integer value is the menu item's id. The constructor's callbacks cast it back to the
// enum and refresh passes the same integer to setSelected, so all three must keep using one
// numbering.
template <typename E>
QList<MvMenuItem> scopeItems(std::initializer_list<E> values) {
    QList<MvMenuItem> items;
    for (E value : values) items << MvMenuItem::of<int>(int(value), focusScopeLabel(value));
    return items;
}

// A filter face that opens a menu of the scope values, the current one marked.
MvMenuButton *menuChip(QWidget *parent, FocusFilterButton *&face, const QString &icon, const QString &tooltip,
                       QList<MvMenuItem> items, std::function<void(int)> onChosen) {
    // The builder writes the new button through the reference into the caller's member, such as
    // m_flow. It must have run by the time menuChip returns, because the constructor uses that
    // member on the next line. The reference stays in the lambda, so the member has to live as
    // long as the menu can call it.
    auto *menu = new MvMenuButton(std::move(items), [parent, &face, icon, tooltip](std::function<void()> open) {
        face = new FocusFilterButton(icon, QString(), false, true, parent);
        face->setHint(tooltip);
        face->setOnTap(std::move(open));
        return face;
    }, parent);
    menu->setOnSelected([onChosen](const QVariant &value) {
        // A value that cannot become an int is dropped, since toInt would turn it into 0 and
        // report that as a choice.
        if (onChosen && value.canConvert<int>()) onChosen(value.toInt());
    });
    return menu;
}

} // namespace

// In the three overloads "all" leaves the switch and shares the final return, so a number outside
// the enum gets that label as well.
QString focusScopeLabel(FocusTaskScope scope) {
    switch (scope) {
    case FocusTaskScope::mine: return FocusToolbarTexts::tr("Mine");
    case FocusTaskScope::unassigned: return FocusToolbarTexts::tr("Unassigned");
    case FocusTaskScope::assigned: return FocusToolbarTexts::tr("Assigned");
    case FocusTaskScope::all: break;
    }
    return FocusToolbarTexts::tr("Everyone");
}

QString focusScopeLabel(FocusDateScope scope) {
    switch (scope) {
    case FocusDateScope::dated: return FocusToolbarTexts::tr("With date");
    case FocusDateScope::undated: return FocusToolbarTexts::tr("No date");
    case FocusDateScope::all: break;
    }
    return FocusToolbarTexts::tr("All dates");
}

QString focusScopeLabel(FocusWorkflowScope scope) {
    switch (scope) {
    case FocusWorkflowScope::included: return FocusToolbarTexts::tr("In Flow");
    case FocusWorkflowScope::excluded: return FocusToolbarTexts::tr("Not in Flow");
    case FocusWorkflowScope::all: break;
    }
    return FocusToolbarTexts::tr("All Flow");
}

FocusToolbar::FocusToolbar(FocusToolbarActions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("focus-toolbar"));
    MvTextFieldOptions options;
    options.hint = FocusToolbarTexts::tr("Search this project...");
    options.prefixIcon = kSearch;
    // The text is stored before it is reported, so m_state already matches the field when onSearch
    // runs.
    options.onChanged = [this](const QString &text) {
        m_state.search = text;
        if (m_actions.onSearch) m_actions.onSearch(text);
    };
    m_search = new MvTextField(options, this);
    m_search->setObjectName(QStringLiteral("focus-search"));

    m_controls = new QWidget(this);
    m_flowMenu = menuChip(m_controls, m_flow, QStringLiteral("workflow"), FocusToolbarTexts::tr("More filters"),
                          scopeItems({FocusWorkflowScope::all, FocusWorkflowScope::included, FocusWorkflowScope::excluded}),
                          [this](int v) {
                              if (m_actions.onFlowScope) m_actions.onFlowScope(FocusWorkflowScope(v));
                          });
    // This label is set once and stays: refresh shows a chosen flow scope only through the active
    // look and the menu's mark, unlike the scope and date filters, whose labels change with the
    // choice.
    m_flow->setLabel(FocusToolbarTexts::tr("More filters"));
    m_flow->setObjectName(QStringLiteral("focus-filter-flow"));
    m_tags = new FocusFilterButton(QStringLiteral("tags"), QString(), false, false, m_controls);
    m_tags->setObjectName(QStringLiteral("focus-filter-tags"));
    m_people = new FocusFilterButton(QStringLiteral("users"), QString(), false, false, m_controls);
    m_people->setObjectName(QStringLiteral("focus-filter-people"));
    m_scopeMenu = menuChip(m_controls, m_scope, QStringLiteral("user"), FocusToolbarTexts::tr("Scope"),
                           scopeItems({FocusTaskScope::all, FocusTaskScope::mine, FocusTaskScope::unassigned,
                                       FocusTaskScope::assigned}),
                           [this](int v) {
                               if (m_actions.onTaskScope) m_actions.onTaskScope(FocusTaskScope(v));
                           });
    m_scope->setObjectName(QStringLiteral("focus-filter-scope"));
    m_dateMenu = menuChip(m_controls, m_date, QStringLiteral("calendar"), FocusToolbarTexts::tr("Dates"),
                          scopeItems({FocusDateScope::all, FocusDateScope::dated, FocusDateScope::undated}),
                          [this](int v) {
                              if (m_actions.onDateScope) m_actions.onDateScope(FocusDateScope(v));
                          });
    m_date->setObjectName(QStringLiteral("focus-filter-date"));

    m_layout = new MvSegmentedBase(this);
    m_layout->setObjectName(QStringLiteral("focus-layout-switch"));
    m_layout->setOnChangedVariant([this](const QVariant &value) {
        if (m_actions.onLayout) m_actions.onLayout(value.toInt());
    });
    // The first refresh always arranges, because m_arranged becomes true only in arrange. Without
    // this call the widgets would have no layout and the switch no segments.
    refresh(m_state);
}

bool FocusToolbar::searchHasFocus() const { return m_search->hasFieldFocus(); }

void FocusToolbar::refresh(const FocusToolbarState &state) {
    // This has to be worked out before m_state is overwritten, or old and new would always compare
    // equal. Layouts are rebuilt only when compact or narrow flips, not on a change of filter or
    // count.
    const bool rearrange = !m_arranged || state.compact != m_state.compact || state.narrow != m_state.narrow;
    m_state = state;
    // Text that merely echoes what was typed is not written back, which leaves the field
    // undisturbed during typing.
    if (m_search->text() != state.search) m_search->setText(state.search);

    m_flow->setActive(state.flowScope != FocusWorkflowScope::all);
    m_flowMenu->setSelected(int(state.flowScope));
    m_tags->setLabel(state.tagCount == 0 ? FocusToolbarTexts::tr("Tags")
                                         : FocusToolbarTexts::tr("Tags (%1)").arg(state.tagCount));
    m_tags->setActive(state.tagCount > 0);
    // Without a focused group the button gets an empty function, so a tap reaches no action. The
    // handler is set on each refresh because groupFocused can change between calls.
    m_tags->setOnTap(state.groupFocused ? m_actions.onTags : std::function<void()>());
    m_people->setLabel(state.peopleCount == 0 ? FocusToolbarTexts::tr("All people")
                                              : FocusToolbarTexts::tr("People (%1)").arg(state.peopleCount));
    m_people->setActive(state.peopleCount > 0);
    m_people->setOnTap(state.groupFocused ? m_actions.onPeople : std::function<void()>());
    m_scope->setLabel(focusScopeLabel(state.taskScope));
    m_scope->setActive(state.taskScope != FocusTaskScope::all);
    m_scopeMenu->setSelected(int(state.taskScope));
    m_date->setLabel(focusScopeLabel(state.dateScope));
    m_date->setActive(state.dateScope != FocusDateScope::all);
    m_dateMenu->setSelected(int(state.dateScope));

    const QStringList labels{FocusToolbarTexts::tr("Board"), FocusToolbarTexts::tr("List"), FocusToolbarTexts::tr("Calendar")};
    const MvGlyph glyphs[] = {kBoardGlyph, kFocusToolbarListGlyph, kCalendarGlyph};
    QList<MvSegmentedBase::Option> options;
    // Segment values are 0 for board, 1 for list and 2 for calendar; state.layout and onLayout use
    // the same numbers. In compact form the text is empty and only the glyph remains.
    for (int i = 0; i < 3; ++i) options << MvSegmentedBase::Option{i, state.compact ? QString() : labels[i], glyphs[i]};
    if (rearrange) m_layout->setOptions(options);
    m_layout->setSelectedVariant(state.layout);
    // Tooltips carry the full names, which compact segments no longer show.
    for (int i = 0; i < m_layout->segmentCount(); ++i) m_layout->segmentAt(i)->setToolTip(labels[i]);
    if (rearrange) arrange(state.compact, state.narrow);
}

void FocusToolbar::arrange(bool compact, bool narrow) {
    m_arranged = true;
    // Lifts the fixed width that the wide form sets below; otherwise the search field would stay
    // 160 wide after a switch to compact or narrow.
    m_search->setMinimumWidth(0);
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    // A widget holds one layout at a time, so the old ones must go before new ones are installed.
    // Deleting a layout also deletes its nested rows but not the widgets in them, which belong to
    // their parent widgets.
    delete m_controls->layout();
    delete layout();
    // Menu filters are placed by their MvMenuButton, not by the face it built; tags and people
    // have no menu and are placed directly.
    QWidget *controls[] = {m_flowMenu, m_tags, m_people, m_scopeMenu, m_dateMenu};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    // Filters that do not fit one line go on to the next rather than cutting their labels.
    auto *wrap = new MvWrapLayout(m_controls, 8, 8);
    for (QWidget *c : controls) wrap->addWidget(c);
    // Compact wins when both flags are set. It puts the filters above the search row, while narrow
    // puts them below.
    if (compact) {
        outer->addWidget(m_controls);
        auto *line = new QHBoxLayout();
        line->addWidget(m_search, 1);
        line->addWidget(m_layout);
        outer->addLayout(line);
        return;
    }
    if (narrow) {
        auto *line = new QHBoxLayout();
        line->addWidget(m_search, 1);
        line->addWidget(m_layout);
        outer->addLayout(line);
        outer->addWidget(m_controls);
        return;
    }
    auto *line = new QHBoxLayout();
    line->setSpacing(8);
    m_search->setFixedWidth(160);
    // At the top, at its own height, however many lines the filters wrap to beside it.
    line->addWidget(m_search, 0, Qt::AlignTop);
    // The filters take all width left over by the search field and the switch.
    line->addWidget(m_controls, 1);
    line->addWidget(m_layout, 0, Qt::AlignTop);
    outer->addLayout(line);
}

} // namespace zidurez
