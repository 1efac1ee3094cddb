// The settings screen over a signed-in demo workspace: the dialog's layouts, sections and footer, the
// General section, Focus and the pace card, Data export and import, Trash and Statuses. Saves the
// screens' pictures for the gallery.

#include "../shell_rig.h"
#include "../window_pointer.h"
#include "state/controller_rig.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"
#include "app/editor/native/editor_flag.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/account/account_menu.h"
#include "app/presentation/settings/handedness_settings.h"
#include "app/presentation/settings/native_editor_settings.h"
#include "app/presentation/settings/settings_catalog.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/mv_menu.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/presentation/settings/trash_settings.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/governance/shared_config_drafts.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/ui_scale.h"
#include "support/gallery_output.h"

#include <QClipboard>
#include <QFile>
#include <QScrollArea>
#include <QGuiApplication>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-in demo workspace in a window that carries the design kit.
// The demo's repository whose shared-configuration writes take 200 ms of the fake clock, and can be
// refused: a test sees a write while it runs, and one that fails.
class HeldSettingsDemo final : public FixtureZidurezRepository {
public:
    // One clock serves both the base repository and the delay below, so advancing the rig's clock
    // moves both. It is held as a plain pointer and must outlive this object.
    explicit HeldSettingsDemo(Clock *clock) : FixtureZidurezRepository(clock), m_heldOn(clock) {}
    // A one-shot switch: the write that reaches the end of its delay takes it and resets it, so
    // the write after that goes through again.
    bool refuseNext = false;

    // The delay comes first, then the refusal, then the real save. A refused write never reaches
    // the base repository, so the stored configuration stays as it was. Because the switch is read
    // after the delay, setting it while a write is running refuses that very write.
    QCoro::Task<> saveSharedConfig(Json config) override
    {
        auto held = sleep(*m_heldOn, std::chrono::milliseconds(200));
        co_await std::move(held);
        // Reading and clearing happen in one step. With the switch set, two writes in a row give
        // one 503 and one success.
        if (std::exchange(refuseNext, false)) throw ZidurezException(QStringLiteral("Not now."), 503);
        auto save = FixtureZidurezRepository::saveSharedConfig(std::move(config));
        co_await std::move(save);
    }

private:
    // Not owned. In SettingsRig it points at the clock inside the shell.
    Clock *m_heldOn;
};

// Member order matters here: members are destroyed in reverse, so the window and its widgets go
// while the shell, with its context and clock, still exists. Each test builds a rig of its own, so
// settings changed in one test do not reach the next through the controller.
struct SettingsRig {
    ShellRig shell;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<HeldSettingsDemo> held;

    // The defaults give an English workspace in a window wide enough for the full layout. Tests
    // that look at a write in progress pass true for the last argument and get the delayed
    // repository, which stays reachable through held.
    explicit SettingsRig(QStringList languages = {QStringLiteral("en")}, QSize size = QSize(1100, 800),
                         bool heldWrites = false)
        : shell(std::move(languages))
    {
        // Has to exist before the demo is set up, since the repository is handed over there.
        // Without heldWrites the pointer stays null, so a test may use held only when it asked for
        // it.
        if (heldWrites) held = std::make_shared<HeldSettingsDemo>(&shell.clock);
        ZidurezController &controller = shell.demo(held);
        // The sign-in is run to its end before a window exists, so whatever is built later finds a
        // controller that is already signed in.
        shell.run(controller.login(QString(), QString()));
        window = std::make_unique<QWidget>();
        // The environment goes onto the window before it is shown and before children are added to
        // it.
        shell.context->environment().install(window.get());
        window->resize(size);
        window->show();
        shell.settle();
    }
    ZidurezController &controller() { return *shell.context->controller(); }

    // Opens the dialog without waiting for it to close; answers the screen.
    SettingsScreen *open(int section = 0, bool demo = true)
    {
        // The call is detached because waiting for it would mean waiting until the dialog closes,
        // and the test itself has to close it.
        detach(showSettingsScreen(window.get(), &controller(), demo, section, shell.context.get()));
        // The lookup comes after 400 ms of the fake clock, not at once. It gives null when the
        // window holds no screen, which is why tests check the answer or search again.
        shell.advance(std::chrono::milliseconds(400));
        return window->findChild<SettingsScreen *>();
    }
    // Gives the first descendant of the window with that object name and type, or null. It sees
    // only what hangs below the window; a card built on its own in a test has to be searched
    // through that card.
    template <typename T>
    T *find(const QString &name) { return window->findChild<T *>(name); }
    // Waits for the write to finish but drops its result, so a refused change does not stop the
    // test here. The footer and summary tests use that to produce an error on purpose.
    void write(Json changes) { shell.run(controller().updateSharedConfig(std::move(changes))); }
};

