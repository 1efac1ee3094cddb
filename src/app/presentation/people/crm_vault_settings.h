#pragma once

// The user's side of the vault's choices: the settings dialog (auto-lock, keep open on this device,
// sensitive access for the AI with its audit), the password confirmation before keeping the vault
// open or allowing sensitive access, the status line that says how long the vault stays open, the
// risk warning and the banner shown while the AI may read sensitive data.

#include "app/core/clock.h"
#include "app/core/date_time.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace zidurez {

class CrmVaultController;
class SettingsText;

// The auto-lock choices used while the server offers none (minutes; 0 is never).
QList<qint64> crmDefaultAutoLockOptions();
QString crmAutoLockLabel(qint64 minutes);
// The time left, rounded up to whole minutes: "less than 1 min", "M min", "H h" or "H h R min".
QString crmDurationLabel(Duration left);

// Opens the settings dialog over the window of `context`; completes when it closes.
QCoro::Task<> showCrmVaultSettings(QWidget *context, CrmVaultController *vault);

// Asks for the vault password, for sensitive access (true) or for keeping the vault open (false).
// The text as typed, or none when cancelled.
QCoro::Task<std::optional<QString>> showCrmConfirmPassword(QWidget *context, bool sensitive);

class CrmVaultSettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit CrmVaultSettingsDialog(CrmVaultController *vault, QWidget *parent = nullptr);

    QCoro::Task<> toggleKeepOpen(bool on);
    QCoro::Task<> toggleSensitive(bool on);

private:
    QCoro::Task<> toggle(bool sensitive, bool on);
    void rebuild();
    QPointer<CrmVaultController> m_vault;
    QWidget *m_body = nullptr;
};

class CrmVaultRiskLine : public QWidget {
    Q_OBJECT
public:
    explicit CrmVaultRiskLine(QWidget *parent = nullptr);
};

// "Closes in D if unused" or "Open until you close it", counting down every 30 seconds.
class CrmVaultStatusLine : public QWidget {
    Q_OBJECT
public:
    CrmVaultStatusLine(CrmVaultController *vault, Clock *clock, QWidget *parent = nullptr);
    ~CrmVaultStatusLine() override;
    // The text shown now (empty when none).
    QString text() const;

private:
    void rebuild();
    QPointer<CrmVaultController> m_vault;
    Clock *m_clock;
    std::unique_ptr<TimerHandle> m_timer;
    QWidget *m_content = nullptr;
    QString m_text;
};

// The warning shown while the AI may read sensitive data, with "Turn off"; it goes by itself when
// the access expires.
class CrmSensitiveAccessBanner : public QWidget {
    Q_OBJECT
public:
    CrmSensitiveAccessBanner(CrmVaultController *vault, Clock *clock, QWidget *parent = nullptr);
    ~CrmSensitiveAccessBanner() override;
    bool shown() const { return m_shown; }
    QCoro::Task<> turnOff();

private:
    void rebuild();
    QPointer<CrmVaultController> m_vault;
    Clock *m_clock;
    std::unique_ptr<TimerHandle> m_timer;
    std::optional<DateTime> m_target;
    bool m_hasTarget = false;
    QWidget *m_content = nullptr;
    bool m_shown = false;
};

} // namespace zidurez
