#pragma once

// The options menu of a group card and the group actions it shares with the focus board's settings
// menu: due date, duplicate, copy for AI, complete all, clear, archive and unarchive, and the openers
// of the group's settings, performance and share dialogs. Results are toasts.

#include "app/models/structure.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zidurez {

class GroupHost;

struct ArchiveChoice {
    QString value;
    QString label;
    MvGlyph icon;
};
// "completed", "paused", "cancelled", "postponed" with their labels in the active language.
QList<ArchiveChoice> archiveChoices();

// "config", "performance", "due", "clear-due", "duplicate", "ai", "complete", "clear", "archive",
// "unarchive" as they apply to the group now.
QList<MvMenuItem> groupExtraItems(const GroupHost &host, const TaskGroup &group);
// The whole menu of a card: focus, Flow, notes, the shared items, title, description, colour, delete.
QList<MvMenuItem> groupCardMenuItems(const GroupHost &host, const TaskGroup &group);
// The values the card carries out itself ("focus", "flow", "notes", "title", "description",
// "color", "delete"); the rest go to runGroupMenu.
bool groupMenuValueForCard(const QString &value);

// Carries out a shared value for the group; unknown values do nothing.
QCoro::Task<> runGroupMenu(std::shared_ptr<GroupHost> host, QString value, TaskGroup group);
// A toast while the screen is shown.
void groupToast(const GroupHost &host, const QString &text, MvTone tone);

QCoro::Task<> showGroupConfiguration(std::shared_ptr<GroupHost> host, TaskGroup group);
QCoro::Task<> showGroupPerformance(std::shared_ptr<GroupHost> host, TaskGroup group);
QCoro::Task<> showGroupShare(std::shared_ptr<GroupHost> host, TaskGroup group);

// How a "complete all" or "clear" run ended, read from the controller around the run: the count of
// tasks written and, when the run stopped before every task was done or was refused, the reason.
struct GroupBulkOutcome {
    int count = 0;
    bool failed = false;
    QString message;
};
// The toast text and tone of an outcome (`complete` true for "complete all", false for "clear").
std::pair<QString, MvTone> groupBulkToast(const GroupBulkOutcome &outcome, bool complete);

// An icon button inside `owner` (laid out to fill it) that opens a menu: `open` builds and opens it,
// `choose` receives the chosen value. `side` and `iconSide` size the button (none: the standard one).
MvMenuButton *groupIconMenu(QWidget *owner, MvGlyph glyph, const QString &name, const QString &tooltip,
                            std::function<void()> open, std::function<void(const QString &)> choose,
                            std::optional<double> side = std::nullopt, std::optional<double> iconSide = std::nullopt);
// The same for an owner that opens the menu with open() and carries out a value with choose().
template <typename Owner>
MvMenuButton *groupIconMenuFor(Owner *owner, MvGlyph glyph, const QString &name, const QString &tooltip,
                               std::optional<double> side = std::nullopt, std::optional<double> iconSide = std::nullopt) {
    QPointer<Owner> self = owner;
    return groupIconMenu(
        owner, glyph, name, tooltip,
        [self] {
            if (self)
                self->open();
        },
        [self](const QString &value) {
            if (self)
                self->choose(value);
        },
        side, iconSide);
}

// The card's options button: opens the card menu built at the moment it opens. While the canvas is
// inline busy every choice does nothing; card values go to `onCardAction`, the others to runGroupMenu.
class GroupMenuButton : public QWidget {
    Q_OBJECT
public:
    GroupMenuButton(std::shared_ptr<GroupHost> host, TaskGroup group,
                    std::function<void(const QString &value)> onCardAction, QWidget *parent = nullptr);

    void setGroup(TaskGroup group);
    const TaskGroup &group() const { return m_group; }
    QList<MvMenuItem> items() const;
    void choose(const QString &value);
    void open();

    QSize sizeHint() const override;

private:
    std::shared_ptr<GroupHost> m_host;
    TaskGroup m_group;
    std::function<void(const QString &)> m_onCardAction;
    MvMenuButton *m_menu = nullptr;
};

} // namespace zidurez
