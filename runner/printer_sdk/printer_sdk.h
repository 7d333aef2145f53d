#pragma once
// The receipt printer's driver library as the printer channel calls it: a handle per printer, a
// port opened on the handle, then commands. The calls mirror the vendor's SDK so that its library
// or our own ESC/POS layer can stand behind them. Results: 0 is success, anything else a failure
// code. Calls on different handles may come from different threads at once.
#include <cstdint>
#include <functional>
#include <memory>

class PrinterSdk
{
public:
    using Handle = std::int64_t; // 0: none
    // Called once per printer found by a network search, with its address as a NUL-ended text.
    using NetworkFound = std::function<void(unsigned char *)>;

    virtual ~PrinterSdk() = default;

    virtual Handle initPrinter(const char *model) = 0;
    virtual void releasePrinter(Handle handle) = 0;
    // The port text: "NET,host[:port]", "USB," or "USB,<device>", or a serial port's name.
    virtual int openPort(Handle handle, const char16_t *port) = 0;
    virtual int closePort(Handle handle) = 0;
    virtual int writeData(Handle handle, const unsigned char *bytes, int count) = 0;
    // USB printers as NUL-ended texts followed by an empty text. With no buffer and size 0, stores
    // the size needed in `needed`; with a buffer of that size, fills it and gives 0.
    virtual int listPrinters(char16_t *buffer, int size, int *needed) = 0;
    virtual int printerInitialize(Handle handle) = 0;
    virtual int feedLine(Handle handle, int lines) = 0;
    virtual int setAlign(Handle handle, int alignment) = 0; // 0 left, 1 centred, 2 right
    virtual int printText(Handle handle, const char *text, int emphasis, int size) = 0;
    virtual int printTextS(Handle handle, const char *text) = 0;
    virtual int cutPaper(Handle handle, int mode) = 0; // 0 full, 1 partial
    // Prints a PNG file, given by its UTF-8 path, as a raster image.
    virtual int printImage(Handle handle, const char *pngPath, int mode) = 0;
    // Searches the network and calls `found` for each printer; returns when the search is over.
    // `seconds` bounds how long the search lasts.
    virtual int searchEscNetDevice(int seconds, NetworkFound *found) = 0;

    // The vendor's library when it is installed (Windows), otherwise our own ESC/POS layer.
    static std::unique_ptr<PrinterSdk> create();
};
