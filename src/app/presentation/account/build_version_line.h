#pragma once

// The line at the end of the account menu that names the running version and build.

#include "app/platform/mac_updater.h"

#include "app/ui/mv_text_label.h"

#include <optional>

namespace zidurez {

// "Version 1.4.0 (57)"; a development build "Dev 57 (1.4.0)" in both languages.
QString buildVersionText(const BuildVersion &version);

class BuildVersionLine : public MvTextLabel {
    Q_OBJECT
public:
    // `version` none: the running application's own (taken once).
    explicit BuildVersionLine(std::optional<BuildVersion> version = std::nullopt, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    std::optional<BuildVersion> m_version;
};

} // namespace zidurez
