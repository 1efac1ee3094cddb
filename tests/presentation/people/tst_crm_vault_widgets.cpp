// The people vault's screens offscreen over a real vault (fake server, real cryptography): the gate's
// forms and their checks, the recovery code dialog, the settings dialog, the status line and the
// sensitive-access banner, the People page and the settings section of the running frame, and the
// building blocks they share. Saves the gate and the code dialog for the gallery.

#include "features/crm_vault_rig.h"
#include "../shell_rig.h"

#include "app/core/detach.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_people_screen.h"
#include "app/presentation/people/crm_vault_entry.h"
#include "app/presentation/people/crm_vault_gate.h"
#include "app/presentation/people/crm_vault_settings.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// At 21 characters this clears the ten-character minimum the create form enforces, so a test that
// uses it gets past the length check.
const QString kGatePassword = QStringLiteral("correct horse battery");

// A window carrying the design kit with a vault beside it.
struct VaultScreenRig {
    // Members are destroyed in reverse order, and that order matters: the window goes first,
    // taking its gates and dialogs along while the controller they point to still exists, then the
    // controller, then the rig that made it, and the shell last. Keep the window declared after
    // the vault.
    ShellRig shell;
    CrmVaultRig vaultRig;
    std::unique_ptr<CrmVaultController> vault;
    std::unique_ptr<QWidget> window;

    // The shell has to exist before the body runs, because the window takes its environment from
    // the shell's context. The environment goes in before the tests add any child, so the widgets
    // they create find it in place.
    explicit VaultScreenRig(QStringList languages = {QStringLiteral("en")}, QSize size = QSize(900, 760))
        : shell(std::move(languages)) {
        vault = vaultRig.make();
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        window->resize(size);
        window->show();
    }
    // Lets the window's animations (on the shell's clock) and the vault's replies finish.
    void settle(int rounds = 3) {
        // Each round moves the shell's clock by 150 ms and then lets the vault's replies arrive,
        // so three rounds give 450 ms of animation. The two alternate because a reply can start an
        // animation. The vault's own clock stays where it is; tests that need time to pass for the
        // vault advance vaultRig.clock themselves.
        for (int i = 0; i < rounds; ++i) {
            shell.advance(std::chrono::milliseconds(150));
            CrmVaultRig::settle(20);
        }
    }
    // Gives the first descendant of that name not hidden within the window, or null. A hidden
    // control counts as absent, so a negated find() doubles as the check that something is not on
    // show. Qt treats a null name as matching every name, which lets a caller search by type
    // alone.
    template <typename T>
    T *find(const QString &name) const {
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisibleTo(window.get()))
                return candidate;
        return nullptr;
    }
    QString recoveryCode;
    // Polls the task itself instead of calling wait(), because wait() drops the result and the
    // recovery code is needed afterwards. If creation yields nothing the code stays empty.
    void createVault() {
        auto created = vault->create(kGatePassword);
        CrmVaultRig::until([&] { return created.isReady(); });
        recoveryCode = takeResult(created).value_or(QString());
        settle();
    }
    // Takes the task by value, so a task held in a variable has to be moved in. Its result is
    // discarded; use createVault() or takeResult() where the result matters.
    template <typename T>
    void wait(QCoro::Task<T> task) {
        CrmVaultRig::until([&] { return task.isReady(); });
        settle();
    }
    // Unlike the bare CrmVaultRig::until, each poll also moves the shell's clock by 20 ms, so a
    // condition that waits for an animation or a shell timer can come true. The outcome is taken
    // before the final settle(), so it tells whether the condition was met, not whether it still
    // holds on return.
    bool until(const std::function<bool()> &condition) {
        const bool ok = CrmVaultRig::until([&] {
            shell.advance(std::chrono::milliseconds(20));
            return condition();
        });
        settle();
        return ok;
    }
    // Returns what the field holds afterwards, which can be shorter than what was typed: a prompt
    // limited to 12 characters keeps 12. A missing field gives a marker text instead of a crash,
    // so a comparison on the result names the field that was not found.
    QString typed(const QString &field, const QString &text) {
        auto *f = find<MvTextField>(field);
        if (!f)
            return QStringLiteral("<no %1>").arg(field);
        // As typing does: through the editor, so the field's limit and its text controller see it.
        if (f->lineEdit())
            f->lineEdit()->setText(text);
        else
            f->textEdit()->setPlainText(text);
        return f->text();
    }
    // The window owns the gate and each call adds a new one over its whole area. Delete the
    // previous gate before asking for another, or find() may pick a control from the old one.
    CrmVaultGate *gate() {
        auto *g = new CrmVaultGate(vault.get(), window.get());
        g->setGeometry(window->rect());
        g->show();
        settle();
        return g;
    }
};

// An absent message reads as an empty string, so comparing with the expected words fails cleanly
// instead of dereferencing null.
QString crmMessageOf(const VaultScreenRig &rig, const QString &name) {
    auto *message = rig.find<CrmMessage>(name);
    return message ? message->text() : QString();
}

} // namespace

