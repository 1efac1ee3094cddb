/*
 * Builds the shared timer's user interface: a round button that widens into a pill while the timer
 * is active, and the panel it opens over the window. Controller state is turned into text,
 * progress and colours by pure helpers such as timerPreview, and both the button and the panel
 * redraw themselves from it whenever the controller signals a change. User actions go the other
 * way as named act() calls, started as detached coroutines, and the widgets wait for the next
 * change signal to show the result. Task choices take an extra step through a shared pending list,
 * so quick clicks are merged before they are sent.
 */
#include "app/presentation/timers/shared_timer_views.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/models/structure.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/state/timers/timer_sound_prefs.h"
#include "app/ui/guided_tour.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toggle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kTimerGlyph{0xE1E0};
constexpr MvGlyph kPlayGlyph{0xE13C};
constexpr MvGlyph kPauseGlyph{0xE12E};
constexpr MvGlyph kResetGlyph{0xE148};
constexpr MvGlyph kMinusGlyph{0xE11C};
constexpr MvGlyph kPlusGlyph{0xE13D};
constexpr MvGlyph kCloseGlyph{0xE1B2};
// Shared by the panel's ring and by timerPhaseColor for the pill, so a break looks the same in
// both places. It does not follow the palette.
constexpr QRgb kRestGreen = 0xFF2F9E75;

// The context given here must match the one in the QT_TRANSLATE_NOOP marks at the call sites.
// Texts are collected under the marked context and looked up under this one; if the two differ,
// the lookup finds nothing and the source text is shown.
QString timerText(const char *source) { return QCoreApplication::translate("SharedTimerPanel", source); }

// Scales the colour's own alpha rather than replacing it: a colour already at alpha 0.5 given a =
// 0.8 ends at 0.4. The factor is clamped to 0..1 first, so the result can't become more opaque
// than the colour passed in.
QColor timerAlpha(QColor color, double a) {
    color.setAlphaF(float(std::clamp(a, 0.0, 1.0)) * color.alphaF());
    return color;
}

// A pomodoro run in one of its breaks.
bool timerInRest(const SharedTimerState &state, qint64 now) {
    // Idle and finished runs are ruled out before the position is read, so a timer that is not
    // under way never turns green, whatever phase positionAt would give for it.
    return state.mode() == SharedTimerMode::pomodoro && state.status() != SharedTimerStatus::idle &&
           !state.finishedAt(now) && state.positionAt(now).kind == PomodoroPhaseKind::rest;
}

// During a rest the ring is green; otherwise the accent.
QColor timerPhaseColor(const ZidurezPalette &palette, const SharedTimerState &state, qint64 now) {
    // Takes the same `now` as the caller's preview, so the colour and the clock drawn beside it
    // describe the same instant and can't disagree at a phase boundary.
    return timerInRest(state, now) ? QColor::fromRgba(kRestGreen) : palette.accent;
}

// A ring of a fixed size with optional texts in its centre.
class TimerRingWidget : public QWidget {
public:
    // The ring is only a display: it lets mouse events through to what lies behind it, so wheel
    // and click handling in the panel are not interrupted by its square.
    TimerRingWidget(int side, double stroke, QWidget *parent) : QWidget(parent) {
        m_ring.strokeWidth = stroke;
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // `rest`: the ring takes the green of a break rather than the accent.
    void set(double progress, bool rest, const QString &clock, const QString &caption) {
        // The panel calls this at every refresh, so equal values return early and cost no repaint.
        // Every value that paintEvent draws from this call has to be part of the comparison, or a
        // change to it alone would stay unseen.
        if (progress == m_ring.progress && rest == m_rest && clock == m_clock && caption == m_caption) return;
        m_ring.progress = progress;
        m_rest = rest;
        m_clock = clock;
        m_caption = caption;
        update();
    }
    // The colours in here are filled in by paintEvent, so a caller sees those of the last paint.
    // The progress is current as soon as set() returns.
    const TimerRingPainter &ring() const { return m_ring; }
    QString clockText() const { return m_clock; }
    QString captionText() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours come from the palette in force now, so a theme change reaches an open panel.
        const ZidurezPalette palette = ZidurezPalette::of(this);
        m_ring.color = m_rest ? QColor::fromRgba(kRestGreen) : palette.accent;
        m_ring.trackColor = palette.border;
        m_ring.paint(p, QRectF(rect()));
        // An empty clock means a bare ring: the caption is skipped as well, since it is placed
        // relative to the clock.
        if (m_clock.isEmpty()) return;
        MvTextStyle clockStyle = MvText::heading(palette.text);
        clockStyle.size = 30;
        clockStyle.weight = 600;
        const QFont clockFont = clockStyle.font(this, font());
        MvTextStyle captionStyle = MvText::caption(palette.textSecondary);
        const QFont captionFont = captionStyle.font(this, font());
        const double clockH = QFontMetricsF(clockFont).height();
        const double captionH = QFontMetricsF(captionFont).height();
        // Clock and caption are centred as one block. With line heights of 36 and 16 in a ring of
        // 148, top is (148 - 36 - 16) / 2 = 48, and the caption starts at 84.
        const double top = (height() - clockH - captionH) / 2;
        p.setFont(clockFont);
        p.setPen(palette.text);
        p.drawText(QRectF(0, top, width(), clockH), Qt::AlignCenter, m_clock);
        p.setFont(captionFont);
        p.setPen(palette.textSecondary);
        // The caption keeps 8 px free on both sides, 132 px of a 148-px ring, and is shortened
        // with an ellipsis to that same width, so a long translation does not run over the ring.
        p.drawText(QRectF(8, top + clockH, width() - 16, captionH), Qt::AlignCenter,
                   QFontMetricsF(captionFont).elidedText(m_caption, Qt::ElideRight, width() - 16));
    }

private:
    bool m_rest = false;
    TimerRingPainter m_ring;
    QString m_clock;
    QString m_caption;
};

