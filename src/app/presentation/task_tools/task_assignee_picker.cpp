/*
 * Shows a task's assignees as a trigger with avatars, names and a count, and opens a searchable
 * menu to change them. What is shown comes from the editor once it has loaded and the user may
 * assign, and from the task itself until then. A tapped row goes through tapRow to the base
 * picker's select, and changes come back through _refresh, which rebuilds the trigger, the open
 * menu and the status line from current state. Widgets are rebuilt rather than patched, so none of
 * them holds state of its own that must be kept in step.
 */
#include "app/presentation/task_tools/task_assignee_picker.h"

#include "app/core/detach.h"
#include "app/state/task_tools/task_assignees.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kNobodyGlyph{0xE1F3};
constexpr MvGlyph kMenuGlyph{0xE06D};
constexpr MvGlyph kUnavailableGlyph{0xE1F5};
constexpr double kAssigneePickerAvatar = 20;
// Smaller than the 20 pixel circle of the trigger, so the second circle covers 7 pixels of the
// first.
constexpr double kAvatarStep = 13;

QString displayName(const FocusAssignee &person) { return person.name().isEmpty() ? person.email() : person.name(); }

// Up to two initials circles overlapping each other, or the nobody icon. Its sizes are logical
// pixels, shown at the interface scale of where the stack is placed.
class InitialsStack : public QWidget {
public:
    InitialsStack(QStringList initials, double size, QWidget *parent = nullptr)
        : QWidget(parent), m_initials(std::move(initials)), m_size(size) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("assignee-avatars"));
    }
    const QStringList &initials() const { return m_initials; }

    QSize sizeHint() const override {
        const double scale = MvTokens::interfaceScale(this);
        const int count = std::max<int>(1, int(m_initials.size()));
        // Each further circle adds one step, not a full width. Two circles of 20 at scale 1 need
        // 20 + 13 = 33 by 20; at scale 1.25 that is 41.25, rounded up to 42, by 25. An empty list
        // counts as one, leaving room for the icon.
        return {int(std::ceil((m_size + (count - 1) * kAvatarStep) * scale)), int(std::ceil(m_size * scale))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const double scale = MvTokens::interfaceScale(this);
        const double size = m_size * scale;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_initials.isEmpty()) {
            p.setFont(mvIconFont(size * 0.8));
            p.setPen(palette.textSecondary);
            mvDrawGlyph(p, QRectF(rect()), kNobodyGlyph);
            return;
        }
        QFont font = this->font();
        // At least 1, because a QFont refuses a pixel size of zero or less. A circle of 20 gives
        // 8.
        font.setPixelSize(std::max(1, int(size * 0.42)));
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        for (int i = 0; i < m_initials.size(); ++i) {
            const QRectF circle(i * kAvatarStep * scale, 0, size, size);
            // The outline in the surface colour separates a circle from the one it overlaps; later
            // circles are painted over earlier ones.
            p.setPen(QPen(palette.surface, 1.5));
            p.setBrush(palette.accentSoft());
            p.drawEllipse(circle);
            p.setPen(palette.accent);
            p.drawText(circle, Qt::AlignCenter, m_initials[i]);
        }
    }

private:
    QStringList m_initials;
    double m_size;
};

} // namespace

QString TaskAssigneePicker::initials(const FocusAssignee &person) {
    // The no-break space and U+FEFF are listed by hand because \s covers only ASCII blanks unless
    // Unicode properties are switched on.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{FEFF}]+"));
    const QStringList parts = displayName(person).trimmed().split(blanks, Qt::SkipEmptyParts);
    QString out;
    // Takes the first letter of the first two words: "ann lee brown" gives "AL", a single word
    // gives one letter and a blank name gives an empty string.
    for (const QString &part : parts.mid(0, 2))
        out += part.left(1).toUpper();
    return out;
}

