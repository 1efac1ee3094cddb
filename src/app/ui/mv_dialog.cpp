#include "app/ui/mv_dialog.h"

#include "app/ui/mv_autofocus.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace zidurez {

namespace {

constexpr int kMargin = 20;
constexpr int kPadding = 20;
// A dialog placed as a popover: the padding of the kit's anchored dialogs.
constexpr int kPopoverPadding = 24;

// A scroll area whose preferred height is its content's, so a short body takes no extra room and a
// long one scrolls inside the card.
class BodyScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    int contentHeight(int width) const {
        QWidget* w = widget();
        if (!w) return 0;
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }
};

} // namespace

// ---- MvDialogRoute ------------------------------------------------------------------------------

MvDialogRoute::MvDialogRoute(QWidget* window, bool dismissible)
    : MvRouteBarrier(window, QStringLiteral("mv-dialog-barrier"), QCoreApplication::translate("MvDialog", "Close")),
      m_dismissible(dismissible) {
    m_anim.onStep = [this] { stepped(); };
}

namespace {

// The fields a page holds that take typing, in the order the page made them.
QList<QWidget*> typingFields(const QWidget* page) {
    QList<QWidget*> fields;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) fields << w;
    return fields;
}

// Whether a page made again has the same fields, one for one, as the page it replaces.
bool sameFields(const QList<QWidget*>& old, const QList<QWidget*>& made) {
    if (old.size() != made.size()) return false;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (old[i]->metaObject() != made[i]->metaObject() || old[i]->objectName() != made[i]->objectName()) return false;
    return true;
}

// What the user typed in `from` goes into `to`, with the cursor where it was.
void carryTyping(QWidget* from, QWidget* to) {
    if (auto* line = qobject_cast<QLineEdit*>(from)) {
        auto* into = static_cast<QLineEdit*>(to);
        if (into->text() != line->text()) into->setText(line->text());
        into->setCursorPosition(line->cursorPosition());
    } else if (auto* rich = qobject_cast<QTextEdit*>(from)) {
        auto* into = static_cast<QTextEdit*>(to);
        if (into->toHtml() != rich->toHtml()) {
            if (rich->acceptRichText()) into->setHtml(rich->toHtml());
            else into->setPlainText(rich->toPlainText());
        }
        QTextCursor cursor = into->textCursor();
        cursor.setPosition(std::min(rich->textCursor().position(), into->document()->characterCount() - 1));
        into->setTextCursor(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(from)) {
        auto* into = static_cast<QPlainTextEdit*>(to);
        if (into->toPlainText() != plain->toPlainText()) into->setPlainText(plain->toPlainText());
        QTextCursor cursor = into->textCursor();
        cursor.setPosition(std::min(plain->textCursor().position(), into->document()->characterCount() - 1));
        into->setTextCursor(cursor);
    }
}

} // namespace

MvDialogRoute* MvDialogRoute::open(QWidget* context, const Builder& builder, bool dismissible) {
    if (!context || !builder) return nullptr;
    QWidget* window = context->window();
    auto* route = new MvDialogRoute(window, dismissible);
    route->cover(window);
    route->m_builder = builder;
    QWidget* page = builder(*route);
    if (page) {
        page->setParent(route);
        route->m_page = page;
        route->m_builtTexts = mvFieldTexts(page);
    }
    route->present();
    if (page) {
        if (QWidget* field = mvAutofocusTarget(page)) {
            // A page that opens on a field is live from the start, so what the user types right
            // after opening it reaches the field instead of the barrier.
            route->m_live = true;
            auto* effect = new QGraphicsOpacityEffect(page);
            effect->setOpacity(0);
            page->setGraphicsEffect(effect);
            page->show();
            field->setFocus(Qt::OtherFocusReason);
        } else {
            page->hide();
        }
        route->m_anim.animateTo(1, route->transitionDuration(), MvCurve::linear);
        route->stepped();
    }
    return route;
}

