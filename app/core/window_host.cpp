/*
 * Keeps one process-wide pointer to the installed facility, null until install() sets it.
 */
#include "core/window_host.h"

namespace core {

namespace {
WindowHost *g_host = nullptr;
} // namespace

WindowHost *WindowHost::installed()
{
    return g_host;
}

void WindowHost::install(WindowHost *host)
{
    g_host = host;
}

} // namespace core
