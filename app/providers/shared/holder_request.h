#pragma once
// A holder's request to its service, awaited the way the application-wide holders await their
// changes: the answer, or none when the holder went while the request ran; a failure first tells
// the holder's listeners (so a page that showed its work redraws), then goes on to the caller.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <exception>
#include <optional>

namespace holder {

template <typename T> QCoro::Task<std::optional<T>> answerOf(core::ChangeNotifier *holder, QCoro::Task<T> request)
{
    const QPointer<core::ChangeNotifier> alive(holder);
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    if (failure) {
        holder->notifyListeners();
        std::rethrow_exception(failure);
    }
    co_return answer;
}

} // namespace holder
