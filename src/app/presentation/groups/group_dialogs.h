#pragma once

// The group's settings, performance and share dialogs as the group menu opens them. Their content
// belongs to the group governance screens; until those are part of the application each dialog shows
// its title and a Close button.

#include "app/models/structure.h"
#include "app/ui/mv_dialog.h"

#include <QPointer>

namespace zidurez {

class ZidurezController;

class GroupConfigDialog : public MvDialog {
    Q_OBJECT
public:
    GroupConfigDialog(ZidurezController *controller, TaskGroup group, QWidget *parent = nullptr);

private:
    QPointer<ZidurezController> m_controller;
    TaskGroup m_group;
};

class GroupPerformanceDialog : public MvDialog {
    Q_OBJECT
public:
    GroupPerformanceDialog(ZidurezController *controller, TaskGroup group, QWidget *parent = nullptr);

private:
    QPointer<ZidurezController> m_controller;
    TaskGroup m_group;
};

class GroupShareDialog : public MvDialog {
    Q_OBJECT
public:
    GroupShareDialog(ZidurezController *controller, QString resourceType, QString resourceId, QString title,
                     QWidget *parent = nullptr);

    const QString &resourceType() const { return m_resourceType; }
    const QString &resourceId() const { return m_resourceId; }

private:
    QPointer<ZidurezController> m_controller;
    QString m_resourceType;
    QString m_resourceId;
};

} // namespace zidurez
