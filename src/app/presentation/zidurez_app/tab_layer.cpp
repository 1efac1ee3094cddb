/*
 * Keeps one child screen for each mounted entity tab, laid over the whole layer, with only the
 * active tab's screen visible. The navigator decides which tabs are mounted; sync compares that
 * set with the screens held here, retires those no longer wanted, and looks up each remaining
 * tab's task or document in the workspace. The result selects a page from a factory, a plain title
 * and body page, or a notice that the entity is gone. Two maps keyed by tab uid hold the screen
 * and whether its entity was found when it was built, and they must change together. Screens ask
 * for closing through callbacks to the navigator.
 */
#include "app/presentation/zidurez_app/tab_layer.h"

#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/presentation/zidurez_app/tab_workspace.h"
#include "app/ui/mv_button.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {
// A screen may be dropped from inside its own button's click (the unavailable page's "Close tab"),
// so it leaves at the next turn of the event loop, nameless and hidden until then.
void retire(QWidget *child) {
    // sync passes null here for a tab that has no screen yet.
    if (!child)
        return;
    // The replacement takes the same "entity-tab-N" name in this same turn, so a lookup by name
    // must not find the outgoing screen.
    child->setObjectName(QString());
    child->hide();
    child->deleteLater();
}

void colour(QLabel *label, const QColor &color) { mvFollowInk(label, QPalette::WindowText, color); }
} // namespace

TabUnavailable::TabUnavailable(const QString &message, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_message(message), m_label(new QLabel(message, this)) {
    setObjectName(QStringLiteral("tab-unavailable"));
    // Plain text stops QLabel from guessing the format and reading markup out of the message.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    auto *close = new MvButton(QCoreApplication::translate("WorkspaceTabs", "Close tab"), this);
    close->setObjectName(QStringLiteral("tab-unavailable-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setOnPressed(std::move(onClose));
    auto *layout = new QVBoxLayout(this);
    // The 12 between the sentence and its button is the only gap: the style's own would add to it.
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addSpacing(12);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    layout->addStretch();
    restyle();
}

void TabUnavailable::restyle() { colour(m_label, ZidurezPalette::of(this).textSecondary); }

void TabUnavailable::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ZidurezPalette::of(this).surface);
}

// The background is read from the palette at each paint, but the label's colour is set once, so a
// new parent or style has to apply it again.
void TabUnavailable::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
        restyle();
}

EntityTabPage::EntityTabPage(QWidget *parent) : QWidget(parent), m_title(new QLabel(this)), m_body(new QLabel(this)) {
    setObjectName(QStringLiteral("entity-tab-page"));
    setFocusPolicy(Qt::StrongFocus);
    for (QLabel *label : {m_title, m_body}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_title->setObjectName(QStringLiteral("entity-tab-title"));
    QFont font = m_title->font();
    // The title is scaled from the inherited font, so 10 points become 15 and it follows the
    // application's base size.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    layout->addStretch();
    restyle();
}

// Runs on each sync, also for a page that already exists. An empty body is hidden so that the
// layout drops its row and the 12 pixel gap; documents take this path, as sync gives them no body.
void EntityTabPage::setContent(const QString &title, const QString &body) {
    m_title->setText(title);
    m_body->setText(body);
    m_body->setVisible(!body.isEmpty());
}

QString EntityTabPage::title() const { return m_title->text(); }

void EntityTabPage::restyle() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    colour(m_title, palette.text);
    colour(m_body, palette.textSecondary);
}

void EntityTabPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ZidurezPalette::of(this).surface);
}

void EntityTabPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
        restyle();
}

EntityTabLayer::EntityTabLayer(WorkspaceTabNavigator &navigator, QWidget *parent)
    : QWidget(parent), m_navigator(navigator) {
    setObjectName(QStringLiteral("entity-tab-layer"));
}

// With both maps empty, sync finds no screen for any mounted tab and builds them all anew. The
// guards are not asked whether a screen should stay, unlike in sync.
void EntityTabLayer::remakeAll() {
    for (QWidget *child : std::as_const(m_children))
        retire(child);
    m_children.clear();
    m_available.clear();
    sync();
}

