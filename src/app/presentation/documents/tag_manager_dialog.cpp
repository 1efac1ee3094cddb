/*
 * Turns the workspace's tags into rows and each user action into one asynchronous write through
 * the controller. A press on a row, swatch or button changes a member or calls run(), which marks
 * the dialog busy, starts the write and hands it to runWrite(); that clears the mark, records any
 * failure and rebuilds. rebuild() draws everything from the members and the controller's tags, and
 * also answers the controller's change signal, so no action edits a row in place. Handlers kept
 * for later hold copies of ids and texts, and the code that resumes after a wait checks through a
 * QPointer that the dialog still exists.
 */
#include "app/presentation/documents/tag_manager_dialog.h"

#include "app/core/detach.h"
#include "app/models/focus_records.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kTagManagerDialogTagsGlyph{0xE35C};
constexpr MvGlyph kTagManagerDialogPlusGlyph{0xE13D};
constexpr MvGlyph kUpGlyph{0xE070};
constexpr MvGlyph kDownGlyph{0xE06D};
constexpr MvGlyph kTagManagerDialogEditGlyph{0xE1F9};
constexpr MvGlyph kTagManagerDialogDeleteGlyph{0xE18D};
// Written as alpha, red, green, blue: the leading FF makes it opaque (255, 139, 92, 246), which
// matters because QColor::fromRgba keeps the alpha it is given.
constexpr QRgb kViolet = 0xFF8B5CF6;
constexpr QRgb kTagManagerDialogDanger = 0xFFD0443A;

// A task that is already a failure. The write lambdas need a task of the same type on both
// branches, and this is the one they return when the controller has gone.
QCoro::Task<bool> refused() { co_return false; }

// A 26 px colour circle; the check mark shows the selected one.
class TagManagerDialogSwatch : public MvPressable {
public:
    // The selected state is fixed here, so a new choice shows only when rebuild() makes new
    // swatches. The object name holds the colour alone: while a tag is being edited both the edit
    // row and the new-tag row contain, say, "tag-color-#ef4444", so a search by name has to start
    // from the right row.
    TagManagerDialogSwatch(QString hex, bool selected, QWidget *parent = nullptr)
        : MvPressable(parent), m_hex(std::move(hex)), m_selected(selected) {
        setObjectName(QStringLiteral("tag-color-") + m_hex);
        setFixedSize(30, 30);
        setSemanticsLabel(m_hex);
        setAccessibleDescription(selected ? mvAccessibleState(MvAccessibleState::selected) : QString());
    }
    bool isSelectedSwatch() const { return m_selected; }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect.center().x() - 13, rect.center().y() - 13, 26, 26);
        // The focus ring lies outside the circle: its radius is 15 with a 2 px pen, so its inner
        // edge is at 14, one pixel clear of the circle's 13.
        if (state.focusVisible) {
            p.setPen(QPen(MvTokens::palette(this).accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
        }
        // Drops the ring's accent pen, which would otherwise outline the coloured circle while the
        // swatch has focus.
        p.setPen(Qt::NoPen);
        p.setBrush(tagColor(m_hex));
        p.drawEllipse(circle);
        if (m_selected) {
            p.setPen(Qt::white);
            p.setFont(mvIconFont(15));
            mvDrawGlyph(p, circle, MvGlyphs::check);
        }
    }

private:
    QString m_hex;
    bool m_selected;
};

// The button is made without a parent and gets one when the caller adds it to a layout. An empty
// `action` is how callers say that the button has nothing to do at the moment.
MvIconButton *tagManagerDialogIconButton(MvGlyph glyph, const QString &name, const QString &tooltip, std::function<void()> action) {
    auto *button = new MvIconButton(glyph);
    button->setObjectName(name);
    button->setTooltip(tooltip);
    button->setButtonSize(30);
    button->setIconSize(15);
    button->setOnPressed(std::move(action));
    return button;
}

} // namespace

QColor tagColor(const QString &hex) { return hexColor(hex, QColor::fromRgba(kViolet)); }

