#pragma once

#include "app/core/shared_completion.h"
#include "app/ui/mv_motion.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QEvent;
class QKeyEvent;

namespace zidurez {

// The control inside `scope` that holds the keyboard focus, by name, before `scope` replaces its
// children; none when the focus lies elsewhere.
std::optional<QString> mvFocusedNameIn(const QWidget* scope);
// After `scope` replaced its children: the focus goes to the new control named `name`, or, when
// there is none any more, to the route `scope` lies in, so that its keys (Escape, Tab) still reach
// it. The old children must already be hidden.
void mvRefocusIn(QWidget* scope, const QString& name);

// What the kit's in-window routes (dialogs, pop-ups) share: a barrier widget over the whole window that
// takes the focus, keeps clicks from the window below, follows the window's size and closes on Escape,
// showing one page and completing with the value that page pops.
class MvRouteBarrier : public QWidget {
    Q_OBJECT
public:
    using Result = std::optional<QVariant>;

    // A route torn down while still open (its window went away) answers its waiter with nothing, so
    // no caller waits forever.
    ~MvRouteBarrier() override;

    // Completes the route with `result` (none when it is dismissed) and animates it away; later calls do
    // nothing.
    virtual void pop(Result result = std::nullopt) = 0;
    SharedCompletion<Result> result() const { return m_result; }
    bool isPopped() const { return m_popped; }
    QWidget* page() const { return m_page; }

protected:
    // A barrier over `window`, named `objectName` and announced as `label`.
    MvRouteBarrier(QWidget* window, const QString& objectName, const QString& label);

    // Places the page in the barrier (the window was resized).
    virtual void placePage() = 0;

    // Covers `window` and remembers where its focus was, to give it back on pop.
    void cover(QWidget* window);
    // Places the page and shows the barrier on top of the window with the focus.
    void present();
    // The page leaves as a picture and the focus goes back where it was before the route opened.
    void leavePage();
    // Gives the focus back: where it was, else to the open route beneath, else to the window.
    void focusBack();
    // Once popped: repaints, and hides and deletes the barrier when the animation is back at 0. True
    // once popped.
    bool stepClosing();

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_popped = false;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_previousFocus;
    SharedCompletion<Result> m_result;
    MvValueAnim m_anim;
    QPixmap m_snapshot;
};

// A screen that puts its own texts in the new language when it gets QEvent::LanguageChange, keeping
// what the user chose on it: a change of language need not make it, or a page that holds it, again.
void mvMarkFollowsLanguage(QWidget* widget);
bool mvFollowsLanguage(const QWidget* widget);
// The texts of the fields a page holds, to tell later whether the user typed in them.
QHash<const QWidget*, QString> mvFieldTexts(const QWidget* page);

// The innermost `Route` that is `inside` or holds it, or null.
template <typename Route>
Route* mvEnclosingRoute(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* route = qobject_cast<Route*>(const_cast<QWidget*>(w))) return route;
    return nullptr;
}

} // namespace zidurez
