/*
 * Draws the card that stands in front of People until the vault is open, and runs creating,
 * opening and recovering it. The card is thrown away and built anew from the vault's phase, its
 * busy flag and m_mode each time the vault changes. Typed text, the consent tick and the local
 * message live in the gate, so they outlast a card. The submit coroutines check input, call the
 * vault and then touch the gate only through guarded pointers, since opening the vault removes it.
 * A newly created vault's recovery code is shown in a dialog over the window.
 */
#include "app/presentation/people/crm_vault_gate.h"

#include "app/core/detach.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_page.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {


// The small violet tile with the lock in front of each form's title.
class CrmGateTile : public QWidget {
public:
    // The fixed policy holds the tile to its size hint, so the card's column cannot stretch it
    // across the full width.
    explicit CrmGateTile(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    // The tile zooms with the interface.
    QSize sizeHint() const override {
        const int side = int(std::lround(MvTokens::px(this, 36)));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor violet = MvToneColors::color(MvTone::violet);
        // The fill is drawn without an outline; the pen is then set to violet because the glyph is
        // drawn with it on top.
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(violet, 0.14));
        p.drawRoundedRect(QRectF(rect()), MvTokens::px(this, 9), MvTokens::px(this, 9));
        p.setPen(violet);
        p.setFont(mvIconFont(this, 18));
        mvDrawGlyph(p, rect(), CrmGlyphs::lock);
    }
};

// A rounded box whose border and fill follow the palette: the centred card of at most 460 pixels
// (radius 14, the plain border on the surface) and the box around the recovery code (radius 8, the
// strong border on the alternate surface).
class CrmGateBox : public QWidget {
public:
    CrmGateBox(double radius, bool strong, QWidget *parent) : QWidget(parent), m_radius(radius), m_strong(strong) {}

protected:
    void paintEvent(QPaintEvent *) override {
        // Looked up at each paint rather than stored, so a changed palette shows at the next
        // repaint.
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_strong ? palette.borderStrong() : palette.border, 1));
        p.setBrush(m_strong ? palette.surfaceAlt : palette.surface);
        // A one-pixel line is centred on its path, so the half-pixel inset puts it on whole
        // pixels: in a box 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to 100
        // without being cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    double m_radius;
    bool m_strong;
};

// Returns what follows the last dash: in "AAAA-BBBB-CCCC" the dash is at 9, so the text from 10 on
// is "CCCC". Without a dash lastIndexOf gives -1, the start becomes 0 and the whole code is
// returned.
QString crmLastGroup(const QString &code) { return code.mid(code.lastIndexOf(QLatin1Char('-')) + 1); }

} // namespace

