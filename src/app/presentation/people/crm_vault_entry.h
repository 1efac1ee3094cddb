#pragma once

// Where the people vault lives in the application: one vault per workspace frame, made on first use
// and gone with the frame; the People view's page; and the Vault section of the settings screen.

#include "app/presentation/settings/settings_sections.h"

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

// The page of the People view: the People screen on the frame's vault.
QWidget *makeCrmVaultPage(WorkspaceFrame *frame, QWidget *parent);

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
