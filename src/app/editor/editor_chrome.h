#pragma once

// The part of an editor's interface the application draws itself: the state of its toolbar and
// menu popup (EditorChromeController), the toolbar row, the toolbar slot through which a screen
// shows the toolbar of the editor that holds it at one fixed place, the chrome around a full editor
// view with its menu popup, the full-screen editor page and where content is edited on a device.

#include "app/core/clock.h"
#include "app/ui/mv_tokens.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zidurez {

class EditorCoverLayer;
class AutosaveStatusValue;
class MvButton;
class MvValueAnim;
class MvWindowInsets;
class TimerHandle;

// One toolbar tool: the command it sends (also matched against the active and disabled commands),
// its glyph, an optional label (none: the default label of the id) and a divider after it.
struct EditorTool {
    QString id;
    MvGlyph icon;
    std::optional<QString> label;
    bool dividerAfter = false;
};

// One row of the web editor's open slash or mention menu.
struct EditorMenuItem {
    QString key;
    QString icon;
    QString title;
    QString meta;
    QString statusIcon;
};

struct EditorMenuTab {
    QString icon;
    QString label;
    QString value;
};

// The web editor's open menu as its page reports it: rows, the selected row, the caret (left, top,
// right and bottom in page coordinates), the page's viewport, the empty text and the tabs.
struct EditorMenuData {
    QList<EditorMenuItem> items;
    int selected = 0;
    QRectF caret;
    QSizeF viewport;
    QString empty;
    QString activeTab;
    QList<EditorMenuTab> tabs;
};

// The state of one editor's app-drawn toolbar and menu popup, fed by its editor host.
class EditorChromeController : public QObject {
    Q_OBJECT
public:
    using OnCommand = std::function<void(const QString &id)>;
    using OnMenuAction = std::function<void(const QVariantMap &action)>;

    EditorChromeController(OnCommand onCommand, OnMenuAction onMenuAction, QObject *parent = nullptr);
    ~EditorChromeController() override;

    // The default tools, in order, when a host gives none.
    static QList<EditorTool> defaultTools();

    const std::optional<QList<EditorTool>> &tools() const { return m_tools; }
    void setTools(std::optional<QList<EditorTool>> tools);
    const QSet<QString> &active() const { return m_active; }
    const QSet<QString> &disabled() const { return m_disabled; }
    int heading() const { return m_heading; }
    bool focused() const { return m_focused; }
    bool ready() const { return m_ready; }
    bool editable() const { return m_editable; }
    const std::optional<EditorMenuData> &menu() const { return m_menu; }
    bool isDisposed() const { return m_disposed; }

    void command(const QString &id);
    // The editor is ready: once, with whether it accepts edits.
    void setReady(bool editable);
    // "active" and "disabled" (lists of text), "heading" (int) and "focused" (bool); notifies only
    // when one of them changed (the lists compared as sets).
    void applyState(const QVariantMap &state);
    // Opens or updates the menu when `open` is exactly the boolean true, else closes it; always
    // notifies.
    void applyMenu(const QVariant &open, std::optional<EditorMenuData> menu);
    void filter(const QString &value);
    void pick(int index);
    void dispose();

signals:
    void changed();

private:
    void notify();

    OnCommand m_onCommand;
    OnMenuAction m_onMenuAction;
    std::optional<QList<EditorTool>> m_tools;
    QSet<QString> m_active;
    QSet<QString> m_disabled;
    int m_heading = 0;
    bool m_focused = false;
    bool m_ready = false;
    bool m_editable = true;
    std::optional<EditorMenuData> m_menu;
    bool m_disposed = false;
};

// Sends "dismiss" to the editor and hides the on-screen keyboard.
void dismissEditorKeyboard(EditorChromeController *controller);
// Whether the web editor host draws its chrome through the application (the mobile platforms).
bool editorUsesNativeChrome();
// Whether the web editor can run here: this build carries it only when Qt WebEngine is built in.
bool editorAvailable();
// Whether content is edited with the native editor: the device's choice, or the only editor this
// process can run (the web engine was kept out of it).
bool nativeEditorInUse(const QWidget *context);

// The slot through which a screen shows the toolbar of one of its editors at its own place: the
// most recent editor to claim it wins. It only refers to a chrome, it never disposes one.
class EditorToolbarSlot : public QObject {
    Q_OBJECT
public:
    explicit EditorToolbarSlot(QObject *parent = nullptr);
    ~EditorToolbarSlot() override;

    EditorChromeController *value() const { return m_value; }
    void setValue(EditorChromeController *controller);
    // Empties the slot when it still holds that very chrome and has not been disposed.
    void release(EditorChromeController *controller);
    void dispose();
    bool disposedSlot() const { return m_disposedSlot; }

signals:
    void changed();

private:
    QPointer<EditorChromeController> m_value;
    bool m_disposedSlot = false;
};

// Hands a slot to the editors laid out below it.
class EditorToolbarScope : public QWidget {
    Q_OBJECT
public:
    EditorToolbarScope(EditorToolbarSlot *slot, QWidget *child, QWidget *parent = nullptr);

    EditorToolbarSlot *slot() const { return m_slot; }
    QWidget *child() const { return m_child; }
    // The slot of the nearest scope above `context`, or null.
    static EditorToolbarSlot *maybeOf(const QWidget *context);

private:
    QPointer<EditorToolbarSlot> m_slot;
    QPointer<QWidget> m_child;
};

