/*
 * Turns the editor's open menu state into rows, draws them in a panel at the caret, and turns a
 * chosen row into a call to the controller's pickMenu. The controller's menu value drives the
 * panel: a change notifies MenuLayer, which builds the rows again, places the panel and hands it
 * the content. Painting, counting and picking share the same list builders, so a row index means
 * the same thing in each as long as the query and the mention tab are unchanged. The pop-up menu
 * is separate: it gets its items once, registers itself in the shared state so that a second one
 * can replace it, and has one close path that runs its callback once.
 */
#include "app/editor/native/ui/editor_menus.h"

#include "app/editor/native/ui/native_editor_scope.h"
#include "app/editor/native/ui/text_block_field.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace zidurez {

// Lower-cases first, so the table needs only small letters. Each character is replaced by the one
// at the same position in the second string, so both strings must keep the same length and order.
// "Título" becomes "titulo". Only single-character accented letters are found; a base letter
// followed by a combining mark stays as it is.
QString foldText(const QString &text) {
    static const QString from = QString::fromUtf8("áàäâãéèëêíìïîóòöôõúùüûñç");
    static const QString to = QStringLiteral("aaaaaeeeeiiiiooooouuuunc");
    QString out = text.toLower();
    for (QChar &c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out;
}

// Falls through to the pending label, so an unexpected state still gives readable text rather than
// an empty string.
QString taskStateLabel(const QString &state, bool english) {
    if (state == QLatin1String("in_progress"))
        return editorText(english, "In progress", "En progreso");
    if (state == QLatin1String("completed"))
        return editorText(english, "Completed", "Completado");
    if (state == QLatin1String("cancelled"))
        return editorText(english, "Cancelled", "Cancelado");
    return editorText(english, "Pending", "Pendiente");
}

namespace {

// The text is UTF-8, since titles and keywords hold accented letters, and must be read with
// fromUtf8. The id also serves as the icon name for menuIconOf and as the value given to pickMenu,
// where only "text" is renamed.
struct SlashDef {
    const char *id;
    const char *en;
    const char *es;
    const char *keywords;
};

// The order here is the order on screen: it is used unchanged for an empty query and breaks ties
// between matches. Keywords may be written with or without accents, because they are folded before
// matching.
const SlashDef kSlash[] = {
    {"text", "Text", "Texto", "parrafo texto normal paragraph text plain"},
    {"h1", "Heading 1", "Título 1", "titulo encabezado heading h1 grande large title"},
    {"h2", "Heading 2", "Título 2", "titulo encabezado heading h2 mediano medium title"},
    {"h3", "Heading 3", "Título 3", "titulo encabezado heading h3 pequeño small title"},
    {"ul", "Bulleted list", "Lista con viñetas", "lista viñetas bullet puntos bulleted unordered"},
    {"ol", "Numbered list", "Lista numerada", "lista numerada numeros ordenada numbered ordered"},
    {"task", "Checklist", "Checklist", "checklist lista de tareas pendientes casillas todo tasks checkboxes"},
    {"quote", "Quote", "Cita", "cita quote bloque blockquote"},
    {"code", "Code block", "Bloque de código", "codigo code programacion programming snippet"},
    {"table", "Table", "Tabla", "tabla filas columnas grid table rows columns"},
    {"hr", "Divider", "Separador", "separador linea horizontal divisor hr divider separator rule line"},
    {"mention", "Mention task or document", "Mencionar tarea o documento",
     "mencion mencionar arroba tarea documento enlace referencia mention at task document link reference"},
};

// Leading, trailing and repeated spaces produce no tokens, so a query of spaces alone behaves like
// an empty one. "  Lista  num " gives "lista" and "num".
QStringList tokensOf(const QString &query) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return foldText(query.trimmed()).split(space, Qt::SkipEmptyParts);
}

// The one place that asks for mention candidates. Rows, count and pick all come through here with
// the same query and tab, which keeps their indexes aligned. Without a source the result is empty
// and the panel shows its empty message.
QList<MentionCandidate> mentionResults(const EditorMenuState &menu, const NativeEditorShared &shared) {
    if (!shared.mentionSource)
        return {};
    return shared.mentionSource->search(menu.query, shared.mentionTab);
}

} // namespace

