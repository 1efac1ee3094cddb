/*
 * Lets the user search, add, remove and create the tags of one task, in a field of chips with a
 * list that opens below it. m_editor holds the working selection and the candidate tags, while the
 * task holds the saved ones. Input arrives through toggle, submitSearch or create and leads to a
 * save, and _refresh then rebuilds the field, the list and the status line from the current state.
 * interactive() is the common gate for input and is false while work is under way. Callbacks and
 * coroutines hold a guarded pointer to the picker, since it can be destroyed while they wait.
 */
#include "app/presentation/task_tools/task_tag_picker.h"

#include "app/core/detach.h"
#include "app/state/task_tools/task_tags.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

constexpr MvGlyph kRemoveGlyph{0xE1B2};
constexpr MvGlyph kTagPickerClearGlyph{0xE18E};
constexpr MvGlyph kTagPickerOpenGlyph{0xE06D};
constexpr MvGlyph kTagPickerCreateGlyph{0xE1E9};
constexpr MvGlyph kTagPickerUnavailableGlyph{0xE077};
constexpr double kFieldHeight = 36;
constexpr double kSearchHeight = 28;
constexpr double kListRow = 40;

QLabel *tagPickerGlyphLabel(MvGlyph glyph, QWidget *parent = nullptr) {
    auto *label = new QLabel(glyph.text(), parent);
    label->setFont(mvIconFont(16));
    mvFollowFontSize(label, 16, true);
    return label;
}

MvIconButton *tagPickerSmallButton(MvGlyph glyph, const QString &tooltip, std::function<void()> onPressed, QWidget *parent) {
    auto *button = new MvIconButton(glyph, parent);
    button->setButtonSize(22);
    button->setIconSize(14);
    // Without a focus policy of its own, a pressed button leaves the keyboard in the search box.
    button->setFocusPolicy(Qt::NoFocus);
    if (!tooltip.isEmpty())
        button->setTooltip(tooltip);
    button->setOnPressed(std::move(onPressed));
    return button;
}

} // namespace

// create draws its random index with a fixed bound of 16, the length of this list, so the two must
// change together.
const QStringList &TaskTagPicker::tagColors() {
    static const QStringList colors = {
        QStringLiteral("#ef4444"), QStringLiteral("#f97316"), QStringLiteral("#eab308"), QStringLiteral("#22c55e"),
        QStringLiteral("#06b6d4"), QStringLiteral("#3b82f6"), QStringLiteral("#8b5cf6"), QStringLiteral("#ec4899"),
        QStringLiteral("#f43f5e"), QStringLiteral("#d946ef"), QStringLiteral("#14b8a6"), QStringLiteral("#84cc16"),
        QStringLiteral("#a855f7"), QStringLiteral("#0ea5e9"), QStringLiteral("#f59e0b"), QStringLiteral("#6366f1")};
    return colors;
}

// Drops the first "#", reads the rest as hexadecimal and keeps the low 24 bits: "#22c55e" and
// "#8022c55e" give the same opaque green. Text that cannot be parsed gives a neutral grey.
QColor TaskTagPicker::tagColor(const QString &color) {
    QString hex = color;
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok || hex.isEmpty())
        return QColor(0x73, 0x73, 0x73);
    return QColor(QRgb(0xFF000000u | (value & 0xFFFFFFu)));
}