// The three text controllers belong to the gate, not to the fields, which is why typed text is
// still there after a rebuild has replaced the fields.
CrmVaultGate::CrmVaultGate(CrmVaultController *vault, QWidget *parent)
    : QWidget(parent), m_vault(vault), m_password(new MvTextController(QString(), this)),
      m_confirm(new MvTextController(QString(), this)), m_code(new MvTextController(QString(), this)) {
    setObjectName(QStringLiteral("crm-vault-gate"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    // The stretch at position 0 pushes the card down to the middle; rebuild adds its counterpart
    // below the card.
    outer->addStretch(1);
    if (m_vault)
        connect(m_vault, &CrmVaultController::changed, this, [this] { rebuild(); });
    rebuild();
}

// The controllers are children of the gate, and Qt deletes children in the base destructor, so
// they can still be emptied here.
CrmVaultGate::~CrmVaultGate() { clearFields(); }

void CrmVaultGate::fitCard() {
    // A fixed width lets the card's texts wrap to it and take the height they need.
    if (!m_card)
        return;
    // The 32 is the sum of the left and right margins of 16. A gate 400 wide gives a card of 368,
    // one 250 wide gives 240 rather than 218, and a wide one stops at kMaxWidth.
    const int w = std::clamp(width() - 32, 240, kMaxWidth);
    m_card->setFixedWidth(w);
    // On the first call from rebuild the card has no layout yet, so only the width is set; the
    // height follows in the second call, once the content is in.
    if (QLayout *column = m_card->layout())
        m_card->setFixedHeight(column->totalHeightForWidth(w));
}

void CrmVaultGate::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new width wraps the texts differently, so the height has to be worked out again as well.
    fitCard();
}

// Covers the typed texts only: the consent tick and the local message stay as they are.
void CrmVaultGate::clearFields() {
    m_password->setText(QString());
    m_confirm->setText(QString());
    m_code->setText(QString());
}

// Reports one problem at a time, length first: "abc" with "abd" gives the length message, not the
// mismatch. The size counts UTF-16 units, so a character outside the basic plane, such as most
// emoji, counts as two.
std::optional<QString> CrmVaultGate::newPasswordProblem(const QString &password, const QString &repeat) {
    if (password.size() < 10)
        return QCoreApplication::translate("CrmVaultGate", "Use at least 10 characters.");
    if (password != repeat)
        return QCoreApplication::translate("CrmVaultGate", "The passwords do not match.");
    return std::nullopt;
}

// Both forms share m_password, so the fields are emptied before the rebuild; otherwise a password
// typed to open the vault would turn up as the new one in the recovery form. The old form's local
// message goes too.
void CrmVaultGate::setMode(Mode mode) {
    m_mode = mode;
    m_local.reset();
    clearFields();
    rebuild();
}

// m_card must already be the new card, since the texts are created as its children.
void CrmVaultGate::addHeader(QVBoxLayout *column, const QString &title, const QString &line) {
    // Straight into the card's column: the texts wrap to the card's width.
    column->addWidget(new CrmGateTile(m_card));
    auto *heading = new SettingsText(title, MvText::heading(QColor()), SettingsInk::text, 0, m_card);
    heading->setObjectName(QStringLiteral("crm-vault-title"));
    column->addWidget(heading);
    column->addWidget(new SettingsText(line, MvText::small(QColor()), SettingsInk::secondary, 0, m_card));
}

// With fresh true this builds the pair for choosing a password, used when creating and when
// recovering; with false, the single field for opening. Both write to m_password, so the submit
// methods read the same place whichever form is shown.
void CrmVaultGate::addPasswordFields(QVBoxLayout *column, bool fresh) {
    // The same limit applies to both fields. If only one were cut at 256 characters, a longer
    // password pasted into both would not match itself.
    auto limit = [](const QString &text) { return text.left(256); };
    MvTextFieldOptions password;
    password.controller = m_password;
    password.label = fresh ? QCoreApplication::translate("CrmVaultGate", "New vault password") : QCoreApplication::translate("CrmVaultGate", "Vault password");
    password.obscure = true;
    password.inputFormatters.append(limit);
    password.autofillHints = {QStringLiteral("password")};
    password.enabled = true;
    // Enter submits only where one password is enough; the forms with a repeat field are sent with
    // their button.
    if (!fresh) {
        QPointer<CrmVaultGate> self(this);
        password.inputAction = MvInputAction::done;
        password.onSubmitted = [self](const QString &) {
            if (self)
                detach(self->submitOpen());
        };
    }
    auto *field = new MvTextField(password);
    field->setObjectName(QStringLiteral("crm-vault-password"));
    column->addWidget(field);
    if (!fresh)
        return;
    MvTextFieldOptions repeat;
    repeat.controller = m_confirm;
    repeat.label = QCoreApplication::translate("CrmVaultGate", "Repeat the password");
    repeat.obscure = true;
    repeat.inputFormatters.append(limit);
    auto *confirm = new MvTextField(repeat);
    confirm->setObjectName(QStringLiteral("crm-vault-confirm"));
    column->addWidget(confirm);
}

// The local message and the vault's can appear together, as they come from separate checks. Of the
// vault's own two, the error wins and the notice shows only without one.
void CrmVaultGate::addFeedback(QVBoxLayout *column) {
    if (m_local) {
        auto *message = new CrmMessage(*m_local, MvGlyphs::alertCircle, MvTone::danger);
        message->setObjectName(QStringLiteral("crm-vault-local-message"));
        column->addWidget(message);
    }
    if (m_vault && m_vault->error()) {
        auto *message = new CrmMessage(*m_vault->error(), MvGlyphs::alertCircle, MvTone::danger);
        message->setObjectName(QStringLiteral("crm-vault-error"));
        column->addWidget(message);
    } else if (m_vault && m_vault->notice()) {
        auto *message = new CrmMessage(*m_vault->notice(), CrmGlyphs::lock, MvTone::neutral);
        message->setObjectName(QStringLiteral("crm-vault-notice"));
        column->addWidget(message);
    }
}

// Builds the whole card again from the current state. It runs on each vault change, on a change of
// mode and from the submit methods, so anything that must last has to be kept in the gate or the
// vault, not in a widget made here.
void CrmVaultGate::rebuild() {
    // Keep the field being typed in focused across the rebuild.
    QString focused;
    // The focus sits on an editor inside the field, so the walk goes up to the enclosing
    // MvTextField. Its object name is what is remembered, because the field itself is about to be
    // replaced by another with the same name. This has to happen before the old card is retired.
    if (QWidget *f = focusWidget())
        for (QWidget *w = f; w && w != this; w = w->parentWidget())
            if (qobject_cast<MvTextField *>(w)) {
                focused = w->objectName();
                break;
            }
    crmRetire(m_card);
    auto *card = new CrmGateBox(14, false, this);
    m_card = card;
    m_card->setObjectName(QStringLiteral("crm-vault-card"));
    fitCard();
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->insertWidget(1, m_card, 0, Qt::AlignHCenter);
    // After the first insert the layout holds the upper stretch and the card, which is 2 items, so
    // the lower stretch is added. On later runs that stretch is already there and no second one is
    // put in.
    if (outer->count() < 3)
        outer->addStretch(1);

    // A gate without a vault takes the unavailable branch, and busy is false.
    const CrmVaultPhase phase = m_vault ? m_vault->phase() : CrmVaultPhase::unavailable;
    const bool busy = m_vault && m_vault->busy();
    QPointer<CrmVaultGate> self(this);
    // The helper captures by reference because it is used only inside this call. The press handler
    // outlives the call, so it takes its own copies of the guarded pointer and the action.
    auto primary = [&](const QString &label, const char *key, std::function<QCoro::Task<>(CrmVaultGate *)> run) {
        auto *button = new MvButton(busy ? QCoreApplication::translate("CrmVaultGate", "Protecting the key…") : label);
        button->setObjectName(QString::fromLatin1(key));
        button->setVariant(MvButtonVariant::primary);
        button->setExpand(true);
        button->setBusy(busy);
        // While the vault is busy the button has no handler, so a second press cannot start the
        // same work twice.
        if (!busy)
            button->setOnPressed([self, run] {
                if (self)
                    detach(run(self.data()));
            });
        column->addWidget(button);
    };
    auto ghost = [&](const QString &label, const char *key, Mode target) {
        auto *button = new MvButton(label);
        button->setObjectName(QString::fromLatin1(key));
        button->setVariant(MvButtonVariant::ghost);
        button->setExpand(true);
        // Changing form is also held back while busy, as setMode would empty the fields in the
        // middle of an operation.
        if (!busy)
            button->setOnPressed([self, target] {
                if (self)
                    self->setMode(target);
            });
        column->addWidget(button);
    };

    switch (phase) {
    case CrmVaultPhase::loading: {
        QWidget *spinner = crmSpinner(28, true, m_card);
        spinner->setObjectName(QStringLiteral("crm-vault-loading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        break;
    }
    case CrmVaultPhase::unavailable: {
        auto *message = new CrmMessage(CrmVaultController::needsSessionText(), MvGlyphs::info, MvTone::neutral);
        message->setObjectName(QStringLiteral("crm-vault-unavailable"));
        column->addWidget(message);
        break;
    }
    case CrmVaultPhase::error: {
        auto *retry = new MvButton(QCoreApplication::translate("CrmVaultGate", "Retry"));
        retry->setObjectName(QStringLiteral("crm-vault-retry"));
        retry->setVariant(MvButtonVariant::secondary);
        retry->setSize(MvButtonSize::sm);
        // The vault is read through the gate at the moment of the press, so one that has gone
        // since the card was built is noticed.
        retry->setOnPressed([self] {
            if (self && self->m_vault)
                detach(self->m_vault->refreshStatus());
        });
        // Falls back to the general text when the phase is error but the vault carries no message
        // of its own.
        const QString text = m_vault && m_vault->error() ? *m_vault->error() : CrmVaultController::genericFailureText();
        auto *message = new CrmMessage(text, MvGlyphs::alertCircle, MvTone::danger, retry);
        message->setObjectName(QStringLiteral("crm-vault-load-error"));
        column->addWidget(message);
        break;
    }
    case CrmVaultPhase::none: {
        addHeader(column, QCoreApplication::translate("CrmVaultGate", "Create your vault"),
                                 QCoreApplication::translate("CrmVaultGate", "Your notes about people are encrypted with a password only you know."));
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmVaultGate", "If you forget the password and lose the recovery code, nobody "
                                                     "can recover this data, not even Zidurez."),
                                         MvGlyphs::alertTriangle, MvTone::warning));
        addPasswordFields(column, true);
        // The box and its sentence side by side: the sentence wraps where the box's own label cannot.
        const QString consentText =
            QCoreApplication::translate("CrmVaultGate", "I understand that without the password or the recovery code the data is lost.");
        auto *consentRow = new QHBoxLayout();
        consentRow->setSpacing(8);
        // Starts from m_consent, so a tick survives the rebuilds that submitCreate and the vault's
        // changes cause.
        auto *understand = new MvCheckbox(m_consent);
        understand->setObjectName(QStringLiteral("crm-vault-understand"));
        understand->setAccessibleName(consentText);
        // The handler belongs to the checkbox it points to, so that pointer holds while it runs.
        // The gate is a separate object and is checked.
        understand->setOnChanged([self, understand](bool value) {
            understand->setValue(value);
            if (self)
                self->m_consent = value;
        });
        consentRow->addWidget(understand, 0, Qt::AlignTop);
        consentRow->addWidget(new SettingsText(consentText, MvText::body(QColor()), SettingsInk::text, 0, m_card), 1);
        column->addLayout(consentRow);
        addFeedback(column);
        primary(QCoreApplication::translate("CrmVaultGate", "Create vault"), "crm-vault-create", [](CrmVaultGate *g) { return g->submitCreate(); });
        break;
    }
    // Both phases give the same form, so the card keeps its shape if it is drawn once more after
    // the vault has opened. Which of the two forms appears depends on m_mode alone.
    case CrmVaultPhase::closed:
    case CrmVaultPhase::open:
        if (m_mode == Mode::password) {
            addHeader(column, QCoreApplication::translate("CrmVaultGate", "Vault closed"),
                                     QCoreApplication::translate("CrmVaultGate", "Enter your password to open People for this session."));
            addPasswordFields(column, false);
            addFeedback(column);
            primary(QCoreApplication::translate("CrmVaultGate", "Open vault"), "crm-vault-open", [](CrmVaultGate *g) { return g->submitOpen(); });
            ghost(QCoreApplication::translate("CrmVaultGate", "I forgot the password: use the recovery code"), "crm-vault-use-recovery", Mode::recovery);
        } else {
            addHeader(column, QCoreApplication::translate("CrmVaultGate", "Open with the recovery code"),
                                     QCoreApplication::translate("CrmVaultGate", "Enter the code you saved when you created the vault and choose a new "
                                                 "password."));
            MvTextFieldOptions code;
            code.controller = m_code;
            code.label = QCoreApplication::translate("CrmVaultGate", "Recovery code");
            code.hint = QStringLiteral("XXXX-XXXX-…");
            code.capitalization = MvCapitalization::characters;
            code.inputFormatters.append([](const QString &text) { return text.left(120); });
            auto *field = new MvTextField(code);
            field->setObjectName(QStringLiteral("crm-vault-code"));
            column->addWidget(field);
            // Recovering sets a new password, so the form needs the password and repeat pair, not
            // the single field.
            addPasswordFields(column, true);
            addFeedback(column);
            primary(QCoreApplication::translate("CrmVaultGate", "Open and change the password"), "crm-vault-recover",
                    [](CrmVaultGate *g) { return g->submitRecover(); });
            ghost(QCoreApplication::translate("CrmVaultGate", "Back to the password"), "crm-vault-back", Mode::password);
        }
        break;
    }
    // Run again now that the column is filled, as the card's height depends on its content.
    fitCard();
    m_card->show();
    // Comes last because the new field must exist to be found by name. If the new form has no such
    // field, as after a change of phase, the focus is left alone.
    if (!focused.isEmpty())
        if (auto *field = m_card->findChild<MvTextField *>(focused); field && field->editor())
            field->editor()->setFocus();
}

