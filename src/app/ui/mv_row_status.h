#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class MvPressable;

struct MvRowStatusAction {
    QString label;
    std::function<void()> onPressed;
};

// The status slot at the end of an editable row: a spinner once a save has run for `delay`, or a
// message icon whose tap opens the message and the row's actions in a dialog.
class MvRowStatus : public QWidget {
    Q_OBJECT
public:
    enum class Face { idle, busy, message };

    explicit MvRowStatus(QWidget* parent = nullptr);
    ~MvRowStatus() override;

    void setBusy(bool busy);
    void setMessage(std::optional<QString> message);
    void setTitle(std::optional<QString> title);
    void setTone(MvTone tone);
    void setActions(QList<MvRowStatusAction> actions);
    void setDelay(Duration delay) { m_delay = delay; }
    void setBusyLabel(std::optional<QString> label);

    bool isBusy() const { return m_busy; }
    bool isArmed() const { return m_armed; }
    Face face() const;
    std::optional<QString> message() const { return m_message; }
    std::optional<QString> title() const { return m_title; }
    MvTone tone() const { return m_tone; }
    const QList<MvRowStatusAction>& actions() const { return m_actions; }
    // The icon of the tone: error for danger, warning for warning, notice otherwise.
    static MvGlyph iconFor(MvTone tone);

    QSize sizeHint() const override { return size(); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arm();
    void refresh();
    // Zooms the slot with the interface scale where it stands.
    void fitScale();
    void openDetail();

    class BusyFace;
    bool m_busy = false;
    bool m_armed = false;
    std::optional<QString> m_message;
    std::optional<QString> m_title;
    MvTone m_tone = MvTone::warning;
    QList<MvRowStatusAction> m_actions;
    Duration m_delay = std::chrono::milliseconds(300);
    std::optional<QString> m_busyLabel;
    std::unique_ptr<TimerHandle> m_armTimer;

    MvPressable* m_messageFace = nullptr;
    QWidget* m_busyFace = nullptr;
    QWidget* m_idleFace = nullptr;
    MvValueAnim m_messageOpacity;
    MvValueAnim m_busyOpacity;
};

} // namespace zidurez
