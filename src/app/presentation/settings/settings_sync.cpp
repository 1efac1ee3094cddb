/*
 * Turns the controller's sync state into the cards of the settings' Sync section. On refresh(),
 * static functions translate each waiting operation, failed creation or kept draft into a list of
 * SyncItem values, and SyncBlock::setItems() makes widgets of that list or, when nothing visible
 * changed, just swaps in the new button actions. Cards stay in m_cards under a key between
 * refreshes, so a loaded comparison or a selection survives a notification. The conflict and
 * schedule cards hold state of their own and rebuild themselves while their coroutines run. Button
 * actions hold QPointers and ids by value, because a dialog or a request can outlast the widget,
 * the operation or the controller.
 */
#include "app/presentation/settings/settings_sync.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/editor/editor_conflict_dialog.h"
#include "app/l10n/formatting.h"
#include "app/models/flashcard.h"
#include "app/models/focus_records.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/focus/focus_time_private_review_view.h"
#include "app/presentation/focus/focus_timer_text.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_wrap_layout.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Translates a source text picked at run time, such as an action phrase from the table in
// syncReviewTitle(). The translation tools find texts by their literals, so a text passed here has
// to be marked with QT_TRANSLATE_NOOP where it is written.
QString syncTx(const char *source) { return QCoreApplication::translate("SyncSettings", source); }

constexpr MvGlyph kSyncRefreshGlyph{0xE145};
constexpr MvGlyph kSyncCompareGlyph{0xE24A};
constexpr MvGlyph kSyncCopyGlyph{0xE09E};

// Looks up a key without throwing: a missing key and a map that is no object both give null. The
// result is a reference into `map` or to the shared null value, so `map` has to outlive it; a
// caller that keeps the value while the map may change takes a copy, as
// SyncConflictCard::resolve() does with the version.
const Json &syncValueAt(const Json &map, const char *key) {
    // Static because a reference to it is returned; a local null would be gone when the caller
    // reads it.
    static const Json kNull;
    if (!map.is_object()) return kNull;
    auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

// The text under a key, or nothing when it is missing, null or of another type. An empty string
// comes back as an empty text and not as nothing, so callers for whom both mean "none" test
// isEmpty() as well, as reviewCardFor() does with the focus group.
std::optional<QString> syncTextAt(const Json &map, const char *key) {
    const Json &value = syncValueAt(map, key);
    if (!value.is_string()) return std::nullopt;
    return toQString(value.get<std::string>());
}

// An operation without a path gives an empty one, which fails each prefix test in reviewCardFor()
// and structureItems() and so ends in their fallback kinds.
QString syncPathOf(const PendingOperation &operation) { return syncTextAt(operation.base(), "path").value_or(QString()); }

// Without a stored method the operation counts as a POST, so its review is worded as a creation
// unless the path or the body says otherwise.
QString syncMethodOf(const PendingOperation &operation) { return syncTextAt(operation.base(), "method").value_or(QStringLiteral("POST")); }

// Returns a copy, so a caller can go on using the group without holding a pointer into the
// controller's list.
std::optional<TaskGroup> syncGroupById(const ZidurezController &controller, const QString &id) {
    for (const TaskGroup &group : controller.groups())
        if (group.id() == id) return group;
    return std::nullopt;
}

std::optional<Sprint> syncSprintById(const ZidurezController &controller, const QString &id) {
    for (const Sprint &sprint : controller.sprints())
        if (sprint.id() == id) return sprint;
    return std::nullopt;
}

// A button that starts a full refresh, disabled while one is running. Several cards can show it at
// the same time under the same object name "sync-refresh", so that name alone doesn't tell which
// card a button belongs to.
SyncButton syncRefreshButton(ZidurezController &controller, const QString &label) {
    SyncButton button;
    button.label = label;
    button.icon = kSyncRefreshGlyph;
    button.enabled = !controller.refreshing();
    button.key = QStringLiteral("sync-refresh");
    // The press can come after the controller is gone; the QPointer is null then and the press
    // does nothing. The other buttons of this section guard their actions the same way.
    QPointer<ZidurezController> guard(&controller);
    button.action = [guard] { if (guard) detach(guard->refresh()); };
    return button;
}

// The button that settles an uncertain action once the user has looked at the result. It checks
// nothing itself: the callers offer it only when controller.refreshConfirmed() holds, and a new
// caller has to keep to that, or the user would confirm a review made on old data.
SyncButton syncReleaseButton(ZidurezController &controller, const QString &label, const QString &opId) {
    SyncButton button;
    button.label = label;
    button.variant = MvButtonVariant::primary;
    button.key = QStringLiteral("sync-release-") + opId;
    QPointer<ZidurezController> guard(&controller);
    button.action = [guard, opId] { if (guard) detach(guard->resolveUncertainAction(opId)); };
    return button;
}

// A small button of a card's row.
SyncButton syncSmallButton(QString label, QString key, std::function<void()> action,
                           MvButtonVariant variant = MvButtonVariant::secondary) {
    SyncButton button;
    button.label = std::move(label);
    button.variant = variant;
    button.size = MvButtonSize::sm;
    button.key = std::move(key);
    button.action = std::move(action);
    return button;
}

// Asks with `texts` (made again should the language change), then runs `action` on the controller
// once the user confirmed, while it is still there.
QCoro::Task<> syncAfterConfirm(QPointer<QWidget> context, QPointer<ZidurezController> controller,
                               std::function<MvConfirmTexts()> texts,
                               std::function<QCoro::Task<bool>(ZidurezController &)> action) {
    // The parameters are taken by value since the coroutine goes on after its caller returned;
    // references would dangle from the first wait onwards. With the context or the controller
    // already gone, nothing is asked.
    if (!context || !controller) co_return;
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(context, std::move(texts), options);
    const bool confirmed = co_await std::move(ask);
    // The dialog can stay open for long, so the controller is tested again after it. The context
    // isn't used from here on and needs no second test.
    if (!confirmed || !controller) co_return;
    // `action` is called only after the yes, so nothing is sent or dropped while the question is
    // open. Its bool result is not looked at here; the cards show the outcome at the next
    // refresh().
    auto run = action(*controller);
    co_await std::move(run);
}

QCoro::Task<> syncDiscardAfterConfirm(QPointer<QWidget> context, QPointer<ZidurezController> controller, QString opId) {
    // `opId` is captured by value because the operation itself may have left the queue by the time
    // the user answers. savedChangeItems() uses this for denied and parked changes.
    auto run = syncAfterConfirm(context, controller, [] {
        return MvConfirmTexts{QCoreApplication::translate("SyncSettings", "Discard this change?"),
                              QCoreApplication::translate("SyncSettings", "Only this change will be lost, and the data from the server will be used."),
                              QCoreApplication::translate("SyncSettings", "Discard")};
    }, [opId](ZidurezController &c) { return c.discardDeniedOperation(opId); });
    co_await std::move(run);
}

// A read-only text panel on the raised fill; long texts scroll inside it.
class SyncPlainPanel : public QWidget {
public:
    SyncPlainPanel(const QString &text, QWidget *parent) : QWidget(parent) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        m_edit = new QPlainTextEdit(this);
        m_edit->setReadOnly(true);
        m_edit->setFrameShape(QFrame::NoFrame);
        m_edit->setPlainText(text);
        m_edit->setFont(MvText::small(QColor()).font(this, font()));
        // Set after setReadOnly(), which puts in interaction flags of its own; the other way
        // round, selecting with the keyboard would be lost again.
        m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The height follows the line breaks in the text, between 1 and 12 lines, and doesn't
        // count wrapped lines. A text with 2 breaks gets 3 lines, one with 40 breaks gets 12, and
        // a long paragraph without a break gets a single line and scrolls.
        const int lines = std::clamp(int(text.count(QLatin1Char('\n'))) + 1, 1, 12);
        // Measured with the edit's font, so setFont() has to come before it. The extra 10 px leave
        // room around the lines.
        m_edit->setFixedHeight(int(lines * QFontMetrics(m_edit->font()).lineSpacing()) + 10);
        column->addWidget(m_edit);
        restyle();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The fill is read from the palette at each painting and so follows a theme change by
        // itself. The edit's own colours are stored in its palette and need restyle() for that.
        p.setBrush(ZidurezPalette::of(this).surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        // restyle() changes the palette of the child edit, not of this widget, so it doesn't bring
        // this event back here.
        if (event->type() == QEvent::PaletteChange) restyle();
    }

private:
    // Makes the edit see-through, so that the rounded fill painted by the panel shows behind the
    // text. A colour set on a widget's own palette is no longer taken from its parent, which is
    // why the text colour has to be set again after a palette change.
    void restyle() {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, palette.text);
        m_edit->setPalette(p);
        m_edit->viewport()->setAutoFillBackground(false);
    }
    QPlainTextEdit *m_edit;
};

// The styles carry an invalid colour on purpose of their use: SettingsText takes its colour from
// the item's ink. `body` leaves the switch and shares the last return.
MvTextStyle syncStyleOf(SyncItem::Style style) {
    switch (style) {
    case SyncItem::Style::title: return MvText::body(QColor(), 600);
    case SyncItem::Style::small: return MvText::small(QColor());
    case SyncItem::Style::body: break;
    }
    return MvText::body(QColor());
}

// The status label of a group or sprint: a custom status of the resource's owner and of that
// category, else the built-in status.
QString syncStatusLabel(const ZidurezController &controller, const std::optional<QString> &status,
                    const std::optional<QString> &customStatusId, const QString &ownerId) {
    // A custom status id settles the label by itself: there is no way back to the built-in
    // wording. With status "completed" and an id that belongs to another owner, to another
    // category or to no known status, the label is "Custom status unavailable" and not
    // "Completed".
    if (customStatusId && !customStatusId->isEmpty()) {
        for (const CustomStatus &custom : controller.customStatuses())
            if (custom.id() == *customStatusId && custom.userId() == ownerId && status && custom.category() == *status)
                return custom.name();
        return QCoreApplication::translate("SyncSettings", "Custom status unavailable");
    }
    const QString value = status.value_or(QString());
    if (value == QLatin1String("pending")) return QCoreApplication::translate("SyncSettings", "Pending");
    if (value == QLatin1String("in_progress")) return QCoreApplication::translate("SyncSettings", "In progress");
    if (value == QLatin1String("completed")) return QCoreApplication::translate("SyncSettings", "Completed");
    return QCoreApplication::translate("SyncSettings", "Status unavailable");
}

// Reads a colour written as # and six hex digits, and gives nothing for other forms such as "#abc"
// or an empty text. "#FF8000" captures FF8000, and with the opaque alpha put in front it becomes
// 0xFFFF8000.
std::optional<QColor> syncHexSwatch(const QString &text) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{6})$"));
    const QRegularExpressionMatch match = hex.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | match.captured(1).toUInt(nullptr, 16)));
}

// Pads with a zero to two digits: 7 becomes "07" and 42 stays "42".
QString syncTwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The object phrases of a review's title live in a context of their own: "a document" also names
// the subject of a log line, which Spanish says with its article and the title without.
QString syncReviewObjectTx(const char *source) { return QCoreApplication::translate("SyncReviewObject", source); }