TaskAssigneePicker::TaskAssigneePicker(ZidurezController *controller, QString taskId,
                                       std::function<void(bool)> onBusyChanged, QWidget *parent)
    : SelectionPicker(controller, taskId, std::move(onBusyChanged), parent) {
    setObjectName(QStringLiteral("task-assignees-") + taskId);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_trigger = new MvPressable(this);
    m_trigger->setObjectName(QStringLiteral("assignee-trigger"));
    auto *inner = new QHBoxLayout(m_trigger);
    inner->setContentsMargins(4, 2, 4, 2);
    inner->setSpacing(6);
    m_avatars = new QWidget(m_trigger);
    new QHBoxLayout(m_avatars);
    m_avatars->layout()->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_avatars);
    m_label = new QLabel(m_trigger);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setObjectName(QStringLiteral("assignee-label"));
    inner->addWidget(m_label, 1);
    m_count = new QLabel(m_trigger);
    m_count->setObjectName(QStringLiteral("assignee-count"));
    inner->addWidget(m_count);
    auto *menuIcon = new QLabel(kMenuGlyph.text(), m_trigger);
    menuIcon->setFont(mvIconFont(14));
    mvFollowFontSize(menuIcon, 14, true);
    inner->addWidget(menuIcon);
    // The tap handler holds a guarded pointer and does nothing once the picker is gone.
    QPointer<TaskAssigneePicker> self(this);
    m_trigger->setOnTap([self] {
        if (self)
            self->toggleMenu();
    });
    layout->addWidget(m_trigger, 1);

    layout->addWidget(_makeStatus(this, QStringLiteral("assignees-status"), tr("Assignees")), 0, Qt::AlignVCenter);

    // Order matters: the widgets above exist already, and m_editor is set before bindEditor, since
    // the base class then calls _allowed and may call _refresh, which both read it. taskId is
    // moved only here, after its last other use.
    m_editor = new TaskAssigneesController(controller, std::move(taskId), this);
    bindEditor(m_editor);
    _refresh();
}

// The popup is opened on the window, so it is closed here rather than left on screen with rows
// that no longer reach a picker.
TaskAssigneePicker::~TaskAssigneePicker() {
    if (m_menu)
        m_menu->pop();
}

bool TaskAssigneePicker::_allowed() const { return m_editor && m_editor->canAssign(); }

// Both permission questions have the same answer here, so loading, saving and the recovery actions
// all follow canAssign.
bool TaskAssigneePicker::_editorAllows() const { return _allowed(); }

// The one gate for every edit from the trigger or the menu. It stays closed until a load has
// succeeded, because a change starts from the full current selection and would otherwise be based
// on an incomplete one.
bool TaskAssigneePicker::interactive() const {
    return m_editor->canAssign() && loaded() && !m_editor->loading() && !busy() && !pending();
}

// Uses the same condition as people(), so ids and profiles come from the same source. A task that
// is not listed gives an empty list.
QStringList TaskAssigneePicker::shownIds() const {
    if (m_editor->canAssign() && loaded())
        return m_editor->selection();
    const std::optional<TaskItem> t = task();
    return t ? t->assigneeUserIds() : QStringList();
}

std::vector<FocusAssignee> TaskAssigneePicker::people() const {
    if (m_editor->canAssign() && loaded())
        return m_editor->candidates();
    const std::optional<TaskItem> t = task();
    return t ? t->assignees() : std::vector<FocusAssignee>();
}

QString TaskAssigneePicker::label() const {
    const QStringList shown = shownIds();
    if (shown.isEmpty())
        return tr("No assignee");
    QStringList names;
    for (const FocusAssignee &person : people()) {
        if (shown.contains(person.id()))
            names << displayName(person);
    }
    // Ids without a profile are left out of the names. With two ids and one known person the label
    // is that one name while the count still shows 2; with no known person the label becomes "2
    // assignees".
    if (names.isEmpty())
        return shown.size() == 1 ? tr("1 assignee") : tr("%1 assignees").arg(shown.size());
    return names.join(QStringLiteral(", "));
}

