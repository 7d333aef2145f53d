// The host's console: a GUI program has none of its own, so it borrows its parent's, or opens one
// while a debugger watches.
#include "../host_platform.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace host_platform {

namespace {

void reopenOnConsole(FILE *stream, int descriptor)
{
    if (!std::freopen("CONOUT$", "w", stream))
        _dup2(_fileno(stream), descriptor);
}

} // namespace

void attachConsole()
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || !::IsDebuggerPresent())
        return;
    if (!::AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

} // namespace host_platform
