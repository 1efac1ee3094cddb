/*
 * Keeps one replaceable opener per environment and runs it on request. Setting an opener creates
 * the hook on first use and later only swaps the function it holds; asking and showing look the
 * hook up from the calling widget's environment and tolerate finding none.
 */
#include "app/presentation/task_tools/notes_thread.h"

#include "app/ui/mv_environment.h"

#include <QObject>

namespace zidurez {

namespace {

// Hangs off the engine's environment, so each engine has its own opener.
class NotesThreadHook : public QObject {
public:
    explicit NotesThreadHook(QObject *parent) : QObject(parent) {
        setObjectName(QStringLiteral("notes-thread-opener"));
    }
    NotesThreadOpener opener;
};

NotesThreadHook *hookOf(const QObject *environment) {
    // NotesThreadHook has no Q_OBJECT, so its meta-object is that of QObject and the type does not
    // narrow this search. The object name does, so it must match the one set in the constructor.
    return environment ? environment->findChild<NotesThreadHook *>(QStringLiteral("notes-thread-opener"),
                                                                  Qt::FindDirectChildrenOnly)
                       : nullptr;
}

} // namespace

void setNotesThreadOpener(MvEnvironment &environment, NotesThreadOpener opener) {
    NotesThreadHook *hook = hookOf(&environment);
    if (!hook)
        hook = new NotesThreadHook(&environment);
    hook->opener = std::move(opener);
}

bool hasNotesThreadOpener(const QWidget *context) {
    const NotesThreadHook *hook = hookOf(MvEnvironment::of(context));
    return hook && hook->opener;
}

QCoro::Task<> showNotesThread(QWidget *context, ZidurezController *controller, QString resourceType,
                              QString resourceId, std::optional<QString> focusNoteId) {
    NotesThreadHook *hook = hookOf(MvEnvironment::of(context));
    if (!hook || !hook->opener)
        co_return;
    // A copy: the screen may plug in another opener while this one runs.
    const NotesThreadOpener opener = hook->opener;
    auto open = opener(context, controller, std::move(resourceType), std::move(resourceId), std::move(focusNoteId));
    co_await std::move(open);
}

} // namespace zidurez