// The volume slider: a 3-px track in the accent up to the value, the line colour after it, and an
// accent thumb of radius 7.
class TimerVolumeSlider : public QWidget {
public:
    explicit TimerVolumeSlider(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("shared-timer-volume"));
        setFixedHeight(24);
        setMinimumWidth(80);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Called with the clamped value at each step of a drag or key press, but not from setValue, so
    // the panel can write the stored volume into the slider without it being reported back as a
    // user's change.
    std::function<void(double)> onChanged;
    // Called once when a drag ends and after each arrow key, always after onChanged has had the
    // final value. The panel plays its sample sound here, so dragging does not trigger a sound for
    // every pixel moved.
    std::function<void()> onReleased;
    void setValue(double v) {
        // Clamped before the comparison, so a value beyond an end equals the end already shown and
        // causes neither a repaint nor a new spoken description.
        v = std::clamp(v, 0.0, 1.0);
        if (v == m_value) return;
        m_value = v;
        setAccessibleDescription(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Volume %1%")).arg(std::lround(v * 100)));
        update();
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The track is inset by the thumb's radius, so the thumb stays whole at both ends. At
        // width 94 the track runs from 7 to 87, and a value of 0.5 puts the thumb at 47; moveTo is
        // the exact inverse.
        const double left = 7;
        const double right = width() - 7;
        const double y = height() / 2.0;
        const double x = left + (right - left) * m_value;
        p.setPen(QPen(palette.border, 3, Qt::SolidLine, Qt::RoundCap));
        // The rest of the track is drawn first and the accent part after it, so the accent's round
        // cap lies on top where they meet, and the thumb then covers the joint.
        p.drawLine(QPointF(x, y), QPointF(right, y));
        p.setPen(QPen(palette.accent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(left, y), QPointF(x, y));
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accent);
        p.drawEllipse(QPointF(x, y), 7, 7);
        if (hasFocus()) mvFocusRing(p, QRectF(x - 7, y - 7, 14, 14), 7, true);
    }
    void mousePressEvent(QMouseEvent *event) override {
        // A press moves the thumb at once, without having to hit it, and starts the drag that
        // mouseMoveEvent and mouseReleaseEvent check for.
        m_dragging = true;
        moveTo(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (m_dragging) moveTo(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!m_dragging) return;
        m_dragging = false;
        moveTo(event->position().x());
        if (onReleased) onReleased();
    }
    void keyPressEvent(QKeyEvent *event) override {
        const double step = event->key() == Qt::Key_Left || event->key() == Qt::Key_Down     ? -0.1
                            : event->key() == Qt::Key_Right || event->key() == Qt::Key_Up ? 0.1
                                                                                         : 0;
        // Keys other than the arrows go to the base class, which passes them on to the parent.
        // Without that, a focused slider would keep Escape from reaching the route that closes the
        // panel.
        if (step == 0) return QWidget::keyPressEvent(event);
        // Rounding to tenths puts a value left between steps by the mouse back on the grid: Left
        // at 0.42 gives 0.32, rounded to 0.3. Steps past an end are clamped in setValue, so Left
        // at 0 stays at 0.
        change(std::round((m_value + step) * 10) / 10);
        if (onReleased) onReleased();
    }

private:
    void moveTo(double x) {
        // The two 7-px insets come off the width, as in paintEvent. The lower bound of 1 keeps the
        // division valid for a widget no wider than 14 px.
        const double span = std::max(1.0, width() - 14.0);
        change(std::clamp((x - 7) / span, 0.0, 1.0));
    }
    void change(double v) {
        setValue(v);
        // Passes on m_value rather than v, since setValue may have clamped it. The callback runs
        // even when the value did not change.
        if (onChanged) onChanged(m_value);
    }
    // Outside the valid range on purpose, so the first setValue differs from it even when the
    // volume is 0 and the accessible description is set.
    double m_value = -1;
    bool m_dragging = false;
};

// A row of the configuration: the label, a minus button, the value and a plus button.
class TimerStepper : public QWidget {
public:
    // The key ends up in the object names of the row, the value and both buttons, which keeps the
    // four steppers of the panel apart. Texts and handlers stay empty until set() is called.
    TimerStepper(const QString &key, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("shared-timer-stepper-") + key);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        m_label = new MvTextLabel(QString(), this);
        m_label->setMaxLines(1);
        // Labels keep to the centre line of the buttons and switches beside them.
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        m_minus = new MvIconButton(kMinusGlyph, this);
        m_minus->setObjectName(QStringLiteral("shared-timer-decrease-") + key);
        m_minus->setButtonSize(28);
        m_minus->setIconSize(14);
        m_minus->setTone(MvTone::neutral);
        row->addWidget(m_minus);
        m_value = new MvTextLabel(QString(), this);
        m_value->setObjectName(QStringLiteral("shared-timer-value-") + key);
        // A fixed width keeps the minus button from moving as the value goes from, say, \"5 min\"
        // to \"120 min\", so repeated clicks hit the same spot.
        m_value->setFixedWidth(60);
        m_value->setAlignment(Qt::AlignCenter);
        m_value->setMaxLines(1);
        row->addWidget(m_value, 0, Qt::AlignVCenter);
        m_plus = new MvIconButton(kPlusGlyph, this);
        m_plus->setObjectName(QStringLiteral("shared-timer-increase-") + key);
        m_plus->setButtonSize(28);
        m_plus->setIconSize(14);
        m_plus->setTone(MvTone::neutral);
        row->addWidget(m_plus);
    }
    // Called again at each refresh: the styles are set anew so they follow the theme, and both
    // handlers are replaced, because which directions are offered depends on the current value. An
    // empty function stands for a limit that has been reached.
    void set(const QString &label, const QString &value, std::function<void()> decrease, std::function<void()> increase) {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        m_label->setStyle(MvText::small(palette.textSecondary));
        m_label->setText(label);
        m_value->setStyle(MvText::small(palette.text));
        m_value->setText(value);
        m_minus->setTooltip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Decrease %1")).arg(label));
        m_plus->setTooltip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Increase %1")).arg(label));
        m_minus->setOnPressed(std::move(decrease));
        m_plus->setOnPressed(std::move(increase));
    }

private:
    MvTextLabel *m_label;
    MvTextLabel *m_value;
    MvIconButton *m_minus;
    MvIconButton *m_plus;
};

// A labelled switch; the switch is announced by the same text.
class TimerSwitchRow : public QWidget {
public:
    TimerSwitchRow(const QString &key, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("shared-timer-switch-") + key);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_label = new MvTextLabel(QString(), this);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        m_switch = new MvSwitch(false, this);
        m_switch->setObjectName(QStringLiteral("shared-timer-toggle-") + key);
        row->addWidget(m_switch);
    }
    void set(const QString &label, bool value, std::function<void(bool)> onChanged) {
        m_label->setStyle(MvText::small(ZidurezPalette::of(this).textSecondary));
        m_label->setText(label);
        m_switch->setSemanticsLabel(label);
        // A refresh often brings the value the switch already shows; it is then left alone rather
        // than set again.
        if (m_switch->value() != value) m_switch->setValue(value);
        m_switch->setOnChanged(std::move(onChanged));
    }
    // Gives direct access to the inner switch, whose state set() brings in line with the stored
    // setting.
    MvSwitch *toggle() const { return m_switch; }

private:
    MvTextLabel *m_label;
    MvSwitch *m_switch;
};

// Completes once the controller is free (at once when it is), or when it goes away.
QCoro::Task<> sharedTimerIdle(QPointer<SharedTimerController> controller) {
    // The early return matters: the wait below ends only on a signal, and a controller that is
    // already free might not send another one.
    if (!controller || controller->isDisposed() || !controller->busy()) co_return;
    SharedCompletion<void> done;
    // Receiver for the connections below. It lives in the coroutine's frame, so they are cut when
    // the coroutine ends and no late signal can reach a wait that is over.
    QObject guard;
    // Several signals can end the wait, for instance a disposal followed by the destruction, so
    // the completion is guarded against a second call. The lambda completes its own copy of
    // `done`, which relies on copies sharing one state.
    auto finish = [done]() mutable {
        if (!done.isCompleted()) done.complete();
    };
    QObject::connect(controller.data(), &SharedTimerController::changed, &guard, [controller, finish]() mutable {
        if (!controller || !controller->busy()) finish();
    });
    QObject::connect(controller.data(), &SharedTimerController::disposing, &guard, finish);
    // Qt clears QPointers before it emits destroyed, so the caller finds its controller pointer
    // null after this wake-up and must test it before use.
    QObject::connect(controller.data(), &QObject::destroyed, &guard, finish);
    co_await done;
}

// The panel's task choices not yet sent: rapid toggles are combined, at most one "setTasks" is in
// flight, and the last choice is always sent.
struct TimerTaskSelection {
    // A weak pointer, because this struct is held by shared_ptr and a running flush may outlive
    // the panel, the controller, or both.
    QPointer<SharedTimerController> controller;
    // No value means there is nothing to send. That differs from an empty list, which is a real
    // choice: it removes the last task from the session.
    std::optional<QStringList> pending;
    // True while one flushTimerTasks loop runs. Further calls return at once and leave their list
    // in `pending` for that loop to pick up.
    bool flushing = false;
    std::function<void()> onChanged;

    // The list the next change builds on. An unsent choice wins over the controller's list;
    // otherwise a second quick toggle would start from the old list and undo the first.
    QStringList base() const {
        if (pending) return *pending;
        return controller ? controller->timer().taskIds() : QStringList();
    }
    void notify() const {
        if (onChanged) onChanged();
    }
};

