#pragma once

// The Trash section of the settings: the tasks sent to the trash, each restored or deleted for ever.
// The list is the controller's; the panel asks for a fresh load when it is first shown.

#include "app/presentation/settings/settings_sections.h"

#include <QHash>

namespace zidurez {

class SettingsText;
class TaskItem;
class TrashRow;

class TrashSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit TrashSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);
    void refresh() override;

    // The status line shown while the list is empty ("Loading…", the error or "The trash is empty.");
    // none when the list has rows.
    std::optional<QString> statusLine() const;

    QCoro::Task<> restore(TaskItem task);
    QCoro::Task<> remove(TaskItem task);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<ZidurezController> m_controller;
    SettingsText *m_status;
    MvAnimatedColumn *m_rows;
    QHash<QString, QPointer<TrashRow>> m_rowWidgets;
    bool m_loadAsked = false;
};

} // namespace zidurez
