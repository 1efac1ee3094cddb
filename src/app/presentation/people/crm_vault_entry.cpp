/*
 * Ties a people vault to each workspace frame and builds the widgets that lead to it. Qt's object
 * tree is the registry: the key store hangs in a holder under the application context and the
 * vault is a direct child of its frame, so lookups search children and lifetimes follow the
 * parents. crmVaultOf makes the vault on first use, and the page and crmVaultNear go through it.
 * The settings panel receives a vault and redraws its content whenever that vault reports a
 * change.
 */
#include "app/presentation/people/crm_vault_entry.h"

#include "app/core/detach.h"
#include "app/platform/crm_device_key_store.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_people_screen.h"
#include "app/presentation/people/crm_vault_gate.h"
#include "app/presentation/people/crm_vault_settings.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// Holds the engine's device key store as a child of its context.
class CrmVaultKeyHolder : public QObject {
public:
    explicit CrmVaultKeyHolder(QObject *parent) : QObject(parent) {}
    std::shared_ptr<CrmDeviceKeyStore> store;
};

// With make false a missing holder gives null and nothing is created; with make true one is added
// under the context. A null context gives null either way.
CrmVaultKeyHolder *crmVaultKeyHolder(AppContext *context, bool make) {
    if (!context)
        return nullptr;
    // The holder has no Q_OBJECT macro, so it is recognised by dynamic_cast rather than by Qt's
    // own type lookup.
    for (QObject *child : context->children())
        if (auto *holder = dynamic_cast<CrmVaultKeyHolder *>(child))
            return holder;
    return make ? new CrmVaultKeyHolder(context) : nullptr;
}

// The vault's actions while it is open: its settings, when there is something to set, and closing it.
QWidget *crmVaultActions(CrmVaultController *vault, QWidget *parent) {
    // The vault must not be null, as its settings are read right away; rebuild calls this only in
    // the open phase, which needs a vault.
    auto *box = new QWidget(parent);
    auto *wrap = new MvWrapLayout(box, 8, 8);
    QPointer<CrmVaultController> held(vault);
    QPointer<QWidget> where(box);
    // Comparing with an optional that holds true makes both "not known" and a known false count as
    // unsupported. Testing the optional alone would accept a held false.
    if (vault->autoLockMinutes() || vault->sensitiveSupported() == std::optional<bool>(true)) {
        auto *settings = new MvButton(QCoreApplication::translate("CrmVaultPage", "Vault settings"), box);
        settings->setObjectName(QStringLiteral("crm-vault-settings-open"));
        settings->setVariant(MvButtonVariant::secondary);
        settings->setSize(MvButtonSize::sm);
        settings->setIcon(CrmGlyphs::lock);
        // Both are checked at the press: the vault may have gone with its frame, and the box,
        // which the dialog is opened from, is replaced on each rebuild.
        settings->setOnPressed([held, where] {
            if (held && where)
                detach(showCrmVaultSettings(where.data(), held.data()));
        });
        wrap->addWidget(settings);
    }
    auto *close = new MvButton(QCoreApplication::translate("CrmVaultPage", "Close vault"), box);
    close->setObjectName(QStringLiteral("crm-vault-close"));
    close->setVariant(MvButtonVariant::ghost);
    close->setSize(MvButtonSize::sm);
    close->setOnPressed([held] {
        if (held)
            detach(held->close());
    });
    wrap->addWidget(close);
    return box;
}

} // namespace

// Calling this again replaces the store in the same holder. crmVaultOf reads the store once, while
// making a vault, so it must be set before a frame's vault is first asked for. With a null context
// the store is dropped.
void setCrmVaultKeyStore(AppContext *context, std::shared_ptr<CrmDeviceKeyStore> store) {
    if (CrmVaultKeyHolder *holder = crmVaultKeyHolder(context, true))
        holder->store = std::move(store);
}

std::shared_ptr<CrmDeviceKeyStore> crmVaultKeyStore(AppContext *context) {
    CrmVaultKeyHolder *holder = crmVaultKeyHolder(context, false);
    return holder ? holder->store : nullptr;
}

