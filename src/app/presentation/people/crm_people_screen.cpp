/*
 * Runs the People page: a header, the vault's status and one body, which is the gate, a tab or the
 * detail on top of m_stack. The vault's `changed` signal goes to _onVault(), which loads or drops
 * the contacts when the phase changes, and then to _refresh(), which brings header and body in
 * line with the state. _placeBody() replaces the body only when _bodyKey() gives another key.
 * Pages open further details through closures that push onto m_stack. The people list keeps no
 * contacts of its own: it holds positions in the screen's list and renews them when the revision
 * number changes.
 */
#include "app/presentation/people/crm_people_screen.h"

#include <algorithm>

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_circles.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_contact_form.h"
#include "app/presentation/people/crm_meeting_detail.h"
#include "app/presentation/people/crm_page.h"
#include "app/presentation/people/crm_person_profile.h"
#include "app/presentation/people/crm_prep.h"
#include "app/presentation/people/crm_search.h"
#include "app/presentation/people/crm_vault_gate.h"
#include "app/presentation/people/crm_vault_settings.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_recycled_list.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace zidurez {

namespace {

inline constexpr MvGlyph kPeopleGlyph{0xE19F};
inline constexpr MvGlyph kPeopleCirclesGlyph{0xE0D7};
inline constexpr MvGlyph kPeopleSearchGlyph{0xE151};
inline constexpr MvGlyph kPeopleSettingsGlyph{0xE29A};
inline constexpr MvGlyph kPeoplePlusGlyph{0xE13D};
inline constexpr MvGlyph kPeopleChevronGlyph{0xE06F};

// A person's row: the initial in a tinted circle, the name over the role and company, and a
// chevron. The circle and the chevron are drawn by the row itself rather than by widgets of their
// own. The list shows a row for each person in view only and hands it to another person as the list
// scrolls or the filter changes, so everything a row shows is set by `bind`.
class PeopleRow : public CrmRow {
public:
    static constexpr int kAvatar = 28;
    static constexpr int kChevron = 16;

    // The press handler reads m_screen and m_id when it runs and not when it is made, so a row
    // handed to another person opens the person bound last.
    PeopleRow(SettingsText *title, SettingsText *subtitle, QWidget *parent)
        : CrmRow(title, subtitle, nullptr, nullptr,
                 [this] {
                     if (m_screen)
                         m_screen->_push(CrmPersonDetail{m_id});
                 },
                 false, parent),
          m_title(title), m_subtitle(subtitle) {
        // Room for the circle and the chevron beside the texts, with the row's gaps of 10.
        layout()->setContentsMargins(12 + kAvatar + 10, 10, 12 + kChevron + 10, 10);
        // 28 for the circle and 20 more give 48 pixels, which leaves 10 above and below the circle
        // even in a row without a subtitle.
        setMinimumHeight(kAvatar + 20);
    }

    // Whether a row has a subtitle is settled here for its whole life; bind() can change the text
    // but cannot add the label. The list's model therefore keeps the two shapes apart as two
    // kinds.
    static PeopleRow *make(bool withSubtitle, QWidget *parent) {
        return new PeopleRow(crmLabel(QString(), MvText::body(QColor(), 500), SettingsInk::text, 1),
                             withSubtitle ? crmLabel(QString(), MvText::small(QColor()), SettingsInk::secondary, 1) : nullptr,
                             parent);
    }

    void bind(PeopleScreen *screen, const CrmContact &contact, bool divider) {
        m_screen = screen;
        m_id = contact.id;
        const QString name = QStringLiteral("crm-person-") + m_id;
        // The name is set only when it differs, so binding the same person again sends no change
        // signal.
        if (objectName() != name)
            setObjectName(name);
        m_title->setTextIfChanged(contact.name);
        if (m_subtitle)
            m_subtitle->setTextIfChanged(peopleSubtitle(contact));
        // Takes the first character as a reader sees it, which may be several UTF-16 units: for a
        // name that starts with an emoji of two units, `end` is 2, where a plain left(1) would cut
        // it in half. An empty name gives "?".
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, contact.name);
        const qsizetype end = graphemes.toNextBoundary();
        const QString letter = contact.name.isEmpty() || end <= 0 ? QStringLiteral("?") : contact.name.left(end).toUpper();
        // The letter is painted by this row and not by a label, so a new one needs its own
        // update(); an unchanged one costs no repaint.
        if (letter != m_letter) {
            m_letter = letter;
            update();
        }
        setDivider(divider);
        refreshName();
    }

