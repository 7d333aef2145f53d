#pragma once
// Failure codes of our ESC/POS printer layer (0 is success), as the channel reports them.
namespace escpos {

enum Code : int {
    kOk = 0,
    kNoSuchHandle = -1, // the handle was never given out, or was released
    kBadPortText = -2, // not "NET,…", "USB,…" or a serial port's name
    kDeviceNotFound = -3, // no such USB device or serial port, or not a printer device
    kConnectFailed = -4, // refused, unreachable, timed out, or the device could not be opened
    kWriteFailed = -5, // the printer stopped taking bytes
    kPortNotOpen = -6, // a command on a handle without an open port
    kImageUnreadable = -7, // the PNG could not be read or is too large for one raster
};

} // namespace escpos