QString TaskAssigneePicker::tooltip() const {
    return m_editor->canAssign() ? tr("Select assignees") : tr("Assignment unavailable");
}

// The first two chosen people in the order of people(), not in the order in which they were
// chosen.
QStringList TaskAssigneePicker::avatarIds() const {
    const QStringList shown = shownIds();
    QStringList out;
    for (const FocusAssignee &person : people()) {
        if (shown.contains(person.id()) && out.size() < 2)
            out << person.id();
    }
    return out;
}

QList<TaskAssigneePicker::Row> TaskAssigneePicker::rows() const {
    const QString q = search()->text().trimmed().toLower();
    const QStringList shown = shownIds();
    const std::vector<FocusAssignee> everyone = people();
    QList<Row> out;
    const QString unavailable = tr("Assignee unavailable");
    // Chosen ids that no candidate matches get a row of their own at the top, so they can still be
    // removed. A search keeps them only when it occurs in their translated title, as "unav" does
    // in English.
    if (q.isEmpty() || unavailable.toLower().contains(q)) {
        for (const QString &id : shown) {
            const bool known = std::any_of(everyone.begin(), everyone.end(),
                                           [&](const FocusAssignee &p) { return p.id() == id; });
            if (!known)
                out.append({id, unavailable, tr("Remove to save the assignment"), true, true});
        }
    }
    for (const FocusAssignee &person : everyone) {
        // Name and email are searched as one lower-case text, so a part of either one matches.
        if (!q.isEmpty() && !(person.name() + QLatin1Char(' ') + person.email()).toLower().contains(q))
            continue;
        out.append({person.id(), displayName(person), person.email(), shown.contains(person.id()), false});
    }
    return out;
}

QString TaskAssigneePicker::header() const {
    const qsizetype n = shownIds().size();
    return n == 1 ? tr("1 selected") : tr("%1 selected").arg(n);
}

// Says what the task itself carries, apart from the choice held in the editor. With three ids and
// one profile, for Ann, the result is "Ann · 2 with no profile available".
QString TaskAssigneePicker::_currentAssignment(const TaskItem &t) const {
    const qsizetype ids = t.assigneeUserIds().size();
    if (ids == 0)
        return tr("No assignee");
    const qsizetype profiles = qsizetype(t.assignees().size());
    if (profiles == 0)
        return ids == 1 ? tr("1 assignee with no profile available") : tr("%1 assignees with no profile available").arg(ids);
    QStringList names;
    for (const FocusAssignee &person : t.assignees())
        names << displayName(person);
    QString text = names.join(QStringLiteral(", "));
    if (profiles < ids)
        text += QStringLiteral(" · ")
                + (ids - profiles == 1 ? tr("1 with no profile available")
                                       : tr("%1 with no profile available").arg(ids - profiles));
    return text;
}

std::optional<QString> TaskAssigneePicker::statusMessage() const {
    std::optional<QString> phase = phaseMessage(tr("There is a conflict. Check Sync."));
    // Covers a write with an uncertain result for which the operation gave no line; a phase
    // message takes precedence.
    if (!phase && controller() && controller()->uncertainTaskWrites().contains(taskId()))
        phase = tr("Result needs review. Refresh the task.");
    const std::optional<QString> &error = m_editor->error();
    if (!error) {
        if (phase)
            return phase;
        if (unsaved() && !busy())
            return tr("There are unsaved assignee changes.");
        return std::nullopt;
    }
    // With an error the lines build up: the error, then the task's present assignment if the
    // choice is unsaved and nothing is pending, then the phase. Without one, a single line at most
    // is returned.
    QStringList lines{*error};
    const std::optional<TaskItem> t = task();
    if (unsaved() && !pending() && t)
        lines << tr("Current task assignment: ") + _currentAssignment(*t);
    if (phase)
        lines << *phase;
    return lines.join(QLatin1Char('\n'));
}

// A route that has been popped may still be held by m_menu, so the pointer alone does not prove
// that the menu is open.
bool TaskAssigneePicker::isMenuOpen() const { return m_menu && !m_menu->isPopped(); }

