#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class MvEnvironment;
class ZidurezController;

// Opens the notes thread of a task, document, group or sprint, scrolled to a note when given.
using NotesThreadOpener = std::function<QCoro::Task<>(QWidget *context, ZidurezController *controller,
                                                      QString resourceType, QString resourceId,
                                                      std::optional<QString> focusNoteId)>;

// The notes screen of an engine plugs its thread in here; the menus that offer "Add note" reach it
// through showNotesThread. An empty opener unplugs it.
void setNotesThreadOpener(MvEnvironment &environment, NotesThreadOpener opener);
bool hasNotesThreadOpener(const QWidget *context);

// Opens the thread through the engine's opener; does nothing while no notes screen is plugged in.
QCoro::Task<> showNotesThread(QWidget *context, ZidurezController *controller, QString resourceType,
                              QString resourceId, std::optional<QString> focusNoteId = std::nullopt);

} // namespace zidurez
