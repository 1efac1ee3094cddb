/*
 * Decides which changes to a group are open to the user, offers them in the settings menu and
 * carries out the chosen one. GroupSettingsButton::items() builds the entries from the current
 * rights, and choose() maps an entry's string value to an action, so the two must use the same
 * values. The dialogs run as detached coroutines that hold the host and look again at the screen
 * or the controller after a wait, because either may go away while a dialog is open or a write is
 * under way.
 */
#include "app/presentation/groups/group_settings.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

QString groupSettingsText(const char *source) { return QCoreApplication::translate("GroupSettings", source); }

// A group with no last update counts as unreadable, just like one whose text does not parse.
bool lastUpdateReadable(const TaskGroup &group) {
    return group.updatedAt() && DateTime::tryParse(*group.updatedAt()).has_value();
}

// A round dot of one colour, 14 across.
class ColorDot : public QWidget {
public:
    ColorDot(QColor color, QWidget *parent = nullptr) : QWidget(parent), m_color(color) {
        setFixedSize(14, 14);
        // Clicks pass through the dot to the row that holds it, so pressing the dot chooses the
        // colour.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The row centres its leading mark by the mark's size hint.
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An invalid colour stands for "no colour" and is drawn in the secondary text colour; the
        // "Remove color" entry relies on this.
        p.setBrush(m_color.isValid() ? m_color : MvTokens::palette(this).textSecondary);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

struct ColorEntry {
    const char *label;
    const char *value;
};

// The labels are only marked for translation here and stay in the source language;
// groupSettingsText() translates them each time the choices are built, so they follow the language
// in force then.
const ColorEntry kColors[] = {
    {QT_TRANSLATE_NOOP("GroupSettings", "Purple"), "#7C3AED"},  {QT_TRANSLATE_NOOP("GroupSettings", "Violet"), "#8B5CF6"},
    {QT_TRANSLATE_NOOP("GroupSettings", "Blue"), "#3B82F6"},    {QT_TRANSLATE_NOOP("GroupSettings", "Cyan"), "#06B6D4"},
    {QT_TRANSLATE_NOOP("GroupSettings", "Emerald"), "#10B981"}, {QT_TRANSLATE_NOOP("GroupSettings", "Lime"), "#84CC16"},
    {QT_TRANSLATE_NOOP("GroupSettings", "Amber"), "#F59E0B"},   {QT_TRANSLATE_NOOP("GroupSettings", "Orange"), "#F97316"},
    {QT_TRANSLATE_NOOP("GroupSettings", "Red"), "#EF4444"},     {QT_TRANSLATE_NOOP("GroupSettings", "Pink"), "#EC4899"},
};

MvMenuItem groupSettingsItem(const QString &value, const QString &label, MvGlyph icon) {
    return MvMenuItem::of(value, label, icon);
}

// Writes the text on the group as the form first saw it, so the write carries that last update.
QCoro::Task<bool> writeGroupField(QPointer<ZidurezController> controller, bool description, QString value, Json base) {
    // A base that cannot be read back into a group ends as a failed write (false) instead of an
    // exception leaving the coroutine.
    std::optional<TaskGroup> group;
    try {
        group = TaskGroup::fromJson(base);
    } catch (...) {
        group.reset();
    }
    if (!controller || !group)
        co_return false;
    // Just one field of the patch is set, the one the form edits.
    GroupPatch patch;
    if (description)
        patch.description = value;
    else
        patch.title = value;
    auto write = controller->updateGroup(*group, patch);
    co_return co_await std::move(write);
}

} // namespace

bool canEditGroupMetadata(const GroupHost &host, const TaskGroup &group) {
    const ZidurezController *controller = host.controller();
    if (!controller || !controller->canEditGroup(group.id()) || !controller->canMutateEntityMetadata())
        return false;
    // Outside the demo a readable last update is also required, so a group without one cannot be
    // edited even by a user with the rights.
    return host.demo() || lastUpdateReadable(group);
}

bool canOpenGroupForm(const GroupHost &host, const TaskGroup &group) {
    if (canEditGroupMetadata(host, group))
        return true;
    // This path does not ask for a readable last update or for metadata writes to be possible, but
    // it still needs a signed-in user, no access change pending and the right to edit this group.
    const ZidurezController *controller = host.controller();
    // Offline, the form opens on its local draft, which the user may keep editing.
    return controller && controller->offline() && controller->user() && !controller->accessChangePending() &&
           controller->canEditGroup(group.id());
}

Json groupBase(const TaskGroup &group) {
    // A missing value becomes JSON null, so all eight keys are present whatever the group lacks.
    const auto opt = [](const auto &value) -> Json { return value ? Json(*value) : Json(nullptr); };
    return Json{{"id", group.id()},
                {"userId", group.userId()},
                {"title", group.title()},
                {"description", opt(group.description())},
                {"color", opt(group.color())},
                {"columnIndex", opt(group.columnIndex())},
                {"positionInColumn", opt(group.positionInColumn())},
                {"updatedAt", opt(group.updatedAt())}};
}

QList<MvMenuItem> groupColorChoices() {
    QList<MvMenuItem> items;
    for (const ColorEntry &entry : kColors) {
        MvMenuItem choice = MvMenuItem::of(QString::fromLatin1(entry.value), groupSettingsText(entry.label));
        const QColor color = parseColor(QString::fromLatin1(entry.value));
        // The menu entry keeps a function, not a widget: each call makes a new dot without a
        // parent, and the colour is captured by value because the loop's variable is gone by then.
        choice.leading = [color] { return new ColorDot(color); };
        items << choice;
    }
    MvMenuItem none = MvMenuItem::of(QString(), QCoreApplication::translate("GroupSettings", "Remove color"));
    none.leading = [] { return new ColorDot(QColor()); };
    items << none;
    return items;
}

// Host and group are taken by value so that the coroutine's own copies last through both waits,
// after the caller has returned.
QCoro::Task<> pickGroupColor(std::shared_ptr<GroupHost> host, TaskGroup group) {
    QWidget *context = host->context();
    if (!context)
        co_return;
    auto dialog = showMvChoiceDialog<QString>(context, groupColorChoices,
                                              [] { return QCoreApplication::translate("GroupSettings", "Group color"); });
    const std::optional<QString> chosen = co_await std::move(dialog);
    // The controller is fetched only after the dialog has closed, since it may have gone while the
    // dialog was open.
    ZidurezController *controller = host->controller();
    // A dialog closed without a choice gives no value and ends here. "Remove color" gives a value
    // that is an empty string, so it passes and is written.
    if (!chosen || !host->shown() || !controller)
        co_return;
    GroupPatch patch;
    patch.color = *chosen;
    QPointer<ZidurezController> guard(controller);
    auto write = controller->updateGroup(group, patch);
    const bool ok = co_await std::move(write);
    // The guard is checked after the write because the error text and the uncertain actions are
    // read from the controller below.
    if (ok || !host->shown() || !guard)
        co_return;
    MvToastOptions options;
    options.tone = MvTone::neutral;
    if (!guard->uncertainActions().empty()) {
        options.actionLabel = QCoreApplication::translate("GroupSettings", "Review");
        options.duration = MvToast::longDuration;
        // The toast may outlast the screen, so its action holds the host weakly and does nothing
        // once the host is gone or no longer shown.
        std::weak_ptr<GroupHost> weak = host;
        options.onAction = [weak] {
            if (auto h = weak.lock(); h && h->shown())
                h->reviewActions();
        };
    }
    MvToast::show(host->context(), guard->errorMessage().value_or(QCoreApplication::translate("GroupSettings", "Couldn’t change the color.")), options);
}

EntityFormOptions groupFieldForm(ZidurezController *controller, const TaskGroup &group, bool description) {
    EntityFormOptions options;
    options.controller = controller;
    options.kind = QStringLiteral("group");
    options.entityKey = group.id();
    // Heading and label are functions, so their text is translated when the form asks for it and
    // not when the options are made.
    options.heading = [description] {
        return description ? QCoreApplication::translate("GroupSettings", "Edit description")
                           : QCoreApplication::translate("GroupSettings", "Edit title");
    };
    options.label = [description] {
        return description ? QCoreApplication::translate("GroupSettings", "Group description")
                           : QCoreApplication::translate("GroupSettings", "Group title");
    };
    options.initialValue = description ? group.description().value_or(QString()) : group.title();
    // The base is a snapshot of the group at this moment; onSubmit is handed a base, and
    // writeGroupField() rebuilds the group from that, not from the controller's newer state.
    options.base = groupBase(group);
    // If the controller is destroyed while the form is open, the guard turns null and submitting
    // returns false.
    QPointer<ZidurezController> guard(controller);
    options.onSubmit = [guard, description](QString value, Json base) {
        return writeGroupField(guard, description, std::move(value), std::move(base));
    };
    return options;
}

QCoro::Task<> groupFormDialog(std::shared_ptr<GroupHost> host, TaskGroup group, bool description) {
    QWidget *context = host->context();
    if (!context)
        co_return;
    EntityFormOptions options = groupFieldForm(host->controller(), group, description);
    // The key keeps the two forms of one group apart: for id "g1" the title form gets
    // "focus-group-form-g1-false" and the description form "focus-group-form-g1-true". Both parts
    // are filled in by one arg() call, so a "%2" inside an id would stay as it is.
    options.dialogKey = QStringLiteral("focus-group-form-%1-%2")
                            .arg(group.id(), description ? QStringLiteral("true") : QStringLiteral("false"));
    std::weak_ptr<GroupHost> weak = host;
    options.onReviewSync = [weak] {
        if (auto h = weak.lock(); h && h->shown())
            h->reviewActions();
    };
    auto dialog = showEntityFormDialog(context, std::move(options));
    co_await std::move(dialog);
}

// ---- settings button --------------------------------------------------------------------------------

GroupSettingsButton::GroupSettingsButton(std::shared_ptr<GroupHost> host, std::optional<TaskGroup> group, QWidget *parent)
    : QWidget(parent), m_host(std::move(host)), m_group(std::move(group)) {
    setObjectName(QStringLiteral("focus-settings"));
    m_menu = groupIconMenuFor(this, GroupGlyphs::settings, QStringLiteral("focus-settings-button"),
                              QCoreApplication::translate("GroupSettings", "Settings"));
}

// Nothing is redrawn here; the new group counts from the next items(), open() or choose().
void GroupSettingsButton::setGroup(std::optional<TaskGroup> group) { m_group = std::move(group); }

QSize GroupSettingsButton::sizeHint() const { return m_menu->sizeHint(); }

QList<MvMenuItem> GroupSettingsButton::items() const {
    QList<MvMenuItem> items;
    if (m_group) {
        const TaskGroup &group = *m_group;
        items << groupSettingsItem(QStringLiteral("group"), QCoreApplication::translate("GroupSettings", "Group settings"), GroupGlyphs::settings)
              << groupSettingsItem(QStringLiteral("share"), QCoreApplication::translate("GroupSettings", "Share group"), GroupGlyphs::share)
              << groupSettingsItem(QStringLiteral("notes"), QCoreApplication::translate("GroupSettings", "Group notes"), GroupGlyphs::notes);
        // The shared entry "config" is left out, as this menu has its own "Group settings" entry,
        // which opens the configuration.
        for (const MvMenuItem &extra : groupExtraItems(*m_host, group)) {
            if (extra.value.toString() != QLatin1String("config"))
                items << extra;
        }
        if (canOpenGroupForm(*m_host, group)) {
            items << mvMenuDivider() << groupSettingsItem(QStringLiteral("title"), QCoreApplication::translate("GroupSettings", "Edit title"), GroupGlyphs::edit)
                  << groupSettingsItem(QStringLiteral("description"), QCoreApplication::translate("GroupSettings", "Edit description"), GroupGlyphs::description);
        }
        // Colour needs the stricter check because it has no form draft to fall back on. A user who
        // is offline may thus see the title and description entries without this one.
        if (canEditGroupMetadata(*m_host, group))
            items << groupSettingsItem(QStringLiteral("color"), QStringLiteral("Color"), GroupGlyphs::color);
        items << mvMenuDivider();
    }
    // Without a group this is the only entry, with no divider above it.
    items << groupSettingsItem(QStringLiteral("app"), QCoreApplication::translate("GroupSettings", "App settings"), GroupGlyphs::appSettings);
    return items;
}

void GroupSettingsButton::open() {
    // The entries are built right before opening, so rights that changed since the last time are
    // taken into account.
    m_menu->setItems(items());
    m_menu->open();
}

void GroupSettingsButton::choose(const QString &value) {
    // Handled first because it needs no group and stays available while an inline form is busy;
    // every other value is dropped in those cases.
    if (value == QLatin1String("app")) {
        m_host->openSettings();
        return;
    }
    if (!m_group || m_host->inlineBusy())
        return;
    // A copy, because setGroup() may replace m_group while an action is still using the group.
    const TaskGroup group = *m_group;
    // Values not named in this chain, such as those added by groupExtraItems(), fall through to
    // runGroupMenu().
    if (value == QLatin1String("group"))
        detach(showGroupConfiguration(m_host, group));
    else if (value == QLatin1String("share"))
        detach(showGroupShare(m_host, group));
    else if (value == QLatin1String("notes"))
        m_host->showNotesThread(QStringLiteral("group"), group.id());
    else if (value == QLatin1String("title"))
        detach(groupFormDialog(m_host, group, false));
    else if (value == QLatin1String("description"))
        detach(groupFormDialog(m_host, group, true));
    else if (value == QLatin1String("color"))
        detach(pickGroupColor(m_host, group));
    else
        detach(runGroupMenu(m_host, value, group));
}

} // namespace zidurez