// Takes the shared_ptr by value, so the coroutine keeps the selection alive when the panel is
// deleted halfway. The loop waits for the controller, sends the list, and goes round again if the
// choice changed in the meantime.
QCoro::Task<> flushTimerTasks(std::shared_ptr<TimerTaskSelection> selection) {
    if (selection->flushing) co_return;
    selection->flushing = true;
    while (selection->pending) {
        auto idle = sharedTimerIdle(selection->controller);
        co_await idle;
        // The controller may have gone during the wait. Its choice can no longer be sent, so it is
        // dropped; leaving it in place would make base() return it for good.
        if (!selection->controller || selection->controller->isDisposed()) {
            selection->pending.reset();
            break;
        }
        // A copy, since `pending` can be replaced while act() is awaited, and the comparison below
        // needs the list that was really sent.
        const QStringList list = *selection->pending;
        Json ids = Json::array();
        for (const QString &id : list) ids.push_back(id.toStdString());
        auto acting = selection->controller->act(QStringLiteral("setTasks"), Json{{"taskIds", std::move(ids)}});
        co_await acting;
        // Cleared only if nothing changed while sending. Say [A] is sent and C is toggled
        // meanwhile: pending is then [A, C], differs from [A], and the loop sends it too. Clearing
        // without the test would lose C.
        if (selection->pending == list) selection->pending.reset();
    }
    // Reset before notify(), so that a listener reacting with a new choice can start a flush of
    // its own.
    selection->flushing = false;
    selection->notify();
}

// The route that shows the panel over the window: a card opening upward from the button, closed by
// a press outside it or Escape.
class SharedTimerPanelRoute : public MvRouteBarrier {
public:
    // The anchor is the button's rectangle in window coordinates, taken once at opening. It
    // decides both where the card sits and the point it grows from.
    SharedTimerPanelRoute(QWidget *window, QRectF anchor, std::function<void()> onClosed)
        : MvRouteBarrier(window, QStringLiteral("shared-timer-route"), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Close timer"))),
          m_anchor(anchor), m_onClosed(std::move(onClosed)) {}

    void open(QWidget *panel) {
        cover(parentWidget());
        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("shared-timer-card"));
        auto *layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(0, 0, 0, 0);
        panel->setParent(m_card);
        layout->addWidget(panel);
        m_page = m_card;
        // The card follows its content's height (a caption or a message line comes and goes).
        m_card->installEventFilter(this);
        present();
        m_card->show();
        // The card grows in from 86 % of its size towards the button as a picture; the live card stays
        // transparent (and usable) underneath until the picture has reached full size.
        m_opening = m_card->grab();
        // The picture above is taken before this effect is set, so it shows the card at full
        // strength rather than at opacity 0.
        m_fade = new QGraphicsOpacityEffect(m_card);
        m_fade->setOpacity(0);
        m_card->setGraphicsEffect(m_fade);
        m_anim.onStep = [this] {
            const double t = std::clamp(m_anim.value(), 0.0, 1.0);
            // The live card gains opacity in step with the picture that paintEvent draws: at t =
            // 0.5 both are at half strength.
            if (m_fade) m_fade->setOpacity(t);
            // Once in, the card drops its effect: effects nested in it (the mode selector's) are
            // drawn out of place while an outer one is set.
            if (t >= 1 && !m_popped) dropFade();
            update();
            stepClosing();
        };
        m_anim.animateTo(1, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeInOut);
        // With reduced motion the live card is shown straight away instead of depending on the
        // animation to remove the effect.
        if (MvMotion::reduced(this)) dropFade();
    }

    void pop(Result result) override {
        // Closing can be asked for from several sides, such as a press outside, a task being
        // opened or the button going away. The first one wins; a second would complete the result
        // again.
        if (m_popped) return;
        m_popped = true;
        m_result.complete(std::move(result));
        // Kept because paintEvent draws the closing box and picture at this rectangle, and the
        // event filter no longer moves the card once m_popped is set.
        if (m_card) m_closedRect = m_card->geometry();
        dropFade();
        // The card leaves as a picture that fades out.
        leavePage();
        // The callback is taken out of the member before it runs, so it is called at most once,
        // even if it leads back into this route.
        if (m_onClosed) std::exchange(m_onClosed, {})();
        // Runs back from the current value, so a panel closed halfway through its opening fades
        // from there rather than jumping to full strength first.
        m_anim.animateTo(0, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeInOut);
        stepClosing();
    }

    QRect cardRect() const { return m_card ? m_card->geometry() : QRect(); }

protected:
    void placePage() override {
        if (!m_card) return;
        // The bounds are the largest area the card may take. The card then uses as much height as
        // its content asks for, at least 120 unless the bounds are lower, and the panel scrolls
        // inside whatever is left over.
        const QRect bounds = sharedTimerPanelBounds(size(), 0, 0, m_anchor, Handedness::of(this).isLeftHanded());
        const QWidget *panel = m_card->layout() && m_card->layout()->count() ? m_card->layout()->itemAt(0)->widget() : nullptr;
        const int want = panel ? panel->sizeHint().height() : bounds.height();
        const int h = std::min(bounds.height(), std::max(120, want));
        // Heights are measured from the bottom so the card keeps its place above the button as it
        // grows. QRect::bottom() is top + height - 1, hence the + 1: bounds from 100 with height
        // 500 and a wanted 300 give a top of 599 + 1 - 300 = 300.
        m_card->setGeometry(bounds.left(), bounds.bottom() + 1 - h, bounds.width(), h);
    }

    void paintEvent(QPaintEvent *) override {
        if (!m_card) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setOpacity(std::clamp(m_anim.value(), 0.0, 1.0));
        const QRect card = m_popped ? m_closedRect : m_card->geometry();
        // m_fade exists just while the card is opening, so it doubles as the flag for that phase.
        // After dropFade only the shadow and the box are painted here and the live card draws its
        // own content.
        const bool opening = !m_popped && m_fade;
        if (opening) {
            const double scale = sharedTimerPanelOpeningScale(m_anim.value());
            // The fixed point of the scaling: the button's centre, kept within the card's width,
            // on the card's lower edge. That point stays put while the rest grows away from it, so
            // the card seems to come out of the button.
            const QPointF origin(std::clamp(m_anchor.center().x(), double(card.left()), double(card.right() + 1)),
                                 card.bottom() + 1);
            p.translate(origin);
            p.scale(scale, scale);
            p.translate(-origin);
        }
        const QRectF box = QRectF(card).adjusted(-0.5, -0.5, 0.5, 0.5);
        mvPaintShadows(p, box, 14, mvCardShadows(palette));
        mvPaintOutlinedBox(p, box, palette.border, palette.surface, 14);
        if (opening && !m_opening.isNull()) p.drawPixmap(card.topLeft(), m_opening);
        if (m_popped && !m_snapshot.isNull()) p.drawPixmap(card.topLeft(), m_snapshot);
    }

    void mousePressEvent(QMouseEvent *event) override {
        // Accepted in all cases, so a press does not travel on to the window beneath the route.
        event->accept();
        // A press on an empty part of the card is ignored by the card's widgets and arrives here
        // through the parent chain; it must not count as a press outside.
        if (m_card && m_card->geometry().contains(event->position().toPoint())) return;
        pop(std::nullopt);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Qt posts this event when the content's size hint changes, for example after refresh()
        // has shown or hidden a row. After the pop it is ignored, so the fading picture keeps its
        // place.
        if (watched == m_card && event->type() == QEvent::LayoutRequest && !m_popped) {
            placePage();
            update();
        }
        return MvRouteBarrier::eventFilter(watched, event);
    }

private:
    void dropFade() {
        // Callable at any time and more than once: the end of the opening, pop() and reduced
        // motion all end up here. The picture is released with the effect, since it is drawn only
        // while opening.
        if (!m_fade || !m_card) return;
        m_card->setGraphicsEffect(nullptr); // deletes the effect
        m_fade = nullptr;
        m_opening = QPixmap();
    }

    QRectF m_anchor;
    std::function<void()> m_onClosed;
    QPointer<QWidget> m_card;
    QPointer<QGraphicsOpacityEffect> m_fade;
    QPixmap m_opening;
    QRect m_closedRect;
};

} // namespace

// ---- pure helpers -----------------------------------------------------------------------------------

