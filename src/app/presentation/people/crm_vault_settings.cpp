/*
 * Builds the vault's settings dialog, the password prompt behind its switches, a status line with
 * the time left, and a banner for the period when the AI may read sensitive data. The dialog, the
 * status line and the banner keep no copy of the vault's settings: each reads the controller and
 * builds its content anew whenever the controller emits changed. Input travels the other way, from
 * a switch or button through a detached coroutine into the controller, whose signal then refreshes
 * the widgets. Turning something on passes through the password prompt first; turning it off does
 * not. Callbacks and coroutines hold QPointers, since a widget or the controller may be gone by
 * the time they run.
 */
#include "app/presentation/people/crm_vault_settings.h"

#include "app/core/detach.h"
#include "app/l10n/formatting.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// An icon drawn as text in the icon font at size 14. The colour is written into the label's own
// palette when it is created, so a glyph takes a different tone only by being built again.
QLabel *crmToneGlyph(MvGlyph glyph, MvTone tone, QWidget *parent) {
    auto *label = new QLabel(glyph.text(), parent);
    label->setFont(mvIconFont(14));
    mvFollowFontSize(label, 14, true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, MvToneColors::color(tone));
    label->setPalette(pal);
    return label;
}

// A line of text in a fixed tone colour (tone colours do not follow the palette).
MvTextLabel *crmToneText(const QString &text, MvTone tone, QWidget *parent) {
    // The colour is resolved once, here, and travels inside the text style. Callers rebuild the
    // label to change it.
    auto *label = new MvTextLabel(text, parent);
    MvTextStyle style = MvText::small(MvToneColors::color(tone));
    label->setStyle(style);
    return label;
}

} // namespace

// Minutes, in the order the menu shows them. 0 stands for no automatic closing and comes last. The
// dialog uses this list only when the controller offers no options of its own.
QList<qint64> crmDefaultAutoLockOptions() { return {15, 30, 60, 240, 480, 1440, 0}; }

// Matches exact values only. Any other number of minutes still gets a readable label: 45 becomes
// "45 min" and 90 becomes "90 min", not hours.
QString crmAutoLockLabel(qint64 minutes) {
    switch (minutes) {
    case 0: return QCoreApplication::translate("CrmVaultSettings", "Never (only when I close it)");
    case 15: return QCoreApplication::translate("CrmVaultSettings", "15 minutes");
    case 30: return QCoreApplication::translate("CrmVaultSettings", "30 minutes");
    case 60: return QCoreApplication::translate("CrmVaultSettings", "1 hour (recommended)");
    case 240: return QCoreApplication::translate("CrmVaultSettings", "4 hours");
    case 480: return QCoreApplication::translate("CrmVaultSettings", "8 hours");
    case 1440: return QCoreApplication::translate("CrmVaultSettings", "24 hours");
    default: return QStringLiteral("%1 min").arg(minutes);
    }
}

