/*
 * Builds the reminders panel and the AI alert card shown beneath it. The panel loads the
 * preferences as JSON on its first show, keeps edits in that local copy and sends the whole object
 * back when the user saves. Its state lives in a few members (loading, saving, preferences,
 * message), and rebuild turns them into what the widgets show, so a change to them must be
 * followed by a rebuild. The AI card works apart from this: it writes each flip straight to its
 * own preferences object and asks for notification permission when switched on.
 */
#include "app/presentation/settings/reminders_settings.h"

#include "app/core/detach.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/platform/ai_signal_notifications.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/signals/ai_signal_alerts.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// The time zones offered to everyone, in menu order. The list is built on the first call and
// shared afterwards.
const QStringList &reminderFixedZones() {
    static const QStringList zones = {
        QStringLiteral("America/Bogota"),   QStringLiteral("America/Mexico_City"),
        QStringLiteral("America/Lima"),     QStringLiteral("America/Santiago"),
        QStringLiteral("America/Argentina/Buenos_Aires"), QStringLiteral("America/New_York"),
        QStringLiteral("Europe/Madrid"),    QStringLiteral("UTC"),
    };
    return zones;
}

// Reads a string field without trusting the shape of the JSON: a value that is no object, a
// missing key and a field of another type such as null or a number all give none. An empty string
// is returned as it is, so callers that mind must check for it.
std::optional<QString> reminderTextAt(const Json &map, const char *key) {
    if (!map.is_object()) return std::nullopt;
    auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return toQString(it->get<std::string>());
}

// A whole number of at most a few digits, or none.
std::optional<int> reminderWholeNumber(const QString &text) {
    // toInt also refuses trailing letters and values too large for an int, so "8x" gives none,
    // while "-3" passes and is left to the caller to bring into range.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Asks the desktop to let the application show notifications; whatever it answers is not reported.
QCoro::Task<> reminderAskNotificationPermission(std::shared_ptr<LocalAiSignalNotifications> notifications) {
    // The task is started detached, so no caller is there to handle an exception; it ends here.
    try {
        auto run = notifications->requestPermission();
        co_await std::move(run);
    } catch (...) {
    }
}

} // namespace

// ---- AI alert card --------------------------------------------------------------------------------

AiSignalSettingsCard::AiSignalSettingsCard(AiSignalPrefs *prefs, QWidget *parent)
    : SettingsCard(QCoreApplication::translate("RemindersSettings", "AI alerts"), QCoreApplication::translate("RemindersSettings", "A notification on this device when an AI needs you or is waiting for your reply."), parent) {
    setObjectName(QStringLiteral("ai-alerts-card"));
    m_switch = new MvSwitch(true);
    m_switch->setObjectName(QStringLiteral("ai-alerts-switch"));
    m_switch->setSemanticsLabel(QCoreApplication::translate("RemindersSettings", "Notify AI alerts"));
    QPointer<AiSignalSettingsCard> self(this);
    m_switch->setOnChanged([self](bool value) { if (self) self->setNotify(value); });
    addChild(new SettingsRow(QCoreApplication::translate("RemindersSettings", "AI alerts"), QCoreApplication::translate("RemindersSettings", "Only new alerts, once each."), m_switch, this));
    // Kept as a callable so that setNotify can run it without knowing how permission is asked.
    m_permission = [self] { if (self) self->requestPermission(); };
    attach(prefs);
}

// Moves the card to another preferences object. The old one is disconnected first, so the card
// follows a single source, and a repeated call with the same object returns early instead of
// connecting the signal twice.
void AiSignalSettingsCard::attach(AiSignalPrefs *prefs) {
    if (m_prefs == prefs) return;
    if (m_prefs) disconnect(m_prefs, nullptr, this, nullptr);
    m_prefs = prefs;
    if (m_prefs) connect(m_prefs, &AiSignalPrefs::changed, this, &AiSignalSettingsCard::refresh);
    refresh();
}

