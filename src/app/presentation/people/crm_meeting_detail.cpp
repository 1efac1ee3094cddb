/*
 * Shows one recorded interaction and lets its proposed attendees be confirmed or removed. load()
 * fetches the record through the vault into m_meeting, and build() draws the whole page from it,
 * from m_error and from the base's m_busy and m_names. A confirm or remove never edits m_meeting:
 * it goes through act(), which lets one action run at a time and loads the record again after
 * success. Loads can overlap, so each takes a number from m_loads and a reply with an older number
 * is dropped.
 */
#include "app/presentation/people/crm_meeting_detail.h"

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_list.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zidurez {

namespace {

inline constexpr MvGlyph kMeetingPrepGlyph{0xE063};
inline constexpr MvGlyph kMeetingPersonGlyph{0xE19F};
inline constexpr MvGlyph kMeetingRemoveGlyph{0xE1B2};

// Sends one confirmation after another; the first failure ends the walk.
QCoro::Task<> meetingConfirmEach(std::shared_ptr<CrmRepository> repo, QStringList ids) {
    // Each call is awaited before the next starts, so an exception leaves the loop at once: with
    // ids a, b, c and a failure at b, a has been sent and answered and c is never sent.
    for (const QString &id : ids) {
        auto one = repo->setAttendance(id);
        co_await std::move(one);
    }
}

// Drops the returned record so that the call fits CrmCall, whose task carries no value. An
// exception still passes through the co_await to whoever waits.
QCoro::Task<> meetingDiscard(QCoro::Task<CrmAttendance> task) { co_await std::move(task); }

} // namespace

CrmMeetingDetail::CrmMeetingDetail(CrmVaultController *vault, Clock *clock, QString interactionId,
                                   QHash<QString, QString> names, std::function<void()> onBack, CrmOpenId onOpenContact,
                                   std::function<void()> onPrepare, QWidget *parent)
    : CrmPage(vault, clock, parent), m_interactionId(std::move(interactionId)), m_onBack(std::move(onBack)), m_onOpenContact(std::move(onOpenContact)), m_onPrepare(std::move(onPrepare)) {
    m_names = std::move(names);
    setObjectName(QStringLiteral("crm-meeting-detail"));
    // Puts up the header and the progress indicator at once, as m_meeting is still empty; load()
    // builds the page again when its reply arrives.
    rebuild();
    detach(load());
}

// Gives copies, so a caller may keep the list while a reload replaces m_meeting. Before the first
// successful load the list is empty.
QList<CrmAttendance> CrmMeetingDetail::proposed() const {
    QList<CrmAttendance> out;
    if (m_meeting)
        for (const CrmAttendance &attendance : m_meeting->attendance)
            if (attendance.status == QLatin1String("proposed"))
                out.append(attendance);
    return out;
}

QCoro::Task<> CrmMeetingDetail::load() {
    if (!m_vault)
        co_return;
    // Taken before the call is sent. After the co_await, live() has to be asked before m_loads is
    // read, because the page, and its members with it, may be gone by then.
    const CrmLive ticket = liveTicket();
    const quint64 number = ++m_loads;
    // Copied so that the closure below needs no pointer to the page.
    const QString id = m_interactionId;
    auto fetch = crmFetch<CrmMeeting>(m_vault, [id](std::shared_ptr<CrmRepository> repo) { return repo->interaction(id); });
    CrmReply<CrmMeeting> reply = co_await std::move(fetch);
    std::optional<CrmMeeting> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // Only the latest load counts: an older reply must not overwrite a newer one.
    if (!ticket.live() || number != m_loads)
        co_return;
    // A failed reload leaves the meeting already on screen as it is. The failure text is stored
    // only when there is nothing to show, which is also the only case in which build() reads
    // m_error.
    if (got)
        m_meeting = std::move(got);
    else if (!m_meeting)
        m_error = std::move(failure);
    rebuild();
}

// The row changes only when the reload after success brings the record back with its new status;
// until then it stays in the list with its buttons idle.
void CrmMeetingDetail::confirm(const QString &attendanceId) {
    detach(act([attendanceId](std::shared_ptr<CrmRepository> repo) {
        return meetingDiscard(repo->setAttendance(attendanceId));
    }));
}

// rejectAttendance() already gives a task without a value, so it needs no meetingDiscard() around
// it as setAttendance() does.
void CrmMeetingDetail::remove(const QString &attendanceId) {
    detach(act([attendanceId](std::shared_ptr<CrmRepository> repo) { return repo->rejectAttendance(attendanceId); }));
}

// The ids are collected before anything is sent, so the walk covers the people proposed at the
// moment of the press and nobody who is added later.
void CrmMeetingDetail::confirmAll() {
    QStringList ids;
    for (const CrmAttendance &attendance : proposed())
        ids.append(attendance.id);
    detach(_confirmAll(ids));
}

QCoro::Task<> CrmMeetingDetail::_confirmAll(QStringList ids) {
    const CrmLive ticket = liveTicket();
    // The whole walk is a single action: the page stays busy from the first id to the last and is
    // loaded once at the end, not once for each attendee.
    auto walk = act([ids](std::shared_ptr<CrmRepository> repo) { return meetingConfirmEach(repo, ids); }, true);
    // False means either that a call failed or that act() turned the walk away because another
    // action was running. After a failure act() has already cleared m_busy, so an m_busy still set
    // below belongs to another action, and this reload stays out of its way.
    const bool done = co_await std::move(walk);
    // A walk that stopped midway confirmed some attendees on the server: show them as they are,
    // unless the vault closed meanwhile (asking again would only meet the closed vault).
    if (!done && ticket.live() && !m_busy) {
        // Runs outside act(), so the buttons work meanwhile; if an action started now loads too,
        // the number in load() decides which reply is used.
        auto again = load();
        co_await std::move(again);
    }
}

// Reads the page's state without changing it. The same code serves the waiting, failed, loaded and
// busy page, and rebuild() calls it with an empty column each time.
void CrmMeetingDetail::build(QVBoxLayout *column) {
    QString title;
    if (m_meeting)
        title = m_meeting->interaction.title.value_or(crmUnreadable());
    auto *prepare = new MvIconButton(kMeetingPrepGlyph);
    prepare->setObjectName(QStringLiteral("crm-meeting-prep"));
    prepare->setTooltip(QCoreApplication::translate("CrmMeetingDetail", "Prepare meeting"));
    // The closure holds a copy of the callback instead of the page. It is tested before use
    // because calling an empty std::function throws.
    std::function<void()> onPrepare = m_onPrepare;
    prepare->setOnPressed([onPrepare] {
        if (onPrepare)
            onPrepare();
    });
    // Added before the check for a meeting, so the way back is there while the record loads and
    // after a failure too.
    column->addWidget(crmDetailHeader(title, m_onBack, QStringLiteral("crm-meeting-back"), {prepare}));
    if (!m_meeting) {
        column->addWidget(crmLoadState(m_error, QStringLiteral("crm-meeting-error")));
        column->addStretch(1);
        return;
    }
    const CrmInteraction &interaction = m_meeting->interaction;
    // Stays empty without a duration, and crmJoin() then leaves it out together with its
    // separator; a duration of 45 gives "45 min".
    QString minutes;
    if (interaction.durationMin)
        minutes = QString::number(*interaction.durationMin) + QStringLiteral(" min");
    auto *facts = crmLabel(crmJoin({crmInteractionTypeLabel(interaction.type), date(interaction.occurredAt), minutes}),
                           MvText::small(QColor()), SettingsInk::secondary, 1);
    facts->setObjectName(QStringLiteral("crm-meeting-facts"));
    column->addWidget(facts);

    // One proposed attendee brings up only the note below; two or more bring up "Confirm all" as
    // well.
    const QList<CrmAttendance> proposedNow = proposed();
    QPointer<CrmMeetingDetail> self(this);
    MvButton *all = nullptr;
    if (proposedNow.size() >= 2) {
        all = new MvButton(QCoreApplication::translate("CrmMeetingDetail", "Confirm all"));
        all->setObjectName(QStringLiteral("crm-confirm-all"));
        all->setVariant(MvButtonVariant::secondary);
        all->setSize(MvButtonSize::sm);
        // act() rebuilds the page when it starts and when it ends, so the button loses its handler
        // for the time of an action and gets it back afterwards.
        if (!m_busy)
            all->setOnPressed([self] {
                if (self)
                    self->confirmAll();
            });
    }
    column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmMeetingDetail", "Attendees"), all));
    if (!proposedNow.isEmpty()) {
        auto *note = new CrmMessage(QCoreApplication::translate("CrmMeetingDetail", "Your AI proposed some people as attendees. Confirm or remove them."),
                                    MvGlyphs::sparkles);
        note->setObjectName(QStringLiteral("crm-meeting-proposed-note"));
        column->addWidget(note);
    }
    if (m_meeting->attendance.isEmpty()) {
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmMeetingDetail", "No attendees.")));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const QList<CrmAttendance> &attendance = m_meeting->attendance;
        for (int i = 0; i < attendance.size(); ++i) {
            const CrmAttendance record = attendance[i];
            // Only the exact status "proposed" gets the two buttons. A record with another status
            // gets the check mark and the label "Confirmed".
            const bool isProposed = record.status == QLatin1String("proposed");
            QWidget *trailing = nullptr;
            if (isProposed) {
                trailing = new QWidget;
                auto *buttons = new QHBoxLayout(trailing);
                buttons->setContentsMargins(0, 0, 0, 0);
                buttons->setSpacing(4);
                auto *confirm = new MvButton(QCoreApplication::translate("CrmMeetingDetail", "Confirm"));
                confirm->setObjectName(QStringLiteral("crm-confirm-") + record.id);
                confirm->setSize(MvButtonSize::sm);
                auto *remove = new MvIconButton(kMeetingRemoveGlyph);
                remove->setObjectName(QStringLiteral("crm-remove-") + record.id);
                remove->setTooltip(QCoreApplication::translate("CrmMeetingDetail", "Remove"));
                if (!m_busy) {
                    // The press starts act(), whose rebuild() retires the row this button sits in,
                    // so the closure carries its own id and not a reference to the record.
                    confirm->setOnPressed([self, id = record.id] {
                        if (self)
                            self->confirm(id);
                    });
                    remove->setOnPressed([self, id = record.id] {
                        if (self)
                            self->remove(id);
                    });
                } else {
                    remove->setOnPressed(nullptr);
                }
                buttons->addWidget(confirm);
                buttons->addWidget(remove);
            } else {
                auto *check = new QLabel(MvGlyphs::check.text());
                check->setObjectName(QStringLiteral("crm-confirmed-") + record.id);
                check->setFont(mvIconFont(16));
                mvFollowFontSize(check, 16, true);
                QPalette tint = check->palette();
                // The colour is set once for this label; a palette change makes CrmPage build the
                // page again, which asks for it anew.
                tint.setColor(QPalette::WindowText, MvToneColors::color(MvTone::success));
                check->setPalette(tint);
                trailing = check;
            }
            // An id missing from the map, for example while the contacts are still loading, shows
            // as "Unknown person" until setNames() brings a map that has it.
            const QString name = m_names.value(record.contactId, QCoreApplication::translate("CrmMeetingDetail", "Unknown person"));
            CrmOpenId openContact = m_onOpenContact;
            // The final argument is true for a row with another one below it: of three attendees,
            // rows 0 and 1 get true and row 2 false.
            auto *row = new CrmRow(crmLabel(name, MvText::body(QColor(), 500), SettingsInk::text, 1),
                                   crmLabel(isProposed ? QCoreApplication::translate("CrmMeetingDetail", "Proposed") : QCoreApplication::translate("CrmMeetingDetail", "Confirmed"),
                                            MvText::small(QColor()), SettingsInk::secondary, 1),
                                   new SettingsGlyph(kMeetingPersonGlyph, 16, SettingsInk::secondary), trailing,
                                   [openContact, contactId = record.contactId] {
                                       if (openContact)
                                           openContact(contactId);
                                   },
                                   i + 1 < attendance.size());
            row->setObjectName(QStringLiteral("crm-attendee-") + record.id);
            rows->addWidget(row);
        }
        column->addWidget(new MvSurface(list));
    }

    column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmMeetingDetail", "Meeting notes")));
    if (m_meeting->items.isEmpty()) {
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmMeetingDetail", "Nothing saved yet.")));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < m_meeting->items.size(); ++i) {
            // A reference is enough, as no closure is made from the item: these rows get an empty
            // handler and open nothing.
            const CrmItem &item = m_meeting->items[i];
            rows->addWidget(new CrmRow(crmLabel(item.text.value_or(crmUnreadable()), MvText::body(QColor(), 500),
                                                SettingsInk::text),
                                       crmLabel(crmKindLabel(item.kind), MvText::small(QColor()), SettingsInk::secondary, 1),
                                       nullptr, nullptr, {}, i + 1 < m_meeting->items.size()));
        }
        column->addWidget(new MvSurface(list));
    }
    column->addStretch(1);
}

} // namespace zidurez
