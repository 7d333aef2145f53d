/*
 * Opens a dialog and waits for its end, and refuses a user's attempts to close a dialog that is
 * busy.
 */
#include "core/ui/dialog_answer.h"

#include <QCloseEvent>

namespace core {

AnswerDialog::AnswerDialog(QWidget *parent)
    : QDialog(parent)
{
}

namespace detail {

QCoro::Task<bool> acceptedEnd(QPointer<QDialog> dialog)
{
    if (!dialog)
        co_return false;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!dialog->isVisible())
        dialog->open();
    const std::optional<int> code = co_await dialogEnd(dialog.data());
    // The dialog may have been destroyed during the wait, so the guarded pointer is tested before
    // the code counts.
    co_return dialog &&code == QDialog::Accepted;
}

} // namespace detail

void AnswerDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void AnswerDialog::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace core
