/*
 * Builds two read-only contact pages, a meeting brief and an answer to who knows about a topic,
 * out of data fetched through the vault's repository. Both follow the same cycle: the constructor
 * draws once with no data and then starts load(), which waits for the reply, stores the result and
 * the failure in members and calls rebuild(). build() then picks between the load state, an empty
 * message and the content by looking at those two members alone. Navigation goes out through the
 * callbacks passed to the constructor, which row taps call with a contact or meeting id. The
 * shared helpers for the header and the row card sit at the top.
 */
#include "app/presentation/people/crm_prep.h"

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_list.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// One card of rows, a divider under every row but the last.
MvSurface *prepSurface(const QList<CrmRow *> &rows) {
    // The divider is not added here: each row gets its flag when it is constructed, so a caller
    // must pass false for the last one. Adding the rows to the layout makes them children of
    // `list`, so callers hand over ownership.
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (CrmRow *row : rows)
        column->addWidget(row);
    return new MvSurface(list);
}

} // namespace

// The title has the only stretch factor, so it takes the width left by the buttons. Back button
// and actions are aligned to the top, which keeps them level with the first line when the title
// wraps.
QWidget *crmDetailHeader(const QString &title, std::function<void()> onBack, const QString &key,
                         const QList<QWidget *> &actions, int titleLines) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(crmBackButton(key, std::move(onBack)), 0, Qt::AlignTop);
    auto *label = crmLabel(title, MvText::heading(QColor()), SettingsInk::text, titleLines);
    label->setObjectName(QStringLiteral("crm-detail-title"));
    row->addWidget(label, 1);
    // Actions are placed in list order and become children of the header, so a widget passed here
    // must not be reused elsewhere.
    for (QWidget *action : actions)
        row->addWidget(action, 0, Qt::AlignTop);
    return header;
}

// ---- meeting preparation ------------------------------------------------------------------------

CrmMeetingPrepView::CrmMeetingPrepView(CrmVaultController *vault, Clock *clock, std::optional<QString> interactionId,
                                       QStringList contactIds, std::function<void()> onBack, CrmOpenId onOpenContact,
                                       CrmOpenId onOpenMeeting, QWidget *parent)
    : CrmPage(vault, clock, parent), m_interactionId(std::move(interactionId)), m_contactIds(std::move(contactIds)),
      m_onBack(std::move(onBack)), m_onOpenContact(std::move(onOpenContact)), m_onOpenMeeting(std::move(onOpenMeeting)) {
    setObjectName(QStringLiteral("crm-prep"));
    // This first draw runs with m_prep and m_error both empty, so build() shows the load state
    // under the fallback title until load() delivers.
    rebuild();
    detach(load());
}

// Fetches the brief and redraws. With a null vault it returns before changing anything, so the
// page stays as the constructor drew it.
QCoro::Task<> CrmMeetingPrepView::load() {
    if (!m_vault)
        co_return;
    // The ticket has to be taken before the suspension, since it is what tells afterwards whether
    // this load may still touch the page.
    const CrmLive ticket = liveTicket();
    // The request captures these copies and not `this`, so running it does not depend on the
    // page's members.
    const QStringList ids = m_contactIds;
    const std::optional<QString> interaction = m_interactionId;
    auto fetch = crmFetch<CrmMeetingPrep>(m_vault, [ids, interaction](std::shared_ptr<CrmRepository> repo) {
        return repo->meetingPrep(ids, interaction);
    });
    CrmReply<CrmMeetingPrep> reply = co_await std::move(fetch);
    std::optional<CrmMeetingPrep> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // Other code can run while the coroutine is suspended, so the ticket is checked before any
    // member is used. Up to here the reply lives in locals of the coroutine, which are simply
    // dropped on return.
    if (!ticket.live())
        co_return;
    // Both members are overwritten together, so a success clears an earlier error and a failure
    // does not leave the old brief beside the new error.
    m_prep = std::move(got);
    m_error = std::move(failure);
    rebuild();
}

void CrmMeetingPrepView::build(QVBoxLayout *column) {
    QString title = QCoreApplication::translate("CrmPrep", "Meeting brief");
    // The meeting's own title replaces the generic one only if the brief is loaded, belongs to a
    // meeting and has a non-empty title. A brief made from contact ids alone may fail the second
    // test and keep "Meeting brief".
    if (m_prep && m_prep->interaction && m_prep->interaction->title && !m_prep->interaction->title->isEmpty())
        title = *m_prep->interaction->title;
    column->addWidget(crmDetailHeader(title, m_onBack, QStringLiteral("crm-prep-back")));
    if (m_prep && m_prep->interaction) {
        auto *line = crmLabel(crmJoin({QCoreApplication::translate("CrmPrep", "Meeting brief"), date(m_prep->interaction->occurredAt)}),
                              MvText::small(QColor()), SettingsInk::secondary, 1);
        line->setObjectName(QStringLiteral("crm-prep-line"));
        column->addWidget(line);
    }
    // The error is tested first and wins over any data. The missing brief must be ruled out here
    // too, because the next branches dereference m_prep.
    if (m_error || !m_prep) {
        column->addWidget(crmLoadState(m_error, QStringLiteral("crm-prep-error")));
    } else if (m_prep->attendees.isEmpty()) {
        auto *message = new CrmMessage(QCoreApplication::translate("CrmPrep", "No attendees to prepare."));
        message->setObjectName(QStringLiteral("crm-prep-empty"));
        column->addWidget(message);
    } else {
        for (const CrmPrepAttendee &attendee : m_prep->attendees)
            column->addWidget(_attendee(attendee));
    }
    // The stretch takes up spare height, so short content stays at the top of the page.
    column->addStretch(1);
}

