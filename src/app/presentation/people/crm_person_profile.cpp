/*
 * Shows one contact's card with its circles, history and meetings, and runs the changes started
 * from it. What is on screen follows the page's members: load() fetches a profile, stores it or an
 * error and calls rebuild(), and build() makes the widgets from that state. Button handlers start
 * coroutines that wait for a menu, prompt or confirmation and then hand a repository call to
 * act(). The page may be destroyed during such a wait, so these coroutines keep a QPointer or a
 * ticket and test it before they touch members again.
 */
#include "app/presentation/people/crm_person_profile.h"

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/people/crm_contact_form.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The preparation and meeting glyphs hold the same code point under two names, so either can be
// changed without altering the other.
inline constexpr MvGlyph kProfilePrepGlyph{0xE063};
inline constexpr MvGlyph kProfileEditGlyph{0xE1F9};
inline constexpr MvGlyph kProfileDeleteGlyph{0xE18D};
inline constexpr MvGlyph kProfileMoreGlyph{0xE0B6};
inline constexpr MvGlyph kProfilePeopleGlyph{0xE19F};
inline constexpr MvGlyph kProfileMeetingGlyph{0xE063};
inline constexpr MvGlyph kProfileOpenGlyph{0xE06F};

// Awaits a repository call and drops its result, so that calls returning different types all
// become the plain task the lambdas given to act() return. The task is taken by value: the
// coroutine then owns it until it finishes, where a reference to the caller's temporary would
// dangle.
template <typename T>
QCoro::Task<> profileDiscard(QCoro::Task<T> task) {
    co_await std::move(task);
}

} // namespace

// The callbacks may be empty functions. The page tests m_onPrepare, m_onOpenMeeting and
// m_onChanged before calling them, and m_onBack too after a deletion.
CrmPersonProfile::CrmPersonProfile(CrmVaultController *vault, Clock *clock, QString contactId, std::function<void()> onBack,
                                   CrmOpenId onOpenMeeting, std::function<void()> onPrepare,
                                   std::function<void()> onChanged, QWidget *parent)
    : CrmPage(vault, clock, parent), m_contactId(std::move(contactId)), m_onBack(std::move(onBack)),
      m_onOpenMeeting(std::move(onOpenMeeting)), m_onPrepare(std::move(onPrepare)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("crm-profile"));
    // Needed even though load() rebuilds as well: without a vault load() returns before it draws
    // anything, and this call is then the only one that fills the page.
    rebuild();
    // A QCoro task starts running at once, so load() gets as far as its first wait, including its
    // own rebuild(), before the constructor returns. The members it reads must therefore be set by
    // now.
    detach(load());
}

// Reloads instead of filtering what is already held, because the repository is told whether to
// include sensitive items and a profile fetched without them has nothing to reveal. The value is
// not compared with the old one, so setting the same position again also fetches again.
void CrmPersonProfile::setShowSensitive(bool on) {
    m_showSensitive = on;
    detach(load());
}

// Fetches the profile for the current switch position and redraws twice: once at the start and
// once when the reply is taken in. Calls may overlap, and the newest one decides what is shown.
QCoro::Task<> CrmPersonProfile::load() {
    if (!m_vault)
        co_return;
    const CrmLive ticket = liveTicket();
    // Numbers this load so that its reply can be matched later. If the switch is turned on while
    // load 1 is waiting, load 2 raises m_loads to 2; reply 1 then finds 1 != 2 and leaves without
    // clearing m_loading, which load 2 still needs.
    const quint64 number = ++m_loads;
    m_loading = true;
    m_error.reset();
    rebuild();
    // Copied out of the page so that the lambda holds values and not a pointer to a page that may
    // be gone, and so that this request keeps the switch position it started with.
    const QString id = m_contactId;
    const bool sensitive = m_showSensitive;
    auto fetch = crmFetch<CrmProfile>(m_vault, [id, sensitive](std::shared_ptr<CrmRepository> repo) {
        return repo->profile(id, sensitive);
    });
    CrmReply<CrmProfile> reply = co_await std::move(fetch);
    // Up to the check below only locals are touched. The ticket is tested before m_loads because
    // reading the counter is itself an access to the page.
    std::optional<CrmProfile> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // Only the latest load is shown: a slower reply to an earlier switch position is dropped.
    if (!ticket.live() || number != m_loads)
        co_return;
    m_loading = false;
    // The error was cleared when the load began, so a success needs only to replace the profile. A
    // failure leaves any profile loaded earlier where it is.
    if (got)
        m_profile = std::move(got);
    else
        m_error = std::move(failure);
    rebuild();
}

