#pragma once
// Heavy pure work (decoding a large answer into records, encoding records into a workbook or a
// PDF) run in Qt's thread pool while the event loop goes on. The work must touch nothing the UI
// thread may change meanwhile: give it copies (Qt's containers share their data, so a copy costs
// little) or move what it needs into it. Usage inside a coroutine, in named locals:
//     QFuture<core::Aside<Rows>> reading = core::runAside([data = std::move(data)] { return rowsOf(data); });
//     core::Aside<Rows> read = co_await reading;
//     Rows rows = read.take(); // rethrows what the work threw
// The callable is destroyed on the worker, so what it captured by value is freed there too.
#include "core/release_aside.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// What a piece of work gave: its value, or what it threw.
template <typename T> class Aside final
{
public:
    void set(T value) { m_value.emplace(std::move(value)); }
    void fail(std::exception_ptr failure) { m_failure = std::move(failure); }
    // The value; rethrows the work's failure.
    T take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template <> class Aside<void> final
{
public:
    void fail(std::exception_ptr failure) { m_failure = std::move(failure); }
    void take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
};

template <typename Work> auto runAside(Work work) -> QFuture<Aside<std::invoke_result_t<Work &>>>
{
    using Value = std::invoke_result_t<Work &>;
    return QtConcurrent::run([work = std::move(work)]() mutable {
        Aside<Value> result;
        try {
            if constexpr (std::is_void_v<Value>)
                work();
            else
                result.set(work());
        } catch (...) {
            result.fail(std::current_exception());
        }
        return result;
    });
}

} // namespace core
