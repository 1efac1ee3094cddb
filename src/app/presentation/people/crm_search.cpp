/*
 * Turns a typed query and two filters into a search of the People history and draws the outcome
 * under a row of controls. Typing passes through a debounce, while Enter and filter changes start
 * _search at once. Each run of _search takes a number from m_request, waits for the repository's
 * reply and drops it if a later run has begun. The outcome lands in m_page, m_error and m_loading,
 * which build reads when the results are drawn. The text lives in m_query, where both the search
 * and the who-knows button read it.
 */
#include "app/presentation/people/crm_search.h"

#include "app/core/detach.h"
#include "app/features/crm_repository.h"
#include "app/presentation/people/crm_common.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/people/crm_vault_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zidurez {

namespace {

inline constexpr MvGlyph kSearchFieldGlyph{0xE151};
inline constexpr MvGlyph kSearchPeopleGlyph{0xE19F};

} // namespace

CrmSearchView::CrmSearchView(CrmVaultController *vault, Clock *clock, QHash<QString, QString> names,
                             CrmOpenId onOpenContact, CrmOpenId onOpenMeeting, CrmOpenId onWhoKnows, QWidget *parent)
    : CrmPage(vault, clock, parent), m_onOpenContact(std::move(onOpenContact)),
      m_onOpenMeeting(std::move(onOpenMeeting)), m_onWhoKnows(std::move(onWhoKnows)) {
    // Set in the body because m_names is an inherited member, which a constructor's initializer
    // list cannot name.
    m_names = std::move(names);
    setObjectName(QStringLiteral("crm-search"));
    // Must exist before _controls runs, which hands it to the field and reads its text through
    // _refreshControls.
    m_query = new MvTextController(QString(), this);
    // The field and its row stay while the results below are built again.
    m_controls = _controls();
    layout()->addWidget(m_controls);
    // Called here because a virtual call made inside the base constructor would not reach this
    // class's build.
    rebuild();
}

// Drops the pending debounce handle. The timer callback also goes through a QPointer, so it does
// nothing once the view is gone.
CrmSearchView::~CrmSearchView() { m_debounce.reset(); }

QWidget *CrmSearchView::_controls() {
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPointer<CrmSearchView> self(this);
    MvTextFieldOptions options;
    options.controller = m_query;
    options.hint = QCoreApplication::translate("CrmSearch", "Search the history");
    options.prefixIcon = kSearchFieldGlyph;
    options.maxLines = 1;
    // Keeps the first 200 characters of what is entered: a pasted text of 250 loses its last 50.
    options.inputFormatters.append([](const QString &text) { return text.left(200); });
    options.onChanged = [self](const QString &text) {
        if (self)
            self->setQuery(text);
    };
    options.onSubmitted = [self](const QString &) {
        if (self)
            self->submit();
    };
    auto *field = new MvTextField(options, box);
    field->setObjectName(QStringLiteral("crm-search-field"));
    column->addWidget(field);

    auto *row = new QWidget(box);
    auto *wrap = new MvWrapLayout(row, 10, 8);
    // The empty code stands for no filter: _search turns it into nullopt, so the repository gets
    // no kind at all.
    QList<MvMenuItem> kinds{MvMenuItem::of(QString(), QCoreApplication::translate("CrmSearch", "Everything"))};
    // These codes go to the repository unchanged as the kind; crmKindLabel supplies only the
    // wording shown.
    for (const char *code : {"summary", "decision", "statement", "topic", "commitment", "follow_up", "note"})
        kinds.append(MvMenuItem::of(QString::fromLatin1(code), crmKindLabel(QString::fromLatin1(code))));
    auto *kind = new MvSelect(kinds, row);
    kind->setObjectName(QStringLiteral("crm-search-kind"));
    kind->setFixedWidth(200);
    kind->setValue(QString());
    QPointer<MvSelect> shownKind(kind);
    // The choice is written back into the select before the search starts, and each pointer is
    // checked by itself, since the select and the view are separate objects.
    kind->setOnChanged([self, shownKind](const QVariant &value) {
        if (shownKind)
            shownKind->setValue(value);
        if (self)
            self->setKind(value.toString());
    });
    wrap->addWidget(kind);
    m_whoKnows = new MvButton(QCoreApplication::translate("CrmSearch", "Who knows about this?"), row);
    m_whoKnows->setObjectName(QStringLiteral("crm-who-knows"));
    m_whoKnows->setVariant(MvButtonVariant::secondary);
    m_whoKnows->setSize(MvButtonSize::sm);
    m_whoKnows->setIcon(kSearchPeopleGlyph);
    wrap->addWidget(m_whoKnows);
    auto *sensitive = new QWidget(row);
    auto *line = new QHBoxLayout(sensitive);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *toggle = new MvSwitch(false, sensitive);
    toggle->setObjectName(QStringLiteral("crm-search-sensitive"));
    toggle->setOnChanged([self](bool on) {
        if (self)
            self->setIncludeSensitive(on);
    });
    line->addWidget(toggle);
    line->addWidget(crmLabel(QCoreApplication::translate("CrmSearch", "Show sensitive"), MvText::small(QColor()), SettingsInk::secondary, 1, sensitive));
    wrap->addWidget(sensitive);
    column->addWidget(row);
    // Needs m_whoKnows, so it comes after the button is made. With the query still empty, the
    // button starts without a handler.
    _refreshControls();
    return box;
}