// Qt Test calls a slot's _data function first and then runs the slot once for each row. The slots
// that need a vault build their own rig, so vault and server state does not carry over from one
// row to the next.
class TestCrmVaultWidgets : public QObject {
    Q_OBJECT

private slots:
    void createFormChecksSendNothing_data();
    void createFormChecksSendNothing();
    void codeDialogAfterGateWent();
    void codeDialogDone();
    void codeDialogDoneEitherOrder_data();
    void codeDialogDoneEitherOrder();
    void openAndRecoverForms();
    void failedRewrapToasts();
    void durations_data();
    void durations();
    void statusLineAndBanner();
    void settingsDialog();
    void sensitiveTextHidesItsText();
    void commonBlocks();
    // Fills the theme and language columns that the test fetches, from the same helper
    // gallery_data() uses.
    void reachableFromFrame_data() { addGalleryRows(); }
    void reachableFromFrame();
    void gallery_data();
    void gallery();
};

// Each row breaks one rule and satisfies the other two, so the expected message can have only one
// cause.
void TestCrmVaultWidgets::createFormChecksSendNothing_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<QString>("message");
    // Nine characters is one short of the minimum. The next two rows use ten and get past the
    // length check to a later one, which pins the limit from both sides.
    QTest::newRow("9 characters") << "123456789" << "123456789" << true << "Use at least 10 characters.";
    QTest::newRow("different repeat") << "1234567890" << "1234567899" << true << "The passwords do not match.";
    QTest::newRow("box unticked") << "1234567890" << "1234567890" << false
                                  << "Confirm you understand the warning to continue.";
}

void TestCrmVaultWidgets::createFormChecksSendNothing() {
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(bool, consent);
    QFETCH(QString, message);
    VaultScreenRig rig;
    // The status has to be read before the gate is made: with no vault on the fake server the gate
    // then offers the create form, which the check below confirms.
    rig.wait(rig.vault->refreshStatus());
    CrmVaultGate *gate = rig.gate();
    QVERIFY(rig.find<MvButton>(QStringLiteral("crm-vault-create")));
    rig.typed(QStringLiteral("crm-vault-password"), password);
    rig.typed(QStringLiteral("crm-vault-confirm"), repeat);
    if (consent)
        rig.find<MvCheckbox>(QStringLiteral("crm-vault-understand"))->activate();
    // Counted after the status read and just before the click, so any difference at the end could
    // only come from the create button.
    const int before = rig.vaultRig.server.requestCount();
    rig.find<MvButton>(QStringLiteral("crm-vault-create"))->activate();
    rig.settle();
    QCOMPARE(crmMessageOf(rig, QStringLiteral("crm-vault-local-message")), message);
    // The gate's own state and the message on screen are compared separately, so a message that is
    // set but not shown, or the reverse, is caught.
    QCOMPARE(*gate->localMessage(), message);
    QCOMPARE(rig.vaultRig.server.requestCount(), before);
}

void TestCrmVaultWidgets::codeDialogAfterGateWent() {
    // The page drops the gate as soon as the vault opens: the code still shows over the window.
    VaultScreenRig rig;
    rig.wait(rig.vault->refreshStatus());
    CrmVaultGate *gate = rig.gate();
    // A QPointer turns null when its object is destroyed, which lets the test prove further down
    // that the gate is really gone.
    QPointer<CrmVaultGate> watched(gate);
    // The gate is the connection's context object, so the connection ends with it. deleteLater()
    // is used because the signal can arrive while the gate's own create step is still running;
    // deleting at once would pull the object out from under it. The phase check leaves the gate
    // alone on changes that come before the vault is open.
    QObject::connect(rig.vault.get(), &CrmVaultController::changed, gate, [&rig, watched] {
        if (watched && rig.vault->phase() == CrmVaultPhase::open)
            watched->deleteLater();
    });
    rig.typed(QStringLiteral("crm-vault-password"), kGatePassword);
    rig.typed(QStringLiteral("crm-vault-confirm"), kGatePassword);
    rig.find<MvCheckbox>(QStringLiteral("crm-vault-understand"))->activate();
    rig.find<MvButton>(QStringLiteral("crm-vault-create"))->activate();
    // Creating the vault takes several replies and turns of the event loop, so the label is polled
    // for rather than looked up once.
    QVERIFY(rig.until([&] { return rig.find<QLabel>(QStringLiteral("crm-recovery-code")) != nullptr; }));
    QVERIFY(!watched);
    const QString code = rig.find<QLabel>(QStringLiteral("crm-recovery-code"))->text();
    // Length and parse() together show that the label carries a whole, readable code, not a
    // shortened or decorated one.
    QCOMPARE(code.size(), 64);
    QVERIFY(CrmRecoveryCode::parse(code));
}