// Waits for the next turn of the event loop, so the caller can finish changing the contents before
// the size is worked out. The route is looked up only then; a dialog that is destroyed, or sits in
// no route, by that time is left alone.
void refitDialog(QWidget *dialog) {
    QPointer<QWidget> guard(dialog);
    QTimer::singleShot(0, dialog, [guard] {
        MvDialogRoute *route = guard ? MvDialogRoute::of(guard) : nullptr;
        QWidget *window = route ? route->parentWidget() : nullptr;
        if (!window)
            return;
        // The route places its page again whenever its window reports a size.
        QResizeEvent resize(window->size(), window->size());
        // Delivered at once, which is why an event on the stack is enough. Old and new size are
        // equal: the window itself does not change, only the handling of the event is wanted.
        QCoreApplication::sendEvent(window, &resize);
    });
}

// Built on the first call and kept, so the reference stays valid. The spelling counts, as
// swatches() compares text: the dialog starts with "#ef4444", the first entry, and so opens with
// that swatch marked.
const QStringList &tagSwatchColors() {
    static const QStringList colors = {QStringLiteral("#ef4444"), QStringLiteral("#f97316"), QStringLiteral("#eab308"),
                                       QStringLiteral("#22c55e"), QStringLiteral("#06b6d4"), QStringLiteral("#3b82f6"),
                                       QStringLiteral("#8b5cf6"), QStringLiteral("#ec4899")};
    return colors;
}

TagManagerDialog::TagManagerDialog(ZidurezController *controller, QWidget *parent)
    : MvDialog(tr("Manage tags"), parent), m_controller(controller), m_newColor(QStringLiteral("#ef4444")),
      m_editColor(QStringLiteral("#ef4444")) {
    setObjectName(QStringLiteral("tag-manager-dialog"));
    setIcon(kTagManagerDialogTagsGlyph);
    setTone(MvTone::violet);
    setMaxWidth(460);
    // Both text controllers belong to the dialog, not to a field, so a typed name survives when
    // rebuild() replaces the edit row, for example after a colour is picked.
    m_newName = new MvTextController(QString(), this);
    m_editName = new MvTextController(QString(), this);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    layout->addWidget(m_rows);
    m_errorLabel = new MvTextLabel;
    m_errorLabel->setObjectName(QStringLiteral("tag-manager-error"));
    m_errorLabel->setStyle(MvText::small(QColor::fromRgba(kTagManagerDialogDanger)));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    MvTextFieldOptions options;
    options.controller = m_newName;
    options.hint = tr("New tag");
    // Keeps the first 60 UTF-16 units; a pasted text of 70 loses its last 10.
    options.inputFormatters = {[](const QString &text) { return text.left(60); }};
    options.onChanged = [this](const QString &) { refreshCreate(); };
    options.onSubmitted = [this](const QString &) { create(); };
    m_newField = new MvTextField(options);
    m_newField->setObjectName(QStringLiteral("tag-new-name"));
    layout->addWidget(m_newField);
    m_newSwatches = new QWidget;
    m_newSwatchesLayout = new QVBoxLayout(m_newSwatches);
    m_newSwatchesLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_newSwatches);
    // Gets no press handler here: refreshCreate() gives or takes it as the name and the busy state
    // change.
    m_createButton = new MvButton(tr("Create tag"));
    m_createButton->setObjectName(QStringLiteral("tag-new-submit"));
    m_createButton->setIcon(kTagManagerDialogPlusGlyph);
    m_createButton->setSize(MvButtonSize::sm);
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(m_createButton);
    createRow->addStretch();
    layout->addLayout(createRow);
    setBody(body);

    auto *close = new MvButton(tr("Close"));
    close->setObjectName(QStringLiteral("tag-manager-close"));
    close->setVariant(MvButtonVariant::ghost);
    // The route is looked up at the press, since the dialog need not be in one while it is being
    // constructed. Without a route the press does nothing.
    close->setOnPressed([this] {
        if (MvDialogRoute *route = MvDialogRoute::of(this))
            route->pop();
    });
    setActions({close});

    // Not forced, so a notification that leaves the listed tags as they were keeps the rows. With
    // `this` as the context the connection ends with the dialog.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { rebuild(); });
    // Has to come last: rebuild() uses the rows, the error label, the new-name field and the
    // create button, all made above.
    rebuild(true);
}

