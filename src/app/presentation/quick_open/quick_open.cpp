/*
 * Draws and drives a search palette that opens tasks, documents and groups, or creates a task in
 * steps: title, then group, then a column when the group is new too. Typing, tabs, keys and step
 * changes alter a few members and end in refreshView(), which turns the index's items or the
 * step's options into rows for one painted list. The selection is an index into those items or
 * options, not a painted row, because section headers take rows as well. Opening and creating work
 * on copies and guarded pointers, since the palette may be closed before a result arrives.
 */
#include "app/presentation/quick_open/quick_open.h"

#include "app/core/detach.h"
#include "app/models/task_draft.h"
#include "app/presentation/forms/form_parts.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/mv_autofocus.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace zidurez {

namespace {

// All four are logical pixels, converted by scaled() where they are used. The row height given to
// setRows() and to scrollTo() must be the same one for a step, or the selected row would be looked
// for at the wrong offset.
constexpr int kSearchRow = 36;
constexpr int kStepRow = 46;
constexpr int kListMax = 340;
constexpr int kPanelMax = 640;

// A missing or unreadable colour comes back as an invalid QColor, so the caller tests isValid()
// and otherwise leaves the icon its normal tint.
QColor parseGroupColour(const std::optional<QString> &text) {
    if (!text)
        return {};
    QColor colour(text->trimmed());
    return colour.isValid() ? colour : QColor();
}

QString quickOpenQuoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A length of the palette's design in the pixels of `context`: the palette grows with the interface.
int scaled(const QWidget *context, double logical) { return int(std::lround(MvTokens::px(context, logical))); }

// A font of `pixels` at the design's size, as the text of `context` is shown.
QFont textFont(const QWidget *context, QFont font, double pixels) {
    // Qt refuses a pixel size of zero or less, so a very small text scale still yields a size of
    // 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels * MvTokens::textScale(context)))));
    return font;
}

} // namespace

// The set sorts the columns and drops duplicates, and the callers rely on that ascending order. A
// group without a column counts as column 0 and archived groups are ignored: groups at 2, unset
// and 2, with an archived one at 5, give 0 and 2.
QList<qint64> quickUsedColumns(const SharedList<TaskGroup> &groups) {
    std::set<qint64> used;
    for (const TaskGroup &group : groups)
        if (!group.archived().value_or(false))
            used.insert(group.columnIndex().value_or(0));
    return QList<qint64>(used.begin(), used.end());
}

// Expects the ascending list from quickUsedColumns(), so the front is the smallest. Columns -2, 0
// and 3 give -3, while 1 and 4 give 0, which is still free and already lies before them; an empty
// list gives 0 too.
qint64 quickStartColumn(const QList<qint64> &used) {
    if (!used.isEmpty() && used.front() < 1)
        return used.front() - 1;
    return 0;
}

// ---- the result list -------------------------------------------------------------------------------

// Paints only the rows in view, so a long list of matches costs no widgets.
class QuickOpen::ResultList : public QWidget {
public:
    // One line ready to paint. A header uses only its label and keeps target at -1, so it can be
    // neither selected nor activated.
    struct Row {
        bool header = false;
        QString label;
        QString subtitle;
        QString icon;
        // Takes precedence over accent for the icon; the title follows accent alone.
        std::optional<QColor> colour;
        bool accent = false;
        int target = -1; // item index or option index
    };

    // The owner is only called back and is not the Qt parent; the scroll area adopts the list in
    // build(). Mouse tracking is needed for the hover highlight to follow a pointer with no button
    // held.
    explicit ResultList(QuickOpen *owner) : QWidget(nullptr), m_owner(owner) {
        setObjectName(QStringLiteral("quick-open-list"));
        setMouseTracking(true);
    }