// "To review: " with the action's phrase and the object's (an untranslated source text of the
// context "SyncReviewObject").
QString syncReviewTitle(const QString &action, const char *object) {
    // The keys are the action names that structureItems() and noteItems() produce; a new action
    // there needs an entry here, or its phrase would be empty. QT_TRANSLATE_NOOP leaves the source
    // text as it is, so the table can be static and the title still follows a change of language.
    static const QHash<QString, const char *> actions = {
        {QStringLiteral("add"), QT_TRANSLATE_NOOP("SyncSettings", "Addition to")},
        {QStringLiteral("remove"), QT_TRANSLATE_NOOP("SyncSettings", "Removal from")},
        {QStringLiteral("move"), QT_TRANSLATE_NOOP("SyncSettings", "Reorder of")},
        {QStringLiteral("clear"), QT_TRANSLATE_NOOP("SyncSettings", "Clearing of")},
        {QStringLiteral("stateChange"), QT_TRANSLATE_NOOP("SyncSettings", "Status change for")},
        {QStringLiteral("delete"), QT_TRANSLATE_NOOP("SyncSettings", "Deletion of")},
        {QStringLiteral("create"), QT_TRANSLATE_NOOP("SyncSettings", "Creation of")},
        {QStringLiteral("change"), QT_TRANSLATE_NOOP("SyncSettings", "Change to")},
    };
    // Both phrases go into one arg() call, so a percent sign in the first can't be taken for a
    // placeholder by the second, and a translation may swap their order. "delete" with "a group"
    // reads "To review: Deletion of a group" in the source language.
    return QCoreApplication::translate("SyncSettings", "To review: %1 %2").arg(syncTx(actions.value(action)), syncReviewObjectTx(object));
}

// A button that puts `text` on the clipboard.
SyncButton syncCopyButton(QString label, QString key, QString text) {
    // The closure holds the text as it was when the items were made. When a refresh brings another
    // text, the panel next to the button differs too, the block is rebuilt, and the button copies
    // what is shown.
    SyncButton copy = syncSmallButton(std::move(label), std::move(key), [text] {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
    });
    copy.icon = kSyncCopyGlyph;
    return copy;
}

// Asks before what the user typed is let go, then lets it go: a kept draft (`note` false) or the
// review of a note's send, edit or deletion with the text it carried.
QCoro::Task<> syncDiscardTypedAfterConfirm(QPointer<QWidget> context, QPointer<ZidurezController> controller, QString id,
                                           bool note) {
    // `id` is an operation id when `note` is true and a draft id when it is false; the flag picks
    // both the question and the call that lets the text go.
    if (!context || !controller) co_return;
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(context, [note] {
        return MvConfirmTexts{note ? QCoreApplication::translate("SyncSettings", "Discard this note?")
                                   : QCoreApplication::translate("SyncSettings", "Discard this draft?"),
                              QCoreApplication::translate("SyncSettings", "What you typed will be lost."),
                              QCoreApplication::translate("SyncSettings", "Discard"),
                              QCoreApplication::translate("SyncSettings", "Keep")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    if (!confirmed || !controller) co_return;
    // The two kinds live in different places: a note under review is an uncertain action and is
    // settled like one, while a kept draft has its own list in the controller.
    if (note) {
        auto run = controller->resolveUncertainAction(id);
        co_await std::move(run);
    } else {
        auto run = controller->discardKeptDraft(id);
        co_await std::move(run);
    }
}

} // namespace

// ---- the building blocks ------------------------------------------------------------------------------

bool SyncButton::sameLook(const SyncButton &o) const {
    // Compares what can be seen, and leaves out `action`: std::function objects can't be compared.
    // SyncBlock::setItems() therefore hands the actions over again even when the look is the same.
    // A new visible field of SyncButton belongs in this comparison, or a change of it would not
    // reach the screen.
    return label == o.label && variant == o.variant && size == o.size && icon.has_value() == o.icon.has_value()
        && (!icon || icon->codePoint == o.icon->codePoint) && enabled == o.enabled && busy == o.busy && key == o.key;
}

// `kind` keeps its default here. Callers that want a panel or a swatch build the item with this
// function and set the kind and its extra fields afterwards.
SyncItem SyncItem::line(QString text, Style style, SettingsInk ink, QString key) {
    SyncItem item;
    item.text = std::move(text);
    item.style = style;
    item.ink = ink;
    item.key = std::move(key);
    return item;
}

SyncItem SyncItem::row(QList<SyncButton> buttons) {
    SyncItem item;
    item.kind = Kind::buttons;
    item.buttons = std::move(buttons);
    return item;
}

bool SyncItem::sameLook(const SyncItem &o) const {
    // The count of buttons is compared before the loop, which reads the other list at the same
    // indexes and would run past its end if that list were shorter.
    if (kind != o.kind || text != o.text || style != o.style || ink != o.ink || key != o.key || gapAbove != o.gapAbove
        || color != o.color || diameter != o.diameter || swatchAfter != o.swatchAfter || buttons.size() != o.buttons.size())
        return false;
    for (int i = 0; i < buttons.size(); ++i)
        if (!buttons[i].sameLook(o.buttons[i])) return false;
    return true;
}

SyncBlock::SyncBlock(bool outlined, QWidget *parent) : QWidget(parent), m_outlined(outlined) {
    m_body = new QVBoxLayout(this);
    // An outlined block paints its line at the widget's edge and needs no shadow room; a raised
    // one adds the room to its padding. paintEvent() takes the same room off again, so the two
    // have to agree, or the content would sit off-centre in the card.
    const QMargins room = outlined ? QMargins() : settingsCardShadowRoom();
    const int pad = outlined ? 18 : 16;
    m_body->setContentsMargins(pad + room.left(), pad + room.top(), pad + room.right(), pad + room.bottom());
    m_body->setSpacing(6);
}

// Shows the given items. When they look like the ones already shown, the widgets stay and just
// their actions are renewed, which keeps scroll position, selection and focus through the frequent
// refreshes. Otherwise the whole content is thrown away and built again.
void SyncBlock::setItems(QList<SyncItem> items) {
    // The counts are compared first, and the loop stops at the first difference, so m_items is
    // never read past its end.
    bool same = items.size() == m_items.size();
    for (int i = 0; same && i < items.size(); ++i) same = items[i].sameLook(m_items[i]);
    if (same) {
        // Only the actions may differ: hand them to the buttons already shown.
        const QList<MvButton *> shown = findChildren<MvButton *>();
        // Numbers the buttons in the order of the items, as `buttonIndex` did when they were made:
        // a row of two and a later row of one give 0, 1 and 2. Each button is found by its number,
        // so the order in which findChildren() returns them doesn't matter.
        int n = 0;
        for (const SyncItem &item : items)
            for (const SyncButton &button : item.buttons) {
                for (MvButton *widget : shown)
                    if (widget->property("syncIndex").toInt() == n)
                        widget->setOnPressed(button.enabled ? button.action : std::function<void()>());
                ++n;
            }
        // Stored although nothing visible changed, so that m_items holds the closures now in use
        // and not those of an earlier refresh.
        m_items = std::move(items);
        return;
    }
    // takeAt() hands over the layout item but not the widget in it, so the two are let go
    // separately. Spacings have no widget and end with the item alone.
    while (QLayoutItem *old = m_body->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            // Gone at once for readers and look-ups, though deleted on the next turn of the loop.
            widget->hide();
            widget->setParent(nullptr);
            // Not deleted on the spot because a rebuild can start inside the press of one of these
            // buttons: a press on "Compare versions" runs SyncConflictCard::inspect(), which
            // rebuilds the card before it first waits.
            widget->deleteLater();
        }
        delete old;
    }
    // Moved first and then read from m_items; `items` is empty or unspecified from here on, so the
    // loop below must not use it.
    m_items = std::move(items);
    int buttonIndex = 0;
    for (const SyncItem &item : m_items) {
        if (item.gapAbove > 0) m_body->addSpacing(item.gapAbove);
        QWidget *widget = nullptr;
        switch (item.kind) {
        case SyncItem::Kind::text:
            widget = new SettingsText(item.text, syncStyleOf(item.style), item.ink, 0, this);
            break;
        case SyncItem::Kind::panel:
            widget = new SyncPlainPanel(item.text, this);
            break;
        case SyncItem::Kind::buttons: {
            widget = new QWidget(this);
            // The buttons wrap onto a further line when the card is too narrow for them, with 8 px
            // between them in both directions.
            auto *wrap = new MvWrapLayout(widget, 8, 8);
            for (const SyncButton &button : item.buttons) {
                auto *b = new MvButton(button.label, widget);
                b->setObjectName(button.key);
                b->setVariant(button.variant);
                b->setSize(button.size);
                b->setIcon(button.icon);
                b->setBusy(button.busy);
                // The number that the reuse branch above looks for. It has to count on across the
                // rows of the block, since that branch counts across them too.
                b->setProperty("syncIndex", buttonIndex++);
                // A disabled button gets an empty action as well as its look, so a press on it has
                // nothing to run. That is also how the reuse branch treats it.
                b->setOnPressed(button.enabled ? button.action : std::function<void()>());
                wrap->addWidget(b);
            }
            break;
        }
        case SyncItem::Kind::swatch: {
            widget = new QWidget(this);
            auto *row = new QHBoxLayout(widget);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            auto *dot = new ListDot(item.diameter, item.color, widget);
            auto *text = new SettingsText(item.text, syncStyleOf(item.style), item.ink, 1, widget);
            // With the dot behind the text the stretch goes last, so the dot stays close to its
            // label; with the dot in front the text takes the remaining width.
            if (item.swatchAfter) {
                dot->setObjectName(item.key);
                row->addWidget(text);
                row->addWidget(dot);
                row->addStretch(1);
            } else {
                row->addWidget(dot);
                row->addWidget(text, 1);
            }
            break;
        }
        }
        // The key names the whole widget, except for a swatch with the dot behind the text, where
        // the dot got the name above. So "tag-review-requested-color" finds the dot itself, while
        // "tag-review-match-" and an id finds the row of that tag.
        if (!item.key.isEmpty() && !(item.kind == SyncItem::Kind::swatch && item.swatchAfter)) widget->setObjectName(item.key);
        m_body->addWidget(widget);
    }
}

// The texts in the order they are shown, taken from the stored items and not from the widgets:
// labels for button rows, the text for the other kinds, panels and swatches included.
QStringList SyncBlock::texts() const {
    QStringList out;
    for (const SyncItem &item : m_items) {
        if (item.kind == SyncItem::Kind::buttons) {
            for (const SyncButton &button : item.buttons) out << button.label;
        } else {
            out << item.text;
        }
    }
    return out;
}

void SyncBlock::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (m_outlined) {
        p.setPen(QPen(palette.border, 1));
        p.setBrush(Qt::NoBrush);
        // A 1-px pen is drawn centred on its path. Half a pixel of inset puts the whole line
        // inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the line covers
        // 0 to 1 and 99 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        return;
    }
    // The widget is larger than the visible card by the shadow room, so the card is painted in
    // what is left of it, matching the margins set in the constructor.
    paintSettingsCard(p, QRectF(rect()).marginsRemoved(settingsCardShadowRoom()), palette);
}

// ---- labels -------------------------------------------------------------------------------------------

namespace {

// The park codes the queue gives a write at the first refusal: any 4xx but those it tries again
// (a timeout, too many requests, a 409 it may merge) and those it settles otherwise.
bool parkedAtTheServersRefusal(const std::optional<QString> &code) {
    // Codes of another form, such as "transport" or "owner", and a change without a code are no
    // refusal. For "http-403" the part after the five characters of "http-" is 403, which counts;
    // "http-409" and "http-500" don't, nor does a code whose rest is no number.
    if (!code || !code->startsWith(QLatin1String("http-"))) return false;
    bool number = false;
    const int status = code->mid(5).toInt(&number);
    return number && status >= 400 && status < 500 && status != 408 && status != 409 && status != 429;
}

} // namespace