// Keeps the controller's order, on which the indexes given to tagRow() and move() rest. With
// owners none, A and B, user A gets the first two tags; with nobody signed in only the first is
// left. Without a controller the list is empty.
std::vector<FocusTag> TagManagerDialog::ownTags() const {
    std::vector<FocusTag> own;
    if (!m_controller)
        return own;
    const std::optional<QString> userId =
        m_controller->user() ? std::optional<QString>(m_controller->user()->id()) : std::nullopt;
    for (const FocusTag &tag : m_controller->tags()) {
        if (!tag.userId() || (userId && *tag.userId() == *userId))
            own.push_back(tag);
    }
    return own;
}

// Rows take their text colours from the palette when they are made, so a new palette or parent
// needs a forced rebuild even though the tags are the same. Events that arrive before the
// constructor has made `m_rows` are passed over.
void TagManagerDialog::changeEvent(QEvent *event) {
    MvDialog::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && m_rows)
        rebuild(true);
}

// Rows are made again only when what they show changed, so an edit field keeps its focus while the
// controller notifies about other things.
void TagManagerDialog::rebuild(bool force) {
    const std::vector<FocusTag> tags = ownTags();
    // The text compared to decide whether the rows are out of date. With nothing being edited, no
    // write running and one tag it reads like "|0|#ef4444|id:name:colour"; starting a write turns
    // the 0 into 1, which remakes the rows without their write actions. The new tag's colour and
    // the typed names are not part of it.
    QString shown = m_editingId.value_or(QString()) + u'|' + QString::number(m_busy) + u'|' + m_editColor;
    for (const FocusTag &tag : tags)
        shown += u'|' + tag.id() + u':' + tag.name() + u':' + tag.color();
    if (force || shown != m_shown) {
        m_shown = shown;
        // Takes items from the front until none is left; a taken item belongs to the caller and is
        // deleted here. Its widget must wait for deleteLater(), because the press that led to this
        // rebuild may come from a button inside that very row and is still being handled. Until
        // the event loop runs, old and new rows exist side by side under the same object names.
        while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        if (tags.empty()) {
            auto *empty = new MvTextLabel(tr("No tags yet"));
            empty->setObjectName(QStringLiteral("tag-manager-empty"));
            empty->setStyle(MvText::small(MvTokens::palette(this).textSecondary));
            empty->setAlignment(Qt::AlignHCenter);
            m_rowsLayout->addWidget(empty);
        }
        for (size_t i = 0; i < tags.size(); ++i) {
            const bool editing = m_editingId && *m_editingId == tags[i].id();
            m_rowsLayout->addWidget(editing ? editRow(tags[i]) : tagRow(tags[i], int(i), int(tags.size())));
        }
        while (QLayoutItem *item = m_newSwatchesLayout->takeAt(0)) {
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        m_newSwatchesLayout->addWidget(swatches(
            m_newColor,
            [this](const QString &hex) {
                // Forced, because the new tag's colour is not in the compared text and the mark
                // would otherwise stay on the old swatch.
                m_newColor = hex;
                rebuild(true);
            },
            true));
    }
    // Done on every call, outside the comparison, since the error text is not part of it.
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    refreshCreate();
    updateGeometry();
    refitDialog(this);
}

// Separate from rebuild() so that typing can call it on each change without touching the rows. A
// name of blanks only, or a running write, leaves the button without a handler.
void TagManagerDialog::refreshCreate() {
    m_newField->setFieldEnabled(!m_busy);
    const bool ready = !m_busy && !m_newName->text().trimmed().isEmpty();
    m_createButton->setOnPressed(ready ? std::function<void()>([this] { create(); }) : std::function<void()>());
}

// Marks the swatch whose text equals `selected` exactly. A stored colour outside the eight, or one
// of them in capitals, marks none; it still stays in `m_editColor` and is saved unchanged unless
// another is picked.
QWidget *TagManagerDialog::swatches(const QString &selected, std::function<void(const QString &)> pick, bool enabled) {
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const QString &hex : tagSwatchColors()) {
        auto *swatch = new TagManagerDialogSwatch(hex, hex == selected);
        if (enabled)
            swatch->setOnTap([pick, hex] { pick(hex); });
        layout->addWidget(swatch);
    }
    layout->addStretch();
    return box;
}

