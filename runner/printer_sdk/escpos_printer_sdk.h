#pragma once
// Our own printer layer in place of the vendor's closed SDK: ESC/POS over the network, a USB
// printer device or a serial port. Each handle has its own lock, so one handle's commands never
// interleave even when callers on several threads share it.
#include "printer_sdk.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

class PrinterPort;

class EscPosPrinterSdk final : public PrinterSdk
{
public:
    static constexpr int kConnectTimeoutMs = 3000;

    EscPosPrinterSdk();
    ~EscPosPrinterSdk() override;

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
    struct Printer
    {
        std::mutex lock;
        std::unique_ptr<PrinterPort> port;
    };

    std::shared_ptr<Printer> printer(Handle handle) const;
    int send(Handle handle, const QByteArray &bytes);

    mutable std::mutex m_lock;
    std::map<Handle, std::shared_ptr<Printer>> m_printers;
    Handle m_nextHandle = 1;
};
