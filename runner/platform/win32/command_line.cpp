// The program's arguments from the process's UTF-16 command line, converted strictly to UTF-8.
#include "win32_platform.h"

#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

namespace host_platform {

namespace win32 {

std::string toUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    // The first pass measures (the count includes the final NUL), the second converts.
    const int needed = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string converted(std::size_t(needed), '\0');
    const int written
        = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, converted.data(), needed, nullptr, nullptr);
    if (written <= 0)
        return {};
    converted.resize(std::size_t(written - 1));
    return converted;
}

std::optional<std::wstring> toUtf16(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size = int(utf8.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring converted(std::size_t(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, converted.data(), needed) != needed)
        return std::nullopt;
    return converted;
}

std::vector<std::string> splitCommandLine(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    if (!commandLine)
        return arguments;
    int count = 0;
    wchar_t **split = ::CommandLineToArgvW(commandLine, &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(split[i]));
    ::LocalFree(split);
    return arguments;
}

} // namespace win32

std::vector<std::string> commandLineArguments(int, char **)
{
    return win32::splitCommandLine(::GetCommandLineW());
}

} // namespace host_platform