    // `rowHeight` in logical pixels.
    void setRows(std::vector<Row> rows, int rowHeight, int selected) {
        m_rows = std::move(rows);
        // Painting and the mouse handlers divide by this height, so it must never reach zero.
        m_rowHeight = std::max(1, scaled(this, rowHeight));
        m_selected = selected;
        // The widget is as tall as all its rows together, which gives the scroll area its range;
        // refreshView() reads this height right afterwards to size the viewport.
        setFixedHeight(int(m_rows.size()) * m_rowHeight);
        update();
    }
    const std::vector<Row> &rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        // The exposed strip gives the rows to draw: with rows of 36, a strip from y 100 to 250
        // covers rows 2 to 6. With no rows, last is -1 and the loop does not run.
        const int first = std::max(0, event->rect().top() / m_rowHeight);
        const int last = std::min(int(m_rows.size()) - 1, event->rect().bottom() / m_rowHeight);
        const QFont titleFont = textFont(this, font(), 14);
        const QFont smallFont = textFont(this, font(), 12);
        QFont overline = textFont(this, font(), 11);
        overline.setWeight(QFont::DemiBold);
        overline.setLetterSpacing(QFont::AbsoluteSpacing, 0.6 * MvTokens::textScale(this));
        const auto px = [this](double logical) { return scaled(this, logical); };
        const int iconSide = px(16);
        for (int i = first; i <= last; ++i) {
            const Row &row = m_rows[std::size_t(i)];
            const QRect r(0, i * m_rowHeight, width(), m_rowHeight);
            if (row.header) {
                painter.setFont(overline);
                painter.setPen(palette.textFaint);
                painter.drawText(r.adjusted(px(16), 0, -px(16), -px(4)), Qt::AlignLeft | Qt::AlignBottom, row.label);
                continue;
            }
            // The two sides count differently: the selection is matched by target, the hover by
            // painted row. Under a first header, item 0 sits in row 1.
            const bool highlighted = row.target == m_selected || i == m_hover;
            if (highlighted) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r.adjusted(px(6), px(2), -px(6), -px(2))), px(8), px(8));
                // The selection colour wins when the pointer rests on the selected row.
                painter.fillPath(path, row.target == m_selected ? palette.accentSoft() : palette.hover);
            }
            const QColor tint = row.colour ? *row.colour : row.accent ? palette.accent : palette.textSecondary;
            // Rendered at the screen's pixel ratio and then drawn into a rectangle of logical
            // size, which keeps the icon sharp on dense displays.
            const QImage icon = ZidurezIcon::render(row.icon, QSize(iconSide, iconSide) * devicePixelRatioF(), tint);
            painter.drawImage(QRectF(px(18), r.center().y() - iconSide / 2.0, iconSide, iconSide), icon);
            const QRect text = r.adjusted(px(46), 0, -px(16), 0);
            const QColor titleColour = row.accent ? palette.accent : palette.text;
            if (row.subtitle.isEmpty()) {
                painter.setFont(titleFont);
                painter.setPen(titleColour);
                painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                                 QFontMetrics(titleFont).elidedText(row.label, Qt::ElideRight, text.width()));
            } else {
                // With a subtitle the row splits around its middle: the title sits at the bottom
                // of the upper part and the subtitle at the top of the lower one, so the pair
                // stays centred whatever the row height.
                const int mid = r.center().y();
                painter.setFont(titleFont);
                painter.setPen(titleColour);
                painter.drawText(QRect(text.left(), r.top(), text.width(), mid - r.top() + 2),
                                 Qt::AlignLeft | Qt::AlignBottom,
                                 QFontMetrics(titleFont).elidedText(row.label, Qt::ElideRight, text.width()));
                painter.setFont(smallFont);
                painter.setPen(palette.textFaint);
                painter.drawText(QRect(text.left(), mid + 2, text.width(), r.bottom() - mid - 2),
                                 Qt::AlignLeft | Qt::AlignTop,
                                 QFontMetrics(smallFont).elidedText(row.subtitle, Qt::ElideRight, text.width()));
            }
        }
    }

    // The hovered row may be a header or lie past the end. That needs no check here, because only
    // painting reads it, and painting visits existing rows and skips the highlight on headers. The
    // repaint is limited to a change of row.
    void mouseMoveEvent(QMouseEvent *event) override {
        const int row = int(event->position().y()) / m_rowHeight;
        if (row != m_hover) {
            m_hover = row;
            update();
        }
    }

    void leaveEvent(QEvent *) override {
        m_hover = -1;
        update();
    }

    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        const int row = int(event->position().y()) / m_rowHeight;
        if (row < 0 || row >= int(m_rows.size()) || m_rows[std::size_t(row)].header)
            return;
        // Taken out of the row before the call, because activating can lead back to setRows(),
        // which replaces the whole vector.
        const int target = m_rows[std::size_t(row)].target;
        // A target is an index into the search results or into the step's options, so the step
        // shown decides which method may interpret it.
        if (m_owner->step() == QuickStep::search)
            m_owner->activate(target);
        else
            m_owner->activateStep(target);
    }

private:
    QuickOpen *m_owner;
    std::vector<Row> m_rows;
    // In scaled pixels once setRows() has run; the starting value only has to be non-zero for the
    // divisions.
    int m_rowHeight = kSearchRow;
    // Compared with Row::target, not with a row's position.
    int m_selected = 0;
    // The painted row under the pointer, headers counted, or -1 when the pointer is outside.
    int m_hover = -1;
};

// The footer's key hints: each key as a cap, then what it does.
class QuickOpen::KeyHints : public QWidget {
public:
    explicit KeyHints(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("quick-open-hints"));
        setFixedHeight(scaled(this, 34));
    }
    // Each pair holds the keys, separated by spaces, and the label that follows them.
    void setHints(QList<QPair<QString, QString>> hints) {
        m_hints = std::move(hints);
        update();
    }
    const QList<QPair<QString, QString>> &hints() const { return m_hints; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QFont font = textFont(this, this->font(), 11);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const double s = MvTokens::interfaceScale(this);
        double x = 14 * s;
        const double mid = height() / 2.0;
        for (const auto &[keys, label] : m_hints) {
            // Splitting at spaces gives "↑ ↓" two caps that share one label.
            for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // A cap is at least as wide as it is high, so a single arrow gets a square, while
                // a word such as "Enter" widens its cap to the text plus padding.
                const double w = std::max(18 * s, metrics.horizontalAdvance(key) + 10 * s);
                const QRectF cap(x, mid - 9 * s, w, 18 * s);
                painter.setPen(QPen(palette.border, 1));
                painter.setBrush(palette.surfaceAlt);
                painter.drawRoundedRect(cap, 4 * s, 4 * s);
                painter.setPen(palette.textSecondary);
                painter.drawText(cap, Qt::AlignCenter, key);
                x += w + 3 * s;
            }
            painter.setPen(palette.textFaint);
            const int w = metrics.horizontalAdvance(label);
            painter.drawText(QRectF(x + 2 * s, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
            x += w + 18 * s;
        }
    }

private:
    QList<QPair<QString, QString>> m_hints;
};

// ---- the palette -----------------------------------------------------------------------------------

