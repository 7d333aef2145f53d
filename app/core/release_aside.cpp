/*
 * Moves the held reference into a global thread pool task, which drops it.
 */
#include "core/release_aside.h"

#include <QThreadPool>

namespace core::detail {

void releaseOnWorker(std::shared_ptr<const void> held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace core::detail