// Lays out one attendee: name row, role and company, latest interactions, the three lists of open
// items, then recent items. Parts without data are left out together with their headings.
QWidget *CrmMeetingPrepView::_attendee(const CrmPrepAttendee &attendee) {
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("crm-prep-") + attendee.contact.id);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    // The tap handler outlives this call, and `attendee` refers into m_prep, which a later load
    // replaces. The id and the callback are therefore captured by value.
    const QString contactId = attendee.contact.id;
    CrmOpenId openContact = m_onOpenContact;
    auto *name = new CrmRow(crmLabel(attendee.contact.name.isEmpty() ? crmUnreadable() : attendee.contact.name,
                                     MvText::heading(QColor()), SettingsInk::text, 1),
                            nullptr, nullptr, nullptr, [openContact, contactId] {
                                // Calling an empty std::function throws, so a page built without
                                // this callback must ignore the tap.
                                if (openContact)
                                    openContact(contactId);
                            });
    name->setObjectName(QStringLiteral("crm-prep-name-") + contactId);
    column->addWidget(name);
    const QString facts = crmJoin({attendee.contact.role.value_or(QString()), attendee.contact.company.value_or(QString())});
    if (!facts.isEmpty())
        column->addWidget(crmLabel(facts, MvText::small(QColor()), SettingsInk::secondary, 1));
    if (!attendee.lastInteractions.isEmpty()) {
        column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmPrep", "Latest interactions")));
        QList<CrmRow *> rows;
        for (int i = 0; i < attendee.lastInteractions.size(); ++i) {
            const CrmInteraction &interaction = attendee.lastInteractions[i];
            const QString id = interaction.id;
            CrmOpenId openMeeting = m_onOpenMeeting;
            rows.append(new CrmRow(
                crmLabel(interaction.title.value_or(crmUnreadable()), MvText::body(QColor(), 500), SettingsInk::text, 1),
                crmLabel(crmJoin({crmInteractionTypeLabel(interaction.type), date(interaction.occurredAt)}),
                         MvText::small(QColor()), SettingsInk::secondary, 1),
                nullptr, nullptr,
                [openMeeting, id] {
                    if (openMeeting)
                        openMeeting(id);
                },
                i + 1 < attendee.lastInteractions.size()));
        }
        column->addWidget(prepSurface(rows));
    }
    const QList<QPair<QString, QList<CrmItem>>> dueSections = {
        {QCoreApplication::translate("CrmPrep", "My open commitments"), attendee.mine},
        {QCoreApplication::translate("CrmPrep", "Their open commitments"), attendee.theirs},
        {QCoreApplication::translate("CrmPrep", "Open follow-ups"), attendee.openFollowUps},
    };
    // _items() returns null for an empty list, and that result must not reach the layout.
    for (const auto &section : dueSections)
        if (QWidget *items = _items(section.first, section.second, true))
            column->addWidget(items);
    if (QWidget *items = _items(QCoreApplication::translate("CrmPrep", "Most recent"), attendee.recentItems, false))
        column->addWidget(items);
    return block;
}

// Returns a titled card of items, or null if there are none. The box has no parent yet, so the
// caller must add it to a layout. `due` selects which date the rows show.
QWidget *CrmMeetingPrepView::_items(const QString &title, const QList<CrmItem> &items, bool due) {
    if (items.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new CrmSectionTitle(title));
    QList<CrmRow *> rows;
    for (int i = 0; i < items.size(); ++i) {
        const CrmItem &item = items[i];
        // In a due list an item with a due date shows "due " and that date, and one without leaves
        // `when` empty. In the other list the date is when the item occurred.
        QString when;
        if (due && item.dueDate)
            when = QCoreApplication::translate("CrmPrep", "due ") + date(item.dueDate);
        else if (!due)
            when = date(item.occurredAt);
        // Stays empty for an item without a meeting, so the row is given no tap action.
        std::function<void()> onTap;
        if (item.interactionId) {
            const QString id = *item.interactionId;
            CrmOpenId openMeeting = m_onOpenMeeting;
            onTap = [openMeeting, id] {
                if (openMeeting)
                    openMeeting(id);
            };
        }
        rows.append(new CrmRow(crmLabel(item.text.value_or(crmUnreadable()), MvText::body(QColor(), 500), SettingsInk::text),
                               crmLabel(crmJoin({crmKindLabel(item.kind), when}), MvText::small(QColor()),
                                        SettingsInk::secondary, 1),
                               nullptr, nullptr, std::move(onTap), i + 1 < items.size()));
    }
    column->addWidget(prepSurface(rows));
    return box;
}