// Does nothing for an empty password. Nothing of the gate is used after the wait, which matters
// because a successful opening removes it.
QCoro::Task<> CrmVaultGate::submitOpen() {
    const QString password = m_password->text();
    if (password.isEmpty() || !m_vault)
        co_return;
    // The text was copied above, so the field can be emptied before the wait; after a wrong
    // password it has to be typed again.
    m_password->setText(QString());
    QPointer<CrmVaultController> vault = m_vault;
    auto open = vault->openWithPassword(password);
    co_await std::move(open);
}

// Creates the vault in two stages: local checks, whose outcome the rebuild shows, then the vault's
// own work. A password problem hides a missing consent until it is solved, since m_local holds one
// message.
QCoro::Task<> CrmVaultGate::submitCreate() {
    m_local = newPasswordProblem(m_password->text(), m_confirm->text());
    if (!m_local && !m_consent)
        m_local = QCoreApplication::translate("CrmVaultGate", "Confirm you understand the warning to continue.");
    // Runs on success as well, so that a message left from an earlier try disappears.
    rebuild();
    if (m_local || !m_vault)
        co_return;
    // The window outlives the gate, which goes as soon as the vault opens: the code is shown there.
    QPointer<QWidget> window = this->window();
    QPointer<CrmVaultGate> self(this);
    QPointer<CrmVaultController> vault = m_vault;
    auto create = vault->create(m_password->text());
    const std::optional<QString> code = co_await std::move(create);
    // The password is read when the call starts, so the fields are emptied only afterwards,
    // whether or not it succeeded. The vault may have opened by now, hence the check on the gate.
    if (self)
        self->clearFields();
    // Without a code there is nothing to show here; a reason recorded by the vault appears in the
    // card through addFeedback.
    if (code && window) {
        auto shown = showCrmRecoveryCode(window.data(), *code);
        co_await std::move(shown);
    }
}

