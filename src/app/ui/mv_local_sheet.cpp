/*
 * Puts a rule naming the kit's text family in front of a caller's style rules.
 */
#include "app/ui/mv_local_sheet.h"

#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_tokens.h"

#include <QWidget>

#include <utility>

namespace zidurez {

namespace {

QString localSheet(const QString& rules) {
    // The rules are appended after arg() has run, so a percent sign in them is not taken for a
    // placeholder.
    return QStringLiteral("QWidget { font-family: \"%1\"; } ").arg(mvTextFontFamily()) + rules;
}

} // namespace

void mvSetLocalStyleSheet(QWidget* widget, const QString& rules) { widget->setStyleSheet(localSheet(rules)); }

void mvFollowLocalStyleSheet(QWidget* widget, std::function<QString(const ZidurezPalette&)> rules) {
    // Calling an empty function would throw.
    if (!rules) return;
    mvFollowStyleSheet(widget, [rules = std::move(rules)](const ZidurezPalette& palette) { return localSheet(rules(palette)); });
}

} // namespace zidurez
