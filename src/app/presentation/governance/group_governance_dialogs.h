#pragma once

// The group settings dialog: one working copy of the group's configuration document, edited on the
// credits, roles-and-people and statuses tabs and saved with one write guarded by the document's
// revision; the owner's Kanban subcategories switch; the advanced-permissions section.

#include "app/core/json.h"
#include "app/models/advanced_permissions.h"
#include "app/models/structure.h"
#include "app/ui/mv_dialog.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class AppLocalizations;
class MvTextController;
class ZidurezController;

class GroupConfigDialog : public MvDialog {
    Q_OBJECT
public:
    GroupConfigDialog(ZidurezController *controller, TaskGroup group, QWidget *parent = nullptr);

    // A deep copy of an object (anything else: an empty object), and the objects of a list, each copied.
    static Json _deepMap(const Json &value);
    static Json _mapList(const Json &value);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loadFailed() const { return m_loadFailed; }
    bool enabling() const { return m_enabling; }
    bool remoteChanges() const { return m_remoteChanges; }
    const std::optional<Json> &document() const { return m_document; }
    const Json &workingCopy() const { return m_working; }
    const QString &selectedTab() const { return m_tab; }
    const QString &rulesScope() const { return m_rulesScope; }
    std::optional<bool> subcategories() const { return m_subcategories; }
    MvTextController *defaultValueField() const { return m_defaultValue; }
    MvTextController *timeZoneField() const { return m_timeZone; }
    // How many person cards were built (a card whose content did not change is kept).
    int personCardBuilds() const { return m_personCardBuilds; }

    bool canManage() const;
    bool _isOwner() const;
    bool _ownerLike() const;
    std::optional<AdvancedPermissionsState> _adv() const;
    bool _advOn() const;
    bool _ro() const { return m_saving; }

    void selectTab(const QString &tab);
    void setRulesScope(const QString &scope);
    void setSubcategories(bool value);

    QCoro::Task<> _reload();
    QCoro::Task<> _save();
    QCoro::Task<> _enableAdvanced();
    QCoro::Task<> _toSimple();
    QCoro::Task<> _changeStatusMode(QString mode);
    QCoro::Task<> _deleteRole(int index);

    Json _members() const;
    Json _roles() const;
    Json _users() const;
    Json _statuses() const;
    std::optional<Json> _member(const QString &userId) const;
    void _updateMember(const QString &userId, const Json &patch);
    void _setRoles(Json roles);
    void _moveRole(int from, int to);
    // Stores one key of the working copy as a state change.
    void setWorking(const char *key, Json value);
    // Copies `rules`, sets or removes `key` and hands the copy on.
    void _setRule(const Json &rules, const QString &key, std::optional<Json> value,
                  const std::function<void(Json)> &onChanged);
    // Shows a loaded document as the load does (the seen policy version `version`).
    void applyLoaded(std::optional<Json> document, qint64 version, bool first);
    void createRole();
    // The rules of the statuses tab's scope, and where a changed copy of them goes.
    std::pair<Json, std::function<void(Json)>> _stateRules();
    Json _groupSprints() const;
    QString _scopeSummary(const QString &userId) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Card {
        QPointer<QWidget> widget;
        std::string signature;
    };
    // A person's scope line and access label with the text of the member entry they were worked out
    // from: while the rest of what summaries read stays the same (m_summaryInputs), a rebuild after
    // one person's change resolves that person's rules again, not everybody's.
    struct PersonSummary {
        std::string member;
        QString summary;
        QString access;
    };

    static QCoro::Task<> runLoad(QPointer<GroupConfigDialog> self, bool first);
    static QCoro::Task<> runSave(QPointer<GroupConfigDialog> self);
    static QCoro::Task<> runEnable(QPointer<GroupConfigDialog> self);
    static QCoro::Task<> runToSimple(QPointer<GroupConfigDialog> self);
    static QCoro::Task<> runChangeMode(QPointer<GroupConfigDialog> self, QString mode);
    static QCoro::Task<> runDeleteRole(QPointer<GroupConfigDialog> self, int index);

    void _onController();
    void rebuild();
    Json _credits() const;
    bool _subcategoriesDefault() const;

    QWidget *_row(const QString &title, const QString &subtitle, QWidget *control);
    void _creditsTab();
    void _statesTab();
    void _rolesTab();
    QWidget *_stateSelect(const QString &key, const Json &rules, std::function<void(Json)> store);
    QWidget *_ruleFields(const Json &rules, std::function<void(Json)> onChanged, const QString &scopeKey);
    // Adds the keyed card to the content: the one already shown when its signature is unchanged,
    // else a new one from `build`, opened when the one it replaces was open.
    void placeCard(const QString &key, const std::string &signature, const std::function<QWidget *(bool open)> &build);
    void add(QWidget *widget);
    const AppLocalizations &l10n() const;
    QString scopeSummaryWith(const QString &userId, const Json &rules, const QHash<QString, QString> &sprintNames,
                             const Json &statuses, const AppLocalizations &t) const;

    QPointer<ZidurezController> m_controller;
    TaskGroup m_group;
    bool m_loading = true;
    bool m_saving = false;
    bool m_loadFailed = false;
    bool m_enabling = false;
    bool m_remoteChanges = false;
    std::optional<Json> m_document;
    Json m_working = Json::object();
    QString m_tab = QStringLiteral("credits");
    QString m_rulesScope = QStringLiteral("defaults");
    std::optional<bool> m_subcategories;
    bool m_subcategoriesAtLoad = false;
    qint64 m_seenPolicy = 0;
    MvTextController *m_defaultValue = nullptr;
    MvTextController *m_timeZone = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHash<QString, Card> m_cards;
    QHash<QString, Card> m_previousCards;
    std::vector<QWidget *> m_next;
    int m_personCardBuilds = 0;
    QHash<QString, PersonSummary> m_personSummaries;
    std::string m_summaryInputs;
    mutable std::shared_ptr<const AppLocalizations> m_l10n;
};

} // namespace zidurez