CrmVaultController *crmVaultOf(WorkspaceFrame *frame) {
    if (!frame)
        return nullptr;
    // Only direct children count, which matches the parent given at the end of this function and
    // is what keeps it to one vault per frame.
    if (auto *found = frame->findChild<CrmVaultController *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    // Without a controller nothing is created or remembered, so a later call can still make the
    // vault.
    ZidurezController *controller = frame->controller();
    if (!controller)
        return nullptr;
    CrmVaultController::Inputs inputs;
    QPointer<ZidurezController> session(controller);
    // A function rather than a fixed id: the account is looked up at each call, and a session that
    // has gone or has no user gives nullopt.
    inputs.accountId = [session]() -> std::optional<QString> {
        if (!session || !session->user())
            return std::nullopt;
        return session->user()->id();
    };
    // A demo frame gets no key store even when the context holds one.
    inputs.keyStore = frame->demo() ? nullptr : crmVaultKeyStore(frame->context());
    inputs.repository = controller->crmRepository();
    inputs.session = controller;
    inputs.clock = &controller->clock();
    inputs.lifecycle = frame->context() ? frame->context()->engine() : nullptr;
    // A child of the frame: destroyed, and so disposed, with it.
    return new CrmVaultController(std::move(inputs), frame);
}

// Looks upwards first, starting with the widget itself, so a widget inside a frame gets that
// frame's vault. Failing that, it takes the first frame found inside the widget's window, which
// serves widgets placed beside the frame.
CrmVaultController *crmVaultNear(QWidget *widget) {
    if (!widget)
        return nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<WorkspaceFrame *>(w))
            return crmVaultOf(frame);
    if (QWidget *window = widget->window())
        if (auto *frame = window->findChild<WorkspaceFrame *>())
            return crmVaultOf(frame);
    return nullptr;
}

QWidget *makeCrmVaultPage(WorkspaceFrame *frame, QWidget *parent) {
    CrmVaultController *vault = crmVaultOf(frame);
    if (!vault)
        return nullptr;
    // The frame is not null here, since crmVaultOf returns null for a null frame. Its controller
    // is still checked, because an existing vault is returned without looking at it.
    Clock *clock = frame->controller() ? &frame->controller()->clock() : nullptr;
    return new PeopleScreen(vault, clock, parent);
}

// ---- settings section ---------------------------------------------------------------------------

CrmVaultSettingsPanel::CrmVaultSettingsPanel(CrmVaultController *vault, QWidget *parent)
    : SettingsPanel(parent), m_vault(vault) {
    setObjectName(QStringLiteral("settings-vault"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("CrmVaultPage", "People vault"),
                                          QCoreApplication::translate("CrmVaultPage", "How long your People stay open and what your AI may read."),
                                          this));
    // The content goes in above this: what the dialog has left over stays below it, rather than
    // spread between the heading and the message.
    column->addStretch(1);
    if (m_vault) {
        connect(m_vault, &CrmVaultController::changed, this, [this] { rebuild(); });
        // Asks for the status only if it is not yet known and no work is under way, so opening the
        // settings does not start a second request beside a running one.
        if (m_vault->phase() == CrmVaultPhase::loading && !m_vault->busy())
            detach(m_vault->refreshStatus());
    }
    rebuild();
}

void CrmVaultSettingsPanel::refresh() { rebuild(); }

void CrmVaultSettingsPanel::rebuild() {
    crmRetire(m_content);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    CrmVaultController *vault = m_vault;
    // A missing vault is treated as unavailable, so the branches below use the pointer only when
    // it is set.
    const CrmVaultPhase phase = vault ? vault->phase() : CrmVaultPhase::unavailable;
    if (phase == CrmVaultPhase::open) {
        Clock *clock = nullptr;
        // Relies on crmVaultOf having made the frame the vault's parent; with another parent the
        // clock stays null.
        if (auto *frame = qobject_cast<WorkspaceFrame *>(vault->parent()); frame && frame->controller())
            clock = &frame->controller()->clock();
        column->addWidget(new CrmVaultStatusLine(vault, clock, m_content));
        column->addWidget(new CrmSensitiveAccessBanner(vault, clock, m_content));
        column->addWidget(crmVaultActions(vault, m_content));
    } else if (phase == CrmVaultPhase::unavailable) {
        column->addWidget(new CrmMessage(CrmVaultController::needsSessionText(), MvGlyphs::info, MvTone::neutral));
    } else {
        // Opening and creating the vault happen in People; its settings apply to an open vault.
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmVaultPage", "Open the vault in People to change its settings."),
                                         CrmGlyphs::lock, MvTone::neutral));
    }
    // Position 1 lies between the heading at 0 and the stretch added in the constructor.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_content);
    // In Qt a child created under a parent that is already visible starts hidden.
    m_content->show();
}

} // namespace zidurez
