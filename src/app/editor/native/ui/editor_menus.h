#pragma once

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/editor_theme.h"
#include "app/ui/mv_motion.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

namespace zidurez {

class FieldRegistry;

// The accent-folded lower-case form that menu queries are matched in.
QString foldText(const QString &text);

// The label of a task state ("pending" for anything unknown).
QString taskStateLabel(const QString &state, bool english);

struct SlashItem {
    QString id;
    QString title;
};

// One row of the slash or mention panel.
struct MenuRow {
    QString detail;
    QString icon;
    QString key;
    QString meta;
    QString status;
    QString title;
};

// The slash items that match a query, titles in the interface language, best first.
QList<SlashItem> slashItems(const QString &query, bool english);
QList<MenuRow> menuRows(const EditorMenuState &menu, const NativeEditorShared &shared);
int menuCountFor(const EditorMenuState &menu, const NativeEditorShared &shared);
// Picks row `index` of the open menu; nothing when there is no such row.
void menuPick(NativeEditorController &controller, const EditorMenuState &menu, int index,
              const NativeEditorShared &shared);
void menuPickSelected(NativeEditorController &controller, const EditorMenuState &menu,
                      const NativeEditorShared &shared);
char32_t menuIconOf(const QString &icon);

// Where the slash or mention panel goes for a caret at x, top to bottom, in an overlay of `overlay`
// size with `bottomInset` taken by an on-screen keyboard.
QRectF menuPanelRect(double x, double caretTop, double caretBottom, QSizeF overlay, double bottomInset, int rows,
                     bool mention);

// Shows the open slash or mention menu of one editor next to the caret, as a panel that never
// takes the keyboard focus from the text.
class MenuLayer : public QObject {
    Q_OBJECT
public:
    MenuLayer(NativeEditorController &controller, FieldRegistry &fields, QWidget *host);
    ~MenuLayer() override;

    QWidget *panel() const { return m_panel; }
    // Builds or places the panel again (after a layout change).
    void refresh();

private:
    void menuChanged();

    NativeEditorController *m_controller;
    FieldRegistry *m_fields;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_panel;
    int m_listener = 0;
};

// ---- the pop-up menu --------------------------------------------------------------------------------

struct PopItem {
    QString id;
    char32_t icon = 0;
    QString label;
    std::function<void()> action; // none: shown disabled
    bool danger = false;
    std::optional<bool> toggle;
    bool divider = false;
    std::function<void(QPainter &, const QRectF &)> leading; // drawn instead of the icon
    bool selected = false;
};

// Height of a pop-up menu of these items, and where it goes for an anchor in overlay coordinates.
double popMenuHeight(const QList<PopItem> &items, bool titled);
QRectF popMenuRect(const QRectF &anchor, QSizeF overlay, double bottomInset, double topInset,
                   const QList<PopItem> &items, bool titled);

// The editor's small anchored menu of commands. At most one is open per engine: showing one closes
// the other, as do a click outside it and scrolling the editor.
class PopMenu : public QWidget {
    Q_OBJECT
public:
    static PopMenu *show(QWidget *context, const QRectF &globalAnchor, QList<PopItem> items,
                         const QString &title = {}, std::function<void()> onClose = {});
    static void closeAll(const QWidget *context);

    void close();
    bool isClosed() const { return m_closed; }
    const QList<PopItem> &items() const { return m_items; }
    // Runs the item with that id as a click would.
    bool pick(const QString &id);
    // How far the menu has appeared, 0 to 1: it fades in and grows to its full size.
    double appearance() const { return m_appear.value(); }
    // The background of item `index` as drawn now (it follows hover and press with a short fade).
    QColor itemFill(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopMenu(QWidget *overlay, NativeEditorTheme theme, QList<PopItem> items, QString title,
            std::function<void()> onClose);
    int itemAt(QPointF pos) const;
    QRectF itemRect(int index) const;
    double titleHeight() const { return m_title.isEmpty() ? 0 : 27; }
    QColor targetFill(int index) const;
    void followFills();

    NativeEditorTheme m_theme;
    QList<PopItem> m_items;
    QString m_title;
    std::function<void()> m_onClose;
    QPointer<QWidget> m_overlay;
    QList<QPointer<QObject>> m_scrollers;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_closed = false;
    MvValueAnim m_appear{this, 0};
    std::deque<MvColorAnim> m_fills;
};

} // namespace zidurez
