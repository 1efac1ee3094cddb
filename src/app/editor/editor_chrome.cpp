/*
 * Keeps the state of an editor's toolbar and menu popup and draws that toolbar, either as a
 * standalone row or docked at a place a screen chooses. State reports go into the controller,
 * which emits changed() so that the toolbar refreshes its buttons; taps travel back as command ids
 * through the host's callback. A slot names the controller whose toolbar a screen shows, and the
 * dock follows the slot and builds or drops the bar as that editor gains or loses focus. Visible
 * docks are also counted per window view, so that the zoom dock knows how much height the toolbar
 * takes.
 */
#include "app/editor/editor_chrome.h"

#include "app/core/clock.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/synthetic_editor.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace zidurez {

// ---- chrome controller ----------------------------------------------------------------------------

EditorChromeController::EditorChromeController(OnCommand onCommand, OnMenuAction onMenuAction, QObject *parent)
    : QObject(parent), m_onCommand(std::move(onCommand)), m_onMenuAction(std::move(onMenuAction)) {}

EditorChromeController::~EditorChromeController() { m_disposed = true; }

// Labels stay unset here, so the toolbar looks them up by id at each rebuild and they follow the
// language. The dividers fall after the listed ids, giving the groups slash mention | heading bold
// italic | ul task quote code table | outdent indent | undo redo.
QList<EditorTool> EditorChromeController::defaultTools() {
    struct ToolDef {
        const char *id;
        char32_t glyph;
    };
    static const ToolDef defs[] = {{"slash", 0xE51D},  {"mention", 0xE04E}, {"heading", 0xE384}, {"bold", 0xE05D},
                                   {"italic", 0xE0FB}, {"ul", 0xE106},      {"task", 0xE1D0},    {"quote", 0xE49E},
                                   {"code", 0xE093},   {"table", 0xE17D},   {"outdent", 0xE107}, {"indent", 0xE108},
                                   {"undo", 0xE19B},   {"redo", 0xE143}};
    static const QSet<QString> dividers{QStringLiteral("mention"), QStringLiteral("italic"), QStringLiteral("table"),
                                        QStringLiteral("indent")};
    QList<EditorTool> tools;
    for (const ToolDef &def : defs) {
        const QString id = QString::fromLatin1(def.id);
        tools.append(EditorTool{id, MvGlyph{def.glyph}, std::nullopt, dividers.contains(id)});
    }
    return tools;
}

// After dispose() the setters still store their values, but listeners hear nothing more.
void EditorChromeController::notify() {
    if (!m_disposed) emit changed();
}

// No list brings back the default tools, while an empty list is a real choice and shows no tools.
// It notifies even when the list is the same; the toolbar itself decides whether its buttons must
// be made again.
void EditorChromeController::setTools(std::optional<QList<EditorTool>> tools) {
    m_tools = std::move(tools);
    notify();
}

// Only forwards the id: the active and disabled sets change when the editor reports back through
// applyState(). After dispose() the callback is gone and the id is dropped.
void EditorChromeController::command(const QString &id) {
    if (m_onCommand) m_onCommand(id);
}

void EditorChromeController::setReady(bool editable) {
    m_ready = true;
    m_editable = editable;
    notify();
}

// Each report is a full snapshot, not a patch: a missing "active" or "disabled" reads as an empty
// set, a missing "heading" as 0 and a missing "focused" as false.
void EditorChromeController::applyState(const QVariantMap &state) {
    const auto asSet = [](const QVariant &value) {
        QSet<QString> out;
        for (const QString &item : value.toStringList()) out.insert(item);
        return out;
    };
    const QSet<QString> active = asSet(state.value(QStringLiteral("active")));
    const QSet<QString> disabled = asSet(state.value(QStringLiteral("disabled")));
    const int heading = state.value(QStringLiteral("heading")).toInt();
    const bool focused = state.value(QStringLiteral("focused")).toBool();
    // Compared before anything is stored, so a repeated report does not refresh the toolbar. As
    // sets, the lists "bold, ul" and "ul, bold" count as equal.
    if (active == m_active && disabled == m_disabled && heading == m_heading && focused == m_focused) return;
    m_active = active;
    m_disabled = disabled;
    m_heading = heading;
    m_focused = focused;
    notify();
}