void TestCrmVaultWidgets::codeDialogDone() {
    VaultScreenRig rig;
    // A fixed key of 32 equal bytes gives the same code on every run. No vault has to be created,
    // since the dialog needs only a parent and the text.
    const QString code = CrmRecoveryCode::format(QByteArray(32, '\x5A'));
    auto shown = showCrmRecoveryCode(rig.window.get(), code);
    rig.settle();
    auto *done = rig.find<MvButton>(QStringLiteral("crm-recovery-done"));
    QVERIFY(done && !done->isButtonEnabled());
    // Neither Escape nor a click in the window's corner may end this dialog, because the code
    // would be lost before the user has saved it. The pending task and the button still on show
    // prove that both were ignored.
    QTest::keyClick(rig.find<MvDialog>(QStringLiteral("crm-recovery-dialog")), Qt::Key_Escape);
    QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(4, 4));
    rig.settle();
    QVERIFY(!shown.isReady());
    QVERIFY(rig.find<MvButton>(QStringLiteral("crm-recovery-done")));
    // The last group is what follows the final dash; the dialog asks for it as proof that the code
    // was written down.
    const QString last = code.mid(code.lastIndexOf(QLatin1Char('-')) + 1);
    // Lower case and outer spaces are typed on purpose: the comparison has to accept the group
    // however the user enters it.
    rig.typed(QStringLiteral("crm-recovery-last"), QStringLiteral("  ") + last.toLower() + QStringLiteral(" "));
    // The right group alone is not enough; the box must be ticked as well.
    QVERIFY(!done->isButtonEnabled());
    rig.find<MvCheckbox>(QStringLiteral("crm-recovery-saved"))->activate();
    rig.settle();
    QVERIFY(done->isButtonEnabled());
    done->activate();
    // The task finishes when the dialog closes, so waiting for it also lets the closing animation
    // run out before the rig is torn down.
    rig.wait(std::move(shown));
}

void TestCrmVaultWidgets::codeDialogDoneEitherOrder_data() {
    QTest::addColumn<bool>("tickFirst");
    QTest::newRow("tick, then type the last group") << true;
    QTest::newRow("type the last group, then tick") << false;
}

// Real keystrokes: "Done" follows whichever control the user finishes last.
void TestCrmVaultWidgets::codeDialogDoneEitherOrder() {
    QFETCH(bool, tickFirst);
    VaultScreenRig rig;
    const QString code = CrmRecoveryCode::format(QByteArray(32, '\x3C'));
    const QString last = code.mid(code.lastIndexOf(QLatin1Char('-')) + 1);
    auto shown = showCrmRecoveryCode(rig.window.get(), code);
    rig.settle();
    auto *done = rig.find<MvButton>(QStringLiteral("crm-recovery-done"));
    auto *saved = rig.find<MvCheckbox>(QStringLiteral("crm-recovery-saved"));
    auto *field = rig.find<MvTextField>(QStringLiteral("crm-recovery-last"));
    // A field has either a line editor or a multi-line one, so the line editor is checked here
    // before the keystrokes below rely on it.
    QVERIFY(done && saved && field && field->lineEdit());
    // Space toggles the box, so the first call ticks it and another press would untick it again.
    const auto tick = [&] {
        saved->setFocus();
        QTest::keyClick(saved, Qt::Key_Space);
    };
    // Types the first three characters, checks that "Done" is still off, then adds the final one.
    // Together these spell the group when it has four characters; if the code's grouping changes,
    // this split has to change too.
    const auto type = [&] {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), last.left(3).toLower());
        QVERIFY(!done->isButtonEnabled());
        QTest::keyClick(field->lineEdit(), last.back().toLower().toLatin1());
    };
    // Each branch checks that "Done" is still off after its first step, so neither the tick nor
    // the text can enable it alone.
    if (tickFirst) {
        tick();
        QVERIFY(saved->value());
        QVERIFY(!done->isButtonEnabled());
        type();
    } else {
        type();
        QVERIFY(!done->isButtonEnabled());
        tick();
        QVERIFY(saved->value());
    }
    QVERIFY(done->isButtonEnabled());
    // Un-ticking takes the way out away again.
    QTest::keyClick(saved, Qt::Key_Space);
    QVERIFY(!done->isButtonEnabled());
    QTest::keyClick(saved, Qt::Key_Space);
    QVERIFY(done->isButtonEnabled());
    // Finishing with Return on the focused button keeps the whole path on the keyboard.
    done->setFocus();
    QTest::keyClick(done, Qt::Key_Return);
    QVERIFY(rig.until([&] { return shown.isReady(); }));
}

