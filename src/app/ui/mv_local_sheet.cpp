#include "app/ui/mv_local_sheet.h"

#include "app/ui/mv_tokens.h"

#include <QWidget>

namespace zidurez {

void mvSetLocalStyleSheet(QWidget* widget, const QString& rules) {
    widget->setStyleSheet(QStringLiteral("QWidget { font-family: \"%1\"; } ").arg(mvTextFontFamily()) + rules);
}

} // namespace zidurez
