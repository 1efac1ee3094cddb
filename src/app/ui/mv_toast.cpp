/*
 * Shows one short message at a time per environment, in a slot holding the toast on show, its
 * timer and the toasts waiting to return. A new message empties the slot first: the toast there
 * either steps aside into the waiting list or is deleted. Expiry, a press of the action button and
 * destruction also empty the slot, then let the most recent waiting toast back in. Placement and
 * painting both read the entrance animation's value, so the rise and the fade stay in step.
 */
#include "app/ui/mv_toast.h"

#include "app/ui/mv_async.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace zidurez {

namespace {
constexpr int kPadH = 12;
constexpr int kPadV = 8;
constexpr int kMaxWidth = 420;
} // namespace

void MvToast::show(QWidget* context, const QString& message, MvToastOptions options) {
    // An action needs both a label and a callback. With only one of them the callback is cleared,
    // and the constructor, which tests the callback alone, builds no button.
    const bool withAction = !options.actionLabel.isEmpty() && options.onAction;
    if (!withAction) options.onAction = nullptr;
    QWidget* overlay = options.overlay ? options.overlay.data() : MvEnvironment::overlayOf(context);
    if (!overlay) return;
    MvEnvironment* env = MvEnvironment::of(overlay);
    if (!env) return;

    auto& slot = env->toastSlot();
    mvRetireTimer(slot.timer);
    // Out of the slot before it goes, so its going brings nothing back in the meantime.
    const QPointer<QWidget> shown = std::exchange(slot.widget, nullptr);
    auto* shownToast = qobject_cast<MvToast*>(shown.data());
    // Appended last, and comeBack takes from the end, so the toast replaced most recently returns
    // first.
    if (shownToast && shownToast->stepAside()) slot.waiting << shown;
    else if (shown) delete shown.data();

    // The constructor dereferences both the palette and the duration, so they must be filled in
    // before it runs.
    if (!options.palette) options.palette = ZidurezPalette::of(context ? context : overlay);
    if (!options.duration) options.duration = withAction ? longDuration : shortDuration;

    auto* toast = new MvToast(overlay, message, options);
    toast->holdSlot(*env, *options.duration);
}

// Starts a turn in the slot, the first or a later one. The duration and start time are stored
// afresh, because stepAside works out the time left from this turn alone.
void MvToast::holdSlot(MvEnvironment& env, Duration duration) {
    auto& slot = env.toastSlot();
    slot.widget = this;
    m_duration = duration;
    m_shownAt = env.clock().monotonic();
    QPointer<MvToast> entry = this;
    QPointer<MvEnvironment> owner = &env;
    slot.timer = env.clock().singleShot(duration, [entry, owner] {
        // The slot is emptied only if this toast still holds it, and before comeBack, which does
        // nothing while the slot is taken.
        if (owner && owner->toastSlot().widget == entry) {
            owner->toastSlot().widget = nullptr;
            mvRetireTimer(owner->toastSlot().timer);
        }
        if (entry) entry->deleteLater();
        if (entry) entry->hide();
        if (owner) comeBack(*owner);
    });
}

// Returns false when the toast can't wait, which leaves the caller to delete it. Replaced 2 s into
// a 5 s turn, it keeps 3 s for its return, or returnAtLeast if that is longer; with no time left
// it doesn't wait at all.
bool MvToast::stepAside() {
    if (!m_comesBack || !m_env) return false;
    const Duration left = m_duration - (m_env->clock().monotonic() - m_shownAt);
    if (left <= Duration::zero()) return false;
    m_duration = std::max(left, returnAtLeast);
    m_waiting = true;
    hide();
    if (m_onShownChanged) m_onShownChanged(false, m_duration);
    return true;
}

