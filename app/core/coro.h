#pragma once
// Coroutine helpers. A detached task never lets an exception escape: it logs it instead.
// Inside a coroutine owned by a widget or holder, take a guard before the first co_await:
//     auto alive = core::aliveGuard(this);
//     co_await something;
//     if (!alive) co_return;   // the screen closed meanwhile
#include "core/console_log.h"

#include <QCoroTask>
#include <QPointer>
#include <exception>

namespace core {

template <typename T> QPointer<T> aliveGuard(T *object)
{
    return QPointer<T>(object);
}

namespace detail {
template <typename T> QCoro::Task<void> guardedRun(QCoro::Task<T> inner, QString owner)
{
    try {
        co_await std::move(inner);
    } catch (const std::exception &e) {
        Logger(owner).failure(QString::fromUtf8(e.what()));
    } catch (...) {
        Logger(owner).failure(QStringLiteral("unknown failure in a background task"));
    }
}
} // namespace detail

// Runs a task to completion without a caller awaiting it; failures become a console line.
// Dropping a QCoro task does not cancel it: the frame frees itself when the coroutine ends.
template <typename T> void runDetached(QCoro::Task<T> task, QString owner)
{
    detail::guardedRun(std::move(task), std::move(owner));
}

} // namespace core
