#pragma once

// The block of the group settings that switches a group between simple sharing and advanced
// permissions, the crown that marks a group using advanced permissions, and the flow that hands a
// group back to simple sharing after the owner decided, person by person, who stays.

#include "app/models/advanced_permissions.h"
#include "app/models/simple_sharing.h"
#include "app/models/structure.h"
#include "app/ui/mv_dialog.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zidurez {

class ZidurezController;

// The crown icon in the warning colour, with its tooltip.
class AdvancedPermissionsCrown : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedPermissionsCrown(double size = 14, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};

// The framed switch of advanced permissions; it reports a switch and never changes its own look.
class AdvancedPermissionsSection : public QWidget {
    Q_OBJECT
public:
    AdvancedPermissionsSection(AdvancedPermissionsState state, bool maySwitch, bool busy,
                               std::function<void()> turnOn, std::function<void()> switchToSimple,
                               QWidget *parent = nullptr);
    bool switchEnabled() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    AdvancedPermissionsState m_state;
    bool m_maySwitch;
    class MvTextLabel *m_title = nullptr;
    class MvTextLabel *m_description = nullptr;
    class MvTextLabel *m_ownerNote = nullptr;
    class MvSwitch *m_switch = nullptr;
};

// The dialog of the switch back to simple sharing: a selection step and a review step.
class SimpleSharingDialog : public MvDialog {
    Q_OBJECT
public:
    enum class Decision { keep, remove };

    SimpleSharingDialog(ZidurezController *controller, TaskGroup group, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool applying() const { return m_applying; }
    bool reviewing() const { return m_reviewing; }
    const std::optional<QString> &notice() const { return m_notice; }
    const std::vector<SimpleShareMember> &members() const { return m_members; }
    std::optional<Decision> decision(const QString &key) const;
    QString level(const QString &key) const { return m_levels.value(key); }
    bool allChosen() const;

    void choose(const QString &key, Decision decision);
    void setLevel(const QString &key, const QString &level);
    void review();
    void back();
    QCoro::Task<> apply();

protected:
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> runLoad(QPointer<SimpleSharingDialog> self, std::optional<QString> notice);
    static QCoro::Task<> runApply(QPointer<SimpleSharingDialog> self);
    void rebuild();
    QWidget *selection();
    QWidget *reviewBody();
    QWidget *memberCard(const SimpleShareMember &member);
    int counted(Decision decision) const;

    QPointer<ZidurezController> m_controller;
    TaskGroup m_group;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_applying = false;
    bool m_reviewing = false;
    std::optional<QString> m_notice;
    std::vector<SimpleShareMember> m_members;
    QHash<QString, std::optional<Decision>> m_decisions;
    QHash<QString, QString> m_levels;
    QWidget *m_content = nullptr;
};

// Shows the switch back to simple sharing; true only when the group was switched.
QCoro::Task<bool> showSimpleSharingFlow(QWidget *context, ZidurezController *controller, TaskGroup group);

// The four access levels in menu order and their labels ("View", "Comment", "Edit", "Manage").
const QStringList &simpleSharingLevels();
QString simpleSharingLevelLabel(const QString &level);

} // namespace zidurez
