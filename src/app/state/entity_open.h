#pragma once

#include <QString>
#include <Qt>

#include <functional>

namespace zidurez {

// How a click opens a task, document or focus board, chosen by the modifier keys held.
enum class EntityOpenTarget { normal, tab, window, select };

// The target for `modifiers`: Command (Meta) or Control asks for a tab, with Shift for a window;
// where the list offers selection, Command alone selects and Alt keeps the tab.
EntityOpenTarget entityOpenTargetFor(Qt::KeyboardModifiers modifiers, bool selectionEnabled);
// The same for the keys held on the keyboard now.
EntityOpenTarget currentEntityOpenTarget(bool selectionEnabled = false);

using EntityOpenAction = std::function<void()>;

// Runs exactly one of the actions for the target the held keys choose: `window` falls back to
// `open` when there is no window action, and so does `select` without `onSelect`. Selection is
// offered exactly when `onSelect` is given.
void dispatchEntityOpen(const EntityOpenAction &open, const EntityOpenAction &window, const EntityOpenAction &tab,
                        const EntityOpenAction &onSelect = {});
void dispatchEntityOpen(Qt::KeyboardModifiers modifiers, const EntityOpenAction &open,
                        const EntityOpenAction &window, const EntityOpenAction &tab,
                        const EntityOpenAction &onSelect = {});

// The shortcut hint menus show beside an entry: on macOS "⌥", "⇧", "⌘" and the label, run together;
// elsewhere "Ctrl", "Shift", "Alt" and the label joined by "+".
QString entityShortcut(const QString &label, bool alt = false, bool shift = false);
// The hint of an entry a click with those keys also reaches ("Ctrl+click").
QString entityClickHint(bool alt = false, bool shift = false);

} // namespace zidurez
