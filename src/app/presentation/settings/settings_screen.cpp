/*
 * Builds the settings dialog: a header, a list of sections, a scrolled panel for the chosen
 * section and a footer with the save state. A static table pairs each section with a factory, and
 * choosing one makes a fresh panel that replaces the last. Choices go from the widgets to the
 * controller or to the app's scale object; their change signals lead to a refresh that sets the
 * marks from the stored values, so a tap does not mark itself. The screen also follows scale,
 * language and window width while open, and closes when the session it was opened in ends.
 */
#include "app/presentation/settings/settings_screen.h"

#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_vault_entry.h"

#include "app/core/detach.h"
#include "app/editor/native/editor_flag.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/settings/handedness_settings.h"
#include "app/presentation/settings/language_settings.h"
#include "app/presentation/settings/native_editor_settings.h"
#include "app/presentation/settings/reminders_settings.h"
#include "app/presentation/settings/settings_catalog.h"
#include "app/presentation/settings/settings_sync.h"
#include "app/presentation/settings/trash_settings.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/ui_scale.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

// Looks up a label held as a plain C string. The context has to be the one named in the
// QT_TRANSLATE_NOOP marks of the tables, since a lookup under another context finds nothing and
// returns the source text.
QString tx(const char *source) { return QCoreApplication::translate("SettingsScreen", source); }

constexpr MvGlyph kSettingsGlyph{0xE29A};

// Declared ahead because the section table needs its address, while the panel it creates is
// defined much further down, in a later block of the same unnamed namespace.
SettingsPanel *makeGeneral(SettingsScreen &screen);

} // namespace

// ---- the section list ----------------------------------------------------------------------------

const QList<SettingsScreen::Section> &SettingsScreen::sections() {
    // Built on the first call and kept, so the returned reference stays valid. A section's number
    // is its position here: the initial section, selectSection and the object names of the entries
    // use it, so a row put in the middle renumbers those after it. The labels stay untranslated
    // and are looked up when used, which lets them follow a language change. The factories give
    // the panel no parent; showPanel puts it in a frame that owns it.
    static const QList<Section> list = {
        {kSettingsGlyph, QT_TRANSLATE_NOOP("SettingsScreen", "General"), makeGeneral},
        {MvGlyph{0xE29E}, QT_TRANSLATE_NOOP("SettingsScreen", "Focus"),
         [](SettingsScreen &s) -> SettingsPanel * { return new FocusSettingsPanel(s.controller()); }},
        {MvGlyph{0xE059}, QT_TRANSLATE_NOOP("SettingsScreen", "Reminders"),
         [](SettingsScreen &s) -> SettingsPanel * { return new RemindersSettingsPanel(s.controller()); }},
        {MvGlyph{0xE1D0}, QT_TRANSLATE_NOOP("SettingsScreen", "Statuses"),
         [](SettingsScreen &s) -> SettingsPanel * { return new StatusesSettingsPanel(s.controller()); }},
        {kSettingsGlyph, QT_TRANSLATE_NOOP("SettingsScreen", "Connections"),
         [](SettingsScreen &s) -> SettingsPanel * { return new ConnectionsSettingsPanel(s.controller(), s.appContext()); }},
        {MvGlyph{0xE18E}, QT_TRANSLATE_NOOP("SettingsScreen", "Trash"),
         [](SettingsScreen &s) -> SettingsPanel * { return new TrashSettingsPanel(s.controller()); }},
        {MvGlyph{0xE089}, QT_TRANSLATE_NOOP("SettingsScreen", "Data"),
         [](SettingsScreen &s) -> SettingsPanel * { return new DataSettingsPanel(s.controller()); }},
        {MvGlyph{0xE633}, QT_TRANSLATE_NOOP("SettingsScreen", "Sync"),
         [](SettingsScreen &s) -> SettingsPanel * { return new SyncSettingsPanel(s.controller()); }},
        {MvGlyph{0xE19F}, QT_TRANSLATE_NOOP("SettingsScreen", "Profile"),
         [](SettingsScreen &s) -> SettingsPanel * { return new ProfileSettingsPanel(s.controller(), s.demo()); }},
        {CrmGlyphs::lock, QT_TRANSLATE_NOOP("SettingsScreen", "Vault"),
         [](SettingsScreen &s) -> SettingsPanel * { return new CrmVaultSettingsPanel(crmVaultNear(&s)); }},
    };
    return list;
}

