/*
 * Draws the settings card for linking a Google Calendar account and keeps it in step with a
 * GoogleCalendarController. The constructor builds the widgets once; after that, refresh() reads
 * the controller's state and decides which of them show, what they say and which buttons react.
 * Control comes back to refresh() through the controller's changed signal and through showEvent().
 * Presses go the other way, as detached coroutines on the controller, so the card holds no
 * connection state of its own. Calendar checkboxes are the exception to the fixed widgets:
 * refreshCalendars() makes them again when the list of calendars differs from the one last built.
 */
#include "app/presentation/calendar/google_calendar_settings.h"

#include "app/core/detach.h"
#include "app/l10n/formatting.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/calendar/google_calendar.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"
#include "engine/app_lifecycle.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Gives the free functions, the lambdas and the card one tr() with a shared translation context.
// The struct's name is that context, so renaming it detaches the texts from their existing
// translations.
struct GoogleCalendarSettingsTexts {
    Q_DECLARE_TR_FUNCTIONS(GoogleCalendarSettingsTexts)
};

constexpr MvGlyph kGcalInAppGlyph{0xE063};
constexpr MvGlyph kGcalWebGlyph{0xE0B9};
constexpr MvGlyph kGcalSyncGlyph{0xE144};
constexpr QRgb kGcalCalendarFallback = 0xFF0E7490;

SettingsText *gcalStatusLine(const QString &text, SettingsInk ink, QWidget *parent) {
    return new SettingsText(text, MvText::small(QColor()), ink, 0, parent);
}

// The button starts without a label. Those with a fixed text get it in the constructor, while
// connect and sync get theirs in refresh(), because the wording depends on what is running.
MvButton *gcalCardButton(const QString &key, MvButtonVariant variant, std::optional<MvGlyph> icon, QWidget *parent) {
    auto *button = new MvButton(QString(), parent);
    if (!key.isEmpty()) button->setObjectName(key);
    button->setVariant(variant);
    button->setSize(MvButtonSize::md);
    button->setIcon(icon);
    return button;
}

// The label of one calendar's checkbox: its colour, its name and, for the account's own, "Primary".
QWidget *gcalCalendarLabel(const GoogleCalendarEntry &entry) {
    // Made without a parent, since the checkbox it belongs to receives it through setLabel(); a
    // caller that doesn't hand it on has to delete it.
    auto *label = new QWidget();
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new MvColorDot(hexColor(entry.backgroundColor, QColor::fromRgba(kGcalCalendarFallback)), 10, label),
                   0, Qt::AlignVCenter);
    // A calendar without a name is listed as "Calendar", so its checkbox never stands beside an
    // empty text.
    auto *name = new SettingsText(entry.summary.isEmpty() ? GoogleCalendarSettingsTexts::tr("Calendar") : entry.summary,
                                  MvText::body(QColor()), SettingsInk::text, 1, label);
    name->setObjectName(QStringLiteral("gcal-calendar-name"));
    row->addWidget(name, 1);
    if (entry.primary) {
        auto *chip = new MvChip(GoogleCalendarSettingsTexts::tr("Primary"), label);
        chip->setTone(MvTone::violet);
        chip->setDense(true);
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    return label;
}

// Joins everything the checkbox label displays, so two equal keys mean the existing box can stay.
// The separator keeps neighbouring fields apart: id "a" with name "bc" differs from id "ab" with
// name "c". A missing colour is written as its own control character and so differs from an empty
// one. Whether the calendar is selected is left out on purpose of the key, as ticking a box must
// not rebuild the list.
QString gcalCalendarShapeKey(const GoogleCalendarEntry &entry) {
    return entry.id + u'\x1f' + entry.summary + u'\x1f' + entry.backgroundColor.value_or(QStringLiteral("\x1e")) +
           (entry.primary ? u'1' : u'0');
}

} // namespace

// A dash stands for no sync so far. The instant is converted to local time before both the date
// and the time are formatted, so the two can't fall on different days. Spanish joins them with a
// space, other languages with a comma and a space.
QString googleLastSyncLabel(const std::optional<DateTime> &at, Language language) {
    if (!at) return QStringLiteral("—");
    const DateTime local = at->toLocal();
    const QString separator = language == Language::spanish ? QStringLiteral(" ") : QStringLiteral(", ");
    return formatShortDate(local, language, true) + separator + formatTime(local, language);
}