QList<SlashItem> slashItems(const QString &query, bool english) {
    const QStringList tokens = tokensOf(query);
    QList<std::pair<int, SlashItem>> matches;
    for (const SlashDef &def : kSlash) {
        const QString title = QString::fromUtf8(english ? def.en : def.es);
        // The Spanish title is searched in both languages, so a user of the English interface can
        // still type "tabla". The English title counts only when English is on or when the
        // keywords repeat its words.
        const QString hay = foldText(title + QLatin1Char(' ') + QString::fromUtf8(def.es) + QLatin1Char(' ') +
                                     QString::fromUtf8(def.keywords));
        // Every token has to occur somewhere, in any order and also inside a word. With no tokens
        // all_of is true, so an empty query lists everything.
        const bool all = std::all_of(tokens.begin(), tokens.end(), [&](const QString &t) { return hay.contains(t); });
        if (!all)
            continue;
        // Items whose visible title starts with the first token go ahead of the rest. In English
        // "ta" puts Table first with 0, while Bulleted list matches only through "lista" and gets
        // 1.
        const int lead = tokens.isEmpty() || foldText(title).startsWith(tokens.first()) ? 0 : 1;
        matches.append({lead, SlashItem{QString::fromLatin1(def.id), title}});
    }
    // The sort must be stable, or items of equal rank would lose their table order.
    std::stable_sort(matches.begin(), matches.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<SlashItem> out;
    for (const auto &m : matches)
        out.append(m.second);
    return out;
}

QList<MenuRow> menuRows(const EditorMenuState &menu, const NativeEditorShared &shared) {
    QList<MenuRow> rows;
    if (menu.kind == QLatin1String("slash")) {
        // MenuRow is filled by position: detail, icon, key, meta, status, title. All are strings,
        // so reordering the struct's fields would still compile but put the text in the wrong
        // places.
        for (const SlashItem &item : slashItems(menu.query, shared.english))
            rows.append({QString(), item.id, item.id, QString(), QString(), item.title});
        return rows;
    }
    for (const MentionCandidate &c : mentionResults(menu, shared)) {
        MenuRow row;
        row.title = c.title;
        row.detail = c.detail.value_or(QString());
        row.icon = c.type == QLatin1String("task") ? QStringLiteral("task-item") : c.type;
        // The type is part of the key, so a task and a document with the same id remain distinct.
        row.key = c.type + QLatin1Char(':') + c.id;
        if (c.type == QLatin1String("task")) {
            // A task without a status counts as pending. An unknown state "x" is labelled as
            // pending, yet its status field becomes "status-x", because only the label is
            // normalised.
            const QString st = c.status.value_or(QStringLiteral("pending"));
            row.meta = taskStateLabel(st, shared.english);
            row.status = QStringLiteral("status-") + st;
        } else if (c.type == QLatin1String("group")) {
            row.meta = editorText(shared.english, "Group", "Grupo");
        } else {
            row.meta = editorText(shared.english, "Document", "Documento");
        }
        rows.append(row);
    }
    return rows;
}

// Runs the whole search and takes its size, so it costs as much as building the list.
int menuCountFor(const EditorMenuState &menu, const NativeEditorShared &shared) {
    if (menu.kind == QLatin1String("slash"))
        return slashItems(menu.query, shared.english).size();
    return mentionResults(menu, shared).size();
}

// Builds the list again from the menu state instead of taking a row, so the index must belong to
// this same query and tab. Bounds are checked on both sides, which makes a pick from an empty list
// do nothing.
void menuPick(NativeEditorController &controller, const EditorMenuState &menu, int index,
              const NativeEditorShared &shared) {
    if (index < 0)
        return;
    if (menu.kind == QLatin1String("slash")) {
        const QList<SlashItem> items = slashItems(menu.query, shared.english);
        if (index >= items.size())
            return;
        const QString id = items[index].id;
        // The controller's name for plain text is "paragraph"; the other ids pass through
        // unchanged.
        controller.pickMenu(id == QLatin1String("text") ? QStringLiteral("paragraph") : id);
        return;
    }
    const QList<MentionCandidate> results = mentionResults(menu, shared);
    if (index >= results.size())
        return;
    const MentionCandidate &c = results[index];
    const bool task = c.type == QLatin1String("task");
    // Status and detail are stored only for tasks, with "pending" when the candidate has no
    // status. Groups and documents carry neither, even if the candidate has a detail.
    const InlinePtr mention =
        MentionInline::make(c.id, c.title, c.type, task ? std::optional<QString>(c.status.value_or(QStringLiteral("pending")))
                                                        : std::nullopt,
                            task ? c.detail : std::nullopt, QStringLiteral("@"));
    controller.pickMenu(std::nullopt, mention);
}

void menuPickSelected(NativeEditorController &controller, const EditorMenuState &menu,
                      const NativeEditorShared &shared) {
    menuPick(controller, menu, menu.index, shared);
}

// Besides the slash ids this takes the names menuRows makes from mention types, such as
// "task-item" and "document". A name not in the table gets the fallback glyph.
char32_t menuIconOf(const QString &icon) {
    static const QHash<QString, char32_t> icons{
        {QStringLiteral("text"), 0xE185},     {QStringLiteral("h1"), 0xE385},
        {QStringLiteral("h2"), 0xE386},       {QStringLiteral("h3"), 0xE387},
        {QStringLiteral("ul"), 0xE106},       {QStringLiteral("ol"), 0xE1D1},
        {QStringLiteral("task"), 0xE559},     {QStringLiteral("task-item"), 0xE559},
        {QStringLiteral("quote"), 0xE49E},    {QStringLiteral("code"), 0xE093},
        {QStringLiteral("table"), 0xE17D},    {QStringLiteral("hr"), 0xE11C},
        {QStringLiteral("mention"), 0xE04E},  {QStringLiteral("document"), 0xE0CC},
        {QStringLiteral("group"), 0xE0D7},    {QStringLiteral("all"), 0xE0FF}};
    return icons.value(icon, 0xE076);
}

// Sizes the panel for one to six rows and prefers the space below the caret, unless the panel does
// not fit there and there is more room above. With an 800 high overlay, k 0, a caret from 700 to
// 720 and 8 slash rows, h is 36 * 6 + 10 = 226 and below is 24, so the panel goes above at y 470
// and ends 4 short of the caret.
QRectF menuPanelRect(double x, double top, double bottom, QSizeF overlay, double k, int n, bool mention) {
    const double H = overlay.height();
    const double W = overlay.width();
    const int r = std::max(std::min(n, 6), 1);
    const double h = 36.0 * r + 10 + (mention ? 34 : 0);
    const double below = H - k - 48 - bottom - 8;
    const bool goBelow = below >= h || below >= top;
    const double y = goBelow ? bottom + 4 : std::max(top - h - 4, 8.0);
    // The inner max keeps the upper bound at 8 or more. In an overlay narrower than 276 it would
    // otherwise fall below the lower bound, which std::clamp does not allow.
    const double left = std::clamp(x, 8.0, std::max(W - 260 - 8, 8.0));
    const double available = std::max(goBelow ? below : top - 8, 80.0);
    return {left, y, 260, std::min(h, available)};
}

// ---- slash and mention panel --------------------------------------------------------------------

namespace {

// The rounded, outlined surface both floating panels sit on.
void paintPanelFrame(QPainter &p, const QRectF &rect, const ZidurezPalette &pal) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    // Moving the edge in by half a pixel puts the one-pixel outline inside the widget, where it is
    // not cut off.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QFont panelFont(const NativeEditorTheme &theme) {
    QFont f = theme.body().font();
    f.setPixelSize(13);
    return f;
}

struct MentionTab {
    const char *id;
    const char *en;
    const char *es;
};
const MentionTab kEditorMenusTabs[] = {{"all", "All", "Todo"}, {"task", "Tasks", "Tareas"}, {"document", "Docs", "Docs"},
                            {"group", "Groups", "Grupos"}};

// A child of the window rather than of the field, so it can extend past the editor. It keeps its
// own copy of the menu state and rows and decides nothing about its position; MenuLayer sets the
// geometry.
class MenuPanel : public QWidget {
public:
    MenuPanel(NativeEditorController &controller, QWidget *overlay) : QWidget(overlay), m_controller(&controller) {
        setObjectName(QStringLiteral("native-menu-panel"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
    }

    // A new kind, query or block starts the list at the top, while a change of index alone keeps
    // the scroll position. The geometry must be set before this call, because clampScroll measures
    // against the current height.
    void setContent(const EditorMenuState &menu, QList<MenuRow> rows) {
        if (menu.kind != m_menu.kind || menu.query != m_menu.query || menu.blockId != m_menu.blockId)
            m_scroll = 0;
        m_menu = menu;
        m_rows = std::move(rows);
        clampScroll();
        update();
    }
    const QList<MenuRow> &rows() const { return m_rows; }

protected:
    bool mention() const { return m_menu.kind == QLatin1String("mention"); }
    // The 34 for the tab strip and the margins of 5 at top and bottom match what menuPanelRect
    // adds to the row heights; change them together.
    double listTop() const { return 5 + (mention() ? 34 : 0); }

    // Needed after each change of rows or scroll, since a shorter list can leave the old offset
    // past its end. Ten slash rows are 360 high; a panel of 226 leaves room for 216, so the offset
    // runs from 0 to 144.
    void clampScroll() {
        const double content = 36.0 * m_rows.size();
        const double room = height() - listTop() - 5;
        m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, content - room));
    }

    void paintEvent(QPaintEvent *) override {
        const NativeEditorTheme theme = NativeEditorTheme::of(this);
        const ZidurezPalette &pal = theme.palette();
        const NativeEditorShared &shared = NativeEditorShared::of(this);
        QPainter p(this);
        paintPanelFrame(p, QRectF(rect()), pal);
        QFont body = panelFont(theme);
        QFont small = body;
        small.setPixelSize(11);
        if (mention()) {
            // The strip splits the inner width into four equal tabs, 62.5 each at a width of 260.
            // mouseReleaseEvent repeats this division to find the tab, so both must agree.
            const double tw = (width() - 10) / 4.0;
            for (int i = 0; i < 4; ++i) {
                const QRectF tab(5 + i * tw, 5, tw, 28);
                const bool on = shared.mentionTab == QLatin1String(kEditorMenusTabs[i].id);
                if (on) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(pal.hover);
                    p.drawRoundedRect(tab.adjusted(2, 2, -2, -2), 6, 6);
                }
                p.setPen(on ? pal.text : pal.textSecondary);
                p.setFont(small);
                p.drawText(tab, Qt::AlignCenter, editorText(shared.english, kEditorMenusTabs[i].en, kEditorMenusTabs[i].es));
            }
        }
        const QRectF list(0, listTop(), width(), height() - listTop() - 5);
        // Rows that are partly scrolled out must not paint over the tab strip or the frame's
        // margins.
        p.setClipRect(list);
        // Leaving here also protects the clamp below, whose upper bound would be -1 for an empty
        // list.
        if (m_rows.isEmpty()) {
            p.setPen(pal.textFaint);
            p.setFont(body);
            p.drawText(list, Qt::AlignCenter,
                       mention() ? editorText(shared.english, "No tasks or documents", "Sin tareas ni documentos")
                                 : editorText(shared.english, "No results", "Sin resultados"));
            return;
        }
        // The index may lie beyond a list that has just become shorter, so the highlight is held
        // to an existing row.
        const int selected = std::clamp(m_menu.index, 0, static_cast<int>(m_rows.size()) - 1);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QRectF row(5, listTop() + 36.0 * i - m_scroll, width() - 10, 36);
            if (!row.intersects(list))
                continue;
            const MenuRow &r = m_rows[i];
            if (i == selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(pal.hover);
                p.drawRoundedRect(row, 6, 6);
            }
            const QColor iconColor =
                r.status == QLatin1String("status-completed") ? QColor::fromRgba(0xFF3F9A6B) : pal.textSecondary;
            p.setPen(iconColor);
            p.setFont(mvIconFont(16));
            mvDrawGlyph(p, QRectF(row.left() + 8, row.top(), 18, 36), MvGlyph{menuIconOf(r.icon)});
            double metaWidth = 0;
            if (!r.meta.isEmpty()) {
                p.setFont(small);
                metaWidth = QFontMetricsF(small).horizontalAdvance(r.meta) + 8;
                p.setPen(pal.textFaint);
                p.drawText(QRectF(row.right() - metaWidth - 4, row.top(), metaWidth, 36), Qt::AlignRight | Qt::AlignVCenter,
                           r.meta);
            }
            const double textLeft = row.left() + 34;
            // The title gets what the icon and the right-hand label leave over, and the detail
            // then gets what the elided title leaves. A long title can therefore push the detail
            // out completely.
            const double room = row.right() - 8 - metaWidth - textLeft;
            p.setFont(body);
            p.setPen(pal.text);
            const QFontMetricsF fm(body);
            const QString title = fm.elidedText(r.title, Qt::ElideRight, room);
            p.drawText(QRectF(textLeft, row.top(), room, 36), Qt::AlignLeft | Qt::AlignVCenter, title);
            if (!r.detail.isEmpty()) {
                const double used = fm.horizontalAdvance(title);
                QFont detailFont = body;
                detailFont.setPixelSize(12);
                p.setFont(detailFont);
                p.setPen(pal.textFaint);
                const double left = textLeft + used;
                p.drawText(QRectF(left, row.top(), std::max(0.0, room - used), 36), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(detailFont).elidedText(QStringLiteral("  ") + r.detail, Qt::ElideRight,
                                                                std::max(0.0, room - used)));
            }
        }
    }

    // An ignored press would travel on to the parent window; accepting it keeps the whole click in
    // the panel. The choice is made on release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        const QPointF pos = event->position();
        NativeEditorShared &shared = NativeEditorShared::of(this);
        if (mention() && pos.y() >= 5 && pos.y() < 33) {
            // At a width of 260, x 130 gives (130 - 5) / 62.5 = 2, the document tab. The clamp
            // assigns the side margins to the first and last tabs.
            const int tab = std::clamp(static_cast<int>((pos.x() - 5) / ((width() - 10) / 4.0)), 0, 3);
            shared.mentionTab = QString::fromLatin1(kEditorMenusTabs[tab].id);
            // The old index belonged to the other tab's results, so selection restarts at the
            // first row. The notification makes MenuLayer build the rows again with the new tab,
            // which is stored in the shared state rather than in the menu.
            if (auto &menu = m_controller->menu().editableValue()) {
                menu->index = 0;
                m_controller->menu().notify();
            }
            return;
        }
        // Without this check a point just above the list would give a small negative fraction,
        // which the cast truncates to 0 and so picks the first row.
        if (pos.y() < listTop())
            return;
        // The inverse of the row placement in paintEvent. With no tabs, a scroll of 36 and y 100,
        // (100 - 5 + 36) / 36 is 3.6, so row 3.
        const int index = static_cast<int>((pos.y() - listTop() + m_scroll) / 36);
        if (index >= 0 && index < m_rows.size())
            menuPick(*m_controller, m_menu, index, shared);
    }

    void wheelEvent(QWheelEvent *event) override {
        // One wheel notch is 120 units and moves the list by one row.
        m_scroll -= event->angleDelta().y() / 120.0 * 36;
        clampScroll();
        update();
        event->accept();
    }