void EntityTabLayer::sync() {
    const QSet<int> mounted = m_navigator.mountedEntityTabs();
    const int activeUid = m_navigator.tabs().activeUid();
    // erase returns the next entry, so the iterator is advanced by hand only when the entry stays.
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (!mounted.contains(it.key())) {
            retire(it.value());
            m_available.remove(it.key());
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
    for (const WorkspaceTab &tab : m_navigator.tabs().tabs()) {
        if (!tab.isEntity() || !mounted.contains(tab.uid))
            continue;
        m_navigator.guard(tab.uid); // the guard exists from the first showing
        QString title;
        QString body;
        bool found = false;
        if (tab.kind == WorkspaceTabKind::task) {
            for (const TaskItem &task : m_navigator.workspace().tasks()) {
                if (task.id() == tab.entityId) {
                    found = true;
                    title = task.title();
                    // A task without a description gives an empty body.
                    body = task.description().value_or(QString());
                    break;
                }
            }
        } else {
            // The document id goes through resolveId before the comparison, while task ids are
            // compared as they stand. The lookup for the factory further down resolves it the same
            // way, so both find the same document.
            const QString id = m_navigator.workspace().resolveId(tab.entityId);
            for (const TaskDocument &document : m_navigator.workspace().documents()) {
                if (document.id() == id) {
                    found = true;
                    title = document.title();
                    break;
                }
            }
        }
        // A tab without a screen yields null, which leads to the first build below.
        QWidget *child = m_children.value(tab.uid);
        // A screen whose entity went while it still holds typing stays: it offers the draft to copy
        // or discard, and its guard keeps the tab until then. Typing already handed to the write
        // queue counts: the server will refuse it, and the screen takes it back.
        const EntityTabGuard *tabGuard = m_navigator.guard(tab.uid);
        const bool holdsTyping = child && !found && tabGuard && tabGuard->keepsScreen();
        // m_available still holds the state from when the screen was built. Say a task's page was
        // built with true and the task then goes: while the guard keeps the screen, nothing
        // changes and the entry stays true. Once the guard lets go, true differs from false and
        // the next sync puts the notice in its place. If the task returns before that, both are
        // true and the same page carries on.
        if (!holdsTyping && (!child || m_available.value(tab.uid) != found)) {
            // The screen is replaced only when its entity appears or goes; otherwise it stays
            // alive with whatever it holds.
            retire(child);
            const int uid = tab.uid;
            // The callbacks live as long as the screen, so they hold the uid by value and a
            // guarded pointer that turns null if the navigator is destroyed first.
            QPointer<WorkspaceTabNavigator> navigator(&m_navigator);
            const TaskItem *shownTask = nullptr;
            if (found && tab.kind == WorkspaceTabKind::task && m_navigator.taskTabPageFactory()) {
                for (const TaskItem &task : m_navigator.workspace().tasks())
                    if (task.id() == tab.entityId) shownTask = &task;
            }
            const TaskDocument *shownDocument = nullptr;
            if (found && tab.kind == WorkspaceTabKind::document && m_navigator.documentTabPageFactory()) {
                const QString id = m_navigator.workspace().resolveId(tab.entityId);
                for (const TaskDocument &document : m_navigator.workspace().documents())
                    if (document.id() == id) shownDocument = &document;
            }
            // The factory pointers are set only if the entity was found and a factory exists for
            // its kind. A found entity without a factory falls to the plain page, and a missing
            // one to the notice.
            if (shownDocument) {
                child = m_navigator.documentTabPageFactory()(this, *shownDocument, [navigator, uid] {
                    if (navigator) navigator->requestCloseTab(uid);
                }, m_navigator.guard(uid));
            } else if (shownTask) {
                child = m_navigator.taskTabPageFactory()(this, *shownTask, [navigator, uid] {
                    if (navigator) navigator->requestCloseTab(uid);
                }, m_navigator.guard(uid));
            } else if (found) {
                child = new EntityTabPage(this);
            } else {
                const QString message = tab.kind == WorkspaceTabKind::task
                                            ? QCoreApplication::translate("WorkspaceTabs", "This task is no longer available.")
                                            : QCoreApplication::translate("WorkspaceTabs", "This document is no longer available.");
                // The notice closes its tab directly with closeTab, where the factory pages go
                // through requestCloseTab.
                child = new TabUnavailable(message, [navigator, uid] {
                    if (navigator)
                        navigator->closeTab(uid);
                }, this);
            }
            // The screen is used without a null test from here on, so a factory must return a
            // widget.
            child->setObjectName(QStringLiteral("entity-tab-%1").arg(uid));
            // The layer has no layout, and resizeEvent reaches only screens that exist at that
            // moment, so a new one is sized here.
            child->setGeometry(rect());
            // insert overwrites the entry of the same uid, so the pointer to the retired screen
            // does not stay in the map.
            m_children.insert(uid, child);
            m_available.insert(uid, found);
        }
        // Only the plain page is refreshed with new text on each sync; a factory page receives its
        // entity when it is built.
        if (auto *page = qobject_cast<EntityTabPage *>(child))
            page->setContent(title, body);
        // Inactive screens are hidden but kept, with their state. When the active tab is not an
        // entity tab, no uid matches and all of them are hidden.
        child->setVisible(tab.uid == activeUid);
    }
}

void EntityTabLayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Hidden screens are resized as well, so switching tabs shows one that already fits.
    for (QWidget *child : std::as_const(m_children))
        child->setGeometry(rect());
}

} // namespace zidurez
