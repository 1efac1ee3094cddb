#pragma once

// Where the people vault lives in the application: one vault per workspace frame, made on first use
// and gone with the frame; the People view's page, which stands in front of the people data with
// the vault gate and, once the vault is open, says how long it stays open and offers its settings;
// and the Vault section of the settings screen.

#include "app/presentation/features/settings_sections.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace zidurez {

class AppContext;
class CrmDeviceKeyStore;
class CrmVaultController;
class WorkspaceFrame;

// The engine's device key store for the vault: set by the start-up only when a secret service
// answered (never in demo mode); none otherwise, and then nothing is remembered on the device.
void setCrmVaultKeyStore(AppContext *context, std::shared_ptr<CrmDeviceKeyStore> store);
std::shared_ptr<CrmDeviceKeyStore> crmVaultKeyStore(AppContext *context);

// The frame's vault, made on first use; it is disposed with the frame.
CrmVaultController *crmVaultOf(WorkspaceFrame *frame);
// The vault of the frame in `widget`'s window, made on first use; null without a frame.
CrmVaultController *crmVaultNear(QWidget *widget);

// The page of the People view.
QWidget *makeCrmVaultPage(WorkspaceFrame *frame, QWidget *parent);

// The page: the gate while the vault is not open; once open, the status line, the sensitive-access
// banner and the vault's actions.
class CrmVaultPage : public QWidget {
    Q_OBJECT
public:
    CrmVaultPage(CrmVaultController *vault, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void placeBody();
    QPointer<CrmVaultController> m_vault;
    QPointer<QVBoxLayout> m_body;
    QWidget *m_content = nullptr;
    bool m_shownOpen = false;
    bool m_built = false;
};

// The settings screen's Vault section.
class CrmVaultSettingsPanel : public SettingsPanel {
    Q_OBJECT
public:
    explicit CrmVaultSettingsPanel(CrmVaultController *vault, QWidget *parent = nullptr);
    void refresh() override;

private:
    void rebuild();
    QPointer<CrmVaultController> m_vault;
    QWidget *m_content = nullptr;
};

} // namespace zidurez