MvDialogRoute* MvDialogRoute::of(const QWidget* inside) { return mvEnclosingRoute<MvDialogRoute>(inside); }

double MvDialogRoute::transitionValue() const {
    if (MvMotion::reduced(this) && m_transition.reducedDuration > Duration{0})
        return mvCurve(m_popped ? MvCurve::easeInCubic : MvCurve::easeOutCubic, m_anim.value());
    return MvMotion::popup(this, m_anim.value(), !m_popped);
}

Duration MvDialogRoute::transitionDuration() const {
    return MvMotion::reduced(this) ? m_transition.reducedDuration : m_transition.duration;
}

void MvDialogRoute::pop(Result result) {
    if (m_popped) return;
    m_popped = true;
    m_result.complete(std::move(result));
    endLive();
    leavePage();
    m_anim.animateTo(0, transitionDuration(), MvCurve::linear);
    stepped();
}

void MvDialogRoute::endLive() {
    if (!m_live) return;
    m_live = false;
    if (m_page) m_page->setGraphicsEffect(nullptr);
}

void MvDialogRoute::stepped() {
    if (stepClosing()) return;
    const double v = m_anim.value();
    if (!m_page) return;
    if (m_live) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_page->graphicsEffect()))
            effect->setOpacity(std::clamp(transitionValue(), 0.0, 1.0));
        if (v >= 1 && !m_anim.isRunning()) endLive();
        update();
        return;
    }
    if (v >= 1 && !m_anim.isRunning()) {
        if (!m_page->isVisible()) {
            m_snapshot = QPixmap();
            m_page->show();
            if (QWidget* field = mvAutofocusTarget(m_page)) {
                field->setFocus(Qt::OtherFocusReason);
            } else if (QWidget* first = m_page->nextInFocusChain(); first && m_page->isAncestorOf(first)
                       && first->focusPolicy() != Qt::NoFocus) {
                first->setFocus(Qt::TabFocusReason);
            }
        }
    } else if (m_snapshot.isNull()) {
        m_snapshot = m_page->grab();
    }
    update();
}

void MvDialogRoute::changeEvent(QEvent* event) {
    MvRouteBarrier::changeEvent(event);
    // Texts are put in the language of the moment when a page is made: a dialog open while the
    // language changes is made again in the new one, once the event has reached every widget.
    if (event->type() != QEvent::LanguageChange || m_remakeScheduled) return;
    m_remakeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_remakeScheduled = false;
        remakePage();
    });
}

void MvDialogRoute::remakePage() {
    // A page that follows the language itself keeps what it shows. Another is made again; what the
    // user typed in it since it was made goes into the new page's fields, when the new page has the
    // same fields; otherwise the page is left as it is rather than lose the typing.
    if (m_popped || !m_page || !m_builder || mvFollowsLanguage(m_page)) return;
    if (m_anim.isRunning() || m_live || !m_page->isVisible()) return;
    const bool typed = mvFieldTexts(m_page) != m_builtTexts;
    const QList<QWidget*> oldFields = typingFields(m_page);
    QPointer<QWidget> old = m_page;
    QWidget* page = m_builder(*this);
    if (!page) return;
    const QList<QWidget*> fields = typingFields(page);
    if (typed && !sameFields(oldFields, fields)) {
        page->deleteLater();
        return;
    }
    page->setParent(this);
    m_page = page;
    m_builtTexts = mvFieldTexts(page);
    QWidget* focused = nullptr;
    if (typed)
        for (qsizetype i = 0; i < fields.size(); ++i) {
            carryTyping(oldFields[i], fields[i]);
            if (oldFields[i]->hasFocus()) focused = fields[i];
        }
    placePage();
    page->show();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
    else if (QWidget* field = mvAutofocusTarget(page)) field->setFocus(Qt::OtherFocusReason);
    else if (QWidget* first = page->nextInFocusChain(); first && page->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus)
        first->setFocus(Qt::OtherFocusReason);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    update();
}