// Lays out the page from the current members and changes none of them. The header and the privacy
// line are there in each state; below them comes the profile, the loader or the error with a retry
// button, tested in that order.
void CrmPersonProfile::build(QVBoxLayout *column) {
    // The handlers below capture this pointer and not the page itself, so a press that arrives
    // after the page is destroyed does nothing.
    QPointer<CrmPersonProfile> self(this);
    QList<QWidget *> actions;
    // Without a loaded profile there is no card to edit or prepare from, so the header carries no
    // actions and an empty name.
    if (m_profile) {
        auto *prepare = new MvIconButton(kProfilePrepGlyph);
        prepare->setObjectName(QStringLiteral("crm-profile-prep"));
        prepare->setTooltip(QCoreApplication::translate("CrmPersonProfile", "Prepare meeting"));
        std::function<void()> onPrepare = m_onPrepare;
        prepare->setOnPressed([onPrepare] {
            if (onPrepare)
                onPrepare();
        });
        auto *edit = new MvIconButton(kProfileEditGlyph);
        edit->setObjectName(QStringLiteral("crm-profile-edit"));
        edit->setTooltip(QCoreApplication::translate("CrmPersonProfile", "Edit card"));
        auto *remove = new MvIconButton(kProfileDeleteGlyph);
        remove->setObjectName(QStringLiteral("crm-profile-delete"));
        remove->setTooltip(QCoreApplication::translate("CrmPersonProfile", "Delete person"));
        remove->setTone(MvTone::danger);
        // While m_busy is set, edit and delete stay visible but get no handler, which keeps a
        // second change from being started here. Handlers are attached only while building, so the
        // page has to be rebuilt after m_busy clears before the buttons respond. Preparing a
        // meeting is not held back.
        if (!m_busy) {
            edit->setOnPressed([self] {
                if (self)
                    detach(self->_editCard());
            });
            remove->setOnPressed([self] {
                if (self)
                    detach(self->_deleteCard());
            });
        }
        actions = {prepare, edit, remove};
    }
    // A person's name keeps to one line; a meeting's title may take two.
    column->addWidget(crmDetailHeader(m_profile ? m_profile->contact.name : QString(), m_onBack,
                                      QStringLiteral("crm-profile-back"), actions, 1));
    auto *privacy = new CrmMessage(QCoreApplication::translate("CrmPersonProfile", "Private: this card and its history cannot be shared."), CrmGlyphs::lock);
    privacy->setObjectName(QStringLiteral("crm-not-shareable"));
    column->addWidget(privacy);
    if (m_profile) {
        // A loaded profile comes before the loading state, so a reload keeps the earlier content
        // in place; the loader appears only while there is nothing to show yet.
        _content(column);
    } else if (m_loading) {
        column->addWidget(crmLoading());
    } else if (m_error) {
        auto *retry = new MvButton(QCoreApplication::translate("CrmPersonProfile", "Retry"));
        retry->setVariant(MvButtonVariant::secondary);
        retry->setSize(MvButtonSize::sm);
        retry->setOnPressed([self] {
            if (self)
                detach(self->load());
        });
        auto *message = new CrmMessage(*m_error, MvGlyphs::alertCircle, MvTone::danger, retry);
        message->setObjectName(QStringLiteral("crm-profile-error"));
        column->addWidget(message);
    }
    // Takes up the spare height, so that a short page stays at the top and its parts are not
    // spread out.
    column->addStretch(1);
}