private:
    NativeEditorController *m_controller;
    EditorMenuState m_menu;
    QList<MenuRow> m_rows;
    double m_scroll = 0;
};

} // namespace

// The controller and the field registry are held as plain pointers and must outlive this layer.
// The host is guarded and may go first.
MenuLayer::MenuLayer(NativeEditorController &controller, FieldRegistry &fields, QWidget *host)
    : QObject(host), m_controller(&controller), m_fields(&fields), m_host(host) {
    m_listener = m_controller->menu().addListener([this] { menuChanged(); });
}

// The listener captures this object, so it must be removed before the object goes. The panel
// belongs to the window, not to the layer, so it is deleted here; the guarded pointer is null if
// the window has already destroyed it.
MenuLayer::~MenuLayer() {
    m_controller->menu().removeListener(m_listener);
    delete m_panel;
}

void MenuLayer::menuChanged() {
    if (!m_controller->menu().value()) {
        // The menu can be cleared while the panel's own mouse handler is still running, so
        // deletion is deferred. The pointer is reset at once, so a menu opened right afterwards
        // gets a new panel.
        if (m_panel)
            m_panel->deleteLater();
        m_panel = nullptr;
        return;
    }
    // Has to be read before refresh(), which creates the panel.
    const bool fresh = !m_panel;
    refresh();
    if (fresh) {
        // The caret's place is known only once the field has laid out its new text.
        QPointer<MenuLayer> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->refresh();
        });
    }
}

