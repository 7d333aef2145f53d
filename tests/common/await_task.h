#pragma once
// Test-side finishing of a coroutine: runs the task to its end while events are processed and
// hands back its value, or the text of the failure it ended with.
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "wait_for.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace awaittest {

template <typename T> struct Finished
{
    bool done = false;
    std::optional<T> value;
    std::optional<QString> failure; // the AppError's message, else what()
};

template <> struct Finished<void>
{
    bool done = false;
    std::optional<QString> failure;
};

namespace detail {
template <typename T> QCoro::Task<void> drive(QCoro::Task<T> inner, std::shared_ptr<Finished<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(inner);
        else
            out->value = co_await std::move(inner);
    } catch (const AppError &error) {
        out->failure = error.message();
    } catch (const std::exception &error) {
        out->failure = QString::fromUtf8(error.what());
    }
    out->done = true;
}
} // namespace detail

template <typename T> Finished<T> finish(QCoro::Task<T> task, int limitMs = testsupport::kWaitLimitMs)
{
    auto out = std::make_shared<Finished<T>>();
    core::runDetached(detail::drive(std::move(task), out), QStringLiteral("test"));
    testsupport::waitFor([&] { return out->done; }, limitMs);
    return *out;
}

} // namespace awaittest
