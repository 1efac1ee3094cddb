#pragma once

// What the platform offers the kit besides the screen: haptic feedback and whether an assistive
// technology drives the interface. Linux desktops have no haptics, so requests go nowhere unless a
// feedback object is attached above the widget (tests attach a recorder to their window).

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace zidurez {

enum class MvHapticKind { selectionClick, lightImpact, mediumImpact, heavyImpact };

class MvPlatformFeedback : public QObject {
    Q_OBJECT
public:
    // Attaches (or finds) the feedback object of `host`; widgets below it reach it.
    static MvPlatformFeedback *attach(QWidget *host);
    // The nearest attached one above `context`, or null.
    static MvPlatformFeedback *find(const QWidget *context);

    // Asks for a haptic; without an attached object (the desktop) it has no effect.
    static void haptic(const QWidget *context, MvHapticKind kind);
    // Whether an assistive technology drives the interface: the attached override, else whether
    // an accessibility client is active.
    static bool accessibleNavigation(const QWidget *context);

    const QList<MvHapticKind> &haptics() const { return m_haptics; }
    void clearHaptics() { m_haptics.clear(); }
    void setAccessibleNavigation(std::optional<bool> value) { m_accessibleNavigation = value; }

private:
    explicit MvPlatformFeedback(QWidget *host);
    QList<MvHapticKind> m_haptics;
    std::optional<bool> m_accessibleNavigation;
};

} // namespace zidurez