// Words why a denied or parked change isn't on the server, with the title of its task or document
// when that is still known here. The order of the tests matters: "http-413" would also pass as a
// plain refusal in parkedAtTheServersRefusal(), so its own text has to be tried before that one,
// and the general "after several attempts" comes after the special codes.
QString deniedChangeLabel(const ZidurezController &controller, const PendingOperation &operation) {
    std::optional<QString> title;
    for (const TaskItem &task : controller.tasks())
        if (task.id() == operation.resourceId()) {
            title = task.title();
            break;
        }
    // Documents are searched only when no task has the id. When neither list holds it, the texts
    // without a name are used.
    if (!title)
        for (const TaskDocument &document : controller.documents())
            if (document.id() == operation.resourceId()) {
                title = document.title();
                break;
            }
    // A patch that holds a status is called "the status" even if it changes other fields too; any
    // other patch is "a change".
    const bool status = operation.patch().is_object() && operation.patch().contains("status");
    const QString object = status ? QCoreApplication::translate("SyncSettings", "the status") : QCoreApplication::translate("SyncSettings", "a change");
    const QString quoted = title ? QLatin1Char('"') + isolatedName(*title) + QLatin1Char('"') : QString();
    // The server takes no body that large: sending it again can never succeed.
    if (operation.phase() == PendingPhase::parked && operation.parkCode() == QStringLiteral("http-413"))
        return title ? QCoreApplication::translate("SyncSettings", "The server can't accept %1 in %2: it's too large to send. It is still saved here.").arg(object, quoted)
                     : QCoreApplication::translate("SyncSettings", "The server can't accept %1: it's too large to send. It is still saved here.").arg(object);
    if (operation.phase() == PendingPhase::parked && operation.parkCode() == QStringLiteral("transport"))
        return title ? QCoreApplication::translate("SyncSettings", "Could not send %1 in %2: the server ended the connection each time it was sent. It is still saved here.").arg(object, quoted)
                     : QCoreApplication::translate("SyncSettings", "Could not send %1: the server ended the connection each time it was sent. It is still saved here.").arg(object);
    // The server said no to this very request (a 4xx it does not ask to repeat): it went out once
    // and was set aside at that answer, not after a run of tries.
    if (operation.phase() == PendingPhase::parked && parkedAtTheServersRefusal(operation.parkCode()))
        return title ? QCoreApplication::translate("SyncSettings", "The server refused %1 in %2. It is still saved here.").arg(object, quoted)
                     : QCoreApplication::translate("SyncSettings", "The server refused %1. It is still saved here.").arg(object);
    // Set aside at once when the task's owner on the server is not the one the change was made
    // for (or the change names no owner to compare): sending it again would not help.
    if (operation.phase() == PendingPhase::parked && operation.parkCode() == QStringLiteral("owner"))
        return title ? QCoreApplication::translate("SyncSettings", "Could not send %1 in %2: the task's owner changed or could not be confirmed. It is still saved here.").arg(object, quoted)
                     : QCoreApplication::translate("SyncSettings", "Could not send %1: the task's owner changed or could not be confirmed. It is still saved here.").arg(object);
    // Catches the parked changes whose code matched none of the texts above, including those
    // without a code. What gets past it isn't parked, and the last text speaks of lost access.
    if (operation.phase() == PendingPhase::parked)
        return title ? QCoreApplication::translate("SyncSettings", "Could not send %1 in %2 after several attempts. It is still saved here.").arg(object, quoted)
                     : QCoreApplication::translate("SyncSettings", "Could not send %1 after several attempts. It is still saved here.").arg(object);
    return title ? QCoreApplication::translate("SyncSettings", "Could not apply %1 in %2: no access or no longer available.").arg(object, quoted)
                 : QCoreApplication::translate("SyncSettings", "Could not apply %1 to an item you no longer have access to.").arg(object);
}

// Says which text couldn't be saved and why. A note on an item labelled Plan with status 404
// reads: Couldn't save your note on “Plan”: it no longer exists.
QString keptDraftLabel(const KeptDraft &kept) {
    const std::optional<QString> &label = kept.label;
    // A label that is missing or blank counts as none, so the wording without a name is chosen and
    // no empty quotation marks appear.
    const QString quoted = label && !label->trimmed().isEmpty() ? QStringLiteral("“%1”").arg(isolatedName(*label)) : QString();
    QString what;
    if (kept.subject == QLatin1String("note"))
        what = quoted.isEmpty() ? QCoreApplication::translate("SyncSettings", "your note") : QCoreApplication::translate("SyncSettings", "your note on %1").arg(quoted);
    else if (kept.subject == QLatin1String("reply"))
        what = quoted.isEmpty() ? QCoreApplication::translate("SyncSettings", "your reply") : QCoreApplication::translate("SyncSettings", "your reply on %1").arg(quoted);
    else if (!quoted.isEmpty())
        what = QCoreApplication::translate("SyncSettings", "what you typed in %1").arg(quoted);
    else
        what = kept.subject == QLatin1String("task") ? QCoreApplication::translate("SyncSettings", "what you typed in a task") : QCoreApplication::translate("SyncSettings", "what you typed in a document");
    // 403 is the one status read as lost access; every other value is worded as an item that no
    // longer exists.
    const QString why = kept.status == 403 ? QCoreApplication::translate("SyncSettings", "you no longer have access") : QCoreApplication::translate("SyncSettings", "it no longer exists");
    return QCoreApplication::translate("SyncSettings", "Couldn't save %1: %2.").arg(what, why);
}

// One draft is named in full, several are just counted. The caller needs at least one draft: an
// empty list would take the counting text with a 0 in it.
QString keptDraftNotice(const std::vector<KeptDraft> &kept) {
    if (kept.size() == 1)
        return keptDraftLabel(kept.front()) + QLatin1Char(' ') +
               QCoreApplication::translate("SyncSettings", "It's kept in Settings → Sync.");
    return QCoreApplication::translate("SyncSettings", "Couldn't save %1 drafts you typed. They're kept in Settings → Sync.")
        .arg(kept.size());
}

// The typed texts of the drafts in list order, with an empty line between two of them, as one text
// to copy.
QString keptDraftsText(const std::vector<KeptDraft> &kept) {
    QStringList texts;
    for (const KeptDraft &draft : kept) texts << draft.text();
    return texts.join(QStringLiteral("\n\n"));
}

// One line for the whole state, the first that applies. The order is a ranking: an offline device
// with actions to review reads as offline, and kept drafts are mentioned only when no error,
// review or pending write comes before them.
QString SyncSettingsPanel::statusLine(const ZidurezController &controller) {
    if (controller.syncError()) return *controller.syncError();
    if (controller.offline()) return QCoreApplication::translate("SyncSettings", "You are offline. Saved changes will wait for a connection.");
    if (!controller.uncertainActions().empty()) return QCoreApplication::translate("SyncSettings", "Some actions are waiting for review.");
    if (controller.hasPendingWrites()) return QCoreApplication::translate("SyncSettings", "Some changes are waiting to sync.");
    if (!controller.keptDrafts().empty())
        return QCoreApplication::translate("SyncSettings", "Something you typed couldn't be saved on the server. Copy it or discard it below.");
    return QCoreApplication::translate("SyncSettings", "No pending changes.");
}

// The state of the live connection and, once an event has come in, its name and local time. Before
// the first event the state stands alone.
QString SyncSettingsPanel::wsLabel(const ZidurezController &controller) {
    QString label;
    switch (controller.linkState()) {
    case WsLinkState::disconnected: label = QCoreApplication::translate("SyncSettings", "Real time: disconnected"); break;
    case WsLinkState::connecting: label = QCoreApplication::translate("SyncSettings", "Real time: connecting…"); break;
    case WsLinkState::connected: label = QCoreApplication::translate("SyncSettings", "Real time: connected"); break;
    case WsLinkState::reconnecting: label = QCoreApplication::translate("SyncSettings", "Real time: reconnecting…"); break;
    }
    if (!controller.lastEventAt()) return label;
    const DateTime local = controller.lastEventAt()->toLocal();
    const QString time = syncTwoDigits(local.hour()) + QLatin1Char(':') + syncTwoDigits(local.minute()) + QLatin1Char(':') + syncTwoDigits(local.second());
    // All three values go into one arg() call, so a percent sign in an event's name isn't taken
    // for a placeholder. An hour of 9, minute of 5 and second of 3 show as 09:05:03.
    return QCoreApplication::translate("SyncSettings", "%1 · last event %2 at %3").arg(label, controller.lastEventName().value_or(QString()), time);
}

// Maps the whole numbers 0 to 4 to the rating words. A missing grade, a text, a fraction such as
// 2.5 and a number outside that range all give "No data".
QString SyncSettingsPanel::gradeLabel(const Json &grade) {
    if (grade.is_number_integer()) {
        switch (grade.get<qint64>()) {
        case 0: return QCoreApplication::translate("SyncSettings", "Again");
        case 1: return QCoreApplication::translate("SyncSettings", "Hard");
        case 2: return QCoreApplication::translate("SyncSettings", "Fair");
        case 3: return QCoreApplication::translate("SyncSettings", "Good");
        case 4: return QCoreApplication::translate("SyncSettings", "Easy");
        default: break;
        }
    }
    return QCoreApplication::translate("SyncSettings", "No data");
}

// Chooses the card for an uncertain action, first match wins. A focus group in the base decides
// before resource and path are looked at. The prefixes tested here are relied on later:
// SyncScheduleReview cuts the 9 characters of "schedule:" off the resource id, and noteItems() the
// 6 of "notes:".
SyncSettingsPanel::ReviewCard SyncSettingsPanel::reviewCardFor(const PendingOperation &operation) {
    const std::optional<QString> focusGroup = syncTextAt(operation.base(), "focusGroupId");
    if (focusGroup && !focusGroup->isEmpty()) return ReviewCard::focusTime;
    const QString path = syncPathOf(operation);
    const QString &resource = operation.resourceId();
    if (resource.startsWith(QLatin1String("schedule:")) && path.endsWith(QLatin1String("/schedule"))) return ReviewCard::schedule;
    if (resource == QLatin1String("create-tag") && path == QLatin1String("/api/tags")) return ReviewCard::tagCreation;
    if (resource.startsWith(QLatin1String("notes:")) && path.startsWith(QLatin1String("/api/notes"))) return ReviewCard::note;
    const bool cardReview = path == QLatin1String("/api/flashcards") && syncTextAt(operation.patch(), "action") == QStringLiteral("review");
    // Whatever isn't a task creation or the review of a flashcard falls to the structure card,
    // including other writes to "/api/flashcards", which that card then calls "cards".
    if (resource != QLatin1String("create-task") && !cardReview) return ReviewCard::structure;
    return resource == QLatin1String("create-task") ? ReviewCard::taskCreation : ReviewCard::cardReview;
}

// The line for a change that was dropped. A kind other than "document" is worded as a task, and a
// status other than 403, or none, as an item that no longer exists.
QString SyncSettingsPanel::logText(const Json &entry) {
    const QString kind = syncTextAt(entry, "kind") == QStringLiteral("document") ? QCoreApplication::translate("SyncSettings", "a document") : QCoreApplication::translate("SyncSettings", "a task");
    const Json &status = syncValueAt(entry, "status");
    // Read as a double so that a status stored as 403 or as 403.0 compares the same.
    const bool denied = status.is_number() && status.get<double>() == 403;
    return QCoreApplication::translate("SyncSettings", "Change to %1 was removed: %2.").arg(kind, denied ? QCoreApplication::translate("SyncSettings", "no access") : QCoreApplication::translate("SyncSettings", "it no longer exists"));
}

