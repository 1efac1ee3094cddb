#pragma once
// What an application root hands to the widgets laid over it: the design kit, the theme's widget
// palette and font, and the stock widgets' style. Menus, dialogs and toasts cover the whole window,
// beside the root when the root sits inside a window of the engine, so the window carries them; a
// root that is a window of its own carries them itself.

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace zidurez {

class AppContext;
class StockStyleScope;

class AppRootLook : public QObject {
    Q_OBJECT
public:
    AppRootLook(QWidget *root, AppContext *context);
    ~AppRootLook() override;

    // The theme's widget palette and font, for the root and what carries its look.
    void setTheme(const QPalette &palette, const QFont &font);
    // The widget that carries the look: the root's window once the root is placed in it.
    QWidget *holder() const { return m_holder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the look to the root's window when the root was placed in another one.
    void follow();

    QWidget *m_root;
    QPointer<AppContext> m_context;
    QPointer<QWidget> m_holder;
    std::unique_ptr<StockStyleScope> m_stock;
    std::optional<std::pair<QPalette, QFont>> m_theme;
};

} // namespace zidurez
