#pragma once
// Awaiting a dialog's end: `co_await core::dialogEnd(dialog)` resumes once the dialog finishes,
// with its result code, or once it is destroyed without finishing (its parent closed, the screen
// went away), with none. A plain wait on the dialog's finished signal would never resume in the
// second case and keep the waiting coroutine's frame alive for good. The waiter resumes from the
// event loop, never from inside the dialog's own signal or destructor, so it may delete the dialog.
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>

namespace core {

class DialogEnd final
{
public:
    explicit DialogEnd(QDialog *dialog);
    DialogEnd(const DialogEnd &) = delete;
    DialogEnd &operator=(const DialogEnd &) = delete;
    // Moved only before the wait starts (co_await takes the awaiter into the waiting frame).
    DialogEnd(DialogEnd &&) = default;
    DialogEnd &operator=(DialogEnd &&) = delete;
    ~DialogEnd();

    // A dialog that is already gone ends the wait at once.
    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting);
    std::optional<int> await_resume() const noexcept { return m_result; }

private:
    void end(std::optional<int> result);

    QPointer<QDialog> m_dialog;
    // The connections' context, gone with this awaiter.
    std::unique_ptr<QObject> m_watch;
    // Cleared when this awaiter goes, so a resumption still queued then is dropped.
    std::shared_ptr<bool> m_live = std::make_shared<bool>(true);
    std::coroutine_handle<> m_waiting;
    std::optional<int> m_result;
    bool m_ended = false;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

// What to co_await on a dialog that has been opened (or is about to be).
inline DialogEnd dialogEnd(QDialog *dialog)
{
    return DialogEnd(dialog);
}

} // namespace core