// Compact JSON text keeps the type visible: the number 9 becomes 9, while the text "9" would keep
// its quotes. Lists come out without spaces, as in ["tags","sprint"].
QString stringOf(const Json &value) { return QString::fromStdString(value.dump()); }

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Most tests build a SettingsRig, drive it through object names and the
// fake clock, and then compare the controller's state with what the widgets show. Object names and
// exact texts are therefore part of what is checked: renaming a widget or rewording a label means
// changing the tests too.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The clipboard belongs to the whole
    // process, so text copied by one test would otherwise still be there for the next.
    void init() { QGuiApplication::clipboard()->clear(); }

    // ---- screen ----------------------------------------------------------------------------------

    void layoutFollowsTheWindowWidth_data()
    {
        // The rows sit on both sides of the breakpoint: 699 is the widest compact window and 700
        // the narrowest one with the full layout.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        SettingsRig rig({QStringLiteral("en")}, QSize(width, 760));
        SettingsScreen *screen = rig.open();
        QVERIFY(screen);
        QCOMPARE(screen->compact(), compact);
        QCOMPARE(rig.find<QWidget>(QStringLiteral("settings-overline"))->isVisible(), !compact);
        // The section list is present in both layouts and only changes width: 80 in the compact
        // one, 208 in the full one.
        QCOMPARE(rig.find<QWidget>(QStringLiteral("settings-section-list"))->width(), compact ? 80 : 208);
        // The height follows the window in both layouts, 64 less than its 760, so 696. Only the
        // compact dialog is expected to span the window's full width.
        QCOMPARE(screen->height(), 760 - 64);
        if (compact) QCOMPARE(screen->width(), width);
    }

    // A control that fixed its width (the Reminders time zone, 220 wide) stands at the row's right
    // edge at that width, inside the row, whatever width its text would ask for.
    void rowControlOfFixedWidthStaysInside_data()
    {
        // One name far shorter and one far longer than 220 pixels would need, so neither a small
        // nor a large preferred size may move the control.
        QTest::addColumn<QString>("zone");
        QTest::newRow("short name") << "UTC";
        QTest::newRow("long name") << "America/Argentina/ComodRivadavia";
    }
    void rowControlOfFixedWidthStaysInside()
    {
        QFETCH(QString, zone);
        SettingsRig rig;
        auto *select = new MvSelect();
        select->setItems({MvMenuItem::of(zone, zone)});
        select->setValue(zone);
        // Expanding and a fixed width are set together on purpose: the row has to respect the
        // fixed 220 instead of stretching a control that says it can grow.
        select->setExpand(true);
        select->setFixedWidth(220);
        auto *row = new SettingsRow(QStringLiteral("Time zone"), std::nullopt, select, rig.window.get());
        // The row is placed by hand, outside any layout, so its height must be asked for at the
        // same width of 480 that it is given.
        row->setGeometry(0, 0, 480, row->heightForWidth(480));
        row->show();
        rig.shell.settle();
        // The left edge must be 480 - 220 = 260. The y and height are read from the control
        // itself, so this comparison pins only the horizontal place and width; the check below
        // covers the rest.
        QCOMPARE(select->geometry(), QRect(480 - 220, select->y(), 220, select->height()));
        QVERIFY(row->rect().contains(select->geometry()));
    }

    void frameOpensTheScreenAtTheCallersSection()
    {
        SettingsRig rig;
        // The frame is a child of the rig's window, so a dialog opened from it can be found
        // through the window and both are gone before the shell is.
        auto *frame = new WorkspaceFrame(rig.shell.context.get(), &rig.controller(), true, rig.window.get());
        frame->resize(rig.window->size());
        frame->show();
        rig.shell.settle();
        // Reviewing actions from the tabs has to lead straight to the sync section rather than to
        // General, which the account menu opens further down.
        frame->tabs().reviewActions();
        rig.shell.advance(std::chrono::milliseconds(400));
        SettingsScreen *screen = rig.window->findChild<SettingsScreen *>();
        QVERIFY(screen);
        QCOMPARE(screen->currentSection(), SettingsScreen::kSync);
        QVERIFY(screen->demo());
        rig.find<MvButton>(QStringLiteral("settings-done"))->activate();
        rig.shell.advance(std::chrono::milliseconds(400));
        // The screen must be destroyed, not merely hidden: findChild also finds hidden widgets. It
        // also makes sure that the screen found after the account menu is a new one.
        QVERIFY(!rig.window->findChild<SettingsScreen *>());
        // The account menu's "Settings".
        detach(frame->openAccountMenu());
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *settings = rig.find<AccountMenuRow>(QStringLiteral("account-menu-settings"));
        QVERIFY(settings);
        settings->activate();
        rig.shell.advance(std::chrono::milliseconds(400));
        // The section is read from the newly opened screen, so the sync section shown a moment ago
        // must not be remembered.
        QCOMPARE(rig.window->findChild<SettingsScreen *>()->currentSection(), SettingsScreen::kGeneral);
    }

    // The dialog belongs to the session it was opened in: when the session ends under it, it closes
    // instead of staying over the sign-in screen.
    void theScreenClosesWithTheSession()
    {
        SettingsRig rig;
        QVERIFY(rig.open(SettingsScreen::kGeneral));
        // The dialog is left open while the session ends; nothing in the test closes it.
        rig.shell.run(rig.controller().logout());
        QCOMPARE(rig.controller().phase(), ZidurezPhase::signedOut);
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(!rig.window->findChild<SettingsScreen *>());
    }

    void footerReportsSavingAndKeepsAFailureUntilTheNextWrite()
    {
        // Held writes are needed here. They keep a save running for 200 ms of the fake clock, long
        // enough to read the footer in between.
        SettingsRig rig({QStringLiteral("en")}, QSize(1100, 800), true);
        SettingsScreen *screen = rig.open();
        auto *footer = rig.find<SettingsText>(QStringLiteral("settings-footer"));
        QCOMPARE(footer->text(), QStringLiteral("Preferences apply as soon as you change them."));
        // While a write runs the footer says so.
        auto saving = rig.controller().updateSharedConfig(Json{{"defaultView", "calendar"}});
        // The clock has not moved since the write was started, so it is still waiting in the
        // repository's delay and the controller counts as saving.
        QVERIFY(rig.controller().settingsSaving());
        QCOMPARE(footer->text(), QStringLiteral("Saving preferences…"));
        QCOMPARE(footer->ink(), SettingsInk::faint);
        QVERIFY(rig.shell.run(std::move(saving)));
        // The accepted range for the threshold is 1 to 30, so 0 is refused as a preference and
        // leaves an error for the footer to show.
        rig.write(Json{{"urgencyDaysThreshold", 0}});
        QCOMPARE(footer->text(), QStringLiteral("Invalid preference."));
        QCOMPARE(footer->ink(), SettingsInk::danger);
        // Changing sections twice rebuilds what is shown above the footer. The failure has to
        // stay, because no new write has taken place.
        screen->selectSection(SettingsScreen::kTrash);
        screen->selectSection(SettingsScreen::kFocus);
        QCOMPARE(footer->text(), QStringLiteral("Invalid preference."));
        // A write that succeeds is what clears the failure, and with it the danger colour goes
        // back to faint.
        rig.write(Json{{"urgencyDaysThreshold", 3}});
        QCOMPARE(footer->text(), QStringLiteral("Preferences apply as soon as you change them."));
        QCOMPARE(footer->ink(), SettingsInk::faint);
    }

    void notificationKeepsTheSectionAndItsWidgets()
    {
        SettingsRig rig;
        SettingsScreen *screen = rig.open(SettingsScreen::kFocus);
        // A QPointer turns null when its object is destroyed. A plain pointer could hold a stale
        // address that a new widget happens to reuse, and the comparison below would then pass by
        // accident.
        QPointer<SettingsPanel> panel = screen->panel();
        QPointer<QWidget> row = rig.find<QWidget>(QStringLiteral("focus-field-status"));
        QVERIFY(row);
        // The write touches the very list this section displays, so the panel has to update its
        // rows in place. Rebuilding them would cost a user the focus and scroll position.
        rig.write(Json{{"focusCardHiddenFields", Json::array({"tags"})}});
        QCOMPARE(screen->panel(), panel.data());
        QCOMPARE(rig.find<QWidget>(QStringLiteral("focus-field-status")), row.data());
        // Tapping the section already shown writes nothing and keeps its panel and what is in it.
        rig.find<MvPressable>(QStringLiteral("settings-section-entry-%1").arg(SettingsScreen::kFocus))->activate();
        rig.shell.settle();
        // Activating the current entry must not start a write, and the panel and row compared next
        // must be the same objects as at the start.
        QVERIFY(!rig.controller().settingsSaving());
        QCOMPARE(screen->panel(), panel.data());
        QCOMPARE(rig.find<QWidget>(QStringLiteral("focus-field-status")), row.data());
        QCOMPARE(screen->currentSection(), SettingsScreen::kFocus);
    }

    // ---- General ---------------------------------------------------------------------------------

    void themeGridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Both breakpoints are tested from either side: two columns begin at 190 and three at 500.
        QTest::newRow("189") << 189 << 1;
        QTest::newRow("190") << 190 << 2;
        QTest::newRow("499") << 499 << 2;
        QTest::newRow("500") << 500 << 3;
    }
    void themeGridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The column count depends on the width alone, so no rig or window is needed.
        QCOMPARE(settingsThemeColumns(width), columns);
    }

    void generalShowsTheStoredChoices()
    {
        SettingsRig rig;
        rig.open();
        // Absent keys select the defaults.
        auto selected = [&](const char *name) {
            // A chip that is missing answers false instead of being dereferenced.
            auto *chip = rig.find<MvChip>(QString::fromLatin1(name));
            return chip && chip->isTinted();
        };
        QVERIFY(selected("settings-default-view-canvas"));
        QVERIFY(selected("settings-calendar-view-calendar"));
        QVERIFY(selected("settings-flow-layout-cards"));
        QVERIFY(!selected("settings-default-view-calendar"));
        // From here on a choice goes the whole way: the chip writes the configuration, and the
        // notification that follows selects the chip. The selection is read again after the stored
        // value, so both ends are checked.
        rig.find<MvChip>(QStringLiteral("settings-default-view-documents"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        // The inner quotes are part of the expected text, since the value is compared as JSON.
        QCOMPARE(stringOf(rig.controller().sharedConfig()["defaultView"]), QStringLiteral("\"documents\""));
        QVERIFY(selected("settings-default-view-documents"));
        rig.find<MvPressable>(QStringLiteral("settings-theme-light-cool"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        QCOMPARE(rig.controller().theme(), QStringLiteral("light-cool"));
    }

    void scaleRowsFollowTheirWidth()
    {
        // The row stands alone, without a window or a rig, so its width can be set to the pixel.
        SettingsScaleRow row(QStringLiteral("Text size"), {});
        QList<double> sizes(UiScale::textSizes.begin(), UiScale::textSizes.end());
        // The current size 1.0 is the third of the text sizes, hence index 2 below.
        row.setChoices(sizes, 1.0);
        // At 420 the choices are still one segmented control; one pixel less and they become
        // separate chips. The height is asked for again at each width.
        row.resize(420, row.heightForWidth(420));
        QVERIFY(row.segmented());
        QCOMPARE(row.segments()->selectedIndex(), 2);
        row.resize(419, row.heightForWidth(419));
        QVERIFY(!row.segmented());
        // An interface scale between two steps is shown as a chip of its own, selected.
        SettingsRig rig;
        // Set before the dialog opens, so the row is built with 1.05 as its current value.
        rig.shell.context->uiScale().setInterface(1.05);
        rig.open();
        auto *interface = rig.find<SettingsScaleRow>(QStringLiteral("settings-interface-size"));
        QVERIFY(!interface->segmented());
        QStringList labels;
        MvChip *current = nullptr;
        for (MvChip *chip : interface->chips()) {
            // The position is taken from the object names, which end in the percentage, while the
            // selection is taken from the tint. Comparing both below shows that the chip standing
            // at 105 is also the selected one.
            labels << chip->objectName();
            if (chip->isTinted()) current = chip;
        }
        const qsizetype at = labels.indexOf(QStringLiteral("settings-scale-105"));
        // A missing chip gives -1 and a first place gives 0. Both would make the lookup at the
        // place before it run outside the list, so the check has to come first.
        QVERIFY(at > 0);
        // The extra step is inserted by size rather than added at the end: 100, 105, 110.
        QCOMPARE(labels.at(at - 1), QStringLiteral("settings-scale-100"));
        QCOMPARE(labels.at(at + 1), QStringLiteral("settings-scale-110"));
        QCOMPARE(current, interface->chips().at(at));
        QCOMPARE(UiScale::label(1.05), QStringLiteral("105 %"));
    }

    void connectionSummary()
    {
        SettingsRig rig({QStringLiteral("en")}, QSize(1100, 800), true);
        ZidurezController &c = rig.controller();
        // The flag passed in picks the wording, not the controller's own mode: this rig is a demo
        // workspace, yet with false it is summarised as an active session.
        QCOMPARE(SettingsScreen::connectionSummary(c, true), QStringLiteral("Demo mode · sample data"));
        QCOMPARE(SettingsScreen::connectionSummary(c, false), QStringLiteral("Active session"));
        auto saving = c.updateSharedConfig(Json{{"defaultView", "archive"}});
        QVERIFY(c.settingsSaving());
        // In demo mode the text stays the same while a write runs; the saving note belongs to the
        // active session alone.
        QCOMPARE(SettingsScreen::connectionSummary(c, true), QStringLiteral("Demo mode · sample data"));
        QCOMPARE(SettingsScreen::connectionSummary(c, false), QStringLiteral("Active session · Syncing preferences…"));
        rig.shell.run(std::move(saving));
        // An unknown key is refused like a bad value, and the summary then carries the same
        // message that the footer shows.
        rig.write(Json{{"nope", true}});
        QCOMPARE(SettingsScreen::connectionSummary(c, false), QStringLiteral("Active session · Invalid preference."));
    }

    void nativeEditorBackToTheDefaultDeletesTheFile()
    {
        SettingsRig rig;
        // A flag of the test's own on the rig's preferences folder, with fixed package details
        // handed in. It is a different object from the context's editorFlag(), which the second
        // half of the test looks at.
        NativeEditorFlag flag(rig.shell.context->prefsFolder(),
                              [] { return NativeEditorFlag::PackageInfo{QStringLiteral("zidurez"), QStringLiteral("1.0.0")}; },
                              false);
        // The stored state is read before the card is built on top of the flag.
        rig.shell.run(flag.load());
        NativeEditorSettingsCard card(&flag);
        const QString path = rig.shell.dir.filePath(QStringLiteral("editor_flag.json"));
        card.choose(true);
        rig.shell.settle();
        QVERIFY(flag.enabled());
        QVERIFY(QFile::exists(path));
        card.choose(false);
        rig.shell.settle();
        QVERIFY(!flag.enabled());
        // There are three states: on, off and no choice made. Choosing the default clears the
        // choice instead of storing "off", so the file goes too and a later change of the default
        // would reach this user.
        QVERIFY(!flag.choice());
        QVERIFY(!QFile::exists(path));
        // The card shows itself after a long press on the left-handed card.
        SettingsScreen *screen = rig.open();
        auto *editor = rig.find<QWidget>(QStringLiteral("settings-native-editor"));
        const NativeEditorFlag &engineFlag = rig.shell.context->editorFlag();
        // A released build with no stored choice: the card waits to be revealed.
        QVERIFY(!engineFlag.devBuild());
        // Checked first because the card is expected to be hidden only under these two conditions
        // together: no development build and no stored choice.
        QVERIFY(!engineFlag.choice());
        QVERIFY(editor->isHidden());
        // The reveal is called directly; the long press that leads to it is not part of this test.
        screen->revealNativeEditor();
        QVERIFY(!editor->isHidden());
    }

    void automaticLanguageNamesOnlyTheFirstSystemLanguage()
    {
        // French comes first and English second. The note must still name Spanish, which shows
        // that the second system language is not consulted: an unsupported first language leads to
        // Spanish.
        SettingsRig rig({QStringLiteral("fr-FR"), QStringLiteral("en-US")});
        rig.open();
        auto *note = rig.find<SettingsText>(QStringLiteral("settings-language-note"));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("(Español)")));
        rig.find<MvChip>(QStringLiteral("settings-language-en"))->activate();
        rig.shell.settle();
        // The tap has to reach the stored preference and not just redraw the dialog.
        QCOMPARE(rig.shell.context->localePrefs()->language(), AppLanguage::english);
        // The open section is drawn again in the chosen language; its note stays hidden.
        auto *after = rig.window->findChild<SettingsText *>(QStringLiteral("settings-language-note"));
        // Two outcomes are accepted: the redrawn section has no note at all, or it has one that is
        // hidden.
        QVERIFY(!after || after->isHidden());
    }

    // The language is chosen in this dialog, and the whole dialog follows the choice at once: its
    // header, list, footer and the open section, with the theme tile's spoken state.
    void choosingALanguageRetranslatesTheOpenDialog()
    {
        SettingsRig rig;
        SettingsScreen *screen = rig.open();
        QCOMPARE(rig.find<SettingsText>(QStringLiteral("settings-title"))->text(), QStringLiteral("Settings"));
        rig.find<MvChip>(QStringLiteral("settings-language-es"))->activate();
        rig.shell.settle();
        QVERIFY(rig.shell.context->localization().isSpanish());
        // The same screen object must still be there, so the dialog is translated in place and not
        // closed and opened again. Widgets inside it may be new, which is why they are looked up
        // again by name after each change.
        QCOMPARE(rig.window->findChild<SettingsScreen *>(), screen);
        QCOMPARE(rig.find<SettingsText>(QStringLiteral("settings-title"))->text(), QStringLiteral("Configuración"));
        QCOMPARE(rig.find<SettingsText>(QStringLiteral("settings-overline"))->text(), QStringLiteral("PREFERENCIAS"));
        QCOMPARE(rig.find<MvButton>(QStringLiteral("settings-done"))->label(), QStringLiteral("Listo"));
        QCOMPARE(rig.find<SettingsText>(QStringLiteral("settings-footer"))->text(),
                 QStringLiteral("Las preferencias se aplican al cambiarlas."));
        bool appearance = false;
        // The section heading has no object name to go by, so the panel's texts are searched for
        // the Spanish word.
        for (SettingsText *text : screen->panel()->findChildren<SettingsText *>())
            appearance = appearance || text->text() == QLatin1String("Apariencia");
        QVERIFY(appearance);
        QString selected;
        // Only a selected theme tile is expected to have a spoken description. If several had one,
        // the last would win, and an empty result means that none was marked.
        for (QWidget *tile : screen->panel()->findChildren<QWidget *>())
            if (tile->objectName().startsWith(QLatin1String("settings-theme-")) && !tile->accessibleDescription().isEmpty())
                selected = tile->accessibleDescription();
        QCOMPARE(selected, QStringLiteral("seleccionado"));
        // Back to English the same way.
        rig.find<MvChip>(QStringLiteral("settings-language-en"))->activate();
        // A second change in the same open dialog shows that the first one did not leave it tied
        // to old widgets.
        rig.shell.settle();
        QCOMPARE(rig.find<SettingsText>(QStringLiteral("settings-title"))->text(), QStringLiteral("Settings"));
    }

    // ---- Focus and pace --------------------------------------------------------------------------

    void effectiveFieldOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("order");
        // The default order. It is also the order in which fields missing from a stored list are
        // appended.
        const QString all = QStringLiteral("status,urgency,tags,dueDate,assignee,timer,sprint,subtasks,notes");
        QTest::newRow("absent") << QString() << all;
        QTest::newRow("not a list") << QStringLiteral("\"notes\"") << all;
        // Worked through: the first "notes" is kept, its repeat dropped, "nope" is no known field,
        // and 4 and null are not texts, which leaves notes and status. The seven missing fields
        // then follow in default order, so a bad list never loses a field.
        QTest::newRow("repeats, unknown, non-texts")
            << QStringLiteral(R"(["notes","notes","nope",4,null,"status"])")
            << QStringLiteral("notes,status,urgency,tags,dueDate,assignee,timer,sprint,subtasks");
    }
    void effectiveFieldOrder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, order);
        // A null JSON value stands for a key that is not stored. An empty text cannot be parsed,
        // so it is turned into null here.
        const Json value = stored.isEmpty() ? Json() : Json::parse(stored.toStdString());
        QCOMPARE(FocusSettingsPanel::effectiveOrder(value).join(QLatin1Char(',')), order);
    }

    void focusMovesAndHidesFields()
    {
        SettingsRig rig;
        // The list is stored with a repeat and most fields missing. The panel shows it as notes,
        // status, urgency, tags, dueDate, assignee, timer, sprint, subtasks.
        rig.write(Json{{"focusCardFieldOrder", Json::array({"notes", "notes", "status"})},
                       {"focusCardHiddenFields", Json::array({"sprint"})}});
        rig.open(SettingsScreen::kFocus);
        // Notes is the first row and subtasks the last, so one cannot go up and the other cannot
        // go down.
        QVERIFY(!rig.find<MvIconButton>(QStringLiteral("focus-field-up-notes"))->isActive());
        QVERIFY(!rig.find<MvIconButton>(QStringLiteral("focus-field-down-subtasks"))->isActive());
        rig.find<MvIconButton>(QStringLiteral("focus-field-up-status"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        // A move stores the complete order shown on screen with the two rows swapped, so the
        // repeat is gone and the appended fields are now stored explicitly.
        QCOMPARE(stringOf(rig.controller().sharedConfig()["focusCardFieldOrder"]),
                 QStringLiteral(R"(["status","notes","urgency","tags","dueDate","assignee","timer","sprint","subtasks"])"));
        rig.find<MvSwitch>(QStringLiteral("focus-field-show-tags"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        // The hidden list is written in field order and not in the order of the taps: sprint was
        // hidden first, yet tags stands before it.
        QCOMPARE(stringOf(rig.controller().sharedConfig()["focusCardHiddenFields"]), QStringLiteral(R"(["tags","sprint"])"));
    }

    // Quick taps are computed from what this device last sent while that write still runs: against a
    // slow server, two steps from 7 send 8 then 9, and two list edits both survive.
    void quickTapsDoNotLoseAnEdit()
    {
        // This test uses the controller against a fake HTTP server instead of the demo repository,
        // because the bodies that are really sent are what it checks.
        ControllerRig rig;
        rig.signIn(QStringLiteral("u1"));
        FakeResponse slow = AccountServer::ok("{}");
        slow.headDelayMs = 150;
        // Writes of the configuration get the slow answer and everything else goes to the normal
        // account. The rig is captured by reference, so the handler must not be used after the rig
        // is gone; the slow response is a copy.
        rig.server.setDefaultHandler([&rig, slow](const RecordedRequest &r) {
            return r.method == "PUT" && r.path() == "/api/config" ? slow : rig.account.answer(r);
        });
        ZidurezController &controller = *rig.controller;
        // Both widgets share the controller, so their edits pass through the same pending values.
        // No window is needed, since their methods are called directly.
        PaceSettingsCard pace(&controller);
        FocusSettingsPanel panel(&controller);
        // The first step turns the default 7 into 8. The second runs before that write is answered
        // and must start from the pending 8; starting from the confirmed 7 would send 8 twice.
        pace.stepDays(1);
        pace.stepDays(1);
        // The second list must contain the first edit as well, because a write replaces the whole
        // list: sending ["notes"] alone would show tags again.
        panel.setShown(QStringLiteral("tags"), false);
        panel.setShown(QStringLiteral("notes"), false);
        // The first move swaps status and urgency. In the second, row 0 still shows status, which
        // by then stands second in the pending order, so it is status that moves on: urgency,
        // tags, status. The last body below has exactly this order.
        panel.move(0, 1);
        panel.move(0, 1); // the first row still shows "status" until the server answers
        QStringList bodies;
        auto puts = [&] {
            // The list is emptied on each call because the wait below polls this function. Without
            // that, every poll would add the same requests again.
            bodies.clear();
            for (const RecordedRequest &r : rig.server.requests())
                if (r.method == "PUT" && r.path() == "/api/config") bodies << QString::fromUtf8(r.body);
            return bodies.size();
        };
        // Six requests having arrived is not enough, as the last may still be unanswered. The
        // second condition waits until the controller has taken in the answers.
        QVERIFY(ControllerRig::waitUntil([&] { return puts() >= 6 && !controller.settingsSaving(); }));
        // One write per tap, neither merged nor repeated. The bodies are then read by position, so
        // they must also go out in the order of the taps.
        QCOMPARE(bodies.size(), 6);
        QCOMPARE(bodies.at(0), QStringLiteral(R"({"config":{"urgencyDaysThreshold":8}})"));
        QCOMPARE(bodies.at(1), QStringLiteral(R"({"config":{"urgencyDaysThreshold":9}})"));
        QCOMPARE(bodies.at(3), QStringLiteral(R"({"config":{"focusCardHiddenFields":["tags","notes"]}})"));
        QCOMPARE(bodies.at(5),
                 QStringLiteral(R"({"config":{"focusCardFieldOrder":["urgency","tags","status","dueDate","assignee","timer","sprint","subtasks","notes"]}})"));
        const Json &config = controller.sharedConfig();
        QCOMPARE(stringOf(config["urgencyDaysThreshold"]), QStringLiteral("9"));
        // A confirmed value must leave no pending one behind; otherwise the next step would be
        // computed from the old draft instead of the configuration.
        QVERIFY(!SharedConfigDrafts::of(controller).hasPending(QStringLiteral("urgencyDaysThreshold")));
    }

    void paceThreshold_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("days");
        QTest::newRow("1") << QStringLiteral("1") << 1;
        QTest::newRow("30") << QStringLiteral("30") << 30;
        // A whole number above the range is limited to it, so 45 becomes 30. A value of the wrong
        // kind is not converted: the text "10" and the fraction 7.5 both give the default 7.
        QTest::newRow("45") << QStringLiteral("45") << 30;
        QTest::newRow("text") << QStringLiteral("\"10\"") << 7;
        QTest::newRow("fraction") << QStringLiteral("7.5") << 7;
        QTest::newRow("absent") << QString() << 7;
    }
    void paceThreshold()
    {
        QFETCH(QString, stored);
        QFETCH(int, days);
        QCOMPARE(PaceSettingsCard::threshold(stored.isEmpty() ? Json() : Json::parse(stored.toStdString())), days);
    }

    void paceButtonsAndDayLabels()
    {
        SettingsRig rig;
        rig.write(Json{{"urgencyDaysThreshold", 1}});
        // The card stands outside the dialog, so its widgets are searched through the card and not
        // through the rig.
        PaceSettingsCard card(&rig.controller());
        // At the lowest value there is nothing to subtract, so the button is inactive; further
        // down the same holds for adding at 30.
        QVERIFY(!card.findChild<MvIconButton *>(QStringLiteral("settings-fewer-days"))->isActive());
        QCOMPARE(card.findChild<SettingsText *>(QStringLiteral("settings-urgency-days"))->text(), QStringLiteral("1 day"));
        rig.write(Json{{"urgencyDaysThreshold", 30}});
        // The card is told to read the configuration again before its button is checked.
        card.refresh();
        QVERIFY(!card.findChild<MvIconButton *>(QStringLiteral("settings-more-days"))->isActive());
        // The label function takes only a number and uses the language in force, which is why the
        // same call gives Spanish text after the language changes.
        QCOMPARE(PaceSettingsCard::daysLabel(2), QStringLiteral("2 days"));
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.settle();
        QCOMPARE(PaceSettingsCard::daysLabel(1), QStringLiteral("1 día"));
        QCOMPARE(PaceSettingsCard::daysLabel(2), QStringLiteral("2 días"));
        // The language is put back at the end. Labels are made without being told a language, so a
        // change left in place could show up in whatever runs next.
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::english);
        rig.shell.settle();
    }

    void countOwnAiNotesReloadsTheSummaryOnlyAfterASuccess()
    {
        // The delayed and refusable repository is what lets this test look at the summary before,
        // during and after a write.
        SettingsRig rig({QStringLiteral("en")}, QSize(1100, 800), true);
        ZidurezController &c = rig.controller();
        PaceSettingsCard card(&c);
        auto *toggle = card.findChild<MvSwitch *>(QStringLiteral("settings-count-own-ai-notes"));
        // Nothing stored: the switch shows what the notes sync does, which is to count them.
        QVERIFY(!c.sharedConfig().contains("countOwnAgentNotes"));
        QVERIFY(c.notesSync());
        // The switch is compared with the notes sync itself and then with true, so both the link
        // between them and the default are pinned.
        QCOMPARE(toggle->value(), c.notesSync()->countOwnAgentNotes());
        QVERIFY(toggle->value());
        // The summary has to be loaded first. Only then does "ready" staying true or turning false
        // say anything about the writes below.
        c.ensureLatestNotes();
        rig.shell.advance(std::chrono::milliseconds(100));
        QVERIFY(c.latestNotesReady());

        // A refused write leaves the summary as it was.
        rig.held->refuseNext = true;
        toggle->activate();
        // 210 ms carries the clock just past the 200 ms delay, to where the write is refused. The
        // key is still absent, so the refused value was not kept.
        rig.shell.advance(std::chrono::milliseconds(210));
        QVERIFY(!c.sharedConfig().contains("countOwnAgentNotes"));
        QVERIFY(c.latestNotesReady());
        // A pause as long as the one in which the summary is reloaded further down, so the second
        // attempt starts with nothing left over from the first.
        rig.shell.advance(std::chrono::milliseconds(600));

        // One that succeeds: nothing changes while it runs; once the server holds it, the summary is
        // stale at once and loaded again after its pause.
        toggle->activate();
        // At 150 ms the write is still inside its delay, so neither the configuration nor the
        // summary may have changed.
        rig.shell.advance(std::chrono::milliseconds(150));
        QVERIFY(c.latestNotesReady());
        // Now 150 + 60 = 210 ms have passed and the write is done. The summary has to be stale at
        // this point; checking later would find it already loaded again.
        rig.shell.advance(std::chrono::milliseconds(60));
        QCOMPARE(stringOf(c.sharedConfig()["countOwnAgentNotes"]), QStringLiteral("false"));
        QVERIFY(!c.latestNotesReady());
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(c.latestNotesReady());
        card.refresh();
        QVERIFY(!toggle->value());
        // The notes sync has to follow the stored value too, not just the switch.
        QVERIFY(!c.notesSync()->countOwnAgentNotes());
    }

    // ---- Data ------------------------------------------------------------------------------------

    void exportGivesTheNineLineText()
    {
        SettingsRig rig;
        // Signing out brings the exported values back to known defaults, so the text can be
        // compared as a whole without depending on the demo's data.
        rig.controller().logout(); // back to the controller's defaults
        rig.shell.settle();
        const QString golden = QStringLiteral("{\n"
                                              "  \"version\": 1,\n"
                                              "  \"theme\": \"dark\",\n"
                                              "  \"config\": {\n"
                                              "    \"defaultView\": \"canvas\",\n"
                                              "    \"defaultCalendarViewMode\": \"calendar\",\n"
                                              "    \"urgencyDaysThreshold\": 7\n"
                                              "  }\n"
                                              "}");
        // Compared character by character: the key order, the two-space indent and the missing
        // final newline are all part of the format.
        QCOMPARE(DataSettingsPanel::exportJson(rig.controller()), golden);
    }

    void importTable_data()
    {
        // Theme and threshold are the values expected after the import. The test starts from dark
        // and 7, so a refused row simply repeats these two.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("threshold");
        QTest::newRow("empty") << QString() << false << "dark" << "7";
        QTest::newRow("plain text") << "settings" << false << "dark" << "7";
        QTest::newRow("list") << "[1]" << false << "dark" << "7";
        QTest::newRow("number") << "7" << false << "dark" << "7";
        QTest::newRow("theme only") << R"({"theme":"light"})" << true << "light" << "7";
        QTest::newRow("config only") << R"({"config":{"urgencyDaysThreshold":14}})" << true << "dark" << "14";
        // An unknown theme is skipped when there are valid entries to apply. In the row below it
        // stands alone, nothing is left to apply, and the import counts as failed.
        QTest::newRow("unknown theme, valid entries") << R"({"theme":"sepia","config":{"urgencyDaysThreshold":3}})" << true << "dark" << "3";
        QTest::newRow("unknown theme alone") << R"({"theme":"sepia"})" << false << "dark" << "7";
        QTest::newRow("0") << R"({"config":{"urgencyDaysThreshold":0}})" << false << "dark" << "7";
        QTest::newRow("31") << R"({"config":{"urgencyDaysThreshold":31}})" << false << "dark" << "7";
        QTest::newRow("7.5") << R"({"config":{"urgencyDaysThreshold":7.5}})" << false << "dark" << "7";
        // Equal to 7 in value but written as a fraction, and therefore refused. The threshold has
        // to be a whole number in the text itself.
        QTest::newRow("7.0") << R"({"config":{"urgencyDaysThreshold":7.0}})" << false << "dark" << "7";
        QTest::newRow("\"7\"") << R"({"config":{"urgencyDaysThreshold":"7"}})" << false << "dark" << "7";
        QTest::newRow("1") << R"({"config":{"urgencyDaysThreshold":1}})" << true << "dark" << "1";
        QTest::newRow("30") << R"({"config":{"urgencyDaysThreshold":30}})" << true << "dark" << "30";
        QTest::newRow("hidden fields") << R"({"config":{"focusCardHiddenFields":["timer","notes"]}})" << true << "dark" << "7";
        // One unknown field refuses the whole list, although "timer" is valid. Reading the stored
        // field order is more lenient and just skips unknown names.
        QTest::newRow("unknown field") << R"({"config":{"focusCardHiddenFields":["timer","mood"]}})" << false << "dark" << "7";
        // A key that is not part of the format does not count as an entry, so a text holding
        // nothing else is a failure.
        QTest::newRow("unknown keys only") << R"({"config":{"workflowLayout":"list"}})" << false << "dark" << "7";
        // A broken entry beside a valid theme writes nothing at all.
        QTest::newRow("theme with a broken entry") << R"({"theme":"light","config":{"urgencyDaysThreshold":0}})" << false << "dark" << "7";
    }
    void importTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, applied);
        QFETCH(QString, theme);
        QFETCH(QString, threshold);
        SettingsRig rig;
        // The starting values are written explicitly, so that "nothing changed" can be told from
        // "never set" after a refused import.
        rig.shell.run(rig.controller().updateTheme(QStringLiteral("dark")));
        rig.write(Json{{"urgencyDaysThreshold", 7}});
        const std::optional<QString> result = rig.shell.run(DataSettingsPanel::importJson(&rig.controller(), text));
        // The result is the error message, so an empty one means success.
        QCOMPARE(!result.has_value(), applied);
        if (result) QCOMPARE(*result, DataSettingsPanel::importFailure());
        QCOMPARE(rig.controller().theme(), theme);
        QCOMPARE(stringOf(rig.controller().sharedConfig()["urgencyDaysThreshold"]), threshold);
        // Holds for every row: an unknown key must not slip into the configuration, whatever else
        // was in the text.
        QVERIFY(!rig.controller().sharedConfig().contains("workflowLayout"));
    }

    void copyAndPasteThroughTheClipboardAndTheDialog()
    {
        SettingsRig rig;
        rig.open(SettingsScreen::kData);
        rig.find<MvButton>(QStringLiteral("settings-export"))->activate();
        rig.shell.settle();
        const QString copied = QGuiApplication::clipboard()->text();
        // The start of the text is enough here, since the export test compares all of it.
        QVERIFY(copied.startsWith(QStringLiteral("{\n  \"version\": 1,")));
        rig.find<MvButton>(QStringLiteral("settings-import"))->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        auto *field = rig.find<MvTextField>(QStringLiteral("settings-import-field"));
        QVERIFY(field);
        // Not JSON at all, so the dialog must stay open with the message under the field, ready
        // for another try.
        field->setText(QStringLiteral("not json"));
        rig.find<MvButton>(QStringLiteral("settings-import-confirm"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        QCOMPARE(field->messageLabel()->text(), DataSettingsPanel::importFailure());
        // The message is on screen: the dialog grows with it instead of hiding it below its fold.
        auto *body = rig.find<QScrollArea>(QStringLiteral("mv-dialog-body"));
        QVERIFY(body);
        // The message's rectangle is converted into the coordinates of the scroll area's viewport.
        // If it lies completely inside, it can be read without scrolling.
        const QRect message(field->messageLabel()->mapTo(body->viewport(), QPoint(0, 0)), field->messageLabel()->size());
        QVERIFY2(body->viewport()->rect().contains(message),
                 qPrintable(QStringLiteral("message at %1,%2 %3x%4 in a body of height %5")
                                .arg(message.x()).arg(message.y()).arg(message.width()).arg(message.height())
                                .arg(body->viewport()->height())));
        // The second try uses the same field in the same dialog, so an earlier failure must not
        // block a valid text.
        field->setText(QStringLiteral(R"({"theme":"light-warm"})"));
        rig.find<MvButton>(QStringLiteral("settings-import-confirm"))->activate();
        rig.shell.advance(std::chrono::milliseconds(400));
        // A successful import removes the dialog by itself; the test does not close it.
        QVERIFY(!rig.find<QWidget>(QStringLiteral("settings-import-dialog")));
        QCOMPARE(rig.controller().theme(), QStringLiteral("light-warm"));
    }

    // ---- Trash -----------------------------------------------------------------------------------

    void trashListsTheControllersTrash()
    {
        SettingsRig rig;
        ZidurezController &c = rig.controller();
        // A copy and not a reference, because trashing the task changes the list it comes from
        // while its id is still needed afterwards.
        const TaskItem task = c.tasks().at(0);
        QVERIFY(rig.shell.run(c.trashTask(task)));
        rig.open(SettingsScreen::kTrash);
        rig.shell.advance(std::chrono::milliseconds(200));
        auto *panel = rig.window->findChild<TrashSettingsPanel *>();
        QVERIFY(panel);
        // The status line stands in for the rows, so there is none while the list has something to
        // show.
        QVERIFY(!panel->statusLine());
        QVERIFY(rig.find<QWidget>(QStringLiteral("trash-row-") + task.id()));
        // In the demo both actions are offered for every trashed task.
        QVERIFY(rig.find<MvButton>(QStringLiteral("trash-restore-") + task.id())->isButtonEnabled());
        QVERIFY(rig.find<MvButton>(QStringLiteral("trash-delete-") + task.id())->isButtonEnabled());
        // A dismissed confirmation keeps the task.
        rig.find<MvButton>(QStringLiteral("trash-delete-") + task.id())->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        // The confirmation is the last dialog route found under the window. Popping it closes it
        // without an answer, which must count as "no".
        rig.window->findChildren<MvDialogRoute *>().last()->pop();
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(c.trashedTasks().size(), qsizetype(1));
        rig.find<MvButton>(QStringLiteral("trash-restore-") + task.id())->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        QVERIFY(c.trashedTasks().empty());
        // With the last row restored, the same panel switches to its line for an empty trash; it
        // is not opened again.
        QCOMPARE(panel->statusLine(), std::optional<QString>(QStringLiteral("The trash is empty.")));
    }

    // ---- Statuses and the picker -----------------------------------------------------------------

    void hexFallbacks_data()
    {
        QTest::addColumn<QString>("text");
        // Says whether no colour is passed at all, which differs from passing an empty text. The
        // word "accent" in the last column stands for the fallback colour.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("color");
        QTest::newRow("absent") << QString() << true << "accent";
        QTest::newRow("upper") << "#7C3AED" << false << "#7c3aed";
        QTest::newRow("lower") << "#34d399" << false << "#34d399";
        // The leading # may be left out. A wrong number of digits or a character outside the
        // hexadecimal ones, as in the next rows, gives the accent instead of a guessed colour.
        QTest::newRow("no hash") << "60A5FA" << false << "#60a5fa";
        QTest::newRow("five digits") << "#7C3AE" << false << "accent";
        QTest::newRow("not hexadecimal") << "#7C3AZZ" << false << "accent";
    }
    void hexFallbacks()
    {
        QFETCH(QString, text);
        QFETCH(bool, absent);
        QFETCH(QString, color);
        // A colour that no row expects, so a fallback cannot be mistaken for a parsed value.
        const QColor accent(0x11, 0x22, 0x33);
        const QColor got = statusHex(absent ? std::nullopt : std::optional<QString>(text), accent);
        // QColor writes its name in lower case, which is why the upper-case row expects #7c3aed.
        QCOMPARE(got.name(), color == QLatin1String("accent") ? accent.name() : color);
        QCOMPARE(got.alpha(), 255);
    }

    void catalogueLabels()
    {
        SettingsRig rig;
        // Adding or removing an icon changes this number, and with it the counts in the icon
        // search and the picker tests. The loop below then demands a label for each new name.
        QCOMPARE(ZidurezIcon::names().size(), qsizetype(114));
        for (const QString &name : ZidurezIcon::names()) QVERIFY2(statusIconLabel(name).has_value(), qPrintable(name));
        QVERIFY(!statusIconLabel(QStringLiteral("unicorn")));
        QCOMPARE(statusSwatchLabel(QStringLiteral("#7C3AED")), QStringLiteral("Purple"));
        // The label lookup tells upper from lower case and falls back to Gray. The picker is
        // different: it rings the Purple swatch for the lower-case colour as well.
        QCOMPARE(statusSwatchLabel(QStringLiteral("#7c3aed")), QStringLiteral("Gray"));
        QCOMPARE(statusCategoryLabel(QStringLiteral("in_progress")), QStringLiteral("In progress"));
        // A category outside the known ones is labelled as completed.
        QCOMPARE(statusCategoryLabel(QStringLiteral("other")), QStringLiteral("Completed"));
    }

    void iconSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("found");
        // A count of -1 means that the number of matches is left open and only the named icon has
        // to be among them.
        QTest::addColumn<int>("count");
        // Blanks alone count as no query, so all the icons are listed.
        QTest::newRow("empty") << "en" << "  " << "zap" << 114;
        QTest::newRow("idea any case") << "en" << "IDEA" << "lightbulb" << -1;
        QTest::newRow("team in English") << "en" << "team" << "users" << -1;
        QTest::newRow("canceled in English") << "en" << "canceled" << "x-circle" << -1;
        QTest::newRow("arrow") << "en" << "arrow" << "arrow-up-to-line" << 8;
        QTest::newRow("nothing") << "en" << "qqqq" << "" << 0;
        QTest::newRow("tiempo in Spanish") << "es" << "tiempo" << "clock" << -1;
        QTest::newRow("equipo in Spanish") << "es" << "equipo" << "users" << -1;
        QTest::newRow("energía with its accent") << "es" << "energía" << "zap" << -1;
        // Accents make no difference: the query with one and the query without both find zap.
        QTest::newRow("energia without") << "es" << "energia" << "zap" << -1;
        // The English word also works in Spanish and gives the same 8 matches, so a translated
        // search adds words and does not replace the names.
        QTest::newRow("arrow in Spanish") << "es" << "arrow" << "arrow-left" << 8;
    }
    void iconSearch()
    {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QString, found);
        QFETCH(int, count);
        // The search takes no language argument. The rig is built for its language, which the
        // search then uses.
        SettingsRig rig({language});
        const QStringList matches = matchingStatusIcons(query);
        if (!found.isEmpty()) QVERIFY(matches.contains(found));
        if (count >= 0) QCOMPARE(matches.size(), qsizetype(count));
    }

    void pickerReportsChoices()
    {
        SettingsRig rig;
        QStringList reported;
        // The picker starts with a colour in lower case and an icon that does not exist, the two
        // cases that the checks after it look at.
        StatusAppearancePicker picker(QStringLiteral("#7c3aed"), QStringLiteral("unicorn"),
                                      [&](std::optional<QString> color, std::optional<QString> icon) {
                                          // Each report carries either a colour or an icon, never
                                          // both and never neither, so one list can hold them all
                                          // in order.
                                          QVERIFY(color.has_value() != icon.has_value());
                                          reported << color.value_or(icon.value_or(QString()));
                                      },
                                      {});
        QCOMPARE(picker.countText(), QStringLiteral("114 of 114 icons"));
        // The lower-case current colour still rings the Purple swatch; an unknown icon marks no tile.
        auto *purple = picker.findChild<MvPressable *>(QStringLiteral("status-swatch-7C3AED"));
        // More than the icon tiles alone, because the colour swatches are pressable as well.
        QVERIFY(picker.findChildren<MvPressable *>().size() > 114);
        QVERIFY(purple);
        picker.setSearch(QStringLiteral("qqqq"));
        QCOMPARE(picker.countText(), QStringLiteral("0 of 114 icons"));
        QVERIFY(!picker.findChild<QWidget *>(QStringLiteral("status-icon-none"))->isHidden());
        // The search is cleared before an icon is tapped, since the query before it matched
        // nothing.
        picker.setSearch(QString());
        // The swatch reports even though its colour is the current one, and it does so in the
        // catalogue's upper case.
        purple->activate();
        picker.findChild<MvPressable *>(QStringLiteral("status-icon-zap"))->activate();
        // Nothing is reported for this: with the # added it is the colour already set. The owner
        // has not called setCurrent() yet, so the swatch and the icon tapped above did not change
        // it.
        picker.submitHex(QStringLiteral("7C3AED"));
        picker.submitHex(QStringLiteral("#7C3AE"));
        // Five digits are no colour, so nothing is reported and the field goes back to the current
        // one.
        QCOMPARE(picker.hexField()->text(), QStringLiteral("#7c3aed"));
        picker.submitHex(QStringLiteral("  #a1b2c3 "));
        // Three reports for five actions: the swatch, the icon and the last text, which is
        // accepted once its surrounding blanks are removed.
        QCOMPARE(reported, QStringList({QStringLiteral("#7C3AED"), QStringLiteral("zap"), QStringLiteral("#a1b2c3")}));
        // A new colour from the owner replaces the field unless it already shows it.
        picker.setCurrent(QStringLiteral("#34D399"), QStringLiteral("zap"));
        QCOMPARE(picker.hexField()->text(), QStringLiteral("#34D399"));
    }

    void statusesSectionCreatesOnce()
    {
        SettingsRig rig;
        rig.open(SettingsScreen::kStatuses);
        auto *panel = rig.window->findChild<StatusesSettingsPanel *>();
        QVERIFY(panel);
        panel->selectCategory(QStringLiteral("completed"));
        // Counted before adding, so the test does not depend on how many completed statuses the
        // demo brings along.
        const qsizetype before = panel->inCategory(QStringLiteral("completed")).size();
        auto *add = rig.find<MvButton>(QStringLiteral("status-add"));
        auto *name = rig.find<MvTextField>(QStringLiteral("status-new-name"));
        // A name made of blanks counts as empty and keeps the button disabled.
        name->lineEdit()->setText(QStringLiteral("   "));
        QVERIFY(!add->isButtonEnabled());
        name->lineEdit()->setText(QStringLiteral("Shipped"));
        QVERIFY(add->isButtonEnabled());
        panel->selectCategory(QStringLiteral("in_progress"));
        // The colour proposed for a new status follows the category, while the name typed so far
        // is kept.
        QCOMPARE(panel->newColor(), QStringLiteral("#60A5FA"));
        QCOMPARE(name->text(), QStringLiteral("Shipped"));
        panel->selectCategory(QStringLiteral("completed"));
        // Enter twice quickly: one status.
        QTest::keyClick(name->editor(), Qt::Key_Return);
        // The second Enter arrives before the clock has moved, while the first request may still
        // be open. It must not create a second status.
        QTest::keyClick(name->editor(), Qt::Key_Return);
        rig.shell.advance(std::chrono::milliseconds(200));
        QCOMPARE(panel->inCategory(QStringLiteral("completed")).size(), before + 1);
        // After a success the form starts over: no name, the default icon, and the colour that
        // goes with the completed category.
        QCOMPARE(name->text(), QString());
        QCOMPARE(panel->newIcon(), QStringLiteral("circle"));
        QCOMPARE(panel->newColor(), QStringLiteral("#34D399"));
        QVERIFY(rig.find<SettingsCard>(QStringLiteral("status-list")));
    }

    void statusRowsRenameMoveAndKeepTypedText()
    {
        SettingsRig rig;
        ZidurezController &c = rig.controller();
        for (const char *n : {"Review", "Waiting", "Ready"}) {
            rig.shell.advance(std::chrono::milliseconds(5)); // the demo names a status by the time
            QVERIFY(rig.shell.run(c.createCustomStatus(QStringLiteral("pending"), QStringLiteral("#7C3AED"), QStringLiteral("eye"),
                                                       QString::fromLatin1(n))));
        }
        rig.open(SettingsScreen::kStatuses);
        auto *panel = rig.window->findChild<StatusesSettingsPanel *>();
        const QStringList all = panel->shownIds();
        // The ends of the list are taken from all the shown rows, including any the demo brings
        // along, and not from the three made here.
        QVERIFY(!rig.find<MvIconButton>(QStringLiteral("status-up-") + all.first())->isActive());
        QVERIFY(!rig.find<MvIconButton>(QStringLiteral("status-down-") + all.last())->isActive());
        const QStringList ids = all.mid(all.size() - 3); // the three made here come last
        rig.find<MvIconButton>(QStringLiteral("status-down-") + ids.first())->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        // With the three called A, B and C, moving A down gives B, A, C. Only the tail is
        // compared, as the rows before it are not touched.
        QCOMPARE(panel->shownIds().mid(all.size() - 3), QStringList({ids.at(1), ids.at(0), ids.at(2)}));
        // A cleared name goes back; a padded equal name sends nothing.
        auto *field = rig.find<MvTextField>(QStringLiteral("status-name-") + ids.at(0));
        field->lineEdit()->setText(QString());
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Return);
        // The field shows the stored name again, because a status cannot be left without one.
        QCOMPARE(field->text(), QStringLiteral("Review"));
        field->lineEdit()->setText(QStringLiteral(" Review "));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QVERIFY(!c.settingsError());
        // Typed text and focus survive a notification.
        field->lineEdit()->setText(QStringLiteral("Review pending"));
        field->editor()->setFocus();
        rig.shell.settle();
        rig.write(Json{{"defaultView", "calendar"}});
        // Finding the same field object shows that the row was kept. A rebuilt row would have lost
        // both the typed text and the focus.
        QCOMPARE(rig.find<MvTextField>(QStringLiteral("status-name-") + ids.at(0)), field);
        QCOMPARE(field->text(), QStringLiteral("Review pending"));
        QVERIFY(field->hasFieldFocus());
        // The appearance picker opens under its row and survives the notification too.
        rig.find<MvIconButton>(QStringLiteral("status-appearance-") + ids.at(2))->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(panel->openPicker(), std::optional<QString>(ids.at(2)));
        // Held in a QPointer so that the check after the icon tap notices if the picker was
        // destroyed by the change it had just caused.
        QPointer<StatusAppearancePicker> picker = rig.window->findChild<StatusAppearancePicker *>();
        QVERIFY(picker);
        picker->findChild<MvPressable *>(QStringLiteral("status-icon-zap"))->activate();
        rig.shell.advance(std::chrono::milliseconds(100));
        QVERIFY(picker);
        // The third status is still the last one, since the earlier move only swapped the first
        // two, so the back of the list is the one whose picker was open.
        QCOMPARE(*c.ownStatuses().back().icon(), QStringLiteral("zap"));
    }

    // A status is dragged by its handle: the row rises and follows the pointer over the rows it
    // passes, and where it is let go is its new place.
    void statusRowIsDraggedByItsHandle()
    {
        SettingsRig rig;
        ZidurezController &c = rig.controller();
        for (const char *n : {"Review", "Waiting", "Ready"}) {
            rig.shell.advance(std::chrono::milliseconds(5));
            QVERIFY(rig.shell.run(c.createCustomStatus(QStringLiteral("pending"), QStringLiteral("#7C3AED"), QStringLiteral("eye"),
                                                       QString::fromLatin1(n))));
        }
        rig.open(SettingsScreen::kStatuses);
        auto *panel = rig.window->findChild<StatusesSettingsPanel *>();
        const QStringList all = panel->shownIds();
        const QStringList ids = all.mid(all.size() - 3);
        auto *row = rig.find<QWidget>(QStringLiteral("status-row-") + ids.at(0));
        auto *next = rig.find<QWidget>(QStringLiteral("status-row-") + ids.at(1));
        auto *handle = rig.find<QWidget>(QStringLiteral("status-handle-") + ids.at(0));
        QVERIFY(row && next && handle);
        WindowPointer pointer(rig.shell, *rig.window);
        // Taken before the press, as the reference for how far the row has moved.
        const QPoint rest = pointer.at(row, QPoint(0, 0));
        const QPoint grip = pointer.centre(handle);
        pointer.press(grip);
        // Past the middle of the next row.
        const int down = pointer.centre(next).y() - pointer.centre(row).y() + next->height() / 4;
        // The distance is from one row's centre to the next one's plus a quarter of a row. With
        // rows 40 high and 48 apart that would be 48 + 10 = 58, clearly past the middle of the
        // neighbour and short of the row after it.
        pointer.moveTo(grip + QPoint(0, down), 12);
        // While it is held, the row moves by exactly the pointer's distance and does not snap to a
        // place in the list.
        QCOMPARE(pointer.at(row, QPoint(0, 0)).y(), rest.y() + down);
        pointer.release();
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(panel->shownIds().mid(all.size() - 3), QStringList({ids.at(1), ids.at(0), ids.at(2)}));
        // The stored order and the picture must agree: the row also has to stand below its
        // neighbour on screen after the release.
        QVERIFY(pointer.at(row, QPoint(0, 0)).y() > pointer.at(next, QPoint(0, 0)).y());
    }

    void emptyCategoryTexts()
    {
        SettingsRig rig({QStringLiteral("es")});
        rig.open(SettingsScreen::kStatuses);
        auto *panel = rig.window->findChild<StatusesSettingsPanel *>();
        panel->selectCategory(QStringLiteral("completed"));
        // Remembered before a status is added, because the checks for an empty category make sense
        // only if the demo has none there.
        const bool empty = panel->inCategory(QStringLiteral("completed")).empty();
        if (empty) QVERIFY(!rig.find<QWidget>(QStringLiteral("status-empty"))->isHidden());
        // Only the start of the label is compared; what follows the dot is left open.
        QVERIFY(rig.find<MvSegmentedBase>(QStringLiteral("status-categories"))->segmentAt(0)->label().startsWith(QStringLiteral("Pendiente · ")));
        // The category of finished work is named in the plural, as a stage holding several statuses.
        QVERIFY(rig.find<MvSegmentedBase>(QStringLiteral("status-categories"))->segmentAt(2)->label().startsWith(QStringLiteral("Completados · ")));
        QCOMPARE(rig.find<SettingsCard>(QStringLiteral("status-list"))->findChildren<SettingsText *>().at(0)->text(), QStringLiteral("Completados"));
        QVERIFY(rig.shell.run(rig.controller().createCustomStatus(QStringLiteral("completed"), QStringLiteral("#34D399"),
                                                                  QStringLiteral("check"), QStringLiteral("Hecho"))));
        // With exactly one status the count uses the singular, "1 estado". It is the second text
        // in the card, after the category's name.
        if (empty) QVERIFY(rig.find<SettingsCard>(QStringLiteral("status-list"))->findChildren<SettingsText *>().at(1)->text() == QStringLiteral("1 estado"));
    }

    // ---- gallery ---------------------------------------------------------------------------------

    void gallery_data() { addGalleryRows(); }
    // Runs once per gallery row, with a theme and a language. It checks nothing itself and
    // produces pictures of each section filled with sample content.
    void gallery()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        SettingsRig rig({language}, QSize(1100, 820));
        // The palette colours the widgets and the controller's theme marks the selected tile. Both
        // are set before the dialog opens, so the pictures agree with each other.
        rig.shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        rig.shell.run(rig.controller().updateTheme(theme));
        ZidurezController &c = rig.controller();
        for (const auto &[name, color, icon] : {std::tuple{"Review", "#A78BFA", "eye"}, std::tuple{"Waiting", "#F59E0B", "clock"},
                                                std::tuple{"Blocked by client", "#EF4444", "user-x"}}) {
            // The clock has to move between two statuses, because the demo names them by the time
            // and equal times would give equal names.
            rig.shell.advance(std::chrono::milliseconds(5));
            rig.shell.run(c.createCustomStatus(QStringLiteral("pending"), QString::fromLatin1(color), QString::fromLatin1(icon),
                                               QString::fromLatin1(name)));
        }
        // One task in the trash, so its section is pictured with a row instead of the line for an
        // empty trash.
        rig.shell.run(c.trashTask(c.tasks().at(0)));
        SettingsScreen *screen = rig.open();
        const QList<std::pair<int, QString>> pages = {{SettingsScreen::kGeneral, QStringLiteral("general")},
                                                      {SettingsScreen::kFocus, QStringLiteral("focus")},
                                                      {SettingsScreen::kStatuses, QStringLiteral("statuses")},
                                                      {SettingsScreen::kTrash, QStringLiteral("trash")},
                                                      {SettingsScreen::kData, QStringLiteral("data")}};
        for (const auto &[section, name] : pages) {
            screen->selectSection(section);
            rig.shell.advance(std::chrono::milliseconds(400));
            if (section == SettingsScreen::kStatuses) {
                auto *panel = rig.window->findChild<StatusesSettingsPanel *>();
                // Opens the picker of the first status, so that the picture of this section shows
                // it too.
                panel->togglePicker(panel->shownIds().at(0));
                rig.shell.advance(std::chrono::milliseconds(400));
            }
            saveToGallery(rig.window.get(), QStringLiteral("settings-%1-%2-%3").arg(name, theme, language));
        }
        // 640 is below the 700 at which the full layout begins, so the open dialog switches to the
        // compact one. General is selected again because the loop ended on the data section.
        rig.window->resize(640, 760);
        screen->selectSection(SettingsScreen::kGeneral);
        rig.shell.advance(std::chrono::milliseconds(400));
        saveToGallery(rig.window.get(), QStringLiteral("settings-compact-%1-%2").arg(theme, language));
    }
};

// Supplies main() with the application object that widgets and the clipboard need. The moc file
// included after it is required because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