// One entry of the section list: icon and label, the icon above the label when compact.
class SettingsSectionEntry : public MvPressable {
public:
    // The entry keeps its index and reads icon and label from the table when needed. The index
    // must be valid in sections(), as at() does not accept one out of range.
    SettingsSectionEntry(int index, QWidget *parent) : MvPressable(parent), m_index(index), m_fill(this), m_ink(this) {
        setObjectName(QStringLiteral("settings-section-entry-%1").arg(index));
        setSemanticsLabel(tx(SettingsScreen::sections().at(index).label));
        setCursorShape(Qt::PointingHandCursor);
    }
    // Does nothing when neither flag changed, so callers may run it over the whole list after any
    // change. Otherwise it needs both calls: compact changes the size hint, which the layout has
    // to ask for again, and selected changes the painting.
    void setState(bool selected, bool compact) {
        if (selected == m_selected && compact == m_compact) return;
        m_selected = selected;
        m_compact = compact;
        updateGeometry();
        update();
    }
    bool isSelected() const { return m_selected; }
    // At scale 1 an entry asks for 192 x 32, or 72 x 52 when compact; at scale 1.25 the wide form
    // asks for 240 x 40. The minimum is the same size, so the layout does not squeeze entries and
    // a long list scrolls instead.
    QSize sizeHint() const override {
        const double s = MvTokens::interfaceScale(this);
        return QSize(int(std::lround((m_compact ? 72 : 192) * s)), int(std::lround((m_compact ? 52 : 32) * s)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The spoken label is stored as finished text, so it has to be set again in the new language.
    // The painted label needs no such step, because paintSurface translates it each time.
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LanguageChange) setSemanticsLabel(tx(SettingsScreen::sections().at(m_index).label));
        MvPressable::changeEvent(event);
    }
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const Duration duration = MvMotion::d(this, std::chrono::milliseconds(200));
        // Each paint hands over the target colour and draws with the colour that resolve returns,
        // so a change of state needs no more than an update(). Hover and selection share one fill;
        // the ink and the font weight tell the selected entry apart.
        const QColor fill = m_fill.resolve(m_selected || state.hovered ? palette.hover : QColor(Qt::transparent),
                                           duration, MvCurve::easeInOut);
        const QColor ink = m_ink.resolve(m_selected ? palette.text : palette.textSecondary, duration, MvCurve::easeInOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 8, 8);
        mvFocusRing(p, rect, 8, state.focusVisible);
        const SettingsScreen::Section &section = SettingsScreen::sections().at(m_index);
        const QString label = tx(section.label);
        p.setPen(ink);
        const double s = MvTokens::interfaceScale(this);
        if (m_compact) {
            p.setFont(mvIconFont(this, 18));
            // In design pixels the icon takes 6 to 28 and the label 30 to 46 of the 52 px height.
            // The boxes grow with the interface scale but the label's font with the text scale, so
            // a large text is elided rather than drawn past the edge.
            mvDrawGlyph(p, QRectF(rect.left(), rect.top() + 6 * s, rect.width(), 22 * s), section.icon);
            QFont f = font();
            f.setPixelSize(int(std::lround(10 * MvTokens::textScale(this))));
            p.setFont(f);
            const QRectF line(rect.left() + 2, rect.top() + 30 * s, rect.width() - 4, 16 * s);
            p.drawText(line, Qt::AlignCenter, QFontMetricsF(f).elidedText(label, Qt::ElideRight, line.width()));
            return;
        }
        p.setFont(mvIconFont(this, 16));
        mvDrawGlyph(p, QRectF(rect.left() + 10 * s, rect.top(), 18 * s, rect.height()), section.icon);
        const QFont f = MvText::body(ink, m_selected ? 500 : 400).font(this, font());
        p.setFont(f);
        // The text starts 38 px in, after the icon's 10 to 28, and the 46 px taken off the width
        // leave 8 px at the right: an entry 192 px wide has its label between 38 and 184. Elision
        // must measure with the font set on the painter, or the cut would not match what is drawn.
        const QRectF line(rect.left() + 38 * s, rect.top(), rect.width() - 46 * s, rect.height());
        p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(label, Qt::ElideRight, line.width()));
    }

private:
    int m_index;
    bool m_selected = false;
    bool m_compact = false;
    MvColorAnim m_fill;
    MvColorAnim m_ink;
};

namespace {

// A 1-px line in the palette's line colour.
class SettingsLine : public QWidget {
public:
    // Fixes the thickness alone and leaves the length to the layout, so one class serves both
    // directions.
    explicit SettingsLine(Qt::Orientation orientation, QWidget *parent = nullptr) : QWidget(parent) {
        if (orientation == Qt::Horizontal) setFixedHeight(1);
        else setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZidurezPalette::of(this).border); }
};

// The section list's background, with its line on the right edge.
class SectionListBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The line lies in the last pixel column of the box itself, so the layout on top must leave
    // that column free.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        p.fillRect(rect(), palette.background);
        p.fillRect(QRect(width() - 1, 0, 1, height()), palette.border);
    }
};

} // namespace

// ---- the screen ----------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(ZidurezController *controller, bool demo, int initialSection, AppContext *context,
                               QWidget *parent)
    : QWidget(parent), m_controller(controller), m_demo(demo), m_context(context),
      m_section(std::clamp(initialSection, 0, int(sections().size()) - 1)) {
    // The initial section has been clamped to the table by now: with ten sections, -1 opens the
    // first and 42 the last. This keeps the at() calls made with m_section in range.
    setObjectName(QStringLiteral("settings-screen"));
    mvMarkFollowsLanguage(this);
    auto *column = new QVBoxLayout(this);
    // The 1 px margin keeps the header, body and footer off the outline that paintEvent draws
    // along the edge of the screen.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 14, 14);
    headerRow->setSpacing(12);
    headerRow->addWidget(new SettingsGlyph(kSettingsGlyph, 20, SettingsInk::secondary, header));
    auto *titles = new QWidget(header);
    auto *titleColumn = settingsColumn(titles, 2);
    // The texts are created empty and filled by setFixedTexts, so opening the dialog and changing
    // its language go through the same code.
    m_title = new SettingsText(QString(), MvText::heading(QColor()), SettingsInk::text, 1, titles);
    m_title->setObjectName(QStringLiteral("settings-title"));
    titleColumn->addWidget(m_title);
    m_subtitle = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::faint, 1, titles);
    titleColumn->addWidget(m_subtitle);
    headerRow->addWidget(titles, 1);
    auto *closeButton = new MvIconButton(MvGlyphs::close, header);
    closeButton->setObjectName(QStringLiteral("settings-close"));
    closeButton->setTone(MvTone::neutral);
    m_closeButton = closeButton;
    // The handlers below hold this guarded pointer instead of a bare this; it turns null when the
    // screen is destroyed, and a late call then does nothing.
    QPointer<SettingsScreen> self(this);
    closeButton->setOnPressed([self] { if (self) self->close(); });
    headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(new SettingsLine(Qt::Horizontal, this));

    // Body: the section list and the content.
    auto *body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto *listScroll = new QScrollArea(body);
    mvMakeBareScroll(listScroll, QStringLiteral("settings-section-list"));
    m_list = new SectionListBox();
    auto *listColumn = new QVBoxLayout(m_list);
    // The right margin is one pixel wider than the left to make room for the line painted by
    // SectionListBox.
    listColumn->setContentsMargins(8, 12, 9, 12);
    listColumn->setSpacing(2);
    MvTextStyle overline = MvText::overline(QColor());
    m_overline = new SettingsText(QString(), overline, SettingsInk::faint, 1, m_list);
    m_overline->setObjectName(QStringLiteral("settings-overline"));
    m_overline->setContentsMargins(10, 0, 0, 6);
    listColumn->addWidget(m_overline);
    // Entries are appended in table order, so m_entries[i] belongs to section i. The loops that
    // set the selection compare these positions with m_section.
    for (int i = 0; i < sections().size(); ++i) {
        auto *entry = new SettingsSectionEntry(i, m_list);
        entry->setOnTap([self, i] { if (self) self->selectSection(i); });
        listColumn->addWidget(entry);
        m_entries << entry;
    }
    listColumn->addStretch(1);
    // The box was made without a parent; the scroll area takes ownership here. Its layout is
    // already in place, which QScrollArea asks for before the widget is set.
    listScroll->setWidget(m_list);
    m_listScroll = listScroll;
    listScroll->setWidgetResizable(true);
    bodyRow->addWidget(listScroll);
    m_content = new QScrollArea(body);
    mvMakeBareScroll(m_content, QStringLiteral("settings-content"));
    m_content->setWidgetResizable(true);
    bodyRow->addWidget(m_content, 1);
    column->addWidget(body, 1);
    column->addWidget(new SettingsLine(Qt::Horizontal, this));

    // Footer.
    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 16, 12);
    footerRow->setSpacing(12);
    MvTextStyle footerStyle = MvText::caption(QColor());
    footerStyle.size = 11.5;
    m_footer = new SettingsText(QString(), footerStyle, SettingsInk::faint, 2, footer);
    m_footer->setObjectName(QStringLiteral("settings-footer"));
    footerRow->addWidget(m_footer, 1);
    auto *done = new MvButton(QString(), footer);
    m_done = done;
    done->setObjectName(QStringLiteral("settings-done"));
    done->setSize(MvButtonSize::md);
    done->setOnPressed([self] { if (self) self->close(); });
    footerRow->addWidget(done);
    column->addWidget(footer);

    // The epoch has to be stored before the refresh() at the end of the constructor: refresh
    // compares it with the controller's and closes the dialog when they differ. Without a
    // controller the dialog still opens, but nothing triggers a refresh from outside.
    if (controller) {
        m_sessionEpoch = controller->sessionEpoch();
        connect(controller, &ZidurezController::changed, this, &SettingsScreen::refresh);
    }
    // The order counts. The compact state comes first because showPanel passes it on to the
    // entries, and the panel must exist before refresh can reach it. The footer text gets its
    // first value in that refresh.
    updateCompact();
    setFixedTexts();
    showPanel();
    refresh();
}

