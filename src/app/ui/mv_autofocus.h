#pragma once

// Fields that take the keyboard as soon as what holds them opens (the search of quick open, the
// title of a new task). The mark is what an opening route looks for: it shows a page with such a
// field at once and gives the field the focus, so no key typed while the page comes in is lost.

class QWidget;

namespace zidurez {

// Marks `field` and, with `focusNow`, gives it the focus at once (the mark stays for a route that
// is still to open around it).
void mvMarkAutofocus(QWidget* field, bool focusNow = true);
bool mvIsAutofocus(const QWidget* field);
// The first marked field inside `page` that is not hidden and is enabled; null when none.
QWidget* mvAutofocusTarget(const QWidget* page);

} // namespace zidurez
