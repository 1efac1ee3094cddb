#pragma once

#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/ui/mv_menu.h"
#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

class ZidurezController;

// How a status is named and drawn. `customStatus` is set only when a non-default custom status
// decided the look.
struct TaskStatusVisual {
    QColor color;
    std::optional<CustomStatus> customStatus;
    QString icon;
    QString name;
};

// A value of the status menu: a category and, for a non-default custom status, its id. A default
// custom status always stands as "no custom status".
struct TaskStatusValue {
    QString status;
    std::optional<QString> customStatusId;

    friend bool operator==(const TaskStatusValue &a, const TaskStatusValue &b) {
        return a.status == b.status && a.customStatusId == b.customStatusId;
    }
    friend bool operator!=(const TaskStatusValue &a, const TaskStatusValue &b) { return !(a == b); }
};

// The three categories in menu order.
const QStringList &taskStatusCategories();

// The English or Spanish name of a category ("Pending" for any unknown value).
QString taskStatusCategoryName(const QString &category);
// The icon name and colour of a category.
QString taskStatusCategoryIcon(const QString &category);
QColor taskStatusCategoryColor(const ZidurezPalette &palette, const QString &category);

// A custom status colour: "#RRGGBB" (an alpha byte above is ignored), always opaque; none when the
// text is not hexadecimal.
std::optional<QColor> statusHexColor(const QString &text);

// The custom status's name when the task names one of the controller's statuses, else its category's.
QString taskStatusName(const ZidurezController &controller, const TaskItem &task);

TaskStatusVisual statusVisualFor(const ZidurezPalette &palette, const std::vector<CustomStatus> &statuses,
                                 const QString &status, const std::optional<QString> &customStatusId = std::nullopt);
// (icon name, colour) of the task's status.
std::pair<QString, QColor> taskStatusVisualIn(const ZidurezPalette &palette, const std::vector<CustomStatus> &statuses,
                                              const TaskItem &task);
std::pair<QString, QColor> taskStatusVisual(const ZidurezPalette &palette, const ZidurezController &controller,
                                            const TaskItem &task);

// `color`, blended step by step towards `target` until it reaches a contrast of 4.5:1 on
// `background`; the target itself when no step does.
QColor readableStatusColor(const QColor &color, const QColor &background, const QColor &target);
// The contrast ratio of two colours by their relative luminance (alpha ignored).
double statusContrastRatio(const QColor &a, const QColor &b);

struct TaskStatusMenuOptions {
    // Whether an entry may be chosen; the task's own state capabilities when empty.
    std::function<bool(const QString &status, const std::optional<QString> &customStatusId)> allowed;
    // Called with the category of every entry that carries no custom status id.
    std::function<void(const QString &category)> decorate;
};

// The entries of the status menu, with TaskStatusValue values.
QList<MvMenuItem> taskStatusMenuItems(const ZidurezPalette &palette, const ZidurezController &controller,
                                      const TaskItem &task, const TaskStatusMenuOptions &options = {});
// The menu value of the task's present status.
TaskStatusValue taskStatusMenuSelection(const ZidurezController &controller, const TaskItem &task);

} // namespace zidurez

Q_DECLARE_METATYPE(zidurez::TaskStatusValue)