QuickOpen::QuickOpen(QuickOpenOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_controller(m_options.controller) {
    setObjectName(QStringLiteral("quick-open"));
    // Mouse events that the palette leaves unhandled stop here instead of travelling on to the
    // parent.
    setAttribute(Qt::WA_NoMousePropagation);
    build();
    if (m_options.initialText) {
        // Setting the text emits textChanged at once. The flag makes inputChanged() ignore it, so
        // the list is computed once, by the call below, with the text already in place.
        m_settingText = true;
        m_input->setText(*m_options.initialText);
        m_input->setCursorPosition(int(m_input->text().size()));
        m_settingText = false;
    }
    recompute();
}

QuickOpen::~QuickOpen() = default;

// Creates the widgets once, for every step. Which of them show, and their changing texts, is left
// to refreshView(), so the empty labels here are filled before the palette is used.
void QuickOpen::build() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("quick-open-panel"));
    // The panel is filtered as well as the input, so the palette's keys still work when a key
    // press arrives at the panel.
    m_panel->installEventFilter(this);
    const auto px = [this](double logical) { return scaled(this, logical); };
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, px(6), 0, 0);
    layout->setSpacing(0);

    m_stepHeaderBox = new QWidget(m_panel);
    auto *stepRow = new QHBoxLayout(m_stepHeaderBox);
    stepRow->setContentsMargins(px(16), px(8), px(16), 0);
    stepRow->setSpacing(px(8));
    m_stepHeader = formText(m_stepHeaderBox, {}, MvText::small(palette.accent, QFont::DemiBold),
                            QStringLiteral("quick-open-step"), 1);
    stepRow->addWidget(m_stepHeader);
    m_stepTitles = formText(m_stepHeaderBox, {}, MvText::small(palette.textSecondary),
                            QStringLiteral("quick-open-step-titles"), 1);
    stepRow->addWidget(m_stepTitles, 1);
    layout->addWidget(m_stepHeaderBox);

    auto *inputRow = new QWidget(m_panel);
    inputRow->setObjectName(QStringLiteral("quick-open-input"));
    inputRow->setFixedHeight(px(52));
    auto *inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(px(18), 0, px(16), 0);
    inputLayout->setSpacing(px(10));
    inputLayout->addWidget(new ZidurezIcon(QStringLiteral("search"), 18, palette.textSecondary, {}, inputRow));
    m_input = new QLineEdit(inputRow);
    m_input->setObjectName(QStringLiteral("quick-open-field"));
    m_input->setFrame(false);
    mvFollowFontSize(m_input, 16);
    // The typed text and the hint in the theme's own colours, taken again on every theme change: the
    // stock line edit would otherwise write with whatever palette the platform gives it.
    // The sheet goes first: setting one polishes the field again, which would drop the palette.
    mvOnThemeChange(m_input, [input = m_input](const ZidurezPalette &p) {
        const QString sheet = QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                  .arg(p.text.name(QColor::HexArgb));
        // Both the sheet and the palette are left alone when they already match, so a repeated
        // theme notice does not restyle the field again. The comparison looks at the end of the
        // sheet, which allows for other text in front of it.
        if (!input->styleSheet().endsWith(sheet)) mvSetLocalStyleSheet(input, sheet);
        QPalette colours = input->palette();
        if (colours.color(QPalette::Text) == p.text && colours.color(QPalette::PlaceholderText) == p.textFaint) return;
        colours.setColor(QPalette::Text, p.text);
        colours.setColor(QPalette::PlaceholderText, p.textFaint);
        input->setPalette(colours);
    });
    m_input->installEventFilter(this);
    // This fires for text set by code as well as for typing, which is why the methods that change
    // the step raise m_settingText around their edits.
    connect(m_input, &QLineEdit::textChanged, this, [this] { inputChanged(); });
    inputLayout->addWidget(m_input, 1);
    layout->addWidget(inputRow);
    layout->addWidget(formDivider(m_panel));

    m_createButton = formButton(m_panel, {}, MvButtonVariant::soft, QStringLiteral("quick-open-create"),
                                [this] { startCreate(); });
    m_createButton->setIcon(std::nullopt);
    m_createButton->setLeading(new ZidurezIcon(QStringLiteral("plus"), 16));
    // The box carries the margins around the button. refreshView() hides the button through its
    // parent, so the button must stay a direct child of this box, or its spacing would remain or
    // too much would disappear.
    auto *createBox = new QWidget(m_panel);
    auto *createLayout = new QHBoxLayout(createBox);
    createLayout->setContentsMargins(px(12), px(8), px(12), 0);
    createLayout->addWidget(m_createButton, 1);
    createBox->setObjectName(QStringLiteral("quick-open-create-box"));
    layout->addWidget(createBox);

    m_tabRow = new QWidget(m_panel);
    auto *tabs = new QHBoxLayout(m_tabRow);
    tabs->setContentsMargins(px(12), px(8), px(12), px(6));
    tabs->setSpacing(px(6));
    // The order must follow the values of QuickMain: segmentNames below is indexed by the value,
    // and refreshView() marks a chip as selected when its position equals the value.
    const QList<QPair<QuickMain, QPair<QString, QString>>> segments = {
        {QuickMain::all, {tr("All"), QStringLiteral("layers")}},
        {QuickMain::tasks, {tr("Tasks"), QStringLiteral("check-square")}},
        {QuickMain::groups, {tr("Groups"), QStringLiteral("folder")}},
        {QuickMain::documents, {tr("Documents"), QStringLiteral("file-text")}},
    };
    static const char *segmentNames[] = {"all", "tasks", "groups", "documents"};
    for (const auto &[main, texts] : segments) {
        auto *chip = new MvChip(texts.first, m_tabRow);
        chip->setObjectName(QStringLiteral("quick-open-tab-") + QLatin1String(segmentNames[int(main)]));
        chip->setLeading(new ZidurezIcon(texts.second, 14));
        // The lambda keeps its own copy, since a tap comes long after the loop has ended.
        const QuickMain target = main;
        chip->setOnTap([this, target] { selectMain(target); });
        tabs->addWidget(chip);
        m_segments << chip;
    }
    // Pending and Completed divide the Tasks segment only, so refreshView() hides both chips under
    // the other segments.
    m_pendingChip = new MvChip(tr("Pending"), m_tabRow);
    m_pendingChip->setObjectName(QStringLiteral("quick-open-chip-pending"));
    m_pendingChip->setDense(true);
    m_pendingChip->setOnTap([this] { setTab(QuickTab::pending); });
    tabs->addWidget(m_pendingChip);
    m_completedChip = new MvChip(tr("Completed"), m_tabRow);
    m_completedChip->setObjectName(QStringLiteral("quick-open-chip-completed"));
    m_completedChip->setDense(true);
    m_completedChip->setOnTap([this] { setTab(QuickTab::completed); });
    tabs->addWidget(m_completedChip);
    tabs->addStretch(1);
    layout->addWidget(m_tabRow);

    m_scroll = new QScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("quick-open-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width, while its height stays the one fixed by
    // setRows().
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mvClearScrollBackground(m_scroll);
    // The argument is the owner to call back, not a parent; setWidget() below hands the list over
    // to the scroll area.
    m_list = new ResultList(this);
    m_scroll->setWidget(m_list);
    // Keeps the keyboard focus in the input, so typing goes on after the list has been clicked.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll);
    m_empty = formText(m_panel, {}, MvText::body(palette.textFaint), QStringLiteral("quick-open-empty"), 1);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(px(72));
    layout->addWidget(m_empty);
    layout->addWidget(formDivider(m_panel));
    m_hints = new KeyHints(m_panel);
    layout->addWidget(m_hints);
    mvMarkAutofocus(m_input);
}