void AiSignalSettingsCard::showEvent(QShowEvent *event) {
    SettingsCard::showEvent(event);
    // A card built without preferences looks them up in the context when it is shown; one that
    // already has them keeps them.
    if (!m_prefs)
        if (AppContext *context = AppContext::of(this)) attach(&context->aiSignalPrefs());
}

// With no preferences attached the switch shows on, the same state it is built with.
void AiSignalSettingsCard::refresh() { m_switch->setValue(m_prefs ? m_prefs->notify() : true); }

void AiSignalSettingsCard::setNotify(bool value) {
    if (m_prefs) m_prefs->setNotify(value);
    // Reads the value back, so the switch shows what the preferences hold rather than what was
    // clicked.
    refresh();
    if (value && m_permission) m_permission();
}

void AiSignalSettingsCard::requestPermission() {
    AppContext *context = AppContext::of(this);
    if (!context) return;
    // Shared ownership lets the detached task hold the object until the request ends, after this
    // method has returned.
    auto notifications = std::make_shared<LocalAiSignalNotifications>(context->notifications().get());
    detach(reminderAskNotificationPermission(notifications));
}

// ---- reminders ------------------------------------------------------------------------------------

QString RemindersSettingsPanel::zoneLabel(const QString &id) {
    // The default zone has a handwritten label; others show their id with spaces for underscores,
    // so "America/Mexico_City" reads "America/Mexico City".
    if (id == QLatin1String(kDefaultZone)) return QStringLiteral("Colombia · Bogotá (UTC\u2212" "5)");
    QString label = id;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Puts a stored zone that is not in the fixed list first, so the select can always show the
// current value. "Asia/Tokyo" gives nine entries with itself on top, "Europe/Madrid" just the
// eight fixed ones.
QList<QPair<QString, QString>> RemindersSettingsPanel::zoneChoices(const QString &stored) {
    QList<QPair<QString, QString>> out;
    if (!reminderFixedZones().contains(stored)) out << qMakePair(stored, zoneLabel(stored));
    for (const QString &zone : reminderFixedZones()) out << qMakePair(zone, zoneLabel(zone));
    return out;
}

// Turns the stored "hour:minute" text into a valid start for the picker. No text, or text without
// exactly two parts such as "08:30:00", gives 8:00. A part that is no number falls back alone:
// "ab:30" gives 8:30. Out of range parts are clamped, so "25:75" gives 23:59.
QTime RemindersSettingsPanel::pickerStart(const std::optional<QString> &stored) {
    if (!stored) return QTime(8, 0);
    const QStringList parts = stored->split(QLatin1Char(':'));
    if (parts.size() != 2) return QTime(8, 0);
    const int hour = reminderWholeNumber(parts[0]).value_or(8);
    const int minute = reminderWholeNumber(parts[1]).value_or(0);
    // A stored time outside the day is brought inside it rather than refused.
    return QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
}

// Pads both parts to two digits, so 7:05 becomes "07:05", a form pickerStart can read back.
QString RemindersSettingsPanel::timeText(const QTime &time) {
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

RemindersSettingsPanel::RemindersSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    setObjectName(QStringLiteral("settings-reminders"));
    if (controller) {
        m_repository = controller->sharedRepository();
        // A raw pointer obtained from the repository, which is why load and save hold the
        // repository while they use it. It stays null without a controller or repository, and load
        // then asks the user to sign in.
        m_client = m_repository ? m_repository->apiClient() : nullptr;
    }
    QPointer<RemindersSettingsPanel> self(this);
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("RemindersSettings", "Reminders"), QCoreApplication::translate("RemindersSettings", "Due dates, email and notifications at your pace."), this));

    m_spinner = new SettingsSpinner(22, this);
    m_spinner->setObjectName(QStringLiteral("reminders-loading"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_status = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 1, this);
    m_status->setObjectName(QStringLiteral("reminders-status"));
    column->addWidget(m_status);

    m_editor = new QWidget(this);
    auto *editor = settingsColumn(m_editor);
    auto *day = new SettingsCard(QCoreApplication::translate("RemindersSettings", "Your day, on time"),
                                 QCoreApplication::translate("RemindersSettings", "A daily summary of due dates at the time you choose. Push and local alerts are turned on from Zidurez web."),
                                 m_editor);
    m_email = new MvSwitch(false);
    m_email->setObjectName(QStringLiteral("reminders-email"));
    m_email->setSemanticsLabel(QCoreApplication::translate("RemindersSettings", "Email reminders"));
    auto *emailBlock = new QWidget(day);
    auto *emailColumn = settingsColumn(emailBlock, 4);
    emailColumn->addWidget(new SettingsRow(QCoreApplication::translate("RemindersSettings", "Email"), QCoreApplication::translate("RemindersSettings", "Sent to your verified email, even if you don't open the app."), m_email, emailBlock));
    m_emailWarning = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::warning, 0, emailBlock);
    m_emailWarning->setObjectName(QStringLiteral("reminders-email-warning"));
    m_emailWarning->setContentsMargins(0, 0, 0, 8);
    emailColumn->addWidget(m_emailWarning);
    day->addChild(emailBlock);
    editor->addWidget(day);

    auto *when = new SettingsCard(QCoreApplication::translate("RemindersSettings", "What time should we notify you?"),
                                  QCoreApplication::translate("RemindersSettings", "On the day it is due. Notifications use this time zone on all your devices."), m_editor);
    m_time = new MvButton(QString());
    m_time->setObjectName(QStringLiteral("reminders-time"));
    m_time->setVariant(MvButtonVariant::secondary);
    m_time->setSize(MvButtonSize::md);
    when->addChild(new SettingsRow(QCoreApplication::translate("RemindersSettings", "Time"), std::nullopt, m_time, when));
    m_zone = new MvSelect();
    m_zone->setObjectName(QStringLiteral("reminders-zone"));
    m_zone->setExpand(true);
    m_zone->setFixedWidth(220);
    when->addChild(new SettingsRow(QCoreApplication::translate("RemindersSettings", "Time zone"), std::nullopt, m_zone, when));
    editor->addWidget(when);

    m_save = new MvButton(QCoreApplication::translate("RemindersSettings", "Save reminders"), m_editor);
    m_save->setObjectName(QStringLiteral("reminders-save"));
    m_save->setSize(MvButtonSize::md);
    editor->addWidget(m_save, 0, Qt::AlignLeft);
    m_saveMessage = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 0, m_editor);
    m_saveMessage->setObjectName(QStringLiteral("reminders-message"));
    editor->addWidget(m_saveMessage);
    column->addWidget(m_editor);

    // The preferences may be null here; the card then looks for them when it is shown.
    m_aiCard = new AiSignalSettingsCard(controller ? aiSignalPrefs(*controller) : nullptr, this);
    column->addWidget(m_aiCard);
    column->addStretch(1);
    rebuild();
}