// Takes at most eight entries from the end of the log, the last added first: of 12 entries it
// shows those at index 11 down to 4. The keys are made of time and resource and need not be
// unique.
QList<SyncSettingsPanel::LogLine> SyncSettingsPanel::logLines(const std::vector<Json> &log) {
    QList<LogLine> out;
    for (auto it = log.rbegin(); it != log.rend() && out.size() < 8; ++it)
        out << LogLine{QStringLiteral("sync-log-") + syncTextAt(*it, "at").value_or(QString()) + QLatin1Char('-')
                           + syncTextAt(*it, "resourceId").value_or(QString()),
                       logText(*it)};
    return out;
}

// ---- the stateless cards -------------------------------------------------------------------------------

QList<SyncItem> SyncSettingsPanel::focusTimeItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context) {
    QList<SyncItem> items;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Focus time to review"), SyncItem::Style::title);
    // The duration line appears just for a whole number of at least 0. With a missing, fractional
    // or negative value the card leaves the line out and still offers the review.
    const Json &delta = syncValueAt(operation.base(), "deltaMs");
    if ((delta.is_number_integer() || delta.is_number_unsigned()) && delta.get<qint64>() >= 0)
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Duration: %1").arg(focusTimerText(delta.get<qint64>())), SyncItem::Style::body, SettingsInk::text,
                                QStringLiteral("focus-review-duration"));
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Check the receipt to confirm the entry or return the time to the session."), SyncItem::Style::body,
                            SettingsInk::secondary);
    SyncButton review;
    review.label = QCoreApplication::translate("SyncSettings", "Review focus time");
    review.key = QStringLiteral("focus-review-") + operation.id();
    // The card never settles the action itself: the focus timer's private review does, from the
    // registration's receipt.
    const QPointer<QWidget> where(context);
    const QPointer<ZidurezController> owner(&controller);
    // Copied out of the operation, since the button can be pressed after that operation has gone.
    // reviewCardFor() picks this card for a non-empty group only.
    const QString group = syncTextAt(operation.base(), "focusGroupId").value_or(QString());
    review.action = [where, owner, group] {
        if (where && owner) detach(showFocusTimePrivateReview(where, owner, group));
    };
    items << SyncItem::row({review});
    return items;
}

// Serves two cards: the creation of a task and the rating of a flashcard. For a task the title and
// group come from the request, as the task may not exist; for a card the resource id is the card's
// own id and its front is looked up.
QList<SyncItem> SyncSettingsPanel::creationItems(ZidurezController &controller, const PendingOperation &operation) {
    const bool task = operation.resourceId() == QLatin1String("create-task");
    const Json &body = operation.patch();
    QList<SyncItem> items;
    items << SyncItem::line(task ? QCoreApplication::translate("SyncSettings", "Task creation to review") : QCoreApplication::translate("SyncSettings", "Card review to check"), SyncItem::Style::title);
    QString subject;
    if (task) {
        subject = syncTextAt(body, "title").value_or(QCoreApplication::translate("SyncSettings", "Untitled task"));
    } else {
        subject = QCoreApplication::translate("SyncSettings", "Card unavailable");
        for (const FlashcardItem &card : controller.flashcardItems())
            if (card.id() == operation.resourceId()) {
                subject = card.front();
                break;
            }
    }
    items << SyncItem::line(subject);
    if (task) {
        const Json &groupValue = syncValueAt(body, "groupId");
        // A null or missing group means "No group", while an id that isn't in the controller's
        // list reads "Unavailable". The optional is kept for the comparison with the tasks' groups
        // below.
        const std::optional<QString> groupId = groupValue.is_null() ? std::nullopt : std::optional<QString>(jsonString(groupValue));
        QString group = QCoreApplication::translate("SyncSettings", "No group");
        if (groupId) {
            const std::optional<TaskGroup> found = syncGroupById(controller, *groupId);
            group = found ? found->title() : QCoreApplication::translate("SyncSettings", "Unavailable");
        }
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Group: %1").arg(group), SyncItem::Style::small, SettingsInk::secondary);
        // The tasks are counted only after a confirmed refresh, because an older list could hide
        // the very duplicate the user has to look for. Two tasks with the requested title in the
        // requested group give "2 visible tasks with the same title and group".
        if (controller.refreshConfirmed()) {
            int n = 0;
            for (const TaskItem &t : controller.tasks())
                if (t.title() == subject && t.groupId() == groupId) ++n;
            items << SyncItem::line(n == 1 ? QCoreApplication::translate("SyncSettings", "%1 visible task with the same title and group").arg(n)
                                           : QCoreApplication::translate("SyncSettings", "%1 visible tasks with the same title and group").arg(n),
                                    SyncItem::Style::small);
        }
    } else {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Rating sent: %1").arg(gradeLabel(syncValueAt(body, "grade"))), SyncItem::Style::small);
    }
    items << SyncItem::line(task ? QCoreApplication::translate("SyncSettings", "Check your tasks for duplicates before allowing another attempt.")
                                 : QCoreApplication::translate("SyncSettings", "Check the card status before allowing another attempt."),
                            SyncItem::Style::small);
    // Before a confirmed refresh the button fetches new data; after it the same place offers the
    // release. The user can't allow another attempt without a refresh in between.
    items << SyncItem::row({controller.refreshConfirmed() ? syncReleaseButton(controller, QCoreApplication::translate("SyncSettings", "I reviewed it; allow another attempt"), operation.id())
                                                          : syncRefreshButton(controller, QCoreApplication::translate("SyncSettings", "Refresh and review"))});
    return items;
}

// The review of a write to the Flow, a group, a sprint, a document or cards. It derives the kind
// from the path, the action from method and body, then a subject that may be shown, the requested
// and current status for a status change, and at the end the one step that is possible now.
QList<SyncItem> SyncSettingsPanel::structureItems(ZidurezController &controller, const PendingOperation &operation) {
    const QString path = syncPathOf(operation);
    const QString method = syncMethodOf(operation);
    const Json &body = operation.patch();
    // The order is that of `objects` below, which is indexed with int(kind): a value added or
    // moved here needs the same change there.
    enum class Kind { workflow, group, sprint, document, cards };
    Kind kind = Kind::cards;
    if (path.startsWith(QLatin1String("/api/workflow/native"))) kind = Kind::workflow;
    else if (path.startsWith(QLatin1String("/api/groups"))) kind = Kind::group;
    else if (path.startsWith(QLatin1String("/api/sprints"))) kind = Kind::sprint;
    else if (path.startsWith(QLatin1String("/api/documents"))) kind = Kind::document;
    // A POST to a path ending in "/state" changes an existing group or sprint. It has to be told
    // apart from the other POSTs, which are worded as creations and take their subject from the
    // body.
    const bool stateChange = method == QLatin1String("POST") && (kind == Kind::group || kind == Kind::sprint)
                             && path.endsWith(QLatin1String("/state"));
    QString action;
    if (kind == Kind::workflow) {
        const QString requested = syncTextAt(body, "action").value_or(QString());
        static const QStringList known = {QStringLiteral("add"), QStringLiteral("remove"), QStringLiteral("move"), QStringLiteral("clear")};
        // An action name that the title table doesn't hold becomes "change", so the title gets a
        // phrase even for a request of an unknown kind.
        action = known.contains(requested) ? requested : QStringLiteral("change");
    } else if (stateChange) {
        action = QStringLiteral("stateChange");
    } else if (method == QLatin1String("DELETE")) {
        action = QStringLiteral("delete");
    } else if (method == QLatin1String("PUT")) {
        action = QStringLiteral("change");
    } else {
        action = QStringLiteral("create");
    }
    const QString &resource = operation.resourceId();
    const int colon = resource.indexOf(QLatin1Char(':'));
    // The part behind the first colon, or the whole text without one: "group:g1" gives "g1", and
    // later colons stay in the key. It is compared with the ids of the controller's lists below.
    const QString key = colon >= 0 ? resource.mid(colon + 1) : resource;
    const std::optional<ZidurezUser> &user = controller.user();

    const char *objects[] = {QT_TRANSLATE_NOOP("SyncReviewObject", "your Flow"), QT_TRANSLATE_NOOP("SyncReviewObject", "a group"),
                             QT_TRANSLATE_NOOP("SyncReviewObject", "a sprint"), QT_TRANSLATE_NOOP("SyncReviewObject", "a document"),
                             QT_TRANSLATE_NOOP("SyncReviewObject", "cards")};
    QList<SyncItem> items;
    items << SyncItem::line(syncReviewTitle(action, objects[int(kind)]), SyncItem::Style::title);

    std::optional<QString> subject;
    const bool creation = method == QLatin1String("POST") && !stateChange;
    // With no user present nothing of the resource is named, and the line below reads "Resource
    // unavailable". The status lines of the card are left out in the same case.
    if (stateChange && !user) {
        subject.reset();
    } else if (kind == Kind::workflow) {
        subject = QCoreApplication::translate("SyncSettings", "Personal Flow");
    } else if (kind == Kind::group) {
        // A group being created isn't in the list under its final id, so its title comes from the
        // request. For other writes the title is the one the controller holds now.
        if (creation && user) subject = syncTextAt(body, "title");
        else if (auto group = syncGroupById(controller, key)) subject = group->title();
    } else if (kind == Kind::sprint) {
        const std::optional<QString> groupId = syncTextAt(body, "groupId");
        // The requested name of a new sprint is shown only when the user can edit the group it is
        // for. Otherwise the sprint is looked up by key, and without a match it stays unnamed.
        if (creation && groupId && controller.canEditGroup(*groupId)) subject = syncTextAt(body, "name");
        else if (auto sprint = syncSprintById(controller, key)) subject = sprint->name();
    } else if (kind == Kind::document) {
        bool owned = method == QLatin1String("POST") && user.has_value();
        const Json &linked = syncValueAt(body, "linkedGroupIds");
        // The title in the request is shown when each linked group is known here and belongs to
        // the user. One id that is no text, is unknown or has another owner is enough to fall back
        // to the controller's documents. With no list of links a POST by a present user counts as
        // the user's own.
        if (owned && linked.is_array()) {
            for (const Json &id : linked) {
                const std::optional<TaskGroup> group = id.is_string() ? syncGroupById(controller, jsonString(id)) : std::nullopt;
                if (!group || group->userId() != user->id()) {
                    owned = false;
                    break;
                }
            }
        }
        if (owned) {
            subject = syncTextAt(body, "title");
        } else {
            for (const TaskDocument &document : controller.documents())
                if (document.id() == key) {
                    subject = document.title();
                    break;
                }
        }
    }
    // An empty title is treated like a missing one, so the card doesn't show a blank line.
    items << SyncItem::line(subject && !subject->isEmpty() ? *subject : QCoreApplication::translate("SyncSettings", "Resource unavailable"));

    if (stateChange && user) {
        std::optional<QString> status, custom, ownerId, currentStatus, currentCustom;
        bool found = false;
        if (kind == Kind::group) {
            if (auto group = syncGroupById(controller, key)) {
                found = true;
                ownerId = group->userId();
                currentStatus = group->status();
                // A group can be marked completed without having a status. It then counts as
                // "completed", since the label would otherwise read "Status unavailable".
                if ((!currentStatus || currentStatus->isEmpty()) && group->completed().value_or(false))
                    currentStatus = QStringLiteral("completed");
                currentCustom = group->customStatusId();
            }
        } else if (auto sprint = syncSprintById(controller, key)) {
            found = true;
            // The owner gets a value even when the sprint has none, because `*ownerId` is read
            // below whenever `found` is set.
            ownerId = sprint->userId().value_or(QString());
            currentStatus = sprint->status();
            currentCustom = sprint->customStatusId();
        }
        if (found) {
            items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Requested status: %1").arg(syncStatusLabel(controller, syncTextAt(body, "status"), syncTextAt(body, "customStatusId"), *ownerId)),
                                    SyncItem::Style::small, SettingsInk::secondary);
            // The current status comes from local data and is shown only after a confirmed
            // refresh; the requested one is part of the operation and can be shown before.
            if (controller.refreshConfirmed())
                items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Current status: %1").arg(syncStatusLabel(controller, currentStatus, currentCustom, *ownerId)),
                                        SyncItem::Style::small, SettingsInk::secondary);
        }
    }
    // The advice for a status change comes first, so a status change in conflict keeps it and
    // doesn't get the text about a changed version.
    QString advice = QCoreApplication::translate("SyncSettings", "Check the result and any duplicates before allowing another attempt.");
    if (stateChange) advice = QCoreApplication::translate("SyncSettings", "Refresh and check the current status before allowing another attempt.");
    else if (operation.phase() == PendingPhase::conflict)
        advice = QCoreApplication::translate("SyncSettings", "The version changed. Refresh and check the resource before allowing another attempt.");
    items << SyncItem::line(advice, SyncItem::Style::small, SettingsInk::secondary);

    const bool flow = kind == Kind::workflow;
    // The Flow needs two steps before the release: a confirmed refresh and a review of the Flow
    // itself. Until the second is done the refresh button gives way to "Check current Flow"; the
    // other kinds skip that step.
    if (controller.refreshConfirmed() && (!flow || controller.workflowReviewed())) {
        items << SyncItem::row({syncReleaseButton(controller, QCoreApplication::translate("SyncSettings", "I reviewed it; allow another attempt"), operation.id())});
    } else if (controller.refreshConfirmed() && flow) {
        SyncButton check;
        check.label = QCoreApplication::translate("SyncSettings", "Check current Flow");
        check.icon = kSyncRefreshGlyph;
        check.enabled = controller.canMutateWorkflow();
        check.key = QStringLiteral("sync-check-flow");
        QPointer<ZidurezController> guard(&controller);
        check.action = [guard] { if (guard) detach(guard->reviewWorkflowAction()); };
        items << SyncItem::row({check});
    } else {
        items << SyncItem::row({syncRefreshButton(controller, QCoreApplication::translate("SyncSettings", "Refresh and review"))});
    }
    if (flow && controller.workflowActionError())
        items << SyncItem::line(*controller.workflowActionError(), SyncItem::Style::small, SettingsInk::warning);
    return items;
}

