#include "app/ui/mv_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zidurez {

std::optional<QString> mvFocusedNameIn(const QWidget* scope) {
    QWidget* focused = QApplication::focusWidget();
    if (!scope || !focused || !scope->isAncestorOf(focused)) return std::nullopt;
    return focused->objectName();
}

void mvRefocusIn(QWidget* scope, const QString& name) {
    if (!scope) return;
    if (!name.isEmpty()) {
        // The old children were hidden (they leave later): a control under one of them is old.
        const auto hiddenBelow = [scope](QWidget* widget) {
            for (QWidget* up = widget; up && up != scope; up = up->parentWidget())
                if (up->testAttribute(Qt::WA_WState_ExplicitShowHide) && up->isHidden()) return true;
            return false;
        };
        for (QWidget* same : scope->findChildren<QWidget*>(name)) {
            if (hiddenBelow(same) || !same->isEnabled() || same->focusPolicy() == Qt::NoFocus) continue;
            // Shown now rather than when the layout gets to it, so that it can take the focus.
            for (QWidget* up = same; up && up != scope; up = up->parentWidget())
                if (!up->testAttribute(Qt::WA_WState_ExplicitShowHide)) up->show();
            same->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (QWidget* up = scope; up; up = up->parentWidget()) {
        if (auto* route = qobject_cast<MvRouteBarrier*>(up)) {
            route->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

MvRouteBarrier::~MvRouteBarrier() {
    if (m_popped) return;
    m_popped = true;
    m_result.complete(std::nullopt);
}

void mvMarkFollowsLanguage(QWidget* widget) {
    if (widget) widget->setProperty("mvFollowsLanguage", true);
}

QHash<const QWidget*, QString> mvFieldTexts(const QWidget* page) {
    QHash<const QWidget*, QString> texts;
    for (const QLineEdit* field : page->findChildren<QLineEdit*>()) texts.insert(field, field->text());
    for (const QTextEdit* field : page->findChildren<QTextEdit*>()) texts.insert(field, field->toPlainText());
    for (const QPlainTextEdit* field : page->findChildren<QPlainTextEdit*>()) texts.insert(field, field->toPlainText());
    return texts;
}

bool mvFollowsLanguage(const QWidget* widget) {
    if (!widget) return false;
    if (widget->property("mvFollowsLanguage").toBool()) return true;
    // A page around such a screen follows with it.
    for (const QWidget* child : widget->findChildren<QWidget*>())
        if (child->property("mvFollowsLanguage").toBool()) return true;
    return false;
}

MvRouteBarrier::MvRouteBarrier(QWidget* window, const QString& objectName, const QString& label)
    : QWidget(window), m_anim(this, 0) {
    setObjectName(objectName);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    window->installEventFilter(this);
}

void MvRouteBarrier::cover(QWidget* window) {
    m_previousFocus = window->focusWidget();
    setGeometry(window->rect());
}

void MvRouteBarrier::present() {
    placePage();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void MvRouteBarrier::leavePage() {
    // Focus goes back before the page hides: a hidden page hands its focus to the next control in
    // tab order, as a Tab press would, and that control would show its focus ring.
    focusBack();
    if (m_page && m_page->isVisible()) {
        m_snapshot = m_page->grab();
        m_page->hide();
    }
}

void MvRouteBarrier::focusBack() {
    if (m_previousFocus && m_previousFocus->isVisible()) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What held the focus went while this route was up (a list rebuilt under a dialog, a page made
    // again in another language): the keys go to the route beneath, so that its Escape still
    // works, else to the window.
    QWidget* window = parentWidget();
    if (!window) return;
    const QObjectList& stack = window->children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto* below = qobject_cast<MvRouteBarrier*>(*it);
        if (below && below != this && !below->isPopped() && below->isVisible()) {
            below->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (window->isVisible()) window->setFocus(Qt::OtherFocusReason);
}

bool MvRouteBarrier::stepClosing() {
    if (!m_popped) return false;
    if (m_anim.value() <= 0 && !m_anim.isRunning()) {
        hide();
        deleteLater();
    }
    update();
    return true;
}

void MvRouteBarrier::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        pop(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MvRouteBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePage();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
