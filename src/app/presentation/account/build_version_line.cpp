/*
 * Formats a version and build pair as one line of text and shows it in a label that keeps the
 * pair, so the text can be built again when the language changes.
 */
#include "app/presentation/account/build_version_line.h"

#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QEvent>

namespace zidurez {

QString buildVersionText(const BuildVersion &version) {
    // A package without a build number shows its version alone rather than empty brackets.
    if (version.build.isEmpty())
        return version.development ? QStringLiteral("Dev (%1)").arg(version.version)
                                   : QCoreApplication::translate("BuildVersionLine", "Version %1").arg(version.version);
    // The build comes first here and the version in brackets, the reverse of the release text.
    // Passing both values to one arg call fills the places in a single pass, so a "%" in one value
    // is not taken for a place.
    if (version.development) return QStringLiteral("Dev %1 (%2)").arg(version.build, version.version);
    return QCoreApplication::translate("BuildVersionLine", "Version %1 (%2)").arg(version.version, version.build);
}

BuildVersionLine::BuildVersionLine(std::optional<BuildVersion> version, QWidget *parent)
    : MvTextLabel(QString(), parent), m_version(version ? version : std::optional<BuildVersion>(BuildVersion::current())) {
    setObjectName(QStringLiteral("account-build-version"));
    setMaxLines(1);
    restyle();
    if (m_version) setText(buildVersionText(*m_version));
    // Nothing to show takes no room either.
    setVisible(m_version.has_value() && !(m_version->version.isEmpty() && m_version->build.isEmpty()));
}

void BuildVersionLine::changeEvent(QEvent *event) {
    MvTextLabel::changeEvent(event);
    // Runs after the base class has handled the event; the development text is not translated and
    // comes out the same.
    if (event->type() == QEvent::LanguageChange && m_version) setText(buildVersionText(*m_version));
}

void BuildVersionLine::restyle() { setStyle(MvText::caption(ZidurezPalette::of(this).textFaint)); }

} // namespace zidurez
