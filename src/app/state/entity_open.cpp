/*
 * Turns the modifier keys held during a click into one of four ways to open an entry, and runs the
 * matching callback. The choice is made in a function of the modifiers alone; the overloads
 * without modifiers read the keyboard and pass the result on. The shortcut hints are built
 * separately and share no state with it.
 */
#include "app/state/entity_open.h"

#include <QCoreApplication>
#include <QStringList>

#include <QGuiApplication>

namespace zidurez {

// With selection on, Ctrl+Alt+Shift gives a tab, as Alt is tested before Shift. With selection off
// Alt has no effect, so the same keys give a window.
EntityOpenTarget entityOpenTargetFor(Qt::KeyboardModifiers modifiers, bool selectionEnabled) {
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (!command)
        return EntityOpenTarget::normal;
    if (!selectionEnabled)
        return shift ? EntityOpenTarget::window : EntityOpenTarget::tab;
    if (alt)
        return EntityOpenTarget::tab;
    return shift ? EntityOpenTarget::window : EntityOpenTarget::select;
}

EntityOpenTarget currentEntityOpenTarget(bool selectionEnabled) {
    return entityOpenTargetFor(QGuiApplication::queryKeyboardModifiers(), selectionEnabled);
}

void dispatchEntityOpen(const EntityOpenAction &open, const EntityOpenAction &window, const EntityOpenAction &tab,
                        const EntityOpenAction &onSelect) {
    // The query asks the window system for the keys down now, so it does not depend on which input
    // event Qt delivered last.
    dispatchEntityOpen(QGuiApplication::queryKeyboardModifiers(), open, window, tab, onSelect);
}

void dispatchEntityOpen(Qt::KeyboardModifiers modifiers, const EntityOpenAction &open,
                        const EntityOpenAction &window, const EntityOpenAction &tab,
                        const EntityOpenAction &onSelect) {
    const EntityOpenAction *chosen = &open;
    switch (entityOpenTargetFor(modifiers, bool(onSelect))) {
    case EntityOpenTarget::normal:
        break;
    case EntityOpenTarget::tab:
        chosen = &tab;
        break;
    case EntityOpenTarget::window:
        if (window)
            chosen = &window;
        break;
    case EntityOpenTarget::select:
        chosen = &onSelect;
        break;
    }
    // Calling an empty std::function throws, so an empty choice runs nothing.
    if (*chosen)
        (*chosen)();
}

QString entityShortcut(const QString &label, bool alt, bool shift) {
#ifdef Q_OS_MACOS
    QString text;
    if (alt)
        text += QChar(0x2325);
    if (shift)
        text += QChar(0x21E7);
    return text + QChar(0x2318) + label;
#else
    // Elsewhere the keys go by the names printed on them.
    QStringList keys{QStringLiteral("Ctrl")};
    if (shift)
        keys << QStringLiteral("Shift");
    if (alt)
        keys << QStringLiteral("Alt");
    return keys.join(u'+') + u'+' + label;
#endif
}

QString entityClickHint(bool alt, bool shift) {
    // The word is looked up on each call, so a hint built after a language change uses the new
    // translator.
    return entityShortcut(QCoreApplication::translate("EntityOpen", "click"), alt, shift);
}

} // namespace zidurez
