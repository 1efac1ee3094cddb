/*
 * Keeps the autofocus mark as a dynamic property on the widget itself, so a search through the
 * page's descendants finds marked fields without a separate list.
 */
#include "app/ui/mv_autofocus.h"

#include <QVariant>
#include <QWidget>

namespace zidurez {

namespace {
constexpr const char* kAutofocusProperty = "mvAutofocus";
}

void mvMarkAutofocus(QWidget* field, bool focusNow) {
    if (!field) return;
    field->setProperty(kAutofocusProperty, true);
    if (focusNow) field->setFocus(Qt::OtherFocusReason);
}

bool mvIsAutofocus(const QWidget* field) { return field && field->property(kAutofocusProperty).toBool(); }

QWidget* mvAutofocusTarget(const QWidget* page) {
    if (!page) return nullptr;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        // Visibility is judged relative to the page, so a field counts even before the page is
        // shown.
        if (mvIsAutofocus(child) && child->isVisibleTo(const_cast<QWidget*>(page)) && child->isEnabled()
            && child->focusPolicy() != Qt::NoFocus)
            return child;
    }
    return nullptr;
}

} // namespace zidurez
