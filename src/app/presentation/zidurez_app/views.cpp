/*
 * Maps view numbers to labels and icons, and builds the ordered view lists for the wide and
 * compact navigation from them. The lists go through entry(), so a label or icon changed in
 * navLabel() or navIcon() reaches all of them. Separate functions turn an arbitrary number or a
 * stored setting into a view, falling back to the canvas.
 */
#include "app/presentation/zidurez_app/views.h"

#include <QCoreApplication>

namespace zidurez {

namespace {
// A view without an icon gets a default-constructed glyph here, so the difference between "no
// icon" and a glyph is visible only through navIcon().
WorkspaceViewEntry entry(int view) { return {view, navLabel(view), navIcon(view).value_or(MvGlyph{})}; }
} // namespace

// Translates on each call, so a list built before a language change keeps its old texts until it
// is built again. A number without a case reads "Canvas".
QString navLabel(int view)
{
    switch (view) {
    case WorkspaceView::flow: return QCoreApplication::translate("WorkspaceViews", "Flow");
    case WorkspaceView::calendar: return QCoreApplication::translate("WorkspaceViews", "Calendar");
    case WorkspaceView::blockers: return QCoreApplication::translate("WorkspaceViews", "Blockers");
    case WorkspaceView::documents: return QCoreApplication::translate("WorkspaceViews", "Docs");
    case WorkspaceView::flashcards: return QCoreApplication::translate("WorkspaceViews", "Flashcards");
    case WorkspaceView::archive: return QCoreApplication::translate("WorkspaceViews", "Archive");
    case WorkspaceView::shared: return QCoreApplication::translate("WorkspaceViews", "Shared");
    case WorkspaceView::people: return QCoreApplication::translate("WorkspaceViews", "People");
    case WorkspaceView::agents: return QCoreApplication::translate("WorkspaceViews", "Agents");
    case WorkspaceView::graph: return QCoreApplication::translate("WorkspaceViews", "Graph");
    default: return QCoreApplication::translate("WorkspaceViews", "Canvas");
    }
}

std::optional<MvGlyph> navIcon(int view)
{
    switch (view) {
    case WorkspaceView::canvas: return MvGlyph{0xE0FF};
    case WorkspaceView::flow: return MvGlyph{0xE28D};
    case WorkspaceView::calendar: return MvGlyph{0xE063};
    case WorkspaceView::blockers: return MvGlyph{0xE10B};
    case WorkspaceView::documents: return MvGlyph{0xE0CC};
    case WorkspaceView::flashcards: return MvGlyph{0xE529};
    case WorkspaceView::archive: return MvGlyph{0xE041};
    case WorkspaceView::shared: return MvGlyph{0xE1A4};
    case WorkspaceView::people: return MvGlyph{0xE19F};
    default: return std::nullopt;
    }
}

// The range test relies on the numbering: a view numbered after people, or before canvas, shows
// the canvas.
int shownView(int view)
{
    if (view >= WorkspaceView::canvas && view <= WorkspaceView::people) return view;
    return WorkspaceView::canvas;
}

QList<WorkspaceViewEntry> secondaryViews()
{
    return {entry(WorkspaceView::archive), entry(WorkspaceView::shared), entry(WorkspaceView::people)};
}

QList<WorkspaceViewEntry> topLinkViews()
{
    return {entry(WorkspaceView::canvas), entry(WorkspaceView::calendar), entry(WorkspaceView::flow),
            entry(WorkspaceView::blockers), entry(WorkspaceView::documents), entry(WorkspaceView::flashcards)};
}

QList<WorkspaceViewEntry> compactMainViews()
{
    return {entry(WorkspaceView::canvas), entry(WorkspaceView::calendar), entry(WorkspaceView::flow),
            entry(WorkspaceView::blockers)};
}

// Together with compactMainViews() this covers the same nine views, in the same order, as
// topLinkViews() followed by secondaryViews(): 4 + 5 against 6 + 3. A view added to one pair needs
// adding to the other.
QList<WorkspaceViewEntry> compactMoreViews()
{
    QList<WorkspaceViewEntry> out{entry(WorkspaceView::documents), entry(WorkspaceView::flashcards)};
    out += secondaryViews();
    return out;
}

// Unlike shownView(), a number out of range is refused here, not replaced by the canvas.
bool viewHasOwnWindow(int view)
{
    return view >= WorkspaceView::canvas && view <= WorkspaceView::people && view != WorkspaceView::focus;
}

// The setting has its own case-sensitive words, which differ from the labels: "workflow" gives
// flow and "blocks" gives blockers, while "Calendar" with a capital falls through to the canvas.
int viewForDefaultSetting(const std::optional<QString> &value)
{
    if (!value) return WorkspaceView::canvas;
    if (*value == QLatin1String("calendar")) return WorkspaceView::calendar;
    if (*value == QLatin1String("workflow")) return WorkspaceView::flow;
    if (*value == QLatin1String("blocks")) return WorkspaceView::blockers;
    if (*value == QLatin1String("documents")) return WorkspaceView::documents;
    if (*value == QLatin1String("archive")) return WorkspaceView::archive;
    return WorkspaceView::canvas;
}

} // namespace zidurez
