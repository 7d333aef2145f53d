// The title bar follows the user's light or dark choice for applications.
#include "win32_platform.h"

#include <dwmapi.h>
#include <windows.h>

#ifndef WM_DWMCOLORIZATIONCOLORCHANGED
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#endif

namespace host_platform {

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
} // namespace

namespace win32 {

// The type filter makes a value that is not a DWORD fail like a missing one. Both give nothing
// instead of 0, which darkTitleBarFor would take as a choice of dark.
std::optional<std::uint32_t> readUserDword(const wchar_t *subKey, const wchar_t *valueName)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status
        = ::RegGetValueW(HKEY_CURRENT_USER, subKey, valueName, RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return std::uint32_t(value);
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace win32

std::optional<bool> prefersDarkTitleBar()
{
    return win32::darkTitleBarFor(win32::readUserDword(win32::kPersonalizeKey, win32::kLightThemeValue));
}

bool applyTitleBarTheme(void *nativeWindow)
{
    const std::optional<bool> dark = prefersDarkTitleBar();
    if (!dark || !nativeWindow)
        return false;
    // The attribute is read through a pointer as a four-byte BOOL, so a one-byte bool would not
    // match the size passed.
    const BOOL enabled = *dark ? TRUE : FALSE;
    // A system that does not know the attribute returns a failure code, which becomes false here.
    return SUCCEEDED(::DwmSetWindowAttribute(
        static_cast<HWND>(nativeWindow), kImmersiveDarkModeAttribute, &enabled, sizeof(enabled)));
}

bool isColorizationChange(unsigned int message)
{
    // HostWindow::nativeEvent asks this for each generic Windows message and applies the theme
    // again when it is true.
    return message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace host_platform
