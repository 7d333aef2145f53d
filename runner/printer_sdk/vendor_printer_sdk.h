#pragma once
// The printer vendor's own library, "printer.sdk" beside the program, when it is installed. Its
// functions are bound by name; the call shapes are those the printer channel relies on.
#include "printer_sdk.h"

#include <QLibrary>

class VendorPrinterSdk final : public PrinterSdk
{
public:
    // The library from the program's folder; null when it is missing or lacks a function.
    static std::unique_ptr<VendorPrinterSdk> load();
    static QString libraryPath();

    Handle initPrinter(const char *model) override;
    void releasePrinter(Handle handle) override;
    int openPort(Handle handle, const char16_t *port) override;
    int closePort(Handle handle) override;
    int writeData(Handle handle, const unsigned char *bytes, int count) override;
    int listPrinters(char16_t *buffer, int size, int *needed) override;
    int printerInitialize(Handle handle) override;
    int feedLine(Handle handle, int lines) override;
    int setAlign(Handle handle, int alignment) override;
    int printText(Handle handle, const char *text, int emphasis, int size) override;
    int printTextS(Handle handle, const char *text) override;
    int cutPaper(Handle handle, int mode) override;
    int printImage(Handle handle, const char *pngPath, int mode) override;
    int searchEscNetDevice(int seconds, NetworkFound *found) override;

private:
    VendorPrinterSdk() = default;

    // On Windows wchar_t is 16 bits, laid out as char16_t.
    using InitPrinterFn = Handle (*)(const char *);
    using ReleasePrinterFn = int (*)(Handle);
    using OpenPortFn = int (*)(Handle, const char16_t *);
    using HandleFn = int (*)(Handle);
    using WriteDataFn = int (*)(Handle, const unsigned char *, int);
    using ListPrintersFn = int (*)(char16_t *, int, int *);
    using HandleIntFn = int (*)(Handle, int);
    using PrintTextFn = int (*)(Handle, const char *, int, int);
    using PrintTextSFn = int (*)(Handle, const char *);
    using PrintImageFn = int (*)(Handle, const char *, int);
    using SearchFn = int (*)(int, NetworkFound *);

    QLibrary m_library;
    InitPrinterFn m_initPrinter = nullptr;
    ReleasePrinterFn m_releasePrinter = nullptr;
    OpenPortFn m_openPort = nullptr;
    HandleFn m_closePort = nullptr;
    WriteDataFn m_writeData = nullptr;
    ListPrintersFn m_listPrinters = nullptr;
    HandleFn m_printerInitialize = nullptr;
    HandleIntFn m_feedLine = nullptr;
    HandleIntFn m_setAlign = nullptr;
    PrintTextFn m_printText = nullptr;
    PrintTextSFn m_printTextS = nullptr;
    HandleIntFn m_cutPaper = nullptr;
    PrintImageFn m_printImage = nullptr;
    SearchFn m_search = nullptr;
};
