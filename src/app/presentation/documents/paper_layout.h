#pragma once

#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class MvIconButton;

class ZidurezController;
class ZidurezRichContent;

// The page shape of the document reader and the task detail: an eyebrow, a large title and header
// actions, a divider, then the body on one scrolling sheet; a workspace tab's page or a dialog card.
class PaperModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrow = 640;
    static constexpr int kPageWidth = 920;
    static constexpr int kColumnWidth = 872;
    static constexpr int kContentWidth = 680;

    struct Options {
        bool selectable = false;
        QWidget *bodySliver = nullptr;
        QWidget *dock = nullptr;
        std::function<void()> onTapBelowBody;
        bool asPage = false;
        bool fullBleedBody = false;
        QString eyebrow;
        QString title;
        std::optional<QString> eyebrowDetail;
        QList<QWidget *> actions;
        QWidget *body = nullptr;
        double maxWidth = 760;
        QWidget *titleWidget = nullptr;
    };

    explicit PaperModal(Options options, QWidget *parent = nullptr);

    // A window narrower than 640 is narrow.
    static bool isNarrow(const QWidget *context);
    static int gutterOf(const QWidget *context);
    // The card's margins in the window (left, top, right, bottom); `keyboard` is the height the
    // on-screen keyboard takes at the bottom.
    static QMargins dialogMargins(bool narrow, bool dock, double keyboard);

    void setEyebrow(const QString &eyebrow, const std::optional<QString> &detail);
    void setTitle(const QString &title);
    QString eyebrowText() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *eyebrowLabel() const { return m_eyebrow; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *header() const { return m_header; }
    QWidget *filler() const { return m_filler; }
    const Options &options() const { return m_options; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeWidths();

    Options m_options;
    QWidget *m_header = nullptr;
    QLabel *m_eyebrow = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_bodyBox = nullptr;
    QWidget *m_filler = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_headerLayoutBox = nullptr;
    QString m_eyebrowBase;
    std::optional<QString> m_eyebrowDetail;
};

// The body column: the gutter on both sides, centred at most 872 wide.
class PaperColumn : public QWidget {
    Q_OBJECT
public:
    explicit PaperColumn(QWidget *child, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QWidget *m_child;
};

// One property row: an icon and a label in a fixed column, the value, and an optional trailing
// status slot.
class PaperPropRow : public QWidget {
    Q_OBJECT
public:
    PaperPropRow(const QString &label, QWidget *icon, QWidget *value, QWidget *trailing = nullptr,
                 QWidget *parent = nullptr);
    int labelWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_labelCell = nullptr;
};

// A section title in the overline style.
class PaperSection : public QWidget {
    Q_OBJECT
public:
    explicit PaperSection(const QString &title, QWidget *parent = nullptr);
};

// A small header icon button; without an action it is disabled.
MvIconButton *paperAction(MvGlyph icon, const QString &tooltip, std::function<void()> onPressed,
                          QWidget *parent = nullptr);
// The same drawing `icon` (one of the application's named line icons) in place of a glyph.
MvIconButton *paperAction(QWidget *icon, const QString &tooltip, std::function<void()> onPressed,
                          QWidget *parent = nullptr);

// A bare tappable value that highlights under the pointer; with the keyboard, Enter or Space taps it.
class PaperBare : public QWidget {
    Q_OBJECT
public:
    PaperBare(QWidget *child, std::function<void()> onTap, QWidget *parent = nullptr);
    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// The read-only rendering of stored content that an editor shows until it is ready: not
// scrollable by the user, cut off when taller than its room.
class EditorContentCover : public QWidget {
    Q_OBJECT
public:
    EditorContentCover(const QString &html, ZidurezController *controller, QWidget *parent = nullptr);
    ZidurezRichContent *content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZidurezRichContent *m_content = nullptr;
};

} // namespace zidurez