    static QString peopleSubtitle(const CrmContact &contact) {
        return crmJoin({contact.role.value_or(QString()), contact.company.value_or(QString())});
    }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override {
        // The base paints first, so that the circle and the chevron lie on top of its surface.
        CrmRow::paintSurface(painter, rect, state);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The inset of 12 and the width of 28 match the margins set in the constructor: the circle
        // ends at 40 and the texts begin at 50. Change one and the other has to follow.
        const QRectF avatar(rect.left() + 12, rect.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette.accent;
        fill.setAlphaF(0.16);
        painter.setBrush(fill);
        painter.drawEllipse(avatar);
        painter.setPen(palette.accent);
        painter.setFont(MvText::small(palette.accent, 600).font(this, font()));
        painter.drawText(avatar, Qt::AlignCenter, m_letter);
        const QRectF chevron(rect.right() - 12 - kChevron, rect.center().y() - kChevron / 2.0, kChevron, kChevron);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(mvIconFont(14));
        painter.setPen(settingsInk(palette, SettingsInk::faint));
        mvDrawGlyph(painter, chevron, kPeopleChevronGlyph);
        painter.restore();
    }

private:
    SettingsText *m_title;
    SettingsText *m_subtitle;
    QPointer<PeopleScreen> m_screen;
    QString m_id;
    QString m_letter;
};

} // namespace

// The result is the body's key while a tab is shown, so each tab needs a text of its own that
// differs from "gate" and from the detail keys.
QString crmTabName(CrmTab tab) {
    switch (tab) {
    case CrmTab::people: return QStringLiteral("CrmTab.people");
    case CrmTab::circles: return QStringLiteral("CrmTab.circles");
    case CrmTab::search: return QStringLiteral("CrmTab.search");
    }
    return QString();
}

// Two details with the same key count as the same page for _placeBody(). The prefix keeps a person
// and a meeting apart even if their ids are equal.
QString crmDetailKey(const CrmDetail &detail) {
    if (const auto *person = std::get_if<CrmPersonDetail>(&detail))
        return QStringLiteral("crm-profile-") + person->contactId;
    if (const auto *meeting = std::get_if<CrmMeetingDetailEntry>(&detail))
        return QStringLiteral("crm-meeting-detail-") + meeting->interactionId;
    if (const auto *who = std::get_if<CrmWhoKnowsDetail>(&detail))
        return QStringLiteral("crm-who-knows-") + who->topic;
    const auto &prep = std::get<CrmPrepDetail>(detail);
    // A meeting's id takes precedence; without one the contact ids are joined in their order, so a
    // and b give "crm-prep-a,b".
    return QStringLiteral("crm-prep-") + prep.interactionId.value_or(prep.contactIds.join(QLatin1Char(',')));
}

// Finds the query anywhere in the name, the company, an alias or a tag, without regard to case: "
// LE " finds "Alexa". The role, though shown in the row, is not searched. A blank query matches
// everyone.
bool crmContactMatches(const CrmContact &contact, const QString &query) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (contact.name.toLower().contains(needle) || contact.company.value_or(QString()).toLower().contains(needle))
        return true;
    for (const QString &alias : contact.aliases)
        if (alias.toLower().contains(needle))
            return true;
    for (const QString &tag : contact.tags)
        if (tag.toLower().contains(needle))
            return true;
    return false;
}

// ---- page ---------------------------------------------------------------------------------------