void TestCrmVaultWidgets::openAndRecoverForms() {
    VaultScreenRig rig;
    rig.wait(rig.vault->refreshStatus());
    auto created = rig.vault->create(kGatePassword);
    rig.wait(std::move(created));
    // Locking without a reason puts the existing vault back behind the gate, so the gate offers
    // the open form instead of the create form.
    rig.vault->lock(std::nullopt);
    CrmVaultGate *gate = rig.gate();
    // The whole test is measured against this count, so it has to be taken after the vault is
    // created and locked.
    const int before = rig.vaultRig.server.requestCount();
    rig.find<MvButton>(QStringLiteral("crm-vault-open"))->activate();
    rig.settle();
    // Opening with an empty password is stopped in the form and sends nothing.
    QCOMPARE(rig.vaultRig.server.requestCount(), before);
    rig.typed(QStringLiteral("crm-vault-password"), QStringLiteral("wrong password!"));
    rig.find<MvButton>(QStringLiteral("crm-vault-open"))->activate();
    QVERIFY(rig.until([&] { return rig.vault->error().has_value(); }));
    QCOMPARE(crmMessageOf(rig, QStringLiteral("crm-vault-error")), QStringLiteral("The password is not correct."));
    // A refused password is cleared from the field, so the next attempt starts empty.
    QCOMPARE(rig.find<MvTextField>(QStringLiteral("crm-vault-password"))->text(), QString());

    rig.find<MvButton>(QStringLiteral("crm-vault-use-recovery"))->activate();
    rig.settle();
    QCOMPARE(gate->mode(), CrmVaultGate::Mode::recovery);
    // Blank text stands in for a missing code: it is refused locally, before the passwords are
    // looked at.
    rig.typed(QStringLiteral("crm-vault-code"), QStringLiteral("   "));
    rig.find<MvButton>(QStringLiteral("crm-vault-recover"))->activate();
    rig.settle();
    QCOMPARE(crmMessageOf(rig, QStringLiteral("crm-vault-local-message")), QStringLiteral("That recovery code is not valid."));
    // A well-formed code made from other bytes passes the format check, so the form goes on to the
    // password and stops at its nine characters. Whether the code fits this vault is not reached.
    rig.typed(QStringLiteral("crm-vault-code"), CrmRecoveryCode::format(QByteArray(32, '\x11')));
    rig.typed(QStringLiteral("crm-vault-password"), QStringLiteral("123456789"));
    rig.typed(QStringLiteral("crm-vault-confirm"), QStringLiteral("123456789"));
    rig.find<MvButton>(QStringLiteral("crm-vault-recover"))->activate();
    rig.settle();
    QCOMPARE(crmMessageOf(rig, QStringLiteral("crm-vault-local-message")), QStringLiteral("Use at least 10 characters."));
    // One request in all: the attempt with the wrong password. The empty open and both refused
    // recoveries added none.
    QCOMPARE(rig.vaultRig.server.requestCount(), before + 1);
}

void TestCrmVaultWidgets::failedRewrapToasts() {
    // The recovery code opened the vault but the new password was refused: the gate goes with the
    // open phase, so the reason shows as a danger toast over the window.
    VaultScreenRig rig;
    rig.wait(rig.vault->refreshStatus());
    // createVault() is used here, not a plain create, because the recovery form below needs the
    // real code it keeps.
    rig.createVault();
    rig.vault->lock(std::nullopt);
    // The refusal is queued before the button is pressed. Recovery first opens the vault with the
    // code and then sends the key wrapped under the new password; only that second step meets this
    // reply.
    rig.vaultRig.server.enqueueFor("POST", "/api/crm/vault/rewrap", CrmFakeVaultServer::fail(400, "Rewrap refused"));
    CrmVaultGate *gate = rig.gate();
    Q_UNUSED(gate);
    rig.find<MvButton>(QStringLiteral("crm-vault-use-recovery"))->activate();
    rig.settle();
    rig.typed(QStringLiteral("crm-vault-code"), rig.recoveryCode);
    rig.typed(QStringLiteral("crm-vault-password"), QStringLiteral("a new long password"));
    rig.typed(QStringLiteral("crm-vault-confirm"), QStringLiteral("a new long password"));
    rig.find<MvButton>(QStringLiteral("crm-vault-recover"))->activate();
    QVERIFY(rig.until([&] { return MvToast::current(rig.window.get()) != nullptr; }));
    // The failed rewrap does not close the vault again: the phase stays open while the error keeps
    // the server's own words for the toast.
    QCOMPARE(rig.vault->phase(), CrmVaultPhase::open);
    QCOMPARE(*rig.vault->error(), QStringLiteral("Rewrap refused"));
}

// Durations are rounded up to whole minutes, so the label does not promise less time than is left.
// Only zero and negative values give "less than 1 min".
void TestCrmVaultWidgets::durations_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("label");
    // 59 min 1 s is 3541 seconds, which rounds up to 60 minutes and so moves into the hour form.
    // An exact 59 minutes further down stays as it is.
    QTest::newRow("59:01") << 59 * 60 + 1 << "1 h";
    QTest::newRow("0:30") << 30 << "1 min";
    QTest::newRow("0") << 0 << "less than 1 min";
    QTest::newRow("past") << -40 << "less than 1 min";
    QTest::newRow("59 min") << 59 * 60 << "59 min";
    QTest::newRow("90 min") << 90 * 60 << "1 h 30 min";
    // A full number of hours drops the minutes part instead of showing zero minutes.
    QTest::newRow("2 h") << 120 * 60 << "2 h";
}

