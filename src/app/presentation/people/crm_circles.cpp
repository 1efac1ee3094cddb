/*
 * Draws the user's circles in two groups, proposed ones first, and carries out their creation,
 * renaming, approval and deletion. load() brings the list into m_circles and rebuilds the page;
 * build() lays it out from that field, with one _surface() for each group that has circles. The
 * changes run through the inherited act(). Creating, renaming and deleting first wait for a
 * dialog, and go on only if the page still exists when it closes.
 */
#include "app/presentation/people/crm_circles.h"

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_list.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zidurez {

namespace {

inline constexpr MvGlyph kCirclesTabGlyph{0xE0D7};
inline constexpr MvGlyph kCirclesPlusGlyph{0xE13D};
inline constexpr MvGlyph kCirclesEditGlyph{0xE1F9};
inline constexpr MvGlyph kCirclesDeleteGlyph{0xE18D};

// Creating, renaming and approving return the circle, which act() has no use for here: this awaits
// the task and drops its value. An exception from the task still reaches whoever awaits this one.
QCoro::Task<> circlesDiscard(QCoro::Task<CrmCircle> task) { co_await std::move(task); }

} // namespace

CrmCirclesView::CrmCirclesView(CrmVaultController *vault, Clock *clock, QHash<QString, QString> names, QWidget *parent)
    : CrmPage(vault, clock, parent) {
    m_names = std::move(names);
    setObjectName(QStringLiteral("crm-circles"));
    // Drawn once before the load, while m_circles has no value, so the page shows its load state
    // until the answer is in.
    rebuild();
    detach(load());
}

QString CrmCirclesView::membersLine(const CrmCircle &circle, const QHash<QString, QString> &names) {
    if (circle.memberIds.isEmpty())
        return QCoreApplication::translate("CrmCircles", "No people");
    QStringList shown;
    // Names follow the order of memberIds, and ids past the sixth leave no trace: eight members
    // show six names. For two ids of which only the first is known, as Ana, the line is "Ana, …".
    for (const QString &id : circle.memberIds.mid(0, 6))
        shown.append(names.value(id, QStringLiteral("…")));
    return shown.join(QStringLiteral(", "));
}

QCoro::Task<> CrmCirclesView::load() {
    if (!m_vault)
        co_return;
    const CrmLive ticket = liveTicket();
    // Only the latest load may write. If a second one starts while the first waits, the first
    // comes back holding 1 against an m_loads of 2 and is dropped, whichever answers first.
    const quint64 number = ++m_loads;
    auto fetch = crmFetch<QList<CrmCircle>>(m_vault, [](std::shared_ptr<CrmRepository> repo) { return repo->circles(); });
    CrmReply<QList<CrmCircle>> reply = co_await std::move(fetch);
    std::optional<QList<CrmCircle>> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    if (!ticket.live() || number != m_loads)
        co_return;
    // A failed reload leaves the circles of an earlier load in place. build() looks at m_error
    // only while there are none, so the list stays on screen.
    if (got)
        m_circles = std::move(got);
    else
        m_error = std::move(failure);
    rebuild();
}

QCoro::Task<> CrmCirclesView::_create() {
    QPointer<CrmCirclesView> self(this);
    auto prompt = crmPromptText(this, 120, [] { return QCoreApplication::translate("CrmCircles", "New circle"); });
    const std::optional<QString> name = co_await std::move(prompt);
    // The page can be destroyed while the prompt is open, so `self` is tested before any member is
    // used. A name that does come back is already trimmed and not empty, thanks to
    // crmPromptText().
    if (!self || !name)
        co_return;
    const QString chosen = *name;
    auto done = act([chosen](std::shared_ptr<CrmRepository> repo) { return circlesDiscard(repo->createCircle(chosen)); });
    co_await std::move(done);
}

// The circle is taken by value because the coroutine goes on after its caller has returned, when
// m_circles may hold another list.
QCoro::Task<> CrmCirclesView::_rename(CrmCircle circle) {
    QPointer<CrmCirclesView> self(this);
    auto prompt = crmPromptText(this, 120, [] { return QCoreApplication::translate("CrmCircles", "Rename circle"); },
                                circle.name.value_or(QString()));
    const std::optional<QString> name = co_await std::move(prompt);
    if (!self || !name)
        co_return;
    const QString id = circle.id;
    const QString chosen = *name;
    auto done = act([id, chosen](std::shared_ptr<CrmRepository> repo) {
        return circlesDiscard(repo->renameCircle(id, chosen));
    });
    co_await std::move(done);
}

QCoro::Task<> CrmCirclesView::_delete(CrmCircle circle) {
    QPointer<CrmCirclesView> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    auto asked = showMvConfirm(this, [] {
        return MvConfirmTexts{QCoreApplication::translate("CrmCircles", "Delete circle"),
                              QCoreApplication::translate("CrmCircles", "People and their notes are not deleted."),
                              QCoreApplication::translate("CrmCircles", "Delete"), QCoreApplication::translate("CrmCircles", "Cancel")};
    }, options);
    const bool confirmed = co_await std::move(asked);
    if (!self || !confirmed)
        co_return;
    // deleteCircle() goes to act() as it is, without circlesDiscard(), as it has no circle to hand
    // back.
    const QString id = circle.id;
    auto done = act([id](std::shared_ptr<CrmRepository> repo) { return repo->deleteCircle(id); });
    co_await std::move(done);
}

void CrmCirclesView::approve(const QString &circleId) {
    // Nothing is asked first, so the task is started and left to run. The id is captured by value,
    // since the reference may be gone before the repository is reached.
    detach(act([circleId](std::shared_ptr<CrmRepository> repo) { return circlesDiscard(repo->approveCircle(circleId)); }));
}

void CrmCirclesView::build(QVBoxLayout *column) {
    // No value means that no load has succeeded yet, be it still waiting or failed; m_error tells
    // the two apart. An empty list is a value and goes on to "No circles yet." below.
    if (!m_circles) {
        column->addWidget(crmLoadState(m_error, QStringLiteral("crm-circles-error")));
        column->addStretch(1);
        return;
    }
    QList<CrmCircle> proposed;
    QList<CrmCircle> others;
    // Each circle goes to exactly one list and keeps its loaded order. A status other than
    // "proposed" counts among the others, so an unknown one is still shown.
    for (const CrmCircle &circle : *m_circles)
        (circle.status == QLatin1String("proposed") ? proposed : others).append(circle);
    if (!proposed.isEmpty()) {
        column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmCircles", "Proposed")));
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmCircles", "Your AI proposed these circles. Approve or rename them."),
                                         MvGlyphs::sparkles));
        column->addWidget(_surface(proposed));
    }
    QPointer<CrmCirclesView> self(this);
    auto *create = new MvButton(QCoreApplication::translate("CrmCircles", "New circle"));
    create->setObjectName(QStringLiteral("crm-circle-new"));
    create->setVariant(MvButtonVariant::secondary);
    create->setSize(MvButtonSize::sm);
    create->setIcon(kCirclesPlusGlyph);
    // While m_busy is set the button is built without a handler, so no second change starts from
    // it. A later build gives it one again.
    if (!m_busy)
        create->setOnPressed([self] {
            if (self)
                detach(self->_create());
        });
    column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmCircles", "Circles"), create));
    if (others.isEmpty()) {
        auto *message = new CrmMessage(QCoreApplication::translate("CrmCircles", "No circles yet."));
        message->setObjectName(QStringLiteral("crm-circles-empty"));
        column->addWidget(message);
    } else {
        column->addWidget(_surface(others));
    }
    column->addStretch(1);
}

