/*
 * Builds the form for a person's card and the dialog that shows it, turning an optional contact
 * into an edited draft. Each text field is backed by a controller owned by the form, and saving
 * reads the controllers rather than the widgets. The contact channels are a changing list in which
 * an entry ties together a type, a controller and a row; adding or removing one also updates
 * whether the add button has an action. The dialog's save button asks the form for a draft and
 * closes only when it gets one. The draft reaches the awaiting coroutine through a shared result,
 * while the dialog itself returns just a flag.
 */
#include "app/presentation/people/crm_contact_form.h"

#include "app/presentation/people/crm_common.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace zidurez {

namespace {

inline constexpr MvGlyph kContactFormPlusGlyph{0xE13D};
inline constexpr MvGlyph kContactFormDeleteGlyph{0xE18D};

// Makes a one-line field bound to a controller the caller supplies. Without a limit no formatter
// is installed, which is how tags and aliases take text of any length.
MvTextField *contactFormField(MvTextController *controller, std::optional<QString> label, std::optional<QString> hint,
                              std::optional<int> limit, QWidget *parent) {
    MvTextFieldOptions options;
    options.controller = controller;
    options.label = std::move(label);
    options.hint = std::move(hint);
    options.maxLines = 1;
    if (limit) {
        // Copied into the lambda by value, since the formatter outlives this call.
        const int max = *limit;
        options.inputFormatters.append([max](const QString &text) { return text.left(max); });
    }
    return new MvTextField(options, parent);
}

} // namespace

// Without a draft every controller starts from an empty one, so the same code serves a new person
// and an existing card. The add button and the channel column must exist before the channel loop,
// because appendChannel() uses both.
CrmContactForm::CrmContactForm(const std::optional<CrmContactDraft> &draft, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("crm-contact-form"));
    const CrmContactDraft given = draft.value_or(CrmContactDraft{});
    m_name = new MvTextController(given.name, this);
    m_company = new MvTextController(given.company, this);
    m_role = new MvTextController(given.role, this);
    m_tags = new MvTextController(given.tags.join(QStringLiteral(", ")), this);
    m_aliases = new MvTextController(given.aliases.join(QStringLiteral(", ")), this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);

    MvTextFieldOptions nameOptions;
    nameOptions.controller = m_name;
    nameOptions.label = QCoreApplication::translate("CrmContactForm", "Name");
    nameOptions.autofocus = true;
    nameOptions.maxLines = 1;
    nameOptions.inputFormatters.append([](const QString &text) { return text.left(kMaxField); });
    auto *name = new MvTextField(nameOptions, this);
    name->setObjectName(QStringLiteral("crm-card-name"));
    m_column->addWidget(name);
    auto *company = contactFormField(m_company, QCoreApplication::translate("CrmContactForm", "Company"), std::nullopt, kMaxField, this);
    company->setObjectName(QStringLiteral("crm-card-company"));
    m_column->addWidget(company);
    auto *role = contactFormField(m_role, QCoreApplication::translate("CrmContactForm", "Role"), std::nullopt, kMaxField, this);
    role->setObjectName(QStringLiteral("crm-card-role"));
    m_column->addWidget(role);

    m_add = new MvButton(QCoreApplication::translate("CrmContactForm", "Add"));
    m_add->setObjectName(QStringLiteral("crm-card-add-channel"));
    m_add->setVariant(MvButtonVariant::ghost);
    m_add->setSize(MvButtonSize::sm);
    m_add->setIcon(kContactFormPlusGlyph);
    m_column->addWidget(new CrmSectionTitle(QCoreApplication::translate("CrmContactForm", "Contact"), m_add, this));
    auto *channels = new QWidget(this);
    m_channelColumn = new QVBoxLayout(channels);
    m_channelColumn->setContentsMargins(0, 0, 0, 0);
    m_channelColumn->setSpacing(6);
    m_column->addWidget(channels);
    // Every channel the contact has comes in whole, even past the limits that typing and "Add"
    // keep to: what is not shown here would be dropped by the save.
    for (const CrmChannel &channel : given.channels)
        appendChannel(channel.type, channel.value);

    auto *tags = contactFormField(m_tags, QCoreApplication::translate("CrmContactForm", "Tags"), QCoreApplication::translate("CrmContactForm", "Comma-separated"), std::nullopt, this);
    tags->setObjectName(QStringLiteral("crm-card-tags"));
    m_column->addWidget(tags);
    auto *aliases = contactFormField(m_aliases, QCoreApplication::translate("CrmContactForm", "Also known as"), QCoreApplication::translate("CrmContactForm", "Comma-separated"),
                                     std::nullopt, this);
    aliases->setObjectName(QStringLiteral("crm-card-aliases"));
    m_column->addWidget(aliases);
    // Needed for a draft with no channels: appendChannel() has not run then, so nothing else has
    // given the add button its action.
    refreshAdd();
}