// The review of a note's send, edit or deletion. It shows the text the request carried, so the
// user can copy it whatever happens to the item the note is on.
QList<SyncItem> SyncSettingsPanel::noteItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context) {
    const QString method = syncMethodOf(operation);
    const Json &body = operation.patch();
    const QString action = method == QLatin1String("DELETE") ? QStringLiteral("delete")
                           : method == QLatin1String("PATCH") ? QStringLiteral("change")
                                                              : QStringLiteral("create");
    // A change or deletion is called a note even if the body names a note it replies to; only a
    // creation is called a reply.
    const bool reply = action == QLatin1String("create") && syncTextAt(body, "replyToNoteId");
    QList<SyncItem> items;
    items << SyncItem::line(syncReviewTitle(action, reply ? QT_TRANSLATE_NOOP("SyncReviewObject", "a reply") : QT_TRANSLATE_NOOP("SyncReviewObject", "a note")),
                            SyncItem::Style::title);
    // "notes:<type>:<id>": the item the notes are on.
    const QString key = operation.resourceId().mid(6);
    // "notes:task:42" leaves "task:42", which splits into the type "task" and the id "42". The
    // first colon decides, so an id may hold colons. Without a colon, or with nothing before it,
    // type and id stay empty and the controller isn't asked about the item.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString type = colon > 0 ? key.left(colon) : QString();
    const QString id = colon > 0 ? key.mid(colon + 1) : QString();
    const std::optional<QString> title = colon > 0 ? controller.notesResourceTitle(type, id) : std::nullopt;
    items << SyncItem::line(title && !title->isEmpty() ? *title : QCoreApplication::translate("SyncSettings", "Resource unavailable"));
    const QString text = syncTextAt(body, "content").value_or(QString());
    const QString opId = operation.id();
    if (!text.trimmed().isEmpty()) {
        SyncItem shown = SyncItem::line(text, SyncItem::Style::small, SettingsInk::text, QStringLiteral("note-review-text-") + opId);
        shown.kind = SyncItem::Kind::panel;
        items << shown;
    }
    // For a key that couldn't be split the item isn't called gone, as nothing is known about it.
    const bool gone = colon > 0 && controller.notesResourceGone(type, id);
    QString advice = QCoreApplication::translate("SyncSettings", "Check the result and any duplicates before allowing another attempt.");
    if (gone)
        advice = QCoreApplication::translate("SyncSettings", "The item is no longer available, so its notes can't be checked. Copy the text if you still need it.");
    else if (controller.refreshConfirmed())
        advice = QCoreApplication::translate("SyncSettings", "Open the item's notes and check them before allowing another attempt.");
    items << SyncItem::line(advice, SyncItem::Style::small, SettingsInk::secondary);
    QList<SyncButton> buttons;
    if (!text.trimmed().isEmpty())
        buttons << syncCopyButton(QCoreApplication::translate("SyncSettings", "Copy text"), QStringLiteral("note-review-copy-") + opId, text);
    // When the item is gone its notes can't be compared, so neither refresh nor release is
    // offered. Discarding ends in the same resolveUncertainAction() as the release button but asks
    // first, since the typed text goes with it. Without a text nothing can be lost, and the usual
    // buttons stay.
    if (gone && !text.trimmed().isEmpty()) {
        QPointer<ZidurezController> guard(&controller);
        QPointer<QWidget> where(context);
        buttons << syncSmallButton(QCoreApplication::translate("SyncSettings", "Discard"), QStringLiteral("note-review-discard-") + opId,
                                   [where, guard, opId] { detach(syncDiscardTypedAfterConfirm(where, guard, opId, true)); },
                                   MvButtonVariant::ghost);
    } else if (controller.refreshConfirmed()) {
        buttons << syncReleaseButton(controller, QCoreApplication::translate("SyncSettings", "I reviewed it; allow another attempt"), opId);
    } else {
        buttons << syncRefreshButton(controller, QCoreApplication::translate("SyncSettings", "Refresh and review"));
    }
    items << SyncItem::row(buttons);
    return items;
}

QList<SyncItem> SyncSettingsPanel::tagCreationItems(ZidurezController &controller, const PendingOperation &operation) {
    const Json &body = operation.patch();
    const QString name = syncTextAt(body, "name").value_or(QString());
    const QString color = syncTextAt(body, "color").value_or(QString());
    const std::optional<ZidurezUser> &user = controller.user();
    // Matching tags are listed only from a catalogue that was refreshed without an error, while
    // online and with a known user. If one of these fails the card offers the refresh again, for a
    // list that may be old could wrongly say that no such tag exists. The test also covers the use
    // of `user` below.
    const bool ready = controller.refreshConfirmed() && !controller.tagsError() && !controller.offline() && user.has_value();
    QList<SyncItem> items;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Tag creation to review"), SyncItem::Style::title);
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Name: %1").arg(name));
    SyncItem requested = SyncItem::line(QCoreApplication::translate("SyncSettings", "Requested color"), SyncItem::Style::body, SettingsInk::secondary,
                                        QStringLiteral("tag-review-requested-color"));
    requested.kind = SyncItem::Kind::swatch;
    // A colour that can't be read leaves the swatch without one, while its line stays.
    requested.color = syncHexSwatch(color);
    requested.diameter = 16;
    requested.swatchAfter = true;
    items << requested;
    if (user) items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Account: %1").arg(user->email()), SyncItem::Style::body, SettingsInk::secondary);
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Refresh your catalog and check the tags with this name before confirming."), SyncItem::Style::small,
                            SettingsInk::secondary);
    // Before the first confirmed refresh the error is not mentioned, as the card asks for a
    // refresh then in any case.
    if (controller.tagsError() && controller.refreshConfirmed())
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Could not refresh the catalog. Try again."), SyncItem::Style::small, SettingsInk::secondary);
    if (ready) {
        const QString wanted = name.trimmed().toLower();
        QList<SyncItem> matches;
        for (const FocusTag &tag : controller.tags()) {
            // Compared without outer blanks and without case, among the user's own tags: a request
            // for " Work " matches a tag "work". A match is a hint and settles nothing; the action
            // stays open until the user presses the button below.
            if (tag.userId() != user->id() || tag.name().trimmed().toLower() != wanted) continue;
            SyncItem match = SyncItem::line(tag.name(), SyncItem::Style::small, SettingsInk::text, QStringLiteral("tag-review-match-") + tag.id());
            match.kind = SyncItem::Kind::swatch;
            match.color = syncHexSwatch(tag.color());
            match.diameter = 14;
            matches << match;
        }
        items << SyncItem::line(matches.isEmpty() ? QCoreApplication::translate("SyncSettings", "There are no tags with this name in your catalog.") : QCoreApplication::translate("SyncSettings", "Tags with this name in your catalog:"),
                                SyncItem::Style::small, SettingsInk::secondary);
        items << matches;
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "The match helps you check the result. Confirm your review to close this action."),
                                SyncItem::Style::small, SettingsInk::secondary);
        items << SyncItem::row({syncReleaseButton(controller, QCoreApplication::translate("SyncSettings", "I reviewed the catalog"), operation.id())});
    } else {
        items << SyncItem::row({syncRefreshButton(controller, QCoreApplication::translate("SyncSettings", "Refresh catalog"))});
    }
    return items;
}

// The card of a stored change that isn't in conflict; savedWidget() gives conflicts a card of
// their own. Denied and parked changes have stopped and offer ways on, while a change in another
// phase is still on its way and has two lines and no buttons.
QList<SyncItem> SyncSettingsPanel::savedChangeItems(ZidurezController &controller, const PendingOperation &operation, QWidget *context) {
    QList<SyncItem> items;
    const PendingPhase phase = operation.phase();
    if (phase == PendingPhase::denied || phase == PendingPhase::parked) {
        items << SyncItem::line(phase == PendingPhase::denied ? QCoreApplication::translate("SyncSettings", "Access unavailable") : QCoreApplication::translate("SyncSettings", "Could not sync"), SyncItem::Style::title);
        items << SyncItem::line(deniedChangeLabel(controller, operation), SyncItem::Style::small, SettingsInk::secondary);
        QPointer<ZidurezController> guard(&controller);
        QPointer<QWidget> where(context);
        const QString opId = operation.id();
        QList<SyncButton> buttons;
        // What the user typed in it can be taken away before the change is let go.
        const QString typed = KeptDraft{.fields = DurableQueue::typedText(operation)}.text();
        // The panel and its copy button come together, and just when the change holds typed text;
        // a mere status change has neither.
        if (!typed.isEmpty()) {
            SyncItem text = SyncItem::line(typed, SyncItem::Style::small, SettingsInk::text, QStringLiteral("denied-text-") + opId);
            text.kind = SyncItem::Kind::panel;
            items << text;
            buttons << syncCopyButton(QCoreApplication::translate("SyncSettings", "Copy draft"), QStringLiteral("denied-copy-") + opId, typed);
        }
        // The server refuses a body of that size again, as deniedChangeLabel() tells the user, so
        // Retry is left out. A change without a code differs from the text compared here and keeps
        // the button.
        if (operation.parkCode() != QStringLiteral("http-413"))
            buttons << syncSmallButton(QCoreApplication::translate("SyncSettings", "Retry"), QStringLiteral("denied-retry-") + opId,
                                       [guard, opId] { if (guard) detach(guard->retryDeniedOperation(opId)); });
        // The loss is final, so the press first asks through syncDiscardAfterConfirm() and drops
        // the change after a yes.
        buttons << syncSmallButton(QCoreApplication::translate("SyncSettings", "Discard change"),
                                   QStringLiteral("denied-discard-") + opId,
                                   [where, guard, opId] { detach(syncDiscardAfterConfirm(where, guard, opId)); },
                                   MvButtonVariant::ghost);
        items << SyncItem::row(buttons);
        return items;
    }
    items << SyncItem::line(operation.isDocument() ? QCoreApplication::translate("SyncSettings", "Pending document change") : QCoreApplication::translate("SyncSettings", "Pending task change"), SyncItem::Style::title);
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Saved on this device; waiting to sync."), SyncItem::Style::small, SettingsInk::secondary);
    return items;
}


