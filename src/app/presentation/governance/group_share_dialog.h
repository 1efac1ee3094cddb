#pragma once

// Sharing a group or a document by e-mail: a new share with its access level (and, for a group, the
// own-task limits), and the shares already granted, whose level and limits change in place or which
// are revoked. The list is the controller's owned shares of the resource.

#include "app/models/share.h"
#include "app/ui/mv_dialog.h"

#include <QPointer>

#include <optional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace zidurez {

class ContactAutocompleteField;
class MvButton;
class MvTextController;
class TaskDocument;
class ZidurezController;

class GroupShareDialog : public MvDialog {
    Q_OBJECT
public:
    GroupShareDialog(ZidurezController *controller, QString resourceType, QString resourceId, QString title,
                     QWidget *parent = nullptr);
    // The dialog of a document ("Untitled" when it has no title, in the language in force).
    static GroupShareDialog *document(ZidurezController *controller, const TaskDocument &document, QWidget *parent = nullptr);

    const QString &resourceType() const { return m_resourceType; }
    const QString &resourceId() const { return m_resourceId; }
    const QString &role() const { return m_role; }
    bool viewOwn() const { return m_viewOwn; }
    bool editOwn() const { return m_editOwn; }
    bool sharing() const { return m_sharing; }
    const std::optional<QString> &busyShare() const { return m_busyShare; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    MvTextController *emailText() const { return m_email; }
    // The owned shares of this resource that are not revoked, in the controller's order.
    std::vector<ShareInvitation> _shares() const;

    void setRole(const QString &role);
    void setViewOwn(bool value);
    void setEditOwn(bool value);
    QCoro::Task<> _submit();
    // One change of an existing share: a role, or one of the two limits.
    struct Change {
        std::optional<QString> role;
        std::optional<bool> viewOwn;
        std::optional<bool> editOwn;
    };
    QCoro::Task<> _update(ShareInvitation share, QString failure, Change change);
    QCoro::Task<> _revoke(ShareInvitation share);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<> runSubmit(QPointer<GroupShareDialog> self);
    static QCoro::Task<> runUpdate(QPointer<GroupShareDialog> self, ShareInvitation share, QString failure, Change change);
    static QCoro::Task<> runRevoke(QPointer<GroupShareDialog> self, ShareInvitation share);
    void rebuild();
    void _revealSubmit(bool open);
    bool isGroup() const { return m_resourceType == u"group"; }
    QWidget *_scope(const QString &title, const QString &text, bool value, bool enabled, const QString &name,
                    std::function<void(bool)> onChanged);
    QWidget *_row(const ShareInvitation &share, bool first);

    QPointer<ZidurezController> m_controller;
    QString m_resourceType;
    QString m_resourceId;
    QString m_title;
    QString m_role = QStringLiteral("viewer");
    bool m_viewOwn = false;
    bool m_editOwn = false;
    bool m_sharing = false;
    std::optional<QString> m_busyShare;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    MvTextController *m_email = nullptr;
    ContactAutocompleteField *m_field = nullptr;
    QWidget *m_formRow = nullptr;
    QBoxLayout *m_formLayout = nullptr;
    QWidget *m_roleSlot = nullptr;
    class MvTextLabel *m_help = nullptr;
    QWidget *m_dynamic = nullptr;
    QVBoxLayout *m_dynamicLayout = nullptr;
    QPointer<MvButton> m_submit;
};

// Labels of the share vocabulary as the share dialog shows them.
QString shareDialogRoleLabel(const QString &role);
bool shareDialogReadOnlyRole(const QString &role);

} // namespace zidurez