void MenuLayer::refresh() {
    const auto &menu = m_controller->menu().value();
    if (!menu || !m_host)
        return;
    QWidget *overlay = m_host->window();
    if (!m_panel) {
        m_panel = new MenuPanel(*m_controller, overlay);
    }
    auto *panel = static_cast<MenuPanel *>(m_panel.data());
    const NativeEditorShared &shared = NativeEditorShared::of(m_host);
    QList<MenuRow> rows = menuRows(*menu, shared);
    // The field is looked up on each call, because the block's widget may have been replaced or
    // removed. If it is absent or hidden the panel is only hidden, and a later refresh can show it
    // again.
    TextBlockField *field = m_fields->renderOf(menu->blockId);
    if (!field || !field->isVisible()) {
        panel->hide();
        return;
    }
    const QRectF caret = field->caretRect(menu->anchor);
    // The caret rectangle is in the field's coordinates, while the panel is placed in those of the
    // window.
    const QPointF topLeft = field->mapTo(overlay, caret.topLeft());
    const QPointF bottomLeft = field->mapTo(overlay, caret.bottomLeft());
    const QRectF r = menuPanelRect(topLeft.x(), topLeft.y(), bottomLeft.y(), overlay->size(), 0, rows.size(),
                                   menu->kind == QLatin1String("mention"));
    panel->setGeometry(r.toAlignedRect());
    panel->setContent(*menu, std::move(rows));
    panel->show();
    panel->raise();
}

