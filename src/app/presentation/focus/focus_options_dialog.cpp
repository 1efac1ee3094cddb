/*
 * Builds the modal picker out of a search field, a scrolling list of check boxes and two buttons.
 * The list holds no selection of its own: it reads one through the access callbacks at every
 * refill, and a ticked box writes a whole new set back at once. Typing runs from the field to the
 * list, which filters the options again and recreates its boxes. The selection is therefore
 * already written when the dialog closes, and its result is dropped.
 */
#include "app/presentation/focus/focus_options_dialog.h"

#include <QScrollArea>

#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace zidurez {

namespace {

// The struct name is the translation context of these strings, so renaming it detaches them from
// their translations.
struct FocusOptionsTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusOptionsTexts)
};

// The list of check boxes, refilled on every change of the query or the selection.
class OptionList : public QWidget {
public:
    OptionList(QList<FocusOption> options, FocusOptionsAccess access, QWidget *parent)
        : QWidget(parent), m_options(std::move(options)), m_access(std::move(access)) {
        // The layout has to be installed before refill(), which reaches it through layout().
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        refill();
    }
    void setQuery(const QString &query) {
        m_query = query;
        refill();
    }
    void refill() {
        // takeAt() hands over the layout item but not its widget, so both are disposed of here.
        // The trailing stretch is an item without a widget.
        while (QLayoutItem *item = layout()->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const QSet<QString> selected = m_access.selected ? m_access.selected() : QSet<QString>{};
        for (const FocusOption &option : focusMatchingOptions(m_options, m_query)) {
            auto *box = new MvCheckbox(selected.contains(option.id), this);
            box->setObjectName(QStringLiteral("focus-option-") + option.id);
            box->setText(option.secondLine.isEmpty() ? option.label : option.label + QStringLiteral("\n") + option.secondLine);
            // Copies for the closure, which outlives the loop variable and the temporary list it
            // refers to.
            const QString id = option.id;
            const FocusOptionsAccess access = m_access;
            box->setOnChanged([access, id](bool on) {
                if (!access.selected || !access.setSelected) return;
                // The set is read again at the toggle, so choices hidden by the query survive:
                // with {a, b} selected and only b listed, unticking b writes {a}.
                QSet<QString> ids = access.selected();
                if (on) {
                    ids.insert(id);
                } else {
                    ids.remove(id);
                }
                access.setSelected(ids);
            });
            layout()->addWidget(box);
        }
        // The stretch takes the spare height, which keeps a few matches at the top.
        static_cast<QVBoxLayout *>(layout())->addStretch(1);
    }

private:
    QList<FocusOption> m_options;
    FocusOptionsAccess m_access;
    QString m_query;
};

} // namespace

QList<FocusOption> focusMatchingOptions(const QList<FocusOption> &options, const QString &query) {
    const QString needle = query.toLower();
    QList<FocusOption> out;
    for (const FocusOption &option : options) {
        // An empty query is contained in every text, so it keeps all options in their order. The
        // query is not trimmed.
        if ((option.label + QStringLiteral(" ") + option.secondLine).toLower().contains(needle)) out << option;
    }
    return out;
}

QCoro::Task<> showFocusOptions(QPointer<QWidget> context, bool people, QList<FocusOption> options,
                               FocusOptionsAccess access) {
    if (!context) co_return;
    MvDialogRoute::Builder builder = [people, options, access](MvDialogRoute &route) -> QWidget * {
        const QString search = people ? FocusOptionsTexts::tr("Search name or email") : FocusOptionsTexts::tr("Search tag");
        auto *dialog = new MvDialog(people ? FocusOptionsTexts::tr("People") : FocusOptionsTexts::tr("Tags"));
        dialog->setObjectName(QStringLiteral("focus-options-dialog"));
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        auto *body = new QWidget();
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(body);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(360, 350);
        auto *list = new OptionList(options, access, scroll);
        list->setObjectName(QStringLiteral("focus-options-list"));
        scroll->setWidget(list);
        MvTextFieldOptions fieldOptions;
        fieldOptions.label = search;
        // The list and the field both sit under `body`, hence the plain pointer.
        fieldOptions.onChanged = [list](const QString &text) { list->setQuery(text); };
        auto *field = new MvTextField(fieldOptions, body);
        field->setObjectName(QStringLiteral("focus-options-search"));
        layout->addWidget(field);
        layout->addWidget(scroll);
        dialog->setBody(body);
        auto *clear = new MvButton(FocusOptionsTexts::tr("Clear"));
        clear->setObjectName(QStringLiteral("focus-options-clear"));
        clear->setVariant(MvButtonVariant::ghost);
        // Clear empties the whole selection, including options the query hides, and refills so the
        // boxes show it. The query stays.
        clear->setOnPressed([access, list] {
            if (access.setSelected) access.setSelected({});
            list->refill();
        });
        auto *done = new MvButton(FocusOptionsTexts::tr("Done"));
        done->setObjectName(QStringLiteral("focus-options-done"));
        done->setVariant(MvButtonVariant::primary);
        QPointer<MvDialogRoute> guard(&route);
        done->setOnPressed([guard] {
            if (guard) guard->pop(QVariant(true));
        });
        dialog->setActions({clear, done});
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showMvDialog<bool>(context, builder);
    co_await std::move(shown);
}

} // namespace zidurez