void EditorChromeController::applyMenu(const QVariant &open, std::optional<EditorMenuData> menu) {
    // The type is tested first because toBool() alone would also accept the number 1 or the text
    // "true".
    const bool opened = open.typeId() == QMetaType::Bool && open.toBool();
    // A true `open` that comes without menu data also leaves the menu closed.
    m_menu = opened ? std::move(menu) : std::nullopt;
    notify();
}

// Sends the text to the host and changes nothing here; the filtered rows arrive with a later
// applyMenu().
void EditorChromeController::filter(const QString &value) {
    if (m_onMenuAction)
        m_onMenuAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("filter")}, {QStringLiteral("value"), value}});
}

// The index is passed on unchecked, and the menu stays as it is until applyMenu() replaces or
// closes it.
void EditorChromeController::pick(int index) {
    if (m_onMenuAction)
        m_onMenuAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("pick")}, {QStringLiteral("index"), index}});
}

// Dropping the callbacks also frees whatever they captured. The object itself lives on and its
// getters keep the last state; calling this twice does no harm.
void EditorChromeController::dispose() {
    m_disposed = true;
    m_onCommand = nullptr;
    m_onMenuAction = nullptr;
}

// The on-screen keyboard is hidden even when there is no controller to send the command to.
void dismissEditorKeyboard(EditorChromeController *controller) {
    if (controller) controller->command(QStringLiteral("dismiss"));
    if (QInputMethod *input = QGuiApplication::inputMethod()) input->hide();
}

bool editorUsesNativeChrome() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

// The web editor runs where the application loaded its web engine (a build without it, or a
// process that never prepared it, edits with the native editor only).
bool editorAvailable() { return webEditorPrepared(); }

// A missing flag counts as switched off, and then only the refusal of the web engine selects the
// native editor.
bool nativeEditorInUse(const QWidget *context) {
    const NativeEditorFlag *flag = NativeEditorFlag::of(context);
    return (flag && flag->enabled()) || webEditorRefused();
}

// ---- toolbar slot ---------------------------------------------------------------------------------

EditorToolbarSlot::EditorToolbarSlot(QObject *parent) : QObject(parent) {}

EditorToolbarSlot::~EditorToolbarSlot() { m_disposedSlot = true; }

// A new claim simply replaces the earlier one, and claiming again with the same controller emits
// nothing. A controller should be released before it is deleted: the QPointer would turn null by
// itself, but without changed() being emitted.
void EditorToolbarSlot::setValue(EditorChromeController *controller) {
    if (m_disposedSlot || m_value == controller) return;
    m_value = controller;
    emit changed();
}

// The comparison protects a newer claim: if A claims, then B claims, and A releases while closing,
// the slot still holds B.
void EditorToolbarSlot::release(EditorChromeController *controller) {
    if (m_disposedSlot || !controller || m_value != controller) return;
    m_value = nullptr;
    emit changed();
}

// Cuts off all receivers of changed() at once. The held value is not cleared, so value() can still
// return the last controller.
void EditorToolbarSlot::dispose() {
    m_disposedSlot = true;
    disconnect(this, &EditorToolbarSlot::changed, nullptr, nullptr);
}

