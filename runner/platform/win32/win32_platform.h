#pragma once
// Windows-only pieces behind host_platform.h that its test program checks one by one (no Qt).
#include "../host_platform.h"

namespace host_platform::win32 {

inline constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// UTF-16 to UTF-8 with invalid text refused: a null or invalid text gives an empty text.
std::string toUtf8(const wchar_t *text);
// UTF-8 to UTF-16; empty when the bytes are not valid UTF-8.
std::optional<std::wstring> toUtf16(const std::string &utf8);
// Splits a command line by the shell's rules and drops the program's name; each argument is
// converted by toUtf8 in its place. A line that cannot be split gives no arguments.
std::vector<std::string> splitCommandLine(const wchar_t *commandLine);

// A DWORD value under the current user's key; empty when missing or of another type.
std::optional<std::uint32_t> readUserDword(const wchar_t *subKey, const wchar_t *valueName);
// "AppsUseLightTheme" 0 asks for a dark title bar, any other value for a light one; an unread
// value changes nothing.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

} // namespace host_platform::win32