QCoro::Task<> syncSetAsideAfterConfirm(QPointer<QWidget> context, QPointer<ZidurezController> controller) {
    // Uses the fourth text of the question for the refusing button, "Keep", which tells more than
    // a plain cancel here. The new record is started by the controller, and only after the
    // confirmation.
    auto run = syncAfterConfirm(context, controller, [] {
        return MvConfirmTexts{QCoreApplication::translate("SyncSettings", "Start a new record of changes?"),
                              QCoreApplication::translate("SyncSettings", "The unreadable one stays in the data folder. Changes it held that never reached the server won't be sent."),
                              QCoreApplication::translate("SyncSettings", "Set aside and start again"),
                              QCoreApplication::translate("SyncSettings", "Keep")};
    }, [](ZidurezController &c) { return c.setAsideUnreadableJournal(); });
    co_await std::move(run);
}

// Gives up to two answers in turn: the card that offers to set the unreadable record aside, and
// after that a note with the name it was given. With neither the list is empty, and refresh()
// makes no card from an empty list.
QList<SyncItem> SyncSettingsPanel::journalItems(ZidurezController &controller, QWidget *context) {
    QList<SyncItem> items;
    // Both conditions are needed: once a queue is running again, changes can be saved, and the
    // offer to start a new record would be wrong.
    if (controller.journalUnreadable() && !controller.queue()) {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Local changes couldn't be recovered"), SyncItem::Style::title);
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "The record of the changes saved on this device can't be read, so nothing you change can be saved "
                                                                            "here. You can set it aside and start a new one: it stays as a file in the data folder."),
                                SyncItem::Style::small, SettingsInk::secondary);
        QPointer<ZidurezController> guard(&controller);
        QPointer<QWidget> where(context);
        items << SyncItem::row({syncSmallButton(QCoreApplication::translate("SyncSettings", "Set aside and start again"),
                                                QStringLiteral("sync-journal-set-aside"),
                                                [where, guard] { detach(syncSetAsideAfterConfirm(where, guard)); })});
    } else if (const std::optional<QString> &name = controller.setAsideJournal()) {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "The unreadable record of changes was set aside as %1 in the data folder; a new one was started.")
                                    .arg(*name),
                                SyncItem::Style::small, SettingsInk::secondary, QStringLiteral("sync-journal-set-aside-name"));
    }
    return items;
}

// The card of a text that the server didn't take. It can be copied or discarded but not sent again
// from here, as its item is gone or closed to the user. The panel and the copy button use the same
// kept.text(), so what is copied is what is shown.
QList<SyncItem> SyncSettingsPanel::keptDraftItems(ZidurezController &controller, const KeptDraft &kept, QWidget *context) {
    QList<SyncItem> items;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Draft that couldn't be saved"), SyncItem::Style::title);
    items << SyncItem::line(keptDraftLabel(kept), SyncItem::Style::small, SettingsInk::secondary);
    SyncItem text = SyncItem::line(kept.text(), SyncItem::Style::small, SettingsInk::text, QStringLiteral("kept-text-") + kept.id);
    text.kind = SyncItem::Kind::panel;
    items << text;
    QPointer<ZidurezController> guard(&controller);
    QPointer<QWidget> where(context);
    const QString id = kept.id;
    const SyncButton copy = syncCopyButton(QCoreApplication::translate("SyncSettings", "Copy draft"), QStringLiteral("kept-copy-") + id, kept.text());
    const SyncButton discard = syncSmallButton(QCoreApplication::translate("SyncSettings", "Discard draft"), QStringLiteral("kept-discard-") + id,
                                               [where, guard, id] { detach(syncDiscardTypedAfterConfirm(where, guard, id, false)); },
                                               MvButtonVariant::ghost);
    items << SyncItem::row({copy, discard});
    return items;
}

// The ids of the creations that failed, in a stable order for the cards. With failures for t2, s1,
// x9 and x1, where t2 is a listed task and s1 a listed sprint, the result is t2, s1, x1, x9.
QStringList SyncSettingsPanel::failedCreations(const ZidurezController &controller) {
    const QHash<QString, QString> &failures = controller.createFailures();
    if (failures.isEmpty()) return {};
    // A creation that waits for review already has its card among the uncertain actions. Its
    // temporary id is collected here so that the same item doesn't get a second card.
    QSet<QString> reviewed;
    for (const PendingOperation &operation : controller.uncertainActions())
        if (DurableQueue::isCreateOperation(operation))
            if (const std::optional<QString> tmpId = syncTextAt(syncValueAt(operation.base(), "meta"), "tmpId")) reviewed.insert(*tmpId);
    QStringList out;
    const auto take = [&](const QString &id) {
        if (failures.contains(id) && !reviewed.contains(id) && !out.contains(id)) out << id;
    };
    for (const TaskItem &task : controller.tasks()) take(task.id());
    for (const TaskGroup &group : controller.groups()) take(group.id());
    for (const Sprint &sprint : controller.sprints()) take(sprint.id());
    for (const TaskDocument &document : controller.documents()) take(document.id());
    QStringList gone;
    for (auto it = failures.begin(); it != failures.end(); ++it)
        if (!reviewed.contains(it.key()) && !out.contains(it.key())) gone << it.key();
    // These ids belong to no listed item, and a QHash has no fixed order of its own. Without
    // sorting, the cards could change places from one run to the next.
    gone.sort();
    return out + gone;
}

QList<SyncItem> SyncSettingsPanel::failedCreationItems(ZidurezController &controller, const QString &id) {
    const auto quoted = [](const QString &title) {
        return title.trimmed().isEmpty() ? QCoreApplication::translate("SyncSettings", "Untitled") : title;
    };
    QString heading = QCoreApplication::translate("SyncSettings", "Couldn't create an item");
    // The four lists are tried in the order failedCreations() walks them. An id found in none
    // keeps the general heading, so its reason and its buttons are still shown.
    if (const std::optional<TaskItem> task = copyById(controller.tasks(), id))
        heading = QCoreApplication::translate("SyncSettings", "Couldn't create the task \"%1\"").arg(quoted(task->title()));
    else if (const std::optional<TaskGroup> group = copyById(controller.groups(), id))
        heading = QCoreApplication::translate("SyncSettings", "Couldn't create the group \"%1\"").arg(quoted(group->title()));
    else if (const std::optional<Sprint> sprint = copyById(controller.sprints(), id))
        heading = QCoreApplication::translate("SyncSettings", "Couldn't create the sprint \"%1\"").arg(quoted(sprint->name()));
    else if (const std::optional<TaskDocument> document = copyById(controller.documents(), id))
        heading = QCoreApplication::translate("SyncSettings", "Couldn't create the document \"%1\"").arg(quoted(document->title()));
    const QString reason = controller.createError(id).value_or(QString());
    QList<SyncItem> items;
    items << SyncItem::line(heading, SyncItem::Style::title);
    // The card needs some reason text, so a missing or blank one is replaced by the word "error".
    items << SyncItem::line(reason.trimmed().isEmpty() ? QCoreApplication::translate("SyncSettings", "error") : reason,
                            SyncItem::Style::small, SettingsInk::danger, QStringLiteral("failed-create-reason-") + id);
    QPointer<ZidurezController> guard(&controller);
    SyncButton retry;
    retry.label = QCoreApplication::translate("SyncSettings", "Retry");
    retry.size = MvButtonSize::sm;
    retry.key = QStringLiteral("failed-create-retry-") + id;
    retry.action = [guard, id] { if (guard) detach(guard->retryCreate(id)); };
    SyncButton discard;
    discard.label = QCoreApplication::translate("SyncSettings", "Discard");
    discard.variant = MvButtonVariant::ghost;
    discard.size = MvButtonSize::sm;
    discard.key = QStringLiteral("failed-create-discard-") + id;
    // Acts at once, without a question, unlike the discard buttons of saved changes and kept
    // drafts.
    discard.action = [guard, id] { if (guard) detach(guard->discardCreate(id)); };
    items << SyncItem::row({retry, discard});
    return items;
}

// ---- conflict card ----------------------------------------------------------------------------------------

SyncConflictCard::SyncConflictCard(ZidurezController *controller, QString operationId, QWidget *parent)
    : SyncBlock(true, parent), m_controller(controller), m_operationId(std::move(operationId)) {
    setObjectName(m_operationId);
    rebuild();
}

// One side of a comparison. The server's side is cut down to the fields of the draft, so both
// panels show the same keys: a draft {"title": "A"} against a remote with title "B" and a body
// gives {"title": "B"}. A field the server lacks shows as null, and without a view the result is
// null.
Json SyncConflictCard::comparison(const std::optional<Json> &view, const QString &side) {
    if (!view) return Json();
    const Json &draft = syncValueAt(*view, "draft");
    const Json &remote = syncValueAt(*view, "remote");
    if (side == QLatin1String("remote") && draft.is_object() && remote.is_object()) {
        Json out = Json::object();
        for (auto it = draft.begin(); it != draft.end(); ++it) {
            auto found = remote.find(it.key());
            out[it.key()] = found == remote.end() ? Json() : *found;
        }
        return out;
    }
    return syncValueAt(*view, side.toUtf8().constData());
}

// Text is shown as it is, without quotation marks or escapes; other values as JSON indented by two
// spaces.
QString SyncConflictCard::show(const Json &value) {
    if (value.is_string()) return toQString(value.get<std::string>());
    return toQString(value.dump(2));
}