QString QuickOpen::inputText() const { return m_input->text(); }

// Passes through textChanged like typing, so the selection is reset and the list recomputed.
// Setting the same text again emits nothing and changes nothing.
void QuickOpen::setInputText(const QString &text) { m_input->setText(text); }

int QuickOpen::listScroll() const { return m_scroll->verticalScrollBar()->value(); }

void QuickOpen::inputChanged() {
    if (m_settingText)
        return;
    // New text means a new list, so the selection returns to the top. Clearing m_navigated lets
    // Enter create a task again, as an earlier arrow key no longer expresses a choice in this
    // list.
    m_selected = 0;
    m_navigated = false;
    recompute();
}

// Queries the index only while searching. The group and column steps derive their options from the
// controller inside refreshView(), so m_items then keeps the last search results.
void QuickOpen::recompute() {
    if (m_controller && m_step == QuickStep::search) {
        QuickOpenSource source;
        source.tasks = m_controller->tasks();
        source.documents = m_controller->documents();
        source.groups = m_controller->groups();
        source.tags = m_controller->tags();
        if (m_options.recent)
            source.recent = m_options.recent->items();
        m_index.update(source, tr("Untitled"));
        m_items = m_index.items(m_tab, m_input->text());
    }
    refreshView();
}

// Flattens the results into painted order, with index -1 for a header. In the All tab, one recent
// item, two tasks and some typed text give RECENT, 0, TASKS, 1, 2, 3, 4, where 3 creates a task
// and 4 a document.
std::vector<QuickEntry> QuickOpen::entries() const {
    std::vector<QuickEntry> out;
    QString previous;
    const int n = int(m_items.items.size());
    // Room for four section headers and the two create rows.
    out.reserve(std::size_t(n) + 6);
    // Translated once for the list, not once per row.
    const QString recent = tr("RECENT"), tasks = tr("TASKS"), documents = tr("DOCUMENTS"), groups = tr("GROUPS");
    for (int i = 0; i < n; ++i) {
        if (m_tab == QuickTab::all) {
            QString section;
            // Recent items lead the list whatever their kind, so their position is tested before
            // the kind.
            if (i < m_items.recentCount) {
                section = recent;
            } else {
                switch (m_items.items[std::size_t(i)].kind) {
                case QuickKind::task:
                    section = tasks;
                    break;
                case QuickKind::document:
                    section = documents;
                    break;
                case QuickKind::group:
                    section = groups;
                    break;
                }
            }
            // A header appears wherever the section changes, so items of one kind must be
            // adjacent; mixed kinds would repeat their headers.
            if (section != previous)
                out.push_back({section, -1});
            previous = section;
        }
        out.push_back({QString(), i});
    }
    // The create rows take the two indices after the last item, n and n + 1. activate(),
    // refreshView() and total() depend on that numbering, and text of spaces alone adds neither
    // row.
    if (!m_input->text().trimmed().isEmpty()) {
        out.push_back({QString(), n});
        out.push_back({QString(), n + 1});
    }
    return out;
}

// Counts what can be selected, which has to equal the number of entries() that are not headers.
int QuickOpen::total() const {
    return int(m_items.items.size()) + (m_input->text().trimmed().isEmpty() ? 0 : 2);
}

// Decides whether Enter starts a new task instead of opening the selection. It does so for typed
// text in the All and task tabs, until an arrow key is used or a listed task has that very title.
// With "buy milk" typed, a task "Buy Milk" makes Enter open the selected row, while "Buy milk
// today" does not stop the creation.
bool QuickOpen::enterCreates() const {
    const QString q = m_input->text().trimmed();
    if (q.isEmpty() || m_navigated || m_tab == QuickTab::groups || m_tab == QuickTab::documents)
        return false;
    const QString lower = q.toLower();
    // Lowering never shortens a text, and lengthens it only at a capital I with a dot: a title
    // longer than the lowered text, or shorter without that letter, cannot lower to it. Only the
    // titles that may are lowered (a first keystroke matches nearly every task of a large
    // workspace).
    const QChar dottedCapitalI(0x0130);
    for (const QuickItem &item : m_items.items) {
        if (item.kind != QuickKind::task)
            continue;
        const QStringView title = QStringView(item.title).trimmed();
        // With "plan" typed, "Planning" and "Pla" are passed over by their sizes, 8 and 3 against
        // 4; "PLAN" goes on to be lowered and matches.
        if (title.size() > lower.size() || (title.size() < lower.size() && !title.contains(dottedCapitalI)))
            continue;
        if (title.toString().toLower() == lower)
            return false;
    }
    return true;
}