void MvDialogRoute::placePage() {
    if (!m_page) return;
    const QSize hint = m_page->sizeHint();
    const int w = std::min(hint.width(), width());
    const int natural = m_page->hasHeightForWidth() ? m_page->heightForWidth(w) : hint.height();
    const int h = std::min(natural, height());
    m_page->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

QRect MvDialogRoute::hitRect() const {
    if (!m_page) return {};
    if (auto* dialog = qobject_cast<MvDialog*>(m_page.data()))
        return dialog->cardRect().translated(m_page->pos());
    return m_page->geometry();
}

void MvDialogRoute::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const double t = transitionValue();
    // A route may dim light themes with a colour of its own ("mvLightBarrier": the colour at the
    // opacity it is given); dark themes are always dimmed with black at half.
    QColor barrier(0, 0, 0);
    double barrierOpacity = palette.isDark ? 0.5 : 0.3;
    if (!palette.isDark)
        if (const QVariant light = property("mvLightBarrier"); light.canConvert<QColor>()) {
            barrier = light.value<QColor>();
            barrierOpacity = barrier.alphaF();
        }
    painter.fillRect(rect(), mvWithOpacity(barrier, barrierOpacity * std::clamp(m_anim.value(), 0.0, 1.0)));
    if (m_page && !m_page->isVisible() && !m_snapshot.isNull()) {
        const QRectF g = m_page->geometry();
        const double from = MvMotion::reduced(this) ? 1.0 : m_transition.growFrom;
        const double scale = from + (1 - from) * t;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(t, 0.0, 1.0));
        painter.translate(g.center());
        painter.scale(scale, scale);
        painter.translate(-g.width() / 2, -g.height() / 2);
        painter.drawPixmap(QRectF(0, 0, g.width(), g.height()), m_snapshot, m_snapshot.rect());
    }
}

void MvDialogRoute::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_popped || !m_dismissible) return;
    if (!hitRect().contains(event->position().toPoint())) pop(std::nullopt);
}


// ---- MvDialog -----------------------------------------------------------------------------------

class MvDialog::Badge : public QWidget {
public:
    Badge(MvDialog* owner) : QWidget(owner), m_owner(owner) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_owner->m_icon) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = MvToneColors::color(m_owner->m_tone);
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(tone, 0.12));
        p.drawRoundedRect(rect(), MvTokens::px(this, 8), MvTokens::px(this, 8));
        p.setFont(mvIconFont(this, 18));
        p.setPen(tone);
        mvDrawGlyph(p, rect(), *m_owner->m_icon);
    }

private:
    MvDialog* m_owner;
};

MvDialog::MvDialog(const QString& title, QWidget* parent) : QWidget(parent), m_titleText(title) {
    setObjectName(QStringLiteral("mv-dialog"));
    setAttribute(Qt::WA_NoMousePropagation);
    m_badge = new Badge(this);
    m_badge->setObjectName(QStringLiteral("mv-dialog-icon"));
    m_badge->hide();
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("mv-dialog-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_scroll = new BodyScroll(this);
    mvMakeBareScroll(m_scroll, QStringLiteral("mv-dialog-body"));
    m_scroll->hide();
    m_actionsBox = new QWidget(this);
    m_actionsBox->setObjectName(QStringLiteral("mv-dialog-actions"));
    m_actionsLayout = new MvWrapLayout(m_actionsBox, 8, 8);
    m_actionsLayout->setRowAlignment(Qt::AlignRight);
    m_actionsBox->hide();
    // Actions given to a shown card show a moment later: the row takes its height then, and the
    // card places it below the body again rather than leaving it where an empty row would stand.
    m_actionsBox->installEventFilter(this);
    restyle();
}

void MvDialog::setIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    m_badge->setVisible(icon.has_value());
    relayout();
    update();
}

void MvDialog::setTone(MvTone tone) {
    m_tone = tone;
    m_badge->update();
}

void MvDialog::setTitle(const QString& title) {
    if (title == m_titleText) return;
    m_titleText = title;
    m_title->setText(title);
    relayout();
    updateGeometry();
}