RemindersSettingsPanel::~RemindersSettingsPanel() = default;

void RemindersSettingsPanel::showEvent(QShowEvent *event) {
    SettingsPanel::showEvent(event);
    // Loads once per panel. Hiding and showing it again must not fetch anew, since the reply would
    // replace edits not yet saved.
    if (m_loadAsked) return;
    m_loadAsked = true;
    detach(load());
}

QString RemindersSettingsPanel::storedTime() const {
    const std::optional<QString> time = m_prefs ? reminderTextAt(*m_prefs, "time") : std::nullopt;
    // An empty stored time counts as none and gives the default.
    return time && !time->isEmpty() ? *time : QString::fromLatin1(kDefaultTime);
}

QString RemindersSettingsPanel::storedZone() const {
    const std::optional<QString> zone = m_prefs ? reminderTextAt(*m_prefs, "timeZone") : std::nullopt;
    return zone ? *zone : QString::fromLatin1(kDefaultZone);
}

// Brings every widget in line with the current state. The spinner, the status line and the editor
// exclude one another: loading shows the first, a load without preferences the second, loaded
// preferences the third.
void RemindersSettingsPanel::rebuild() {
    QPointer<RemindersSettingsPanel> self(this);
    m_spinner->setVisible(m_loading);
    const bool loaded = !m_loading && m_prefs.has_value();
    m_status->setVisible(!m_loading && !loaded);
    m_status->setTextIfChanged(m_message.value_or(QString()));
    m_editor->setVisible(loaded);
    // The rest reads the preferences, which exist only from here on.
    if (!loaded) return;
    const Json &prefs = *m_prefs;
    auto email = prefs.find("email");
    // A missing or non-boolean field shows as off.
    m_email->setValue(email != prefs.end() && email->is_boolean() && email->get<bool>());
    // The three controls wait with the button while a save runs: the server's reply replaces the
    // preferences, and an edit made meanwhile would be lost without a word.
    m_email->setOnChanged(m_saving ? std::function<void(bool)>()
                                   : std::function<void(bool)>([self](bool value) { if (self) self->set(QStringLiteral("email"), value); }));
    // A service that is not set up outranks an unverified address, because verifying would not
    // help until the service works.
    std::optional<QString> warning;
    if (!m_emailReady) warning = QCoreApplication::translate("RemindersSettings", "The email service needs to be set up by the administrator.");
    else if (!m_emailVerified) warning = QCoreApplication::translate("RemindersSettings", "Verify your email to receive reminders.");
    m_emailWarning->setVisible(warning.has_value());
    m_emailWarning->setTextIfChanged(warning.value_or(QString()));
    m_time->setLabel(storedTime());
    m_time->setOnPressed(m_saving ? std::function<void()>() : std::function<void()>([self] { if (self) detach(self->pickTime()); }));
    // The same zone feeds the choices and the selected value, which guarantees that the selection
    // is among the items.
    const QString zone = storedZone();
    QList<MvMenuItem> items;
    for (const auto &[id, label] : zoneChoices(zone)) items << MvMenuItem::of(id, label);
    m_zone->setItems(items);
    m_zone->setValue(zone);
    m_zone->setEnabledField(!m_saving);
    m_zone->setOnChanged(m_saving ? std::function<void(const QVariant &)>()
                                  : std::function<void(const QVariant &)>([self](const QVariant &value) {
                                        if (self) self->set(QStringLiteral("timeZone"), toStdString(value.toString()));
                                    }));
    m_save->setLabel(m_saving ? QCoreApplication::translate("RemindersSettings", "Saving…") : QCoreApplication::translate("RemindersSettings", "Save reminders"));
    m_save->setBusy(m_saving);
    m_save->setOnPressed(m_saving ? std::function<void()>() : std::function<void()>([self] { if (self) detach(self->save()); }));
    // The message member is shared with the status line above; once the editor is visible it
    // carries the outcome of a save.
    m_saveMessage->setVisible(m_message.has_value());
    m_saveMessage->setTextIfChanged(m_message.value_or(QString()));
    m_saveMessage->setAccessibleName(m_message.value_or(QString()));
}

