#pragma once

// The workspace views by number: every navigation control, the window title and the shared
// setting "defaultView" name them this way.

#include "app/ui/mv_tokens.h"

#include <QList>
#include <QString>

#include <optional>

namespace zidurez {

namespace WorkspaceView {
inline constexpr int canvas = 0;
inline constexpr int flow = 1;
inline constexpr int focus = 2;
inline constexpr int calendar = 3;
inline constexpr int blockers = 4;
inline constexpr int documents = 5;
inline constexpr int flashcards = 6;
inline constexpr int archive = 7;
inline constexpr int shared = 8;
inline constexpr int people = 9;
inline constexpr int agents = 10;
inline constexpr int graph = 11;
// The "More" link that names no view.
inline constexpr int more = -2;
} // namespace WorkspaceView

struct WorkspaceViewEntry {
    int view = 0;
    QString label;
    MvGlyph icon;
};

// The label of a view in the current language ("Canvas" for any view without one).
QString navLabel(int view);
// The icon of a view; none for the focus board, agents and graph.
std::optional<MvGlyph> navIcon(int view);
// The view the page shows: 10, 11 and anything unknown show the canvas.
int shownView(int view);
// The views of the top bar's "More" menu: archive, shared, people.
QList<WorkspaceViewEntry> secondaryViews();
// The six main links of the top bar, in order: canvas, calendar, Flow, blockers, docs, flashcards.
QList<WorkspaceViewEntry> topLinkViews();
// The four main items of the compact bar: canvas, calendar, Flow, blockers.
QList<WorkspaceViewEntry> compactMainViews();
// The compact bar's "More" list: docs, flashcards, archive, shared, people.
QList<WorkspaceViewEntry> compactMoreViews();
// Whether a view can be opened in its own window.
bool viewHasOwnWindow(int view);
// The initial view for the shared setting "defaultView".
int viewForDefaultSetting(const std::optional<QString> &value);

inline constexpr MvGlyph kMoreGlyph{0xE0B6};
inline constexpr MvGlyph kSearchGlyph{0xE151};
inline constexpr MvGlyph kSyncGlyph{0xE145};

} // namespace zidurez