// Run again after each text change, because the handler holds a copy of the topic rather than
// reading the field when pressed. A blank or all-space query takes the handler away; "  budget "
// gives the topic "budget".
void CrmSearchView::_refreshControls() {
    const QString topic = m_query->text().trimmed();
    if (topic.isEmpty()) {
        m_whoKnows->setOnPressed(nullptr);
        return;
    }
    CrmOpenId whoKnows = m_onWhoKnows;
    m_whoKnows->setOnPressed([whoKnows, topic] {
        if (whoKnows)
            whoKnows(topic);
    });
}

// Replaces the running wait with a new one: with kDebounce at 350 ms, keys at 0, 100 and 200 ms
// lead to one search at about 550 ms. Without a clock the text still changes, but the search waits
// for submit or a filter change.
void CrmSearchView::setQuery(const QString &text) {
    m_query->setText(text);
    _refreshControls();
    m_debounce.reset();
    if (!m_clock)
        return;
    QPointer<CrmSearchView> self(this);
    m_debounce = m_clock->singleShot(kDebounce, [self] {
        if (self)
            detach(self->_search());
    });
}

void CrmSearchView::submit() { detach(_search()); }

void CrmSearchView::setKind(const QString &kind) {
    m_kind = kind;
    detach(_search());
}

void CrmSearchView::setIncludeSensitive(bool on) {
    m_includeSensitive = on;
    detach(_search());
}

QCoro::Task<> CrmSearchView::_search() {
    const QString query = m_query->text().trimmed();
    // Raised before the blank check, so clearing the field also outdates a request still under way
    // and its late reply cannot bring results back.
    const quint64 number = ++m_request;
    if (query.isEmpty() || !m_vault) {
        m_page.reset();
        m_error.reset();
        m_loading = false;
        rebuild();
        co_return;
    }
    // m_page is left alone here: build shows the spinner only when there is no page, so earlier
    // results stay visible during a new search.
    m_loading = true;
    m_error.reset();
    rebuild();
    const CrmLive ticket = liveTicket();
    // The filters are copied before the wait, so the request keeps the values it began with even
    // if the user changes them meanwhile.
    const bool sensitive = m_includeSensitive;
    const std::optional<QString> kind = m_kind.isEmpty() ? std::nullopt : std::optional<QString>(m_kind);
    auto fetch = crmFetch<CrmSearchPage>(m_vault, [query, sensitive, kind](std::shared_ptr<CrmRepository> repo) {
        return repo->search(query, sensitive, kind);
    });
    CrmReply<CrmSearchPage> reply = co_await std::move(fetch);
    std::optional<CrmSearchPage> got = std::move(reply.value);
    std::optional<QString> failure = std::move(reply.failure);
    // The ticket is tested first because the view may have gone during the wait, and then
    // m_request must not be read. The number catches overtaken requests: if run 4 replies after
    // run 5 has started, 4 != 5 and the reply is dropped.
    if (!ticket.live() || number != m_request)
        co_return;
    m_loading = false;
    // A failure leaves the previous page stored, but build tests m_error first, so the message is
    // what shows. The next search clears the error.
    if (got)
        m_page = std::move(got);
    else
        m_error = std::move(failure);
    rebuild();
}