// Fetches the preferences and the two email flags. Results are gathered in locals during the
// request and moved into members only after the panel is known to still exist.
QCoro::Task<> RemindersSettingsPanel::load() {
    QPointer<RemindersSettingsPanel> self(this);
    if (!m_client) {
        m_loading = false;
        m_prefs.reset();
        m_message = QCoreApplication::translate("RemindersSettings", "Sign in with your account to set up reminders.");
        rebuild();
        co_return;
    }
    // Holds the repository across the await, even if the panel is destroyed meanwhile, because the
    // client is only a raw pointer taken from it.
    std::shared_ptr<ZidurezRepository> keep = m_repository;
    ZidurezApiClient *client = m_client;
    std::optional<Json> prefs;
    bool ready = true;
    bool verified = true;
    try {
        auto run = client->request(QStringLiteral("GET"), QStringLiteral("/api/reminders"));
        const Json reply = co_await std::move(run);
        if (reply.is_object()) {
            auto p = reply.find("preferences");
            // An object without "preferences" counts as loaded with nothing chosen, so the
            // defaults show. A "preferences" field that is not an object leaves the local empty
            // and ends as a failed load.
            if (p == reply.end()) prefs = Json::object();
            else if (p->is_object()) prefs = *p;
            auto r = reply.find("emailReady");
            // Only an explicit false raises the warning; a missing or non-boolean flag counts as
            // ready, and likewise as verified below.
            ready = !(r != reply.end() && r->is_boolean() && !r->get<bool>());
            auto v = reply.find("emailVerified");
            verified = !(v != reply.end() && v->is_boolean() && !v->get<bool>());
        }
    } catch (...) {
        prefs.reset();
    }
    // The panel may have been deleted during the await, so no member may be touched before this
    // check.
    if (!self) co_return;
    m_loading = false;
    if (prefs) {
        m_prefs = std::move(prefs);
        m_emailReady = ready;
        m_emailVerified = verified;
    } else {
        m_prefs.reset();
        m_message = QCoreApplication::translate("RemindersSettings", "Connect to load and save your reminders.");
    }
    rebuild();
}