// Draws one of two states. Without a view there is just the button that loads the comparison; with
// one there are both versions and the three ways to go on. While m_busy is set the buttons are
// disabled, so the methods that start a request set it and rebuild before they wait.
void SyncConflictCard::rebuild() {
    QPointer<SyncConflictCard> self(this);
    QList<SyncItem> items;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Changes to review"), SyncItem::Style::title);
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "The server version changed while you were editing."), SyncItem::Style::small, SettingsInk::secondary);
    if (m_error) items << SyncItem::line(*m_error, SyncItem::Style::body, SettingsInk::danger, QStringLiteral("conflict-error"));
    if (!m_view) {
        SyncButton compare;
        compare.label = m_busy ? QCoreApplication::translate("SyncSettings", "Loading…") : QCoreApplication::translate("SyncSettings", "Compare versions");
        compare.icon = kSyncCompareGlyph;
        compare.enabled = !m_busy;
        compare.key = QStringLiteral("conflict-compare");
        // A coroutine started here goes on by itself and isn't tied to the card's life, which is
        // why the methods called test for the card again after each wait.
        compare.action = [self] { if (self) detach(self->inspect()); };
        items << SyncItem::row({compare});
        setItems(items);
        return;
    }
    const Json &version = syncValueAt(*m_view, "version");
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Server version · revision %1").arg(show(version)), SyncItem::Style::small, SettingsInk::secondary);
    SyncItem remote = SyncItem::line(show(comparison(m_view, QStringLiteral("remote"))), SyncItem::Style::small, SettingsInk::text,
                                     QStringLiteral("conflict-remote"));
    remote.kind = SyncItem::Kind::panel;
    items << remote;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Draft saved on this device"), SyncItem::Style::small, SettingsInk::secondary);
    SyncItem draft = SyncItem::line(show(comparison(m_view, QStringLiteral("draft"))), SyncItem::Style::small, SettingsInk::text,
                                    QStringLiteral("conflict-draft"));
    draft.kind = SyncItem::Kind::panel;
    items << draft;
    SyncButton copy;
    copy.label = QCoreApplication::translate("SyncSettings", "Copy draft");
    copy.icon = kSyncCopyGlyph;
    copy.enabled = !m_busy;
    copy.key = QStringLiteral("conflict-copy");
    copy.action = [self] { if (self) self->copyDraft(); };
    SyncButton reload;
    reload.label = QCoreApplication::translate("SyncSettings", "Reload remote");
    reload.enabled = !m_busy;
    reload.key = QStringLiteral("conflict-reload");
    reload.action = [self] { if (self) detach(self->reloadAfterConfirm()); };
    SyncButton reapply;
    reapply.label = QCoreApplication::translate("SyncSettings", "Reapply draft");
    reapply.variant = MvButtonVariant::primary;
    reapply.enabled = !m_busy;
    reapply.key = QStringLiteral("conflict-reapply");
    reapply.action = [self] { if (self) detach(self->resolve(QStringLiteral("reapply"))); };
    items << SyncItem::row({copy, reload, reapply});
    setItems(items);
}

// Copies the same text the draft panel shows, and does nothing before a comparison was loaded.
void SyncConflictCard::copyDraft() {
    if (!m_view) return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(show(comparison(m_view, QStringLiteral("draft"))), QClipboard::Clipboard);
}

QCoro::Task<> SyncConflictCard::inspect() {
    QPointer<SyncConflictCard> self(this);
    QPointer<ZidurezController> controller = m_controller;
    // The busy test stops a second request while one is running, also when the method is called by
    // something other than the disabled button.
    if (!controller || m_busy) co_return;
    m_busy = true;
    m_error.reset();
    // Rebuilt before the wait so that "Loading…" is visible during the request, and after m_error
    // was cleared so that an old failure doesn't stand beside it.
    rebuild();
    std::optional<Json> view;
    try {
        auto run = controller->conflictViewFor(m_operationId);
        view = co_await std::move(run);
    } catch (...) {
        view.reset();
    }
    // The panel may have removed the card during the request. Members must not be touched before
    // this test; `self` lives in the coroutine and can still be read.
    if (!self) co_return;
    m_view = view;
    // The controller's own reason is not shown: it may name what the user may no longer see.
    if (!view) m_error = QCoreApplication::translate("SyncSettings", "Could not load an authorized version. Refresh and try again.");
    // Cleared before the rebuild, which takes the buttons' enabled state from it.
    m_busy = false;
    rebuild();
}

QCoro::Task<> SyncConflictCard::reloadAfterConfirm() {
    QPointer<SyncConflictCard> self(this);
    if (!m_view || m_busy) co_return;
    // Remembers the comparison the question is about. If the card shows another one when the
    // answer comes, the yes was given for a version no longer on screen and is ignored.
    const std::optional<Json> shown = m_view;
    auto ask = confirmServerVersion(this, [] { return QCoreApplication::translate("SyncSettings", "Reload remote"); });
    const bool confirmed = co_await std::move(ask);
    // `self` is tested before m_view is read through it, since the card may have gone while the
    // dialog was open.
    if (!confirmed || !self || self->m_view != shown) co_return;
    auto run = self->resolve(QStringLiteral("reload"));
    co_await std::move(run);
}

// Sends "reload" or "reapply" for the version that was compared. On success the view stays as it
// is: the panel replaces the card when the operation leaves the conflict phase, because its key
// changes then.
QCoro::Task<> SyncConflictCard::resolve(QString choice) {
    QPointer<SyncConflictCard> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller || !m_view || m_busy) co_return;
    // A copy, as a reference into m_view would dangle if the view were replaced while the request
    // runs. Without a version there is nothing to tie the decision to, and nothing is sent.
    const Json version = syncValueAt(*m_view, "version");
    if (version.is_null()) co_return;
    m_busy = true;
    rebuild();
    bool ok = false;
    try {
        auto run = controller->resolveConflict(m_operationId, version, choice, syncValueAt(*m_view, "draft"));
        ok = co_await std::move(run);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    m_busy = false;
    if (!ok) {
        // After a failure the comparison may be out of date. Dropping it takes the card back to
        // "Compare versions", so the next decision is made on a newly loaded one.
        m_view.reset();
        // The controller may have gone during the request, so it is tested before its message is
        // read.
        m_error = controller && controller->errorMessage() ? *controller->errorMessage() : QCoreApplication::translate("SyncSettings", "Could not complete. Refresh the comparison.");
    }
    rebuild();
}

// ---- schedule review ---------------------------------------------------------------------------------------

SyncScheduleReview::SyncScheduleReview(ZidurezController *controller, PendingOperation operation, QWidget *parent)
    : SyncBlock(false, parent), m_controller(controller), m_operation(std::move(operation)),
      m_review(std::make_unique<TaskScheduleController>(controller, m_operation.resourceId().mid(9))) {
    setObjectName(QStringLiteral("schedule-review-") + m_operation.id());
    // The schedule controller reports each change of its loading, saving or message state this
    // way, and the card is drawn again from it. It belongs to the card and ends with it, so the
    // signal can't reach a card that is gone.
    connect(m_review.get(), &TaskScheduleController::changed, this, &SyncScheduleReview::rebuild);
    rebuild();
}

// Defined here, where TaskScheduleController is a complete type; deleting it through the
// unique_ptr needs that.
SyncScheduleReview::~SyncScheduleReview() = default;

// Takes the newer state of the same operation. m_review stays bound to the task taken from the
// first one, which holds because the panel keeps cards under a key with the operation's id.
void SyncScheduleReview::setOperation(PendingOperation operation) {
    m_operation = std::move(operation);
    rebuild();
}

QString SyncScheduleReview::field(const Json &map, const char *key) {
    const Json &value = syncValueAt(map, key);
    // Null, missing and empty values read the same. A number such as 45 is written by the dump at
    // the end as "45".
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return QCoreApplication::translate("SyncSettings", "Not specified");
    if (value.is_string()) {
        const QString text = toQString(value.get<std::string>());
        // A due date may be stored with a time behind it; its first ten characters are the day in
        // the form year, month, day. A shorter text is shown whole.
        return std::string_view(key) == "dueDate" && text.size() >= 10 ? text.left(10) : text;
    }
    return toQString(value.dump());
}

// Draws the requested schedule and one of four states: no right to edit offers archiving, no
// server data offers a refresh, server data with a version offers the decision, and server data
// without an "updatedAt" shows the comparison without buttons.
void SyncScheduleReview::rebuild() {
    QPointer<SyncScheduleReview> self(this);
    TaskScheduleController &review = *m_review;
    const bool canEdit = review.canEdit();
    // Server data and the title are read only with the right to edit, so a task the user can no
    // longer open isn't shown here. The requested values are the user's own and stay visible.
    const std::optional<Json> remote = canEdit ? review.remote() : std::nullopt;
    const std::optional<QString> version = remote ? syncTextAt(*remote, "updatedAt") : std::nullopt;
    const std::optional<TaskItem> task = canEdit ? review.task() : std::nullopt;
    auto fieldLines = [](QList<SyncItem> &items, const Json &map) {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Date: ") + field(map, "dueDate"));
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Time: ") + field(map, "dueTime"));
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Time zone: ") + field(map, "dueTimeZone"));
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Duration (minutes): ") + field(map, "calendarDurationMinutes"));
    };
    QList<SyncItem> items;
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Schedule to review"), SyncItem::Style::title);
    if (task) items << SyncItem::line(task->title());
    items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Requested schedule"), SyncItem::Style::body, SettingsInk::secondary);
    fieldLines(items, m_operation.patch());
    if (!canEdit) {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Your intent is still saved on this device. The task is not available for review."),
                                SyncItem::Style::body, SettingsInk::secondary);
    } else if (!remote) {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Refresh the task to compare the schedule before deciding."), SyncItem::Style::body, SettingsInk::secondary);
    } else {
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "Current schedule"), SyncItem::Style::body, SettingsInk::secondary);
        fieldLines(items, *remote);
        items << SyncItem::line(QCoreApplication::translate("SyncSettings", "The match helps you check the result. Confirm your decision to close the review."),
                                SyncItem::Style::small, SettingsInk::secondary);
    }
    if (review.message()) items << SyncItem::line(*review.message(), SyncItem::Style::body, SettingsInk::secondary, QStringLiteral("schedule-message"));
    if (!canEdit) {
        SyncButton archive;
        archive.label = QCoreApplication::translate("SyncSettings", "Archive review");
        archive.enabled = !review.saving();
        archive.key = QStringLiteral("schedule-archive");
        archive.action = [self] { if (self) detach(self->m_review->archiveReview()); };
        items << SyncItem::row({archive});
    } else if (!remote) {
        SyncButton refresh;
        refresh.label = QCoreApplication::translate("SyncSettings", "Refresh schedule");
        refresh.icon = kSyncRefreshGlyph;
        refresh.enabled = !review.loading();
        refresh.key = QStringLiteral("schedule-refresh");
        refresh.action = [self] { if (self) detach(self->refreshSchedule()); };
        items << SyncItem::row({refresh});
    } else if (version) {
        // The decision carries the version the card was showing when the button was made, so it
        // refers to the schedule the user compared and not to one that came in later.
        const QString v = *version;
        SyncButton keep;
        keep.label = QCoreApplication::translate("SyncSettings", "Use current schedule");
        keep.enabled = !review.saving();
        keep.key = QStringLiteral("schedule-reload");
        keep.action = [self, v] { if (self) detach(self->m_review->resolve(v, QStringLiteral("reload"))); };
        SyncButton apply;
        apply.label = QCoreApplication::translate("SyncSettings", "Apply my schedule");
        apply.variant = MvButtonVariant::primary;
        apply.enabled = !review.saving();
        apply.key = QStringLiteral("schedule-reapply");
        apply.action = [self, v] { if (self) detach(self->m_review->resolve(v, QStringLiteral("reapply"))); };
        items << SyncItem::row({keep, apply});
    }
    setItems(items);
}

// Loads first and asks for the review only if that worked. When it didn't, the card shows what the
// schedule controller reports.
QCoro::Task<> SyncScheduleReview::refreshSchedule() {
    QPointer<SyncScheduleReview> self(this);
    auto load = m_review->load();
    const bool loaded = co_await std::move(load);
    // The test of `self` has to come before m_review is used again, because that controller is
    // destroyed together with the card.
    if (!self || !loaded) co_return;
    auto read = m_review->review();
    co_await std::move(read);
}

// ---- the section -------------------------------------------------------------------------------------------