QString crmDurationLabel(Duration left) {
    // The cast drops fractions of a second, and a deadline already passed counts as 0, so a late
    // refresh cannot show a negative time.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(left).count());
    // Rounds up to whole minutes, so the text does not understate the time left: 61 s gives (61 +
    // 59) / 60 = 2 min, and 3541 s gives 60, shown as "1 h".
    const qint64 minutes = (seconds + 59) / 60;
    // After rounding up, this is reached only when no whole second is left; a single second
    // already reads "1 min".
    if (minutes < 1)
        return QCoreApplication::translate("CrmVaultSettings", "less than 1 min");
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    // Whole hours drop the minutes part: 5400 s is 90 minutes and reads "1 h 30 min", while 7200 s
    // reads "2 h".
    const qint64 hours = minutes / 60, rest = minutes % 60;
    return rest == 0 ? QStringLiteral("%1 h").arg(hours) : QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

// ---- risk line ------------------------------------------------------------------------------------

CrmVaultRiskLine::CrmVaultRiskLine(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("crm-vault-risk"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the glyph beside the start of the text if the text grows taller than the
    // icon. The text takes all remaining width.
    row->addWidget(crmToneGlyph(MvGlyphs::alertTriangle, MvTone::warning, this), 0, Qt::AlignTop);
    row->addWidget(crmToneText(QCoreApplication::translate("CrmVaultSettings", "Anyone with access to this device or your session will see your People."),
                               MvTone::warning, this),
                   1);
}

// ---- password confirmation ------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> showCrmConfirmPassword(QWidget *context, bool sensitive) {
    // The controller has no parent: this coroutine owns it and deletes it at the end. The dialog's
    // callbacks see it through a QPointer, so one that runs after the deletion finds null.
    QPointer<MvTextController> controller = new MvTextController();
    MvDialogRoute::Builder builder = [controller, sensitive](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("CrmVaultSettings", "Confirm your password"));
        dialog->setIcon(CrmGlyphs::lock);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new SettingsText(
            sensitive ? QCoreApplication::translate("CrmVaultSettings", "To let your AI read sensitive data while the vault is open.")
                      : QCoreApplication::translate("CrmVaultSettings", "To store the vault key on this device."),
            MvText::body(QColor()), SettingsInk::secondary, 0, body));
        QPointer<MvDialogRoute> where(&route);
        // Shared by the confirm button and the field's submit action. The text is copied before
        // the field is cleared, and the route is popped last with that copy as its result. An
        // empty field is passed on as an empty string, which toggle() treats like a cancelled
        // prompt.
        auto submit = [where, controller] {
            if (!where || !controller)
                return;
            const QString text = controller->text();
            controller->setText(QString());
            where->pop(QVariant(text));
        };
        MvTextFieldOptions options;
        options.controller = controller;
        options.label = QCoreApplication::translate("CrmVaultSettings", "Vault password");
        options.obscure = true;
        options.autofocus = true;
        options.inputAction = MvInputAction::done;
        // Caps the input at 256 UTF-16 units; the rest of a longer paste is cut off.
        options.inputFormatters.append([](const QString &text) { return text.left(256); });
        options.onSubmitted = [submit](const QString &) { submit(); };
        auto *field = new MvTextField(options);
        field->setObjectName(sensitive ? QStringLiteral("crm-sensitive-password") : QStringLiteral("crm-vault-keep-open-password"));
        column->addWidget(field);
        // The risk line belongs only to storing the key on the device. The prompt for AI access
        // explains itself in the text above the field.
        if (!sensitive)
            column->addWidget(new CrmVaultRiskLine(body));
        dialog->setBody(body);
        auto *cancel = new MvButton(QCoreApplication::translate("CrmVaultSettings", "Cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        // Pops without a value, so the caller gets no password and toggle() stops there.
        cancel->setOnPressed([where] {
            if (where)
                where->pop();
        });
        auto *confirm = new MvButton(sensitive ? QCoreApplication::translate("CrmVaultSettings", "Allow") : QCoreApplication::translate("CrmVaultSettings", "Store on this device"));
        confirm->setObjectName(sensitive ? QStringLiteral("crm-sensitive-confirm") : QStringLiteral("crm-vault-keep-open-confirm"));
        confirm->setOnPressed(submit);
        dialog->setActions({cancel, confirm});
        return dialog;
    };
    auto shown = showMvDialog<QString>(context, std::move(builder));
    const std::optional<QString> result = co_await std::move(shown);
    // Runs however the dialog was closed. Cancel does not go through submit, so the typed password
    // is still in the controller and is emptied here before the controller is deleted.
    if (controller) {
        controller->setText(QString());
        delete controller.data();
    }
    co_return result;
}

// ---- settings dialog --------------------------------------------------------------------------------

CrmVaultSettingsDialog::CrmVaultSettingsDialog(CrmVaultController *vault, QWidget *parent)
    : QWidget(parent), m_vault(vault) {
    setObjectName(QStringLiteral("crm-vault-settings"));
    // The layout has to exist before the first rebuild(), which adds the body through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_vault) {
        // Connected before the load starts, so a change emitted during loading already reaches
        // rebuild(). Using this as the context ends the connection together with the widget.
        connect(m_vault, &CrmVaultController::changed, this, [this] { rebuild(); });
        detach(m_vault->loadSensitiveAccess());
    }
    rebuild();
}