// Everything is created here, including parts that start out irrelevant, so refresh() can use the
// member pointers without null checks. A new widget that refresh() touches must therefore be
// created before the setController() call at the end.
GoogleCalendarSettingsCard::GoogleCalendarSettingsCard(GoogleCalendarController *controller, QWidget *parent)
    : SettingsCard(GoogleCalendarSettingsTexts::tr("External calendar"),
                   GoogleCalendarSettingsTexts::tr("Events and due dates for the tasks assigned to you, in Google Calendar."), parent) {
    setObjectName(QStringLiteral("gcal-card"));
    m_status = gcalStatusLine(QString(), SettingsInk::secondary, this);
    m_status->setObjectName(QStringLiteral("gcal-status"));
    addChild(m_status);

    m_chip = new MvChip(QString());
    m_connection = new SettingsRow(QString(), std::nullopt, m_chip, this);
    m_connection->setObjectName(QStringLiteral("gcal-connection"));
    addChild(m_connection);
    m_lastSyncTime = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 1);
    m_lastSyncTime->setObjectName(QStringLiteral("gcal-last-sync"));
    m_lastSync = new SettingsRow(GoogleCalendarSettingsTexts::tr("Last sync"), std::nullopt, m_lastSyncTime, this);
    addChild(m_lastSync);
    m_exportNote = gcalStatusLine(GoogleCalendarSettingsTexts::tr("Only tasks assigned to you are exported. Google events appear only in your personal calendar."),
                              SettingsInk::secondary, this);
    addChild(m_exportNote);

    m_calendarsBlock = new QWidget(this);
    m_calendarsBlock->setObjectName(QStringLiteral("gcal-calendars"));
    auto *calendars = settingsColumn(m_calendarsBlock, 8);
    calendars->addWidget(new SettingsText(GoogleCalendarSettingsTexts::tr("Google calendars shown in Zidurez"), MvText::label(QColor()),
                                          SettingsInk::text, 1, m_calendarsBlock));
    m_noCalendars = gcalStatusLine(GoogleCalendarSettingsTexts::tr("No calendars available."), SettingsInk::secondary, m_calendarsBlock);
    calendars->addWidget(m_noCalendars);
    // The checkboxes have a container and column of their own, apart from the heading and the "No
    // calendars" line, so that rebuilding them leaves those two in place.
    m_calendarList = new QWidget(m_calendarsBlock);
    settingsColumn(m_calendarList, 6);
    calendars->addWidget(m_calendarList);
    addChild(m_calendarsBlock);

    m_syncProblem = gcalStatusLine(GoogleCalendarSettingsTexts::tr("The last sync had a problem. Try again or check the connection."),
                               SettingsInk::warning, this);
    m_syncProblem->setObjectName(QStringLiteral("gcal-sync-problem"));
    addChild(m_syncProblem);
    m_conflicts = gcalStatusLine(QString(), SettingsInk::warning, this);
    m_conflicts->setObjectName(QStringLiteral("gcal-conflicts"));
    addChild(m_conflicts);
    m_error = gcalStatusLine(QString(), SettingsInk::danger, this);
    m_error->setObjectName(QStringLiteral("gcal-error"));
    addChild(m_error);
    m_notice = gcalStatusLine(QString(), SettingsInk::secondary, this);
    m_notice->setObjectName(QStringLiteral("gcal-notice"));
    addChild(m_notice);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("gcal-buttons"));
    auto *wrap = new MvWrapLayout(m_buttons, 8, 8);
    wrap->setContentsMargins(0, 4, 0, 4);
    m_connect = gcalCardButton(QStringLiteral("gcal-connect"), MvButtonVariant::primary, std::nullopt, m_buttons);
    m_cancel = gcalCardButton(QStringLiteral("gcal-cancel"), MvButtonVariant::ghost, std::nullopt, m_buttons);
    m_cancel->setLabel(GoogleCalendarSettingsTexts::tr("Cancel"));
    m_save = gcalCardButton(QStringLiteral("gcal-save"), MvButtonVariant::secondary, std::nullopt, m_buttons);
    m_save->setLabel(GoogleCalendarSettingsTexts::tr("Save selection"));
    m_sync = gcalCardButton(QStringLiteral("gcal-sync"), MvButtonVariant::secondary, kGcalSyncGlyph, m_buttons);
    m_disconnect = gcalCardButton(QStringLiteral("gcal-disconnect"), MvButtonVariant::dangerSoft, std::nullopt, m_buttons);
    m_disconnect->setLabel(GoogleCalendarSettingsTexts::tr("Disconnect"));
    m_refresh = gcalCardButton(QStringLiteral("gcal-refresh"), MvButtonVariant::ghost, kGcalSyncGlyph, m_buttons);
    m_refresh->setLabel(GoogleCalendarSettingsTexts::tr("Refresh"));
    for (MvButton *b : {m_connect, m_cancel, m_save, m_sync, m_disconnect, m_refresh}) wrap->addWidget(b);
    addChild(m_buttons);

    auto *closing = new SettingsText(GoogleCalendarSettingsTexts::tr("By connecting you authorize access to your account and calendar list to export your tasks and show events from the calendars you select (title, time, location and description). External events are personal and read-only."),
                                     MvText::small(QColor()), SettingsInk::faint, 0, this);
    closing->setObjectName(QStringLiteral("gcal-closing"));
    addChild(closing);

    setController(controller);
    // With a null controller setController() returns at once, because the member is already null,
    // so the signed-out state has to be drawn here. A real controller has been drawn by
    // setController() itself.
    if (!controller) refresh();
}