QCoro::Task<> CrmVaultGate::submitRecover() {
    // The code is checked before the passwords, and one made only of spaces counts as missing.
    // Trimming serves this test alone: the vault receives the text as typed.
    if (m_code->text().trimmed().isEmpty())
        m_local = CrmVaultController::invalidCodeText();
    else
        m_local = newPasswordProblem(m_password->text(), m_confirm->text());
    rebuild();
    if (m_local || !m_vault)
        co_return;
    QPointer<QWidget> window = this->window();
    QPointer<CrmVaultGate> self(this);
    QPointer<CrmVaultController> vault = m_vault;
    auto open = vault->openWithRecovery(m_code->text(), m_password->text());
    const bool ok = co_await std::move(open);
    // There are three outcomes. Success empties the fields; a failure that leaves the vault closed
    // keeps the code and passwords for another try; the third, an open vault with an error, is
    // handled below.
    if (ok) {
        if (self)
            self->clearFields();
        co_return;
    }
    // Opened, but the new password was not stored: the gate is gone with the open phase, so the
    // reason goes over the window.
    if (vault && window && vault->phase() == CrmVaultPhase::open && vault->error()) {
        if (self)
            self->clearFields();
        MvToastOptions options;
        options.tone = MvTone::danger;
        MvToast::show(window.data(), *vault->error(), options);
    }
}