// Changes one field of the local copy and redraws; nothing is sent until save. The other fields
// stay as loaded, including those this panel does not show, so saving returns them unchanged.
// Calls before a load or during a save are ignored.
void RemindersSettingsPanel::set(const QString &key, Json value) {
    if (!m_prefs || m_saving) return;
    Json copy = *m_prefs;
    copy[toStdString(key)] = std::move(value);
    m_prefs = std::move(copy);
    rebuild();
}

QCoro::Task<> RemindersSettingsPanel::pickTime() {
    if (!m_prefs || m_saving) co_return;
    QPointer<RemindersSettingsPanel> self(this);
    // Takes the raw field rather than storedTime, leaving pickerStart to handle a missing or
    // malformed value.
    const QTime start = pickerStart(reminderTextAt(*m_prefs, "time"));
    auto ask = showMvTimePicker(this, start, [] { return QCoreApplication::translate("RemindersSettings", "Notification time"); });
    const std::optional<QTime> chosen = co_await std::move(ask);
    // Stops if the panel is gone or no time was picked. The call to set then checks for a running
    // save again, as the state may have changed while the picker was open.
    if (!self || !chosen) co_return;
    set(QStringLiteral("time"), toStdString(timeText(*chosen)));
}

// Sends the whole preferences object and adopts the server's reply. It does nothing without a
// client or loaded preferences, or while another save runs.
QCoro::Task<> RemindersSettingsPanel::save() {
    if (!m_client || !m_prefs || m_saving) co_return;
    QPointer<RemindersSettingsPanel> self(this);
    std::shared_ptr<ZidurezRepository> keep = m_repository;
    ZidurezApiClient *client = m_client;
    // Set before the rebuild, which then removes the handlers and marks the button busy, and
    // before the await, so a second call returns at once.
    m_saving = true;
    m_message.reset();
    rebuild();
    const Json sent = *m_prefs;
    std::optional<QString> failure;
    Json reply;
    try {
        auto run = client->request(QStringLiteral("PUT"), QStringLiteral("/api/reminders"), sent);
        reply = co_await std::move(run);
    } catch (const ZidurezException &e) {
        // The API's own message is shown as it is; other exceptions get a general text.
        failure = e.message();
    } catch (...) {
        failure = QCoreApplication::translate("RemindersSettings", "Couldn't save.");
    }
    if (!self) co_return;
    // Cleared before the final rebuild, which puts the handlers back whether the save worked or
    // failed. After a failure the edits remain in place for another try.
    m_saving = false;
    if (failure) {
        m_message = failure;
    } else {
        // Must come before the message, which quotes the time and zone now held, for example
        // "08:30 (America/Lima)". A reply that is no object leaves the sent values in place.
        if (reply.is_object()) m_prefs = reply;
        m_message = QCoreApplication::translate("RemindersSettings", "Saved. Daily summary at %1 (%2).").arg(storedTime(), storedZone());
    }
    rebuild();
}

} // namespace zidurez
