/*
 * Forwards the PrinterSdk calls to a vendor library loaded at run time. load opens the library and
 * resolves its functions into the object's pointers, and gives the object out only when none is
 * missing. The forwarding methods therefore call their pointers without a null check. Arguments
 * and result codes pass through unchanged, so their meaning is up to the library. The object also
 * holds the QLibrary the pointers lead into, which must stay loaded as long as they are used.
 */
#include "vendor_printer_sdk.h"

#include <QCoreApplication>

namespace {

// Fn is deduced from the target pointer, so the cast follows the type declared in the class.
// Nothing checks that type against the library: a wrong declaration there still binds and goes
// wrong only when called.
template <typename Fn> bool bindFunction(QLibrary &library, const char *name, Fn *target)
{
    *target = reinterpret_cast<Fn>(library.resolve(name));
    return *target != nullptr;
}

} // namespace

QString VendorPrinterSdk::libraryPath()
{
    // Needs the QCoreApplication object to exist, since the program's folder is taken from it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/printer.sdk");
}

std::unique_ptr<VendorPrinterSdk> VendorPrinterSdk::load()
{
    // The constructor is private, so std::make_unique cannot reach it and new is used here.
    std::unique_ptr<VendorPrinterSdk> sdk(new VendorPrinterSdk);
    QLibrary &library = sdk->m_library;
    library.setFileName(libraryPath());
    if (!library.load())
        return nullptr;
    // The chain stops at the first name not found and leaves the later pointers null. A function
    // added to the class must be added here too, or its pointer stays null in an object that load
    // gives out.
    const bool complete = bindFunction(library, "InitPrinter", &sdk->m_initPrinter)
        && bindFunction(library, "ReleasePrinter", &sdk->m_releasePrinter)
        && bindFunction(library, "OpenPort", &sdk->m_openPort) && bindFunction(library, "ClosePort", &sdk->m_closePort)
        && bindFunction(library, "WriteData", &sdk->m_writeData)
        && bindFunction(library, "ListPrinters", &sdk->m_listPrinters)
        && bindFunction(library, "PrinterInitialize", &sdk->m_printerInitialize)
        && bindFunction(library, "FeedLine", &sdk->m_feedLine) && bindFunction(library, "SetAlign", &sdk->m_setAlign)
        && bindFunction(library, "PrintText", &sdk->m_printText)
        && bindFunction(library, "PrintTextS", &sdk->m_printTextS)
        && bindFunction(library, "CutPaper", &sdk->m_cutPaper)
        && bindFunction(library, "PrintImage", &sdk->m_printImage)
        && bindFunction(library, "SearchEscNetDevice", &sdk->m_search);
    if (!complete) {
        // Pointers bound before the missing name no longer lead anywhere after this, so the object
        // is dropped with them.
        library.unload();
        return nullptr;
    }
    return sdk;
}

PrinterSdk::Handle VendorPrinterSdk::initPrinter(const char *model)
{
    return m_initPrinter(model);
}

void VendorPrinterSdk::releasePrinter(Handle handle)
{
    // The library's function returns an int, which is discarded because the interface gives no
    // result here.
    m_releasePrinter(handle);
}

int VendorPrinterSdk::openPort(Handle handle, const char16_t *port)
{
    return m_openPort(handle, port);
}

int VendorPrinterSdk::closePort(Handle handle)
{
    return m_closePort(handle);
}

int VendorPrinterSdk::writeData(Handle handle, const unsigned char *bytes, int count)
{
    return m_writeData(handle, bytes, count);
}

int VendorPrinterSdk::listPrinters(char16_t *buffer, int size, int *needed)
{
    return m_listPrinters(buffer, size, needed);
}

int VendorPrinterSdk::printerInitialize(Handle handle)
{
    return m_printerInitialize(handle);
}

int VendorPrinterSdk::feedLine(Handle handle, int lines)
{
    return m_feedLine(handle, lines);
}

int VendorPrinterSdk::setAlign(Handle handle, int alignment)
{
    return m_setAlign(handle, alignment);
}

int VendorPrinterSdk::printText(Handle handle, const char *text, int emphasis, int size)
{
    return m_printText(handle, text, emphasis, size);
}

int VendorPrinterSdk::printTextS(Handle handle, const char *text)
{
    return m_printTextS(handle, text);
}

int VendorPrinterSdk::cutPaper(Handle handle, int mode)
{
    return m_cutPaper(handle, mode);
}

int VendorPrinterSdk::printImage(Handle handle, const char *pngPath, int mode)
{
    return m_printImage(handle, pngPath, mode);
}

int VendorPrinterSdk::searchEscNetDevice(int seconds, NetworkFound *found)
{
    // The callback crosses as a pointer to a std::function, so the library must be built with the
    // same layout for that type.
    return m_search(seconds, found);
}
