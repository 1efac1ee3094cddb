#pragma once

#include "app/editor/native/codec/html_tree.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"

#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <QHash>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class ZidurezController;

// Stored rich text made safe to show: only a fixed set of tags, no attribute but the few written
// here, no active or embedded content; `lossy` when anything was dropped or simplified.
struct SafeRichContent {
    QString html;
    bool lossy = false;
    // The system's parser could not read the text safely: nothing of it is shown as markup (`html`
    // is empty), and the view says so, with the stored text to copy.
    bool unreadable = false;

    static SafeRichContent fromHtml(const QString &html);
};

// One piece of a segmented body: markup, or a top-level table with its indent.
struct RichSegment {
    QString html;
    bool table = false;
    int indent = 0;
};

// Splits sanitised HTML at its top-level tables; blank markup between them is dropped.
QList<RichSegment> richSegments(const QString &safeHtml);

// The grid of one table: rows of slots, a slot being a cell ("td" or "th") or empty. Spans are
// not merged: the slots a span covers stay empty and later cells of those rows move past them.
struct RichGrid {
    QList<QList<const HElement *>> rows;
    int columns = 0;
    bool empty() const { return rows.isEmpty() || rows.first().isEmpty(); }
};
RichGrid richGrid(const HElement &table);
// A row whose filled slots are all "th" (or that has none) is a header row.
bool richHeaderRow(const QList<const HElement *> &row);

// What a mention of `type` and `id` shows, looked up in the controller (a task in the trash, or
// nobody signed in, finds nothing).
struct RichMention {
    QString type;
    QString label;
    std::optional<QString> status;
    std::optional<QString> detail;
    bool resolved = false;
    std::optional<TaskItem> task;
    std::optional<TaskDocument> document;
};
RichMention resolveRichMention(const ZidurezController *controller, const QString &type, const QString &id,
                               const QString &text);

// The read-only text of one markup piece: a QTextDocument of sanitised HTML only, with resource
// loading off, links inert and mentions drawn as cards on the baseline. As tall as its text.
class RichMarkupView : public QTextEdit {
    Q_OBJECT
public:
    RichMarkupView(const QString &safeHtml, bool inCell, ZidurezController *controller,
                   std::function<void(const RichMention &)> onMention, bool selectable, QWidget *parent = nullptr);
    ~RichMarkupView() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    const QList<RichMention> &mentions() const { return m_mentions; }
    // The mention under a point of the viewport, if any.
    std::optional<RichMention> mentionAt(QPoint viewportPos) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build(const QString &safeHtml);
    void restyle();
    void fitHeight();
    // The sizes below are read again from the document.
    void forgetSizes();

    bool m_inCell;
    QString m_html;
    QString m_paletteKey;
    QPointer<ZidurezController> m_controller;
    std::function<void(const RichMention &)> m_onMention;
    QList<RichMention> m_mentions;
    // The text's height by width, and its ideal width, as last laid out.
    mutable QHash<int, int> m_heights;
    mutable std::optional<int> m_idealWidth;
    class RichMentionObject *m_handler = nullptr;
};

// One table of sanitised content as a grid in a horizontal scroll view: faded edges and a visible
// scrollbar while part of it is hidden; inside the view the table starts `leading` in and keeps
// `trailing` after it when it runs past the room.
class RichTable : public QWidget {
    Q_OBJECT
public:
    using CellBuilder = std::function<QWidget *(const QString &innerHtml, QWidget *parent)>;
    RichTable(const HElement &table, CellBuilder cellBuilder, double leading, double trailing,
              QWidget *parent = nullptr);

    double leading() const { return m_leading; }
    double trailing() const { return m_trailing; }
    void setInsets(double leading, double trailing);
    bool hiddenBefore() const { return m_hiddenBefore; }
    bool hiddenAfter() const { return m_hiddenAfter; }
    bool isEmptyTable() const { return m_grid == nullptr; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *gridWidget() const { return m_grid; }
    int columnCount() const { return m_columns; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onMetrics();
    void place();
    QSize tableSize() const;

    double m_leading;
    double m_trailing;
    int m_columns = 0;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_fit = nullptr;
    QWidget *m_grid = nullptr;
    QWidget *m_fade = nullptr;
    bool m_hiddenBefore = false;
    bool m_hiddenAfter = false;
};

// Where a table sits inside its scroll view: at `leading`, at most the room left before
// `trailing` unless its content needs more, and followed by `trailing` only when it runs past.
struct FitWidth {
    double viewportWidth = 0;
    double leading = 0;
    double trailing = 0;
    // The child's maximum width, from its minimum intrinsic width; none when unbounded.
    std::optional<double> childMaxWidth(double childMinWidth) const;
    // The width the box takes for a child of `childWidth`.
    double width(double childWidth) const;
};

// Stored rich text shown read-only through SafeRichContent: a note when it is lossy, markup as
// text, tables as grids and mentions as live cards that open what they name.
class ZidurezRichContent : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool selectable = false;
        std::function<void(TaskItem)> onOpenTask;
        std::function<void(TaskDocument)> onOpenDocument;
        std::optional<double> contentWidth;
        double gutter = 0;
    };

    ZidurezRichContent(QString html, ZidurezController *controller, Options options, QWidget *parent = nullptr);
    ~ZidurezRichContent() override;

    // Shows `html`; nothing is rebuilt when it did not change.
    void setHtml(const QString &html);
    const QString &html() const { return m_html; }
    const SafeRichContent &safe() const { return m_safe; }
    bool lossyNoteShown() const;
    QList<RichMarkupView *> markupViews() const;
    QList<RichTable *> tables() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(bool force);
    void placeColumn();
    QWidget *piece(const RichSegment &segment, int index, QWidget *parent, double leading, double trailing);
    QString taskKey() const;
    void openMention(const RichMention &mention);

    QString m_html;
    SafeRichContent m_safe;
    QPointer<ZidurezController> m_controller;
    Options m_options;
    QString m_builtKey;
    // The ids the content's chips name, sorted.
    QStringList m_mentionedIds;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_note = nullptr;
    QList<QWidget *> m_pieces;
    QList<RichSegment> m_segments;
};

} // namespace zidurez