// Cuts the signal before the members go, rather than leaving it to the QObject base destructor, so
// that changed can't reach refresh() on a half-destroyed card. The pointer is null when the
// controller died first.
GoogleCalendarSettingsCard::~GoogleCalendarSettingsCard() {
    if (m_controller) QObject::disconnect(m_controller, nullptr, this, nullptr);
}

GoogleCalendarController *GoogleCalendarSettingsCard::controller() const { return m_controller.data(); }

// Setting the same controller again does nothing, so it neither connects twice nor loads twice.
// The previous controller is disconnected before the pointer is replaced, as it can't be reached
// afterwards.
void GoogleCalendarSettingsCard::setController(GoogleCalendarController *controller) {
    if (controller == m_controller.data()) return;
    if (m_controller) QObject::disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        // Connected before load() starts, so that a change announced during the load is not
        // missed; the refresh() in between draws what the controller already knows.
        QObject::connect(m_controller, &GoogleCalendarController::changed, this, &GoogleCalendarSettingsCard::refresh);
        refresh();
        detach(m_controller->load());
    }
}

// The card may be built before it hangs in its window, so the engine lookup and the
// language-dependent texts get another chance at every show.
void GoogleCalendarSettingsCard::showEvent(QShowEvent *event) {
    SettingsCard::showEvent(event);
    watchLifecycle();
    refresh();
}

// The flag is set only once an engine is found: a failed lookup is tried again at the next show,
// and a successful one is never connected twice. The app context's engine takes precedence over
// the one found from the widget.
void GoogleCalendarSettingsCard::watchLifecycle() {
    if (m_watchingLifecycle) return;
    AppContext *app = AppContext::of(this);
    zengine::Engine *engine = app && app->engine() ? app->engine() : zengine::Engine::of(this);
    if (!engine) return;
    m_watchingLifecycle = true;
    QObject::connect(engine, &zengine::Engine::lifecycleStateChanged, this, &GoogleCalendarSettingsCard::lifecycleChanged);
}

void GoogleCalendarSettingsCard::lifecycleChanged(zengine::AppLifecycleState state) {
    if (state == zengine::AppLifecycleState::Resumed && m_controller) detach(m_controller->onResumed());
}

Language GoogleCalendarSettingsCard::language() const { return pageLanguageOf(this); }

// Asks for visibility relative to the card, so the answer holds even while the card itself is not
// on screen. A hidden status line keeps its old text, which is why the text alone would not do.
QString GoogleCalendarSettingsCard::statusText() const { return m_status->isVisibleTo(this) ? m_status->text() : QString(); }

// The card or its controller can disappear while the dialog is open. After the wait, everything
// therefore goes through the guarded pointer, and the coroutine ends quietly if either is gone or
// the user declined.
QCoro::Task<> GoogleCalendarSettingsCard::confirmDisconnect() {
    QPointer<GoogleCalendarSettingsCard> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    auto asked = showMvConfirm(this, [] {
        return MvConfirmTexts{GoogleCalendarSettingsTexts::tr("Disconnect Google Calendar"),
                              GoogleCalendarSettingsTexts::tr("Sync will stop. Events already created in Google Calendar won't be deleted."),
                              GoogleCalendarSettingsTexts::tr("Disconnect")};
    }, options);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !self || !self->m_controller) co_return;
    auto done = self->m_controller->disconnect();
    co_await std::move(done);
}