PeopleScreen::PeopleScreen(CrmVaultController *vault, Clock *clock, QWidget *parent) : QWidget(parent), m_clock(clock) {
    setObjectName(QStringLiteral("crm-people-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("crm-people-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *padded = new QWidget;
    padded->setAutoFillBackground(false);
    m_padded = new QHBoxLayout(padded);
    // A centred column of at most 880 pixels.
    auto *column = new QWidget;
    column->setMaximumWidth(880);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_padded->addStretch(0);
    m_padded->addWidget(column, 1, Qt::AlignTop);
    m_padded->addStretch(0);
    scroll->setWidget(padded);

    m_header = new MvPageHeader(QCoreApplication::translate("PeopleScreen", "People"));
    m_header->setIcon(kPeopleGlyph);
    m_header->setSubtitle(QCoreApplication::translate("PeopleScreen", "Your private memory of contacts. Only you can see it."));
    m_column->addWidget(m_header);
    m_status = new QWidget;
    auto *status = new QVBoxLayout(m_status);
    status->setContentsMargins(0, 8, 0, 0);
    status->setSpacing(8);
    m_column->addWidget(m_status);
    m_column->addSpacing(16);
    // Under the frame's translucent top bar and clear of its floating controls; the frame sets its
    // bars' insets after the page is made, and changes them with the window.
    mvFollowPageInsets(this, m_padded, 880, [](const QWidget *page) { return MvPageBody::padding(page); });
    // Has to come last: it ends in _refresh(), which works on the header, the status widget and
    // the column made above.
    setVault(vault);
}

// Cut here because Qt ends the connection by itself only in the QObject destructor, when the
// members the handler uses are already destroyed.
PeopleScreen::~PeopleScreen() { disconnect(m_listener); }

void PeopleScreen::setVault(CrmVaultController *vault) {
    // The test of m_listener lets the first call through even with a null vault, which equals the
    // initial m_vault; without it the page would never get its first body.
    if (vault == m_vault && m_listener)
        return;
    disconnect(m_listener);
    m_vault = vault;
    if (m_vault) {
        // _onVault() goes first, so the contacts and the stack are already dropped when _refresh()
        // works out which body to show.
        m_listener = connect(m_vault, &CrmVaultController::changed, this, [this] {
            _onVault();
            _refresh();
        });
        // The first visit of the page starts the vault's first status read.
        if (m_vault->phase() == CrmVaultPhase::loading && !m_vault->busy())
            detach(m_vault->refreshStatus());
    }
    // Called by hand for the state the vault is in already: if it is open now, the contacts start
    // loading without waiting for a signal.
    _onVault();
    _refresh();
}

void PeopleScreen::_onVault() {
    const std::optional<CrmVaultPhase> phase = m_vault ? std::optional<CrmVaultPhase>(m_vault->phase()) : std::nullopt;
    // The vault also signals changes that leave the phase as it was. Only a change of phase may
    // load or drop the contacts; otherwise each signal would start another load.
    if (phase == m_lastPhase)
        return;
    m_lastPhase = phase;
    if (phase == CrmVaultPhase::open) {
        detach(_loadContacts());
        return;
    }
    // Nothing of the vault stays on screen behind the gate.
    m_contacts.reset();
    // Emptied so that the next opening starts on a tab and not on a detail from the previous one.
    m_stack.clear();
    // Makes the people list throw away its positions, which pointed into the contacts dropped
    // above.
    ++m_contactsRevision;
}

// Empty until the contacts are loaded. Contacts merged into another are missing, because
// _loadContacts() leaves them out.
QHash<QString, QString> PeopleScreen::_names() const {
    QHash<QString, QString> names;
    if (m_contacts)
        for (const CrmContact &contact : *m_contacts)
            names.insert(contact.id, contact.name);
    return names;
}

void PeopleScreen::setTab(CrmTab tab) {
    if (tab == m_tab)
        return;
    m_tab = tab;
    // The tab is part of both the header's key and the body's, so this one call replaces the tab
    // control and the page below it.
    _refresh();
}

// Goes straight to the list, as neither key depends on the query. The list exists only on the
// people tab; elsewhere the text is just kept.
void PeopleScreen::setQuery(const QString &query) {
    m_query = query;
    if (m_list)
        m_list->sync();
}

// Taken by value and moved onto the stack first, because _refresh() then retires the page whose
// closure sent it.
void PeopleScreen::_push(CrmDetail detail) {
    m_stack.append(std::move(detail));
    _refresh();
}

void PeopleScreen::_pop() {
    if (m_stack.isEmpty())
        return;
    m_stack.removeLast();
    _refresh();
}

QCoro::Task<> PeopleScreen::_loadContacts() {
    if (!m_vault)
        co_return;
    QPointer<PeopleScreen> self(this);
    const CrmLive ticket = CrmLive::of(this, m_vault);
    // Opening the vault, adding a person, "Retry" and the profile can each start a load. If load 2
    // starts while 1 is under way, the reply to 1 finds m_contactLoads at 2 and is dropped.
    const quint64 number = ++m_contactLoads;
    auto fetch = crmFetch<QList<CrmContact>>(m_vault, [](std::shared_ptr<CrmRepository> repo) { return repo->contacts(); });
    CrmReply<QList<CrmContact>> reply = co_await std::move(fetch);
    std::optional<QList<CrmContact>> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // A reply from before a lock, or older than a later load, is dropped.
    if (!ticket.live() || !self || number != m_contactLoads)
        co_return;
    if (got) {
        QList<CrmContact> kept;
        kept.reserve(got->size());
        // Contacts merged into another are left out here, once, so the list, the filter and
        // _names() need no check of their own.
        for (CrmContact &contact : *got)
            if (!contact.mergedInto)
                kept.append(std::move(contact));
        m_contacts = std::move(kept);
        m_error.reset();
        ++m_contactsRevision;
    } else {
        // The earlier contacts stay in place. The list shows the error only when there are none at
        // all, so a failed reload does not blank a list already on screen.
        m_error = failure;
    }
    _refresh();
    // A view made before this list arrived (the tab shown again on reopening, a meeting opened
    // while the list reloads) names its people from it too.
    if (m_body && (qobject_cast<CrmCirclesView *>(m_body) || qobject_cast<CrmSearchView *>(m_body) ||
                   qobject_cast<CrmMeetingDetail *>(m_body)))
        static_cast<CrmPage *>(m_body)->setNames(_names());
}

QCoro::Task<> PeopleScreen::_addPerson() {
    if (m_busy)
        co_return;
    QPointer<PeopleScreen> self(this);
    auto form = showCrmContactForm(this);
    const std::optional<CrmContactDraft> draft = co_await std::move(form);
    // Everything is asked again, because the form may have been open for long: the page can be
    // gone, the vault replaced, or another form's draft be on its way. m_busy is not set while the
    // form is open, so it cannot rule that out.
    if (!self || !draft || !m_vault || m_busy)
        co_return;
    // The _refresh() that follows takes the handler off "Add person" until the call is done.
    m_busy = true;
    _refresh();
    // Taken after the form and not before it, so a lock and reopening while the person was writing
    // does not void the draft; one during the call makes the reply unusable.
    const CrmLive ticket = CrmLive::of(this, m_vault);
    const CrmContactDraft sent = *draft;
    auto fetch = crmFetch<CrmContact>(m_vault, [sent](std::shared_ptr<CrmRepository> repo) { return repo->createContact(sent); });
    CrmReply<CrmContact> reply = co_await std::move(fetch);
    std::optional<CrmContact> created = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // The list is loaded before the profile opens, so the new person is already in it when the
    // user goes back.
    if (created && ticket.live()) {
        auto reload = _loadContacts();
        co_await std::move(reload);
    }
    if (!self)
        co_return;
    if (ticket.live()) {
        // Appended directly instead of through _push(), so that the new page and the cleared
        // m_busy are shown by the single _refresh() at the end.
        if (created)
            m_stack.append(CrmPersonDetail{created->id});
        else if (failure) {
            MvToastOptions options;
            options.tone = MvTone::danger;
            MvToast::show(this, *failure, options);
        }
    }
    m_busy = false;
    _refresh();
}

// Refreshes nothing itself: the page follows the vault's `changed` signal, wherever the closing
// came from.
QCoro::Task<> PeopleScreen::_closeVault() {
    if (!m_vault)
        co_return;
    auto closing = m_vault->close();
    co_await std::move(closing);
}

// The order is the precedence: a vault that is not open hides everything, then a detail covers the
// tabs, and the tab counts only with an empty stack.
QString PeopleScreen::_bodyKey() const {
    if (!m_vault || m_vault->phase() != CrmVaultPhase::open)
        return QStringLiteral("gate");
    if (!m_stack.isEmpty())
        return crmDetailKey(m_stack.last());
    return crmTabName(m_tab);
}

void PeopleScreen::_refresh() {
    // Drops a call that comes from within a refresh, for example through a signal sent while a
    // body is being made; otherwise one body could be replaced while another is still being built.
    if (m_refreshing)
        return;
    m_refreshing = true;
    _refreshHeader();
    _placeBody();
    // Needed even when the body stayed the same, as neither new contacts nor a change of m_busy
    // alters the body's key.
    if (m_list)
        m_list->sync();
    m_refreshing = false;
}

void PeopleScreen::_refreshHeader() {
    const bool open = m_vault && m_vault->phase() == CrmVaultPhase::open;
    // Comparing with an optional holding true means that an unknown answer counts like false: the
    // settings button then depends on autoLockMinutes() alone.
    const bool withSettings =
        open && (m_vault->autoLockMinutes() || m_vault->sensitiveSupported() == std::optional<bool>(true));
    // Made again only when what it shows changes: the vault notifies on every use.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(open).arg(withSettings).arg(m_stack.isEmpty()).arg(int(m_tab));
    // The stack counts only as empty or not, so moving from one detail to the next leaves the
    // header alone. Before the first call the property is unset and reads as an empty text, which
    // no key equals, so the header is made then.
    if (key == m_header->property("crmKey").toString())
        return;
    m_header->setProperty("crmKey", key);
    QPointer<PeopleScreen> self(this);
    QList<QWidget *> actions;
    if (open) {
        if (withSettings) {
            auto *settings = new MvIconButton(kPeopleSettingsGlyph);
            settings->setObjectName(QStringLiteral("crm-vault-settings"));
            settings->setTooltip(QCoreApplication::translate("PeopleScreen", "Vault settings"));
            // The pointer to the screen is checked at the press, as the button lives in the header
            // and the handler must not rely on the screen still being there.
            settings->setOnPressed([self] {
                if (self && self->m_vault)
                    detach(showCrmVaultSettings(self.data(), self->m_vault.data()));
            });
            actions.append(settings);
        }
        auto *close = new MvButton(QCoreApplication::translate("PeopleScreen", "Close vault"));
        close->setObjectName(QStringLiteral("crm-vault-close"));
        close->setVariant(MvButtonVariant::secondary);
        close->setIcon(CrmGlyphs::lock);
        close->setOnPressed([self] {
            if (self)
                detach(self->_closeVault());
        });
        actions.append(close);
    }
    m_header->setActions(actions);
    if (open && m_stack.isEmpty()) {
        auto *tabs = new MvSegmented<int>;
        tabs->setObjectName(QStringLiteral("crm-tabs"));
        tabs->setSegments({{int(CrmTab::people), QCoreApplication::translate("PeopleScreen", "People"), kPeopleGlyph},
                           {int(CrmTab::circles), QCoreApplication::translate("PeopleScreen", "Circles"), kPeopleCirclesGlyph},
                           {int(CrmTab::search), QCoreApplication::translate("PeopleScreen", "Search"), kPeopleSearchGlyph}});
        // Selected before the handler is attached, so that setting up the control cannot call
        // setTab().
        tabs->setSelected(int(m_tab));
        tabs->setOnChanged([self](const int &value) {
            if (self)
                self->setTab(CrmTab(value));
        });
        m_header->setBottom(tabs);
    } else {
        m_header->setBottom(nullptr);
    }
    // The status line and the banner follow the vault on their own; they are made once per opening.
    const bool shownOpen = m_status->property("crmOpen").toBool();
    // Openness is part of the header's key, so the early return above cannot skip a change of it.
    // The unset property reads as false, so nothing is removed on the first opening.
    if (open != shownOpen) {
        // findChildren() gives a list of its own, so retiring the children does not disturb the
        // walk. Only direct children are taken, as deeper ones go with their parents.
        for (QWidget *child : m_status->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QWidget *gone = child;
            crmRetire(gone);
        }
        if (open) {
            // Made in place: their first texts already know the engine's language.
            m_status->layout()->addWidget(new CrmVaultStatusLine(m_vault.data(), m_clock, m_status));
            m_status->layout()->addWidget(new CrmSensitiveAccessBanner(m_vault.data(), m_clock, m_status));
        }
        m_status->setProperty("crmOpen", open);
        m_status->setVisible(open);
    }
}

void PeopleScreen::_placeBody() {
    const QString key = _bodyKey();
    // With the same key the widget stays, along with what it has loaded. Only the top of the stack
    // has a widget: going from a meeting to a person and back makes the meeting's page again, and
    // it loads again.
    if (key == m_bodyKey && m_body)
        return;
    m_bodyKey = key;
    crmRetire(m_body);
    m_body = _makeBody();
    m_column->addWidget(m_body);
    m_body->show();
}

// Makes the widget that belongs to the key just worked out. The pages never touch the stack
// themselves; they get closures that push or pop and that do nothing once the screen is gone.
QWidget *PeopleScreen::_makeBody() {
    CrmVaultController *vault = m_vault;
    // Made in place, so that the first build already knows its language and palette.
    QWidget *host = m_column->parentWidget();
    if (!vault || vault->phase() != CrmVaultPhase::open)
        return new CrmVaultGate(vault, host);
    QPointer<PeopleScreen> self(this);
    auto push = [self](CrmDetail detail) {
        if (self)
            self->_push(std::move(detail));
    };
    auto pop = [self] {
        if (self)
            self->_pop();
    };
    CrmOpenId openContact = [push](const QString &id) { push(CrmPersonDetail{id}); };
    CrmOpenId openMeeting = [push](const QString &id) { push(CrmMeetingDetailEntry{id}); };
    QWidget *page = nullptr;
    if (m_stack.isEmpty()) {
        switch (m_tab) {
        case CrmTab::people:
            // Remembered besides m_body, so that setQuery() and _refresh() can reach the list
            // without asking what kind of body is shown.
            m_list = new CrmPeopleList(this, host);
            return m_list;
        case CrmTab::circles:
            return new CrmCirclesView(vault, m_clock, _names(), host);
        case CrmTab::search:
            return new CrmSearchView(vault, m_clock, _names(), openContact, openMeeting,
                                     [push](const QString &topic) { push(CrmWhoKnowsDetail{topic}); }, host);
        }
    }
    // A copy, as the stack may change later; the closures below in turn take copies of the ids,
    // since they outlive this function.
    const CrmDetail top = m_stack.last();
    if (const auto *person = std::get_if<CrmPersonDetail>(&top)) {
        const QString id = person->contactId;
        // The profile can have the contacts loaded again. The _refresh() after that load finds the
        // same key, so the profile stays in place while the list behind it is renewed.
        page = new CrmPersonProfile(vault, m_clock, id, pop, openMeeting,
                                    [push, id] { push(CrmPrepDetail{std::nullopt, {id}}); },
                                    [self] {
                                        if (self)
                                            detach(self->_loadContacts());
                                    },
                                    host);
    } else if (const auto *meeting = std::get_if<CrmMeetingDetailEntry>(&top)) {
        const QString id = meeting->interactionId;
        // From a meeting the preparation is asked for by the meeting's id with no contacts; from a
        // profile it is the reverse, no meeting and a list of one contact.
        page = new CrmMeetingDetail(vault, m_clock, id, _names(), pop, openContact,
                                    [push, id] { push(CrmPrepDetail{id, {}}); }, host);
    } else if (const auto *who = std::get_if<CrmWhoKnowsDetail>(&top)) {
        page = new CrmWhoKnowsView(vault, m_clock, who->topic, pop, openContact, openMeeting, host);
    } else {
        const auto &prep = std::get<CrmPrepDetail>(top);
        page = new CrmMeetingPrepView(vault, m_clock, prep.interactionId, prep.contactIds, pop, openContact, openMeeting,
                                      host);
    }
    page->setProperty("crmKey", crmDetailKey(top));
    return page;
}

// ---- people list --------------------------------------------------------------------------------

CrmPeopleList::CrmPeopleList(PeopleScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("crm-people"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPointer<PeopleScreen> held(screen);
    MvTextFieldOptions options;
    options.hint = QCoreApplication::translate("PeopleScreen", "Filter people");
    options.prefixIcon = kPeopleSearchGlyph;
    options.maxLines = 1;
    // The kept filter comes back with the list.
    options.initialValue = screen ? screen->query() : QString();
    // Cuts typed or pasted text to its first 200 UTF-16 units.
    options.inputFormatters.append([](const QString &text) { return text.left(200); });
    // The text goes to the screen, which keeps it and calls sync() on this list. The field itself
    // is not made again, so typing goes on undisturbed.
    options.onChanged = [held](const QString &text) {
        if (held)
            held->setQuery(text);
    };
    auto *filter = new MvTextField(options, bar);
    filter->setObjectName(QStringLiteral("crm-people-filter"));
    row->addWidget(filter, 1);
    m_add = new MvButton(QCoreApplication::translate("PeopleScreen", "Add person"), bar);
    m_add->setObjectName(QStringLiteral("crm-add-person"));
    m_add->setIcon(kPeoplePlusGlyph);
    row->addWidget(m_add);
    m_column->addWidget(bar);
    QPointer<CrmPeopleList> self(this);
    MvRecycledList::Model model;
    // The rows are those that passed the filter. An index in these callbacks counts into m_shown,
    // and _contact() turns it into a contact.
    model.count = [self] { return self ? int(self->m_shown.size()) : 0; };
    model.key = [self](int index) { return self->_contact(index).id; };
    // Kind 1 has neither role nor company, and an empty text counts like a missing one. It must
    // agree with make(), where kind 0 is the one with a subtitle.
    model.kind = [self](int index) {
        const CrmContact &contact = self->_contact(index);
        return contact.role.value_or(QString()).isEmpty() && contact.company.value_or(QString()).isEmpty() ? 1 : 0;
    };
    model.make = [](int kind, QWidget *parent) -> QWidget * { return PeopleRow::make(kind == 0, parent); };
    model.bind = [self](QWidget *row, int index) {
        // The cast holds because make() above creates nothing but PeopleRow.
        static_cast<PeopleRow *>(row)->bind(self->m_screen, self->_contact(index), index < self->m_shown.size() - 1);
    };
    m_rows = new MvRecycledList(std::move(model));
    m_rows->setTabAnchor(m_add);
    m_surface = new MvSurface(m_rows, {}, this);
    m_surface->setObjectName(QStringLiteral("crm-people-rows"));
    m_column->addWidget(m_surface);
    // Last, as it ends in _filter(), which needs the rows, the surface and the column.
    sync();
}

int CrmPeopleList::rowsMade() const { return m_rows->rowsMade(); }

// Goes through two steps: with m_shown holding 0 and 3, row 1 is the contact at position 3. The
// contacts must be loaded and m_shown made from that same list, which is why a new list has to be
// followed by sync() before a row is bound.
const CrmContact &CrmPeopleList::_contact(int index) const { return (*m_screen->contacts())[m_shown[index]]; }

void CrmPeopleList::sync() {
    PeopleScreen *screen = m_screen;
    if (!screen)
        return;
    QPointer<PeopleScreen> held(screen);
    // The handler is set on every sync, as this is how the button learns that the screen has
    // become busy or free again.
    if (screen->busy())
        m_add->setOnPressed(nullptr);
    else
        m_add->setOnPressed([held] {
            if (held)
                detach(held->_addPerson());
        });
    // A new list of contacts: a contact listed twice is shown once.
    if (m_revision != screen->contactsRevision()) {
        m_revision = screen->contactsRevision();
        // Positions are kept instead of copies: ids a, b, a give 0 and 1, so the first entry of a
        // repeated id is the one shown. Typing does not come here, as the revision stays the same;
        // it only runs the filter.
        m_unique.clear();
        if (screen->contacts()) {
            QSet<QString> seen;
            const QList<CrmContact> &contacts = *screen->contacts();
            for (int i = 0; i < contacts.size(); ++i)
                if (!seen.contains(contacts[i].id)) {
                    seen.insert(contacts[i].id);
                    m_unique.append(i);
                }
        }
    }
    _filter();
}

void CrmPeopleList::_filter() {
    PeopleScreen *screen = m_screen;
    const QString query = screen ? screen->query() : QString();
    m_shown.clear();
    if (screen && screen->contacts())
        for (const int index : std::as_const(m_unique))
            if (crmContactMatches((*screen->contacts())[index], query))
                m_shown.append(index);
    const int shown = int(m_shown.size());
    // Only the rows in view are bound again; the list's height follows the count at once.
    m_rows->reset();
    // Without rows the surface would be an empty box above or below the message, so it is hidden.
    m_surface->setVisible(shown > 0);
    // The one state shown in place of the rows, made again only when it changes.
    QString key;
    // Missing contacts mean an error or a load under way. Loaded contacts with no row mean
    // "nomatch" when the filter hid them and "empty" when there are none. With rows the key stays
    // empty and no message is shown. The error's text is part of the key, so a different failure
    // makes a new message.
    if (screen && !screen->contacts())
        key = screen->error() ? QStringLiteral("error:") + *screen->error() : QStringLiteral("loading");
    else if (shown == 0)
        key = screen && screen->contacts() && !screen->contacts()->isEmpty() ? QStringLiteral("nomatch") : QStringLiteral("empty");
    if (key == m_messageKey)
        return;
    // Stored before _state() is called, which reads it to choose the widget.
    m_messageKey = key;
    crmRetire(m_message);
    m_message = _state();
    if (m_message) {
        // Position 0 is the bar with the filter, so the message goes between it and the rows.
        m_column->insertWidget(1, m_message);
        m_message->show();
    }
}

QWidget *CrmPeopleList::_state() {
    PeopleScreen *screen = m_screen;
    if (m_messageKey.isEmpty() || !screen)
        return nullptr;
    if (m_messageKey == QLatin1String("loading"))
        return crmLoading(this);
    if (m_messageKey.startsWith(QLatin1String("error:"))) {
        QPointer<PeopleScreen> held(screen);
        auto *retry = new MvButton(QCoreApplication::translate("PeopleScreen", "Retry"));
        retry->setVariant(MvButtonVariant::secondary);
        retry->setSize(MvButtonSize::sm);
        // The screen clears its error only when a load succeeds, so this message stays during the
        // new attempt, and also after it if it fails with the same text.
        retry->setOnPressed([held] {
            if (held)
                detach(held->_loadContacts());
        });
        // error() has a value here, because _filter() has just made the "error:" key from it.
        auto *message = new CrmMessage(*screen->error(), MvGlyphs::alertCircle, MvTone::danger, retry, this);
        message->setObjectName(QStringLiteral("crm-people-error"));
        return message;
    }
    auto *message = new CrmMessage(m_messageKey == QLatin1String("nomatch") ? QCoreApplication::translate("PeopleScreen", "No one matches.")
                                                                              : QCoreApplication::translate("PeopleScreen", "No people yet."),
                                   std::nullopt, MvTone::neutral, nullptr, this);
    message->setObjectName(QStringLiteral("crm-people-message"));
    return message;
}

} // namespace zidurez