// ---- who knows ----------------------------------------------------------------------------------

CrmWhoKnowsView::CrmWhoKnowsView(CrmVaultController *vault, Clock *clock, QString topic, std::function<void()> onBack,
                                 CrmOpenId onOpenContact, CrmOpenId onOpenMeeting, QWidget *parent)
    : CrmPage(vault, clock, parent), m_topic(std::move(topic)), m_onBack(std::move(onBack)),
      m_onOpenContact(std::move(onOpenContact)), m_onOpenMeeting(std::move(onOpenMeeting)) {
    setObjectName(QStringLiteral("crm-who-knows"));
    rebuild();
    detach(load());
}

// Same sequence as in the meeting brief: ticket, copy of the input, wait, liveness check, then
// both members and a redraw.
QCoro::Task<> CrmWhoKnowsView::load() {
    if (!m_vault)
        co_return;
    const CrmLive ticket = liveTicket();
    const QString topic = m_topic;
    auto fetch = crmFetch<QList<CrmWhoKnowsPerson>>(m_vault, [topic](std::shared_ptr<CrmRepository> repo) { return repo->whoKnows(topic); });
    CrmReply<QList<CrmWhoKnowsPerson>> reply = co_await std::move(fetch);
    std::optional<QList<CrmWhoKnowsPerson>> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    if (!ticket.live())
        co_return;
    m_people = std::move(got);
    m_error = std::move(failure);
    rebuild();
}

void CrmWhoKnowsView::build(QVBoxLayout *column) {
    // The topic is inserted by a single arg() call, so a percent marker inside the topic itself is
    // shown as typed and not substituted.
    const QString title = QCoreApplication::translate("CrmWhoKnows", "Who knows about “%1”?").arg(m_topic);
    column->addWidget(crmDetailHeader(title, m_onBack, QStringLiteral("crm-who-knows-back")));
    // An absent list means no answer has arrived, while a present but empty list is a real answer
    // with no matches. The two get different displays.
    if (m_error || !m_people) {
        column->addWidget(crmLoadState(m_error, QStringLiteral("crm-who-knows-error")));
    } else if (m_people->isEmpty()) {
        auto *message = new CrmMessage(QCoreApplication::translate("CrmWhoKnows", "Nobody is tied to that topic yet."));
        message->setObjectName(QStringLiteral("crm-who-knows-empty"));
        column->addWidget(message);
    } else {
        for (const CrmWhoKnowsPerson &person : *m_people) {
            column->addWidget(_person(person));
            column->addSpacing(2);
        }
    }
    column->addStretch(1);
}

// Puts the person and the evidence into one card: the first row opens the contact, and the rows
// below open the meeting a mention came from.
QWidget *CrmWhoKnowsView::_person(const CrmWhoKnowsPerson &person) {
    QList<CrmRow *> rows;
    const QString contactId = person.contact.id;
    CrmOpenId openContact = m_onOpenContact;
    const QString facts = crmJoin({person.contact.role.value_or(QString()), person.contact.company.value_or(QString())});
    rows.append(new CrmRow(crmLabel(person.contact.name, MvText::body(QColor(), 500), SettingsInk::text, 1),
                           crmLabel(facts, MvText::small(QColor()), SettingsInk::secondary, 1), nullptr, nullptr,
                           [openContact, contactId] {
                               if (openContact)
                                   openContact(contactId);
                           },
                           !person.evidence.isEmpty()));
    for (int i = 0; i < person.evidence.size(); ++i) {
        const CrmWhoKnowsEvidence &evidence = person.evidence[i];
        // For a contact "Name" and a meeting "Budget" this gives "Name mentioned this on", the
        // date, then "(meeting Budget)". Without a meeting title the text ends at the date.
        QString line = person.contact.name + QCoreApplication::translate("CrmWhoKnows", " mentioned this on ") +
                       date(evidence.occurredAt);
        if (evidence.interactionTitle)
            line += QCoreApplication::translate("CrmWhoKnows", " (meeting ") + *evidence.interactionTitle + QStringLiteral(")");
        std::function<void()> onTap;
        // The title and the id are independent: evidence can name a meeting in its text and still
        // have no tap action if the id is missing.
        if (evidence.interactionId) {
            const QString id = *evidence.interactionId;
            CrmOpenId openMeeting = m_onOpenMeeting;
            onTap = [openMeeting, id] {
                if (openMeeting)
                    openMeeting(id);
            };
        }
        auto *row = new CrmRow(new CrmSnippetText(evidence.snippet, 3),
                               crmLabel(line, MvText::small(QColor()), SettingsInk::secondary, 1), nullptr, nullptr,
                               std::move(onTap), i + 1 < person.evidence.size());
        rows.append(row);
    }
    MvSurface *card = prepSurface(rows);
    card->setObjectName(QStringLiteral("crm-who-") + contactId);
    return card;
}

} // namespace zidurez