// Brings all the widgets in line with the current state. The order matters: the selection is
// clamped before the rows receive it, the list gets its height before the scroll area copies it,
// and the panel is placed last because its height follows from both.
void QuickOpen::refreshView() {
    const bool search = m_step == QuickStep::search;
    const QString trimmed = m_input->text().trimmed();
    m_stepHeaderBox->setVisible(!search);
    m_tabRow->setVisible(search);
    // A window narrower than the full panel also offers the creation as a button above the list,
    // once there is text to use as the title.
    const bool narrow = window() && window()->width() < scaled(this, kPanelMax);
    m_createButton->parentWidget()->setVisible(search && narrow && !trimmed.isEmpty());
    std::vector<ResultList::Row> rows;

    if (search) {
        m_input->setPlaceholderText(tr("Search tasks, documents and groups…"));
        m_createButton->setLabel(tr("Create task “%1”").arg(trimmed));
        const QuickMain main = quickMainOf(m_tab);
        for (int i = 0; i < m_segments.size(); ++i)
            m_segments[i]->setSelected(int(main) == i);
        m_pendingChip->setVisible(main == QuickMain::tasks);
        m_completedChip->setVisible(main == QuickMain::tasks);
        m_pendingChip->setSelected(m_tab == QuickTab::pending);
        m_completedChip->setSelected(m_tab == QuickTab::completed);
        const int count = total();
        // The list may have shrunk since the selection was made: index 4 in a list that now has 3
        // entries becomes 2, and an empty list gives 0.
        if (m_selected >= count)
            m_selected = std::max(0, count - 1);
        const int n = int(m_items.items.size());
        // The entry's index becomes the row's target unchanged: below zero a header, below n an
        // item, n the new task and n + 1 the new document.
        for (const QuickEntry &entry : entries()) {
            ResultList::Row row;
            if (entry.index < 0) {
                row.header = true;
                row.label = entry.label;
            } else if (entry.index < n) {
                const QuickItem &item = m_items.items[std::size_t(entry.index)];
                row.label = item.title;
                row.subtitle = item.subtitle.value_or(QString());
                row.icon = item.kind == QuickKind::group      ? QStringLiteral("folder")
                           : item.kind == QuickKind::document ? QStringLiteral("file-text")
                                                              : QStringLiteral("check-square");
                row.target = entry.index;
            } else if (entry.index == n) {
                row.label = tr("Create task ") + quickOpenQuoted(trimmed);
                row.icon = QStringLiteral("plus");
                row.accent = true;
                row.target = entry.index;
            } else {
                row.label = tr("Create document ") + quickOpenQuoted(trimmed);
                row.icon = QStringLiteral("file-plus");
                row.accent = true;
                row.target = entry.index;
            }
            rows.push_back(std::move(row));
        }
        m_list->setRows(std::move(rows), kSearchRow, m_selected);
        m_empty->setText(tr("No results"));
        // Typed text adds two create rows, so this message can only appear while the input is
        // blank.
        m_empty->setVisible(count == 0);
        m_scroll->setVisible(count > 0);
        // The Enter hint asks the same question as handleKey(), so it announces what the key will
        // do.
        m_hints->setHints({{QStringLiteral("↑ ↓"), tr("navigate")},
                           {QStringLiteral("Tab"), tr("switch tab")},
                           {QStringLiteral("Enter"), enterCreates() ? tr("create task") : tr("open")},
                           {QStringLiteral("Esc"), tr("close")}});
    } else {
        const bool groupStep = m_step == QuickStep::group;
        m_stepHeader->setText(groupStep ? tr("New task › Group") : tr("New task › Group › Column"));
        // The two-argument form of arg() fills both places in one pass. Chained calls would
        // replace a "%2" that happened to be part of the task's title.
        m_stepTitles->setText(groupStep ? tr("“%1”").arg(m_taskTitle)
                                        : tr("“%1” · “%2”").arg(m_taskTitle, m_groupTitle));
        m_input->setPlaceholderText(groupStep ? tr("Search or create a group…") : tr("Choose a column…"));
        // The position in this list is the target of the row, and activateStep() looks it up in a
        // list built the same way.
        const std::vector<QuickStepOption> options = stepOptions();
        if (m_selected >= int(options.size()))
            m_selected = std::max(0, int(options.size()) - 1);
        for (int i = 0; i < int(options.size()); ++i) {
            const QuickStepOption &option = options[std::size_t(i)];
            ResultList::Row row;
            row.label = option.label;
            row.subtitle = option.subtitle.value_or(QString());
            row.icon = option.icon;
            row.colour = option.colour;
            row.accent = option.id == QLatin1String("#new");
            row.target = i;
            rows.push_back(std::move(row));
        }
        m_list->setRows(std::move(rows), kStepRow, m_selected);
        m_empty->setText(groupStep ? tr("No groups found") : tr("No results"));
        m_empty->setVisible(options.empty());
        m_scroll->setVisible(!options.empty());
        m_hints->setHints({{QStringLiteral("↑ ↓"), tr("navigate")},
                           {QStringLiteral("Enter"), groupStep ? tr("select") : tr("create group and task")},
                           {QStringLiteral("Esc"), tr("back")}});
    }
    // The list takes its own height up to the limit: at scale 1, five search rows need 180, while
    // twelve would need 432 and scroll within 340.
    m_scroll->setFixedHeight(std::min(scaled(this, kListMax), m_list->height()));
    placePanel();
}

void QuickOpen::setTab(QuickTab tab) {
    m_tab = tab;
    m_selected = 0;
    recompute();
}

void QuickOpen::selectMain(QuickMain main) {
    switch (main) {
    case QuickMain::all:
        setTab(QuickTab::all);
        break;
    case QuickMain::tasks:
        // A tap on Tasks stays on Completed when that is already shown; from anywhere else it goes
        // to Pending.
        setTab(m_tab == QuickTab::completed ? QuickTab::completed : QuickTab::pending);
        break;
    case QuickMain::groups:
        setTab(QuickTab::groups);
        break;
    case QuickMain::documents:
        setTab(QuickTab::documents);
        break;
    }
}

// Scrolls by the least that makes the row fully visible. At scale 1 with rows of 36 and a viewport
// of 340, row 10 ends at 396, so the bar moves from 0 to 56. The row is a painted position,
// headers included.
void QuickOpen::scrollTo(int row, int logicalRowHeight) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!bar)
        return;
    const int rowHeight = scaled(this, logicalRowHeight);
    const int viewport = m_scroll->viewport()->height();
    const int top = row * rowHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight > bar->value() + viewport)
        bar->setValue(top + rowHeight - viewport);
}

