#pragma once

// The workspace's "Shared" page: what others share with the user, what the user shares (one row per
// resource with its people), and the invitations waiting for an answer. Everything is derived from
// the controller's share lists and local items on every build.

#include "app/models/share.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class AppLocalizations;
class MvTextController;
class TaskDocument;
class TaskGroup;
class TaskItem;
class ZidurezController;

enum class SharedTab { received, owned, invitations };

// One resource the user shares, with its shares (revoked ones left out) in the controller's order.
struct OwnedResource {
    QString type;
    QString id;
    QString title;
    std::vector<ShareInvitation> shares;
};

// "Admin", "Editor", "Commenter", or "Viewer" for any other role.
QString shareRoleLabel(const QString &role, const AppLocalizations *l10n = nullptr);
// The owner's trimmed name, else e-mail, else "A collaborator".
QString shareOwnerLabel(const std::optional<ShareOwner> &owner, const AppLocalizations *l10n = nullptr);

class SharedScreen : public QWidget {
    Q_OBJECT
public:
    using OpenGroup = std::function<void(const QString &groupId, const std::optional<QString> &sprintId)>;
    using OpenTask = std::function<void(const TaskItem &)>;
    using OpenDocument = std::function<void(const TaskDocument &)>;
    using ManageGroup = std::function<void(const TaskGroup &)>;

    SharedScreen(ZidurezController *controller, OpenGroup onOpenGroup, OpenTask onOpenTask, OpenDocument onOpenDocument,
                 ManageGroup onManageGroup, QWidget *parent = nullptr);

    SharedTab shownTab() const;
    std::optional<SharedTab> pickedTab() const { return m_tab; }
    void setTab(SharedTab tab);
    void setQuery(const QString &query);
    const QSet<QString> &responding() const { return m_responding; }

    std::vector<ShareInvitation> _received() const;
    std::vector<OwnedResource> _owned() const;
    QString _title(const QString &type, const QString &id, const std::optional<QString> &resourceTitle) const;
    // Opening a resource from this page; none when it is not held locally.
    std::function<void()> _opener(const QString &type, const QString &id) const;
    std::function<void()> _manager(const QString &type, const QString &id) const;
    bool _narrow() const;
    QCoro::Task<> _respond(ShareInvitation share, bool accept);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> runRespond(QPointer<SharedScreen> self, ShareInvitation share, bool accept);
    void rebuild();
    bool _matches(const QString &text) const;
    QWidget *_typeLeading(const QString &type) const;
    QWidget *_groupDotOr(const QString &type, const QString &id) const;
    QWidget *_manageButton(const QString &resourceId, std::function<void()> action) const;
    QWidget *_receivedRow(const ShareInvitation &share);
    QWidget *_ownedRow(const OwnedResource &resource);
    QWidget *_invitationRow(const ShareInvitation &share);

    QPointer<ZidurezController> m_controller;
    OpenGroup m_onOpenGroup;
    OpenTask m_onOpenTask;
    OpenDocument m_onOpenDocument;
    ManageGroup m_onManageGroup;
    std::optional<SharedTab> m_tab;
    QString m_query;
    QSet<QString> m_responding;
    MvTextController *m_search = nullptr;
    class MvPageHeader *m_header = nullptr;
    QWidget *m_tabsSlot = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    bool m_shownNarrow = false;
};

class WorkspaceFrame;
// The page of the workspace's shared view, wired to the frame.
QWidget *makeSharedPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
