#pragma once

// How the user hears of replies to their own notes: the list of unread replies at the top of the
// inbox dialog, and the toast the workspace shows when one arrives.

#include "app/models/workflow_note.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class ZidurezController;
struct NoteReplyNotice;

// "<author> replied to your note on “<title>”", or without the title when it has none.
QString noteReplyNoticeText(const NoteReplyNotice &notice, const std::optional<QString> &userId);

// The unread replies to the user's notes: a heading with their count and a card for each of the
// first 8; nothing while there are none. A card tap hands over the reply.
class NoteRepliesSection : public QWidget {
    Q_OBJECT
public:
    NoteRepliesSection(ZidurezController *controller, std::function<void(const WorkflowNote &)> onOpen,
                       QWidget *parent = nullptr);
    int cards() const { return m_cards; }

private:
    void rebuild();

    QPointer<ZidurezController> m_controller;
    std::function<void(const WorkflowNote &)> m_onOpen;
    QVBoxLayout *m_layout = nullptr;
    int m_cards = 0;
};

// Shows a toast with "View" for each reply to the user's notes that arrives while `frame` is shown,
// unless its thread is open.
void installNoteReplyToasts(QWidget *frame, ZidurezController *controller);

} // namespace zidurez
