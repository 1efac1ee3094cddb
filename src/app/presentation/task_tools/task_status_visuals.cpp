/*
 * Decides how a task's status is named, coloured and drawn, and builds the entries of the status
 * menu. Each category has a fallback name, icon and colour, which a custom status found by id can
 * override. Menu values and the task's present selection follow one rule, that a default custom
 * status carries no id, so the two can be compared. The contrast helpers blend a colour until it
 * can be read on its background. The functions keep no changing state and work from the palette,
 * controller and task they are given.
 */
#include "app/presentation/task_tools/task_status_visuals.h"

#include "app/presentation/common/list_view_parts.h"

#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_tokens.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

struct TaskStatusTexts {
    Q_DECLARE_TR_FUNCTIONS(TaskStatusTexts)
};

// Points into the passed vector, so the result holds only while that vector lives unchanged. A
// missing id and an id that is not in the list both give null, and callers then fall back to the
// category.
const CustomStatus *findStatus(const std::vector<CustomStatus> &statuses, const std::optional<QString> &id) {
    if (!id)
        return nullptr;
    for (const CustomStatus &s : statuses) {
        if (s.id() == *id)
            return &s;
    }
    return nullptr;
}

// Turns an sRGB channel of 0 to 255 into linear light. 10 / 255 is about 0.0392 and still takes
// the straight part; 11 / 255 is about 0.0431 and takes the power curve.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor &c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

// The newline keeps the two parts apart. A value without a custom id gives "pending" and a
// newline, the same key as an empty id would.
QString statusVisualsKeyOf(const TaskStatusValue &v) { return v.status + QLatin1Char('\n') + v.customStatusId.value_or(QString()); }

// Each call makes a new icon without a parent. Name and colour are captured by value because the
// factory can run after the function that built the menu items has returned.
MvWidgetFactory iconFactory(const QString &name, const QColor &color) {
    return [name, color]() -> QWidget * { return new ZidurezIcon(name, 15, color); };
}

// Whether the task's menu offers the owner's custom statuses.
bool offersCustomStatuses(const ZidurezController &controller, const TaskItem &task, const TaskGroup *group) {
    // Tested first, so a task that already has a custom status gets the custom entries whatever
    // its group says.
    if (task.customStatusId())
        return true;
    if (!group)
        return false;
    // An explicit group setting decides either way; a stored false ends the search too, and the
    // user's own config is not asked.
    if (group->focusSubcategoriesEnabled())
        return *group->focusSubcategoriesEnabled();
    if (group->sharedWithMe())
        return false;
    const Json &config = controller.sharedConfig();
    // The order matters: the value is read only once the config is known to be an object holding
    // that key as a boolean. Anything else counts as off.
    return config.is_object() && config.contains("focusSubcategoriesEnabled") &&
           config["focusSubcategoriesEnabled"].is_boolean() && config["focusSubcategoriesEnabled"].get<bool>();
}

} // namespace

const QStringList &taskStatusCategories() {
    static const QStringList categories{QStringLiteral("pending"), QStringLiteral("in_progress"),
                                        QStringLiteral("completed")};
    return categories;
}

QString taskStatusCategoryName(const QString &category) {
    if (category == QLatin1String("completed"))
        return TaskStatusTexts::tr("Completed");
    if (category == QLatin1String("in_progress"))
        return TaskStatusTexts::tr("In progress");
    return TaskStatusTexts::tr("Pending");
}

// An unknown category gets the pending icon, in step with the name and colour functions.
QString taskStatusCategoryIcon(const QString &category) {
    if (category == QLatin1String("completed"))
        return QStringLiteral("check-circle");
    if (category == QLatin1String("in_progress"))
        return QStringLiteral("rotate-cw");
    return QStringLiteral("circle");
}

QColor taskStatusCategoryColor(const ZidurezPalette &palette, const QString &category) {
    if (category == QLatin1String("completed"))
        return MvToneColors::color(MvTone::success);
    if (category == QLatin1String("in_progress"))
        return palette.accent;
    return palette.textFaint;
}

std::optional<QColor> statusHexColor(const QString &text) { return hexColorOrNone(text); }

QString taskStatusName(const ZidurezController &controller, const TaskItem &task) {
    if (const CustomStatus *found = findStatus(controller.customStatuses(), task.customStatusId()))
        return found->name();
    return taskStatusCategoryName(task.status());
}

TaskStatusVisual statusVisualFor(const ZidurezPalette &palette, const std::vector<CustomStatus> &statuses,
                                 const QString &status, const std::optional<QString> &customStatusId) {
    const CustomStatus *found = findStatus(statuses, customStatusId);
    TaskStatusVisual visual;
    visual.icon = taskStatusCategoryIcon(status);
    visual.color = taskStatusCategoryColor(palette, status);
    // A default custom status gives only its name; icon and colour stay the category's and
    // `customStatus` stays empty.
    if (!found || found->isDefault()) {
        visual.name = found ? found->name() : taskStatusCategoryName(status);
        return visual;
    }
    // An empty icon or a colour that cannot be parsed leaves the category's value set above.
    if (found->icon() && !found->icon()->isEmpty())
        visual.icon = *found->icon();
    if (found->color()) {
        if (const std::optional<QColor> color = statusHexColor(*found->color()))
            visual.color = *color;
    }
    visual.name = found->name();
    visual.customStatus = *found;
    return visual;
}

