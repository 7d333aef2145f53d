/*
 * Keeps the bus in a function-local static, whose initialisation is thread-safe.
 */
#include "core/event_bus.h"

namespace core {

EventBus &globalEventBus()
{
    static EventBus bus;
    return bus;
}

} // namespace core