QWidget *TaskAssigneePicker::menuPage() const { return isMenuOpen() ? m_menu->page() : nullptr; }

void TaskAssigneePicker::tapRow(const QString &id) {
    // Checked on each tap, as rows keep their handlers while the picker is read-only. The ids are
    // read now rather than when the row was built, so a tap works on the current selection.
    if (interactive())
        toggleIn(shownIds(), id);
}

void TaskAssigneePicker::clear() {
    // With nobody chosen there is nothing to clear, and no write is started.
    if (interactive() && !shownIds().isEmpty())
        detach(select({}));
}

void TaskAssigneePicker::toggleMenu() {
    if (isMenuOpen()) {
        m_menu->pop();
        return;
    }
    if (!interactive())
        return;
    // Emptied before opening, so that a search left from last time does not hide rows.
    search()->setText(QString());
    QWidget *window = this->window();
    // Measured once at opening; the placer keeps this copy and needs neither the trigger nor the
    // picker later.
    const QRectF anchor = mvAnchorRect(m_trigger);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    MvPopupRoute::Options options;
    options.shadows = mvCardShadows(palette);
    options.radius = 10;
    options.focusFirst = true;
    options.barrierLabel = tr("Close menu");
    QPointer<TaskAssigneePicker> self(this);
    MvPopupRoute::Builder builder = [self, palette](MvPopupRoute &) -> QWidget * {
        auto *page = new QFrame;
        page->setObjectName(QStringLiteral("assignee-menu"));
        page->setAutoFillBackground(true);
        mvFollowInk(page, QPalette::Window, palette.surface);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(6);
        // The page can be built only in part when the picker is already gone: it stays empty, but
        // the popup still gets a widget.
        if (!self)
            return page;
        MvTextFieldOptions field;
        field.controller = self->search();
        field.hint = tr("Name or email…");
        field.maxLines = 1;
        auto *search = new MvTextField(field, page);
        search->setObjectName(QStringLiteral("assignee-search"));
        layout->addWidget(search);
        // Focus given to the page lands in the search editor. The rows and the scroll area take
        // none, so typing goes on while rows are ticked.
        page->setFocusProxy(search->editor());
        auto *header = new QHBoxLayout;
        auto *count = new QLabel(page);
        count->setObjectName(QStringLiteral("assignee-header"));
        header->addWidget(count, 1);
        auto *clear = new MvButton(tr("Clear"), page);
        clear->setObjectName(QStringLiteral("assignee-clear"));
        clear->setVariant(MvButtonVariant::ghost);
        clear->setSize(MvButtonSize::sm);
        header->addWidget(clear);
        layout->addLayout(header);
        auto *scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *rows = new QWidget;
        rows->setObjectName(QStringLiteral("assignee-rows"));
        new QVBoxLayout(rows);
        rows->layout()->setContentsMargins(0, 0, 0, 0);
        rows->layout()->setSpacing(0);
        scroll->setWidget(rows);
        layout->addWidget(scroll);
        // Kept so that _rebuildMenu can fill the page; they must be set before the call below,
        // which returns early without the rows widget.
        self->m_menuRows = rows;
        self->m_menuHeader = count;
        self->m_menuClear = clear;
        self->_rebuildMenu();
        return page;
    };
    // The menu's width grows with the interface, as its rows do.
    const double scale = MvTokens::interfaceScale(m_trigger);
    MvPopupRoute::Placer placer = [anchor, scale](QSize window, QWidget *page) {
        // At scale 1 an 800 pixel window gives the full 360, and a 320 pixel one gives 320 - 32 =
        // 288. The inner maximum keeps the width from going negative in a tiny window.
        const double width = std::min(360.0 * scale, std::max(0.0, window.width() - 32.0 * scale));
        const QSizeF size(width, page->sizeHint().height());
        QRectF r = mvMenuAnchoredRect(anchor, size, QSizeF(window));
        if (window.width() < 600)
            r.translate(-20, 0);
        return r.toRect();
    };
    m_menu = MvPopupRoute::open(window, options, builder, placer);
}