// Gives the add button its action while there is room and takes it away at kMaxChannels or above.
// It must run after each change in the size of m_channels, which is why appendChannel() and
// removeChannel() end with it.
void CrmContactForm::refreshAdd() {
    if (m_channels.size() >= kMaxChannels) {
        m_add->setOnPressed(nullptr);
        return;
    }
    QPointer<CrmContactForm> self(this);
    m_add->setOnPressed([self] {
        if (self)
            self->addChannel();
    });
}

// The path for channels added by the user: it checks the count again and cuts the value to
// kMaxChannelValue. The constructor calls appendChannel() directly to bypass both limits.
void CrmContactForm::addChannel(const QString &type, const QString &value) {
    if (m_channels.size() >= kMaxChannels)
        return;
    appendChannel(type, value.left(kMaxChannelValue));
}

void CrmContactForm::appendChannel(const QString &type, const QString &value) {
    Channel channel;
    channel.type = type;
    channel.value = new MvTextController(value, this);
    // The entry goes into the list before its row is made, because channelRow() reads the type and
    // controller from m_channels by index. With two channels present, the new one lands at index 2
    // and the size of 3 less 1 finds it.
    m_channels.append(channel);
    m_channels.last().row = channelRow(int(m_channels.size()) - 1);
    m_channelColumn->addWidget(m_channels.last().row);
    refreshAdd();
}

// An index out of range is ignored. The entry leaves m_channels at once, so a save right after no
// longer includes it, even though its widgets live on until the event loop deletes them.
void CrmContactForm::removeChannel(int index) {
    if (index < 0 || index >= m_channels.size())
        return;
    const Channel gone = m_channels.takeAt(index);
    // The press that removes the row runs inside the row: it goes after this turn.
    if (gone.row) {
        gone.row->hide();
        gone.row->deleteLater();
    }
    // The controller belongs to the form, not to the row, so deleting the row would leave it
    // behind. It is queued after the row, so the field that uses it goes first.
    if (gone.value)
        gone.value->deleteLater();
    refreshAdd();
}

