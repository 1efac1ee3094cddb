#pragma once

#include "app/core/clock.h"
#include "app/core/prefs_file.h"

#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace zidurez {

// The device's handedness, in "handedness.json" as {"leftHanded": boolean}. One per engine; the
// main window loads it (task windows are always right-handed).
class HandednessPrefs : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "handedness.json";

    explicit HandednessPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // Reads the file once; every caller waits for the same read. A choice made before the read
    // ended wins over the file and is written as soon as the read is done.
    QCoro::Task<> load();
    bool isLoaded() const { return m_file.isLoaded(); }

    bool leftHanded() const { return m_leftHanded; }
    void setLeftHanded(bool leftHanded);

signals:
    void changed();

private:
    void apply(const Json &value);

    bool m_leftHanded = false;
    PrefsHolderFile m_file;
};

// Which hand the interface is laid out for; right-handed by default.
class Handedness {
public:
    static constexpr Handedness rightHanded() { return Handedness(false); }
    static constexpr Handedness leftHanded() { return Handedness(true); }

    // The handedness of the nearest HandednessScope above `context`; right-handed without one.
    static Handedness of(const QWidget *context);

    constexpr bool isLeftHanded() const { return m_left; }
    // x on the hand's side only: for the left offset (`left`) or the right offset (`right`) of one
    // positioned element, exactly one of the two is set.
    template <typename T>
    std::optional<T> left(T x) const { return m_left ? std::optional<T>(x) : std::nullopt; }
    template <typename T>
    std::optional<T> right(T x) const { return m_left ? std::nullopt : std::optional<T>(x); }
    // A row of controls for this hand: reversed when left-handed, the same list otherwise.
    template <typename T>
    QList<T> row(const QList<T> &children) const {
        if (!m_left)
            return children;
        QList<T> reversed = children;
        std::reverse(reversed.begin(), reversed.end());
        return reversed;
    }

    friend constexpr bool operator==(Handedness a, Handedness b) { return a.m_left == b.m_left; }
    friend size_t qHash(Handedness h, size_t seed = 0) { return ::qHash(h.m_left, seed); }

private:
    explicit constexpr Handedness(bool left) : m_left(left) {}
    bool m_left;
};

// Publishes the device's handedness to everything below it.
class HandednessScope : public QWidget {
    Q_OBJECT
public:
    // `prefs` may be null: the subtree is then right-handed.
    HandednessScope(QWidget *child, HandednessPrefs *prefs, QWidget *parent = nullptr);

    Handedness handedness() const { return m_value; }
    QWidget *child() const { return m_child; }
    // The nearest scope above `context` (or `context` itself), or null: what a widget listens to
    // for a change of hand.
    static HandednessScope *of(const QWidget *context);

signals:
    // The handedness changed; dependents lay themselves out again.
    void handednessChanged(Handedness value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QPointer<QWidget> m_child;
    QPointer<HandednessPrefs> m_prefs;
    Handedness m_value = Handedness::rightHanded();
};

// Where a floating button's popover panel goes: on the hand's side, `sideInset` from that edge and
// `bottom` above the window's bottom, at most `maxWidth` by `maxHeight`.
struct FabPopoverGeometry {
    bool leftHanded = false;
    double sideInset = 12;
    double bottom = 12;
    double maxWidth = 380;
    double maxHeight = 200;

    // The panel's rectangle in the window for a content that would like `preferred` (its width
    // is 380 unless the window is narrower).
    QRectF panelRect(QSizeF window, double preferredHeight) const;
};

// `anchor` is the button's rectangle in window coordinates; `topPadding` the safe area at the top.
FabPopoverGeometry fabPopoverGeometry(QSizeF window, double topPadding, double keyboard, const QRectF &anchor,
                                      bool leftHanded);

// The popover panel of a floating button. A transparent layer over the whole of `window` (it
// follows the window's size and insets) holds one card where fabPopoverGeometry puts it: the
// palette's panel colours, rounded corners and a shadow, showing `child` clipped to its shape.
// The card fades in over fadeDuration (at once under reduced motion). Only the card takes input:
// the rest of the layer lets presses through to what lies below (a dismissing barrier, when the
// caller put one there).
class FabPopoverPlacement : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 380;
    static constexpr double radius = 12;
    // Room around the card for its shadow.
    static constexpr int shadowMargin = 16;
    static constexpr Duration fadeDuration = std::chrono::milliseconds(200);

    FabPopoverPlacement(const QRectF &anchor, QWidget *child, QWidget *window);
    ~FabPopoverPlacement() override;

    void setAnchor(const QRectF &anchor);
    // The card's rectangle in window coordinates (the layer's own, as it covers the window).
    QRectF panelRect() const { return m_panel; }
    QWidget *child() const { return m_child; }
    // The card with its shadow margin.
    QWidget *card() const { return m_card; }
    // How far the card has faded in, 0 … 1.
    double opacity() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void faded();

    QRectF m_anchor;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_card;
    QPointer<class MvWindowInsets> m_insets;
    QRectF m_panel;
    std::unique_ptr<class MvValueAnim> m_fade;
};

} // namespace zidurez