// Requires m_profile to be set. The references taken here point into it and are good only while
// building: a later load() replaces the profile, so handlers that outlive this call must capture
// copies of ids and items.
void CrmPersonProfile::_content(QVBoxLayout *column) {
    const CrmProfile &profile = *m_profile;
    const CrmContact &contact = profile.contact;
    QPointer<CrmPersonProfile> self(this);
    // A missing role or company counts as empty text, and the line is left out when nothing
    // remains after joining.
    const QString facts = crmJoin({contact.role.value_or(QString()), contact.company.value_or(QString())});
    if (!facts.isEmpty()) {
        auto *line = crmLabel(facts, MvText::small(QColor()), SettingsInk::secondary, 1);
        line->setObjectName(QStringLiteral("crm-profile-facts"));
        column->addWidget(line);
    }
    // Channels and tags share one wrapping block, channels first. It is made only when there is at
    // least one of either, so that a bare card gets no empty widget with its spacing.
    if (!contact.channels.isEmpty() || !contact.tags.isEmpty()) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("crm-profile-chips"));
        auto *wrap = new MvWrapLayout(chips, 6, 6);
        for (const CrmChannel &channel : contact.channels) {
            auto *chip = new MvChip(crmChannelLabel(channel.type) + QStringLiteral(": ") + channel.value);
            chip->setDense(true);
            chip->setTone(MvTone::neutral);
            wrap->addWidget(chip);
        }
        for (const QString &tag : contact.tags) {
            auto *chip = new MvChip(tag);
            chip->setDense(true);
            chip->setTone(MvTone::violet);
            // A chip shows its tone only when marked.
            chip->setSelected(true);
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    }
    if (!profile.circles.isEmpty()) {
        column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmPersonProfile", "Circles")));
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("crm-profile-circles"));
        auto *wrap = new MvWrapLayout(chips, 6, 6);
        for (const CrmCircle &circle : profile.circles) {
            // A circle without a readable name still gets a chip, with placeholder text, so its
            // membership is not hidden.
            const QString name = circle.name.value_or(crmUnreadable());
            auto *chip = new MvChip(name);
            chip->setObjectName(QStringLiteral("crm-profile-circle-") + circle.id);
            chip->setAccessibleName(name);
            chip->setDense(true);
            chip->setIcon(kProfilePeopleGlyph);
            // Tone and selection go together: only a proposed circle is selected, so only it shows
            // the warning colour, while others stay plain.
            chip->setTone(circle.status == QLatin1String("proposed") ? MvTone::warning : MvTone::neutral);
            chip->setSelected(circle.status == QLatin1String("proposed"));
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    }

    // History, with the switch that asks the server for sensitive items too.
    auto *trailing = new QWidget;
    auto *controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    // The label keeps to the centre line of the switch and the button beside it.
    auto *showLabel = crmLabel(QCoreApplication::translate("CrmPersonProfile", "Show sensitive"), MvText::small(QColor()),
                               SettingsInk::secondary, 1);
    showLabel->setObjectName(QStringLiteral("crm-show-sensitive-label"));
    controls->addWidget(showLabel, 0, Qt::AlignVCenter);
    // The position is kept in m_showSensitive and not in the widget, since each rebuild makes a
    // new switch.
    auto *toggle = new MvSwitch(m_showSensitive);
    toggle->setObjectName(QStringLiteral("crm-show-sensitive"));
    // load() runs up to its first wait inside this callback, so the page's rebuild() is called
    // while the old switch is still handling the change.
    toggle->setOnChanged([self](bool on) {
        if (self)
            self->setShowSensitive(on);
    });
    controls->addWidget(toggle, 0, Qt::AlignVCenter);
    auto *note = new MvButton(QCoreApplication::translate("CrmPersonProfile", "Note"));
    note->setObjectName(QStringLiteral("crm-profile-note"));
    note->setVariant(MvButtonVariant::secondary);
    note->setSize(MvButtonSize::sm);
    if (!m_busy)
        note->setOnPressed([self] {
            if (self)
                detach(self->_addNote());
        });
    controls->addWidget(note, 0, Qt::AlignVCenter);
    column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmPersonProfile", "History"), trailing));
    if (profile.items.isEmpty()) {
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmPersonProfile", "Nothing saved yet.")));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // The second argument asks for a divider on each row but the last. With three items, rows
        // 0 and 1 get one (1 < 3, 2 < 3) and row 2 does not (3 < 3 is false).
        for (int i = 0; i < profile.items.size(); ++i)
            rows->addWidget(_itemRow(profile.items[i], i + 1 < profile.items.size()));
        column->addWidget(new MvSurface(list));
    }

    column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmPersonProfile", "Meetings")));
    if (profile.interactions.isEmpty()) {
        column->addWidget(new CrmMessage(QCoreApplication::translate("CrmPersonProfile", "No meetings recorded.")));
        // Leaves the whole method, so a section added after the meetings would not appear for a
        // person without any; put it before this test or restructure the branch.
        return;
    }
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < profile.interactions.size(); ++i) {
        const CrmInteraction &interaction = profile.interactions[i];
        QWidget *trailingMark = nullptr;
        // Proposed attendance puts a chip where the open mark would be; the row opens the meeting
        // in both cases. An interaction with no attendance record gets the ordinary mark.
        if (interaction.attendance && interaction.attendance->status == QLatin1String("proposed")) {
            auto *chip = new MvChip(QCoreApplication::translate("CrmPersonProfile", "Proposed"));
            chip->setDense(true);
            chip->setTone(MvTone::warning);
            chip->setSelected(true);
            chip->setObjectName(QStringLiteral("crm-meeting-proposed-") + interaction.id);
            trailingMark = chip;
        } else {
            trailingMark = new SettingsGlyph(kProfileOpenGlyph, 14, SettingsInk::faint);
        }
        // The callback and the meeting id are copied into the row's handler, because the
        // interaction is a reference into a profile that a reload replaces.
        CrmOpenId open = m_onOpenMeeting;
        auto *row = new CrmRow(
            crmLabel(interaction.title.value_or(crmUnreadable()), MvText::body(QColor(), 500), SettingsInk::text, 1),
            crmLabel(crmJoin({crmInteractionTypeLabel(interaction.type), date(interaction.occurredAt)}),
                     MvText::small(QColor()), SettingsInk::secondary, 1),
            new SettingsGlyph(kProfileMeetingGlyph, 16, SettingsInk::secondary), trailingMark,
            [open, id = interaction.id] {
                if (open)
                    open(id);
            },
            i + 1 < profile.interactions.size());
        row->setObjectName(QStringLiteral("crm-meeting-") + interaction.id);
        rows->addWidget(row);
    }
    column->addWidget(new MvSurface(list));
}