// Moves within the selectable entries and stops at both ends instead of wrapping round.
void QuickOpen::move(int delta) {
    const int count = total();
    if (count == 0)
        return;
    m_selected = std::clamp(m_selected + delta, 0, count - 1);
    int position = m_selected;
    // Scrolling needs the painted position, which headers push down: with RECENT, 0, TASKS, 1 the
    // selection 1 sits in row 3.
    const std::vector<QuickEntry> list = entries();
    for (int i = 0; i < int(list.size()); ++i)
        if (list[std::size_t(i)].index == m_selected) {
            position = i;
            break;
        }
    // Must come before scrollTo(), which measures against the viewport set here.
    refreshView();
    scrollTo(position, kSearchRow);
}

// Indices below n open a result, n starts the task steps and n + 1 creates a document. Outside the
// search step an index means something else, so the call is ignored.
void QuickOpen::activate(int index) {
    if (m_closed || m_step != QuickStep::search)
        return;
    const int n = int(m_items.items.size());
    if (index >= 0 && index < n) {
        // Everything needed later is copied first, because closing emits a signal and pops the
        // route, after which this palette's members should no longer be relied on. The guarded
        // pointer also notices a controller that goes away meanwhile.
        const QuickItem item = m_items.items[std::size_t(index)];
        QPointer<ZidurezController> controller = m_controller;
        const QuickOpenOptions options = m_options;
        closePalette();
        if (!controller)
            return;
        switch (item.kind) {
        case QuickKind::group:
            if (options.onOpenGroup)
                options.onOpenGroup(item.id, std::nullopt, false);
            break;
        case QuickKind::document:
            // The result holds only an id, so the document is looked up in the controller's
            // current list; if it has gone from there, nothing opens.
            for (const TaskDocument &document : controller->documents())
                if (document.id() == item.id) {
                    if (options.onOpenDocument)
                        options.onOpenDocument(document);
                    break;
                }
            break;
        case QuickKind::task:
            for (const TaskItem &task : controller->tasks())
                if (task.id() == item.id) {
                    if (options.onOpenTask)
                        options.onOpenTask(task);
                    break;
                }
            break;
        }
        return;
    }
    const QString trimmed = m_input->text().trimmed();
    if (trimmed.isEmpty())
        return;
    if (index == n) {
        startCreate();
        return;
    }
    if (index == n + 1) {
        QPointer<ZidurezController> controller = m_controller;
        // The callback is copied because the document arrives after the palette has closed.
        const std::function<void(const TaskDocument &)> onOpenDocument = m_options.onOpenDocument;
        closePalette();
        detach(createDocument(controller, trimmed, onOpenDocument));
    }
}

// The arguments are taken by value, so the coroutine's frame keeps them alive across the wait,
// when the caller's variables no longer exist.
QCoro::Task<> QuickOpen::createDocument(QPointer<ZidurezController> controller, QString title,
                                        std::function<void(const TaskDocument &)> onOpenDocument) {
    if (!controller)
        co_return;
    auto create = controller->createBlankDocument(title);
    const std::optional<TaskDocument> document = co_await std::move(create);
    // A creation that returns no document opens nothing.
    if (document && onOpenDocument)
        onOpenDocument(*document);
}

void QuickOpen::startCreate() {
    const QString t = m_input->text().trimmed();
    if (t.isEmpty() || m_closed)
        return;
    // Kept aside because the input now serves to search for a group; the title is needed for the
    // new task, and back() puts it into the field again.
    m_taskTitle = t;
    m_step = QuickStep::group;
    // The guard stops inputChanged() from running for this edit, so the resets it would have made
    // are done here, followed by one refresh.
    m_settingText = true;
    m_input->clear();
    m_settingText = false;
    m_selected = 0;
    m_navigated = false;
    refreshView();
    focusInput();
}

std::vector<QuickStepOption> QuickOpen::stepOptions() const {
    if (m_step == QuickStep::group)
        return groupOptions();
    if (m_step == QuickStep::column)
        return columnOptions();
    return {};
}

// Lists the active groups in which each token occurs in the title or the description. With "Home"
// and "Homework" present, "home" lists both and offers no creation, as the title is taken; "hom"
// lists both and offers to create "hom". The ids "#none" and "#new" mark the choices that are not
// groups.
std::vector<QuickStepOption> QuickOpen::groupOptions() const {
    std::vector<QuickStepOption> out;
    if (!m_controller)
        return out;
    const QString q = m_input->text().trimmed().toLower();
    const QStringList tokens = quickTokens(q);
    // The Inbox choice is offered only while nothing is typed, and then comes first, so Enter
    // takes it by default.
    if (q.isEmpty())
        out.push_back({QStringLiteral("#none"), tr("No group (Inbox)"),
                       tr("Create the task without assigning it to a group"), QStringLiteral("inbox"), std::nullopt});
    bool exact = false;
    for (const TaskGroup &group : m_controller->groups()) {
        if (group.archived().value_or(false))
            continue;
        // Compares the whole trimmed title without regard to case. Archived groups were skipped
        // above, so one with the same name does not prevent a new group.
        if (group.title().trimmed().toLower() == q)
            exact = true;
        const QString title = group.title().toLower();
        const QString description = group.description().value_or(QString()).toLower();
        bool all = true;
        // The tokens may be spread over both texts: one found in the title and another in the
        // description still match.
        for (const QString &token : tokens)
            if (!title.contains(token) && !description.contains(token)) {
                all = false;
                break;
            }
        if (!all)
            continue;
        QuickStepOption option{group.id(), group.title(), std::nullopt, QStringLiteral("folder"), std::nullopt};
        if (!group.description().value_or(QString()).isEmpty())
            option.subtitle = group.description();
        const QColor colour = parseGroupColour(group.color());
        if (colour.isValid())
            option.colour = colour;
        out.push_back(std::move(option));
    }
    if (!q.isEmpty() && !exact && m_controller->canCreateGroup())
        out.push_back({QStringLiteral("#new"), tr("Create group ") + quickOpenQuoted(m_input->text().trimmed()),
                       tr("Create a new group and assign the task to it"), QStringLiteral("plus"), std::nullopt});
    return out;
}

