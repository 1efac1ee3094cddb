#pragma once

#include <QPointer>
#include <QWidget>

namespace zengine {

class Engine;

// One view of an engine: the widget area in which the engine's application shows its content.
// View 0 is the implicit view (the content of the window the engine was started for); further
// views live in view windows.
class EngineView : public QWidget {
    Q_OBJECT

public:
    ~EngineView() override;

    qint64 viewId() const { return m_viewId; }
    Engine *engine() const;

    // Shows `content` filling the view; the view takes ownership and deletes the earlier content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The view that holds `widget`, or null.
    static EngineView *of(const QWidget *widget);

private:
    friend class Engine;
    EngineView(Engine *engine, qint64 viewId, QWidget *parent = nullptr);

    QPointer<Engine> m_engine;
    qint64 m_viewId = 0;
    QPointer<QWidget> m_content;
};

} // namespace zengine
