#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_tokens.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zidurez {

// The caller's text state, shared with a field and never deleted by it.
class MvTextController : public QObject {
    Q_OBJECT
public:
    explicit MvTextController(const QString& text = {}, QObject* parent = nullptr)
        : QObject(parent), m_text(text) {}
    QString text() const { return m_text; }
    void setText(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        emit changed();
    }

signals:
    void changed();

private:
    QString m_text;
};

enum class MvInputAction { none, done, next, go, send, newline };
enum class MvCapitalization { none, words, sentences, characters };

struct MvTextFieldOptions {
    QPointer<MvTextController> controller;
    std::optional<QString> label;
    std::optional<QString> hint;
    std::optional<QString> helpText;
    std::optional<QString> error;
    std::optional<MvGlyph> prefixIcon;
    QWidget* prefix = nullptr; // owned by the field
    QWidget* suffix = nullptr; // owned by the field
    bool obscure = false;
    bool enabled = true;
    bool autofocus = false;
    std::optional<int> minLines;
    std::optional<int> maxLines = 1; // none: unlimited
    std::optional<Qt::InputMethodHints> keyboardType;
    MvInputAction inputAction = MvInputAction::none;
    QList<std::function<QString(const QString&)>> inputFormatters;
    std::function<void(const QString&)> onChanged;
    std::function<void(const QString&)> onSubmitted;
    std::function<void()> onEditingComplete;
    QStringList autofillHints;
    std::optional<QString> initialValue;
    bool bare = false;
    std::optional<MvTextStyle> style;
    std::function<void()> onTapOutside;
    // The single-line box's height at 100 %, for a field denser than the kit's (zoomed with the
    // interface like the kit's own); the kit's field height when none.
    std::optional<double> boxHeight;
    MvCapitalization capitalization = MvCapitalization::none;
};

// The kit's text input: an optional label above, a rounded box with prefix and suffix around the
// editable text, and an optional help or error line below; or, bare, the editable text alone.
class MvTextField : public QWidget {
    Q_OBJECT
public:
    explicit MvTextField(MvTextFieldOptions options = {}, QWidget* parent = nullptr);
    ~MvTextField() override;

    QString text() const;
    void setText(const QString& text);
    void setError(std::optional<QString> error);
    void setHelpText(std::optional<QString> help);
    void setLabel(std::optional<QString> label);
    void setHint(std::optional<QString> hint);
    void setFieldEnabled(bool enabled);
    // A later initial value does not replace the text once the field owns it.
    void setInitialValue(std::optional<QString> value);

    bool isMultiLine() const { return m_multiLine; }
    bool isBare() const { return m_options.bare; }
    bool isFieldEnabled() const { return m_options.enabled; }
    bool hasFieldFocus() const;
    bool isHovered() const { return m_hovered; }
    // The editing widget: a QLineEdit when single-line, a QPlainTextEdit otherwise.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_plain; }
    QWidget* box() const;
    QLabel* messageLabel() const { return m_message; }
    QLabel* labelWidget() const { return m_label; }
    MvTextController* controllerInUse() const;

    // The colours the box shows now (targets; the box animates towards them).
    QColor borderColor() const;
    QColor glowColor() const; // transparent when unfocused
    QColor fillColor() const;
    QColor prefixColor() const;
    Qt::InputMethodHints effectiveKeyboard() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Box;
    class PrefixIcon;
    void build();
    void applyStyle();
    void refreshMessage();
    void editorTextChanged();
    void controllerChanged();
    void focusChangedInEditor();
    void updateMultiLineHeight();
    int boxHeight() const;

    MvTextFieldOptions m_options;
    MvInk m_textInk = MvInk::none; // the palette role of the style's colour
    bool m_multiLine = false;
    bool m_hovered = false;
    bool m_syncing = false;
    QString m_lastText;
    MvTextController* m_ownController = nullptr;
    QLabel* m_label = nullptr;
    Box* m_box = nullptr;
    PrefixIcon* m_prefixIcon = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QLabel* m_message = nullptr;
    bool m_filterInstalled = false;
    quint64 m_lastOutsideTimestamp = 0;
};

} // namespace zidurez
