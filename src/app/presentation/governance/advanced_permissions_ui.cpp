/*
 * Builds the parts of the group settings that deal with advanced permissions: a crown marker, a
 * framed switch that only passes the user's wish to its callbacks, and a dialog that collects a
 * decision for each person before it applies simple sharing. The dialog keeps its state in plain
 * fields and redraws title, body and buttons from them in rebuild(), so a change of state has to
 * be followed by that call. Loading and applying are static coroutines that hold the dialog
 * through a QPointer and check it again after waiting. Control runs from load to selection, then
 * review, then apply; a stale answer leads back to load, and success closes the dialog with true,
 * which the flow function hands to its caller.
 */
#include "app/presentation/governance/advanced_permissions_ui.h"

#include "app/core/detach.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/governance/governance_widgets.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// A free function has no tr(), so the context is named by hand. The text arrives in a variable,
// which lupdate cannot read; callers therefore mark their literals with QT_TRANSLATE_NOOP, or the
// strings would be left out of the translation files.
QString simpleText(const char *source) { return QCoreApplication::translate("SimpleSharingDialog", source); }

} // namespace

// ---- crown ---------------------------------------------------------------------------------------------

AdvancedPermissionsCrown::AdvancedPermissionsCrown(double size, QWidget *parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("advanced-permissions-crown"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString label = QCoreApplication::translate("AdvancedPermissions", "Group with advanced permissions");
    setToolTip(label);
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new ZidurezIcon(QStringLiteral("crown"), size, MvToneColors::color(MvTone::warning), label, this);
    // The icon covers the whole crown. Letting the mouse through makes the hover land on this
    // widget, which carries the tooltip.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
}

// Together with the fixed size policy this is the exact size a layout gives the crown. A
// fractional size is rounded: 13.5 becomes 14 by 14.
QSize AdvancedPermissionsCrown::sizeHint() const { return QSize(qRound(m_size), qRound(m_size)); }

// Nothing is painted here because the child icon does the drawing.
void AdvancedPermissionsCrown::paintEvent(QPaintEvent *) {}

// ---- section -------------------------------------------------------------------------------------------

AdvancedPermissionsSection::AdvancedPermissionsSection(AdvancedPermissionsState state, bool maySwitch, bool busy,
                                                       std::function<void()> turnOn,
                                                       std::function<void()> switchToSimple, QWidget *parent)
    : QWidget(parent), m_state(std::move(state)), m_maySwitch(maySwitch) {
    setObjectName(QStringLiteral("advanced-permissions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Reads m_state and not the parameter, which was already moved from in the initialiser list.
    const bool on = m_state.enabled();
    auto *icon = new ZidurezIcon(QStringLiteral("crown"), 18,
                                 on ? MvToneColors::color(MvTone::warning) : ZidurezPalette::of(parent).textFaint, {}, this);
    icon->setObjectName(QStringLiteral("advanced-permissions-icon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new MvTextLabel(QCoreApplication::translate("AdvancedPermissions", "Advanced permissions"), this);
    m_description = new MvTextLabel(
        QCoreApplication::translate("AdvancedPermissions", "Custom roles, each collaborator sees only what is assigned to "
                                                           "them, and states per role."),
        this);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    // The note explains why the switch does not respond, so it appears only while the feature is
    // off and this user may not switch it. In the other cases m_ownerNote stays null, and
    // restyle() has to check for that.
    if (!maySwitch && !on) {
        m_ownerNote = new MvTextLabel(
            QCoreApplication::translate("AdvancedPermissions", "Only the group owner can turn on advanced permissions."), this);
        m_ownerNote->setObjectName(QStringLiteral("advanced-owner-note"));
        texts->addWidget(m_ownerNote);
    }
    row->addLayout(texts, 1);
    m_switch = new MvSwitch(on, this);
    m_switch->setObjectName(QStringLiteral("advanced-switch"));
    // Without the right to switch, or while a change is under way, no handler is installed and
    // neither callback can run. The callbacks are moved into the handler, which keeps them after
    // the constructor returns; an empty one is skipped.
    if (maySwitch && !busy) {
        m_switch->setOnChanged([turnOn = std::move(turnOn), switchToSimple = std::move(switchToSimple)](bool value) {
            // The switch shows the caller's state: it turns only when the caller rebuilds it.
            if (value && turnOn)
                turnOn();
            else if (!value && switchToSimple)
                switchToSimple();
        });
    }
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // Comes last because it styles the labels, which must exist by then.
    restyle();
}

bool AdvancedPermissionsSection::switchEnabled() const { return m_switch->isActive(); }

void AdvancedPermissionsSection::restyle() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_title->setStyle(MvText::body(palette.text, 600));
    m_description->setStyle(MvText::small(palette.textSecondary));
    if (m_ownerNote)
        m_ownerNote->setStyle(MvText::small(palette.textFaint));
}

// The label colours are fixed values taken from the palette at the time of styling, so a change of
// theme has to set them again.
void AdvancedPermissionsSection::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AdvancedPermissionsSection::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the one-pixel pen on pixel centres, inside the
    // widget. At a width of 200 the frame runs from 0.5 to 199.5; on the bare rectangle half of
    // the line would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette.surfaceAlt;
    QColor border = palette.border;
    if (m_state.enabled()) {
        const QColor warning = MvToneColors::color(MvTone::warning);
        QColor tint = warning;
        tint.setAlphaF(palette.isDark ? 0.12 : 0.07);
        // The tint laid over the surface colour.
        const double a = tint.alphaF();
        // Mixes each channel by hand so that the fill is opaque and the parent's background does
        // not show through. With a dark palette the share is 0.12: a surface red of 0.10 and a
        // warning red of 1.0 give 0.10 * 0.88 + 1.0 * 0.12 = 0.208.
        fill = QColor::fromRgbF(palette.surface.redF() * (1 - a) + warning.redF() * a,
                                palette.surface.greenF() * (1 - a) + warning.greenF() * a,
                                palette.surface.blueF() * (1 - a) + warning.blueF() * a);
        border = warning;
        border.setAlphaF(0.55);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
}

// ---- simple sharing ------------------------------------------------------------------------------------

const QStringList &simpleSharingLevels() {
    // Built once and kept for the life of the program, so the returned reference stays valid. The
    // list is both the order of the level menu and the test for whether a current role can be
    // taken over as a level.
    static const QStringList levels = {QStringLiteral("viewer"), QStringLiteral("commenter"), QStringLiteral("editor"),
                                       QStringLiteral("admin")};
    return levels;
}

QString simpleSharingLevelLabel(const QString &level) {
    if (level == u"commenter")
        return simpleText(QT_TRANSLATE_NOOP("SimpleSharingDialog", "Comment"));
    if (level == u"editor")
        return simpleText(QT_TRANSLATE_NOOP("SimpleSharingDialog", "Edit"));
    if (level == u"admin")
        return simpleText(QT_TRANSLATE_NOOP("SimpleSharingDialog", "Manage"));
    // An unknown or empty level is also shown as "View", in line with the "viewer" that runLoad()
    // falls back to.
    return simpleText(QT_TRANSLATE_NOOP("SimpleSharingDialog", "View"));
}

SimpleSharingDialog::SimpleSharingDialog(ZidurezController *controller, TaskGroup group, QWidget *parent)
    : MvDialog(tr("Switch to simple sharing"), parent), m_controller(controller), m_group(std::move(group)) {
    setObjectName(QStringLiteral("simple-sharing-dialog"));
    setIcon(MvGlyphs::info);
    setTone(MvTone::violet);
    setMaxWidth(560);
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    setBody(m_content);
    // m_loading starts as true, so this first pass already shows the progress indicator.
    rebuild();
    QPointer<SimpleSharingDialog> self(this);
    // The load starts from the event loop, after the constructor has returned, so its rebuilds
    // work on a finished dialog. A dialog destroyed before that never starts loading.
    QTimer::singleShot(0, this, [self] {
        if (self)
            detach(runLoad(self, std::nullopt));
    });
}

std::optional<SimpleSharingDialog::Decision> SimpleSharingDialog::decision(const QString &key) const {
    // An unknown key yields an empty optional, the same answer as for a person not decided yet.
    return m_decisions.value(key);
}

// True for an empty list too: a group with nobody else in it can go straight on to the review.
bool SimpleSharingDialog::allChosen() const {
    for (const SimpleShareMember &member : m_members) {
        if (!m_decisions.value(member.key()))
            return false;
    }
    return true;
}

// An empty optional equals neither decision, so undecided people are in neither count. With one
// person kept, one removed and one open, both counts are 1.
int SimpleSharingDialog::counted(Decision wanted) const {
    int n = 0;
    for (const SimpleShareMember &member : m_members)
        n += m_decisions.value(member.key()) == wanted ? 1 : 0;
    return n;
}

void SimpleSharingDialog::choose(const QString &key, Decision value) {
    // runApply() has already copied the choices when it starts to wait. A change accepted now
    // would show something other than what was sent.
    if (m_applying)
        return;
    m_decisions[key] = value;
    rebuild();
}

void SimpleSharingDialog::setLevel(const QString &key, const QString &level) {
    if (m_applying)
        return;
    m_levels[key] = level;
    rebuild();
}

void SimpleSharingDialog::review() {
    // Checks the conditions itself, since the method is public and can be called without the
    // button that rebuild() offers.
    if (m_loading || m_loadFailed || !allChosen())
        return;
    m_reviewing = true;
    rebuild();
}

void SimpleSharingDialog::back() {
    if (m_applying)
        return;
    m_reviewing = false;
    rebuild();
}

QCoro::Task<> SimpleSharingDialog::apply() { return runApply(this); }

// Loads the people and merges them with the choices made so far. It is static and takes the
// pointer by value, so the coroutine frame owns a copy that turns null when the dialog is
// destroyed during the wait. The notice is the text shown above the list, or none on the first
// load.
QCoro::Task<> SimpleSharingDialog::runLoad(QPointer<SimpleSharingDialog> self, std::optional<QString> notice) {
    if (!self)
        co_return;
    self->m_loading = true;
    // A reload always returns to the selection step, because the list under review may no longer
    // be the right one.
    self->m_reviewing = false;
    self->m_notice = notice;
    self->rebuild();
    ZidurezController *controller = self->m_controller;
    std::optional<AdvancedPermissionsState> state;
    if (controller) {
        auto load = controller->loadAdvancedPermissions(self->m_group.id());
        state = co_await std::move(load);
    }
    if (!self)
        co_return;
    self->m_loading = false;
    // A missing controller, a missing state and a state without a member list all count as
    // failure. The flag is needed because the list is empty in these cases too, and an empty list
    // alone means that nobody else is in the group.
    self->m_loadFailed = !state || !state->simpleMembers();
    self->m_members = state && state->simpleMembers() ? *state->simpleMembers() : std::vector<SimpleShareMember>{};
    QSet<QString> keys;
    for (const SimpleShareMember &member : self->m_members)
        keys.insert(member.key());
    // Drops the decisions of people who are no longer listed and keeps the others. If A was kept
    // and B removed, and the reload returns B and C, then A's entry goes, B stays removed and C
    // starts undecided, so allChosen() is false until C is decided.
    for (auto it = self->m_decisions.begin(); it != self->m_decisions.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = self->m_decisions.erase(it);
    }
    for (const SimpleShareMember &member : self->m_members) {
        if (!self->m_decisions.contains(member.key()))
            self->m_decisions.insert(member.key(), std::nullopt);
        // A level picked earlier survives the reload. A new person starts with the current role
        // when it is one of the four levels, otherwise with "viewer", the first of them.
        if (!self->m_levels.contains(member.key()))
            self->m_levels.insert(member.key(), simpleSharingLevels().contains(member.currentRole())
                                                    ? member.currentRole()
                                                    : QStringLiteral("viewer"));
    }
    self->rebuild();
}

QCoro::Task<> SimpleSharingDialog::runApply(QPointer<SimpleSharingDialog> self) {
    // m_applying is set before the first wait, so a second press of the confirm button finds it
    // and returns without sending again.
    if (!self || self->m_applying || !self->m_controller)
        co_return;
    self->m_applying = true;
    self->rebuild();
    std::vector<SimpleShareDecision> decisions;
    for (const SimpleShareMember &member : self->m_members) {
        const bool keep = self->m_decisions.value(member.key()) == Decision::keep;
        // A level goes along only for a person who stays: someone kept as editor is sent as true
        // with "editor", someone removed as false with no level.
        decisions.push_back(SimpleShareDecision{member.key(), keep,
                                                keep ? std::optional<QString>(self->m_levels.value(member.key()))
                                                     : std::nullopt});
    }
    ZidurezController *controller = self->m_controller;
    // A reply without a state sets no message: only one set during this call belongs to the toast.
    const std::optional<QString> before = controller->errorMessage();
    auto send = controller->applySimpleSharing(self->m_group.id(), std::move(decisions));
    const SimpleSharingOutcome outcome = co_await std::move(send);
    if (!self)
        co_return;
    // Cleared before the outcome is handled. The widgets that a rebuild creates from here on take
    // input again, which they do not while the flag is set.
    self->m_applying = false;
    if (outcome == SimpleSharingOutcome::applied) {
        governanceToast(self, tr("The group now uses simple sharing."), MvTone::success);
        // The value popped here becomes the result of showSimpleSharingFlow(), so true is given
        // only after the controller reported the change as applied.
        if (MvDialogRoute *route = MvDialogRoute::of(self))
            route->pop(QVariant(true));
        co_return;
    }
    // The server's list no longer matches the one decided on. Loading again keeps the decisions
    // that still apply and asks for a new review instead of sending them a second time.
    if (outcome == SimpleSharingOutcome::stale) {
        auto reload = runLoad(self, tr("The list of people changed. We reloaded it: please review it again."));
        co_await std::move(reload);
        co_return;
    }
    // The controller is read from the QPointer again, because it may have gone during the wait.
    // The dialog stays on the review step with its decisions, so the user can confirm once more.
    governanceFailureToast(self, tr("Could not switch to simple sharing"), before, self->m_controller);
    self->rebuild();
}

void SimpleSharingDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    // Colours are read while the widgets are built, so a new palette needs a full rebuild. That
    // dereferences m_content, hence the check for an event that arrives before the constructor has
    // made it.
    if (event->type() == QEvent::PaletteChange && m_content)
        rebuild();
}

// Throws away the body and creates it again for the current step. The handlers capture a QPointer
// and not this, so one that outlives the dialog does nothing.
void SimpleSharingDialog::rebuild() {
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    governanceClearLayout(layout);
    QPointer<SimpleSharingDialog> self(this);
    auto *cancel = new MvButton(m_reviewing ? tr("Back") : tr("Cancel"));
    cancel->setObjectName(QStringLiteral("simple-cancel"));
    cancel->setVariant(MvButtonVariant::ghost);
    // While the change is being sent the button has no handler: the user can neither go back nor
    // close the dialog with it. Otherwise it leads from the review to the selection, and from the
    // selection out of the dialog with false.
    if (!m_applying) {
        cancel->setOnPressed([self] {
            if (!self)
                return;
            if (self->m_reviewing) {
                self->back();
            } else if (MvDialogRoute *route = MvDialogRoute::of(self)) {
                route->pop(QVariant(false));
            }
        });
    }
    if (m_reviewing) {
        setTitle(tr("Confirm the change"));
        setTone(MvTone::warning);
        layout->addWidget(reviewBody());
        auto *confirm = new MvButton(tr("Confirm and apply"));
        confirm->setObjectName(QStringLiteral("simple-confirm"));
        confirm->setBusy(m_applying);
        if (!m_applying)
            confirm->setOnPressed([self] {
                if (self)
                    detach(self->apply());
            });
        setActions({cancel, confirm});
    } else {
        setTitle(tr("Switch to simple sharing"));
        setTone(MvTone::violet);
        layout->addWidget(selection());
        QList<QWidget *> actions{cancel};
        // During loading and after a failed load there is nothing to review, so only Cancel is
        // offered.
        if (!m_loading && !m_loadFailed) {
            auto *next = new MvButton(tr("Review"));
            next->setObjectName(QStringLiteral("simple-review-button"));
            // The button is visible before everyone is decided but gets its handler only
            // afterwards; choose() rebuilds the dialog, and that installs it after the last
            // decision.
            if (allChosen())
                next->setOnPressed([self] {
                    if (self)
                        self->review();
                });
            actions.append(next);
        }
        setActions(actions);
    }
    // Runs after title, body and buttons are in place, since their size depends on the step shown.
    refitDialog(this);
}

QWidget *SimpleSharingDialog::selection() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("simple-selection"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Loading is tested before failure: a reload after a failed load leaves m_loadFailed set until
    // the answer is in.
    if (m_loading) {
        column->addWidget(governanceProgress(box), 0, Qt::AlignHCenter);
        return box;
    }
    if (m_loadFailed) {
        column->addWidget(governanceText(tr("Could not load the list of people."), MvText::body(palette.textSecondary)));
        return box;
    }
    column->addWidget(governanceText(m_group.title(), MvText::body(palette.text, 600), 1));
    column->addWidget(governanceText(
        tr("With simple sharing there are no custom roles or states per role, and everyone who stays sees all the "
           "group's tasks. Choose who stays and who leaves. Nothing changes until you confirm."),
        MvText::small(palette.textSecondary)));
    if (m_notice) {
        auto *notice = governanceText(*m_notice, MvText::small(MvToneColors::color(MvTone::warning), 600));
        notice->setObjectName(QStringLiteral("simple-notice"));
        column->addWidget(notice);
    }
    if (m_members.empty())
        column->addWidget(governanceText(tr("There is nobody else in this group."), MvText::body(palette.textSecondary)));
    for (const SimpleShareMember &member : m_members)
        column->addWidget(memberCard(member));
    if (!allChosen()) {
        auto *hint = governanceText(tr("Choose Keep or Remove for each person."), MvText::small(palette.textSecondary));
        hint->setObjectName(QStringLiteral("simple-choose-all"));
        column->addWidget(hint);
    }
    return box;
}

QWidget *SimpleSharingDialog::memberCard(const SimpleShareMember &member) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QString key = member.key();
    const std::optional<Decision> chosen = m_decisions.value(key);
    // The flag passed to the frame is true only while this person is undecided.
    auto *card = new GovernanceFrame(!chosen);
    card->setObjectName(QStringLiteral("simple-member-") + key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(governanceText(member.label(), MvText::body(palette.text, 600), 1));
    QStringList facts;
    // The label can be the e-mail address itself, which is then not shown twice.
    if (member.email() != member.label() && !member.email().isEmpty())
        facts.append(member.email());
    if (member.kind() == u"pending")
        facts.append(tr("Pending invitation"));
    else if (member.kind() == u"guest")
        facts.append(tr("Access through tasks or sprints"));
    if (!facts.isEmpty())
        column->addWidget(governanceText(facts.join(QStringLiteral(" · ")), MvText::small(palette.textSecondary), 1));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    QPointer<SimpleSharingDialog> self(this);
    // Captures by reference because it is called only within this method. The tap handler inside
    // it runs later and therefore copies the key and the value.
    const auto chip = [&](const QString &label, const QString &name, Decision value) {
        auto *c = new MvChip(label);
        c->setObjectName(name + key);
        c->setTone(MvTone::violet);
        // With no decision yet, the comparison is false for both chips and neither is selected.
        c->setSelected(chosen == value);
        if (!m_applying)
            c->setOnTap([self, key, value] {
                if (self)
                    self->choose(key, value);
            });
        chips->addWidget(c);
    };
    chip(tr("Keep"), QStringLiteral("simple-keep-"), Decision::keep);
    chip(tr("Remove"), QStringLiteral("simple-remove-"), Decision::remove);
    chips->addStretch(1);
    column->addLayout(chips);
    if (!member.before().isEmpty())
        column->addWidget(governanceText(tr("Now: ") + member.before(), MvText::small(palette.textSecondary)));
    // The effect of staying is shown to undecided people's cards as well, so that it can inform
    // the choice; only Remove hides it.
    if (chosen != Decision::remove) {
        if (!member.after().isEmpty())
            column->addWidget(governanceText(tr("After: ") + member.after(), MvText::small(palette.textSecondary)));
        if (member.widens()) {
            auto *warning = new QWidget;
            warning->setObjectName(QStringLiteral("simple-widens-") + key);
            auto *line = new QHBoxLayout(warning);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            line->addWidget(new ZidurezIcon(QStringLiteral("alert-triangle"), 13, MvToneColors::color(MvTone::warning)), 0,
                            Qt::AlignTop);
            line->addWidget(governanceText(tr("With simple sharing they would see or do more than now."),
                                           MvText::small(MvToneColors::color(MvTone::warning))),
                            1);
            column->addWidget(warning);
        }
    }
    // The level matters only for someone who stays. It is kept in m_levels apart from the
    // decision, so switching to Remove and back to Keep brings the same level back.
    if (chosen == Decision::keep) {
        auto *row = new QHBoxLayout;
        row->addWidget(governanceText(tr("Level"), MvText::small(palette.text)), 1);
        QList<MvMenuItem> items;
        for (const QString &level : simpleSharingLevels())
            items.append(MvMenuItem::of(level, simpleSharingLevelLabel(level)));
        auto *select = new MvSelect(items);
        select->setObjectName(QStringLiteral("simple-level-") + key);
        select->setValue(m_levels.value(key, QStringLiteral("viewer")));
        select->setFixedWidth(150);
        select->setExpand(true);
        select->setEnabledField(!m_applying);
        select->setOnChanged([self, key](const QVariant &value) {
            if (self)
                self->setLevel(key, value.toString());
        });
        row->addWidget(select);
        column->addLayout(row);
    }
    return card;
}

QWidget *SimpleSharingDialog::reviewBody() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("simple-review"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // For three people kept and two removed the line reads "Staying 3 · Leaving 2". The review
    // opens only once everyone is decided, so the two numbers add up to the whole list.
    auto *summary = governanceText(tr("Staying %1 · Leaving %2").arg(counted(Decision::keep)).arg(counted(Decision::remove)),
                                   MvText::body(palette.text, 600));
    summary->setObjectName(QStringLiteral("simple-summary"));
    column->addWidget(summary);
    column->addWidget(governanceText(
        tr("Everyone who stays will see all the group's tasks with the chosen level. Custom roles and states per role "
           "stop applying. Everyone who leaves loses access to the group."),
        MvText::small(palette.textSecondary)));
    // A heading appears only when its list has at least one person.
    if (counted(Decision::keep) > 0) {
        column->addWidget(governanceText(tr("Staying"), MvText::title(palette.text)));
        for (const SimpleShareMember &member : m_members) {
            if (m_decisions.value(member.key()) == Decision::keep)
                column->addWidget(governanceText(QStringLiteral("• %1 — %2").arg(member.label(),
                                                     simpleSharingLevelLabel(m_levels.value(member.key()))),
                                                 MvText::body(palette.text)));
        }
    }
    if (counted(Decision::remove) > 0) {
        column->addWidget(governanceText(tr("Leaving"), MvText::title(palette.text)));
        for (const SimpleShareMember &member : m_members) {
            if (m_decisions.value(member.key()) == Decision::remove)
                column->addWidget(governanceText(QStringLiteral("• ") + member.label(), MvText::body(palette.text)));
        }
    }
    return box;
}

QCoro::Task<bool> showSimpleSharingFlow(QWidget *context, ZidurezController *controller, TaskGroup group) {
    // The factory holds its own copies of the controller pointer and the group, so it does not
    // depend on this function's parameters.
    auto show = showMvDialog<bool>(
        context, [controller, group](MvDialogRoute &) -> QWidget * { return new SimpleSharingDialog(controller, group); },
        false);
    const std::optional<bool> result = co_await std::move(show);
    // A dialog that closes without a result counts as not switched.
    co_return result.value_or(false);
}

} // namespace zidurez