// Builds one history row: the text as title, a line of kind, dates and state below it, and a menu
// button at the end. Missing text is replaced by a placeholder, and a sensitive item uses a
// different title widget and gains a mark before the line.
QWidget *CrmPersonProfile::_itemRow(const CrmItem &item, bool divider) {
    const QString text = item.text.value_or(crmUnreadable());
    QWidget *title = nullptr;
    if (item.sensitive())
        title = new CrmSensitiveText(text, MvText::body(QColor(), 500));
    else
        title = crmLabel(text, MvText::body(QColor(), 500), SettingsInk::text);
    auto *subtitle = new QWidget;
    auto *line = new QHBoxLayout(subtitle);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (item.sensitive()) {
        auto *mark = new QWidget;
        mark->setObjectName(QStringLiteral("crm-item-sensitive-") + item.id);
        auto *markLine = new QHBoxLayout(mark);
        markLine->setContentsMargins(0, 0, 0, 0);
        markLine->setSpacing(3);
        const QColor warning = MvToneColors::color(MvTone::warning);
        auto *eye = new QLabel(CrmGlyphs::eyeOff.text());
        eye->setFont(mvIconFont(12));
        mvFollowFontSize(eye, 12, true);
        // QLabel draws its text in the palette's WindowText colour. The same palette is given to
        // the word beside the icon, because the font taken from the text style carries no colour.
        QPalette eyePalette = eye->palette();
        eyePalette.setColor(QPalette::WindowText, warning);
        eye->setPalette(eyePalette);
        markLine->addWidget(eye);
        auto *word = new QLabel(QCoreApplication::translate("CrmPersonProfile", "Sensitive"));
        MvTextStyle style = MvText::small(warning, 500);
        word->setFont(style.font());
        word->setPalette(eyePalette);
        markLine->addWidget(word);
        line->addWidget(mark);
    }
    QString due;
    // The prefix is added only with a real date; otherwise the part stays empty and no lone "due"
    // is shown.
    if (item.dueDate)
        due = QCoreApplication::translate("CrmPersonProfile", "due ") + date(item.dueDate);
    // The status is optional, and an absent one compares unequal to a present "done", so an item
    // without a status is treated as not done.
    const QString done = item.status == std::optional<QString>(QStringLiteral("done")) ? QCoreApplication::translate("CrmPersonProfile", "done") : QString();
    line->addWidget(crmLabel(crmJoin({crmKindLabel(item.kind), date(item.occurredAt), due, done}),
                             MvText::small(QColor()), SettingsInk::secondary, 1),
                    1);
    auto *menu = new MvIconButton(kProfileMoreGlyph);
    menu->setObjectName(QStringLiteral("crm-item-menu-") + item.id);
    menu->setTooltip(QCoreApplication::translate("CrmPersonProfile", "Actions"));
    QPointer<CrmPersonProfile> self(this);
    QPointer<QWidget> anchor;
    auto *row = new CrmRow(title, subtitle, nullptr, menu, {}, divider);
    row->setObjectName(QStringLiteral("crm-item-") + item.id);
    // The row needs the menu button to be constructed, so the anchor can be set only now. It must
    // be set before the handler below, which copies it: an earlier copy would stay null and
    // _openMenu() would return at once.
    anchor = row;
    if (!m_busy)
        menu->setOnPressed([self, anchor, item] {
            if (self)
                detach(self->_openMenu(anchor, item));
        });
    return row;
}