void TestCrmVaultWidgets::durations() {
    QFETCH(int, seconds);
    QFETCH(QString, label);
    QCOMPARE(crmDurationLabel(std::chrono::seconds(seconds)), label);
    // The auto-lock choices have wording of their own: 90 minutes reads "90 min" here, but "1 h 30
    // min" as a remaining time.
    QCOMPARE(crmAutoLockLabel(90), QStringLiteral("90 min"));
    QCOMPARE(crmAutoLockLabel(60), QStringLiteral("1 hour (recommended)"));
}

void TestCrmVaultWidgets::statusLineAndBanner() {
    VaultScreenRig rig;
    rig.wait(rig.vault->refreshStatus());
    rig.wait(rig.vault->create(kGatePassword));
    QCOMPARE(rig.vault->phase(), CrmVaultPhase::open);
    // Line and banner are given the vault rig's clock, so advancing it is enough to change what
    // they show, without real waiting.
    auto *line = new CrmVaultStatusLine(rig.vault.get(), &rig.vaultRig.clock, rig.window.get());
    auto *banner = new CrmSensitiveAccessBanner(rig.vault.get(), &rig.vaultRig.clock, rig.window.get());
    line->show();
    banner->show();
    QCOMPARE(line->text(), QStringLiteral("Closes in 30 min if unused"));
    // After 10 min 30 s of the 30 minutes, 19 min 30 s remain, which rounds up to 20.
    rig.vaultRig.clock.advance(10min + 30s);
    QCOMPARE(line->text(), QStringLiteral("Closes in 20 min if unused"));
    // Zero minutes means no automatic closing. The line then drops the countdown and a risk
    // warning appears.
    rig.wait(rig.vault->setAutoLock(0));
    QCOMPARE(line->text(), QStringLiteral("Open until you close it"));
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-vault-risk")));

    // Support is an optional: empty until the server has answered, then true or false. Comparing
    // with a filled true waits for a known yes.
    QVERIFY(rig.until([&] { return rig.vault->sensitiveSupported() == std::optional<bool>(true); }));
    // The expiry is set on the fake server before access is enabled, because the reply carries it.
    // It is taken from the vault's clock, not the machine's, so that the 11 minutes below pass it
    // by one.
    rig.vaultRig.vault.sensitiveExpiresAt = (rig.vaultRig.clock.now() + 10min).toUtc().toIso8601String();
    rig.wait(rig.vault->enableSensitiveAccess(kGatePassword));
    QVERIFY(rig.vault->sensitiveAccessOn());
    QVERIFY(banner->shown());
    QVERIFY(rig.find<CrmMessage>(QStringLiteral("crm-sensitive-banner")));
    // The expiry passes with nothing else happening: the banner goes by itself.
    rig.vaultRig.clock.advance(11min);
    rig.settle();
    QVERIFY(!banner->shown());
    QVERIFY(!rig.find<CrmMessage>(QStringLiteral("crm-sensitive-banner")));
}

void TestCrmVaultWidgets::settingsDialog() {
    VaultScreenRig rig;
    rig.wait(rig.vault->refreshStatus());
    rig.wait(rig.vault->create(kGatePassword));
    // Cleared on the fake server before the dialog opens, to show the state in which the user has
    // not chosen an auto-lock time.
    rig.vaultRig.vault.autoLockMinutes.reset();
    auto shown = showCrmVaultSettings(rig.window.get(), rig.vault.get());
    rig.settle();
    // No choice yet: neither the select nor keep-open.
    QVERIFY(!rig.find<QWidget>(QStringLiteral("crm-vault-auto-lock")));
    QVERIFY(!rig.find<MvSwitch>(QStringLiteral("crm-vault-keep-open")));
    // This switch depends on whether the server supports sensitive access, so it may appear later
    // than the dialog itself.
    QVERIFY(rig.until([&] { return rig.find<MvSwitch>(QStringLiteral("crm-sensitive-switch")) != nullptr; }));
    // Both controls turn up in the dialog already open, which shows that it follows the controller
    // and need not be reopened.
    rig.wait(rig.vault->setAutoLock(60));
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-vault-auto-lock")));
    // Later steps look the switch up again instead of reusing this pointer, since the panel may
    // rebuild its controls when the vault changes.
    auto *keep = rig.find<MvSwitch>(QStringLiteral("crm-vault-keep-open"));
    QVERIFY(keep && !keep->value());
    // Turning keep-open on asks for the password; cancelling changes nothing and sends nothing.
    const int before = rig.vaultRig.server.requestCount();
    keep->activate();
    rig.settle();
    auto *field = rig.find<MvTextField>(QStringLiteral("crm-vault-keep-open-password"));
    QVERIFY(field);
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-vault-risk")));
    // Escape goes to the field's editor, where the focus would be. It closes only the password
    // prompt; the settings dialog stays, as the next step finds its switch again.
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    rig.settle();
    QVERIFY(!rig.vault->keepOpen());
    QCOMPARE(rig.vaultRig.server.requestCount(), before);
    // The password confirms it.
    rig.find<MvSwitch>(QStringLiteral("crm-vault-keep-open"))->activate();
    rig.settle();
    rig.typed(QStringLiteral("crm-vault-keep-open-password"), kGatePassword);
    rig.find<MvButton>(QStringLiteral("crm-vault-keep-open-confirm"))->activate();
    QVERIFY(rig.until([&] { return rig.vault->keepOpen(); }));
    QVERIFY(rig.find<QWidget>(QStringLiteral("crm-vault-risk")));
    // Off needs no password.
    rig.find<MvSwitch>(QStringLiteral("crm-vault-keep-open"))->activate();
    // Keep-open has to be off before the next step as well: while it is on, the panel shows its
    // own risk line, and find() searches the whole window.
    QVERIFY(rig.until([&] { return !rig.vault->keepOpen(); }));
    // The sensitive password dialog carries no risk line.
    rig.find<MvSwitch>(QStringLiteral("crm-sensitive-switch"))->activate();
    rig.settle();
    QVERIFY(rig.find<MvTextField>(QStringLiteral("crm-sensitive-password")));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("crm-vault-risk")));
    rig.typed(QStringLiteral("crm-sensitive-password"), QStringLiteral("wrong password!"));
    rig.find<MvButton>(QStringLiteral("crm-sensitive-confirm"))->activate();
    // The refused password is reported in the settings dialog, whose close button is still there
    // to end the task.
    QVERIFY(rig.until([&] { return rig.find<QWidget>(QStringLiteral("crm-vault-settings-error")) != nullptr; }));
    rig.find<MvButton>(QStringLiteral("crm-vault-settings-close"))->activate();
    rig.wait(std::move(shown));
}

