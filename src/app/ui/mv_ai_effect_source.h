#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zidurez {

// What an AI agent's change looks like on screen. The order matters: effect lengths and looks are
// read by position.
enum class AiEffectKind { appear, move, note, subtaskProgress };

// "appear", "move", "note" or "subtaskProgress".
QString aiEffectKindName(AiEffectKind kind);
std::optional<AiEffectKind> aiEffectKindNamed(QStringView name);

// Where widgets take the one-shot marks of changes an AI agent made, by text key; the AI effect
// registry is the one source of the application.
class MvAiEffectSource {
public:
    virtual ~MvAiEffectSource() = default;
    // True when nothing waits to be played: lets long lists skip the lookup.
    virtual bool isEmpty() const { return false; }
    // Consumes the pending mark of `key`; none when there is none or it went stale.
    virtual std::optional<AiEffectKind> take(const QString& key) = 0;
};

} // namespace zidurez