// Builds the widgets for the entry at `index`, which must already be in m_channels. The index is
// valid only during this call; the handlers keep the controller instead.
QWidget *CrmContactForm::channelRow(int index) {
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("crm-card-channel"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QList<MvMenuItem> items;
    const QString type = m_channels[index].type;
    bool known = false;
    for (const QString &code : crmChannelCodes()) {
        items.append(MvMenuItem::of(code, crmChannelLabel(code)));
        known = known || code == type;
    }
    // A type this version does not know stays as it came until the user picks another.
    if (!known)
        items.append(MvMenuItem::of(type, crmChannelLabel(type)));
    auto *select = new MvSelect(items, row);
    select->setFixedWidth(140);
    select->setValue(type);
    line->addWidget(select);
    auto *value = contactFormField(m_channels[index].value, std::nullopt, std::nullopt, kMaxChannelValue, row);
    value->setObjectName(QStringLiteral("crm-card-channel-value"));
    line->addWidget(value, 1);
    auto *remove = new MvIconButton(kContactFormDeleteGlyph, row);
    remove->setTooltip(QCoreApplication::translate("CrmContactForm", "Delete"));
    line->addWidget(remove);
    // Both actions find their row by its value's controller: indices move as rows come and go.
    QPointer<CrmContactForm> self(this);
    // With three rows, removing the first moves the last from index 2 to 1, yet its controller
    // still finds it.
    QPointer<MvTextController> held = m_channels[index].value;
    QPointer<MvSelect> shown(select);
    select->setOnChanged([self, held, shown](const QVariant &chosen) {
        if (!self)
            return;
        if (shown)
            shown->setValue(chosen);
        // The pick must be written into the entry, because save() takes the type from m_channels
        // and not from the select.
        for (Channel &channel : self->m_channels)
            if (channel.value == held)
                channel.type = chosen.toString();
    });
    remove->setOnPressed([self, held] {
        if (!self)
            return;
        for (int j = 0; j < self->m_channels.size(); ++j)
            if (self->m_channels[j].value == held) {
                // The removal shrinks the list being walked, so the loop ends right after it.
                self->removeChannel(j);
                return;
            }
    });
    return row;
}

// Returns the draft, or none when the name is blank. Spaces alone count as blank, but an accepted
// name is passed on as typed, as are company and role; channel values are trimmed.
std::optional<CrmContactDraft> CrmContactForm::save() {
    if (m_name->text().trimmed().isEmpty()) {
        // The message is made on the first failed save and kept, so repeated attempts do not stack
        // up copies.
        if (!m_error) {
            m_error = new CrmMessage(QCoreApplication::translate("CrmContactForm", "Enter a name."), MvGlyphs::alertCircle, MvTone::danger, nullptr, this);
            m_error->setObjectName(QStringLiteral("crm-card-error"));
            m_column->addSpacing(2);
            m_column->addWidget(m_error);
        }
        return std::nullopt;
    }
    CrmContactDraft draft;
    draft.name = m_name->text();
    draft.company = m_company->text();
    draft.role = m_role->text();
    for (const Channel &channel : m_channels)
        draft.channels.append(CrmChannel{channel.type, channel.value ? channel.value->text().trimmed() : QString()});
    draft.tags = split(m_tags->text());
    draft.aliases = split(m_aliases->text());
    return draft;
}

// Cuts at commas, trims the pieces and drops empty ones, keeping order and duplicates: "a, ,b,a,"
// gives a, b, a. It reads back the ", " joined text the constructor puts in the tags and aliases
// fields.
QStringList CrmContactForm::split(const QString &text) {
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// Resolves to the draft once a save is accepted, or to none when the dialog closes any other way.
// The contact only provides the starting values and the choice of title; storing the draft is left
// to the caller.
QCoro::Task<std::optional<CrmContactDraft>> showCrmContactForm(QWidget *context, std::optional<CrmContact> contact) {
    // Shared by this coroutine and the save handler, so the draft stays valid after the form that
    // produced it is gone.
    auto result = std::make_shared<std::optional<CrmContactDraft>>();
    std::optional<CrmContactDraft> start;
    if (contact)
        start = contact->toDraft();
    const bool editing = contact.has_value();
    MvDialogRoute::Builder builder = [result, start, editing](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(editing ? QCoreApplication::translate("CrmContactForm", "Edit card") : QCoreApplication::translate("CrmContactForm", "New person"));
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(560);
        auto *form = new CrmContactForm(start);
        dialog->setBody(form);
        QPointer<MvDialogRoute> where(&route);
        QPointer<CrmContactForm> held(form);
        auto *cancel = new MvButton(QCoreApplication::translate("CrmContactForm", "Cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        cancel->setOnPressed([where] {
            if (where)
                where->pop();
        });
        auto *save = new MvButton(QCoreApplication::translate("CrmContactForm", "Save"));
        save->setObjectName(QStringLiteral("crm-card-save"));
        save->setOnPressed([where, held, result] {
            if (!where || !held)
                return;
            // A refused save leaves the dialog open with the form's message showing. On success
            // the draft is stored before the pop, so it is in place when the coroutine resumes.
            if (std::optional<CrmContactDraft> draft = held->save()) {
                *result = std::move(draft);
                where->pop(QVariant(true));
            }
        });
        dialog->setActions({cancel, save});
        return dialog;
    };
    auto shown = showMvDialog<bool>(context, std::move(builder));
    const std::optional<bool> saved = co_await std::move(shown);
    // Cancel pops without a value, so `saved` is empty and the result is not read.
    if (!saved || !*saved)
        co_return std::nullopt;
    co_return *result;
}

} // namespace zidurez