// Parameters are taken by value because the coroutine goes on after its caller has returned, when
// references to the handler's captures could dangle. Closing the menu without a choice ends it
// with no change.
QCoro::Task<> CrmPersonProfile::_openMenu(QPointer<QWidget> anchor, CrmItem item) {
    if (!anchor)
        co_return;
    QList<MvMenuItem> entries;
    MvMenuItem edit = MvMenuItem::of(QStringLiteral("edit"), QCoreApplication::translate("CrmPersonProfile", "Edit"), kProfileEditGlyph);
    // An item whose text is absent shows a placeholder in the row; with editing disabled, that
    // item cannot be opened as an empty text and saved over.
    edit.enabled = item.text.has_value();
    entries.append(edit);
    // Only the opposite of the current mark is offered. The entry's id is more than a menu key:
    // _itemAction() passes it on unchanged as the sensitivity to store, so renaming an id changes
    // what is sent.
    if (item.sensitive())
        entries.append(MvMenuItem::of(QStringLiteral("normal"), QCoreApplication::translate("CrmPersonProfile", "Remove the sensitive mark"), CrmGlyphs::eye));
    else
        entries.append(MvMenuItem::of(QStringLiteral("sensitive"), QCoreApplication::translate("CrmPersonProfile", "Mark as sensitive"), CrmGlyphs::eyeOff));
    MvMenuItem remove = MvMenuItem::of(QStringLiteral("delete"), QCoreApplication::translate("CrmPersonProfile", "Delete"), kProfileDeleteGlyph);
    remove.tone = MvTone::danger;
    entries.append(remove);
    QPointer<CrmPersonProfile> self(this);
    auto menu = showMvMenu<QString>(anchor.data(), entries);
    const std::optional<QString> chosen = co_await std::move(menu);
    if (!self || !chosen)
        co_return;
    auto action = self->_itemAction(*chosen, item);
    co_await std::move(action);
}

// Carries out one menu choice by the id given in _openMenu(). An id that matches no branch does
// nothing, so a new menu entry needs a branch here too.
QCoro::Task<> CrmPersonProfile::_itemAction(QString action, CrmItem item) {
    QPointer<CrmPersonProfile> self(this);
    const QString id = item.id;
    if (action == QLatin1String("edit")) {
        auto prompt = crmPromptText(this, 2000, [] { return QCoreApplication::translate("CrmPersonProfile", "Edit"); },
                                    item.text.value_or(QString()), [] { return QCoreApplication::translate("CrmPersonProfile", "Text"); }, 4);
        const std::optional<QString> text = co_await std::move(prompt);
        // A cancelled prompt gives no value, which is different from a text that is present.
        if (!self || !text)
            co_return;
        // Only the text is put in the update. toStdString() gives UTF-8, so letters outside ASCII
        // are kept.
        Json fields = Json::object();
        fields["text"] = text->toStdString();
        auto done = act([id, fields](std::shared_ptr<CrmRepository> repo) {
            return profileDiscard(repo->updateItem(id, fields));
        });
        co_await std::move(done);
    } else if (action == QLatin1String("sensitive") || action == QLatin1String("normal")) {
        auto done = act([id, action](std::shared_ptr<CrmRepository> repo) {
            return profileDiscard(repo->setSensitivity(id, action));
        });
        const bool marked = co_await std::move(done);
        // With the switch off, an item just marked is one that the profile is fetched without, so
        // the user is told how to see it again. The switch is read after the wait, so its present
        // position counts, and no message appears when the mark was not reported as done.
        if (self && marked && action == QLatin1String("sensitive") && !self->m_showSensitive)
            MvToast::show(self, QCoreApplication::translate("CrmPersonProfile", "Marked as sensitive. Turn on “Show sensitive” to see it."));
    } else if (action == QLatin1String("delete")) {
        MvConfirmOptions options;
        options.destructive = true;
        auto asked = showMvConfirm(this, [] {
            return MvConfirmTexts{QCoreApplication::translate("CrmPersonProfile", "Delete from history"),
                                  QCoreApplication::translate("CrmPersonProfile", "It is deleted for good."),
                                  QCoreApplication::translate("CrmPersonProfile", "Delete")};
        }, options);
        const bool confirmed = co_await std::move(asked);
        if (!self || !confirmed)
            co_return;
        auto done = act([id](std::shared_ptr<CrmRepository> repo) { return repo->deleteItem(id); });
        co_await std::move(done);
    }
}