// Replaces the whole body instead of updating it. Pointers to widgets inside the body must not be
// kept across a changed signal, and state that lives only in them, such as the scroll position of
// the audit list, starts over.
void CrmVaultSettingsDialog::rebuild() {
    crmRetire(m_body);
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    CrmVaultController *vault = m_vault;
    if (!vault)
        return;
    // Changes are accepted only while the vault is open and no action is running. Otherwise the
    // select is disabled and the switches get no handler, though they still show the current
    // values.
    const bool editable = vault->phase() == CrmVaultPhase::open && !vault->busy();
    QPointer<CrmVaultSettingsDialog> self(this);
    // No value hides the select entirely. A value of 0 is different: it is a real choice, "Never",
    // and shows the select.
    if (const std::optional<qint64> minutes = vault->autoLockMinutes()) {
        QList<qint64> options = vault->autoLockOptions();
        if (options.isEmpty())
            options = crmDefaultAutoLockOptions();
        QList<MvMenuItem> items;
        for (const qint64 option : options) {
            MvMenuItem item;
            item.value = QVariant::fromValue(option);
            item.label = crmAutoLockLabel(option);
            items.append(item);
        }
        auto *select = new MvSelect(items, m_body);
        select->setObjectName(QStringLiteral("crm-vault-auto-lock"));
        select->setLabel(QCoreApplication::translate("CrmVaultSettings", "Vault auto-lock"));
        select->setValue(QVariant::fromValue(*minutes));
        select->setEnabledField(editable);
        QPointer<CrmVaultController> v(vault);
        // Remembers the value the select was built with, so picking the same entry again sends
        // nothing: with 60 current, choosing 60 is ignored and choosing 240 calls
        // setAutoLock(240). The captured value stays right because a changed signal builds a new
        // select.
        select->setOnChanged([v, current = *minutes](const QVariant &value) {
            const qint64 chosen = value.toLongLong();
            if (v && chosen != current)
                detach(v->setAutoLock(chosen));
        });
        column->addWidget(select);
        column->addWidget(new SettingsText(QCoreApplication::translate("CrmVaultSettings", "How long it waits without use before it closes on its own. "
                                                           "Applies right away."),
                                           MvText::small(QColor()), SettingsInk::faint, 0, m_body));
    }
    if (vault->canKeepOpen()) {
        auto *keep = new MvSwitch(vault->keepOpen());
        keep->setObjectName(QStringLiteral("crm-vault-keep-open"));
        if (editable)
            keep->setOnChanged([self](bool on) {
                if (self)
                    detach(self->toggleKeepOpen(on));
            });
        auto *row = new SettingsRow(QCoreApplication::translate("CrmVaultSettings", "Keep open on this device"),
                                    QCoreApplication::translate("CrmVaultSettings", "Stores the key in the system's secure storage and reopens the vault "
                                                    "by itself if Zidurez restarts, within the time you chose."),
                                    keep, m_body);
        column->addWidget(row);
    }
    // Compared with a filled optional on purpose: both an empty answer and false hide the section,
    // so it appears only once support is confirmed.
    if (vault->sensitiveSupported() == std::optional<bool>(true)) {
        auto *section = new QWidget(m_body);
        section->setObjectName(QStringLiteral("crm-sensitive-section"));
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(8);
        auto *top = new QHBoxLayout();
        auto *texts = new QVBoxLayout();
        texts->addWidget(new SettingsText(QCoreApplication::translate("CrmVaultSettings", "Allow sensitive data for the AI (only while the vault is open)"),
                                          MvText::body(QColor(), 500), SettingsInk::text, 0, section));
        auto *warningRow = new QHBoxLayout();
        warningRow->addWidget(crmToneGlyph(MvGlyphs::alertTriangle, MvTone::warning, section), 0, Qt::AlignTop);
        auto *warning = crmToneText(QCoreApplication::translate("CrmVaultSettings", "Your connected AI will be able to read sensitive data if it asks. "
                                                    "It turns off by itself when the vault closes or after %1 min.")
                                        .arg(vault->sensitiveMaxMinutes()),
                                    MvTone::warning, section);
        warning->setObjectName(QStringLiteral("crm-sensitive-warning"));
        warningRow->addWidget(warning, 1);
        texts->addLayout(warningRow);
        top->addLayout(texts, 1);
        auto *sensitive = new MvSwitch(vault->sensitiveAccessOn());
        sensitive->setObjectName(QStringLiteral("crm-sensitive-switch"));
        // As with the switch above, the handler is attached only when editable. It starts
        // toggleSensitive() detached, because a switch callback cannot wait for the password
        // dialog.
        if (editable)
            sensitive->setOnChanged([self](bool on) {
                if (self)
                    detach(self->toggleSensitive(on));
            });
        top->addWidget(sensitive, 0, Qt::AlignTop);
        sectionColumn->addLayout(top);
        sectionColumn->addWidget(new SettingsText(QCoreApplication::translate("CrmVaultSettings", "The AI read sensitive data"),
                                                  MvText::small(QColor(), 500), SettingsInk::text, 1, section));
        const auto &audit = vault->sensitiveAudit();
        // An audit that is absent and one with no entries lead to the same "has not read" line.
        if (audit && !audit->isEmpty()) {
            // Created without a parent because QScrollArea::setWidget takes ownership of it below.
            auto *list = new QWidget();
            auto *lines = new QVBoxLayout(list);
            lines->setContentsMargins(0, 0, 0, 0);
            const Language language = crmLanguageOf(this);
            for (const CrmSensitiveAuditEntry &entry : *audit) {
                auto *line = new QWidget(list);
                line->setObjectName(QStringLiteral("crm-sensitive-audit-") + entry.id);
                auto *cells = new QHBoxLayout(line);
                cells->setContentsMargins(0, 2, 0, 2);
                MvTextStyle mono = MvText::small(QColor());
                auto *tool = new SettingsText(entry.tool, mono, SettingsInk::text, 1, line);
                // Only the family changes; size and weight stay as the text style set them.
                QFont f = tool->font();
                f.setFamilies({QStringLiteral("monospace")});
                tool->setFont(f);
                cells->addWidget(tool, 1);
                // An entry without a time keeps its row and leaves this cell blank.
                const QString when = entry.at ? formatDayMonth(*entry.at, language) + QStringLiteral(", ") +
                                                    formatTime(*entry.at, language)
                                              : QString();
                cells->addWidget(new SettingsText(when, MvText::small(QColor()), SettingsInk::secondary, 1, line));
                const QString count = entry.count == 1 ? QCoreApplication::translate("CrmVaultSettings", "1 item")
                                                       : QCoreApplication::translate("CrmVaultSettings", "%1 items").arg(entry.count);
                cells->addWidget(new SettingsText(count, MvText::small(QColor()), SettingsInk::faint, 1, line));
                lines->addWidget(line);
            }
            auto *scroll = new QScrollArea(section);
            scroll->setObjectName(QStringLiteral("crm-sensitive-audit"));
            scroll->setWidget(list);
            // Lets the list follow the width of the scroll area. The height limit below makes a
            // long audit scroll instead of stretching the dialog.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setMaximumHeight(180);
            sectionColumn->addWidget(scroll);
        } else {
            auto *empty = new SettingsText(QCoreApplication::translate("CrmVaultSettings", "Your AI has not read sensitive data."), MvText::small(QColor()),
                                           SettingsInk::faint, 0, section);
            empty->setObjectName(QStringLiteral("crm-sensitive-audit-empty"));
            sectionColumn->addWidget(empty);
        }
        column->addWidget(section);
    }
    // Either condition is enough: a vault that never closes by itself, or a key stored on this
    // device. Both show the same single line.
    if (vault->autoLockMinutes() == std::optional<qint64>(0) || vault->keepOpen())
        column->addWidget(new CrmVaultRiskLine(m_body));
    column->addWidget(new SettingsText(QCoreApplication::translate("CrmVaultSettings", "Signing out or closing the vault closes it everywhere."),
                                       MvText::small(QColor()), SettingsInk::faint, 0, m_body));
    // The controller's current error goes last. It disappears with the next rebuild after the
    // controller stops reporting it.
    if (vault->error()) {
        auto *error = new SettingsText(*vault->error(), MvText::small(QColor()), SettingsInk::danger, 0, m_body);
        error->setObjectName(QStringLiteral("crm-vault-settings-error"));
        column->addWidget(error);
    }
    // A child created inside a parent that is already visible starts hidden, so it is shown
    // explicitly. The first build would not need this, later ones do.
    m_body->show();
    updateGeometry();
}

