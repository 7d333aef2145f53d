// The POSIX counterparts of the Windows host code: the terminal's streams are already the
// process's, there is no COM, the window manager draws and scales the title bar and the window,
// and arguments are already bytes, which must be UTF-8.
#include "../host_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host_platform {

void attachConsole() { }

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::size_t size = std::strlen(argv[i]);
        arguments.emplace_back(isValidUtf8(argv[i], size) ? std::string(argv[i], size) : std::string());
    }
    return arguments;
}

std::optional<bool> prefersDarkTitleBar()
{
    return std::nullopt;
}

bool applyTitleBarTheme(void *)
{
    return false;
}

bool isColorizationChange(unsigned int)
{
    return false;
}

std::optional<unsigned int> monitorDpiAt(int, int)
{
    return std::nullopt;
}

bool placeWindow(void *, const WindowRect &)
{
    return false;
}

std::optional<std::string> writeTemporaryPng(const std::uint8_t *bytes, std::size_t size)
{
    const char *folder = std::getenv("TMPDIR");
    std::string path = (folder && *folder) ? folder : "/tmp";
    path += "/prtXXXXXX.png";
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600, so no other file is ever reused.
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0)
        return std::nullopt;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    if (written != size || !closed) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

bool removeFile(const std::string &utf8Path)
{
    return ::unlink(utf8Path.c_str()) == 0;
}

} // namespace host_platform