// Asks for a text and creates a history item of kind "note" linked to this contact alone. For a
// contact id "c7" the fields are kind "note", the text, and contactIds ["c7"], a list even for one
// person.
QCoro::Task<> CrmPersonProfile::_addNote() {
    QPointer<CrmPersonProfile> self(this);
    auto prompt = crmPromptText(this, 2000, [] { return QCoreApplication::translate("CrmPersonProfile", "New note"); }, QString(),
                                [] { return QCoreApplication::translate("CrmPersonProfile", "Text"); }, 4);
    const std::optional<QString> text = co_await std::move(prompt);
    if (!self || !text)
        co_return;
    Json fields = Json::object();
    fields["kind"] = "note";
    fields["text"] = text->toStdString();
    fields["contactIds"] = Json::array({m_contactId.toStdString()});
    auto done = act([fields](std::shared_ptr<CrmRepository> repo) { return profileDiscard(repo->createItem(fields)); });
    co_await std::move(done);
}

// Opens the contact form filled from the loaded card and sends back the draft it returns.
QCoro::Task<> CrmPersonProfile::_editCard() {
    if (!m_profile)
        co_return;
    QPointer<CrmPersonProfile> self(this);
    // A copy, because the form can stay open while a reload replaces m_profile; a reference into
    // it would then no longer describe the card being edited.
    const CrmContact contact = m_profile->contact;
    auto form = showCrmContactForm(this, contact);
    const std::optional<CrmContactDraft> draft = co_await std::move(form);
    if (!self || !draft)
        co_return;
    const QString id = contact.id;
    const CrmContactDraft sent = *draft;
    auto done = act([id, sent](std::shared_ptr<CrmRepository> repo) {
        return profileDiscard(repo->updateContact(id, sent));
    });
    co_await std::move(done);
    if (self && self->m_onChanged)
        self->m_onChanged();
}

// Asks first, then deletes the contact and leaves the page. The outside is told of the change
// before going back, so that it can refresh what the user returns to.
QCoro::Task<> CrmPersonProfile::_deleteCard() {
    QPointer<CrmPersonProfile> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    auto asked = showMvConfirm(this, [] {
        return MvConfirmTexts{QCoreApplication::translate("CrmPersonProfile", "Delete person"),
                              QCoreApplication::translate("CrmPersonProfile", "The card is deleted and unlinked from meetings and circles. Notes are not deleted."),
                              QCoreApplication::translate("CrmPersonProfile", "Delete")};
    }, options);
    const bool confirmed = co_await std::move(asked);
    if (!self || !confirmed)
        co_return;
    const QString id = m_contactId;
    auto done = act([id](std::shared_ptr<CrmRepository> repo) { return repo->deleteContact(id); }, false);
    co_await std::move(done);
    if (!self)
        co_return;
    // Both callbacks are copied before either runs, since each may lead to this page being
    // destroyed, and its members with it. The copies live in the coroutine, so a function is not
    // destroyed while it is running.
    std::function<void()> changed = self->m_onChanged;
    std::function<void()> back = self->m_onBack;
    if (changed)
        changed();
    // Tested again because changed() may already have removed the page; going back then could
    // leave one page too many.
    if (self && back)
        back();
}

} // namespace zidurez
