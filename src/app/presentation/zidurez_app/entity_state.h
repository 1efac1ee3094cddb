#pragma once

// How statuses, urgencies, days and resource types read and look across the screens, and the status
// control of groups, sprints and documents: a button showing the entity's workflow status (or its
// custom status) that lets the user change it from a menu on wide windows and from a bottom sheet on
// narrow ones.

#include "app/l10n/localization.h"
#include "app/models/structure.h"
#include "app/state/shared_list.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppLocalizations;
class MvMenuButton;
class WorkspaceFrame;
class ZidurezController;
struct ZidurezPalette;

// An icon name of ZidurezIcon and the colour to draw it in.
struct StatusVisual {
    QString icon;
    QColor color;
    bool operator==(const StatusVisual &other) const = default;
};

// A colour text ("#3366CC", "3366CC"; an alpha in eight-digit form is ignored) as an opaque colour;
// anything unreadable, empty or absent is the kit's violet.
QColor parseColor(const std::optional<QString> &text);
// "Completed", "In progress" (also for "in-progress"), "Blocked", anything else "Pending".
QString statusLabel(const QString &status, const AppLocalizations &l10n);
// The category's look, refined by a custom status: its icon when it has one, its colour when it is
// not a default status and has one. Only "in_progress" counts as in progress here.
StatusVisual statusVisual(const ZidurezPalette &palette, const QString &status, const CustomStatus *custom = nullptr);
// "Critical", "High", "Medium", anything else "Low".
QString urgencyLabel(const std::optional<QString> &urgency, const AppLocalizations &l10n);
// "low" has its own look; an unknown or missing urgency reads "Low" but looks neutral.
StatusVisual urgencyVisual(const ZidurezPalette &palette, const std::optional<QString> &urgency);
// The visual's icon at size 14.
QWidget *visualIcon(const StatusVisual &visual, QWidget *parent = nullptr);
// The short date of an ISO day ("YYYY-MM-DD"), with the year when asked; any other text as it is.
QString dateLabel(const QString &day, const AppLocalizations &l10n, bool year = false);
// "Group", "Task", "Document", "Sprint", anything else "Resource".
QString resourceTypeLabel(const QString &type, const AppLocalizations &l10n);

// A read-only status glyph, announced as "Status: <label>". The full badge sits in a tinted box with
// the accent glyph; the compact one (the Flow rows' badge) is a bare 28 × 28 glyph in the category's
// colour.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const QString &status, bool compact, const AppLocalizations &l10n, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    bool isCompact() const { return m_compact; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    bool m_compact;
};
// The full badge (tinted box) and the compact one.
StatusBadge *statusBadge(const QString &status, const AppLocalizations &l10n, QWidget *parent = nullptr);
StatusBadge *workflowStatusBadge(const QString &status, const AppLocalizations &l10n, QWidget *parent = nullptr);

// ---- the entity state control -------------------------------------------------------------------

// One choice of the status control: a category, optionally refined by a custom status.
struct EntityStatusOption {
    QString category;
    std::optional<QString> customStatusId;
    QString label;
    QString icon;
    QColor color;
};

// The custom statuses of one owner, by name.
QList<CustomStatus> ownerStatusCatalog(const std::vector<CustomStatus> &statuses, const std::optional<QString> &owner);
// Each category ("pending", "in_progress", "completed") followed by the catalog's statuses of that
// category that are not defaults.
QList<EntityStatusOption> entityStatusOptions(const QList<CustomStatus> &catalog, const AppLocalizations &l10n);
// The title of a category's section in the sheet ("PENDING" ...).
QString statusSectionTitle(const QString &category, const AppLocalizations &l10n);

// What the control shows of one entity now.
struct EntityStateModel {
    QString status;
    std::optional<CustomStatus> current;
    QList<CustomStatus> catalog;
    QList<EntityStatusOption> options;
    bool enabled = false;
    // The current custom status's name, else the status label.
    QString name;
    // "Status of <title>: <name>".
    QString label;
};

// An owner's catalog and the options it gives, with what they were made from: a model made again
// takes them as they are while the statuses, the owner and the language stay the same.
struct EntityStatusChoices {
    SharedList<CustomStatus> statuses;
    std::optional<QString> owner;
    std::optional<Language> language;
    QList<CustomStatus> catalog;
    QList<EntityStatusOption> options;
};

// The model of the group, sprint or document with that id (`type` "group", "sprint", "document");
// none when the controller does not hold it. `busy` holds the "<type>:<id>" keys whose status is
// being changed elsewhere. `choices`, when given, are reused when they still hold and replaced
// when not.
std::optional<EntityStateModel> entityStateModel(const ZidurezController &controller, const QString &type, const QString &id,
                                                 const QString &title, const QSet<QString> &busy, const AppLocalizations &l10n,
                                                 EntityStatusChoices *choices = nullptr);

// The status sheet of narrow windows: the options (with section titles when the catalog holds any
// status) in a panel above the bottom edge. Answers the chosen option, none when it was closed.
QCoro::Task<std::optional<EntityStatusOption>> showEntityStatusSheet(QWidget *context, QList<EntityStatusOption> options,
                                                                     bool sectioned,
                                                                     std::shared_ptr<const AppLocalizations> l10n);

class EntityStateControl : public QWidget {
    Q_OBJECT
public:
    // Receives the chosen category and custom status id in place of the built-in change.
    using OnChoose = std::function<void(const QString &category, const std::optional<QString> &customStatusId)>;
    // A menu from this window width; a bottom sheet below it.
    static constexpr int kMenuWidth = 800;

    EntityStateControl(WorkspaceFrame *frame, QString type, QString id, QString title, bool compact = false,
                       OnChoose onChoose = {}, QWidget *parent = nullptr);

    const QString &type() const { return m_type; }
    const QString &entityId() const { return m_id; }
    bool isCompact() const { return m_compact; }
    // The model last shown; none while the entity is unknown (the control is then an empty box).
    const std::optional<EntityStateModel> &model() const { return m_model; }
    bool isChoosable() const;
    // What a tap does: the menu on wide windows, the sheet on narrow ones.
    void open();
    // Carries out a choice as the menu or sheet would.
    void choose(const QString &category, const std::optional<QString> &customStatusId);
    void setTitle(const QString &title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    class Face;
    void refresh();
    static QCoro::Task<> openSheet(QPointer<EntityStateControl> self, QList<EntityStatusOption> options, bool sectioned);
    static void carryOut(QPointer<WorkspaceFrame> frame, QPointer<ZidurezController> controller, const QString &type,
                         const QString &id, const OnChoose &onChoose, const QString &category,
                         const std::optional<QString> &customStatusId);
    static QCoro::Task<> apply(QPointer<WorkspaceFrame> frame, QPointer<ZidurezController> controller, QString type,
                               QString id, QString category, std::optional<QString> customStatusId);

    QPointer<WorkspaceFrame> m_frame;
    QPointer<ZidurezController> m_controller;
    QString m_type;
    QString m_id;
    QString m_title;
    bool m_compact;
    OnChoose m_onChoose;
    std::optional<EntityStateModel> m_model;
    EntityStatusChoices m_choices;
    MvMenuButton *m_menu = nullptr;
    Face *m_face = nullptr;
};

} // namespace zidurez