// Computes the whole display from the controller's present state, so it can be called at any time
// and repeatedly.
void GoogleCalendarSettingsCard::refresh() {
    GoogleCalendarController *c = m_controller;
    const std::optional<GoogleCalendarStatus> status = c ? c->status() : std::nullopt;
    // `busy` is true for any running action and blocks the others; `action` tells which one it is,
    // for the button that shows progress.
    const bool busy = c && c->busyAction().has_value();
    const QString action = c ? c->busyAction().value_or(QString()) : QString();
    const bool configured = status && status->configured;
    // `connected` implies `configured`, which implies that a status exists; the blocks below rely
    // on this when they dereference `status`.
    const bool connected = configured && status->connected;

    // A. The status block: the first rule that applies.
    std::optional<QString> line;
    SettingsInk lineInk = SettingsInk::secondary;
    // The order matters: the null check comes first because the next rules call the controller.
    // Loading and failure count only while no status is known, so reloading with an earlier status
    // keeps that status on display. A configured server matches no rule and hides the line.
    if (!c) line = GoogleCalendarSettingsTexts::tr("Available when you sign in with your account.");
    else if (c->loading() && !status) line = GoogleCalendarSettingsTexts::tr("Checking…");
    else if (c->loadFailed() && !status) {
        line = GoogleCalendarSettingsTexts::tr("Couldn't check Google Calendar.");
        lineInk = SettingsInk::danger;
    } else if (!status) line = GoogleCalendarSettingsTexts::tr("No information.");
    else if (!status->configured) line = GoogleCalendarSettingsTexts::tr("Google Calendar is not set up on this server.");
    m_status->setVisible(line.has_value());
    if (line) {
        m_status->setInk(lineInk);
        m_status->setTextIfChanged(*line);
    }

    m_connection->setVisible(configured);
    if (configured) {
        m_connection->setLabel(connected ? GoogleCalendarSettingsTexts::tr("Connected") : GoogleCalendarSettingsTexts::tr("Not connected"));
        m_connection->setDescription(connected ? status->email.value_or(GoogleCalendarSettingsTexts::tr("Google account"))
                                               : GoogleCalendarSettingsTexts::tr("Connect your account to see your events and sync the tasks assigned to you."));
        // The chip's "Not connected" has a separate translation context, so it can be worded
        // differently from the row label with the same English text.
        m_chip->setLabel(connected ? GoogleCalendarSettingsTexts::tr("Active") : QCoreApplication::translate("GoogleCalendarSettingsChip", "Not connected"));
        m_chip->setTone(connected ? MvTone::success : MvTone::neutral);
    }
    m_lastSync->setVisible(connected);
    m_exportNote->setVisible(connected);
    m_calendarsBlock->setVisible(connected);
    if (connected) {
        m_lastSync->setDescription(status->syncing ? std::optional<QString>(GoogleCalendarSettingsTexts::tr("Syncing now…")) : std::nullopt);
        m_lastSyncTime->setTextIfChanged(googleLastSyncLabel(status->lastSyncedAt, language()));
        refreshCalendars();
    }
    // Only the presence of the status error matters here; the line keeps its fixed wording, and
    // messages from the controller go to the error line below.
    m_syncProblem->setVisible(configured && status->error.has_value());
    const qsizetype conflicts = configured ? status->conflicts.size() : 0;
    m_conflicts->setVisible(conflicts > 0);
    // One conflict has its own sentence; for 3, the number replaces %1 and gives "3 tasks have…".
    if (conflicts > 0)
        m_conflicts->setTextIfChanged(conflicts == 1 ? GoogleCalendarSettingsTexts::tr("1 task has a simultaneous schedule change. Review it on the web.")
                                                     : GoogleCalendarSettingsTexts::tr("%1 tasks have a simultaneous schedule change. Review them on the web.").arg(conflicts));

    // B. The controller's messages.
    const std::optional<QString> error = c ? c->error() : std::nullopt;
    const std::optional<QString> notice = c ? c->notice() : std::nullopt;
    m_error->setVisible(error.has_value());
    if (error) m_error->setTextIfChanged(*error);
    m_notice->setVisible(notice.has_value());
    if (notice) m_notice->setTextIfChanged(*notice);

    // C. The buttons.
    QPointer<GoogleCalendarSettingsCard> self(this);
    using Action = std::function<void()>;
    // Wraps a controller call as a button handler. The card and controller are looked up at the
    // press, not now, so a handler that outlives either does nothing.
    const auto act = [self](auto call) -> Action {
        return [self, call] {
            if (self && self->m_controller) detach(call(*self->m_controller));
        };
    };
    const bool connectShown = c && configured && !connected;
    m_connect->setVisible(connectShown);
    if (connectShown) {
        const bool inApp = c->connectsInApp();
        m_connect->setLabel(action == u"connect" ? GoogleCalendarSettingsTexts::tr("Connecting…")
                            : inApp             ? GoogleCalendarSettingsTexts::tr("Connect Google Calendar")
                                                : GoogleCalendarSettingsTexts::tr("Connect on the web"));
        m_connect->setIcon(inApp ? kGcalInAppGlyph : kGcalWebGlyph);
        m_connect->setBusy(action == u"connect");
        // While any action runs, the button gets an empty handler, so a second action can't be
        // started from it.
        m_connect->setOnPressed(busy ? Action() : act([](GoogleCalendarController &g) { return g.connect(); }));
    }
    m_cancel->setVisible(connectShown && action == u"connect");
    // Not held back by `busy`, since the running connect is itself the busy action and cancelling
    // must work during it.
    m_cancel->setOnPressed(act([](GoogleCalendarController &g) { return g.cancelConnect(); }));
    const bool connectedButtons = c && connected;
    m_save->setVisible(connectedButtons);
    m_sync->setVisible(connectedButtons);
    m_disconnect->setVisible(connectedButtons);
    if (connectedButtons) {
        m_save->setBusy(action == u"preferences");
        // Saving needs both an idle controller and a selection that differs from the saved one.
        m_save->setOnPressed(!busy && c->selectionChanged() ? act([](GoogleCalendarController &g) { return g.saveCalendars(); })
                                                            : Action());
        m_sync->setLabel(action == u"sync" || status->syncing ? GoogleCalendarSettingsTexts::tr("Syncing now…") : GoogleCalendarSettingsTexts::tr("Sync now"));
        m_sync->setOnPressed(busy ? Action() : act([](GoogleCalendarController &g) { return g.sync(); }));
        m_disconnect->setBusy(action == u"disconnect");
        // Goes through the card's own coroutine instead of act(), because the user has to confirm
        // first; the controller is checked there, after the dialog.
        m_disconnect->setOnPressed(busy ? Action() : Action([self] {
            if (self) detach(self->confirmDisconnect());
        }));
    }
    m_refresh->setVisible(c != nullptr);
    if (c) {
        m_refresh->setBusy(c->loading());
        // A load in progress is tracked apart from the busy action, so both have to be ruled out.
        m_refresh->setOnPressed(c->loading() || busy ? Action()
                                                     : act([](GoogleCalendarController &g) { return g.load(); }));
    }
    m_buttons->setVisible(c != nullptr);
    updateGeometry();
}