// ---- pop-up menu ----------------------------------------------------------------------------------

double popMenuHeight(const QList<PopItem> &items, bool titled) {
    const auto dividers = std::count_if(items.begin(), items.end(), [](const PopItem &i) { return i.divider; });
    return 34.0 * items.size() + 9.0 * dividers + 10 + (titled ? 27 : 0);
}

// Opens below when the full height fits there or there is at least as much room as above. With an
// overlay 800 high, no insets, an anchor from 700 to 724 and a menu of 148, below is 14 and above
// is 694, so the top is 700 - 6 - 148 = 546.
QRectF popMenuRect(const QRectF &a, QSizeF overlay, double k, double t, const QList<PopItem> &items, bool titled) {
    const double H = overlay.height();
    const double W = overlay.width();
    const double h = popMenuHeight(items, titled);
    const double below = H - k - 56 - a.bottom() - 6;
    const double above = a.top() - t - 6;
    const bool goBelow = h <= below || below >= above;
    const double height = std::min(h, std::max(goBelow ? below : above, 120.0));
    const double left = std::clamp(a.left(), 8.0, std::max(W - 248 - 8, 8.0));
    const double top = goBelow ? a.bottom() + 6 : a.top() - 6 - height;
    return {left, top, 248, height};
}

PopMenu::PopMenu(QWidget *overlay, NativeEditorTheme theme, QList<PopItem> items, QString title,
                 std::function<void()> onClose)
    : QWidget(overlay), m_theme(std::move(theme)), m_items(std::move(items)), m_title(std::move(title)),
      m_onClose(std::move(onClose)), m_overlay(overlay) {
    setObjectName(QStringLiteral("native-pop-menu"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    // One animation per item, at the same index. They are built in place, and a deque does not
    // move its existing elements when it grows at the end.
    for (int i = 0; i < m_items.size(); ++i)
        m_fills.emplace_back(this);
    followFills();
    // A filter on the application sees presses on other widgets too, which the menu would not
    // receive itself. close() removes it.
    qApp->installEventFilter(this);
}

// Hover and press win over the selected background, and an item without an action never reacts to
// the pointer.
QColor PopMenu::targetFill(int index) const {
    const ZidurezPalette &pal = m_theme.palette();
    const PopItem &item = m_items[index];
    if (item.action && (m_hovered == index || m_pressed == index))
        return item.danger ? mvWithOpacity(QColor::fromRgba(0xFFD0443A), 0.10) : pal.hover;
    if (item.selected)
        return pal.surfaceAlt;
    // Transparent in the hover colour, so a fade out does not pass through grey.
    return mvWithOpacity(item.danger ? QColor::fromRgba(0xFFD0443A) : pal.hover, 0);
}

// Has to be called after each change of m_hovered or m_pressed, since painting reads the animated
// values and not the state itself.
void PopMenu::followFills() {
    const Duration fade = MvMotion::d(this, std::chrono::milliseconds(90));
    for (int i = 0; i < m_items.size(); ++i)
        m_fills[i].resolve(targetFill(i), fade, MvCurve::easeInOut);
}

QColor PopMenu::itemFill(int index) const {
    return index >= 0 && index < static_cast<int>(m_fills.size()) ? m_fills[index].value() : QColor();
}

PopMenu *PopMenu::show(QWidget *context, const QRectF &globalAnchor, QList<PopItem> items, const QString &title,
                       std::function<void()> onClose) {
    NativeEditorShared &shared = NativeEditorShared::of(context);
    // The old menu is closed before the new one exists, so its onClose callback runs first.
    if (shared.openMenu)
        shared.openMenu->close();
    QWidget *overlay = context->window();
    const NativeEditorScope *scope = NativeEditorScope::of(context);
    NativeEditorTheme theme = scope ? scope->theme : NativeEditorTheme::of(context);
    auto *menu = new PopMenu(overlay, std::move(theme), std::move(items), title, std::move(onClose));
    // Scrolling any view around the editor closes the menu.
    for (QWidget *w = context; w; w = w->parentWidget()) {
        // Follows the nearest scroll area above the context, through its vertical bar. The
        // connection has the menu as its context object and ends with it.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            QPointer<PopMenu> guard(menu);
            QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, menu, [guard] {
                if (guard)
                    guard->close();
            });
            break;
        }
    }
    const QPointF tl = overlay->mapFromGlobal(globalAnchor.topLeft());
    const QRectF anchor(tl, globalAnchor.size());
    // Reads the items from the menu, because the parameter has been moved from.
    menu->setGeometry(popMenuRect(anchor, overlay->size(), 0, 0, menu->m_items, !title.isEmpty()).toAlignedRect());
    shared.openMenu = menu;
    // The qualified name is needed: the static show() declared in this class hides the one
    // inherited from QWidget.
    menu->QWidget::show();
    menu->raise();
    menu->m_appear.animateTo(1, MvMotion::d(context, std::chrono::milliseconds(140)), MvCurve::easeOutCubic);
    return menu;
}

