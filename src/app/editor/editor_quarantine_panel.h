#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace zidurez {

class EditorSession;
class MvButton;
class MvTextLabel;

// The card the content editors show above a private draft brought back from the editor quarantine:
// a title, a hint, the recovered text as source (selectable, scrolling inside at most 160 px) and
// two buttons: "Copy draft" puts the text on the clipboard; "Discard draft" asks first, then
// deletes the copy through the session and runs `onDiscarded` when that worked and the panel is
// still shown.
class EditorQuarantinePanel : public QWidget {
    Q_OBJECT

public:
    // At 100 %; the panel's lengths follow the interface scale.
    static constexpr int kTextMaxHeight = 160;

    EditorQuarantinePanel(EditorSession* session, std::function<void()> onDiscarded,
                          QWidget* parent = nullptr);
    ~EditorQuarantinePanel() override;

    QSize sizeHint() const override;
    EditorSession* session() const { return m_session; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshText();
    void restyle();
    void copyDraft();
    void discardDraft();

    QPointer<EditorSession> m_session;
    std::function<void()> m_onDiscarded;
    MvTextLabel* m_title = nullptr;
    MvTextLabel* m_hint = nullptr;
    QPlainTextEdit* m_text = nullptr;
    MvButton* m_copy = nullptr;
    MvButton* m_discard = nullptr;
};

} // namespace zidurez
