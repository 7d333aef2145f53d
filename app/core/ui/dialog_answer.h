#pragma once
// How a dialog hands its answer to whoever opened it, without either outliving the other.
//
//     const std::optional<QDate> day = co_await core::askDialog(new BirthDateDialog(start, this));
//
// - The caller owns the dialog: askDialog opens it, waits for its end, copies the answer out while
//   the dialog still exists and only then deletes it. The dialog never deletes itself on close
//   (askDialog clears Qt::WA_DeleteOnClose), so nothing reads a dialog that is gone; after the
//   co_await the caller holds a value and no pointer into the dialog.
// - A dialog that answers derives from AnswerDialog and declares `using Answer = T;` and
//   `std::optional<Answer> answer() const`, read only when the dialog was accepted. A cancel, a
//   reject or a dialog destroyed meanwhile (its parent closed) answers none. A plain QDialog
//   built in place answers through a reading function instead (the second askDialog).
// - While a dialog saves (setBusy(true)), Escape, the title bar's close button and reject() are
//   refused, so a write the server may already have applied is always seen through to its answer
//   and reported; a dialog destroyed anyway (its whole window went) must not touch itself after
//   its await, as every widget coroutine (QPointer guard).
// Dialogs that only confirm (no answer) may await core::dialogEnd directly and read its code.
#include "core/ui/dialog_end.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QCloseEvent;

namespace core {

class AnswerDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnswerDialog)

public:
    explicit AnswerDialog(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }

    // Refused while busy (Escape and the close button end here too).
    void reject() override;

protected:
    void setBusy(bool busy) { m_busy = busy; }
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_busy = false;
};

namespace detail {
// Opens `dialog` (unless it is shown already), no longer deleted on close, and waits for its end:
// true when it was accepted and still exists.
QCoro::Task<bool> acceptedEnd(QPointer<QDialog> dialog);
} // namespace detail

// Opens `dialog`, waits for its end and completes with its answer, or none when it was not
// accepted or went away; the dialog is deleted after its answer was read.
template <typename Dialog> QCoro::Task<std::optional<typename Dialog::Answer>> askDialog(Dialog *dialog)
{
    const QPointer<Dialog> held(dialog);
    std::optional<typename Dialog::Answer> answer;
    const bool accepted = co_await detail::acceptedEnd(held.data());
    if (accepted && held)
        answer = held->answer();
    if (held)
        held->deleteLater();
    co_return answer;
}

// The same for a dialog built in place (a plain QDialog with a field or two): `read` takes the
// answer from its widgets once it is accepted, while they still exist. Name `read` before the
// co_await (a lambda written inside a co_await trips GCC 12).
template <typename T> QCoro::Task<std::optional<T>> askDialog(QDialog *dialog, std::function<std::optional<T>()> read)
{
    const QPointer<QDialog> held(dialog);
    std::optional<T> answer;
    const bool accepted = co_await detail::acceptedEnd(held);
    if (accepted && held)
        answer = read();
    if (held)
        held->deleteLater();
    co_return answer;
}

} // namespace core