void TaskAssigneePicker::_rebuildMenu() {
    if (!m_menuRows)
        return;
    QLayout *layout = m_menuRows->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deleted later because a row's own tap can lead here, through select and _refresh,
            // while its handler is still running. Hiding it first keeps the old row from showing
            // until the deletion happens.
            w->deleteLater();
        }
        delete item;
    }
    const bool live = interactive();
    QPointer<TaskAssigneePicker> self(this);
    const QList<Row> list = rows();
    for (const Row &row : list) {
        // Both kinds are created without a parent; the row adopts its leading widget.
        QWidget *leading = row.unavailable ? static_cast<QWidget *>(new QLabel(kUnavailableGlyph.text()))
                                           : new InitialsStack({initials(FocusAssignee(row.id, row.title, row.subtitle))}, 28);
        if (row.unavailable) {
            leading->setFont(mvIconFont(20));
            mvFollowFontSize(leading, 20, true);
        }
        const QString id = row.id;
        auto *widget = new SelectionPickerRow(leading, row.title, row.subtitle, row.ticked, [self, id] {
            if (self)
                self->tapRow(id);
        }, nullptr, true);
        widget->setObjectName(row.unavailable ? QStringLiteral("assignee-unavailable-row") : QStringLiteral("assignee-row"));
        widget->setMinimumHeight(int(MvTokens::px(this, 56)));
        layout->addWidget(widget);
    }
    if (list.isEmpty()) {
        auto *empty = new QLabel(tr("No results"));
        empty->setObjectName(QStringLiteral("assignee-empty"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
    }
    // The scroll area puts its content inside a viewport, so it is the grandparent of the rows
    // widget.
    if (auto *scroll = qobject_cast<QScrollArea *>(m_menuRows->parentWidget() ? m_menuRows->parentWidget()->parentWidget() : nullptr))
        scroll->setFixedHeight(int(MvTokens::px(this, list.isEmpty() ? 56 : std::min(256, int(list.size()) * 64))));
    if (m_menuHeader)
        m_menuHeader->setText(header());
    if (m_menuClear) {
        if (live && !shownIds().isEmpty())
            m_menuClear->setOnPressed([self] {
                if (self)
                    self->clear();
            });
        else
            m_menuClear->setOnPressed({});
    }
    // The page builder calls this too, and m_menu is assigned only once MvPopupRoute::open
    // returns, so there may be no route yet.
    if (m_menu)
        m_menu->relayoutPage();
}

void TaskAssigneePicker::_rebuildTrigger() {
    const QStringList avatars = avatarIds();
    QStringList marks;
    for (const FocusAssignee &person : people()) {
        if (avatars.contains(person.id()))
            marks << initials(person);
    }
    QLayout *box = m_avatars->layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    box->addWidget(new InitialsStack(marks, kAssigneePickerAvatar, m_avatars));
    m_label->setText(label());
    const qsizetype shown = shownIds().size();
    // A single assignee needs no number: the count appears from two upwards and includes ids
    // without a profile.
    m_count->setText(shown >= 2 ? QString::number(shown) : QString());
    m_count->setVisible(shown >= 2);
    m_trigger->setToolTip(tooltip());
    m_trigger->setActionEnabled(interactive());
}

void TaskAssigneePicker::_refresh() {
    // Without a controller, a signed-in user or the task in the list there is nothing to show, so
    // the trigger and status are hidden and an open menu is closed.
    const bool shown = controller() && controller()->user() && task();
    m_trigger->setVisible(shown);
    m_status->setVisible(shown);
    if (!shown) {
        if (isMenuOpen())
            m_menu->pop();
        return;
    }
    _rebuildTrigger();
    if (isMenuOpen())
        _rebuildMenu();

    _refreshStatus(tr("Loading assignees"), tr("Saving assignees"), statusMessage());
}

} // namespace zidurez