QWidget *TagManagerDialog::tagRow(const FocusTag &tag, int index, int count) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tag-row-") + tag.id());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(new MvColorDot(tagColor(tag.color()), 14));
    auto *name = new MvTextLabel(tag.name());
    name->setStyle(MvText::body(MvTokens::palette(this).text));
    name->setMaxLines(1);
    layout->addWidget(name, 1);
    // Copied for the handlers: `tag` refers into a list local to rebuild(), which is gone by the
    // time a button is pressed.
    const QString id = tag.id();
    const QString label = tag.name();
    // The ends of the list have nowhere to go: with three tags, index 0 gets no action for up and
    // index 2 none for down; a single tag gets neither.
    auto *up = tagManagerDialogIconButton(kUpGlyph, QStringLiteral("tag-up-") + id,
                          tr("Move %1 up").arg(label),
                          (!m_busy && index > 0) ? std::function<void()>([this, index] { move(index, -1); })
                                                 : std::function<void()>());
    auto *down = tagManagerDialogIconButton(kDownGlyph, QStringLiteral("tag-down-") + id,
                            tr("Move %1 down").arg(label),
                            (!m_busy && index < count - 1) ? std::function<void()>([this, index] { move(index, 1); })
                                                           : std::function<void()>());
    auto *edit = tagManagerDialogIconButton(kTagManagerDialogEditGlyph, QStringLiteral("tag-edit-") + id,
                            tr("Edit %1").arg(label),
                            !m_busy ? std::function<void()>([this, id] { startEdit(id); }) : std::function<void()>());
    // The local `remove` hides the method of that name, hence `this->` in the handler.
    auto *remove = tagManagerDialogIconButton(kTagManagerDialogDeleteGlyph, QStringLiteral("tag-delete-") + id,
                              tr("Delete %1").arg(label),
                              !m_busy ? std::function<void()>([this, id] { detach(this->remove(id)); })
                                      : std::function<void()>());
    for (QWidget *button : {static_cast<QWidget *>(up), static_cast<QWidget *>(down), static_cast<QWidget *>(edit),
                            static_cast<QWidget *>(remove)})
        layout->addWidget(button);
    return row;
}

QWidget *TagManagerDialog::editRow(const FocusTag &tag) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tag-row-") + tag.id());
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    MvTextFieldOptions options;
    options.controller = m_editName;
    options.hint = tr("Name");
    options.enabled = !m_busy;
    options.onSubmitted = [this](const QString &) { saveEdit(); };
    auto *field = new MvTextField(options);
    field->setObjectName(QStringLiteral("tag-edit-name"));
    layout->addWidget(field);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(swatches(
        m_editColor,
        [this](const QString &hex) {
            m_editColor = hex;
            rebuild(true);
        },
        true), 1);
    auto *cancel = new MvButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("tag-edit-cancel"));
    cancel->setVariant(MvButtonVariant::ghost);
    cancel->setSize(MvButtonSize::sm);
    cancel->setOnPressed([this] { cancelEdit(); });
    bottom->addWidget(cancel);
    auto *save = new MvButton(tr("Save"));
    save->setObjectName(QStringLiteral("tag-edit-save"));
    save->setSize(MvButtonSize::sm);
    save->setOnPressed(!m_busy ? std::function<void()>([this] { saveEdit(); }) : std::function<void()>());
    bottom->addWidget(save);
    layout->addLayout(bottom);
    return row;
}

// Checks the name and the busy state itself, because submitting the text field comes here directly
// and not through the button. The name is cleared only on success, so a failed one can be sent
// again; the chosen colour stays either way.
void TagManagerDialog::create() {
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty() || m_busy)
        return;
    const QString color = m_newColor;
    QPointer<ZidurezController> controller = m_controller;
    run([controller, name, color]() -> QCoro::Task<bool> {
            return controller ? controller->createWorkspaceTag(name, color) : refused();
        },
        tr("Couldn't create the tag."), [this] { m_newName->setText(QString()); });
}

// Loads the tag's name and colour into the shared edit state, replacing whatever another open edit
// held. An id that is not among the listed tags changes nothing.
void TagManagerDialog::startEdit(const QString &tagId) {
    for (const FocusTag &tag : ownTags()) {
        if (tag.id() != tagId)
            continue;
        m_editingId = tagId;
        m_editName->setText(tag.name());
        m_editColor = tag.color();
        rebuild(true);
        return;
    }
}

