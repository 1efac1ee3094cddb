#pragma once

#include "app/core/shared_completion.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_tokens.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class MvWrapLayout;

// A text an opener hands a dialog, made in the language in force each time the dialog is made: a
// change of language makes an open dialog again, and a text made before it stays in the old language.
using MvLiveText = std::function<QString()>;

// A modal overlay inside the window: a barrier over the whole window with a page centred on it. It
// completes with the value the page pops, or with none when the barrier or Escape closes it.
class MvDialogRoute : public MvRouteBarrier {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(MvDialogRoute& route)>;

    // Opens a route over the window of `context`; null when there is no context.
    static MvDialogRoute* open(QWidget* context, const Builder& builder, bool dismissible = true);
    // The route that holds `inside`, or null.
    static MvDialogRoute* of(const QWidget* inside);

    void pop(Result result = std::nullopt) override;
    bool isDismissible() const { return m_dismissible; }
    // The route animation (0 closed, 1 open) as the page's fade and scale see it.
    double transitionValue() const;

    // How the page comes and goes: the length of the fade, its length under reduced motion (zero:
    // the page appears at once) and the size the page grows from (never under reduced motion).
    struct Transition {
        Duration duration = std::chrono::milliseconds(200);
        Duration reducedDuration = Duration{0};
        double growFrom = 0.96;
    };
    // Set by a builder, before the route starts to open.
    void setTransition(const Transition& transition) { m_transition = transition; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void placePage() override;

private:
    MvDialogRoute(QWidget* window, bool dismissible);
    void stepped();
    void endLive();
    QRect hitRect() const;
    Duration transitionDuration() const;
    // The page made again by its builder, in the language now in force.
    void remakePage();

    Builder m_builder;
    // What the page's fields held when it was made.
    QHash<const QWidget*, QString> m_builtTexts;
    bool m_remakeScheduled = false;
    bool m_dismissible;
    // The page opens on a field that takes typing: it fades in as itself rather than as a picture.
    bool m_live = false;
    Transition m_transition;
};

// Opens a dialog route and waits for its result.
template <typename T>
QCoro::Task<std::optional<T>> showMvDialog(QWidget* context, MvDialogRoute::Builder builder,
                                           bool dismissible = true) {
    MvDialogRoute* route = MvDialogRoute::open(context, builder, dismissible);
    if (!route) co_return std::nullopt;
    const SharedCompletion<MvDialogRoute::Result> completion = route->result();
    const MvDialogRoute::Result result = co_await completion;
    if (!result || !result->template canConvert<T>()) co_return std::nullopt;
    co_return result->template value<T>();
}

// The card a dialog route shows: icon badge, title, scrolling body and buttons.
class MvDialog : public QWidget {
    Q_OBJECT
public:
    explicit MvDialog(const QString& title, QWidget* parent = nullptr);

    void setIcon(std::optional<MvGlyph> icon);
    void setTone(MvTone tone);
    // A dialog whose steps carry their own titles changes it in place.
    void setTitle(const QString& title);
    // Takes ownership.
    void setBody(QWidget* body);
    void setBodyText(const QString& text);
    void setActions(const QList<QWidget*>& actions);
    void setMaxWidth(double width);
    // Shown as a popover by a pop-up route, which draws the card's shadow: the card fills the widget
    // (no margin of its own for the shadow) and keeps 24 of padding.
    void setPopover(bool popover);

    QRect cardRect() const;
    QWidget* body() const { return m_body; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void relayout();
    int px(double logical) const;
    int margin() const;
    int padding() const;

    class Badge;
    QString m_titleText;
    std::optional<MvGlyph> m_icon;
    MvTone m_tone = MvTone::violet;
    double m_maxWidth = 420;
    bool m_popover = false;
    Badge* m_badge = nullptr;
    class QLabel* m_title = nullptr;
    class QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_actionsBox = nullptr;
    MvWrapLayout* m_actionsLayout = nullptr;
};

// What a question says. A change of language makes an open question again, so its opener hands
// a way to make these texts rather than the texts: each making takes them in the language in force.
struct MvConfirmTexts {
    QString title;
    QString message;
    QString confirmLabel;
    // Empty: "Cancel".
    QString cancelLabel;
};

struct MvConfirmOptions {
    bool destructive = false;
    std::optional<MvGlyph> icon;
    // Cancel has the keyboard when the question opens: Return (or a key typed a moment too late)
    // keeps things as they are.
    bool cancelByDefault = false;
};

// The standard yes/no question; true only when the confirm button was pressed.
QCoro::Task<bool> showMvConfirm(QWidget* context, std::function<MvConfirmTexts()> texts,
                                MvConfirmOptions options = {});

} // namespace zidurez