// Holds the texts that depend on the language alone. The footer is not among them, since it also
// depends on the save state and is set by refresh.
void SettingsScreen::setFixedTexts() {
    m_title->setTextIfChanged(QCoreApplication::translate("SettingsScreen", "Settings"));
    m_subtitle->setTextIfChanged(QCoreApplication::translate("SettingsScreen", "Your space, your way."));
    m_closeButton->setTooltip(QCoreApplication::translate("SettingsScreen", "Close settings"));
    m_overline->setTextIfChanged(QCoreApplication::translate("SettingsScreen", "PREFERENCES"));
    m_done->setLabel(QCoreApplication::translate("SettingsScreen", "Done"));
}

void SettingsScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The scale scope restyles through a palette change: the dialog's spacing zooms with its text.
    if (event->type() == QEvent::PaletteChange) {
        mvScaleLayouts(this);
        // A new scale alters the list's pixel width and may carry the window over the compact
        // limit even though no resize event arrives.
        updateCompact();
    }
    // A language event that comes while the constructor is still running finds no panel yet and is
    // skipped; the constructor sets the texts itself.
    if (event->type() != QEvent::LanguageChange || !m_panel) return;
    // The language is chosen in this dialog: every text of it follows at once. The panel is made
    // again in the new language where the user left it.
    setFixedTexts();
    // The entries translate their label while painting, so a repaint is enough to show the new
    // language.
    for (SettingsSectionEntry *entry : std::as_const(m_entries)) entry->update();
    QScrollBar *bar = m_content->verticalScrollBar();
    const int scrolled = bar->value();
    showPanel();
    refresh();
    // The scroll bar clamps a value to its current range. The new content therefore gets its size
    // first; set earlier, the old position could be cut down to the range of a panel not yet laid
    // out.
    m_content->widget()->adjustSize();
    bar->setValue(scrolled);
}

// May return null, as the constructor accepts a null controller; the panels made from it have to
// allow for that.
ZidurezController *SettingsScreen::controller() const { return m_controller.data(); }

AppContext *SettingsScreen::appContext() const { return m_context.data(); }

// An index outside the table is ignored here, whereas the constructor clamps it.
void SettingsScreen::selectSection(int index) {
    if (index < 0 || index >= sections().size()) return;
    // The section already shown refreshes in place: its panel may hold typing not yet saved.
    if (index == m_section && m_panel) {
        m_panel->refresh();
        return;
    }
    m_section = index;
    // The footer needs no refresh here, because its text does not depend on which section is
    // shown.
    showPanel();
}

// Replaces the content with a new panel for m_section; callers set that first. What the old panel
// held in its widgets is lost, so state that must outlast a switch or a language change belongs in
// the screen, as m_revealed does.
void SettingsScreen::showPanel() {
    for (int i = 0; i < m_entries.size(); ++i) m_entries[i]->setState(i == m_section, m_compact);
    SettingsPanel *panel = sections().at(m_section).make(*this);
    auto *frame = new QWidget();
    auto *padding = new QVBoxLayout(frame);
    padding->setContentsMargins(24, 20, 24, 24);
    // The layout already sits on the frame, so adding the panel makes it a child of the frame and
    // ties its lifetime to it.
    padding->addWidget(panel);
    // Moved to the new panel before setWidget deletes the old one, so that m_panel is not left
    // pointing at a deleted object.
    m_panel = panel;
    m_content->setWidget(frame); // the previous section's panel goes with its frame
    // QScrollArea::setWidget switches on autoFillBackground for the widget it receives, so the
    // background is cleared after that call and again for each new frame.
    mvClearScrollBackground(m_content);
    // The new frame and panel were built with design-size margins and spacing, which are brought
    // to the current scale here.
    mvScaleLayouts(this);
}

// Reached by a long press on the handedness card. The flag goes one way and lives in the screen,
// so the editor card stays visible when the General panel is rebuilt. The refresh makes the
// current panel read it at once.
void SettingsScreen::revealNativeEditor() {
    if (m_revealed) return;
    m_revealed = true;
    if (m_panel) m_panel->refresh();
}

// Picks the text by priority: a save in progress hides an earlier error, and the plain hint is
// left for the quiet state. footerFailed tests in the same order and must stay in step, or the
// danger colour would appear on a text that is not an error.
QString SettingsScreen::footerText() const {
    if (!m_controller) return QCoreApplication::translate("SettingsScreen", "Preferences apply as soon as you change them.");
    if (m_controller->settingsSaving()) return QCoreApplication::translate("SettingsScreen", "Saving preferences…");
    if (m_controller->settingsError()) return *m_controller->settingsError();
    return QCoreApplication::translate("SettingsScreen", "Preferences apply as soon as you change them.");
}