TimerPreview timerPreview(const SharedTimerState &state, qint64 now) {
    TimerPreview out;
    const bool paused = state.status() == SharedTimerStatus::paused;
    if (state.mode() == SharedTimerMode::stopwatch) {
        const qint64 e = state.elapsedAt(now);
        out.clock = formatTimerClock(e);
        // A stopwatch has no end, so its ring goes round once an hour: 90 minutes are 5,400,000
        // ms, the remainder is 1,800,000 and the progress 0.5.
        out.progress = double(e % 3'600'000) / 3'600'000.0;
        out.caption = paused ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Paused")) : timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Worked"));
        return out;
    }
    const PomodoroPosition p = state.positionAt(now);
    // The pomodoro clock counts down within the current phase, while the ring fills up with the
    // phase's progress.
    const qint64 left = p.phaseMs - p.elapsedMs;
    out.clock = formatTimerClock(left);
    out.progress = p.progress();
    // The order decides: a pause hides which phase it interrupts, a break comes before any count
    // of sessions, and \"Break in\" is offered only while a further session follows.
    if (paused) out.caption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Paused"));
    else if (p.kind == PomodoroPhaseKind::rest) out.caption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Break"));
    else if (p.session < state.config().sessions())
        out.caption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Break in %1 min")).arg((left + 59'999) / 60'000);
    else out.caption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Last session"));
    return out;
}

std::vector<TaskItem> timerPickerTasks(const std::vector<TaskItem> &tasks) {
    // Pairs each task with its time so a date is parsed once rather than in every comparison. The
    // pointers refer into the caller's vector, which outlives this call; the result holds copies.
    std::vector<std::pair<qint64, const TaskItem *>> keyed;
    keyed.reserve(tasks.size());
    for (const TaskItem &task : tasks) {
        if (task.status() == QLatin1String("completed")) continue;
        // Tasks without a date, or with one that can't be parsed, keep -1 and so sort behind those
        // updated since 1970.
        qint64 at = -1;
        if (task.updatedAt())
            if (const std::optional<DateTime> parsed = DateTime::tryParse(*task.updatedAt()))
                at = parsed->millisecondsSinceEpoch();
        keyed.emplace_back(at, &task);
    }
    // Newest first. A stable sort keeps tasks with equal times, including all those without one,
    // in the order they came in, so the list does not shuffle between refreshes.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TaskItem> out;
    out.reserve(keyed.size());
    for (const auto &[at, task] : keyed) out.push_back(*task);
    return out;
}

double sharedTimerPanelOpeningScale(double progress) {
    // Goes evenly from 0.86 to 1, for example 0.93 at half way. The clamp keeps an animation value
    // outside 0..1 from shrinking or enlarging the card beyond that range.
    return 0.86 + 0.14 * std::clamp(progress, 0.0, 1.0);
}

QRect sharedTimerPanelBounds(QSize window, double bottomInset, double topPadding, const QRectF &button,
                             bool leftHanded) {
    const double w = window.width();
    const double h = window.height();
    // Keeps 12 px free on either side in a window narrower than the panel plus its margins, and
    // stops at 0 for one under 24 px.
    const double width = std::max(0.0, std::min<double>(SharedTimerPanel::kWidth, w - 24));
    // Distance from the window's lower edge to the panel's: 8 px above the button, but at least 12
    // px over the inset. In a window 800 high with the button's top at 720 it is 88, so the panel
    // ends at 712.
    const double bottom = std::max(bottomInset + 12, h - button.top() + 8);
    // Fills the space up to 12 px below the top padding: 800 - 88 - 0 - 12 = 700, a panel from 12
    // to 712. The floor of 240 outranks the top margin in a low window.
    const double height = std::max(240.0, h - bottom - topPadding - 12);
    double left;
    // Left-handed, the panel lines up with the button's left edge, otherwise with its right edge.
    // With w = 1200 and the button ending at 1176, the panel's right edge is at 1176 too.
    if (leftHanded) left = std::max(button.left(), 12.0);
    else left = w - std::max(w - button.right(), 12.0) - width;
    // A narrow window shifts the panel rather than letting it pass the 12-px margin.
    left = std::max(12.0, std::min(left, w - 12 - width));
    const double bottomEdge = h - bottom;
    return QRect(int(std::lround(left)), int(std::lround(bottomEdge - height)), int(std::lround(width)),
                 int(std::lround(height)));
}

void TimerRingPainter::paint(QPainter &painter, const QRectF &box) const {
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // A pen draws half its width to either side of the line, so the circle is inset by half the
    // stroke to stay inside the box: side 148 with stroke 5 gives a diameter of 143.
    const QRectF ring = square.adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(trackColor, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    // Callers may pass a progress slightly outside the range; without the clamp the arc would run
    // past a full turn or backwards.
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p > 0) {
        painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run counter-clockwise in sixteenths of a degree: from the top, clockwise.
        painter.drawArc(ring, 90 * 16, -int(std::lround(360.0 * 16 * p)));
    }
    painter.restore();
}

bool TimerRingPainter::shouldRepaint(const TimerRingPainter &old) const {
    // The exact comparison of all four fields is meant: any of them alone changes the picture.
    return old.progress != progress || old.color != color || old.trackColor != trackColor ||
           old.strokeWidth != strokeWidth;
}

// ---- panel --------------------------------------------------------------------------------------------

struct SharedTimerPanel::Parts {
    // Shared with running flushes, which may finish after the panel and these parts are gone.
    std::shared_ptr<TimerTaskSelection> selection = std::make_shared<TimerTaskSelection>();
    MvTextLabel *title = nullptr;
    MvTextLabel *sync = nullptr;
    MvSegmented<QString> *mode = nullptr;
    // Dims the mode selector while a run is under way. The selector owns it through
    // setGraphicsEffect, so it must not be deleted separately.
    QGraphicsOpacityEffect *modeFade = nullptr;
    TimerRingWidget *ring = nullptr;
    MvTextLabel *caption = nullptr;
    MvTextLabel *stopNote = nullptr;
    MvTextLabel *error = nullptr;
    MvButton *primary = nullptr;
    MvIconButton *reset = nullptr;
    TimerStepper *work = nullptr;
    TimerStepper *rest = nullptr;
    TimerStepper *sessions = nullptr;
    TimerStepper *adjust = nullptr;
    TimerSwitchRow *sounds = nullptr;
    QWidget *volumeRow = nullptr;
    MvTextLabel *volumeLabel = nullptr;
    TimerVolumeSlider *volume = nullptr;
    TimerSwitchRow *tick = nullptr;
    MvTextLabel *tasksHeading = nullptr;
    MvMultiCombobox *picker = nullptr;
    QWidget *taskList = nullptr;
    QVBoxLayout *taskLayout = nullptr;
    // What rebuildTasks last put into the list, one entry per row. It lets a refresh that changes
    // none of the rows keep the existing widgets.
    QStringList shownTasks;
    QWidget *body = nullptr;
    // What the open picker last saw: it is told only when that changes.
    QStringList pickerSeen;
};