void MvToast::comeBack(MvEnvironment& env) {
    auto& slot = env.toastSlot();
    // Entries whose toast has been destroyed read as null and are dropped. Once a toast takes the
    // slot the loop ends, unless its callback empties the slot again.
    while (!slot.widget && !slot.waiting.isEmpty()) {
        auto* toast = qobject_cast<MvToast*>(slot.waiting.last().data());
        if (!toast) {
            slot.waiting.removeLast();
            continue;
        }
        // Its window is closing or hidden: it waits for a later turn.
        if (!toast->parentWidget() || !toast->parentWidget()->isVisible()) return;
        slot.waiting.removeLast();
        toast->m_waiting = false;
        toast->holdSlot(env, toast->m_duration);
        toast->place();
        // Qualified because MvToast::show, which takes a message, hides the inherited one.
        toast->QWidget::show();
        toast->raise();
        if (toast->m_onShownChanged) toast->m_onShownChanged(true, toast->m_duration);
    }
}

MvToast::~MvToast() {
    // Taken away before its time (its owner went): the slot is free for one that waits.
    if (m_env && m_env->toastSlot().widget == this) {
        m_env->toastSlot().widget = nullptr;
        mvRetireTimer(m_env->toastSlot().timer);
        comeBack(*m_env);
    }
}

MvToast* MvToast::current(const QWidget* context) {
    MvEnvironment* env = MvEnvironment::of(context);
    if (!env) return nullptr;
    return qobject_cast<MvToast*>(env->toastSlot().widget.data());
}

