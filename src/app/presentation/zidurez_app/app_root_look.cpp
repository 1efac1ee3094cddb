/*
 * Makes the top-level window around an application root carry the design environment and the stock
 * widget style. The constructor installs at once, and an event filter on the root then repeats the
 * check whenever the root is reparented or shown. A move takes the environment off the old window
 * before the new one gets it.
 */
#include "app/presentation/zidurez_app/app_root_look.h"

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/ui/mv_environment.h"

#include <QEvent>
#include <QWidget>

namespace zidurez {

AppRootLook::AppRootLook(QWidget *root, AppContext *context) : m_root(root), m_context(context)
{
    root->installEventFilter(this);
    follow();
}

AppRootLook::~AppRootLook()
{
    if (m_context && m_holder) m_context->environment().uninstall(m_holder);
}

void AppRootLook::setTheme(const QPalette &palette, const QFont &font)
{
    m_theme.emplace(palette, font);
    m_root->setPalette(palette);
    m_root->setFont(font);
    // A root that is its own window is the holder too, and the lines above have already served it.
    if (m_holder && m_holder != m_root) {
        m_holder->setPalette(palette);
        m_holder->setFont(font);
    }
}

bool AppRootLook::eventFilter(QObject *watched, QEvent *event)
{
    // The root is placed in the engine's window after it was made, or its parent is.
    if (watched == m_root && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) follow();
    return QObject::eventFilter(watched, event);
}

void AppRootLook::follow()
{
    QWidget *window = m_root->window();
    // A repeated show in the same window ends here, so nothing is installed twice.
    if (!m_context || window == m_holder) return;
    MvEnvironment &environment = m_context->environment();
    if (m_holder) environment.uninstall(m_holder);
    m_holder = window;
    environment.install(window);
    m_stock = std::make_unique<StockStyleScope>(window, m_context->themes().stockStyle());
    if (m_theme) setTheme(m_theme->first, m_theme->second);
}

} // namespace zidurez
