#pragma once
// The one yes/no question of the screens: a modal dialog built in core::DialogFrame with an icon,
// a title, a text, an optional warning line and two footer buttons, a plain "cancelButton" that
// answers no (as Escape and closing its window do) and a filled "confirmButton" that answers yes.
// Without a cancel label it is a notice with one button. It answers through core::askDialog:
//
//     const questionkit::Question question = questionkit::confirmDelete(name, text);
//     const bool yes = co_await questionkit::ask(this, question);
//
// A question with more in it (a typed phrase, a list of problems) is built as a QuestionDialog,
// filled through contentLayout() and awaited with core::askDialog. A notice nobody waits for is
// opened with open() and deletes itself when closed.
#include "core/ui/dialog_answer.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace questionkit {

struct Question
{
    QString objectName;
    QString title;
    QString text;
    QString notice; // an orange line with a warning icon under the text; none when empty
    QString cancelLabel = QStringLiteral("ยกเลิก"); // empty: no cancel button (a notice)
    QString confirmLabel;
    QString confirmVariant = QStringLiteral("danger"); // a button variant of the theme, or none
    // The icon before the title and its colour; by the confirming variant when not given (a red
    // warning, an orange one for "warning", a green tick for "success").
    QString icon;
    QColor iconColor;
    // The names of the text and the buttons where a page gives them its own ("dialogText",
    // "cancelButton" and "confirmButton" otherwise).
    QString textObjectName;
    QString cancelObjectName;
    QString confirmObjectName;
};

// The question before deleting a record: `title`, "Are you sure you want to delete "<name>"?",
// "Cancel" and a red "Delete".
Question deleteQuestion(const QString &objectName, const QString &title, const QString &name);
// A question titled `title` asking `text`, "ยกเลิก" beside a red `confirmLabel`.
Question confirmQuestion(
    const QString &objectName, const QString &title, const QString &text, const QString &confirmLabel);
// The Thai question before deleting: "ยืนยันการลบ", `text`, "ยกเลิก" and a red "ลบ".
Question confirmDelete(const QString &objectName, const QString &text);
// Shows `dialog` (over its parent's window) so that a press beside it closes it as a rejection,
// while the page under it stays out of reach; await it with core::askDialog afterwards. A dialog
// opened the usual way (QDialog::open) ignores presses beside it.
void openClosingOnTapBeside(QDialog *dialog);
// Opens the question over `parent`'s window (so a page rebuilt meanwhile leaves it answerable);
// true only for its confirming button.
QCoro::Task<bool> ask(QWidget *parent, Question question);

} // namespace questionkit

class QuestionDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionDialog)

public:
    // Yes; read only when the confirming button accepted the dialog.
    using Answer = bool;

    explicit QuestionDialog(const questionkit::Question &question, QWidget *parent = nullptr);

    std::optional<bool> answer() const { return true; }

    QPushButton *confirmButton() const { return m_confirm; }
    // Room between the text and the buttons for more content (a typed phrase, a list).
    QVBoxLayout *contentLayout() const { return m_content; }

private:
    QPushButton *m_confirm = nullptr;
    QVBoxLayout *m_content = nullptr;
};
