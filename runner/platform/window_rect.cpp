// Scaling of the main window's logical rectangle to a monitor's DPI (no Qt).
#include "host_platform.h"

namespace host_platform {

WindowRect scaleToDpi(const WindowRect &logical, unsigned int dpi)
{
    const double factor = double(dpi) / 96.0;
    return WindowRect { int(logical.x * factor), int(logical.y * factor), int(logical.width * factor),
        int(logical.height * factor) };
}

} // namespace host_platform