void MvDialog::setBody(QWidget* body) {
    if (m_body) m_body->deleteLater();
    m_body = body;
    if (body) {
        body->setAutoFillBackground(false);
        m_scroll->setWidget(body);
        body->setAutoFillBackground(false); // the scroll area turns it on
        m_scroll->show();
    } else {
        m_scroll->hide();
    }
    restyle();
    relayout();
}

void MvDialog::setBodyText(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("mv-dialog-message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setBody(label);
}

void MvDialog::setActions(const QList<QWidget*>& actions) {
    // A dialog that follows live state replaces its buttons on every change: the focused one goes,
    // and the keys go with it to the button of the same name, else to the route.
    const std::optional<QString> focused = mvFocusedNameIn(m_actionsBox);
    while (QLayoutItem* item = m_actionsLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (QWidget* action : actions) m_actionsLayout->addWidget(action);
    m_actionsBox->setVisible(!actions.isEmpty());
    relayout();
    if (focused) mvRefocusIn(m_actionsBox, *focused);
}

void MvDialog::setMaxWidth(double width) {
    m_maxWidth = width;
    updateGeometry();
    relayout();
}

// The card's widths, paddings and gaps are the kit's design lengths, zoomed with the interface.
int MvDialog::px(double logical) const { return static_cast<int>(std::lround(MvTokens::px(this, logical))); }

void MvDialog::setPopover(bool popover) {
    if (popover == m_popover) return;
    m_popover = popover;
    updateGeometry();
    relayout();
    update();
}

int MvDialog::margin() const { return m_popover ? 0 : kMargin; }

int MvDialog::padding() const { return px(m_popover ? kPopoverPadding : kPadding); }

QRect MvDialog::cardRect() const {
    const int w = std::max(0, std::min(px(m_maxWidth), width() - 2 * margin()));
    return QRect((width() - w) / 2, margin(), w, std::max(0, height() - 2 * margin()));
}

QSize MvDialog::sizeHint() const {
    const int w = px(m_maxWidth) + 2 * margin();
    return QSize(w, heightForWidth(w));
}

int MvDialog::heightForWidth(int width) const {
    const int cardWidth = std::min(px(m_maxWidth), width - 2 * margin());
    const int inner = std::max(1, cardWidth - 2 * padding());
    int h = 2 * margin() + 2 * padding();
    if (m_icon) h += px(34 + 12);
    h += m_title->heightForWidth(inner);
    if (m_body) h += px(8) + static_cast<BodyScroll*>(m_scroll)->contentHeight(inner);
    if (m_actionsBox->isVisibleTo(const_cast<MvDialog*>(this)) || m_actionsLayout->count() > 0)
        h += px(20) + m_actionsLayout->heightForWidth(inner);
    return h;
}

void MvDialog::relayout() {
    const QRect card = cardRect();
    const int padding = this->padding();
    const QRect inner = card.adjusted(padding, padding, -padding, -padding);
    int y = inner.top();
    if (m_icon) {
        m_badge->setFixedSize(px(34), px(34));
        m_badge->move(inner.left(), y);
        y += px(34 + 12);
    }
    const int titleH = m_title->heightForWidth(inner.width());
    m_title->setGeometry(inner.left(), y, inner.width(), titleH);
    y += titleH;
    const int actionsH = m_actionsLayout->count() > 0 ? m_actionsLayout->heightForWidth(inner.width()) : 0;
    if (m_body) {
        y += px(8);
        const int room = inner.bottom() + 1 - y - (actionsH ? px(20) + actionsH : 0);
        const int content = static_cast<BodyScroll*>(m_scroll)->contentHeight(inner.width());
        const int bodyH = std::max(0, std::min(room, content));
        // A body that fits whole gets no scroll bar: the scroll area would ask for one as soon as
        // the content, narrowed by that very bar, no longer fit, and cut off its last lines.
        m_scroll->setVerticalScrollBarPolicy(content <= bodyH ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_scroll->setGeometry(inner.left(), y, inner.width(), bodyH);
        y += bodyH;
    }
    if (actionsH) {
        y += px(20);
        m_actionsBox->setGeometry(inner.left(), y, inner.width(), actionsH);
    }
}

void MvDialog::restyle() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    const MvTextStyle heading = MvText::heading(p.text);
    m_title->setFont(heading.font(this, base));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, p.text);
    m_title->setPalette(tp);
    if (m_body) {
        MvTextStyle bodyStyle{p.textSecondary, 13.5, 400, 0, 1.5};
        m_body->setFont(bodyStyle.font(this, base));
        QPalette bp = m_body->palette();
        bp.setColor(QPalette::WindowText, p.textSecondary);
        bp.setColor(QPalette::Text, p.textSecondary);
        m_body->setPalette(bp);
    }
}

void MvDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette p = ZidurezPalette::of(this);
    const QRectF card = cardRect();
    const double radius = MvTokens::px(this, 14);
    if (!m_popover) mvPaintShadows(painter, card, radius, mvCardShadows(p));
    mvPaintOutlinedBox(painter, card, p.border, p.surface, radius);
}