void PopMenu::closeAll(const QWidget *context) {
    NativeEditorShared &shared = NativeEditorShared::of(context);
    if (shared.openMenu)
        shared.openMenu->close();
}

// May be reached from a click outside, scrolling, a pick or another menu opening, so the flag lets
// only the first call through. The shared pointer is cleared only while it still refers to this
// menu. The callback runs last, when the menu is hidden and unregistered, so it may open a new
// one.
void PopMenu::close() {
    if (m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    if (m_overlay) {
        NativeEditorShared &shared = NativeEditorShared::of(m_overlay);
        if (shared.openMenu == this)
            shared.openMenu = nullptr;
    }
    hide();
    deleteLater();
    if (auto onClose = std::move(m_onClose))
        onClose();
}

// Adds up the heights from the top, with a divider's 9 pixels placed before its item. Without a
// title the first item starts at 4; a second one with a divider starts at 4 + 34 + 9 = 47. An
// unknown index gives an empty rectangle.
QRectF PopMenu::itemRect(int index) const {
    double y = 4 + titleHeight();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].divider)
            y += 9;
        if (i == index)
            return {4, y, width() - 8.0, 34};
        y += 34;
    }
    return {};
}

// The title, the margins and the divider gaps belong to no item and give -1.
int PopMenu::itemAt(QPointF pos) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

