// Temporary PNG files for the printer: each is created new, never over an existing file.
#include "win32_platform.h"

#include <windows.h>

namespace host_platform {

std::optional<std::string> writeTemporaryPng(const std::uint8_t *bytes, std::size_t size)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    // Zero means failure, and a length above MAX_PATH means the folder did not fit the buffer.
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    // WriteFile takes a 32-bit count, so the cast below would cut a larger size.
    if (size > MAXDWORD)
        return std::nullopt;
    LARGE_INTEGER counter {};
    ::QueryPerformanceCounter(&counter);
    unsigned long long seed
        = (unsigned long long)counter.QuadPart ^ ((unsigned long long)::GetCurrentProcessId() << 32);
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The unsigned product wraps, giving a new seed for each attempt; the name uses its upper
        // 32 bits. Exclusive creation, not this number, guarantees a new file.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        wchar_t name[32] = {};
        ::wsprintfW(name, L"prt%08lX.png", (unsigned long)(seed >> 32));
        const std::wstring path = std::wstring(folder) + name;
        // CREATE_NEW fails on an existing name instead of replacing it; no sharing while written.
        HANDLE file
            = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Only a taken name leads to another attempt, up to 64; any other error ends the
            // search.
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return std::nullopt;
        }
        DWORD written = 0;
        const BOOL ok = size == 0 || ::WriteFile(file, bytes, DWORD(size), &written, nullptr);
        const BOOL closed = ::CloseHandle(file);
        // The handle is closed before this check because a file opened without sharing cannot be
        // deleted while it is open.
        if (!ok || !closed || written != DWORD(size)) {
            ::DeleteFileW(path.c_str());
            return std::nullopt;
        }
        std::string utf8 = win32::toUtf8(path.c_str());
        // The caller knows the file only by the returned path, so a file whose path cannot be
        // converted is removed.
        if (utf8.empty()) {
            ::DeleteFileW(path.c_str());
            return std::nullopt;
        }
        return utf8;
    }
    return std::nullopt;
}

bool removeFile(const std::string &utf8Path)
{
    const std::optional<std::wstring> path = win32::toUtf16(utf8Path);
    // Text that is not UTF-8 and an empty path both give false without a system call.
    return path && !path->empty() && ::DeleteFileW(path->c_str()) != 0;
}

} // namespace host_platform
