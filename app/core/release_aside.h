#pragma once
// Lets the last reference to a large value (a replaced page of records, a dropped answer) go on
// a worker of Qt's thread pool, so the many small frees of its records do not hold up the event
// loop. Small lists are freed at once.
#include <memory>
#include <utility>

namespace core {

namespace detail {
void releaseOnWorker(std::shared_ptr<const void> held);
} // namespace detail

template <typename T> void releaseAside(T value)
{
    if constexpr (requires { value.size(); }) {
        if (value.size() < 1000)
            return;
    }
    detail::releaseOnWorker(std::make_shared<const T>(std::move(value)));
}

} // namespace core