// The first item with the id decides, even when it is disabled. Clicks come through here as well,
// so ids must be distinct within a menu.
bool PopMenu::pick(const QString &id) {
    for (const PopItem &item : m_items) {
        if (item.id != id)
            continue;
        if (!item.action)
            return false;
        // The action is copied and the menu closed before it runs. onClose therefore comes before
        // the action, and the action can open another menu.
        const auto action = item.action;
        close();
        action();
        return true;
    }
    return false;
}

void PopMenu::paintEvent(QPaintEvent *) {
    const ZidurezPalette &pal = m_theme.palette();
    QPainter p(this);
    // Fades in while growing from 97 % about its top centre.
    const double shown = m_appear.value();
    const double scale = 0.97 + 0.03 * shown;
    p.translate(width() / 2.0, 0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, 0);
    p.setOpacity(shown);
    paintPanelFrame(p, QRectF(rect()), pal);
    QFont font = panelFont(m_theme);
    if (!m_title.isEmpty()) {
        QFont titleFont = font;
        titleFont.setPixelSize(11);
        titleFont.setWeight(QFont::Medium);
        p.setFont(titleFont);
        p.setPen(pal.textFaint);
        p.drawText(QRectF(14, 4, width() - 28, 27), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    const QColor danger = QColor::fromRgba(0xFFD0443A);
    for (int i = 0; i < m_items.size(); ++i) {
        const PopItem &item = m_items[i];
        const QRectF r = itemRect(i);
        if (item.divider) {
            p.setPen(QPen(pal.border, 1));
            p.drawLine(QPointF(12, r.top() - 4.5), QPointF(width() - 12, r.top() - 4.5));
        }
        const bool enabled = static_cast<bool>(item.action);
        // setOpacity replaces the earlier value rather than multiplying it, so the fade-in factor
        // is included here and restored after each item.
        p.setOpacity(shown * (enabled ? 1.0 : 0.4));
        if (const QColor fill = m_fills[i].value(); fill.isValid() && fill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, 6, 6);
        }
        const QRectF iconBox(r.left() + 8, r.top(), 18, r.height());
        if (item.leading) {
            item.leading(p, iconBox);
        } else if (item.icon) {
            p.setPen(item.danger ? danger : pal.textSecondary);
            p.setFont(mvIconFont(16));
            mvDrawGlyph(p, iconBox, MvGlyph{item.icon});
        }
        QRectF trailing(r.right() - 26, r.top(), 18, r.height());
        bool hasTrailing = true;
        // A toggle takes the trailing place ahead of the selected mark, so an item with both shows
        // only the toggle.
        if (item.toggle) {
            p.setPen(*item.toggle ? pal.accent : pal.textFaint);
            p.setFont(mvIconFont(16));
            mvDrawGlyph(p, trailing, MvGlyph{*item.toggle ? 0xE559u : 0xE167u});
        } else if (item.selected) {
            p.setPen(pal.accent);
            p.setFont(mvIconFont(15));
            mvDrawGlyph(p, trailing, MvGlyph{0xE06C});
        } else {
            hasTrailing = false;
        }
        const double textLeft = iconBox.right() + 10;
        // Without a trailing glyph the label takes over its space. At a width of 248 the text
        // starts at 40 and has 196, or 172 beside a glyph.
        const double room = (hasTrailing ? trailing.left() - 6 : r.right() - 8) - textLeft;
        p.setFont(font);
        p.setPen(item.danger ? danger : pal.text);
        p.drawText(QRectF(textLeft, r.top(), room, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(item.label, Qt::ElideRight, room));
        p.setOpacity(shown);
    }
}

// Disabled items count as no hover. Fades restart only when the hovered item changes, not on each
// movement.
void PopMenu::mouseMoveEvent(QMouseEvent *event) {
    const int i = itemAt(event->position());
    const int hovered = i >= 0 && m_items[i].action ? i : -1;
    setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        followFills();
        update();
    }
}

void PopMenu::mousePressEvent(QMouseEvent *event) {
    event->accept();
    const int i = itemAt(event->position());
    m_pressed = i >= 0 && m_items[i].action ? i : -1;
    followFills();
    update();
}

// Picks only when press and release hit the same enabled item, so dragging off it cancels.
// m_pressed is cleared first, and after a successful pick there is nothing to repaint because the
// menu has closed.
void PopMenu::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    const int i = itemAt(event->position());
    const int pressed = m_pressed;
    m_pressed = -1;
    if (i >= 0 && i == pressed) {
        pick(m_items[i].id);
    } else {
        followFills();
        update();
    }
}

void PopMenu::leaveEvent(QEvent *) {
    m_hovered = -1;
    followFills();
    update();
}

// Receives the events of all objects in the application, hence the null check for those that are
// not widgets. Presses in other windows, on the menu or on its children are ignored. The filter
// runs before the target gets the press, so the menu is already closed when a button beneath
// reacts.
bool PopMenu::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && !m_closed) {
        QWidget *w = widgetOrNull(watched);
        if (w && w->window() == window() && w != this && !isAncestorOf(w)) {
            // A click outside closes the menu; the click itself still reaches what it hit.
            close();
        }
    }
    return false;
}

} // namespace zidurez
