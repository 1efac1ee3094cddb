#pragma once

#include "app/ui/zidurez_palette.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

// What a mention card shows.
struct MentionCardSpec {
    QString type;
    QString title;
    std::optional<QString> status;
    std::optional<QString> detail;
    bool resolved = true;
};

// The small inline card of a mention of a task, document, group or sprint. The painter is shared
// by the standalone widget and the chips that text fields draw in their own text.
class MentionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 320;

    MentionCard(MentionCardSpec card, QFont textFont, QWidget *parent = nullptr);

    static char32_t iconOf(const QString &type, const std::optional<QString> &status, bool resolved);
    static QColor toneOf(const ZidurezPalette &palette, const QString &type, const std::optional<QString> &status);
    // The detail that is shown: a task's trimmed group name, when not empty.
    static std::optional<QString> shownDetail(const MentionCardSpec &card);
    // Size of the card for text of `fontSize` (14 when not positive).
    static QSizeF measure(const MentionCardSpec &card, const QFont &textFont);
    static void paint(QPainter &painter, const QRectF &rect, const MentionCardSpec &card, const QFont &textFont,
                      const ZidurezPalette &palette);

    const MentionCardSpec &card() const { return m_spec; }
    void setOnTap(std::function<void()> onTap);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MentionCardSpec m_spec;
    QFont m_font;
    std::function<void()> m_onTap;
};

} // namespace zidurez