TaskTagPicker::TaskTagPicker(ZidurezController *controller, QString taskId, std::function<void(bool)> onBusyChanged,
                             bool enabled, QWidget *parent)
    : SelectionPicker(controller, taskId, std::move(onBusyChanged), parent), m_enabled(enabled) {
    setObjectName(QStringLiteral("task-tags-") + taskId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_unavailable = new QLabel(tr("Tags unavailable"), this);
    m_unavailable->setObjectName(QStringLiteral("tags-unavailable"));
    layout->addWidget(m_unavailable);

    m_row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    m_field = new QWidget(m_row);
    m_field->setObjectName(QStringLiteral("tag-field"));
    m_field->setMinimumHeight(int(kFieldHeight));
    // One line of chips and the search box stands in the middle of the field's least height.
    auto *wrap = new MvWrapLayout(m_field, 4, 4);
    // (36 - 28) / 2 leaves 4 pixels above and below, so a single 28 pixel line fills the 36 pixel
    // field exactly.
    const int inset = int(kFieldHeight - kSearchHeight) / 2;
    wrap->setContentsMargins(0, inset, 0, inset);
    // Built before the row is laid out, the field's first width is not its real one.
    m_field->installEventFilter(this);
    rowLayout->addWidget(m_field, 1);
    rowLayout->addWidget(_makeStatus(m_row, QStringLiteral("tags-status"), tr("Tags")), 0, Qt::AlignVCenter);
    layout->addWidget(m_row);

    MvTextFieldOptions options;
    options.controller = search();
    options.hint = tr("Search…");
    options.maxLines = 1;
    options.inputAction = MvInputAction::done;
    // Callbacks given to other objects test this pointer instead of relying on `this`, so a late
    // call does nothing.
    QPointer<TaskTagPicker> self(this);
    options.onSubmitted = [self](const QString &) {
        if (self)
            self->submitSearch();
    };
    // Its box is as high as the field it sits in (a fixed height below the box's cuts it).
    options.boxHeight = kSearchHeight;
    m_searchField = new MvTextField(options, m_field);
    m_searchField->setObjectName(QStringLiteral("tag-search"));
    if (QLineEdit *line = m_searchField->lineEdit()) {
        line->installEventFilter(this);
        // A press on a chip, a button or a row of the list leaves the keys in the search box.
        m_field->setFocusProxy(line);
    }
    // Typing opens a closed list, and setListOpen then builds the rows from the text as it now
    // stands.
    connect(search(), &MvTextController::changed, this, [self] {
        if (self && !self->m_open && self->interactive())
            self->setListOpen(true);
    });

    m_list = new QFrame(this);
    m_list->setObjectName(QStringLiteral("tag-list"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFocusProxy(m_searchField->lineEdit());
    static_cast<QFrame *>(m_list)->setFrameShape(QFrame::StyledPanel);
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_list);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(0);
    m_scroll->setWidget(rows);
    listLayout->addWidget(m_scroll);
    m_list->hide();
    layout->addWidget(m_list);

    // Comes last on purpose: the id is moved away here after its other uses, and the editor must
    // exist before the first _refresh, because statusMessage reads it without a check.
    m_editor = new TaskTagsController(controller, std::move(taskId), this);
    bindEditor(m_editor);
    _refresh();
}

// The line edit is a child and still exists after this body. Without the filter, events sent to it
// during teardown no longer reach a half-destroyed picker.
TaskTagPicker::~TaskTagPicker() {
    if (m_searchField && m_searchField->lineEdit())
        m_searchField->lineEdit()->removeEventFilter(this);
}

void TaskTagPicker::setEditingEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    _refresh();
}

int TaskTagPicker::fieldLineHeight() { return int(kFieldHeight); }

bool TaskTagPicker::_allowed() const {
    const std::optional<TaskItem> t = task();
    return t && controller()->canEditTaskTags(*t);
}

bool TaskTagPicker::_editorAllows() const { return m_editor && m_editor->canEdit(); }

// Decides which data is shown: the editor's once it is loaded and may edit, otherwise the task's
// own. shownIds and catalog both switch on this test, so ids and tags come from matching sources.
bool TaskTagPicker::editable() const { return m_editor && m_editor->canEdit() && loaded(); }

// Stricter than editable(): it also needs the owner's switch and no save, load or pending change,
// so input cannot start a second change over a running one. editable() must come before the
// m_editor call, as it tests the pointer.
bool TaskTagPicker::interactive() const {
    return m_enabled && editable() && !busy() && !m_editor->loading() && !pending();
}

// The editor's selection can hold choices that are not saved yet; the task's ids are the saved
// state.
QStringList TaskTagPicker::shownIds() const {
    if (editable())
        return m_editor->selection();
    const std::optional<TaskItem> t = task();
    return t ? t->tagIds() : QStringList();
}

std::vector<FocusTag> TaskTagPicker::catalog() const {
    if (editable())
        return m_editor->candidates();
    if (!controller())
        return {};
    return std::vector<FocusTag>(controller()->tags().begin(), controller()->tags().end());
}

QString TaskTagPicker::query() const { return search()->text().trimmed().toLower(); }

// Matches a part of the name without regard to case: "wor" finds both "Work" and "Homework", and a
// blank search finds the whole catalog.
std::vector<FocusTag> TaskTagPicker::matches() const {
    const QString q = query();
    std::vector<FocusTag> out;
    for (const FocusTag &tag : catalog()) {
        if (q.isEmpty() || tag.name().toLower().contains(q))
            out.push_back(tag);
    }
    return out;
}

// Compares whole names, unlike matches(). With a tag "Work", typing "work" offers no creation, but
// "wor" does, beside the matching row.
bool TaskTagPicker::canCreate() const {
    const QString q = query();
    if (q.isEmpty())
        return false;
    for (const FocusTag &tag : catalog()) {
        if (tag.name().trimmed().toLower() == q)
            return false;
    }
    return true;
}

// While such an operation is listed, submitSearch and _createAllowed start no further creation,
// and statusMessage tells the user why.
bool TaskTagPicker::createReview() const {
    if (!controller())
        return false;
    for (const PendingOperation &op : controller()->uncertainActions()) {
        if (op.resourceId() == u"create-tag")
            return true;
    }
    return false;
}

// Ids the task has but the catalog lacks. With a and b shown and a and c in the catalog, the
// result is b, which still gets a chip and a row so that it can be removed.
QStringList TaskTagPicker::unavailableIds() const {
    QStringList known;
    for (const FocusTag &tag : catalog())
        known << tag.id();
    QStringList out;
    for (const QString &id : shownIds()) {
        if (!known.contains(id))
            out << id;
    }
    return out;
}

QStringList TaskTagPicker::listedUnavailable() const {
    const QString q = query();
    // These tags have no known name, so the search is held against the label they are shown with:
    // in English "unav" keeps them and "work" hides them.
    if (!q.isEmpty() && !tr("Tag unavailable").toLower().contains(q))
        return {};
    return unavailableIds();
}

bool TaskTagPicker::_createAllowed() const {
    return interactive() && !createReview() && controller() && !controller()->guardedActionRunning();
}

void TaskTagPicker::toggle(const QString &id) { toggleIn(shownIds(), id); }

// Enter tries three things in order: the tag with exactly this name, the first partial match not
// yet selected, and then a new tag. With "Work" and "Homework", "work" toggles Work, and so
// removes it when it is already selected, while "hom" adds Homework.
void TaskTagPicker::submitSearch() {
    const QString text = search()->text().trimmed();
    if (text.isEmpty() || !interactive())
        return;
    const QString lower = text.toLower();
    std::optional<QString> found;
    for (const FocusTag &tag : catalog()) {
        if (tag.name().trimmed().toLower() == lower) {
            found = tag.id();
            break;
        }
    }
    if (!found) {
        const QStringList shown = shownIds();
        for (const FocusTag &tag : matches()) {
            // Selected tags are passed over, so a fragment of a name can add a tag but not remove
            // one.
            if (!shown.contains(tag.id())) {
                found = tag.id();
                break;
            }
        }
    }
    if (found) {
        toggle(*found);
        search()->setText(QString());
        return;
    }
    if (!createReview() && !controller()->guardedActionRunning())
        detach(create(text));
}

QCoro::Task<> TaskTagPicker::create(QString name) {
    if (busy() || pending() || !m_editor->canEdit() || !m_enabled)
        co_return;
    QPointer<TaskTagPicker> self(this);
    const QString color = tagColors().at(int(QRandomGenerator::global()->bounded(16)));
    // Set and shown before the first wait, so interactive() is already false and the field
    // read-only while the tag is being created.
    _setBusy(true);
    _tellBusy(true);
    _refresh();
    std::optional<FocusTag> tag;
    try {
        auto make = m_editor->createTag(name, color);
        tag = co_await std::move(make);
    } catch (...) {
        // Busy is cleared before the exception travels on; otherwise interactive() would stay
        // false and the picker would be locked.
        if (self)
            _setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    _setBusy(false);
    if (tag && m_editor->canEdit()) {
        search()->setText(QString());
        // Creating the tag and putting it on the task are two steps. This one saves the editor's
        // selection as it stands after the creation.
        auto save = select(m_editor->selection());
        co_await std::move(save);
        if (!self)
            co_return;
        // The owner is told "busy" for as long as something is unresolved, not only while a call
        // runs.
        _tellBusy(unresolved());
    } else {
        // Reached without a tag or without the right to edit. The picker stays unresolved only if
        // the editor still holds a confirmed tag, which _refreshTagStatus then offers to recover.
        _setUnresolved(m_editor->hasConfirmedTagPending() && authorized());
        _tellBusy(unresolved());
    }
    _refresh();
}

QCoro::Task<> TaskTagPicker::recoverCreatedTag() {
    if (busy() || !authorized())
        co_return;
    QPointer<TaskTagPicker> self(this);
    _setBusy(true);
    _tellBusy(true);
    _refresh();
    auto load = m_editor->load();
    const bool ok = co_await std::move(load);
    if (!self)
        co_return;
    _setBusy(false);
    _setLoaded(ok);
    // A failed load counts as unresolved, because nothing new is known about the tag.
    _setUnresolved(ok ? m_editor->hasConfirmedTagPending() : true);
    // The selection is saved only after a good load that leaves no confirmed tag waiting;
    // otherwise the recover action stays available to an authorized user.
    if (ok && !m_editor->hasConfirmedTagPending()) {
        auto save = select(m_editor->selection());
        co_await std::move(save);
        if (!self)
            co_return;
    }
    _tellBusy(unresolved() && authorized());
    _refresh();
}

std::optional<QString> TaskTagPicker::statusMessage() const {
    QStringList lines;
    const std::optional<QString> &error = m_editor->error();
    if (error)
        lines << *error;
    const std::optional<TaskItem> t = task();
    // The field can show choices that were not saved, so next to an error the text names the saved
    // state: 0 gives "No tags", 1 gives "1 selected" and 3 gives "3 selected".
    if (error && unsaved() && !pending() && t) {
        const qsizetype saved = t->tagIds().size();
        lines << tr("Current tags: ") + (saved == 0 ? tr("No tags") : saved == 1 ? tr("1 selected") : tr("%1 selected").arg(saved));
    }
    if (const std::optional<QString> phase = phaseMessage(tr("Task change in conflict. Check Sync.")))
        lines << *phase;
    if (createReview())
        lines << tr("Tag creation needs review in Sync.");
    if (m_editor->hasConfirmedTagPending() && authorized() && !busy())
        lines << tr("A tag was created but isn't applied to the task yet.");
    if (!error && unsaved() && !busy())
        lines << tr("There are unsaved tag changes.");
    // Empty texts are removed before the test below, so an empty error makes neither a blank line
    // nor an empty message.
    lines.removeAll(QString());
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

void TaskTagPicker::setListOpen(bool open) {
    // A request to open becomes a request to close when input is not allowed, so callers need not
    // check first.
    open = open && interactive();
    if (m_open == open)
        return;
    m_open = open;
    _rebuildList();
}

bool TaskTagPicker::eventFilter(QObject *watched, QEvent *event) {
    // Only a new width matters, since the shortened names and the search box are measured from it.
    // Refitting can change the field's height, and that must not start another round.
    if (watched == m_field && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != m_field->width())
        _fitField();
    // The press is not consumed: it goes on to the line edit, which still places its cursor.
    if (m_searchField && watched == m_searchField->lineEdit() && event->type() == QEvent::MouseButtonPress
        && !m_open)
        setListOpen(true);
    // The list lives inside the page, not over it: Escape closes it here, before the key travels up
    // to the dialog and closes that.
    if (m_searchField && watched == m_searchField->lineEdit() && m_open
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            // Accepting the ShortcutOverride makes Qt deliver Escape as a key press. Closing the
            // list already at that point would make m_open false when the key press arrives, and
            // Escape would then reach the dialog.
            if (event->type() == QEvent::KeyPress)
                setListOpen(false);
            return true;
        }
    }
    return SelectionPicker::eventFilter(watched, event);
}

QList<std::pair<QString, QString>> TaskTagPicker::listRows() const {
    QList<std::pair<QString, QString>> out;
    if (!m_open)
        return out;
    for (const SelectionPickerRow *row : m_list->findChildren<SelectionPickerRow *>())
        out.append({row->objectName(), row->title()});
    return out;
}

void TaskTagPicker::_refresh() {
    const std::optional<TaskItem> t = task();
    const bool shown = controller() && controller()->user() && t;
    // `shown` includes the test for a task, so `t` may be read after it.
    m_unavailable->setVisible(shown && !t->tagIdsKnown());
    m_row->setVisible(shown && t->tagIdsKnown());
    if (!shown || !t->tagIdsKnown()) {
        m_open = false;
        m_list->hide();
        return;
    }
    // Runs before the rebuild, so a list that was open closes as soon as a save or load begins.
    if (m_open && !interactive())
        m_open = false;
    _rebuildField();
    _rebuildList();
    _refreshTagStatus();
}

void TaskTagPicker::_rebuildField() {
    auto *wrap = static_cast<MvWrapLayout *>(m_field->layout());
    // Hidden at once but deleted later: the button whose click led to this rebuild may be among
    // these widgets and still be running its handler.
    for (QWidget *item : std::as_const(m_fieldItems)) {
        wrap->removeWidget(item);
        item->deleteLater();
        item->hide();
    }
    m_fieldItems.clear();
    m_chipNames.clear();
    // The search field is taken out and added again after the chips instead of being built anew,
    // so its text and cursor survive.
    wrap->removeWidget(m_searchField);

    const bool live = interactive();
    const QStringList shown = shownIds();
    QPointer<TaskTagPicker> self(this);
    const auto chip = [&](const QString &id, const QString &name, std::optional<QColor> dot) {
        auto *box = new QWidget(m_field);
        box->setObjectName(dot ? QStringLiteral("tag-chip") : QStringLiteral("tag-chip-unavailable"));
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(6, 2, 4, 2);
        layout->setSpacing(4);
        if (dot)
            layout->addWidget(new MvColorDot(*dot, 8, box));
        auto *label = new QLabel(box);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("tag-chip-name"));
        // The tooltip keeps the full name. The label has no text until _fitField, at the end of
        // this method, writes a version shortened from it.
        label->setToolTip(name);
        m_chipNames << label;
        if (!dot) {
            mvFollowInk(label, QPalette::WindowText, ZidurezPalette::of(this).textFaint);
        }
        layout->addWidget(label);
        if (live) {
            auto *remove = tagPickerSmallButton(kRemoveGlyph, tr("Remove tag ") + name, [self, id] {
                if (self)
                    self->toggle(id);
            }, box);
            remove->setObjectName(QStringLiteral("tag-remove"));
            layout->addWidget(remove);
        }
        wrap->addWidget(box);
        m_fieldItems << box;
    };
    // Walks the catalog rather than the selection, so chips stand in catalog order whatever the
    // order of choosing; unavailable tags follow at the end.
    for (const FocusTag &tag : catalog()) {
        if (shown.contains(tag.id()))
            chip(tag.id(), tag.name(), tagColor(tag.color()));
    }
    for (const QString &id : unavailableIds())
        chip(id, tr("Tag unavailable"), std::nullopt);

    // While a choice is saved the box stays where it is, read-only, when it holds the keys: hidden,
    // it would hand them to whatever comes next in the dialog.
    QLineEdit *line = m_searchField->lineEdit();
    const bool boxShown = live || (line && line->hasFocus());
    m_searchField->setFieldEnabled(live);
    m_searchField->setVisible(boxShown);
    if (boxShown)
        wrap->addWidget(m_searchField);
    if (shown.isEmpty() && !live) {
        auto *none = new QLabel(tr("No tags"), m_field);
        none->setObjectName(QStringLiteral("tags-none"));
        wrap->addWidget(none);
        m_fieldItems << none;
    }
    if (live && !shown.isEmpty()) {
        auto *clear = tagPickerSmallButton(kTagPickerClearGlyph, tr("Clear tags"), [self] {
            if (self)
                detach(self->select({}));
        }, m_field);
        clear->setObjectName(QStringLiteral("tags-clear"));
        wrap->addWidget(clear);
        m_fieldItems << clear;
    }
    if (live) {
        auto *open = tagPickerSmallButton(kTagPickerOpenGlyph, QString(), [self] {
            if (self)
                self->setListOpen(!self->m_open);
        }, m_field);
        open->setObjectName(QStringLiteral("tags-open"));
        wrap->addWidget(open);
        m_fieldItems << open;
    }
    _fitField();
}

void TaskTagPicker::_fitField() {
    // The measures are logical pixels: at a larger interface scale the names and the search box
    // keep the room their grown text needs.
    const double scale = MvTokens::interfaceScale(this);
    // Divides by the scale to choose a size and multiplies again to apply it. A 240 pixel field at
    // scale 1.5 counts as 160, so names get 160 - 64 = 96, or 144 real pixels, and the search box
    // beside tags gets 18, or 27 real pixels.
    const double width = m_field->width() / scale;
    const int nameWidth = int(std::clamp(width - 64, 12.0, 100.0) * scale);
    for (QLabel *label : std::as_const(m_chipNames)) {
        if (label)
            label->setText(QFontMetrics(label->font()).elidedText(label->toolTip(), Qt::ElideRight, nameWidth));
    }
    // A narrow field that holds tags leaves the search box only a strip; with no tags, or from a
    // width of 180 on, it gets the full 85.
    m_searchField->setFixedWidth(int((width < 180 && !shownIds().isEmpty() ? 18 : 85) * scale));
}

void TaskTagPicker::_rebuildList() {
    // takeAt hands the layout item to the caller, who must delete it. The row widget is deleted
    // later, because its own click may have led here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m_open) {
        m_list->hide();
        return;
    }
    QPointer<TaskTagPicker> self(this);
    const QStringList shown = shownIds();
    int count = 0;
    // Unavailable tags come first and are marked as selected, since they are on the task; pressing
    // one takes it off.
    for (const QString &id : listedUnavailable()) {
        auto *row = new SelectionPickerRow(tagPickerGlyphLabel(kTagPickerUnavailableGlyph), tr("Tag unavailable"), QString(), true, [self, id] {
            if (self && self->interactive())
                self->toggle(id);
        });
        row->setObjectName(QStringLiteral("tag-unavailable-row"));
        row->setFixedHeight(int(kListRow));
        m_rows->addWidget(row);
        ++count;
    }
    for (const FocusTag &tag : matches()) {
        const QString id = tag.id();
        auto *row = new SelectionPickerRow(new MvColorDot(tagColor(tag.color()), 10), tag.name(), QString(),
                                           shown.contains(id), [self, id] {
            // Asked again at the press, because the state may have changed since the row was
            // built.
            if (self && self->interactive()) {
                self->toggle(id);
                self->search()->setText(QString());
            }
        });
        row->setObjectName(QStringLiteral("tag-row"));
        row->setFixedHeight(int(kListRow));
        m_rows->addWidget(row);
        ++count;
    }
    if (canCreate()) {
        // The new tag keeps the case as typed; lower case serves only for comparing. The text is
        // captured now, so the row creates exactly the name it shows.
        const QString text = search()->text().trimmed();
        auto *row = new SelectionPickerRow(tagPickerGlyphLabel(kTagPickerCreateGlyph), tr("Create “%1”").arg(text), QString(), false, [self, text] {
            if (self && self->_createAllowed())
                detach(self->create(text));
        });
        row->setObjectName(QStringLiteral("tag-create-row"));
        row->setFixedHeight(int(kListRow));
        m_rows->addWidget(row);
        ++count;
    }
    if (count == 0) {
        auto *empty = new QLabel(tr("No results"));
        empty->setObjectName(QStringLiteral("tag-list-empty"));
        empty->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(empty);
    }
    m_rows->addStretch(1);
    // Each row counts as 54 pixels up to a limit of 208: three rows give 162, while four would
    // give 216 and are cut to 208, after which the list scrolls. The stretch above takes up spare
    // height, so rows stay at the top.
    m_list->setFixedHeight(count == 0 ? 56 : std::clamp(count * 54, 0, 208));
    m_list->show();
}

void TaskTagPicker::_refreshTagStatus() {
    QList<MvRowStatusAction> actions;
    QPointer<TaskTagPicker> self(this);
    // The same three conditions as for the message in statusMessage, so the text and its recover
    // action appear together.
    if (m_editor->hasConfirmedTagPending() && authorized() && !busy()) {
        actions.append({tr("Recover created tag"), [self] {
                            if (self)
                                detach(self->recoverCreatedTag());
                        }});
    }
    _refreshStatus(tr("Loading tags"), tr("Saving tags"), statusMessage(), actions);
}

} // namespace zidurez