void TagManagerDialog::cancelEdit() {
    m_editingId.reset();
    rebuild(true);
}

// Looks the tag up again so that the write gets its present state, and does nothing when it has
// left the list. `m_editingId` is reset only after success: on failure the row stays open with the
// typed name and the error below the list.
void TagManagerDialog::saveEdit() {
    if (!m_editingId || m_editName->text().trimmed().isEmpty())
        return;
    std::optional<FocusTag> edited;
    for (const FocusTag &tag : ownTags())
        if (tag.id() == *m_editingId)
            edited = tag;
    if (!edited)
        return;
    const FocusTag tag = *edited;
    const QString color = m_editColor;
    const QString name = m_editName->text();
    QPointer<ZidurezController> controller = m_controller;
    run([controller, tag, color, name]() -> QCoro::Task<bool> {
            return controller ? controller->updateWorkspaceTag(tag, color, name) : refused();
        },
        tr("Couldn't save the tag."), [this] {
            m_editingId.reset();
            rebuild(true);
        });
}

// Checks the index against the present list, as it was captured when the row was made. Moving
// index 0 by 1 in [a, b, c] sends [b, a, c]; the list on screen changes only when the controller
// reports the new order.
void TagManagerDialog::move(int index, int step) {
    QStringList ids;
    for (const FocusTag &tag : ownTags())
        ids << tag.id();
    const int target = index + step;
    if (index < 0 || index >= ids.size() || target < 0 || target >= ids.size())
        return;
    ids.move(index, target);
    QPointer<ZidurezController> controller = m_controller;
    run([controller, ids]() -> QCoro::Task<bool> {
            return controller ? controller->reorderWorkspaceTags(ids) : refused();
        },
        tr("Couldn't change the order."));
}

// Takes the id by value, because the coroutine outlives the handler that called it.
QCoro::Task<> TagManagerDialog::remove(QString tagId) {
    std::optional<FocusTag> found;
    for (const FocusTag &tag : ownTags())
        if (tag.id() == tagId)
            found = tag;
    if (!found)
        co_return;
    const FocusTag tag = *found;
    QPointer<TagManagerDialog> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    const QString name = tag.name();
    auto ask = showMvConfirm(this, [name] {
        return MvConfirmTexts{tr("Delete tag"), tr("“%1” will be removed from your tasks and documents.").arg(name), tr("Delete")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    // The dialog can be destroyed while the question is open, so `self` is tested before any
    // member is used. run() still declines if another write has started in the meantime.
    if (!confirmed || !self)
        co_return;
    QPointer<ZidurezController> controller = self->m_controller;
    self->run([controller, tag]() -> QCoro::Task<bool> {
                  return controller ? controller->deleteWorkspaceTag(tag) : refused();
              },
              tr("Couldn't delete the tag."));
}

void TagManagerDialog::run(std::function<QCoro::Task<bool>()> write, QString failure, std::function<void()> onSuccess) {
    if (m_busy || !m_controller)
        return;
    // Set before write() is called, since a QCoro task starts running at the call and may notify
    // the controller's listeners straight away. The rebuild in between shows the busy state and
    // removes the previous error.
    m_busy = true;
    m_error.reset();
    rebuild();
    auto task = write();
    detach(runWrite(QPointer<TagManagerDialog>(this), std::move(task), std::move(failure), std::move(onSuccess)));
}

// Static, with its arguments held by value, so that it can resume after the dialog is gone without
// touching it.
QCoro::Task<> TagManagerDialog::runWrite(QPointer<TagManagerDialog> self, QCoro::Task<bool> write, QString failure,
                                         std::function<void()> onSuccess) {
    bool ok = false;
    try {
        ok = co_await std::move(write);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (!ok)
        self->m_error = failure;
    self->rebuild();
    // Runs after the busy mark is cleared, so a rebuild made by the callback shows the rows with
    // their actions back. The callbacks capture the dialog as a plain pointer, which holds because
    // nothing is awaited between the check of `self` and this call.
    if (ok && onSuccess)
        onSuccess();
}

} // namespace zidurez