bool SettingsScreen::footerFailed() const {
    return m_controller && !m_controller->settingsSaving() && m_controller->settingsError().has_value();
}

// Joins a base state with at most one detail, the first that applies: saving, settings error, sync
// error, pending writes. Offline with writes waiting gives "Offline · Some changes are waiting to
// sync"; online with nothing to report gives "Active session" alone. Demo mode wins over
// everything and does not look at the controller.
QString SettingsScreen::connectionSummary(const ZidurezController &controller, bool demo) {
    if (demo) return QCoreApplication::translate("SettingsScreen", "Demo mode · sample data");
    const QString base = controller.offline() ? QCoreApplication::translate("SettingsScreen", "Offline") : QCoreApplication::translate("SettingsScreen", "Active session");
    std::optional<QString> detail;
    if (controller.settingsSaving()) detail = QCoreApplication::translate("SettingsScreen", "Syncing preferences…");
    else if (controller.settingsError()) detail = controller.settingsError();
    else if (controller.syncError()) detail = controller.syncError();
    else if (controller.hasPendingWrites()) detail = QCoreApplication::translate("SettingsScreen", "Some changes are waiting to sync");
    return detail ? base + QStringLiteral(" · ") + *detail : base;
}

// Runs on each change the controller signals, so it has to be cheap to repeat: setTextIfChanged
// leaves an equal text alone, and the panel updates its widgets in place instead of being rebuilt.
void SettingsScreen::refresh() {
    // The settings belong to the session they were opened in: when it ends (a sign-out, a refused
    // identity check) the dialog goes with it rather than staying over the sign-in screen.
    if (m_controller && m_controller->sessionEpoch() != m_sessionEpoch) {
        // Returns right after closing, so that neither the footer nor the panel is filled with
        // data of the next session.
        close();
        return;
    }
    m_footer->setTextIfChanged(footerText());
    m_footer->setInk(footerFailed() ? SettingsInk::danger : SettingsInk::faint);
    if (m_panel) m_panel->refresh();
    // Rows a refresh built take the scale as well.
    mvScaleLayouts(this);
}

// Shared by the close button, the Done button and the end of a session. It pops the dialog route
// around the screen; where there is no such route, nothing happens.
void SettingsScreen::close() {
    if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop();
}

// At scale 1 a window of 1100 x 800 gives 1040 x 736: the width is capped at 1040 and 64 px of the
// height stay free. A window 900 px wide gives 868, leaving 32 px free. When compact, the full
// window width is used. The lower bounds of 200 and 240 keep the result positive in a tiny window.
QSize SettingsScreen::sizeHint() const {
    const QWidget *host = parentWidget();
    const QSize window = host ? host->size() : QSize(1100, 800);
    const double s = MvTokens::interfaceScale(this);
    const int height = std::max(int(240 * s), window.height() - int(64 * s));
    const int width = m_compact ? window.width() : std::min(int(1040 * s), window.width() - int(32 * s));
    return QSize(std::max(int(200 * s), width), height);
}

// The choice depends on the window's width, not on the screen's own. The screen's width follows
// from the compact state through sizeHint, so measuring itself would make the result depend on the
// previous one.
void SettingsScreen::updateCompact() {
    const double windowWidth = UiScaleScope::metricsOf(this).size.width();
    const bool compact = windowWidth < kCompactBelow;
    const bool changed = compact != m_compact;
    m_compact = compact;
    m_overline->setVisible(!compact);
    // Set on each call and not just when the mode flips, because the same 80 or 208 design pixels
    // turn into another width at a new scale.
    m_listScroll->setFixedWidth(int(std::lround(MvTokens::px(this, compact ? 80 : 208))));
    for (int i = 0; i < m_entries.size(); ++i) m_entries[i]->setState(i == m_section, m_compact);
    // sizeHint reads m_compact, so the dialog has to be measured again, but only after a real
    // flip; resizeEvent calls this method, and asking for a new layout each time would be wasted
    // work.
    if (changed) updateGeometry();
}

void SettingsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateCompact();
}

void SettingsScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // In compact form the dialog asks for the whole window width, so its corners are drawn square.
    const double radius = m_compact ? 0 : 16;
    mvPaintOutlinedBox(p, QRectF(rect()), palette.border, palette.surface, radius);
}

// Finishes when the dialog has been closed; a null context ends it at once without showing
// anything. The dialog's bool result is not passed on, since the settings are stored while it is
// open.
QCoro::Task<> showSettingsScreen(QWidget *context, ZidurezController *controller, bool demo, int initialSection,
                                 AppContext *app) {
    if (!context) co_return;
    // The builder belongs to the dialog and can run after the caller has moved on. Guarded
    // pointers let it pass null to the screen if the controller or the app context is gone by
    // then.
    QPointer<ZidurezController> guard(controller);
    QPointer<AppContext> appGuard(app);
    MvDialogRoute::Builder builder = [guard, demo, initialSection, appGuard](MvDialogRoute &route) -> QWidget * {
        auto *screen = new SettingsScreen(guard.data(), demo, initialSection, appGuard.data(), &route);
        return screen;
    };
    auto shown = showMvDialog<bool>(context, builder);
    co_await std::move(shown);
}

// ---- General -------------------------------------------------------------------------------------

int settingsThemeColumns(int width) { return width < 190 ? 1 : width < 500 ? 2 : 3; }