void GoogleCalendarSettingsCard::refreshCalendars() {
    GoogleCalendarController *c = m_controller;
    if (!c) return;
    const QList<GoogleCalendarEntry> &entries = c->calendars();
    m_noCalendars->setVisible(entries.isEmpty());
    m_calendarList->setVisible(!entries.isEmpty());
    QStringList keys;
    for (const GoogleCalendarEntry &entry : entries) keys.append(gcalCalendarShapeKey(entry));
    // The cast is unchecked and relies on the column that settingsColumn() put on this widget in
    // the constructor; a different layout type there would break it.
    auto *column = static_cast<QVBoxLayout *>(m_calendarList->layout());
    // The keys are compared in order, so a reordered list also counts as a change. With equal keys
    // the boxes stay and only their value and handler are updated below.
    if (keys != m_calendarKeys) {
        // The calendars themselves changed: their boxes are made again, in the controller's order.
        for (const QPointer<MvCheckbox> &box : std::as_const(m_checkboxes))
            if (box) {
                column->removeWidget(box);
                box->hide();
                // Deletion waits for the event loop, so a box whose own handler led to this
                // rebuild is not destroyed while that handler is still running. Removing and
                // hiding it first keeps it from showing beside its replacement.
                box->deleteLater();
            }
        m_checkboxes.clear();
        for (const GoogleCalendarEntry &entry : entries) {
            auto *box = new MvCheckbox(false, m_calendarList);
            box->setObjectName(QStringLiteral("gcal-calendar-") + entry.id);
            box->setLabel(gcalCalendarLabel(entry));
            column->addWidget(box);
            m_checkboxes.insert(entry.id, box);
        }
        m_calendarKeys = keys;
    }
    const bool busy = c->busyAction().has_value();
    QPointer<GoogleCalendarSettingsCard> self(this);
    for (const GoogleCalendarEntry &entry : entries) {
        MvCheckbox *box = m_checkboxes.value(entry.id);
        if (!box) continue;
        // The controller's selection decides the tick, so each refresh brings a box back in line
        // with it.
        box->setValue(c->selection().contains(entry.id));
        // Copied for the handler, which lives longer than this loop's reference into the
        // controller's list.
        const QString id = entry.id;
        // During an action the boxes lose their handler, so the selection can't be changed from
        // here while it is being saved, for example.
        if (busy) box->setOnChanged(nullptr);
        else
            box->setOnChanged([self, id](bool chosen) {
                if (self && self->m_controller) self->m_controller->toggleCalendar(id, chosen);
            });
    }
}

} // namespace zidurez
