#pragma once

// The canvas's invitations button with its badge (pending invitations plus unread replies to the
// user's notes) and the dialog where each invitation is accepted or declined.

#include "app/models/share.h"
#include "app/models/workflow_note.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;

namespace zidurez {

class GroupHost;
class MvIconButton;

// "<owner name>", else "<owner e-mail>", else "another user" (both trimmed).
QString invitationOwnerLabel(const ShareInvitation &invitation);
// "Admin", "Editor", "Commenter", anything else "Viewer".
QString invitationRoleLabel(const QString &role);

// The button ("canvas-invitations"); follows the controller.
class InvitationsButton : public QWidget {
    Q_OBJECT
public:
    explicit InvitationsButton(std::shared_ptr<GroupHost> host, QWidget *parent = nullptr);

    int count() const { return m_count; }
    QString tooltipText() const;
    bool badgeShown() const;
    void refresh();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<GroupHost> m_host;
    MvIconButton *m_button = nullptr;
    QLabel *m_badge = nullptr;
    int m_count = 0;
};

// Opens the dialog; completes when it closes.
QCoro::Task<> showInvitations(std::shared_ptr<GroupHost> host);

// The dialog's content: replies, invitation cards, or the empty text; rebuilt on every controller change.
class InvitationsDialog : public QWidget {
    Q_OBJECT
public:
    InvitationsDialog(std::shared_ptr<GroupHost> host, std::function<void(const WorkflowNote &)> openNote,
                      std::function<void()> showAll, QWidget *parent = nullptr);
    void rebuild();

private:
    void fill();
    std::shared_ptr<GroupHost> m_host;
    std::function<void(const WorkflowNote &)> m_openNote;
    std::function<void()> m_showAll;
    class QVBoxLayout *m_layout = nullptr;
};

// Answers one invitation and toasts the result while `card` is still shown.
QCoro::Task<bool> respondToInvitation(std::shared_ptr<GroupHost> host, QPointer<QWidget> card,
                                      ShareInvitation invitation, bool accept);

} // namespace zidurez