void TestCrmVaultWidgets::sensitiveTextHidesItsText() {
    VaultScreenRig rig;
    // Its words have 7, 2, 2, 6, 5 and 3 letters, and so do the decoy's. If the spacing differed,
    // the two hidden pictures could differ without a single letter showing through.
    const QString secret = QStringLiteral("Prefers to be called after six");
    // Other letters in the same words: a picture that depends on the letters tells them apart.
    const QString other = QStringLiteral("Abcdefg hi jk lmnopq rstuv wxy");
    auto *one = new CrmSensitiveText(secret, std::nullopt, rig.window.get());
    // Same text as the first, to show that revealing one leaves the other hidden.
    auto *two = new CrmSensitiveText(secret, std::nullopt, rig.window.get());
    auto *decoy = new CrmSensitiveText(other, std::nullopt, rig.window.get());
    // All three have the same size, because the pictures are compared pixel by pixel.
    one->setGeometry(10, 10, 300, 40);
    two->setGeometry(10, 60, 300, 40);
    decoy->setGeometry(10, 110, 300, 40);
    for (QWidget *w : {static_cast<QWidget *>(one), static_cast<QWidget *>(two), static_cast<QWidget *>(decoy)})
        w->show();
    rig.settle();
    // Searches the widget and everything below it in three places: label text, the widget's
    // descriptive strings, and what assistive technology would read out. A text hidden only from
    // the eye would still be found here.
    const auto holdsText = [&](QWidget *root) {
        QList<QObject *> all{root};
        all += root->findChildren<QObject *>();
        for (QObject *o : std::as_const(all)) {
            if (auto *label = qobject_cast<MvTextLabel *>(o); label && label->text().contains(secret))
                return true;
            auto *widget = qobject_cast<QWidget *>(o);
            if (!widget)
                continue;
            for (const QString &said : {widget->accessibleName(), widget->accessibleDescription(), widget->toolTip(),
                                        widget->whatsThis(), widget->statusTip()})
                if (said.contains(secret))
                    return true;
            // The interface can be null for a widget without accessibility support, hence the test
            // before reading from it.
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget))
                for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                    if (face->text(kind).contains(secret))
                        return true;
        }
        return false;
    };
    // grab() renders the widget by itself together with its children, so its position in the
    // window does not affect the picture.
    const auto picture = [](QWidget *w) { return w->grab().toImage(); };
    QVERIFY(!holdsText(one));
    // What it paints while hidden says nothing of the letters.
    const QImage hidden = picture(one);
    QCOMPARE(hidden, picture(decoy));
    auto *reveal = one->findChild<MvPressable *>(QStringLiteral("crm-sensitive-reveal"));
    QCOMPARE(reveal->semanticsLabel(), QStringLiteral("Hidden sensitive content. Tap to reveal it."));
    QVERIFY(reveal->findChild<QWidget *>(QStringLiteral("crm-sensitive-blur")));
    // Copying while hidden puts nothing of it on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The copy shortcut goes to the focused control. The clipboard was filled with a known word
    // first, so text left from elsewhere cannot decide the check.
    reveal->setFocus();
    QTest::keyClick(reveal, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QGuiApplication::clipboard()->text().contains(secret));
    reveal->activate();
    rig.settle();
    QVERIFY(one->revealed() && !two->revealed());
    QVERIFY(holdsText(one) && !holdsText(two));
    // The picture changes on reveal, which also shows that the comparison is able to notice a
    // difference.
    QVERIFY(picture(one) != hidden);
    // Hidden again: at once nothing holds the text, and it looks as it did before the reveal.
    one->findChild<MvIconButton *>(QStringLiteral("crm-sensitive-hide"))->activate();
    // Checked before settle() on purpose: the text has to leave the widget tree at the moment of
    // hiding. A label merely waiting for deferred deletion would still be found.
    QVERIFY(!one->revealed());
    QVERIFY(!holdsText(one));
    rig.settle();
    QVERIFY(!holdsText(one));
    QCOMPARE(picture(one), hidden);
    // And it reveals again.
    one->findChild<MvPressable *>(QStringLiteral("crm-sensitive-reveal"))->activate();
    rig.settle();
    QVERIFY(one->revealed() && holdsText(one));
}

