// A pseudo-terminal has no modem-control lines, so the kernel refuses TIOCMGET and its siblings
// on one, and libserialport gives up opening it. Linked into the scale tests only: for a
// pseudo-terminal these requests succeed with every line low, as on a scale cable without them;
// every other request goes to the C library unchanged. The library's own code runs as it is.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdarg>

namespace {
bool isPseudoTerminal(int fd)
{
    struct stat st;
    // The Unix 98 pseudo-terminal slaves have the major numbers 136 to 143.
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}
} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    const bool modemLines = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    if (modemLines && isPseudoTerminal(fd)) {
        if (request == TIOCMGET)
            *static_cast<int *>(argument) = 0;
        return 0;
    }
    using Real = int (*)(int, unsigned long, ...);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}