QString CrmSearchView::subtitleOf(const CrmSearchResult &hit) const {
    QStringList names;
    for (const CrmContactRef &contact : hit.contacts) {
        // The name sent with the hit wins; m_names is asked only when there is none. An id missing
        // from both gives an empty string, which is left out.
        const QString name = contact.name.value_or(m_names.value(contact.id));
        if (!name.isEmpty())
            names.append(name);
    }
    return crmJoin({hit.kind ? crmKindLabel(hit.kind) : QString(), date(hit.occurredAt), hit.title.value_or(QString()),
                    names.join(QStringLiteral(", "))});
}

// The order of the branches decides what shows: the spinner only when there is no earlier page,
// then an error ahead of any stored page, then the empty message, then the rows. Before the first
// search none applies and only the stretch is added.
void CrmSearchView::build(QVBoxLayout *column) {
    if (m_loading && !m_page) {
        column->addWidget(crmLoading());
    } else if (m_error) {
        auto *message = new CrmMessage(*m_error, MvGlyphs::alertCircle, MvTone::danger);
        message->setObjectName(QStringLiteral("crm-search-error"));
        column->addWidget(message);
    } else if (m_page && m_page->results.isEmpty()) {
        auto *message = new CrmMessage(QCoreApplication::translate("CrmSearch", "No results."));
        message->setObjectName(QStringLiteral("crm-search-empty"));
        column->addWidget(message);
    } else if (m_page) {
        if (m_page->truncated) {
            auto *notice = new CrmMessage(QCoreApplication::translate("CrmSearch", "Older results were not searched: narrow the query."), MvGlyphs::info);
            notice->setObjectName(QStringLiteral("crm-search-truncated"));
            column->addWidget(notice);
        }
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const QList<CrmSearchResult> &hits = m_page->results;
        for (int i = 0; i < hits.size(); ++i) {
            const CrmSearchResult &hit = hits[i];
            std::function<void()> onTap;
            // A meeting takes precedence over a person: a hit with an interaction id and two
            // contacts opens the meeting. Without a meeting the first contact opens, and with
            // neither onTap stays empty. The ids are copied into the handlers because a later
            // search replaces m_page.
            if (hit.interactionId) {
                CrmOpenId open = m_onOpenMeeting;
                onTap = [open, id = *hit.interactionId] {
                    if (open)
                        open(id);
                };
            } else if (!hit.contacts.isEmpty()) {
                CrmOpenId open = m_onOpenContact;
                onTap = [open, id = hit.contacts.first().id] {
                    if (open)
                        open(id);
                };
            }
            // The last argument is true for each row except the final one: three hits give true,
            // true, false.
            auto *row = new CrmRow(new CrmSnippetText(hit.snippet, 3),
                                   crmLabel(subtitleOf(hit), MvText::small(QColor()), SettingsInk::secondary, 1), nullptr,
                                   nullptr, std::move(onTap), i + 1 < hits.size());
            row->setObjectName(QStringLiteral("crm-result-") + hit.id);
            rows->addWidget(row);
        }
        column->addWidget(new MvSurface(list));
    }
    column->addStretch(1);
}

} // namespace zidurez