// ---- recovery code dialog ---------------------------------------------------------------------------

QCoro::Task<> showCrmRecoveryCode(QWidget *context, QString code) {
    // The route calls the builder to make its content, so the code is captured by value rather
    // than tied to this function's parameter.
    MvDialogRoute::Builder builder = [code](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("CrmVaultGate", "Save your recovery code"));
        dialog->setObjectName(QStringLiteral("crm-recovery-dialog"));
        dialog->setIcon(CrmGlyphs::lock);
        dialog->setTone(MvTone::warning);
        dialog->setMaxWidth(520);
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new SettingsText(QCoreApplication::translate("CrmVaultGate", "It is the only way in if you forget the password. It is shown "
                                                       "only this once: write it down and keep it somewhere safe, away "
                                                       "from this device."),
                                           MvText::body(QColor()), SettingsInk::secondary, 0, body));
        auto *codeBox = new CrmGateBox(8, true, body);
        auto *codeLabel = new QLabel(code, codeBox);
        codeLabel->setObjectName(QStringLiteral("crm-recovery-code"));
        // Fixes the format, since QLabel would otherwise guess from the content whether to treat
        // it as rich text.
        codeLabel->setTextFormat(Qt::PlainText);
        // Lets the code be selected and copied as well as written down.
        codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        codeLabel->setWordWrap(true);
        QFont mono(QStringLiteral("monospace"));
        // The families are tried in order, and the style hint asks for a fixed-width font if none
        // of them is installed.
        mono.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                          QStringLiteral("Courier")});
        mono.setStyleHint(QFont::Monospace);
        mono.setWeight(QFont::DemiBold);
        mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        mono.setPixelSize(15);
        codeLabel->setFont(mono);
        auto *boxLayout = new QVBoxLayout(codeBox);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        boxLayout->addWidget(codeLabel);
        column->addWidget(codeBox);
        auto *saved = new MvCheckbox(false);
        saved->setObjectName(QStringLiteral("crm-recovery-saved"));
        saved->setText(QCoreApplication::translate("CrmVaultGate", "I saved the code somewhere safe."));
        column->addWidget(saved);
        MvTextFieldOptions options;
        options.label = QCoreApplication::translate("CrmVaultGate", "Type the last group of 4 characters");
        options.capitalization = MvCapitalization::characters;
        // A field without a controller of ours keeps its text to itself; this one tells "Done" of
        // every keystroke, whichever of the two controls the user finishes last.
        auto *lastText = new MvTextController(QString(), body);
        options.controller = lastText;
        auto *last = new MvTextField(options);
        last->setObjectName(QStringLiteral("crm-recovery-last"));
        column->addWidget(last);
        dialog->setBody(body);
        auto *done = new MvButton(QCoreApplication::translate("CrmVaultGate", "Done"));
        done->setObjectName(QStringLiteral("crm-recovery-done"));
        done->setVariant(MvButtonVariant::primary);
        dialog->setActions({done});
        QPointer<MvDialogRoute> where(&route);
        QPointer<MvCheckbox> box(saved);
        QPointer<MvTextField> typed(last);
        QPointer<MvButton> button(done);
        const QString group = crmLastGroup(code);
        // Decides from the current state of both controls whether "Done" works, so the order in
        // which they are completed does not matter. The typed text is trimmed and put in capitals:
        // for a code ending in "-AB3D", " ab3d " is accepted. Only the typed side is converted, so
        // the code's last group is expected in capitals.
        auto evaluate = [where, box, typed, button, group] {
            if (!button)
                return;
            const bool ready = box && box->value() && typed && typed->text().trimmed().toUpper() == group;
            // The handler is set or removed on each call, so clearing the tick or changing the
            // text afterwards disarms "Done" again.
            button->setOnPressed(ready ? std::function<void()>([where] {
                if (where)
                    where->pop(QVariant(true));
            })
                                       : std::function<void()>());
        };
        // The new value is stored first, because evaluate reads it back from the checkbox.
        saved->setOnChanged([saved, evaluate](bool value) {
            saved->setValue(value);
            evaluate();
        });
        // The field is the context object, so the connection ends when the field is destroyed.
        QObject::connect(lastText, &MvTextController::changed, last, evaluate);
        // Sets the starting state: with no tick and no text, "Done" has no handler.
        evaluate();
        // Neither a tap outside nor Escape closes it: only "Done" does.
        MvPopGuard::install(&route, dialog, [] {});
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, std::move(builder), false);
    // Finishes only once the dialog has closed, so submitCreate waits here as well. The dialog's
    // result is not used.
    co_await std::move(shown);
}

} // namespace zidurez
