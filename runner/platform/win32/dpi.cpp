// The main window's first placement at the DPI of the monitor it opens on.
#include "../host_platform.h"

#include <windows.h>

namespace host_platform {

namespace {

// GetDpiForMonitor lives in Shcore.dll (Windows 8.1 and later); loaded by name so an older system
// falls back to the desktop's DPI.
std::optional<unsigned int> effectiveMonitorDpi(HMONITOR monitor)
{
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    HMODULE shcore = ::LoadLibraryW(L"Shcore.dll");
    if (!shcore)
        return std::nullopt;
    std::optional<unsigned int> dpi;
    if (auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void *>(::GetProcAddress(shcore, "GetDpiForMonitor")))) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0)
            dpi = x;
    }
    ::FreeLibrary(shcore);
    return dpi;
}

} // namespace

std::optional<unsigned int> monitorDpiAt(int x, int y)
{
    const POINT origin { x, y };
    if (HMONITOR monitor = ::MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST)) {
        if (const std::optional<unsigned int> dpi = effectiveMonitorDpi(monitor))
            return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return std::nullopt;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? std::optional<unsigned int>(unsigned(dpi)) : std::nullopt;
}

bool placeWindow(void *nativeWindow, const WindowRect &logical)
{
    if (!nativeWindow)
        return false;
    const WindowRect scaled = scaleToDpi(logical, monitorDpiAt(logical.x, logical.y).value_or(96));
    return ::SetWindowPos(static_cast<HWND>(nativeWindow), nullptr, scaled.x, scaled.y, scaled.width, scaled.height,
               SWP_NOZORDER | SWP_NOACTIVATE)
        != 0;
}

} // namespace host_platform