// A row of an editor's tools, 40 high plus `bottomPadding`, with the hide-keyboard button at its end.
class EditorToolbarBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kMaxRowWidth = 680;

    EditorToolbarBar(EditorChromeController *controller, std::function<void()> onDismiss, double bottomPadding = 0,
                     QWidget *parent = nullptr);
    ~EditorToolbarBar() override;

    EditorChromeController *controller() const { return m_controller; }
    // Builds the tools again from the controller's fields.
    void rebuild();
    // The label of a tool id in the widget's language (the id itself when it has none).
    static QString toolLabel(const QString &id);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<EditorChromeController> m_controller;
    std::function<void()> m_onDismiss;
    double m_bottomPadding = 0;
    QWidget *m_row = nullptr;
    class QScrollArea *m_scroll = nullptr;
    QWidget *m_tools = nullptr;
    QWidget *m_dismiss = nullptr;
};

// Shows, at a screen's edge, the toolbar of the editor holding the slot while that editor is focused.
class EditorToolbarDock : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration kHideDelay = std::chrono::milliseconds(350);

    // `windowBottom`: the dock sits on the window's bottom edge, so the zoom pill rises over its
    // toolbar; a toolbar inside a field (a note's) leaves the pill where it is.
    explicit EditorToolbarDock(EditorToolbarSlot *slot, QWidget *parent = nullptr, bool windowBottom = true);
    ~EditorToolbarDock() override;

    EditorToolbarSlot *slot() const { return m_slot; }
    // The toolbar shown now, or null.
    EditorToolbarBar *bar() const;
    QSize sizeHint() const override;

private:
    void slotChanged();

    QPointer<EditorToolbarSlot> m_slot;
    QWidget *m_docked = nullptr;
    bool m_windowBottom = true;
};

// Where an editor's menu popup goes inside an area: below the caret when the height fits, else above
// when it fits there, else on the roomier side; at most 240 wide and never less than 76 tall
// (or the wanted height when smaller).
QRectF placeEditorMenu(QSizeF area, const QRectF &caret, double height);

// The popup of the web editor's slash or mention menu.
class EditorMenuView : public QWidget {
    Q_OBJECT
public:
    EditorMenuView(EditorChromeController *controller, EditorMenuData menu, QWidget *parent = nullptr);
    ~EditorMenuView() override;

    void setMenu(EditorMenuData menu);
    const EditorMenuData &menu() const { return m_menu; }
    // The height the popup asks for: rows (1 to 5) × 36 + 8, plus 34 with tabs.
    static double wantedHeight(const EditorMenuData &menu);
    // The list's scroll offset.
    double scrollOffset() const { return m_offset; }
    QRectF rowRect(int index) const;
    QRectF tabRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepSelectedVisible();
    double listTop() const;

    QPointer<EditorChromeController> m_controller;
    EditorMenuData m_menu;
    double m_offset = 0;
    std::unique_ptr<MvValueAnim> m_entry;
};

// The chrome around a full editor view: the editor, an optional cover while it prepares, the
// toolbar on the on-screen keyboard and the menu popup, keeping the editor clear of both.
class EditorNativeChrome : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration kSettle = std::chrono::milliseconds(120);

    struct Options {
        bool flow = false;
        bool showToolbar = true;
        bool avoidKeyboard = false;
        QWidget *cover = nullptr;
        bool coverVisible = false;
    };

    EditorNativeChrome(EditorChromeController *chrome, QWidget *child, Options options, QWidget *parent = nullptr);
    ~EditorNativeChrome() override;

    EditorChromeController *chrome() const { return m_chrome; }
    QWidget *child() const { return m_child; }
    EditorToolbarBar *toolbar() const { return m_toolbar; }
    EditorMenuView *menuView() const { return m_menuView; }
    void setCoverVisible(bool visible);
    double reservedKeyboard() const { return m_reservedKeyboard; }
    // The engine-wide height of the last keyboard that settled above 0.
    static double lastKeyboardHeight(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void insetsChanged();
    void relayout();
    QRectF visibleSlice(double height) const;
    // The surface colour painted now: it eases to the palette's over 200 ms when that changes.
    QColor surfaceShown() const;

    QPointer<EditorChromeController> m_chrome;
    QPointer<QWidget> m_child;
    Options m_options;
    EditorToolbarBar *m_toolbar = nullptr;
    EditorMenuView *m_menuView = nullptr;
    EditorCoverLayer *m_coverLayer = nullptr;
    QPointer<MvWindowInsets> m_insets;
    std::unique_ptr<TimerHandle> m_settleTimer;
    double m_reservedKeyboard = 0;
    double m_lastInset = 0;
    QColor m_surfaceFrom;
    QColor m_surfaceTo;
    std::unique_ptr<MvValueAnim> m_surfaceStep;
};

// Where the content of a task or document is edited on this device.
enum class ContentEditMode { none, inline_, fullscreen };

// The rule on its inputs: the editor in use, whether the web editor can run, whether the platform is
// a mobile one and the screen's logical size.
ContentEditMode contentEditMode(bool nativeEditor, bool webEditorAvailable, bool mobilePlatform, QSizeF screen);
// The rule for this device and the screen of `context`.
ContentEditMode contentEditMode(const QWidget *context);

// A page that fills the window: a title bar with the autosave state and "Done" above an editor the
// caller builds. The editor reports through the callback whether it holds unsaved changes.
class EditorFullscreenPage : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *page, std::function<void(bool)> unpersisted)>;

    EditorFullscreenPage(QString title, Builder builder, QWidget *parent = nullptr);
    ~EditorFullscreenPage() override;

    AutosaveStatusValue *status() const { return m_status; }
    QWidget *editor() const { return m_editor; }
    // Opens the page over the window of `context` (a 220 ms fade in, 150 ms out); completes when it
    // closes.
    static QCoro::Task<> route(QWidget *context, QString title, Builder builder);

signals:
    void doneRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void unpersisted(bool pending);

    AutosaveStatusValue *m_status = nullptr;
    QWidget *m_editor = nullptr;
};

} // namespace zidurez
