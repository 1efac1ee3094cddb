#pragma once

// The focus board's settings button of a group, the rights that decide who may change a group's
// title, description and colour, the form that edits the title or description, and the colour
// choice. Every write goes through ZidurezController::updateGroup.

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/presentation/forms/entity_form.h"
#include "app/ui/mv_menu.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class GroupHost;

// The user may edit the group, metadata writes are possible now and, outside the demo, the group's
// last update parses as a date.
bool canEditGroupMetadata(const GroupHost &host, const TaskGroup &group);
// canEditGroupMetadata, or, while offline, a local form draft of the group may be used.
bool canOpenGroupForm(const GroupHost &host, const TaskGroup &group);
// {"id", "userId", "title", "description", "color", "columnIndex", "positionInColumn", "updatedAt"}.
Json groupBase(const TaskGroup &group);

// The eleven colour choices (value "#RRGGBB", or "" that removes the colour), each led by its dot.
QList<MvMenuItem> groupColorChoices();
// Asks for a colour and writes it; a failure shows a toast (with "Review" when actions await review).
QCoro::Task<> pickGroupColor(std::shared_ptr<GroupHost> host, TaskGroup group);
// The entity form of the group's title (`description` false) or description: the group's draft, the
// texts, the base and the write; hosts add the look and the review of queued actions.
EntityFormOptions groupFieldForm(ZidurezController *controller, const TaskGroup &group, bool description);
// The form of the group's title or description in a dialog; completes when it closes.
QCoro::Task<> groupFormDialog(std::shared_ptr<GroupHost> host, TaskGroup group, bool description);

// The settings button of the focus board ("focus-settings"): the group's settings, sharing, notes,
// the group menu's shared actions, title, description and colour, and the application settings.
class GroupSettingsButton : public QWidget {
    Q_OBJECT
public:
    GroupSettingsButton(std::shared_ptr<GroupHost> host, std::optional<TaskGroup> group, QWidget *parent = nullptr);

    void setGroup(std::optional<TaskGroup> group);
    const std::optional<TaskGroup> &group() const { return m_group; }
    // The items the menu offers now.
    QList<MvMenuItem> items() const;
    // Carries out a chosen value as the menu does.
    void choose(const QString &value);
    // Opens the menu.
    void open();

    QSize sizeHint() const override;

private:
    std::shared_ptr<GroupHost> m_host;
    std::optional<TaskGroup> m_group;
    MvMenuButton *m_menu = nullptr;
};

} // namespace zidurez