void MvDialog::resizeEvent(QResizeEvent*) { relayout(); }

void MvDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) {
        restyle();
        // A new interface scale: the card takes its zoomed widths.
        updateGeometry();
        relayout();
    }
    QWidget::changeEvent(event);
}

void MvDialog::showEvent(QShowEvent* event) {
    restyle();
    QWidget::showEvent(event);
}

bool MvDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_actionsBox && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- showMvConfirm ------------------------------------------------------------------------------

namespace {

QWidget* buildConfirm(MvDialogRoute& route, const MvConfirmTexts& texts, const MvConfirmOptions& options) {
    auto* dialog = new MvDialog(texts.title);
    dialog->setMaxWidth(420);
    std::optional<MvGlyph> icon = options.icon;
    if (!icon && options.destructive) icon = MvGlyphs::trash;
    dialog->setIcon(icon);
    dialog->setTone(options.destructive ? MvTone::danger : MvTone::violet);
    dialog->setParent(&route); // resolves the palette before styling
    dialog->setBodyText(texts.message);

    auto* cancel = new MvButton(texts.cancelLabel.isEmpty()
                                    ? QCoreApplication::translate("MvDialog", "Cancel")
                                    : texts.cancelLabel);
    cancel->setObjectName(QStringLiteral("mv-confirm-cancel"));
    cancel->setVariant(MvButtonVariant::secondary);
    cancel->setSize(MvButtonSize::md);
    QPointer<MvDialogRoute> r = &route;
    cancel->setOnPressed([r] { if (r) r->pop(QVariant(false)); });
    if (options.cancelByDefault) mvMarkAutofocus(cancel, false);

    auto* confirm = new MvButton(texts.confirmLabel);
    confirm->setObjectName(QStringLiteral("mv-confirm-ok"));
    confirm->setVariant(options.destructive ? MvButtonVariant::danger : MvButtonVariant::primary);
    confirm->setSize(MvButtonSize::md);
    confirm->setOnPressed([r] { if (r) r->pop(QVariant(true)); });
    dialog->setActions({cancel, confirm});
    return dialog;
}

} // namespace

QCoro::Task<bool> showMvConfirm(QWidget* context, std::function<MvConfirmTexts()> texts,
                                MvConfirmOptions options) {
    // Built outside the co_await expression: temporaries inside it are not safe with this compiler.
    MvDialogRoute::Builder builder = [texts, options](MvDialogRoute& route) {
        return buildConfirm(route, texts ? texts() : MvConfirmTexts{}, options);
    };
    QCoro::Task<std::optional<bool>> dialog = showMvDialog<bool>(context, std::move(builder), true);
    const std::optional<bool> result = co_await std::move(dialog);
    co_return result.value_or(false);
}

} // namespace zidurez