namespace {

// The id does several jobs: it is the value sent to updateTheme, the key of the palette the
// miniature is drawn with, and part of the tile's object name. Changing it affects all three.
struct ThemeChoice {
    const char *id;
    const char *label;
    MvGlyph icon;
    std::optional<QRgb> accent; // none: the palette's own
};

// The order here is the order of the tiles, and ThemeGrid finds a tile's id by its position in
// this array.
const ThemeChoice kThemes[] = {
    {"light", QT_TRANSLATE_NOOP("SettingsScreen", "Light"), MvGlyph{0xE178}, std::nullopt},
    {"light-warm", QT_TRANSLATE_NOOP("SettingsScreen", "Warm"), MvGlyph{0xE179}, 0xFFB45309},
    {"light-cool", QT_TRANSLATE_NOOP("SettingsScreen", "Cool"), MvGlyph{0xE088}, 0xFF0284C7},
    {"dark", QT_TRANSLATE_NOOP("SettingsScreen", "Dark"), MvGlyph{0xE11E}, std::nullopt},
    {"dark-warm", QT_TRANSLATE_NOOP("SettingsScreen", "Dark warm"), MvGlyph{0xE0D2}, 0xFFFBBF24},
    {"dark-github", QT_TRANSLATE_NOOP("SettingsScreen", "GitHub Dark"), MvGlyph{0xE093}, 0xFF58A6FF},
};

// A theme tile: a miniature drawn with the theme's own palette, its icon and label below.
class ThemeTile : public MvPressable {
public:
    ThemeTile(const ThemeChoice &theme, QPointer<ZidurezController> controller, QWidget *parent)
        : MvPressable(parent), m_theme(theme) {
        setObjectName(QStringLiteral("settings-theme-") + QLatin1String(theme.id));
        const QString label = tx(theme.label);
        setSemanticsLabel(QCoreApplication::translate("SettingsScreen", "%1 theme").arg(label));
        setCursorShape(Qt::PointingHandCursor);
        const QString id = QLatin1String(theme.id);
        // The tap starts the update without waiting for it and leaves the tile's own mark alone.
        // The mark moves when a refresh passes the controller's theme to setCurrent.
        setOnTap([controller, id] { if (controller) detach(controller->updateTheme(id)); });
    }
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        // The check and the accent frame exist in the painting alone, so the description carries
        // the same state to assistive tools.
        setAccessibleDescription(selected ? QCoreApplication::translate("SettingsScreen", "selected") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }
    // At scale 1 the 96 px are used as follows: the frame runs from 1 to 95, the miniature from 9
    // to 61, the icon and label line from 67 to 87, which leaves 8 px below it. Changing a height
    // in paintSurface means changing this as well.
    static constexpr int kHeight = 96;
    // The tile's height where `context` shows it.
    static int heightAt(const QWidget *context) { return int(std::lround(kHeight * MvTokens::interfaceScale(context))); }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        // Two palettes are at work: the active one colours the frame, icon and label so that the
        // tile fits the dialog, and the tile's own colours the miniature, which shows the theme
        // before it is chosen.
        const ZidurezPalette active = ZidurezPalette::of(this);
        const ZidurezPalette &own = zidurezPaletteOrDark(QString::fromLatin1(m_theme.id));
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn at the kit's design sizes, zoomed by the interface scale.
        const double s = MvTokens::interfaceScale(this);
        const QRectF frame = rect.adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_selected ? active.accent : (state.hovered ? active.borderStrong() : active.border), m_selected ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 10 * s, 10 * s);
        mvFocusRing(p, rect, 10 * s, state.focusVisible);
        // The miniature.
        const QRectF mini = QRectF(frame.left() + 8 * s, frame.top() + 8 * s, frame.width() - 16 * s, 52 * s);
        mvPaintOutlinedBox(p, mini, own.border, own.surface, 6 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(own.hover);
        // For a tile 166 px wide at scale 1 the miniature is 148 px wide and runs from 9 to 157.
        // The sidebar gets min(28, 37) = 28, the bars start at 9 + 5 + 28 + 6 = 48 and are 157 - 6
        // - 48 = 103 wide, with the accent bar held to 50. In a narrow tile the quarter limit
        // keeps the sidebar from crowding out the bars.
        const double sidebar = std::min(28.0 * s, mini.width() * 0.25);
        p.drawRoundedRect(QRectF(mini.left() + 5 * s, mini.top() + 5 * s, sidebar, mini.height() - 10 * s), 3 * s, 3 * s);
        const double barsLeft = mini.left() + 5 * s + sidebar + 6 * s;
        // Held at zero because a very narrow tile would otherwise give a rectangle of negative
        // width.
        const double barsWidth = std::max(0.0, mini.right() - 6 * s - barsLeft);
        const QColor accent = m_theme.accent ? QColor::fromRgba(*m_theme.accent) : own.accent;
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(barsLeft, mini.top() + 9 * s, std::min(50.0 * s, barsWidth), 6 * s), 3 * s, 3 * s);
        p.setBrush(own.hover);
        p.drawRoundedRect(QRectF(barsLeft, mini.top() + 21 * s, barsWidth, 6 * s), 3 * s, 3 * s);
        p.drawRoundedRect(QRectF(barsLeft, mini.top() + 33 * s, barsWidth, 6 * s), 3 * s, 3 * s);
        // Icon, label and the check of the selected tile.
        const QColor ink = m_selected ? active.accent : active.textSecondary;
        const QRectF line(frame.left() + 10 * s, mini.bottom() + 6 * s, frame.width() - 20 * s, 20 * s);
        p.setPen(ink);
        p.setFont(mvIconFont(this, 13));
        mvDrawGlyph(p, QRectF(line.left(), line.top(), 16 * s, line.height()), m_theme.icon);
        double right = line.right();
        if (m_selected) {
            mvDrawGlyph(p, QRectF(line.right() - 16 * s, line.top(), 16 * s, line.height()), MvGlyphs::check);
            // Takes 20 px from the label, 16 for the check and 4 for a gap, so a long name is
            // elided before it reaches the check.
            right -= 20 * s;
        }
        QFont f = font();
        f.setPixelSize(int(std::lround(11 * MvTokens::textScale(this))));
        p.setFont(f);
        const QRectF text(line.left() + 20 * s, line.top(), std::max(0.0, right - line.left() - 20 * s), line.height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(f).elidedText(tx(m_theme.label), Qt::ElideRight, text.width()));
    }

private:
    ThemeChoice m_theme;
    bool m_selected = false;
};