// Uses the column's own title when it has one, otherwise its place in the list counted from 1.
// With columns -1, 0 and 4 in use, an untitled column 4 is called "Column 3".
QString QuickOpen::columnLabel(qint64 index, int position) const {
    if (m_controller)
        for (const CanvasColumn &column : m_controller->canvasColumns())
            if (column.index() == index && !column.title().trimmed().isEmpty())
                return column.title();
    return tr("Column %1").arg(position);
}

std::vector<QuickStepOption> QuickOpen::columnOptions() const {
    std::vector<QuickStepOption> out;
    if (!m_controller)
        return out;
    const QList<qint64> used = quickUsedColumns(m_controller->groups());
    out.push_back({QStringLiteral("#start"), tr("New column at the start"), std::nullopt, QStringLiteral("plus"),
                   std::nullopt});
    for (int k = 0; k < used.size(); ++k) {
        const qint64 c = used[k];
        int count = 0;
        // Counts by the rule of quickUsedColumns(), unset meaning column 0, so each listed column
        // has at least one group.
        for (const TaskGroup &group : m_controller->groups())
            if (!group.archived().value_or(false) && group.columnIndex().value_or(0) == c)
                ++count;
        // The number travels in the id after a prefix of four characters, which activateStep()
        // cuts off again: "col:-2" is column -2.
        out.push_back({QStringLiteral("col:") + QString::number(c), columnLabel(c, k + 1),
                       count == 1 ? tr("1 group") : tr("%1 groups").arg(count), QStringLiteral("columns-3"), std::nullopt});
    }
    out.push_back({QStringLiteral("#end"), tr("New column at the end"), std::nullopt, QStringLiteral("plus"),
                   std::nullopt});
    // Filtering comes after the labels are made, so a column keeps its number while others are
    // hidden. The two new-column choices are filtered by their labels like the rest.
    const QStringList pieces = quickTokens(m_input->text());
    std::vector<QuickStepOption> filtered;
    for (QuickStepOption &option : out) {
        const QString label = option.label.toLower();
        bool all = true;
        for (const QString &piece : pieces)
            if (!label.contains(piece)) {
                all = false;
                break;
            }
        if (all)
            filtered.push_back(std::move(option));
    }
    return filtered;
}

void QuickOpen::activateStep(int index) {
    const std::vector<QuickStepOption> options = stepOptions();
    // m_busy is set before a creation starts, so another Enter or click while it runs cannot
    // create the task twice.
    if (m_busy || m_closed || index < 0 || index >= int(options.size()))
        return;
    const QuickStepOption option = options[std::size_t(index)];
    QPointer<QuickOpen> self(this);
    if (m_step == QuickStep::group) {
        // Nothing is created yet: only the title is remembered, and the group is made together
        // with the task once a column has been chosen. Until then back() can still change it.
        if (option.id == QLatin1String("#new")) {
            m_groupTitle = m_input->text().trimmed();
            m_step = QuickStep::column;
            m_settingText = true;
            m_input->clear();
            m_settingText = false;
            m_selected = 0;
            refreshView();
            focusInput();
            return;
        }
        m_busy = true;
        // The Inbox choice becomes a task without a group; any other id here is that of a real
        // group.
        const std::optional<QString> groupId =
            option.id == QLatin1String("#none") ? std::nullopt : std::optional<QString>(option.id);
        detach(createTask(self, m_controller, groupId, m_taskTitle, m_options.onOpenTask));
        return;
    }
    // The start choice gets the number before the smallest one in use, or 0; the end choice asks
    // the controller for the next one; an existing column is read from its id.
    qint64 column = 0;
    if (option.id == QLatin1String("#start"))
        column = quickStartColumn(quickUsedColumns(m_controller ? m_controller->groups() : SharedList<TaskGroup>()));
    else if (option.id == QLatin1String("#end"))
        column = m_controller ? m_controller->nextColumnIndex() : 0;
    else
        column = option.id.mid(4).toLongLong();
    m_busy = true;
    detach(createGroupAndTask(self, m_controller, m_groupTitle, column, m_taskTitle, m_options.onOpenTask));
}

// The group has to exist first, because the task needs its id. Each request is awaited in turn.
QCoro::Task<> QuickOpen::createGroupAndTask(QPointer<QuickOpen> self, QPointer<ZidurezController> controller,
                                            QString groupTitle, qint64 column, QString taskTitle,
                                            std::function<void(const TaskItem &)> onOpenTask) {
    if (!controller)
        co_return;
    GroupDraft draft;
    draft.title = groupTitle;
    draft.columnIndex = column;
    auto create = controller->createGroupNow(std::move(draft));
    const std::optional<TaskGroup> group = co_await std::move(create);
    // Without a usable group no task is created, and the palette closes if it is still there.
    if (!group || group->id().isEmpty()) {
        if (self)
            self->closePalette();
        co_return;
    }
    // Runs even when the palette was dismissed during the wait: createTask() looks at self only
    // after the task exists, so the new group still gets its task.
    auto task = createTask(self, controller, group->id(), taskTitle, onOpenTask);
    co_await std::move(task);
}

// Creates a pending task of medium urgency, with or without a group. The request depends only on
// the controller; the palette decides afterwards whether the task is opened.
QCoro::Task<> QuickOpen::createTask(QPointer<QuickOpen> self, QPointer<ZidurezController> controller,
                                    std::optional<QString> groupId, QString taskTitle,
                                    std::function<void(const TaskItem &)> onOpenTask) {
    if (!controller)
        co_return;
    TaskDraft draft;
    draft.title = taskTitle;
    draft.description = QString();
    draft.urgency = QStringLiteral("medium");
    draft.status = QStringLiteral("pending");
    draft.groupId = groupId;
    auto create = controller->createTaskNow(std::move(draft));
    const std::optional<TaskItem> task = co_await std::move(create);
    // Dismissed meanwhile (its barrier or Escape popped the route): the task exists, but nothing opens.
    if (!self || self->m_closed)
        co_return;
    // A barrier press or a pop from elsewhere does not set m_closed, so the route is asked as
    // well.
    if (auto *route = MvDialogRoute::of(self); route && route->isPopped())
        co_return;
    // Closes whether or not a task came back. The callback is this coroutine's own copy, so it
    // remains usable afterwards.
    self->closePalette();
    if (task && onOpenTask)
        onOpenTask(*task);
}