QCoro::Task<> CrmVaultSettingsDialog::toggleKeepOpen(bool on) { return toggle(false, on); }

QCoro::Task<> CrmVaultSettingsDialog::toggleSensitive(bool on) { return toggle(true, on); }

// Common path of both switches; sensitive selects which pair of controller calls is used. The
// controller is held in a local QPointer because it can be destroyed while the password dialog is
// open.
QCoro::Task<> CrmVaultSettingsDialog::toggle(bool sensitive, bool on) {
    QPointer<CrmVaultController> vault = m_vault;
    if (!vault)
        co_return;
    // Off needs no password.
    if (!on) {
        if (sensitive) {
            auto off = vault->disableSensitiveAccess();
            co_await std::move(off);
        } else {
            auto off = vault->disableKeepOpen();
            co_await std::move(off);
        }
        co_return;
    }
    auto ask = showCrmConfirmPassword(this, sensitive);
    const std::optional<QString> password = co_await std::move(ask);
    // Checks again after the wait: the controller may be gone, the prompt cancelled, or the
    // password left empty. From here on only locals and parameters are used, so the settings
    // widget itself may have been closed in the meantime.
    if (!vault || !password || password->isEmpty())
        co_return;
    // Only the chosen branch is evaluated, so one prompt enables exactly one of the two features.
    auto enable = sensitive ? vault->enableSensitiveAccess(*password) : vault->enableKeepOpen(*password);
    co_await std::move(enable);
}