MvToast::MvToast(QWidget* overlay, const QString& message, const MvToastOptions& options)
    : QWidget(overlay), m_message(message), m_palette(*options.palette), m_tone(options.tone),
      m_bottomOffset(options.bottomOffset), m_duration(*options.duration),
      m_onAction(options.onAction), m_env(MvEnvironment::of(overlay)), m_comesBack(options.comesBack),
      m_onShownChanged(options.onShownChanged), m_enter(this, 0) {
    setObjectName(QStringLiteral("mv-toast"));
    m_icon = options.icon;
    // An icon given by the caller wins over the one for the tone; a neutral toast without its own
    // icon shows none.
    if (!m_icon) {
        switch (m_tone) {
        case MvTone::violet: m_icon = MvGlyphs::sparkles; break;
        case MvTone::neutral: break;
        case MvTone::danger: m_icon = MvGlyphs::alertCircle; break;
        case MvTone::success: m_icon = MvGlyphs::circleCheck; break;
        case MvTone::warning: m_icon = MvGlyphs::alertTriangle; break;
        }
    }
    m_label = new QLabel(message, this);
    m_label->setObjectName(QStringLiteral("mv-toast-message"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont f = font();
    f.setFamily(mvTextFontFamily());
    m_label->setFont(MvTextStyle{m_palette.inverseText(), 13, 400, 0, 1.35}.font(this, f));
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, m_palette.inverseText());
    m_label->setPalette(lp);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (m_onAction) {
        m_button = new MvButton(options.actionLabel, this);
        m_button->setObjectName(QStringLiteral("mv-toast-action"));
        m_button->setVariant(MvButtonVariant::secondary);
        m_button->setSize(MvButtonSize::sm);
        m_button->setOnPressed([this] { pressed(); });
    } else {
        // Without an action the toast lets clicks through to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    overlay->installEventFilter(this);
    m_enter.onStep = [this] { place(); };
    // Placed before it is shown, so it first appears at the start of its entrance rather than at a
    // default geometry.
    place();
    QWidget::show();
    raise();
    // Runs linearly because place and paintEvent apply the easing themselves; a curve here would
    // ease it twice.
    m_enter.animateTo(1, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::linear);
}

void MvToast::pressed() {
    // Copies are taken because the action may destroy this toast: no member is touched after it
    // runs. The slot is freed beforehand, so a toast shown by the action takes it and the waiting
    // ones stay waiting.
    QPointer<MvEnvironment> env = m_env;
    auto action = m_onAction;
    if (env && env->toastSlot().widget == this) {
        mvRetireTimer(env->toastSlot().timer);
        env->toastSlot().widget = nullptr;
    }
    hide();
    deleteLater();
    if (action) action();
    if (env) comeBack(*env);
}

QMargins MvToast::shadowRoom() { return mvCardShadowRoom(); }

QRect MvToast::boxRect() const { return rect().marginsRemoved(shadowRoom()); }

void MvToast::place() {
    QWidget* overlay = parentWidget();
    if (!overlay) return;
    const int avail = std::max(0, overlay->width() - 32);
    // The box zooms with the interface, as its text does.
    const auto px = [this](double logical) { return int(std::lround(MvTokens::px(this, logical))); };
    const int padH = px(kPadH);
    const int iconW = m_icon ? px(16 + 8) : 0;
    const int buttonW = m_button ? px(12) + m_button->sizeHint().width() : 0;
    const QFontMetrics fm(m_label->font());
    const int boxMax = std::min(px(kMaxWidth), avail);
    // With px leaving sizes unchanged, a 1000 wide overlay gives a 420 box; less 24 of padding and
    // 24 for an icon, 372 remain for text. The floor of 20 keeps the width positive in a very
    // narrow overlay.
    const int textRoom = std::max(20, boxMax - 2 * padH - iconW - buttonW);
    const int textW = std::min(textRoom, fm.horizontalAdvance(m_message) + 2);
    const int textH = m_label->heightForWidth(textW) > 0 ? m_label->heightForWidth(textW) : fm.height();
    const int buttonH = m_button ? m_button->sizeHint().height() : 0;
    const int contentH = std::max({textH, buttonH, m_icon ? px(16) : 0});
    const int boxW = 2 * padH + iconW + textW + buttonW;
    const int boxH = 2 * px(kPadV) + contentH;

    const double t = mvCurve(MvCurve::easeOutCubic, m_enter.value());
    // Falls from 16 to 0: in a 600 high overlay with no offset, a 40 high box starts at 556 and
    // settles at 540.
    const int rise = static_cast<int>(std::lround(16 * (1 - t)));
    // The box stands 20 above the bottom (and the offset asked for); the room its shadows paint
    // into lies around it, inside the widget.
    const QRect place((overlay->width() - boxW) / 2, overlay->height() - static_cast<int>(m_bottomOffset) - 20 - boxH + rise,
                      boxW, boxH);
    setGeometry(place.marginsAdded(shadowRoom()));
    // Read after setGeometry, since boxRect derives from the widget's new size.
    const QRect box = boxRect();
    int cx = box.left() + padH + iconW;
    m_label->setGeometry(cx, box.top() + (box.height() - textH) / 2, textW, textH);
    cx += textW;
    if (m_button) {
        const QSize bs = m_button->sizeHint();
        m_button->setGeometry(cx + px(12), box.top() + (box.height() - bs.height()) / 2, bs.width(), bs.height());
    }
    // The opacity changes with each step even when the rounded position doesn't.
    update();
}

bool MvToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void MvToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to the shadows, box and icon; the label and button are child widgets that paint
    // themselves.
    painter.setOpacity(std::clamp(mvCurve(MvCurve::easeOutCubic, m_enter.value()), 0.0, 1.0));
    const QRectF box = boxRect();
    const double radius = MvTokens::px(this, 10);
    mvPaintShadows(painter, box, radius, mvCardShadows(m_palette));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.text);
    painter.drawRoundedRect(box, radius, radius);
    if (m_icon) {
        const QColor iconColor = m_tone == MvTone::neutral ? mvWithOpacity(m_palette.inverseText(), 0.7)
                                                          : MvToneColors::color(m_tone);
        const double side = MvTokens::px(this, 16);
        painter.setFont(mvIconFont(this, 16));
        painter.setPen(iconColor);
        painter.drawText(QRectF(box.left() + MvTokens::px(this, kPadH), box.center().y() - side / 2, side, side), Qt::AlignCenter,
                         m_icon->text());
    }
}

} // namespace zidurez