EditorToolbarScope::EditorToolbarScope(EditorToolbarSlot *slot, QWidget *child, QWidget *parent)
    : QWidget(parent), m_slot(slot), m_child(child) {
    setObjectName(QStringLiteral("editor-toolbar-scope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
}

// The search starts at the parent, so a scope asked about itself finds the one around it. The
// nearest scope ends the search even when its slot has already been deleted, in which case the
// result is null.
EditorToolbarSlot *EditorToolbarScope::maybeOf(const QWidget *context) {
    for (const QWidget *w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *scope = qobject_cast<const EditorToolbarScope *>(w)) return scope->slot();
    return nullptr;
}

// ---- toolbar --------------------------------------------------------------------------------------

namespace {

// One tool of the toolbar: a 40 × 40 square holding a 34 × 32 rounded chip with the glyph. It never
// takes the keyboard focus, so tapping it leaves the focus in the editor.
class ToolButton : public QWidget {
public:
    ToolButton(QWidget *parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(EditorToolbarBar::kHeight, EditorToolbarBar::kHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleDescription(QCoreApplication::translate("EditorToolbarBar", "button"));
    }

    // Takes the whole state of the tool at once; rebuild() calls it again for existing buttons.
    // The state is mirrored into dynamic properties because this class is local to the source file
    // and cannot be queried by type elsewhere.
    void set(MvGlyph icon, const QString &label, bool active, bool enabled, std::function<void()> onTap) {
        m_icon = icon;
        m_active = active;
        m_enabled = enabled;
        m_onTap = std::move(onTap);
        // A tool disabled while held down would otherwise show the pressed fill until the button
        // is released.
        if (!m_enabled) m_pressed = false;
        setAccessibleName(label);
        setProperty("active", active);
        setProperty("toolEnabled", enabled);
        setProperty("glyph", uint(icon.codePoint));
        update();
    }
    void tap() {
        if (m_enabled && m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.setOpacity(m_enabled ? 1.0 : 0.35);
        // Centred in the 40 × 40 square: 3 + 34 + 3 across and 4 + 32 + 4 down.
        const QRectF chip(3, 4, 34, 32);
        QColor fill = Qt::transparent;
        // Active wins over pressed, so pressing an active tool does not change its look.
        if (m_active) fill = palette.text;
        else if (m_pressed) fill = palette.hover;
        if (fill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(chip, 8, 8);
        }
        // An active chip is filled with the text colour, so its glyph needs the opposite tone: the
        // background colour in a dark palette, a fixed near-white in a light one.
        const QColor glyph = m_active ? (palette.isDark ? palette.background : QColor::fromRgba(0xFFFAFAF7))
                                      : palette.textSecondary;
        p.setPen(glyph);
        p.setFont(mvIconFont(17));
        mvDrawGlyph(p, chip, m_icon);
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return;
        if (m_enabled) {
            m_pressed = true;
            update();
        }
        // Accepted for a disabled tool as well, so that the press ends here instead of reaching
        // the widget below.
        event->accept();
    }
    // Releasing outside the square cancels the tap. The pressed look is cleared before tap()
    // because the command may lead to a rebuild of the toolbar; nothing of the button is used
    // afterwards.
    void mouseReleaseEvent(QMouseEvent *event) override {
        const bool inside = rect().contains(event->position().toPoint());
        m_pressed = false;
        update();
        if (event->button() == Qt::LeftButton && inside) tap();
    }

private:
    MvGlyph m_icon;
    bool m_active = false;
    bool m_enabled = true;
    bool m_pressed = false;
    std::function<void()> m_onTap;
};

// A thin vertical line between tools.
class ToolDivider : public QWidget {
public:
    // `height` is the length of the line and `margin` the space on each side of it: a margin of 4
    // makes the widget 9 wide, a margin of 0 just 1. A line of 16 starts at (40 - 16) / 2 = 12.
    ToolDivider(int height, int margin, QWidget *parent) : QWidget(parent), m_height(height) {
        setFixedSize(1 + 2 * margin, EditorToolbarBar::kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const double top = (height() - m_height) / 2.0;
        p.fillRect(QRectF(width() / 2.0 - 0.5, top, 1, m_height), ZidurezPalette::of(this).rowLine());
    }

private:
    int m_height;
};

// Levels outside 1 to 3 get the plain heading glyph.
MvGlyph headingGlyph(int level) {
    switch (level) {
    case 1: return MvGlyph{0xE385};
    case 2: return MvGlyph{0xE386};
    case 3: return MvGlyph{0xE387};
    default: return MvGlyph{0xE384};
    }
}

} // namespace

// The tools sit in a scroll area without visible scroll bars, while the divider and the
// hide-keyboard button stand beside it and so stay in view when the tools are wider than the
// screen.
EditorToolbarBar::EditorToolbarBar(EditorChromeController *controller, std::function<void()> onDismiss,
                                   double bottomPadding, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onDismiss(std::move(onDismiss)), m_bottomPadding(bottomPadding) {
    setObjectName(QStringLiteral("editor-toolbar"));
    setFocusPolicy(Qt::NoFocus);
    // Clicks on empty parts of the bar stop here and do not reach the widgets behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    auto *outer = new QHBoxLayout(this);
    // The top pixel is left free for the line drawn in paintEvent().
    outer->setContentsMargins(0, 1, 0, int(bottomPadding));
    outer->setSpacing(0);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("editor-toolbar-row"));
    m_row->setMaximumWidth(kMaxRowWidth);
    m_row->setFocusPolicy(Qt::NoFocus);
    // The row is centred once the bar is wider than it.
    outer->addStretch(1);
    // The large stretch gives the row nearly the whole width until it reaches its maximum of 680;
    // the rest goes to both sides equally. A bar 1000 wide leaves 160 on each side.
    outer->addWidget(m_row, 1000);
    outer->addStretch(1);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_scroll = new QScrollArea(m_row);
    m_scroll->setObjectName(QStringLiteral("editor-toolbar-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the tool container grow to the viewport, where its trailing stretch keeps the tools to
    // the left.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                           "{ background: transparent; border: none; }"));
    // Made without a parent because setWidget() hands its ownership to the scroll area.
    m_tools = new QWidget;
    m_tools->setAutoFillBackground(false);
    auto *tools = new QHBoxLayout(m_tools);
    tools->setContentsMargins(4, 0, 4, 0);
    tools->setSpacing(0);
    m_scroll->setWidget(m_tools);
    row->addWidget(m_scroll, 1);
    row->addWidget(new ToolDivider(20, 0, m_row));
    auto *dismiss = new ToolButton(m_row);
    dismiss->setObjectName(QStringLiteral("editor-tool-dismiss"));
    m_dismiss = dismiss;
    row->addWidget(dismiss);
    // Tool height, top line and padding: with a padding of 34 the bar is 40 + 1 + 34 = 75 high.
    // The fraction of the padding is cut off here just as in the margins and in sizeHint().
    setFixedHeight(kHeight + 1 + int(bottomPadding));
    if (m_controller) connect(m_controller, &EditorChromeController::changed, this, &EditorToolbarBar::rebuild);
    rebuild();
}

EditorToolbarBar::~EditorToolbarBar() = default;

QString EditorToolbarBar::toolLabel(const QString &id) {
    // Holds the untranslated source texts, as a static table is filled only once; translating at
    // each call lets the labels follow a language change.
    static const QHash<QString, const char *> labels{
        {QStringLiteral("slash"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Insert block")},
        {QStringLiteral("mention"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Mention")},
        {QStringLiteral("heading"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Heading")},
        {QStringLiteral("bold"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Bold")},
        {QStringLiteral("italic"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Italic")},
        {QStringLiteral("ul"), QT_TRANSLATE_NOOP("EditorToolbarBar", "List")},
        {QStringLiteral("task"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Checklist")},
        {QStringLiteral("quote"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Quote")},
        {QStringLiteral("code"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Code")},
        {QStringLiteral("table"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Table")},
        {QStringLiteral("outdent"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Outdent")},
        {QStringLiteral("indent"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Indent")},
        {QStringLiteral("undo"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Undo")},
        {QStringLiteral("redo"), QT_TRANSLATE_NOOP("EditorToolbarBar", "Redo")},
    };
    const auto found = labels.constFind(id);
    if (found == labels.constEnd()) return id;
    // The context the labels were marked in: tr() here would look them up under the namespaced name.
    return QCoreApplication::translate("EditorToolbarBar", found.value());
}

// Works in two passes: first the widgets are made to match the list of tools, then each button
// receives its current glyph, label and state. Without a controller the default tools appear, all
// disabled.
void EditorToolbarBar::rebuild() {
    EditorChromeController *c = m_controller;
    const QList<EditorTool> tools = c && c->tools() ? *c->tools() : EditorChromeController::defaultTools();
    auto *layout = static_cast<QHBoxLayout *>(m_tools->layout());
    // The tools are made again only when the list changed; otherwise each takes its new state.
    QStringList shape;
    // The shape is made of ids and dividers, such as "slash", "mention|", "heading". A changed
    // icon or label is not part of it, since the second pass sets those on the existing buttons.
    for (const EditorTool &tool : tools) shape << tool.id + (tool.dividerAfter ? QStringLiteral("|") : QString());
    if (shape != m_tools->property("shape").toStringList()) {
        // takeAt() only detaches an entry, so the widget and its layout item are both deleted
        // here. The trailing stretch has no widget.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget()) delete w;
            delete item;
        }
        for (const EditorTool &tool : tools) {
            auto *button = new ToolButton(m_tools);
            button->setObjectName(QStringLiteral("editor-tool-") + tool.id);
            layout->addWidget(button);
            if (tool.dividerAfter) layout->addWidget(new ToolDivider(16, 4, m_tools));
        }
        layout->addStretch(1);
        m_tools->setProperty("shape", shape);
    }
    // The buttons can outlive the controller, so their callbacks hold a guarded pointer and do
    // nothing once it is gone.
    QPointer<EditorChromeController> controller(c);
    for (const EditorTool &tool : tools) {
        // Buttons are found by name, so ids must be unique within a list: of two equal ids only
        // the first button would get its state. The cast relies on these names being given to
        // ToolButtons alone.
        auto *button = static_cast<ToolButton *>(m_tools->findChild<QWidget *>(QStringLiteral("editor-tool-") + tool.id));
        if (!button) continue;
        const int heading = c ? c->heading() : 0;
        const bool isHeading = tool.id == QLatin1String("heading");
        // With the cursor in a level 2 heading the tool shows the level 2 glyph and "Heading 2".
        // Level 4 has no glyph of its own: the tool's icon stays, but the label reads "Heading 4"
        // and the tool is active.
        const MvGlyph glyph = isHeading && heading >= 1 && heading <= 3 ? headingGlyph(heading) : tool.icon;
        QString label = tool.label.value_or(toolLabel(tool.id));
        if (isHeading && heading > 0) label = tr("Heading %1").arg(heading);
        const bool active = c && (c->active().contains(tool.id) || (isHeading && heading > 0));
        // Before setReady() all tools are disabled, whatever the reported state says.
        const bool enabled = c && c->ready() && !c->disabled().contains(tool.id);
        const QString id = tool.id;
        button->set(glyph, label, active, enabled, [controller, id] {
            if (controller) controller->command(id);
        });
    }
    std::function<void()> onDismiss = m_onDismiss;
    // Enabled only while the editor has the focus, and never drawn as active.
    static_cast<ToolButton *>(m_dismiss)->set(MvGlyph{0xE5DE}, tr("Hide keyboard"), false, c && c->focused(),
                                              [onDismiss] {
                                                  if (onDismiss) onDismiss();
                                              });
}

QSize EditorToolbarBar::sizeHint() const { return QSize(kMaxRowWidth, kHeight + 1 + int(m_bottomPadding)); }

void EditorToolbarBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.fillRect(rect(), palette.surface);
    p.fillRect(QRectF(0, 0, width(), 1), palette.rowLine());
}

// The labels and accessible names were translated when they were set, so they have to be set again
// in the new language.
void EditorToolbarBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) rebuild();
}

// ---- docked toolbar -------------------------------------------------------------------------------

namespace {

// The docks of one engine that show a toolbar now, per window view: the view's editor-bar height
// is 40 while any of them shows.
class DockOwners : public QObject {
public:
    using QObject::QObject;
    // The list lives as a direct child of the engine's zoom dock registry, so docks sharing that
    // registry share one list and it is deleted along with it. Returns null where there is no
    // registry.
    static DockOwners *of(const QWidget *context) {
        UiZoomDockRegistry *registry = UiZoomDock::registry(context);
        if (!registry) return nullptr;
        const QString name = QStringLiteral("editor-dock-owners");
        if (auto *found = registry->findChild<DockOwners *>(name, Qt::FindDirectChildrenOnly)) return found;
        auto *made = new DockOwners(registry);
        made->setObjectName(name);
        return made;
    }
    // The dock is taken out before it is added again, so it appears at most once. With docks A and
    // B shown, hiding A leaves B in the list and the height stays 40; hiding B too sets it to 0.
    void set(const QWidget *context, qint64 viewId, QObject *dock, bool shown) {
        QList<QPointer<QObject>> &list = m_shown[viewId];
        list.removeIf([dock](const QPointer<QObject> &o) { return !o || o == dock; });
        if (shown) list.append(dock);
        apply(context, viewId);
    }
    // Only edits the list; the caller runs apply() later to publish the height.
    void remove(qint64 viewId, QObject *dock) {
        m_shown[viewId].removeIf([dock](const QPointer<QObject> &o) { return !o || o == dock; });
    }
    void apply(const QWidget *context, qint64 viewId) {
        QList<QPointer<QObject>> &list = m_shown[viewId];
        list.removeIf([](const QPointer<QObject> &o) { return !o; });
        if (UiZoomDockRegistry *registry = UiZoomDock::registry(context))
            registry->editorBarOf(viewId)->setValue(list.isEmpty() ? 0.0 : double(EditorToolbarBar::kHeight));
    }

private:
    QHash<qint64, QList<QPointer<QObject>>> m_shown;
};

// The toolbar of the slot's editor while that editor is ready, editable and focused; on focus loss
// it stays 350 ms, so moving the focus within the editor never makes it flicker.
class DockWhileEditing : public QWidget {
public:
    // The first state is applied at once: an editor that is already focused gets its toolbar
    // without waiting for a change.
    DockWhileEditing(EditorChromeController *controller, double bottomPadding, bool windowBottom, QWidget *parent)
        : QWidget(parent), m_bottomPadding(bottomPadding), m_windowBottom(windowBottom) {
        setObjectName(QStringLiteral("editor-toolbar-dock"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        listen(controller);
        m_shown = wanted();
        build();
        syncZoom();
    }
    ~DockWhileEditing() override {
        // The stored view id and window are used from here on, as recorded by the last syncZoom().
        // If that never ran, `m_owners` is null and there is nothing to withdraw.
        m_hideTimer.reset();
        if (m_owners) {
            // Cleared after this turn, unless another dock of the view claimed it meanwhile.
            QPointer<DockOwners> owners = m_owners;
            QPointer<QWidget> context = m_context;
            const qint64 viewId = m_viewId;
            owners->remove(viewId, this);
            QTimer::singleShot(0, owners.data(), [owners, context, viewId] {
                if (owners && context) owners->apply(context, viewId);
            });
        }
    }

    // Another editor takes over without the hide delay: if it is not focused yet, the old toolbar
    // goes immediately.
    void setController(EditorChromeController *controller) {
        if (controller == m_controller) return;
        listen(controller);
        m_hideTimer.reset();
        m_shown = wanted();
        build();
        syncZoom();
    }
    EditorToolbarBar *bar() const { return m_bar; }
    bool shown() const { return m_shown; }

private:
    bool wanted() const { return m_controller && m_controller->ready() && m_controller->editable() && m_controller->focused(); }

    // The old controller is disconnected first, or changes in the previous editor would go on
    // showing and hiding this toolbar.
    void listen(EditorChromeController *controller) {
        if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
        m_controller = controller;
        if (m_controller) connect(m_controller, &EditorChromeController::changed, this, [this] { changed(); });
    }

    // Showing is immediate. Hiding waits only while the editor is still ready and editable; if it
    // is not, or the controller is gone, the toolbar goes at once.
    void changed() {
        if (wanted()) {
            m_hideTimer.reset();
            if (!m_shown) setShown(true);
            return;
        }
        if (!m_shown) return;
        m_hideTimer.reset();
        if (m_controller && m_controller->ready() && m_controller->editable()) {
            QPointer<DockWhileEditing> self(this);
            m_hideTimer = NativeEditorShared::of(this).clock().singleShot(EditorToolbarDock::kHideDelay, [self] {
                // Asked again when the delay ends: if the focus leaves at 0 ms and is back at 200
                // ms, wanted() is true at 350 ms and the toolbar stays.
                if (self && !self->wanted()) self->setShown(false);
            });
        } else {
            setShown(false);
        }
    }

    void setShown(bool shown) {
        m_shown = shown;
        build();
        syncZoom();
    }

    // Brings the widget in line with `m_shown`. Hidden means no bar at all and a height of 0;
    // shown keeps the present bar unless it belongs to another controller.
    void build() {
        if (!m_shown) {
            delete m_bar;
            m_bar = nullptr;
            setFixedHeight(0);
        } else if (!m_bar || m_bar->controller() != m_controller) {
            delete m_bar;
            QPointer<EditorChromeController> controller = m_controller;
            m_bar = new EditorToolbarBar(m_controller, [controller] { dismissEditorKeyboard(controller); },
                                         m_bottomPadding, this);
            m_bar->setObjectName(QStringLiteral("editor-toolbar-dock-bar"));
            layout()->addWidget(m_bar);
            setFixedHeight(m_bar->height());
        }
        // The parent's size hint is taken from this widget's height, so its layout has to be told
        // about each change.
        if (parentWidget()) parentWidget()->updateGeometry();
    }

    // Runs in the next turn of the event loop, when the view and window are looked up afresh.
    // `m_shown` is read then too, so several switches within one turn end in the last state. A
    // dock that is not at the window's bottom is registered as not shown.
    void syncZoom() {
        QPointer<DockWhileEditing> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->m_viewId = MvMacWindow::viewIdOf(self);
            self->m_context = self->window();
            DockOwners *owners = DockOwners::of(self);
            if (!owners) return;
            self->m_owners = owners;
            owners->set(self, self->m_viewId, self, self->m_shown && self->m_windowBottom);
        });
    }

    QPointer<EditorChromeController> m_controller;
    double m_bottomPadding = 0;
    bool m_windowBottom = true;
    bool m_shown = false;
    EditorToolbarBar *m_bar = nullptr;
    std::unique_ptr<TimerHandle> m_hideTimer;
    qint64 m_viewId = 0;
    QPointer<DockOwners> m_owners;
    QPointer<QWidget> m_context;
};

} // namespace

EditorToolbarDock::EditorToolbarDock(EditorToolbarSlot *slot, QWidget *parent, bool windowBottom)
    : QWidget(parent), m_slot(slot), m_windowBottom(windowBottom) {
    setObjectName(QStringLiteral("editor-toolbar-dock-host"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_slot) connect(m_slot, &EditorToolbarSlot::changed, this, &EditorToolbarDock::slotChanged);
    // Called directly once, since a controller may have claimed the slot before this dock began to
    // listen.
    slotChanged();
}

EditorToolbarDock::~EditorToolbarDock() = default;

EditorToolbarBar *EditorToolbarDock::bar() const {
    auto *docked = static_cast<DockWhileEditing *>(m_docked);
    return docked ? docked->bar() : nullptr;
}

// An emptied slot deletes the inner dock, whose destructor also withdraws its zoom height; a new
// holder is handed to the existing dock; the first holder creates one.
void EditorToolbarDock::slotChanged() {
    EditorChromeController *held = m_slot ? m_slot->value() : nullptr;
    auto *docked = static_cast<DockWhileEditing *>(m_docked);
    if (!held) {
        delete docked;
        m_docked = nullptr;
    } else if (docked) {
        docked->setController(held);
    } else {
        // The bottom inset is read here once and stays the padding for as long as this inner dock
        // lives.
        docked = new DockWhileEditing(held, MvTopInset::bottomOf(this), m_windowBottom, this);
        layout()->addWidget(docked);
        m_docked = docked;
    }
    // Needed after creation as well: while the inner dock was building itself, `m_docked` was
    // still null and the size hint was empty.
    updateGeometry();
}

// Without a holder the hint is 0 × 0. With one, the height is that of the inner dock: 0 while its
// toolbar is hidden, else 41 plus the padding.
QSize EditorToolbarDock::sizeHint() const {
    return m_docked ? QSize(EditorToolbarBar::kMaxRowWidth, m_docked->height()) : QSize(0, 0);
}

} // namespace zidurez