SharedTimerPanel::SharedTimerPanel(SharedTimerController *controller, SharedTimerViewInputs inputs, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_inputs(std::move(inputs)), m_parts(std::make_unique<Parts>()) {
    setObjectName(QStringLiteral("shared-timer-panel"));
    setFixedWidth(kWidth);
    m_parts->selection->controller = controller;
    QPointer<SharedTimerPanel> self(this);
    // Called from the flush coroutine as well as from clicks, hence the weak pointer besides the
    // reset in the destructor.
    m_parts->selection->onChanged = [self] {
        if (self) self->refresh();
    };
    build();
    if (controller) connect(controller, &SharedTimerController::changed, this, &SharedTimerPanel::refresh);
    // build() creates the widgets without texts or values, so this first pass fills them in.
    // Without a controller refresh() returns early.
    refresh();
}

SharedTimerPanel::~SharedTimerPanel() {
    // A flush under way finishes on its own; it no longer reaches this panel.
    m_parts->selection->onChanged = nullptr;
}

void SharedTimerPanel::build() {
    Parts &p = *m_parts;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    mvMakeBareScroll(scroll, QStringLiteral("shared-timer-scroll"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("shared-timer-body"));
    p.body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    p.title = new MvTextLabel(QString(), body);
    p.title->setObjectName(QStringLiteral("shared-timer-title"));
    header->addWidget(p.title, 1);
    p.sync = new MvTextLabel(QString(), body);
    p.sync->setObjectName(QStringLiteral("shared-timer-sync"));
    header->addWidget(p.sync);
    column->addLayout(header);

    const bool idleStopwatch = m_controller && m_controller->timer().status() == SharedTimerStatus::idle &&
                               m_controller->timer().mode() == SharedTimerMode::stopwatch;
    p.mode = new MvSegmented<QString>(body);
    p.mode->setObjectName(QStringLiteral("shared-timer-mode"));
    p.mode->setSegments({MvSegment<QString>{QStringLiteral("pomodoro"), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Pomodoro")), std::nullopt},
                         MvSegment<QString>{QStringLiteral("stopwatch"), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Stopwatch")), std::nullopt}});
    p.modeFade = new QGraphicsOpacityEffect(p.mode);
    p.modeFade->setOpacity(1);
    p.mode->setGraphicsEffect(p.modeFade);
    QPointer<SharedTimerPanel> self(this);
    // Only sends the wish. The selector's state is set again from the controller at the next
    // refresh.
    p.mode->setOnChanged([self](const QString &mode) {
        if (self && self->m_controller) detach(self->m_controller->act(QStringLiteral("setMode"), Json{{"mode", mode.toStdString()}}));
    });
    column->addWidget(new GuidedTourAnchor(TourTarget::timerModePomodoro, p.mode, nullptr, std::nullopt, idleStopwatch, body));

    p.ring = new TimerRingWidget(148, 5, body);
    p.ring->setObjectName(QStringLiteral("shared-timer-ring"));
    column->addWidget(p.ring, 0, Qt::AlignHCenter);
    p.caption = new MvTextLabel(QString(), body);
    p.caption->setObjectName(QStringLiteral("shared-timer-caption"));
    p.caption->setAlignment(Qt::AlignCenter);
    column->addWidget(p.caption);
    p.stopNote = new MvTextLabel(QString(), body);
    p.stopNote->setObjectName(QStringLiteral("shared-timer-stop-note"));
    p.stopNote->setAlignment(Qt::AlignCenter);
    column->addWidget(p.stopNote);
    p.error = new MvTextLabel(QString(), body);
    p.error->setObjectName(QStringLiteral("shared-timer-error"));
    p.error->setAlignment(Qt::AlignCenter);
    column->addWidget(p.error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    p.primary = new MvButton(QString(), body);
    p.primary->setObjectName(QStringLiteral("shared-timer-primary"));
    p.primary->setVariant(MvButtonVariant::primary);
    p.primary->setExpand(true);
    const bool running = m_controller && m_controller->timer().status() == SharedTimerStatus::running;
    actions->addWidget(new GuidedTourAnchor(TourTarget::timerStart, p.primary, nullptr, std::nullopt, !running, body), 1);
    p.reset = new MvIconButton(kResetGlyph, body);
    p.reset->setObjectName(QStringLiteral("shared-timer-reset"));
    p.reset->setTone(MvTone::neutral);
    actions->addWidget(p.reset);
    column->addLayout(actions);

    p.work = new TimerStepper(QStringLiteral("work"), body);
    p.rest = new TimerStepper(QStringLiteral("break"), body);
    p.sessions = new TimerStepper(QStringLiteral("sessions"), body);
    p.adjust = new TimerStepper(QStringLiteral("adjust"), body);
    for (QWidget *row : {static_cast<QWidget *>(p.work), static_cast<QWidget *>(p.rest),
                         static_cast<QWidget *>(p.sessions), static_cast<QWidget *>(p.adjust)})
        column->addWidget(row);

    p.sounds = new TimerSwitchRow(QStringLiteral("sounds"), body);
    column->addWidget(p.sounds);
    p.volumeRow = new QWidget(body);
    auto *volumeLine = new QHBoxLayout(p.volumeRow);
    volumeLine->setContentsMargins(0, 0, 0, 0);
    p.volumeLabel = new MvTextLabel(QString(), p.volumeRow);
    volumeLine->addWidget(p.volumeLabel, 0, Qt::AlignVCenter);
    p.volume = new TimerVolumeSlider(p.volumeRow);
    volumeLine->addWidget(p.volume, 1);
    column->addWidget(p.volumeRow);
    p.tick = new TimerSwitchRow(QStringLiteral("tick"), body);
    column->addWidget(p.tick);
    if (TimerSoundPrefs *prefs = m_controller ? m_controller->soundPrefs() : nullptr) {
        // The preferences are held weakly: the slider's callback may run after the object they
        // came from has been replaced or deleted.
        QPointer<TimerSoundPrefs> held(prefs);
        p.volume->onChanged = [held](double v) {
            if (held) held->setVolume(v);
        };
        p.volume->onReleased = [self] {
            if (self && self->m_controller) self->m_controller->previewSound();
        };
    }

    // The tasks part consists of the picker, which adds or removes by toggling, and the list below
    // it, whose rows can open a task or take it out.
    p.tasksHeading = new MvTextLabel(QString(), body);
    p.tasksHeading->setObjectName(QStringLiteral("shared-timer-tasks-heading"));
    column->addWidget(p.tasksHeading);
    MvMultiComboOptions multi;
    multi.title = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Add tasks"));
    multi.searchHint = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Search for a task or group…"));
    multi.emptyText = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "No matching tasks"));
    multi.listenable = this;
    multi.onToggle = [self](const QVariant &value) {
        if (self) self->toggleTask(value.toString());
    };
    // The picker asks for these lists when it needs them. The callbacks return an empty list once
    // the panel is gone instead of reaching into it.
    multi.selection = [self] { return self ? self->selectionItems() : QList<MvMenuItem>(); };
    auto items = [self] { return self ? self->pickerItems() : QList<MvMenuItem>(); };
    // The open list is read again at each change the panel announces, not kept from its opening.
    multi.liveItems = items;
    p.picker = new MvMultiCombobox(multi, items, kPlusGlyph, timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Add tasks…")), body);
    p.picker->setObjectName(QStringLiteral("shared-timer-add-tasks"));
    column->addWidget(new GuidedTourAnchor(TourTarget::timerTaskPicker, p.picker, nullptr, std::nullopt, true, body));
    p.taskList = new QWidget(body);
    p.taskList->setObjectName(QStringLiteral("shared-timer-task-list"));
    p.taskLayout = new QVBoxLayout(p.taskList);
    p.taskLayout->setContentsMargins(0, 0, 0, 0);
    p.taskLayout->setSpacing(2);
    column->addWidget(p.taskList);
    // Takes up any height left over, so the rows stay together at the top instead of spreading
    // out.
    column->addStretch(1);

    // The scroll area takes ownership of the body here, which was created without a parent.
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// Builds the picker's entries and, if asked, a flat record of what they show. refresh() uses the
// record to tell whether an open list would look any different; the picker itself passes no
// signature.
QList<MvMenuItem> SharedTimerPanel::pickerItems(QStringList *signature) const {
    QList<MvMenuItem> list;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const std::vector<CustomStatus> statuses = m_inputs.statuses ? m_inputs.statuses() : std::vector<CustomStatus>();
    const std::vector<TaskGroup> groups = m_inputs.groups ? m_inputs.groups() : std::vector<TaskGroup>();
    const std::vector<TaskItem> tasks = m_inputs.tasks ? m_inputs.tasks() : std::vector<TaskItem>();
    for (const TaskItem &task : timerPickerTasks(tasks)) {
        MvMenuItem item = MvMenuItem::of(task.id(), task.title());
        const auto [icon, color] = taskStatusVisualIn(palette, statuses, task);
        // Makes a new icon widget at each call. The icon and colour are copied into the function
        // because it can run long after this loop has ended.
        item.leading = [icon = icon, color = color]() -> QWidget * { return new ZidurezIcon(icon, 15, color); };
        // The group's title is what tells equally named tasks apart. A group id that matches no
        // known group leaves the entry without a description.
        if (task.groupId()) {
            for (const TaskGroup &group : groups)
                if (group.id() == *task.groupId()) {
                    item.description = group.title();
                    break;
                }
        }
        // Five entries per task, with an empty string for a missing description, so the positions
        // stay aligned from one task to the next. The colour is included so that a change of theme
        // or status colour counts as a change.
        if (signature) *signature << task.id() << task.title() << item.description.value_or(QString()) << icon << color.name();
        list << item;
    }
    return list;
}

QList<MvMenuItem> SharedTimerPanel::selectionItems() const {
    // A chosen task shows by its title, as in the session's list; one the workspace no longer holds
    // is left out there too.
    QList<MvMenuItem> chosen;
    const std::vector<TaskItem> tasks = m_inputs.tasks ? m_inputs.tasks() : std::vector<TaskItem>();
    // The order follows the choice, not the workspace's task list.
    for (const QString &id : selectedTaskIds()) {
        for (const TaskItem &task : tasks) {
            if (task.id() != id) continue;
            chosen << MvMenuItem::of(task.id(), task.title());
            break;
        }
    }
    return chosen;
}

// Includes choices not yet sent, so the picker shows a toggle at once and not only after the
// controller has answered.
QStringList SharedTimerPanel::selectedTaskIds() const { return m_parts->selection->base(); }

void SharedTimerPanel::toggleTask(const QString &taskId) {
    std::shared_ptr<TimerTaskSelection> selection = m_parts->selection;
    QStringList next = selection->base();
    if (next.contains(taskId)) next.removeAll(taskId);
    else next << taskId;
    // Stored before the flush starts, since its loop ends as soon as nothing is pending. With
    // tasks A and B, toggling B stores [A]; toggling C while that is being sent stores [A, C], and
    // the running flush sends it next.
    selection->pending = next;
    selection->notify();
    detach(flushTimerTasks(selection));
}

void SharedTimerPanel::removeTask(const QString &taskId) {
    // Through the selection, so neither a busy controller nor a pending list brings it back.
    std::shared_ptr<TimerTaskSelection> selection = m_parts->selection;
    QStringList next = selection->base();
    // Removes without ever adding, unlike toggleTask. The rows come from the controller's list and
    // stay until it answers, so a second click on the same cross would bring the task back if this
    // were a toggle.
    next.removeAll(taskId);
    selection->pending = next;
    selection->notify();
    detach(flushTimerTasks(selection));
}

void SharedTimerPanel::configure(int which, int step) {
    if (!m_controller) return;
    // The action takes the complete configuration, so all three values are read and sent even
    // though one changes. Times are handled in whole minutes here: 25 min with a step of 5 is sent
    // as 30 * 60000 = 1,800,000 ms.
    const SharedTimerConfig &c = m_controller->timer().config();
    qint64 work = c.workMs() / 60000;
    qint64 rest = c.breakMs() / 60000;
    qint64 sessions = c.sessions();
    // 0 is the session length, 1 the break length, both in minutes; anything else is the number of
    // sessions. The limits are not tested here but in refresh(), which hands out no step function
    // at a bound.
    if (which == 0) work += step;
    else if (which == 1) rest += step;
    else sessions += step;
    detach(m_controller->act(QStringLiteral("configure"),
                             Json{{"workMs", work * 60000}, {"breakMs", rest * 60000}, {"sessions", sessions}}));
}

void SharedTimerPanel::refresh() {
    Parts &p = *m_parts;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (!m_controller) return;
    SharedTimerController *c = m_controller;
    const SharedTimerState &state = c->timer();
    // Read once, so the clock, the ring, the captions and the button's label all describe the same
    // moment.
    const qint64 now = c->serverNow();
    const bool idle = state.status() == SharedTimerStatus::idle;
    const bool running = state.status() == SharedTimerStatus::running;
    const bool paused = state.status() == SharedTimerStatus::paused;
    // Derived from the time and therefore separate from the status: a run can be over while its
    // status still says running. The tests below combine the two for that reason.
    const bool finished = state.finishedAt(now);
    const bool pomodoro = state.mode() == SharedTimerMode::pomodoro;
    const TimerPreview preview = timerPreview(state, now);
    QPointer<SharedTimerPanel> self(this);
    QPointer<SharedTimerController> controller(c);

    MvTextStyle titleStyle = MvText::title(palette.text);
    p.title->setStyle(titleStyle);
    p.title->setText(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Timer")));
    p.sync->setStyle(MvText::caption(palette.textFaint));
    p.sync->setText(c->synced() ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Synced")) : timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "This device only")));
    p.sync->setToolTip(c->synced() ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Shared across your devices"))
                                   : timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Not shared with your other devices yet")));

    p.mode->setSelected(sharedTimerModeName(state.mode()));
    // The mode can be changed only while idle. Otherwise the selector is dimmed and loses both
    // mouse and keyboard focus; blocking the mouse alone would leave it reachable with Tab.
    p.modeFade->setOpacity(idle ? 1.0 : 0.55);
    p.mode->setAttribute(Qt::WA_TransparentForMouseEvents, !idle);
    p.mode->setFocusPolicy(idle ? Qt::TabFocus : Qt::NoFocus);

    QString ringClock = finished ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Done")) : preview.clock;
    QString ringCaption;
    if (!pomodoro) ringCaption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Worked"));
    else if (finished)
        ringCaption = state.config().sessions() == 1 ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "1 session"))
                                                     : timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "%1 sessions")).arg(state.config().sessions());
    else
        ringCaption = timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Session %1 of %2")).arg(state.positionAt(now).session).arg(state.config().sessions());
    // An idle timer shows an empty ring whatever the preview's progress is.
    p.ring->set(idle ? 0 : preview.progress, timerInRest(state, now), ringClock, ringCaption);

    p.caption->setStyle(MvText::small(palette.textFaint));
    p.caption->setText(preview.caption);
    // The line below the ring would add nothing before a start or after the end, where the ring
    // already says \"Done\". Hiding it changes the panel's height, which the route follows.
    p.caption->setVisible(!idle && !finished);
    p.stopNote->setStyle(MvText::small(palette.textSecondary));
    p.stopNote->setText(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "It stopped because no connected device was left.")));
    p.stopNote->setVisible(state.stopReason() == QStringLiteral("no-devices"));
    p.error->setStyle(MvText::small(palette.textSecondary));
    p.error->setText(c->error().value_or(QString()));
    p.error->setVisible(c->error().has_value());

    // Once the run is over the button offers a start again, although the status may still be
    // running. Resume and Start differ only in their label; both send \"start\".
    const bool pauseAction = running && !finished;
    p.primary->setLabel(pauseAction ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Pause")) : paused ? timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Resume")) : timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Start")));
    p.primary->setIcon(pauseAction ? kPauseGlyph : kPlayGlyph);
    const QString primaryAction = pauseAction ? QStringLiteral("pause") : QStringLiteral("start");
    // While the controller is busy the button has no handler, so a second press can't send another
    // action on top of the first.
    p.primary->setOnPressed(c->busy() ? std::function<void()>() : std::function<void()>([controller, primaryAction] {
        if (controller) detach(controller->act(primaryAction));
    }));
    p.reset->setTooltip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Reset")));
    // There is nothing to reset while idle; the busy rule is the same as for the main button.
    p.reset->setOnPressed(idle || c->busy() ? std::function<void()>() : std::function<void()>([controller] {
        if (controller) detach(controller->act(QStringLiteral("reset")));
    }));

    const SharedTimerConfig &config = state.config();
    // Makes the handler for one direction of one stepper. It holds the panel weakly because the
    // handler is stored in a button.
    auto step = [self](int which, int delta) -> std::function<void()> {
        return [self, which, delta] {
            if (self) self->configure(which, delta);
        };
    };
    // The session length moves by 5 minutes, with no step down at 5 min (300,000 ms) and none up
    // at 180 min (10,800,000 ms). The conditional gives an empty function at a bound.
    p.work->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Session")), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "%1 min")).arg(config.workMs() / 60000),
                config.workMs() > 300'000 ? step(0, -5) : nullptr, config.workMs() < 10'800'000 ? step(0, 5) : nullptr);
    // The break moves by single minutes, with bounds at 1 min and 60 min; the number of sessions
    // below runs from 1 to 12.
    p.rest->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Break")), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "%1 min")).arg(config.breakMs() / 60000),
                config.breakMs() > 60'000 ? step(1, -1) : nullptr, config.breakMs() < 3'600'000 ? step(1, 1) : nullptr);
    p.sessions->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Sessions")), QString::number(config.sessions()),
                    config.sessions() > 1 ? step(2, -1) : nullptr, config.sessions() < 12 ? step(2, 1) : nullptr);
    // A stopwatch has no configuration, so this row takes the place of the three above and moves
    // the elapsed time by 15 minutes, 900,000 ms, either way.
    p.adjust->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Adjust time")), timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "%1 min")).arg(15),
                  [controller] {
                      if (controller) detach(controller->act(QStringLiteral("adjust"), Json{{"deltaMs", -900'000}}));
                  },
                  [controller] {
                      if (controller) detach(controller->act(QStringLiteral("adjust"), Json{{"deltaMs", 900'000}}));
                  });
    p.work->setVisible(pomodoro);
    p.rest->setVisible(pomodoro);
    p.sessions->setVisible(pomodoro);
    p.adjust->setVisible(!pomodoro);

    if (TimerSoundPrefs *prefs = c->soundPrefs()) {
        QPointer<TimerSoundPrefs> held(prefs);
        p.sounds->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Sounds")), prefs->enabled(), [held](bool on) {
            if (held) held->setEnabled(on);
        });
        p.volumeLabel->setStyle(MvText::small(palette.textSecondary));
        p.volumeLabel->setText(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Volume")));
        p.volume->setValue(prefs->volume());
        p.tick->set(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Ticking")), prefs->tick(), [held](bool on) {
            if (held) held->setTick(on);
        });
        // Volume and ticking mean nothing with the sounds off, so they are hidden and the card
        // becomes shorter.
        p.volumeRow->setVisible(prefs->enabled());
        p.tick->setVisible(prefs->enabled());
    }

    p.tasksHeading->setStyle(MvText::small(palette.textSecondary, 600));
    p.tasksHeading->setText(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Session tasks")));
    rebuildTasks();
    QStringList seen = selectedTaskIds();
    // Separates the chosen ids from the picker's entries in the flat record, so that an id can't
    // be taken for part of the other group when the two are compared.
    seen << QString();
    pickerItems(&seen);
    if (seen != p.pickerSeen) {
        // Stored before the signal, so a listener that leads back into refresh() finds equal
        // records and the signal is not sent again without end.
        p.pickerSeen = seen;
        emit changed();
    }
    // Rows may have been shown or hidden above. This makes the card receive a layout request, on
    // which the route places it again at its new height.
    updateGeometry();
}

void SharedTimerPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The clock and progress depend on the time and may have moved on since the last change
    // signal, so they are brought up to date as the panel appears.
    refresh();
}

QSize SharedTimerPanel::sizeHint() const {
    // The full height of the scrolled content, so the route can give the card enough room to show
    // everything when the window allows it. The fixed fallback serves calls before build() has
    // made the body.
    const QSize body = m_parts->body ? m_parts->body->sizeHint() : QSize(kWidth, 400);
    return {kWidth, body.height() + 2};
}

void SharedTimerPanel::rebuildTasks() {
    Parts &p = *m_parts;
    if (!m_controller) return;
    const std::vector<TaskItem> tasks = m_inputs.tasks ? m_inputs.tasks() : std::vector<TaskItem>();
    std::vector<TaskItem> listed;
    QStringList signature;
    // Follows the controller's order and skips ids that match no task, so a deleted task gets no
    // row though its id is still in the session.
    for (const QString &id : m_controller->timer().taskIds()) {
        for (const TaskItem &task : tasks) {
            if (task.id() != id) continue;
            listed.push_back(task);
            // Holds the fields a row is drawn from. A new title or status therefore rebuilds the
            // rows, while other edits to the task do not.
            signature << task.id() + u'\n' + task.title() + u'\n' + task.status() +
                             u'\n' + task.customStatusId().value_or(QString());
            break;
        }
    }
    // The count matters on the first call: with no tasks, the new signature equals the initial
    // empty one, yet the \"No tasks assigned\" label still has to be added.
    if (signature == p.shownTasks && p.taskLayout->count() > 0) return;
    p.shownTasks = signature;
    // takeAt hands over the layout item but not its widget, so both are deleted here; deleting the
    // item alone would leave the old row visible in the list.
    while (QLayoutItem *item = p.taskLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (listed.empty()) {
        auto *empty = new MvTextLabel(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "No tasks assigned")), p.taskList);
        empty->setObjectName(QStringLiteral("shared-timer-no-tasks"));
        empty->setStyle(MvText::small(palette.textFaint));
        p.taskLayout->addWidget(empty);
        return;
    }
    const std::vector<CustomStatus> statuses = m_inputs.statuses ? m_inputs.statuses() : std::vector<CustomStatus>();
    QPointer<SharedTimerPanel> self(this);
    for (const TaskItem &task : listed) {
        auto *row = new QWidget(p.taskList);
        row->setObjectName(QStringLiteral("shared-timer-task-") + task.id());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const auto [icon, color] = taskStatusVisualIn(palette, statuses, task);
        line->addWidget(new ZidurezIcon(icon, 15, color, QString(), row));
        auto *open = new MvPressable(row);
        open->setObjectName(QStringLiteral("shared-timer-open-task"));
        open->setSemanticsLabel(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Open %1")).arg(task.title()));
        open->setMinimumHeight(28);
        const QString title = task.title();
        // The button owns this function, so its raw pointer to the button is valid whenever it
        // runs. Palette and font are read at each paint, and the title is a copy because the task
        // vector is local.
        open->setBuilder([open, title](QPainter &painter, const QRectF &box, const MvPressState &state) {
            const ZidurezPalette pal = ZidurezPalette::of(open);
            const QFont f = MvText::body(pal.text).font(open, open->font());
            painter.setFont(f);
            painter.setPen(state.hovered ? pal.accent : pal.text);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(f).elidedText(title, Qt::ElideRight, box.width()));
        });
        // A copy for the handler, which is called long after `listed` has gone. The signal carries
        // the whole task, not just its id.
        const TaskItem held = task;
        open->setOnTap([self, held] {
            if (self) emit self->openTaskRequested(held);
        });
        line->addWidget(open, 1);
        auto *remove = new MvIconButton(kCloseGlyph, row);
        remove->setObjectName(QStringLiteral("shared-timer-remove-task"));
        remove->setButtonSize(26);
        remove->setIconSize(13);
        remove->setTone(MvTone::neutral);
        remove->setTooltip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Remove task")));
        // Copied for the same reason as the task above.
        const QString id = task.id();
        remove->setOnPressed([self, id] {
            if (self) self->removeTask(id);
        });
        line->addWidget(remove);
        p.taskLayout->addWidget(row);
    }
}

// ---- button -------------------------------------------------------------------------------------------

SharedTimerButton::SharedTimerButton(SharedTimerController *controller, SharedTimerViewInputs inputs,
                                     WorkspaceFrame *frame, QWidget *parent)
    : MvPressable(parent), m_controller(controller), m_inputs(std::move(inputs)), m_frame(frame),
      m_width(this, kRound), m_fade(this, 0) {
    setObjectName(QStringLiteral("shared-timer-button"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Timer")));
    QPointer<SharedTimerButton> self(this);
    setOnTap([self] {
        if (self) self->open();
    });
    // Each step changes the size hint, so the layout is told and whoever places the button is
    // asked to do so again; a repaint alone would draw the pill in the old rectangle.
    m_width.onStep = [self] {
        if (!self) return;
        self->updateGeometry();
        emit self->geometryWanted();
        self->update();
    };
    m_fade.onStep = [self] {
        if (self) self->update();
    };
    if (controller) connect(controller, &SharedTimerController::changed, this, &SharedTimerButton::onControllerChanged);
    if (frame) connect(frame, &WorkspaceFrame::openTimerSignalChanged, this, &SharedTimerButton::onOpenSignal);
    // A timer already active when the button is made starts as a full pill: the values jump to
    // their ends, and the animation is kept for later changes.
    m_activeTarget = controller && controller->active();
    m_width.jumpTo(m_activeTarget ? kPillWidth : kRound);
    m_fade.jumpTo(m_activeTarget ? 1 : 0);
    setSemanticsLabel(description());
}

void SharedTimerButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        setToolTip(timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Timer")));
        // The spoken description is built from translated parts, so it is made again in the new
        // language. The pill's caption is translated when painted.
        setSemanticsLabel(description());
    }
    MvPressable::changeEvent(event);
}

SharedTimerButton::~SharedTimerButton() {
    // The panel lives in a route over the window, not inside the button, and would otherwise stay
    // open after it. The route's callback still writes to m_open and m_panel here, which works
    // because members outlive the destructor's body.
    if (m_panel)
        if (auto *route = mvEnclosingRoute<MvRouteBarrier>(m_panel)) route->pop(std::nullopt);
}

QString SharedTimerButton::description() const {
    // An inactive timer is announced by its name alone; an active one adds the clock and caption
    // that the pill shows.
    if (!m_controller || !m_controller->active()) return timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Timer"));
    const TimerPreview preview = timerPreview(m_controller->timer(), m_controller->serverNow());
    return timerText(QT_TRANSLATE_NOOP("SharedTimerPanel", "Timer, %1, %2")).arg(preview.clock, preview.caption);
}

QSize SharedTimerButton::sizeHint() const {
    // The circle and the pill zoom with the interface, as the buttons above it do.
    const double scale = MvTokens::interfaceScale(this);
    // Follows the animated width, so the layout grows with the pill. Rounding up keeps the drawing
    // from being cut off at fractional scales.
    return {int(std::ceil(m_width.value() * scale)), int(std::ceil(kRound * scale))};
}

void SharedTimerButton::onControllerChanged() {
    const bool active = m_controller && m_controller->active();
    // The controller reports many changes during a run. Comparing with the last target keeps the
    // animations from being restarted by each of them.
    if (active != m_activeTarget) {
        m_activeTarget = active;
        const Duration d = MvMotion::d(this, std::chrono::milliseconds(300));
        m_width.animateTo(active ? kPillWidth : kRound, d, MvCurve::easeInOut);
        // The contents fade in half the time the width takes, so they have changed over before the
        // pill reaches its final size.
        m_fade.animateTo(active ? 1 : 0, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOut);
        updateGeometry();
        emit geometryWanted();
    }
    // Outside the test above, since the clock and caption change during a run without the timer
    // becoming active or inactive.
    setSemanticsLabel(description());
    update();
}

void SharedTimerButton::onOpenSignal() {
    // After the frame has laid itself out: a button that went or a panel already open does nothing.
    QPointer<SharedTimerButton> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_open && self->isVisible()) self->open();
    });
}

void SharedTimerButton::open() {
    // One panel at a time: m_open stays true until the route's callback reports the closing.
    if (m_open || !m_controller) return;
    QWidget *w = window();
    if (!w || !isVisible()) return;
    const QRectF anchor(mapTo(w, QPoint(0, 0)), QSizeF(size()));
    m_open = true;
    QPointer<SharedTimerButton> self(this);
    // Runs as soon as the closing begins, while the card may still be fading, so the button can
    // open a new panel straight away.
    auto *route = new SharedTimerPanelRoute(w, anchor, [self] {
        if (!self) return;
        self->m_open = false;
        self->m_panel = nullptr;
    });
    // Created without a parent; route->open() puts it into the card, which then owns it.
    auto *panel = new SharedTimerPanel(m_controller, m_inputs);
    m_panel = panel;
    QPointer<SharedTimerPanelRoute> heldRoute(route);
    connect(panel, &SharedTimerPanel::openTaskRequested, this, [self, heldRoute](const TaskItem &task) {
        // The panel is closed first, so it no longer covers the window when the task opens.
        if (heldRoute) heldRoute->pop(std::nullopt);
        if (self && self->m_inputs.onOpenTask) self->m_inputs.onOpenTask(task);
    });
    route->open(panel);
}

void SharedTimerButton::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double scale = MvTokens::interfaceScale(this);
    const double radius = rect.height() / 2.0;
    // Imitates a soft shadow with three stacked shapes, 4 px lower than the button. They are inset
    // by 0, 1 and 2 px for i = 3, 2 and 1, each with a third of the strength, so the shadow is
    // densest in the middle.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(timerAlpha(palette.isDark ? QColor(0, 0, 0) : QColor(0x28, 0x23, 0x0F), (palette.isDark ? 0.5 : 0.1) / 3));
        p.drawRoundedRect(body.translated(0, 4).adjusted(-i + 3, -i + 3, i - 3, i - 3), radius, radius);
    }
    p.setBrush(state.pressed ? palette.hover : timerAlpha(palette.surface, 0.96));
    p.setPen(QPen(timerAlpha(palette.border, 0.8), 1));
    p.drawRoundedRect(body, radius, radius);
    if (state.hovered && !state.pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(timerAlpha(palette.text, 0.04));
        p.drawRoundedRect(body, radius, radius);
    }
    mvFocusRing(p, rect, radius, state.focusVisible);

    // Cross-fades the two looks: at 0.25 the round button's icon is drawn at 0.75 and the pill's
    // contents at 0.25. At either end only one of them is drawn.
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    if (fade < 1) {
        p.setOpacity(1 - fade);
        p.setFont(mvIconFont(22 * scale));
        p.setPen(palette.text);
        mvDrawGlyph(p, QRectF(rect.center().x() - 11 * scale, rect.center().y() - 11 * scale, 22 * scale, 22 * scale),
                    kTimerGlyph);
    }
    if (fade > 0 && m_controller) {
        p.setOpacity(fade);
        const SharedTimerState &timer = m_controller->timer();
        const qint64 now = m_controller->serverNow();
        const TimerPreview preview = timerPreview(timer, now);
        // Initialised by position, so the values must stay in the order of the painter's fields.
        // The stroke is scaled like the box it is drawn in.
        TimerRingPainter ring{preview.progress, 3 * scale, timerPhaseColor(palette, timer, now), palette.border};
        const QRectF ringBox(rect.left() + 16 * scale, rect.center().y() - 15 * scale, 30 * scale, 30 * scale);
        ring.paint(p, ringBox);
        const double textLeft = ringBox.right() + 10 * scale;
        // The text begins 16 + 30 + 10 = 56 px from the left at scale 1 and keeps 14 px free on
        // the right. While the pill is still narrow this comes out negative, say 50 - 14 - 56 =
        // -20, hence the floor of 0.
        const double room = std::max(0.0, rect.right() - 14 * scale - textLeft);
        const QFont clockFont = MvText::body(palette.text, 600).font(this, font());
        MvTextStyle captionStyle = MvText::caption(palette.textSecondary);
        captionStyle.size = 10;
        const QFont captionFont = captionStyle.font(this, font());
        const double clockH = QFontMetricsF(clockFont).height();
        const double captionH = QFontMetricsF(captionFont).height();
        // Centres clock and caption as one block beside the ring, as the panel's ring does in its
        // middle.
        const double top = rect.center().y() - (clockH + captionH) / 2;
        p.setFont(clockFont);
        p.setPen(palette.text);
        p.drawText(QRectF(textLeft, top, room, clockH), Qt::AlignLeft | Qt::AlignVCenter, preview.clock);
        p.setFont(captionFont);
        p.setPen(palette.textSecondary);
        p.drawText(QRectF(textLeft, top + clockH, room, captionH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(captionFont).elidedText(preview.caption, Qt::ElideRight, room));
    }
    // The painter belongs to the caller, so the opacity of the last faded part must not carry over
    // into what it draws next.
    p.setOpacity(1);
}

} // namespace zidurez