QWidget *CrmCirclesView::_surface(const QList<CrmCircle> &circles) {
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QPointer<CrmCirclesView> self(this);
    for (int i = 0; i < circles.size(); ++i) {
        // A copy for this row: the handlers below capture from it and may run after `circles`, a
        // local list of build(), is gone.
        const CrmCircle circle = circles[i];
        const bool isProposed = circle.status == QLatin1String("proposed");
        auto *subtitle = new QWidget;
        auto *lines = new QVBoxLayout(subtitle);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        auto *members = crmLabel(membersLine(circle, m_names), MvText::small(QColor()), SettingsInk::secondary, 1);
        members->setObjectName(QStringLiteral("crm-circle-members-") + circle.id);
        lines->addWidget(members);
        if (!isProposed && circle.approvedAt) {
            MvTextStyle style = MvText::small(QColor());
            style.size = 11;
            auto *approved = crmLabel(QCoreApplication::translate("CrmCircles", "Approved on ") + date(circle.approvedAt), style, SettingsInk::faint, 1);
            approved->setObjectName(QStringLiteral("crm-circle-approved-") + circle.id);
            lines->addWidget(approved);
        }
        auto *trailing = new QWidget;
        auto *buttons = new QHBoxLayout(trailing);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(4);
        if (isProposed) {
            auto *approve = new MvButton(QCoreApplication::translate("CrmCircles", "Approve"));
            approve->setObjectName(QStringLiteral("crm-circle-approve-") + circle.id);
            approve->setSize(MvButtonSize::sm);
            if (!m_busy)
                approve->setOnPressed([self, id = circle.id] {
                    if (self)
                        self->approve(id);
                });
            buttons->addWidget(approve);
        }
        auto *rename = new MvIconButton(kCirclesEditGlyph);
        rename->setObjectName(QStringLiteral("crm-circle-rename-") + circle.id);
        rename->setTooltip(QCoreApplication::translate("CrmCircles", "Rename circle"));
        // An unreadable circle can't be renamed, as its name would have to be shown in the prompt,
        // but it can still be deleted.
        if (!m_busy && !circle.unreadable)
            rename->setOnPressed([self, circle] {
                if (self)
                    detach(self->_rename(circle));
            });
        buttons->addWidget(rename);
        auto *remove = new MvIconButton(kCirclesDeleteGlyph);
        remove->setObjectName(QStringLiteral("crm-circle-delete-") + circle.id);
        remove->setTooltip(QCoreApplication::translate("CrmCircles", "Delete circle"));
        remove->setTone(MvTone::danger);
        if (!m_busy)
            remove->setOnPressed([self, circle] {
                if (self)
                    detach(self->_delete(circle));
            });
        buttons->addWidget(remove);
        // The empty handler keeps the row itself from being pressed or focused, so only its
        // buttons act. The divider goes under every row but the last: of three rows, the first and
        // second get it.
        auto *row = new CrmRow(crmLabel(circle.name.value_or(crmUnreadable()), MvText::body(QColor(), 500), SettingsInk::text, 1),
                               subtitle, new SettingsGlyph(kCirclesTabGlyph, 16, SettingsInk::secondary), trailing, {},
                               i + 1 < circles.size());
        row->setObjectName(QStringLiteral("crm-circle-") + circle.id);
        rows->addWidget(row);
    }
    return new MvSurface(list);
}

} // namespace zidurez
