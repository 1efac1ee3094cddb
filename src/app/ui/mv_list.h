/*
 * Declares the widgets of a settings-style list: a surface card, a pressable row, a section that
 * groups rows on such a card, and the placeholder for an empty list. Widgets handed to them are
 * reparented and owned through Qt's parent tree. Rows choose between a wide and a narrow
 * arrangement by the width of their window.
 */
#pragma once

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zidurez {

class MvTextLabel;
class MvWrapLayout;

// The bordered card: surface fill, hairline border, radius 12, optional clip and raised shadow.
class MvSurface : public QWidget {
    Q_OBJECT
public:
    explicit MvSurface(QWidget* child = nullptr, QMargins padding = {}, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setPadding(QMargins padding);
    void setClip(bool clip);
    // Has a visible effect only while the surface is not clipped.
    void setRaised(bool raised);
    bool isClipped() const { return m_clip; }
    bool isRaised() const { return m_raised; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Frame;
    void updateMask();

    // A guarded pointer, so it turns null if the child is deleted elsewhere and setChild() does
    // not touch it again.
    QPointer<QWidget> m_child;
    QVBoxLayout* m_layout;
    Frame* m_frame;
    bool m_clip = false;
    bool m_raised = false;
};

// A row of a settings-style list.
class MvListRow : public MvPressable {
    Q_OBJECT
public:
    MvListRow(const QString& title, QWidget* leading, QWidget* parent = nullptr);

    void setSubtitle(std::optional<QString> subtitle);
    void setDetails(const QList<QWidget*>& details);
    void setTrailing(const QList<QWidget*>& trailing);
    void setOnTapAction(std::function<void()> onTap);

    bool isNarrowLayout() const { return m_narrow; }
    bool isTappable() const { return isActive(); }
    QWidget* trailingBox() const { return m_trailing; }
    MvTextLabel* titleLabel() const { return m_title; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // Follows the current arrangement, so the same width can give another height once the window
    // turns narrow.
    int heightForWidth(int width) const override;

protected:
    void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void describe();
    // Returns the height the row needs at this width, and moves the parts only when apply is true.
    int arrange(int width, bool apply);
    void restyle();

    QPointer<QWidget> m_leading;
    MvTextLabel* m_title;
    MvTextLabel* m_subtitle;
    QWidget* m_details;
    MvWrapLayout* m_detailsLayout;
    QWidget* m_trailing;
    MvWrapLayout* m_trailingLayout;
    // Kept up to date on show, on a new parent and when the watched window is resized; arrange()
    // relies on it.
    bool m_narrow = false;
    // The window that carries this row's event filter, or the row itself when it is top-level, in
    // which case no filter is installed.
    QPointer<QWidget> m_watchedWindow;
    // Holds the hover fill between paints, so that it can fade.
    MvColorAnim m_fill;
};

// A titled group of rows inside a surface, with hairlines between the rows.
class MvListSection : public QWidget {
    Q_OBJECT
public:
    MvListSection(const QString& title, const QString& count, const QList<QWidget*>& rows,
                  QWidget* parent = nullptr);

    void setIcon(std::optional<MvGlyph> icon, std::optional<QColor> color = std::nullopt);
    // Counts the hairlines in the widget tree at each call; nothing is cached.
    int dividerCount() const;
    MvSurface* surface() const { return m_surface; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Header;
    Header* m_header;
    MvSurface* m_surface;
};

// The empty state of a list: an icon box, a title and a message.
class MvListEmpty : public QWidget {
    Q_OBJECT
public:
    MvListEmpty(MvGlyph icon, const QString& title, const QString& message, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    class IconBox;
    MvTextLabel* m_title;
    MvTextLabel* m_message;
};

} // namespace zidurez