SyncSettingsPanel::SyncSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    // Creates the fixed frame of the section once; refresh() fills it and shows or hides its
    // parts. Reviews, saved changes and log have a host widget each, because their layouts are
    // emptied or cut as a whole and must hold nothing else.
    setObjectName(QStringLiteral("settings-sync"));
    auto *column = settingsColumn(this, 8);
    MvTextStyle title = MvText::body(QColor(), 600);
    title.size = 20;
    column->addWidget(new SettingsText(QCoreApplication::translate("SyncSettings", "Sync"), title, SettingsInk::text, 1, this));
    m_status = new SettingsText(QString(), MvText::body(QColor()), SettingsInk::secondary, 0, this);
    m_status->setObjectName(QStringLiteral("sync-status"));
    column->addWidget(m_status);
    MvTextStyle ws = MvText::small(QColor());
    ws.size = 12;
    m_ws = new SettingsText(QString(), ws, SettingsInk::secondary, 0, this);
    m_ws->setObjectName(QStringLiteral("sync-ws-status"));
    column->addWidget(m_ws);
    column->addSpacing(8);
    m_reviews = new QWidget(this);
    m_reviews->setObjectName(QStringLiteral("sync-reviews"));
    auto *reviews = new QVBoxLayout(m_reviews);
    reviews->setContentsMargins(0, 0, 0, 0);
    reviews->setSpacing(14);
    column->addWidget(m_reviews);
    m_savedHeading = new SettingsText(QCoreApplication::translate("SyncSettings", "Changes saved on this device"), MvText::body(QColor(), 600), SettingsInk::text, 1, this);
    // The space above the heading is part of the heading, so it goes away with it when there is
    // nothing saved.
    m_savedHeading->setContentsMargins(0, 20, 0, 0);
    column->addWidget(m_savedHeading);
    m_saved = new QWidget(this);
    m_saved->setObjectName(QStringLiteral("sync-saved"));
    auto *saved = new QVBoxLayout(m_saved);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(10);
    column->addWidget(m_saved);
    m_logHeading = new SettingsText(QCoreApplication::translate("SyncSettings", "Log"), MvText::body(QColor(), 600), SettingsInk::text, 1, this);
    m_logHeading->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_logHeading);
    m_log = new QWidget(this);
    m_log->setObjectName(QStringLiteral("sync-log"));
    auto *log = new QVBoxLayout(m_log);
    log->setContentsMargins(0, 0, 0, 0);
    log->setSpacing(4);
    column->addWidget(m_log);
    MvTextStyle error = MvText::body(QColor());
    m_error = new SettingsText(QString(), error, SettingsInk::danger, 0, this);
    m_error->setObjectName(QStringLiteral("sync-error"));
    m_error->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_error);
    column->addStretch(1);
    // Comes last because refresh() uses every widget created above.
    refresh();
}

// Returns the card for an uncertain action, reusing the one under `key` when there is one. It
// reads m_controller without a test; refresh(), which calls it, has already made sure of it.
QWidget *SyncSettingsPanel::reviewWidget(const QString &key, const PendingOperation &operation, ReviewCard card) {
    QWidget *widget = m_cards.value(key);
    ZidurezController &controller = *m_controller;
    if (card == ReviewCard::schedule) {
        auto *review = qobject_cast<SyncScheduleReview *>(widget);
        // A kept schedule card gets the new state of the operation instead of being replaced,
        // which would throw away the schedule it has loaded.
        if (!review) review = new SyncScheduleReview(&controller, operation, m_reviews);
        else review->setOperation(operation);
        return review;
    }
    auto *block = qobject_cast<SyncBlock *>(widget);
    if (!block) {
        block = new SyncBlock(false, m_reviews);
        block->setObjectName(key);
    }
    // There is no default case, so compilers that check enum switches can point here when a card
    // kind is added. The schedule kind has returned above and is listed for completeness.
    switch (card) {
    case ReviewCard::focusTime: block->setItems(focusTimeItems(controller, operation, this)); break;
    case ReviewCard::tagCreation: block->setItems(tagCreationItems(controller, operation)); break;
    case ReviewCard::structure: block->setItems(structureItems(controller, operation)); break;
    case ReviewCard::taskCreation:
    case ReviewCard::cardReview: block->setItems(creationItems(controller, operation)); break;
    case ReviewCard::note: block->setItems(noteItems(controller, operation, this)); break;
    case ReviewCard::schedule: break;
    }
    return block;
}

QWidget *SyncSettingsPanel::savedWidget(const QString &key, const PendingOperation &operation) {
    QWidget *widget = m_cards.value(key);
    if (operation.phase() == PendingPhase::conflict) {
        // An existing conflict card is left as it is: it keeps its loaded comparison, its error
        // and its busy state through the refreshes, and draws itself again when they change.
        if (!widget) widget = new SyncConflictCard(m_controller, operation.id(), m_saved);
        return widget;
    }
    auto *block = qobject_cast<SyncBlock *>(widget);
    if (!block) {
        block = new SyncBlock(false, m_saved);
        block->setObjectName(QStringLiteral("sync-saved-") + operation.id());
    }
    block->setItems(savedChangeItems(*m_controller, operation, this));
    return block;
}

namespace {

// Puts the widgets into the host's column in this order.
void syncPlaceInOrder(QWidget *host, const QList<QWidget *> &order) {
    // Taking the items out of the layout leaves the widgets as children of the host, so reused
    // cards just move to their new place. Cards that are no longer wanted aren't added again.
    QLayout *layout = host->layout();
    while (QLayoutItem *item = layout->takeAt(0)) delete item;
    for (QWidget *widget : order) {
        layout->addWidget(widget);
        // A widget created under a parent that is already visible stays hidden until it is shown.
        widget->show();
    }
    // An empty host is hidden, so the column doesn't keep its spacing for it.
    host->setVisible(!order.isEmpty());
}

} // namespace

// Brings the section up to date with the controller. It collects the wanted cards under their
// keys, reusing those in m_cards, then removes the rest and puts the wanted ones in order. It may
// be called at any rate: unchanged cards keep their widgets.
void SyncSettingsPanel::refresh() {
    if (!m_controller) return;
    ZidurezController &controller = *m_controller;
    m_status->setTextIfChanged(statusLine(controller));
    m_ws->setTextIfChanged(wsLabel(controller));

    // Gathers the cards still in use. Whatever is in m_cards but not in here at the end is
    // removed, so each card made or reused below has to be entered.
    QHash<QString, QPointer<QWidget>> kept;
    QList<QWidget *> reviews;
    if (const QList<SyncItem> journal = journalItems(controller, this); !journal.isEmpty()) {
        const QString key = QStringLiteral("sync-journal");
        auto *block = qobject_cast<SyncBlock *>(m_cards.value(key).data());
        if (!block) {
            block = new SyncBlock(false, m_reviews);
            block->setObjectName(key);
        }
        block->setItems(journal);
        kept.insert(key, block);
        reviews << block;
    }
    const std::vector<PendingOperation> uncertain = controller.uncertainActions();
    // Depends on the uncertain actions alone, so this line can stand beside the card of an
    // unreadable record or of a failed creation.
    if (uncertain.empty()) {
        const QString key = QStringLiteral("sync-no-actions");
        auto *block = qobject_cast<SyncBlock *>(m_cards.value(key).data());
        if (!block) {
            block = new SyncBlock(false, m_reviews);
            block->setObjectName(key);
        }
        block->setItems({SyncItem::line(QCoreApplication::translate("SyncSettings", "There are no actions to review."), SyncItem::Style::body, SettingsInk::secondary)});
        kept.insert(key, block);
        reviews << block;
    }
    for (const PendingOperation &operation : uncertain) {
        const ReviewCard card = reviewCardFor(operation);
        // The kind of card is part of the key. If an operation came to need another kind, it would
        // get a new widget and not one of the wrong class.
        const QString key = QStringLiteral("review-%1-").arg(int(card)) + operation.id();
        QWidget *widget = reviewWidget(key, operation, card);
        kept.insert(key, widget);
        reviews << widget;
    }
    for (const QString &id : failedCreations(controller)) {
        const QString key = QStringLiteral("failed-create-") + id;
        auto *block = qobject_cast<SyncBlock *>(m_cards.value(key).data());
        if (!block) {
            block = new SyncBlock(false, m_reviews);
            block->setObjectName(key);
        }
        block->setItems(failedCreationItems(controller, id));
        kept.insert(key, block);
        reviews << block;
    }
    QList<QWidget *> saved;
    for (const PendingOperation &operation : controller.pendingOperations()) {
        // Actions are left out of the saved changes; those waiting for a decision already have
        // their review card above.
        if (operation.isAction()) continue;
        // A change that runs into a conflict gets another key, so its plain block isn't reused and
        // savedWidget() makes a comparison card. When the conflict is settled, the plain block
        // comes back the same way.
        const QString key = (operation.phase() == PendingPhase::conflict ? QStringLiteral("conflict-") : QStringLiteral("saved-"))
                            + operation.id();
        QWidget *widget = savedWidget(key, operation);
        kept.insert(key, widget);
        saved << widget;
    }
    for (const KeptDraft &draft : controller.keptDrafts()) {
        const QString key = QStringLiteral("sync-kept-") + draft.id;
        auto *block = qobject_cast<SyncBlock *>(m_cards.value(key).data());
        if (!block) {
            block = new SyncBlock(false, m_saved);
            block->setObjectName(key);
        }
        block->setItems(keptDraftItems(controller, draft, this));
        kept.insert(key, block);
        saved << block;
    }
    // Has to run before m_cards is replaced, as the old map is the only record of the cards to
    // remove. They are hidden at once and deleted later, so a card whose own button led to this
    // refresh is still there when its handler returns. A QPointer that is already null is skipped.
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        if (!kept.contains(it.key()) && it.value()) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    m_cards = kept;
    syncPlaceInOrder(m_reviews, reviews);
    syncPlaceInOrder(m_saved, saved);
    m_savedHeading->setVisible(!saved.isEmpty());

    // The log is redrawn by position: two entries of one resource dropped in the same moment share
    // their readable key, and each must keep its own line.
    const QList<LogLine> lines = logLines(controller.retiredSyncChanges());
    QLayout *log = m_log->layout();
    // Takes surplus lines off the end: with 8 lines shown and 5 wanted the last 3 go. The lines
    // that stay are given new texts below, so it doesn't matter which entry they held before.
    while (log->count() > lines.size()) {
        QLayoutItem *item = log->takeAt(log->count() - 1);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    MvTextStyle logStyle = MvText::small(QColor());
    logStyle.size = 12;
    for (int i = 0; i < lines.size(); ++i) {
        // Reuses the line at this place or adds one at the end. Since lines are added in order,
        // index i is then the new line's own place in the layout.
        SettingsText *line = i < log->count() ? qobject_cast<SettingsText *>(log->itemAt(i)->widget()) : nullptr;
        if (!line) {
            line = new SettingsText(QString(), logStyle, SettingsInk::secondary, 0, m_log);
            log->addWidget(line);
        }
        // The name is set anew along with the text, because after a new entry each line stands for
        // another one than before.
        line->setObjectName(lines[i].key);
        line->setTextIfChanged(lines[i].text);
    }
    m_logHeading->setVisible(!lines.isEmpty());
    m_log->setVisible(!lines.isEmpty());

    // Shows the controller's general error below the other parts and takes it away again when
    // there is none.
    m_error->setVisible(controller.errorMessage().has_value());
    m_error->setTextIfChanged(controller.errorMessage().value_or(QString()));
}

} // namespace zidurez