// Completes when the dialog closes. The dialog returns nothing of interest, since each setting is
// applied as it is changed; closing neither confirms nor undoes anything.
QCoro::Task<> showCrmVaultSettings(QWidget *context, CrmVaultController *vault) {
    QPointer<CrmVaultController> held(vault);
    MvDialogRoute::Builder builder = [held](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("CrmVaultSettings", "Vault settings"));
        dialog->setObjectName(QStringLiteral("crm-vault-settings-dialog"));
        dialog->setIcon(CrmGlyphs::lock);
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(460);
        // If the controller went away before the dialog was built, this gets null and the body
        // stays empty.
        dialog->setBody(new CrmVaultSettingsDialog(held.data()));
        QPointer<MvDialogRoute> where(&route);
        auto *close = new MvButton(QCoreApplication::translate("CrmVaultSettings", "Close"));
        close->setObjectName(QStringLiteral("crm-vault-settings-close"));
        close->setVariant(MvButtonVariant::secondary);
        close->setOnPressed([where] {
            if (where)
                where->pop();
        });
        dialog->setActions({close});
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, std::move(builder));
    co_await std::move(shown);
}

// ---- status line ------------------------------------------------------------------------------------

CrmVaultStatusLine::CrmVaultStatusLine(CrmVaultController *vault, Clock *clock, QWidget *parent)
    : QWidget(parent), m_vault(vault), m_clock(clock) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_vault)
        connect(m_vault, &CrmVaultController::changed, this, [this] { rebuild(); });
    if (m_clock) {
        QPointer<CrmVaultStatusLine> self(this);
        // The remaining time shrinks without any signal from the controller, so the line also
        // refreshes every 30 seconds. Without a clock there is no timer, and no closing time is
        // shown either.
        m_timer = m_clock->periodic(std::chrono::seconds(30), [self] {
            if (self)
                self->rebuild();
        });
    }
    rebuild();
}

CrmVaultStatusLine::~CrmVaultStatusLine() = default;

QString CrmVaultStatusLine::text() const { return m_text; }

void CrmVaultStatusLine::rebuild() {
    crmRetire(m_content);
    // Cleared before any early return, so text() is empty whenever no status text is displayed,
    // including while the vault is not open.
    m_text.clear();
    CrmVaultController *vault = m_vault;
    if (!vault || vault->phase() != CrmVaultPhase::open) {
        updateGeometry();
        return;
    }
    // An auto-lock of 0 is tested first and wins over any closing time the controller may report.
    if (vault->autoLockMinutes() == std::optional<qint64>(0)) {
        m_text = QCoreApplication::translate("CrmVaultSettings", "Open until you close it");
    } else if (const std::optional<DateTime> at = vault->closesAt(); at && m_clock) {
        // A closing time already passed reads "less than 1 min" until the controller leaves the
        // open phase, because the duration is clamped at zero.
        m_text = QCoreApplication::translate("CrmVaultSettings", "Closes in %1 if unused").arg(crmDurationLabel(*at - m_clock->now()));
    }
    const bool risk = vault->openUntilClosed() || vault->keepOpen();
    // The line takes up space only if it has something to say. The risk warning can appear without
    // a status text, for example when the key is kept but no closing time is known.
    if (m_text.isEmpty() && !risk) {
        updateGeometry();
        return;
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!m_text.isEmpty()) {
        auto *row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(crmToneGlyph(CrmGlyphs::lockOpen, MvTone::success, m_content));
        auto *label = new SettingsText(m_text, MvText::small(QColor()), SettingsInk::secondary, 1, m_content);
        label->setObjectName(QStringLiteral("crm-vault-expiry"));
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    if (risk)
        column->addWidget(new CrmVaultRiskLine(m_content));
    layout()->addWidget(m_content);
    m_content->show();
    updateGeometry();
}

// ---- sensitive-access banner --------------------------------------------------------------------------

CrmSensitiveAccessBanner::CrmSensitiveAccessBanner(CrmVaultController *vault, Clock *clock, QWidget *parent)
    : QWidget(parent), m_vault(vault), m_clock(clock) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_vault)
        connect(m_vault, &CrmVaultController::changed, this, [this] { rebuild(); });
    rebuild();
}

