#include "app/ui/mv_row_status.h"

#include "app/core/detach.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QPainter>

namespace zidurez {

namespace {
constexpr auto kFade = std::chrono::milliseconds(150);

QWidget* buildDetail(MvDialogRoute& route, QString title, QString message, MvTone tone,
                     QList<MvRowStatusAction> actions) {
    auto* dialog = new MvDialog(title);
    dialog->setMaxWidth(420);
    dialog->setIcon(MvRowStatus::iconFor(tone));
    dialog->setTone(tone);
    dialog->setParent(&route);
    dialog->setBodyText(message);
    QPointer<MvDialogRoute> r = &route;
    QList<QWidget*> buttons;
    auto* close = new MvButton(QCoreApplication::translate("MvRowStatus", "Close"));
    close->setObjectName(QStringLiteral("mv-row-status-close"));
    close->setSize(MvButtonSize::md);
    close->setVariant(actions.isEmpty() ? MvButtonVariant::secondary : MvButtonVariant::ghost);
    close->setOnPressed([r] { if (r) r->pop(); });
    buttons.append(close);
    for (int i = 0; i < actions.size(); ++i) {
        const MvRowStatusAction action = actions.at(i);
        auto* button = new MvButton(action.label);
        button->setObjectName(QStringLiteral("mv-row-status-action-%1").arg(i));
        button->setSize(MvButtonSize::md);
        button->setVariant(i == actions.size() - 1 ? MvButtonVariant::secondary : MvButtonVariant::ghost);
        button->setOnPressed([r, action] {
            if (r) r->pop();
            if (action.onPressed) action.onPressed();
        });
        buttons.append(button);
    }
    dialog->setActions(buttons);
    return dialog;
}

// The detail of `status`'s message. A change of language makes the dialog again: it takes the texts
// the slot holds then (its owner puts them in the new language), and what it held when it opened
// once the slot is gone.
QCoro::Task<> openDetailDialog(QPointer<MvRowStatus> status, std::optional<QString> title, QString message, MvTone tone,
                               QList<MvRowStatusAction> actions) {
    if (!status) co_return;
    QWidget* context = status.data();
    // Built outside the co_await expression: temporaries inside it are not safe with this compiler.
    MvDialogRoute::Builder builder = [status, title, message, tone, actions](MvDialogRoute& route) {
        if (status && status->message())
            return buildDetail(route, status->title().value_or(QCoreApplication::translate("MvRowStatus", "Details")),
                               *status->message(), status->tone(), status->actions());
        return buildDetail(route, title.value_or(QCoreApplication::translate("MvRowStatus", "Details")), message, tone, actions);
    };
    QCoro::Task<std::optional<bool>> dialog = showMvDialog<bool>(context, std::move(builder), true);
    co_await std::move(dialog);
}

} // namespace

class MvRowStatus::BusyFace : public QWidget {
public:
    BusyFace(MvRowStatus* owner) : QWidget(owner), m_owner(owner), m_ticker(this) {
        setObjectName(QStringLiteral("mv-row-status-busy"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSpinning(bool on) { m_ticker.setRunning(on); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(m_owner->m_busyOpacity.value());
        MvEnvironment* env = MvEnvironment::of(this);
        const double half = MvTokens::px(this, 6);
        const QRectF box(rect().center().x() - half + 0.5, rect().center().y() - half + 0.5, 2 * half, 2 * half);
        mvPaintSpinner(p, box, ZidurezPalette::of(this).textFaint, 1.4,
                       env ? env->clock().monotonic() : Duration{0});
    }

private:
    MvRowStatus* m_owner;
    MvTicker m_ticker;
};

MvRowStatus::MvRowStatus(QWidget* parent)
    : QWidget(parent), m_messageOpacity(this, 0), m_busyOpacity(this, 0) {
    setObjectName(QStringLiteral("mv-row-status"));
    setFixedSize(20, 20);
    m_idleFace = new QWidget(this);
    m_idleFace->setObjectName(QStringLiteral("mv-row-status-idle"));
    m_idleFace->setGeometry(10, 10, 0, 0);
    auto* busy = new BusyFace(this);
    busy->setGeometry(rect());
    m_busyFace = busy;
    m_messageFace = new MvPressable(this);
    m_messageFace->setObjectName(QStringLiteral("mv-row-status-message"));
    m_messageFace->setGeometry(rect());
    m_messageFace->setOnTap([this] { openDetail(); });
    m_messageFace->setBuilder([this](QPainter& p, const QRectF& r, const MvPressState& s) {
        p.setOpacity(m_messageOpacity.value());
        if (s.hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(mvWithOpacity(MvToneColors::color(m_tone), 0.12));
            p.drawEllipse(r.center(), r.width() / 2, r.height() / 2);
        }
        p.setFont(mvIconFont(this, 14));
        p.setPen(MvToneColors::color(m_tone));
        mvDrawGlyph(p, r, iconFor(m_tone));
    });
    m_messageOpacity.onStep = [this] { m_messageFace->update(); refresh(); };
    m_busyOpacity.onStep = [this] { m_busyFace->update(); refresh(); };
    refresh();
}

MvRowStatus::~MvRowStatus() = default;

MvGlyph MvRowStatus::iconFor(MvTone tone) {
    if (tone == MvTone::danger) return MvGlyphs::alertCircle;
    if (tone == MvTone::warning) return MvGlyphs::alertTriangle;
    return MvGlyphs::info;
}

MvRowStatus::Face MvRowStatus::face() const {
    if (m_message) return Face::message;
    if (m_busy && m_armed) return Face::busy;
    return Face::idle;
}

void MvRowStatus::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy) {
        arm();
    } else {
        mvRetireTimer(m_armTimer);
        m_armed = false;
    }
    refresh();
}

void MvRowStatus::arm() {
    mvRetireTimer(m_armTimer);
    MvEnvironment* env = MvEnvironment::of(this);
    if (!env) return;
    QPointer<MvRowStatus> self = this;
    m_armTimer = env->clock().singleShot(m_delay, [self] {
        if (!self || !self->m_busy) return;
        self->m_armed = true;
        self->refresh();
    });
}

void MvRowStatus::changeEvent(QEvent* event) {
    // In its place, or under a new interface scale, the slot takes the size it shows at there.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) fitScale();
    QWidget::changeEvent(event);
}

void MvRowStatus::fitScale() {
    const int side = int(std::lround(MvTokens::px(this, 20)));
    if (size() == QSize(side, side)) return;
    setFixedSize(side, side);
    m_idleFace->setGeometry(side / 2, side / 2, 0, 0);
    m_busyFace->setGeometry(rect());
    m_messageFace->setGeometry(rect());
}

void MvRowStatus::showEvent(QShowEvent* event) {
    fitScale();
    // A slot made busy before it was placed in a window starts its delay once it can see the clock.
    if (m_busy && !m_armed && !m_armTimer) arm();
    QWidget::showEvent(event);
}

void MvRowStatus::setMessage(std::optional<QString> message) {
    m_message = std::move(message);
    m_messageFace->setToolTip(m_message.value_or(QString()));
    m_messageFace->setSemanticsLabel(m_message.value_or(QString()));
    refresh();
}

void MvRowStatus::setTitle(std::optional<QString> title) { m_title = std::move(title); }

void MvRowStatus::setTone(MvTone tone) {
    m_tone = tone;
    m_messageFace->update();
}

void MvRowStatus::setActions(QList<MvRowStatusAction> actions) { m_actions = std::move(actions); }

void MvRowStatus::setBusyLabel(std::optional<QString> label) {
    m_busyLabel = std::move(label);
    refresh();
}

void MvRowStatus::refresh() {
    const Face f = face();
    const Duration fade = MvMotion::d(this, kFade);
    const double msg = m_messageOpacity.resolve(f == Face::message ? 1 : 0, fade, MvCurve::easeInOutCubic);
    const double busy = m_busyOpacity.resolve(f == Face::busy ? 1 : 0, fade, MvCurve::easeInOutCubic);
    // A face stays on screen while it fades out.
    m_messageFace->setVisible(f == Face::message || msg > 0);
    m_messageFace->setActionEnabled(f == Face::message);
    m_busyFace->setVisible(f == Face::busy || busy > 0);
    static_cast<BusyFace*>(m_busyFace)->setSpinning(m_busyFace->isVisibleTo(this));
    m_busyFace->setAccessibleName(m_busyLabel.value_or(QCoreApplication::translate("MvRowStatus", "Saving")));
    m_idleFace->setVisible(f == Face::idle);
}

void MvRowStatus::openDetail() {
    if (!m_message) return;
    detach(openDetailDialog(QPointer<MvRowStatus>(this), m_title, *m_message, m_tone, m_actions));
}

} // namespace zidurez