void TestCrmVaultWidgets::commonBlocks() {
    VaultScreenRig rig;
    // A missing kind and an unknown one both fall back to "Note"; an unknown channel further down
    // falls back to "Other".
    QCOMPARE(crmKindLabel(std::nullopt), QStringLiteral("Note"));
    QCOMPARE(crmKindLabel(QStringLiteral("Summary")), QStringLiteral("Note"));
    QCOMPARE(crmKindLabel(QStringLiteral("follow_up")), QStringLiteral("Follow-up"));
    QCOMPARE(crmInteractionTypeLabel(QStringLiteral("in_person")), QStringLiteral("In person"));
    QCOMPARE(crmChannelLabel(QStringLiteral("fax")), QStringLiteral("Other"));
    // A fixed present keeps the year rule independent of the day the test runs: a date in 2026
    // omits the year, one in 2025 shows it.
    const DateTime now = DateTime::local(2026, 3, 2, 9);
    QVERIFY(!crmDate(DateTime::local(2026, 1, 16), Language::english, now).contains(QLatin1String("2026")));
    QVERIFY(crmDate(DateTime::local(2025, 3, 2), Language::english, now).contains(QLatin1String("2025")));
    QCOMPARE(crmDate(std::nullopt, Language::english, now), QString());

    auto *snippet = new CrmSnippetText(QStringLiteral("<mark>Budget</mark> &quot;Q3&quot; review"), 3, rig.window.get());
    // The mark tags are removed and the entities decoded in the visible text. The highlight is
    // kept separately as positions in that plain text, here the six letters of "Budget".
    QCOMPARE(snippet->plainText(), QStringLiteral("Budget \"Q3\" review"));
    QCOMPARE(snippet->marks(), (QList<QPair<int, int>>{{0, 6}}));
    auto *longSnippet = new CrmSnippetText(QString(QStringLiteral("word ")).repeated(200), 3, rig.window.get());
    // The line breaks depend on the width, so the size is set before the lines are read. 200 words
    // cannot fit in three lines of 200 pixels, so the last one ends in an ellipsis.
    longSnippet->resize(200, 100);
    QCOMPARE(longSnippet->visibleLines().size(), 3);
    QVERIFY(longSnippet->visibleLines().last().endsWith(QChar(0x2026)));

    auto *plain = new CrmRow(new QLabel(QStringLiteral("Ana")), nullptr, nullptr, nullptr, {}, true, rig.window.get());
    // A row that leads nowhere stays out of the tab order.
    QCOMPARE(plain->focusPolicy(), Qt::NoFocus);
    QVERIFY(!plain->isActive());

    // The prompt keeps a blank text, trims a word and gives nothing when dismissed.
    auto prompt = crmPromptText(rig.window.get(), 12, [] { return QStringLiteral("New circle"); });
    rig.settle();
    rig.typed(QStringLiteral("crm-prompt-field"), QStringLiteral("    "));
    rig.find<MvButton>(QStringLiteral("crm-prompt-save"))->activate();
    rig.settle();
    // Saving blank text leaves the prompt open, so its task is still pending.
    QVERIFY(!prompt.isReady());
    // The limit counts spaces: two leading ones, "Friends", a space and "an" make 12. Trimming
    // happens on saving, not while typing.
    QCOMPARE(rig.typed(QStringLiteral("crm-prompt-field"), QStringLiteral("  Friends and family  ")),
             QStringLiteral("  Friends an"));
    rig.typed(QStringLiteral("crm-prompt-field"), QStringLiteral(" Friends "));
    rig.find<MvButton>(QStringLiteral("crm-prompt-save"))->activate();
    rig.settle();
    QCOMPARE(takeResult(prompt), std::optional<QString>(QStringLiteral("Friends")));
    auto dismissed = crmPromptText(rig.window.get(), 12, [] { return QStringLiteral("New circle"); });
    rig.settle();
    // The click lands near the corner of the dialog's route, outside the prompt itself, which
    // dismisses it. The empty name finds the route by type.
    QTest::mouseClick(rig.find<MvDialogRoute>(QString()) ? static_cast<QWidget *>(rig.find<MvDialogRoute>(QString()))
                                                         : rig.window.get(),
                      Qt::LeftButton, {}, QPoint(3, 3));
    rig.settle();
    rig.shell.advance(400ms);
    // An empty optional means dismissed, which a caller can tell apart from a saved text.
    QCOMPARE(takeResult(dismissed), std::optional<QString>());
}