CrmSensitiveAccessBanner::~CrmSensitiveAccessBanner() = default;

void CrmSensitiveAccessBanner::rebuild() {
    CrmVaultController *vault = m_vault;
    // All three must hold: a controller, confirmed support, and access switched on. The end time
    // is read only then, so switching access off also clears the target below.
    const bool on = vault && vault->sensitiveSupported() == std::optional<bool>(true) && vault->sensitiveAccessOn();
    const std::optional<DateTime> target = on ? vault->sensitiveUntil() : std::nullopt;
    // The timer is replaced only on the first call or when the end time differs. Other changed
    // signals, such as the controller becoming busy, redraw the banner and leave the running timer
    // alone.
    if (!m_hasTarget || target != m_target) {
        m_timer.reset();
        m_target = target;
        m_hasTarget = true;
        if (target && m_clock) {
            QPointer<CrmSensitiveAccessBanner> self(this);
            // An end time already in the past gives a delay of zero instead of a negative one, so
            // the expiry check still runs.
            m_timer = m_clock->singleShot(std::max(Duration::zero(), *target - m_clock->now()), [self] {
                if (!self)
                    return;
                // The controller checks the expiry first, so the rebuild after it reads the
                // updated state. If the check emits changed, the banner is simply built twice.
                if (self->m_vault)
                    self->m_vault->checkExpiry();
                self->rebuild();
            });
        }
    }
    crmRetire(m_content);
    // Remembered for turnOff(), which needs to know after its wait whether the banner is still on
    // display.
    m_shown = on;
    if (!on) {
        updateGeometry();
        return;
    }
    // Access can be on without a known end time; the sentence then shows a dash in place of the
    // time.
    const QString time = target ? formatTime(*target, crmLanguageOf(this)) : QStringLiteral("—");
    auto *off = new MvButton(QCoreApplication::translate("CrmVaultSettings", "Turn off"));
    off->setObjectName(QStringLiteral("crm-sensitive-off"));
    off->setVariant(MvButtonVariant::secondary);
    off->setSize(MvButtonSize::sm);
    QPointer<CrmSensitiveAccessBanner> self(this);
    // While the controller is busy the button stays visible but has no handler, so a second press
    // cannot start another request. The next rebuild that finds it idle attaches the handler
    // again.
    if (!vault->busy())
        off->setOnPressed([self] {
            if (self)
                detach(self->turnOff());
        });
    auto *message = new CrmMessage(QCoreApplication::translate("CrmVaultSettings", "The AI can read sensitive data · turns off at %1").arg(time),
                                   MvGlyphs::alertTriangle, MvTone::warning, off, this);
    message->setObjectName(QStringLiteral("crm-sensitive-banner"));
    m_content = message;
    layout()->addWidget(message);
    message->show();
    updateGeometry();
}

QCoro::Task<> CrmSensitiveAccessBanner::turnOff() {
    // All three pointers are taken before the wait, during which the banner, its window or the
    // controller may be destroyed.
    QPointer<CrmVaultController> vault = m_vault;
    QPointer<QWidget> window = this->window();
    QPointer<CrmSensitiveAccessBanner> self(this);
    if (!vault)
        co_return;
    auto off = vault->disableSensitiveAccess();
    const bool ok = co_await std::move(off);
    // The toast appears only if the call failed and the banner is still up. If access ended some
    // other way meanwhile, for example because the vault closed, m_shown is false after the
    // rebuild and the outdated error is not shown.
    if (!ok && self && self->m_shown && vault && vault->error() && window) {
        MvToastOptions options;
        options.tone = MvTone::danger;
        MvToast::show(window.data(), *vault->error(), options);
    }
}

} // namespace zidurez