// The theme tiles in 1, 2 or 3 columns by the width the grid gets, 10 px apart.
class ThemeGrid : public QWidget {
public:
    ThemeGrid(QPointer<ZidurezController> controller, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settings-theme-grid"));
        for (const ThemeChoice &theme : kThemes) m_tiles << new ThemeTile(theme, controller, this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Compares by position, since tiles were created in the order of kThemes. An id that is not in
    // the table leaves no tile marked.
    void setCurrent(const QString &id) {
        for (int i = 0; i < m_tiles.size(); ++i) m_tiles[i]->setSelected(id == QLatin1String(kThemes[i].id));
    }
    bool hasHeightForWidth() const override { return true; }
    // Must use the same column rule, gap and tile height as placeTiles, or the grid would reserve
    // a height that does not match its rows.
    int heightForWidth(int width) const override {
        const double s = MvTokens::interfaceScale(this);
        // The width is divided by the scale before the columns are chosen, so the limits are in
        // design pixels: 600 px at scale 1.5 count as 400 and give two columns, not three.
        const int columns = settingsThemeColumns(int(width / s));
        // Rounds up, so a last row that is not full still counts. Six tiles make (6 + 2) / 3 = 2
        // rows in three columns, and 2 x 96 + 10 = 202 px at scale 1.
        const int rows = int((m_tiles.size() + columns - 1) / columns);
        return rows * ThemeTile::heightAt(this) + (rows - 1) * int(std::lround(10 * s));
    }
    QSize sizeHint() const override { return QSize(520, heightForWidth(520)); }
    QSize minimumSizeHint() const override { return QSize(80, heightForWidth(80)); }

protected:
    void resizeEvent(QResizeEvent *) override { placeTiles(); }
    void changeEvent(QEvent *event) override {
        // A new interface scale: the tiles take their zoomed height.
        if (event->type() == QEvent::PaletteChange) placeTiles();
        QWidget::changeEvent(event);
    }

private:
    void placeTiles() {
        const double s = MvTokens::interfaceScale(this);
        const int columns = settingsThemeColumns(int(width() / s));
        const int gap = int(std::lround(10 * s));
        const int height = ThemeTile::heightAt(this);
        // At 520 px and scale 1, three columns give tiles of 500 / 3 = 166.67 px. The left edges
        // are rounded from the exact value to 0, 177 and 353, so the error does not add up from
        // column to column, and the width is cut to 166, so the last tile ends at 519, inside the
        // grid.
        const double tile = (width() - double(gap) * (columns - 1)) / columns;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int c = i % columns;
            const int r = i / columns;
            m_tiles[i]->setGeometry(int(std::round(c * (tile + gap))), r * (height + gap), int(std::floor(tile)), height);
        }
    }

private:
    QList<ThemeTile *> m_tiles;
};

// A box of single-choice chips (the view on opening, the first calendar view, the Flow layout).
class ChoiceBox : public SettingsBox {
public:
    using Choice = std::pair<QString, QString>; // id, label
    // The key names the box and, with the choice's id behind it, each chip, as in
    // "settings-default-view-canvas". The constructor marks no chip; the owner calls setCurrent
    // with the stored value.
    ChoiceBox(const QString &key, const QString &title, std::optional<QString> line, const QList<Choice> &choices,
              std::function<void(const QString &)> onChoose, QWidget *parent)
        : SettingsBox(parent, 14, 10), m_choices(choices) {
        setObjectName(key);
        add(settingsBoxTitle(title, line, this));
        auto *chips = new QWidget(this);
        auto *wrap = new MvWrapLayout(chips, 8, 8);
        for (const Choice &choice : choices) {
            auto *chip = new MvChip(choice.second, chips);
            chip->setObjectName(key + QLatin1Char('-') + choice.first);
            chip->setTone(MvTone::violet);
            const QString id = choice.first;
            // A tap reports the id and nothing more. The chip is marked once the owner has read
            // the stored value back and called setCurrent.
            chip->setOnTap([onChoose, id] { onChoose(id); });
            wrap->addWidget(chip);
            m_chips << chip;
        }
        add(chips);
    }
    // Chips and choices were added in the same loop, so equal positions belong together. An
    // unknown id clears the mark from all chips.
    void setCurrent(const QString &id) {
        for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->setSelected(m_choices[i].first == id);
    }

private:
    QList<Choice> m_choices;
    QList<MvChip *> m_chips;
};

// The strip with the connection summary.
class SummaryStrip : public QWidget {
public:
    explicit SummaryStrip(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settings-connection-summary"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        MvTextStyle style = MvText::small(QColor());
        style.size = 12;
        m_text = new SettingsText(QString(), style, SettingsInk::secondary, 2, this);
        row->addWidget(m_text);
    }
    // Called on each refresh of the panel, and costs little when the summary is the same as
    // before.
    void setText(const QString &text) { m_text->setTextIfChanged(text); }
    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZidurezPalette::of(this).surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    SettingsText *m_text;
};

// Reads one text from the shared config and gives the fallback when the config is not an object,
// the key is missing or its value is not a string. With no "defaultView" stored, for example, the
// Canvas chip is the one marked.
QString configText(const ZidurezController &controller, const char *key, const QString &fallback) {
    const Json &config = controller.sharedConfig();
    if (config.is_object() && config.contains(key) && config[key].is_string()) return jsonString(config[key]);
    return fallback;
}

// The General section.
class GeneralSettingsPanel : public SettingsPanel {
public:
    // Builds the cards from top to bottom, then fills them. The panel does not connect to the
    // controller itself; the screen does, and calls refresh on the panel it shows.
    GeneralSettingsPanel(SettingsScreen &screen) : m_screen(&screen), m_controller(screen.controller()) {
        setObjectName(QStringLiteral("settings-general"));
        AppContext *app = screen.appContext();
        // A local copy for the handlers to capture, so that they depend on the controller's
        // lifetime and not on this panel's.
        QPointer<ZidurezController> controller = m_controller;
        auto *column = settingsColumn(this, 18);

        m_summary = new SummaryStrip(this);
        column->addWidget(m_summary);
        auto *heading = new QWidget(this);
        auto *headingColumn = settingsColumn(heading, 4);
        MvTextStyle title = MvText::heading(QColor());
        title.size = 20;
        headingColumn->addWidget(new SettingsText(QStringLiteral("General"), title, SettingsInk::text, 1, heading));
        MvTextStyle line = MvText::small(QColor());
        line.size = 12;
        headingColumn->addWidget(new SettingsText(QCoreApplication::translate("SettingsScreen", "Your appearance and startup preferences."), line, SettingsInk::secondary, 0, heading));
        column->addWidget(heading);

        auto *appearance = new SettingsBox(this, 14, 10);
        appearance->setObjectName(QStringLiteral("settings-appearance"));
        appearance->add(settingsBoxTitle(QCoreApplication::translate("SettingsScreen", "Appearance"), QCoreApplication::translate("SettingsScreen", "Pick the look you like to work in."), appearance));
        m_themes = new ThemeGrid(controller, appearance);
        appearance->add(m_themes);
        column->addWidget(appearance);

        // Size, handedness, editor and language cards need the app context and are left out
        // without it. Their members then stay null, which refreshScale and refreshEditorCard check
        // before use.
        if (app) {
            UiScale *scale = &app->uiScale();
            QPointer<UiScale> scaleRef(scale);
            auto *size = new SettingsBox(this, 14, 12);
            size->setObjectName(QStringLiteral("settings-size"));
            size->add(settingsBoxTitle(QCoreApplication::translate("SettingsScreen", "Size"), QCoreApplication::translate("SettingsScreen", "Adjust the interface zoom and the text size."), size));
            m_interface = new SettingsScaleRow(QCoreApplication::translate("SettingsScreen", "Interface size"), [scaleRef](double v) { if (scaleRef) scaleRef->setInterface(v); }, size);
            m_interface->setObjectName(QStringLiteral("settings-interface-size"));
            m_text = new SettingsScaleRow(QCoreApplication::translate("SettingsScreen", "Text size"), [scaleRef](double v) { if (scaleRef) scaleRef->setText(v); }, size);
            m_text->setObjectName(QStringLiteral("settings-text-size"));
            size->add(m_interface);
            size->add(m_text);
            column->addWidget(size);
            // The scale is not part of the controller, so its own signal keeps the two rows
            // current. It also covers a change made from one of these rows: the row's mark comes
            // back by way of this signal.
            connect(scale, &UiScale::changed, this, &GeneralSettingsPanel::refreshScale);
            m_scale = scale;

            auto *handedness = new HandednessSettingsCard(&app->handedness(), this);
            QPointer<SettingsScreen> screenRef(&screen);
            // The card knows nothing of the screen; the long press is passed up here, and the
            // screen then refreshes this panel so that the editor card appears.
            handedness->setOnLongPress([screenRef] { if (screenRef) screenRef->revealNativeEditor(); });
            column->addWidget(handedness);
            m_flag = &app->editorFlag();
            m_editor = new NativeEditorSettingsCard(m_flag, this);
            column->addWidget(m_editor);
            if (m_flag) connect(m_flag, &NativeEditorFlag::changed, this, &GeneralSettingsPanel::refreshEditorCard);
            column->addWidget(new LanguageSettingsCard(app->localePrefs().get(), &app->localization(), this));
        }

        m_views = new ChoiceBox(QStringLiteral("settings-default-view"), QCoreApplication::translate("SettingsScreen", "When Zidurez opens"),
                                QCoreApplication::translate("SettingsScreen", "Choose the view you want to land on."),
                                {{QStringLiteral("canvas"), QStringLiteral("Canvas")},
                                 {QStringLiteral("calendar"), QCoreApplication::translate("SettingsScreen", "Calendar")},
                                 {QStringLiteral("workflow"), QCoreApplication::translate("SettingsScreen", "Flow")},
                                 {QStringLiteral("blocks"), QCoreApplication::translate("SettingsScreen", "Blocks")},
                                 {QStringLiteral("documents"), QCoreApplication::translate("SettingsScreen", "Documents")},
                                 {QStringLiteral("archive"), QCoreApplication::translate("SettingsScreen", "Archive")}},
                                [controller](const QString &id) {
                                    // Sends an object with the one key that changed. The same key,
                                    // with "canvas" as the fallback, is read again in refresh; the
                                    // two places have to agree on its spelling.
                                    if (controller) detach(controller->updateSharedConfig(Json{{"defaultView", id.toStdString()}}));
                                },
                                this);
        column->addWidget(m_views);
        m_pace = new PaceSettingsCard(m_controller, this);
        column->addWidget(m_pace);
        m_calendar = new ChoiceBox(QStringLiteral("settings-calendar-view"), QCoreApplication::translate("SettingsScreen", "Default calendar view"), std::nullopt,
                                   {{QStringLiteral("calendar"), QCoreApplication::translate("SettingsScreen", "Month")}, {QStringLiteral("agenda"), QStringLiteral("Agenda")}},
                                   [controller](const QString &id) {
                                       if (controller)
                                           detach(controller->updateSharedConfig(Json{{"defaultCalendarViewMode", id.toStdString()}}));
                                   },
                                   this);
        column->addWidget(m_calendar);
        m_layout = new ChoiceBox(QStringLiteral("settings-flow-layout"), QCoreApplication::translate("SettingsScreen", "Flow layout on this device"), std::nullopt,
                                 {{QStringLiteral("cards"), QCoreApplication::translate("SettingsScreen", "Cards")}, {QStringLiteral("list"), QCoreApplication::translate("SettingsScreen", "List")}},
                                 [controller](const QString &id) {
                                     // This layout goes through a call of its own rather than the
                                     // shared config, in line with the title's "on this device".
                                     if (controller) detach(controller->updateWorkflowLayout(id));
                                 },
                                 this);
        column->addWidget(m_layout);
        column->addStretch(1);
        // Both calls are needed: refresh covers what comes from the controller, refreshScale what
        // comes from the scale object, and neither calls the other.
        refresh();
        refreshScale();
    }