void TestCrmVaultWidgets::reachableFromFrame() {
    // The demo frame: the People view shows the gate, which says People needs a server session; the
    // settings screen has the Vault section. Each theme with each language, for the gallery.
    QFETCH(QString, theme);
    QFETCH(QString, language);
    ShellRig shell({language});
    ZidurezController &controller = shell.demo();
    shell.run(controller.login(QString(), QString()));
    // The page builders are installed before the frame is made, so that switching to People finds
    // its page.
    installViewPages(shell.context.get());
    WorkspaceFrame frame(shell.context.get(), &controller, true);
    shell.context->environment().install(&frame);
    paintAsFrame(shell, &frame, theme);
    frame.resize(1100, 800);
    frame.show();
    frame.setCurrentView(WorkspaceView::people);
    shell.advance(400ms);
    auto *gate = frame.findChild<CrmVaultGate *>();
    QVERIFY(gate);
    // The People view's page is the People screen, showing the gate while the vault cannot open.
    QVERIFY(frame.findChild<PeopleScreen *>());
    QVERIFY(frame.findChild<CrmMessage *>(QStringLiteral("crm-vault-unavailable")));
    saveToGallery(&frame, QStringLiteral("crm-vault-people-demo-%1-%2").arg(theme, language));
    // The screen's vault is the frame's own, made once: asking the frame again finds that one.
    const auto vaults = frame.findChildren<CrmVaultController *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(vaults.size(), 1);
    QCOMPARE(crmVaultOf(&frame), vaults.front());
    QCOMPARE(frame.findChildren<CrmVaultController *>().size(), 1);
    // In the demo the vault has neither a session to work with nor a key store, so it stays
    // unavailable.
    QCOMPARE(crmVaultOf(&frame)->phase(), CrmVaultPhase::unavailable);
    QVERIFY(!crmVaultOf(&frame)->hasKeyStore());
    // The dialog's task ends only when the dialog closes, which does not happen here. Detaching
    // lets it run while the test goes on to look for the section.
    detach(showSettingsScreen(&frame, &controller, true, SettingsScreen::kVault, shell.context.get()));
    shell.advance(400ms);
    QVERIFY(frame.findChild<CrmVaultSettingsPanel *>());
}

void TestCrmVaultWidgets::gallery_data() { addGalleryRows(); }

void TestCrmVaultWidgets::gallery() {
    QFETCH(QString, theme);
    QFETCH(QString, language);
    VaultScreenRig rig({language}, QSize(760, 720));
    paintAsFrame(rig.shell, rig.window.get(), theme);
    // Settles first, so that no picture catches an animation halfway. The theme switch check runs
    // only on the dark rows, which covers it once for each language.
    auto picture = [&](const QString &name) {
        rig.settle();
        saveToGallery(rig.window.get(), QStringLiteral("crm-vault-%1-%2-%3").arg(name, theme, language));
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(rig.window.get(), rig.shell.context->environment(), [&](int ms) { rig.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("crm-vault-%1-%2-%3").arg(name, theme, language));
    };
    rig.wait(rig.vault->refreshStatus());
    CrmVaultGate *gate = rig.gate();
    // A password that is too short leaves a refusal on the form, so the picture includes its
    // message.
    rig.typed(QStringLiteral("crm-vault-password"), QStringLiteral("short"));
    rig.find<MvButton>(QStringLiteral("crm-vault-create"))->activate();
    picture(QStringLiteral("gate-create"));
    // No page removes the gate here, so it is deleted by hand before the vault opens and the next
    // gate is made.
    delete gate;
    rig.wait(rig.vault->create(kGatePassword));
    // This lock carries a reason, unlike the ones in the other tests, so the gate is pictured as
    // it looks after an automatic close.
    rig.vault->lock(CrmVaultController::inactivityText());
    gate = rig.gate();
    picture(QStringLiteral("gate-open"));
    rig.find<MvButton>(QStringLiteral("crm-vault-use-recovery"))->activate();
    picture(QStringLiteral("gate-recovery"));
    delete gate;
    // Fixed bytes keep the code in the picture the same from run to run. The dialog is left open
    // at the end, so its task is still pending when the rig goes.
    auto shown = showCrmRecoveryCode(rig.window.get(), CrmRecoveryCode::format(QByteArray(32, '\x3C')));
    rig.shell.advance(400ms);
    picture(QStringLiteral("recovery-code"));
    Q_UNUSED(shown);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the test class is declared in this source file, not in a header.
QTEST_MAIN(TestCrmVaultWidgets)
#include "tst_crm_vault_widgets.moc"
