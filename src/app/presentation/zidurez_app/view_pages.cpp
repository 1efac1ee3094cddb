/*
 * Keeps a map from view number to page maker on the application context and fills it with the
 * built-in screens. Installing stores functions only, so no page from this map is built until
 * make() runs the maker for the requested view. Every caller passing the same context to of()
 * shares one map.
 */
#include "app/presentation/zidurez_app/view_pages.h"

#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/signals/archive_screen.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/signals/blockers_screen.h"
#include "app/presentation/people/crm_vault_entry.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/presentation/notes/note_bubble.h"
#include "app/presentation/governance/shared_screen.h"
#include "app/presentation/flow/workflow_page.h"
#include "app/presentation/focus/focus_board_page.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

ViewPages *ViewPages::of(AppContext *context)
{
    if (!context) return nullptr;
    // The lookup takes direct children only, so the registry has to stay parented to the context;
    // moved elsewhere, the next call would create a second, empty one.
    if (auto *found = context->findChild<ViewPages *>(QString(), Qt::FindDirectChildrenOnly)) return found;
    return new ViewPages(context);
}

void ViewPages::set(int view, Maker maker)
{
    // Erasing instead of storing an empty function keeps has() truthful and spares make() from
    // calling an empty std::function, which throws.
    if (maker) m_makers[view] = std::move(maker);
    else m_makers.erase(view);
}

QWidget *ViewPages::make(int view, WorkspaceFrame *frame, QWidget *parent) const
{
    const auto it = m_makers.find(view);
    if (it == m_makers.end()) return nullptr;
    return it->second(frame, parent);
}

void installViewPages(AppContext *context)
{
    installCanvasPage(context);
    installNotesThread(context);
    // Repeating these calls replaces each maker rather than adding a second.
    if (ViewPages *pages = ViewPages::of(context)) {
        pages->set(WorkspaceView::focus, makeFocusBoardPage);
        pages->set(WorkspaceView::flow, makeWorkflowPage);
        pages->set(WorkspaceView::documents, makeDocumentsPage);
        pages->set(WorkspaceView::flashcards, makeFlashcardsPage);
        pages->set(WorkspaceView::blockers, makeBlockersPage);
        pages->set(WorkspaceView::archive, makeArchivePage);
        pages->set(WorkspaceView::people, makeCrmVaultPage);
        pages->set(WorkspaceView::shared, makeSharedPage);
        pages->set(WorkspaceView::calendar, makeCalendarPage);
    }
}

} // namespace zidurez
