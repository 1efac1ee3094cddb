#pragma once

#include <QColor>
#include <QLabel>

namespace zidurez {

// A word-wrapped plain-text label at a pixel size, weight and colour: the small texts of dialogs and
// status lines that follow no kit text style.
inline QLabel *mvPlainLabel(const QString &text, int pixelSize, const QColor &color, QWidget *parent, int weight = 400) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace zidurez
