#pragma once
// A printer SDK for the channel's tests: records every call (with the calling thread), answers
// with scripted codes, can hold PrintImage until released, and reads each PNG it is given.
#include "printer_sdk/printer_sdk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

class ScriptedPrinterSdk final : public PrinterSdk
{
public:
    struct Call
    {
        QString text; // "OpenPort 1 NET,10.0.0.5", "FeedLine 1 5", …
        std::thread::id thread;
    };

    // Scripted answers.
    Handle nextHandle = 1; // 0: InitPrinter fails
    int openPortCode = 0;
    int writeDataCode = 0;
    int printImageCode = 0;
    int printImageFailsFrom = 0; // from this PrintImage call on (counted from 1) the answer is -1
    int listCode = 0; // the second ListPrinters call
    QStringList usbPrinters;
    QStringList networkPrinters; // handed to the search's callback, from a thread of its own
    bool holdPrintImage = false;

    QList<Call> calls() const;
    QStringList callTexts() const;
    QList<QByteArray> printedImages() const; // the PNG bytes each PrintImage found in its file
    QList<QString> imagePaths() const;
    QByteArray writtenData() const;
    void clearCalls();
    // Lets held PrintImage calls go on; waits until one is being held first.
    void releasePrintImage();
    bool waitUntilPrintImageHeld(int timeoutMs);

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
    void record(const QString &text);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<Call> m_calls;
    QList<QByteArray> m_images;
    QList<QString> m_imagePaths;
    QByteArray m_written;
    int m_printImageCalls = 0;
    bool m_held = false;
    bool m_released = false;
};