    // Writes stored values into the widgets and leaves the widgets themselves in place, so it can
    // run on every change the controller signals. With the controller gone the cards keep what
    // they last showed.
    void refresh() override {
        if (!m_controller) return;
        m_summary->setText(SettingsScreen::connectionSummary(*m_controller, m_screen && m_screen->demo()));
        m_themes->setCurrent(m_controller->theme());
        m_views->setCurrent(configText(*m_controller, "defaultView", QStringLiteral("canvas")));
        m_calendar->setCurrent(configText(*m_controller, "defaultCalendarViewMode", QStringLiteral("calendar")));
        m_layout->setCurrent(m_controller->workflowLayout());
        m_pace->refresh();
        refreshEditorCard();
    }

private:
    void refreshScale() {
        // m_scale is set in the same branch that creates both rows, so a value here means the rows
        // exist. It is null without an app context or once the scale object is destroyed.
        if (!m_scale) return;
        m_interface->setChoices(m_scale->interfaceChoices(), m_scale->interfaceScale());
        QList<double> sizes(UiScale::textSizes.begin(), UiScale::textSizes.end());
        m_text->setChoices(sizes, m_scale->textScale());
    }
    void refreshEditorCard() {
        if (!m_editor) return;
        // The card shows when one of three things holds: it was revealed by the long press, the
        // flag reports a dev build, or a choice has been made before. The last keeps the card
        // within reach of someone who has used it, in a later dialog too.
        const bool shown = (m_screen && m_screen->nativeEditorRevealed()) ||
                           (m_flag && (m_flag->devBuild() || m_flag->choice().has_value()));
        m_editor->setVisible(shown);
    }

