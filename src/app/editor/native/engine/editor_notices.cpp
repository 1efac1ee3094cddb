/*
 * Picks the message for a notice code by comparing it with the known codes one after another, and
 * translates it on the spot.
 */
#include "app/editor/native/engine/editor_notices.h"

#include <QCoreApplication>

namespace zidurez {

// Codes must match exactly, including case. The English sentences are also the keys of the
// translation lookup, so rewording one here loses its translation until the catalogues carry the
// new wording.
QString editorNoticeText(const QString &code) {
    if (code == QLatin1String("table-malformed"))
        return QCoreApplication::translate(
            "NativeEditorNotice", "This table has malformed cells: its structure is left untouched so nothing breaks.");
    if (code == QLatin1String("rows-merged-moved"))
        return QCoreApplication::translate("NativeEditorNotice", "Rows joined by a merged cell were moved together.");
    if (code == QLatin1String("cols-merged-moved"))
        return QCoreApplication::translate("NativeEditorNotice", "Columns joined by a merged cell were moved together.");
    if (code == QLatin1String("rows-all-merged"))
        return QCoreApplication::translate(
            "NativeEditorNotice", "This row is joined to all the others by merged cells: it can’t be moved.");
    if (code == QLatin1String("cols-all-merged"))
        return QCoreApplication::translate(
            "NativeEditorNotice", "This column is joined to all the others by merged cells: it can’t be moved.");
    return QCoreApplication::translate("NativeEditorNotice", "That can’t be done on this table.");
}

} // namespace zidurez