// Goes back one step and restores the text that led out of it: the group's name from the column
// step, the task's title from the group step. In the search step it does nothing.
void QuickOpen::back() {
    if (m_step == QuickStep::search)
        return;
    m_settingText = true;
    if (m_step == QuickStep::column) {
        m_step = QuickStep::group;
        m_input->setText(m_groupTitle);
    } else {
        m_step = QuickStep::search;
        m_input->setText(m_taskTitle);
    }
    // Placing the text under the guard keeps inputChanged() out; recompute() below then works with
    // the new step and the new text together.
    m_input->setCursorPosition(int(m_input->text().size()));
    m_settingText = false;
    m_selected = 0;
    m_navigated = false;
    recompute();
    focusInput();
}

void QuickOpen::focusInput() { m_input->setFocus(Qt::OtherFocusReason); }

void QuickOpen::closePalette() {
    if (m_closed)
        return;
    // Set before the signal and the pop, so a handler that closes the palette again finds it
    // closed and neither is repeated.
    m_closed = true;
    emit closedPalette();
    // Outside a dialog route the signal alone reports the closing.
    if (auto *route = MvDialogRoute::of(this))
        route->pop(QVariant(true));
}

// Returns true when the key has been dealt with and must not reach the line edit; letters and
// other editing keys return false.
bool QuickOpen::handleKey(QKeyEvent *event) {
    const int key = event->key();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        m_navigated = true;
        move(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift with Tab may arrive as Backtab or as Tab with the modifier, so both are taken as
        // backwards.
        const bool backwards = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        setTab(quickStepTab(m_tab, backwards ? -1 : 1));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter acts once. Its repeats are still consumed, so the first press cannot run on
        // into the step it has just opened.
        if (!event->isAutoRepeat() && total() > 0) {
            if (enterCreates())
                startCreate();
            else
                activate(m_selected);
        }
        return true;
    case Qt::Key_Escape:
        closePalette();
        return true;
    default:
        return false;
    }
}

bool QuickOpen::handleStepKey(QKeyEvent *event) {
    const int key = event->key();
    const bool repeat = event->isAutoRepeat();
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // The steps have no headers, so the selection is also the painted row and goes to
        // scrollTo() as it is.
        const int count = int(stepOptions().size());
        if (count > 0) {
            m_selected = std::clamp(m_selected + (key == Qt::Key_Down ? 1 : -1), 0, count - 1);
            refreshView();
            scrollTo(m_selected, kStepRow);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!repeat)
            activateStep(m_selected);
        return true;
    case Qt::Key_Escape:
        if (!repeat)
            back();
        return true;
    case Qt::Key_Backspace:
        // Backspace edits the text while there is some and leaves the step only on an empty field.
        // Since repeats do not leave it, holding the key to clear the field stops there.
        if (!m_input->text().isEmpty())
            return false;
        if (!repeat)
            back();
        return true;
    default:
        return false;
    }
}

bool QuickOpen::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_input || watched == m_panel) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The step is read for each key, so the same key changes meaning as soon as the step does:
        // Escape closes the palette while searching and goes back in the others.
        const bool used = m_step == QuickStep::search ? handleKey(key) : handleStepKey(key);
        if (used) {
            event->accept();
            return true;
        }
    }
    // Tab would move the focus before the key reaches the input's filter.
    if (watched == m_input && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape) {
            // Accepting this event makes Qt deliver the key as an ordinary press instead of firing
            // a matching shortcut; that press then reaches the branch above. Returning false lets
            // the field see the event too.
            event->accept();
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Asks for the parent's whole area, so that presses beside the panel land on this widget and can
// dismiss it.
QSize QuickOpen::sizeHint() const { return parentWidget() ? parentWidget()->size() : QSize(kPanelMax, 480); }

void QuickOpen::placePanel() {
    // At scale 1 a width of 1000 gives the full 640 at x 180, and a width of 400 gives 368 with 16
    // on each side. The outer max keeps a tiny window from producing a negative width.
    const int w = std::max(0, std::min(scaled(this, kPanelMax), width() - scaled(this, 32)));
    const int h = m_panel->sizeHint().height();
    const int x = (width() - w) / 2;
    // Vertical alignment −0.7: most of the free space below the panel.
    const int free = std::max(0, height() - h);
    // The share above is (1 - 0.7) / 2 = 0.15: of 400 free pixels, 60 lie above the panel and 340
    // below.
    const int y = int(free * 0.15);
    m_panel->setGeometry(x, y, w, std::min(h, height()));
    // The card and its shadow are painted by this widget around the panel's geometry, so a moved
    // panel needs this repaint too.
    update();
}

// A full refresh rather than a new placement alone, because the window's width also decides
// whether the create button shows.
void QuickOpen::resizeEvent(QResizeEvent *) { refreshView(); }

void QuickOpen::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // A press outside the panel dismisses the palette, as its barrier would.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closePalette();
}

void QuickOpen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // Half a pixel inwards, so the border of width 1 runs along pixel centres and stays crisp.
    const QRectF card = QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = MvTokens::px(this, 14);
    // Three faint layers, the largest first, overlap towards the card and so darken near its edge.
    // Each is shifted down by 2: the outermost reaches 1 above the card and 5 below it.
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        painter.fillPath(shadow, QColor(0, 0, 0, 10));
    }
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    painter.fillPath(path, palette.surface);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

QCoro::Task<> showQuickOpen(QWidget *context, QuickOpenOptions options) {
    // The builder carries its own copy of the options, and the palette becomes a child of the
    // route, which closePalette() later finds and pops.
    MvDialogRoute::Builder builder = [options](MvDialogRoute &route) -> QWidget * {
        auto *palette = new QuickOpen(options, &route);
        return palette;
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), true);
    // Completes when the dialog closes; its result is not used, since the callbacks in the options
    // report what was opened.
    co_await std::move(dialog);
}

} // namespace zidurez