    QPointer<SettingsScreen> m_screen;
    QPointer<ZidurezController> m_controller;
    SummaryStrip *m_summary = nullptr;
    ThemeGrid *m_themes = nullptr;
    QPointer<UiScale> m_scale;
    SettingsScaleRow *m_interface = nullptr;
    SettingsScaleRow *m_text = nullptr;
    QPointer<NativeEditorFlag> m_flag;
    NativeEditorSettingsCard *m_editor = nullptr;
    ChoiceBox *m_views = nullptr;
    PaceSettingsCard *m_pace = nullptr;
    ChoiceBox *m_calendar = nullptr;
    ChoiceBox *m_layout = nullptr;
};

// The panel has no parent yet; showPanel, which calls this through the section table, gives it
// one.
SettingsPanel *makeGeneral(SettingsScreen &screen) { return new GeneralSettingsPanel(screen); }

} // namespace

// ---- size row ------------------------------------------------------------------------------------

SettingsScaleRow::SettingsScaleRow(const QString &label, std::function<void(double)> onChoose, QWidget *parent)
    : QWidget(parent), m_onChoose(std::move(onChoose)) {
    // Creates both forms of the control, a segmented bar and a box of chips. They stay empty until
    // setChoices, and place() shows the one that suits the width.
    MvTextStyle style = MvText::body(QColor());
    style.size = 13;
    m_label = new SettingsText(label, style, SettingsInk::text, 1, this);
    m_value = new SettingsText(QString(), style, SettingsInk::secondary, 1, this);
    m_value->setObjectName(QStringLiteral("settings-scale-value"));
    m_value->setAlignment(Qt::AlignRight);
    m_segments = new MvSegmentedBase(this);
    m_segments->setObjectName(QStringLiteral("settings-scale-segments"));
    // The handlers take a copy of the callback, so they do not refer back to this row. An empty
    // callback is allowed and ignored.
    std::function<void(double)> choose = m_onChoose;
    m_segments->setOnChangedVariant([choose](const QVariant &v) { if (choose) choose(v.toDouble()); });
    m_chipBox = new QWidget(this);
    m_chipBox->setObjectName(QStringLiteral("settings-scale-chips"));
    // The layout belongs to the chip box. setChoices gets it back with a static_cast, so the box
    // must keep a layout of this very type.
    new MvWrapLayout(m_chipBox, 6, 6);
}

// Rebuilds the options and chips when the list differs from the last one and otherwise just moves
// the mark, so a refresh with equal choices keeps the existing chips. The value text and the
// selection are set in both cases.
void SettingsScaleRow::setChoices(const QList<double> &choices, double current) {
    const bool same = choices == m_choices;
    m_current = current;
    m_value->setTextIfChanged(UiScale::label(current));
    if (!same) {
        m_choices = choices;
        QList<MvSegmentedBase::Option> options;
        for (double v : choices) options.append({QVariant(v), UiScale::label(v), std::nullopt});
        m_segments->setOptions(options);
        // A tap on one of these chips can lead back here through the callback and the scale's
        // changed signal. Deleting later lets the chip finish its own handler first.
        for (MvChip *chip : std::as_const(m_chips)) chip->deleteLater();
        m_chips.clear();
        auto *wrap = static_cast<MvWrapLayout *>(m_chipBox->layout());
        for (double v : choices) {
            auto *chip = new MvChip(UiScale::label(v), m_chipBox);
            // Named after the rounded percentage: 1.1 gives "settings-scale-110". Rounding matters
            // because v * 100 may fall just below the whole number.
            chip->setObjectName(QStringLiteral("settings-scale-%1").arg(std::lround(v * 100)));
            chip->setTone(MvTone::violet);
            chip->setDense(true);
            std::function<void(double)> choose = m_onChoose;
            chip->setOnTap([choose, v] { if (choose) choose(v); });
            wrap->addWidget(chip);
            m_chips << chip;
        }
        updateGeometry();
    }
    m_segments->setSelectedVariant(QVariant(current));
    // Compares doubles exactly, so the current value must be one of the list's own. With choices
    // 1.0 and 1.1, a current 1.05 marks no chip, although its label is still shown at the right.
    for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->setSelected(m_choices[i] == current);
    // New options or another value text change the size hints that the geometry is built from, and
    // no resize event need follow, so the parts are placed here directly.
    place();
}

// Takes the width as an argument because heightForWidth asks about widths the row does not have
// yet. More than six choices use chips however wide the row is.
bool SettingsScaleRow::segmentedAt(int width) const { return width >= kSegmentedFrom && m_choices.size() <= 6; }

bool SettingsScaleRow::segmented() const { return segmentedAt(width()); }

QSize SettingsScaleRow::sizeHint() const { return QSize(480, heightForWidth(480)); }

// Mirrors place(): the label's line, a gap of 8 px, then the height of the form that this width
// would show. The two must agree, or the control would be cut off or leave a hole below it.
int SettingsScaleRow::heightForWidth(int width) const {
    const int header = m_label->sizeHint().height() + 8;
    if (segmentedAt(width)) return header + m_segments->sizeHint().height();
    // A width of at least 1 is passed on, since the wrap layout may be asked before the row has
    // any width.
    return header + m_chipBox->layout()->heightForWidth(std::max(1, width));
}

void SettingsScaleRow::resizeEvent(QResizeEvent *) { place(); }

void SettingsScaleRow::place() {
    const int w = width();
    const int lineH = m_label->sizeHint().height();
    // The value gets its hint plus 4 px but no more than a third of the row, and the label the
    // rest less an 8 px gap. In a row of 480 px a value with a hint of 36 is 40 wide and starts at
    // 440, and the label gets 432.
    const int valueW = std::min(w / 3, m_value->sizeHint().width() + 4);
    m_label->setGeometry(0, 0, std::max(0, w - valueW - 8), lineH);
    m_value->setGeometry(w - valueW, 0, valueW, lineH);
    const bool seg = segmentedAt(w);
    // Exactly one of the two forms is visible at a time; both hold the same choices and selection,
    // so crossing the limit during a resize loses nothing.
    m_segments->setVisible(seg);
    m_chipBox->setVisible(!seg);
    const int top = lineH + 8;
    if (seg) {
        const QSize hint = m_segments->sizeHint();
        // The bar keeps its natural width and is not stretched over a wide row; it is narrowed
        // only where the row is smaller than the hint.
        m_segments->setGeometry(0, top, std::min(w, hint.width()), hint.height());
    } else {
        m_chipBox->setGeometry(0, top, w, m_chipBox->layout()->heightForWidth(std::max(1, w)));
    }
}

} // namespace zidurez
