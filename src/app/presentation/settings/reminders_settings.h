#pragma once

// The Reminders section of the settings: the account's daily e-mail summary of due dates (on or off,
// the time of day and the time zone), kept by the server under "/api/reminders" and edited here as a
// local copy sent by "Save reminders"; and the AI alert card, a device preference.

#include "app/presentation/settings/settings_sections.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class AiSignalPrefs;
class MvButton;
class MvSelect;
class MvSwitch;
class SettingsRow;
class ZidurezApiClient;
class ZidurezRepository;

// Whether a device notification is raised when an AI needs the user.
class AiSignalSettingsCard : public SettingsCard {
    Q_OBJECT
public:
    // `prefs` none: the engine's shared holder, found once the card is in a window.
    explicit AiSignalSettingsCard(AiSignalPrefs *prefs, QWidget *parent = nullptr);

    MvSwitch *toggle() const { return m_switch; }
    void setNotify(bool value);
    // What turning the switch on asks of the desktop; by default the notification permission.
    void setPermissionRequest(std::function<void()> request) { m_permission = std::move(request); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void attach(AiSignalPrefs *prefs);
    void refresh();
    void requestPermission();

    QPointer<AiSignalPrefs> m_prefs;
    MvSwitch *m_switch;
    std::function<void()> m_permission;
};

class RemindersSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr const char *kDefaultTime = "08:00";
    static constexpr const char *kDefaultZone = "America/Bogota";

    explicit RemindersSettingsPanel(ZidurezController *controller, QWidget *parent = nullptr);
    ~RemindersSettingsPanel() override;

    // The zones offered, id and label: a stored zone outside the fixed list first.
    static QList<QPair<QString, QString>> zoneChoices(const QString &stored);
    static QString zoneLabel(const QString &id);
    // Where the time picker starts for the stored time: "H:M" read as whole numbers (8 and 0 when
    // they do not read), clamped to a day; 08:00 for anything else.
    static QTime pickerStart(const std::optional<QString> &stored);
    static QString timeText(const QTime &time);

    const std::optional<Json> &preferences() const { return m_prefs; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &message() const { return m_message; }
    QString storedTime() const;
    QString storedZone() const;
    AiSignalSettingsCard *aiCard() const { return m_aiCard; }

    QCoro::Task<> load();
    void set(const QString &key, Json value);
    QCoro::Task<> pickTime();
    QCoro::Task<> save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QPointer<ZidurezController> m_controller;
    // Kept for the life of the panel: the client is the repository itself.
    std::shared_ptr<ZidurezRepository> m_repository;
    ZidurezApiClient *m_client = nullptr;
    std::optional<Json> m_prefs;
    bool m_emailReady = true;
    bool m_emailVerified = true;
    bool m_loading = true;
    bool m_saving = false;
    bool m_loadAsked = false;
    std::optional<QString> m_message;

    SettingsSpinner *m_spinner;
    SettingsText *m_status;
    QWidget *m_editor;
    MvSwitch *m_email;
    SettingsText *m_emailWarning;
    MvButton *m_time;
    MvSelect *m_zone;
    MvButton *m_save;
    SettingsText *m_saveMessage;
    AiSignalSettingsCard *m_aiCard;
};

} // namespace zidurez