std::pair<QString, QColor> taskStatusVisualIn(const ZidurezPalette &palette, const std::vector<CustomStatus> &statuses,
                                              const TaskItem &task) {
    const TaskStatusVisual visual = statusVisualFor(palette, statuses, task.status(), task.customStatusId());
    return {visual.icon, visual.color};
}

std::pair<QString, QColor> taskStatusVisual(const ZidurezPalette &palette, const ZidurezController &controller,
                                            const TaskItem &task) {
    return taskStatusVisualIn(palette, controller.customStatuses(), task);
}

double statusContrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Larger over smaller makes the argument order irrelevant, and 0.05 keeps the divisor above
    // zero. Black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableStatusColor(const QColor &color, const QColor &background, const QColor &target) {
    QColor current = color;
    // Steps are counted in tenths so that ten blends run exactly (t = 0.1 … 1.0).
    for (int step = 1;; ++step) {
        // The first pass tests the unblended colour. Pass 10 tests the 0.9 blend and then makes
        // the 1.0 blend, which pass 11 returns whatever its contrast.
        if (statusContrastRatio(current, background) >= 4.5 || step > 10)
            return current;
        // Blends from the original colour, not from `current`, so the fractions do not compound.
        current = mvLerpColor(color, target, step / 10.0);
    }
}

QList<MvMenuItem> taskStatusMenuItems(const ZidurezPalette &palette, const ZidurezController &controller,
                                      const TaskItem &task, const TaskStatusMenuOptions &options) {
    const TaskGroup *group = nullptr;
    for (const TaskGroup &g : controller.groups()) {
        if (task.groupId() && g.id() == *task.groupId()) {
            group = &g;
            break;
        }
    }
    // Custom statuses belong to a user. A task in a group takes those of the group's owner,
    // another task those of its own user.
    const QString owner = group ? group->userId() : task.userId();
    const bool offered = offersCustomStatuses(controller, task, group);
    const auto allowed = [&](const QString &status, const std::optional<QString> &id) {
        return options.allowed ? options.allowed(status, id) : task.allows(status, id);
    };

    QList<MvMenuItem> items;
    QSet<QString> added;
    for (const QString &category : taskStatusCategories()) {
        std::vector<CustomStatus> own;
        if (offered) {
            for (const CustomStatus &s : controller.customStatuses()) {
                if (s.userId() == owner && s.category() == category)
                    own.push_back(s);
            }
            // Equal orders are settled by name, and full ties keep the controller's order.
            std::stable_sort(own.begin(), own.end(), [](const CustomStatus &a, const CustomStatus &b) {
                if (a.order() != b.order())
                    return a.order() < b.order();
                return a.name() < b.name();
            });
        }
        const QString categoryName = taskStatusCategoryName(category);
        const QColor categoryColor = taskStatusCategoryColor(palette, category);
        const QString categoryIcon = taskStatusCategoryIcon(category);
        // A heading is left out where it would only repeat the entry: a single status named like
        // its category needs none, while a single "Review" under in_progress or two statuses of
        // any name get one.
        const bool plain = own.empty() || (own.size() == 1 && (own.front().isDefault() || own.front().name() == categoryName));
        if (offered && !plain)
            items << MvMenuItem::heading(categoryName);
        // Also reached when custom statuses are not offered, so each category keeps at least one
        // entry.
        if (own.empty()) {
            const TaskStatusValue value{category, std::nullopt};
            MvMenuItem item = MvMenuItem::of(value, categoryName);
            item.leading = iconFactory(categoryIcon, categoryColor);
            item.enabled = allowed(category, std::nullopt);
            if (options.decorate)
                options.decorate(category);
            added.insert(statusVisualsKeyOf(value));
            items << item;
            continue;
        }
        for (const CustomStatus &s : own) {
            // Default statuses of one category all become the same value without an id, so `added`
            // lets only the first in sort order through.
            const TaskStatusValue value{category, s.isDefault() ? std::nullopt : std::optional<QString>(s.id())};
            if (added.contains(statusVisualsKeyOf(value)))
                continue;
            added.insert(statusVisualsKeyOf(value));
            std::optional<QColor> color;
            // A default status keeps the category's colour even when it carries one of its own.
            if (!s.isDefault() && s.color())
                color = statusHexColor(*s.color());
            const QString icon = s.icon() && !s.icon()->isEmpty() ? *s.icon() : categoryIcon;
            MvMenuItem item = MvMenuItem::of(value, s.name());
            item.leading = iconFactory(icon, color.value_or(categoryColor));
            item.enabled = allowed(category, value.customStatusId);
            if (s.isDefault() && options.decorate)
                options.decorate(category);
            items << item;
        }
    }
    return items;
}

TaskStatusValue taskStatusMenuSelection(const ZidurezController &controller, const TaskItem &task) {
    const CustomStatus *found = findStatus(controller.customStatuses(), task.customStatusId());
    // An unknown id is reported as the plain category, just like a default status, because no
    // entry would carry that id.
    if (found && !found->isDefault())
        return {task.status(), found->id()};
    return {task.status(), std::nullopt};
}

} // namespace zidurez
