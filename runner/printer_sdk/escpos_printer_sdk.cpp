/*
 * Carries out printer SDK calls as ESC/POS bytes over a port chosen by its text. initPrinter gives
 * a handle, openPort attaches a port to it, and the print commands build their bytes and pass them
 * to send(), which writes them under that printer's lock. m_lock guards only the handle table and
 * is not held during port work, so a slow printer does not hold up the others.
 */
#include "escpos_printer_sdk.h"

#include "escpos_codes.h"
#include "escpos_commands.h"
#include "network_scan.h"
#include "printer_port.h"

#include <QImage>

#include <cstring>

EscPosPrinterSdk::EscPosPrinterSdk() = default;

EscPosPrinterSdk::~EscPosPrinterSdk() = default;

// Handles count up from 1, so 0 stays free to mean "no handle" and a released number is not put
// back into use.
PrinterSdk::Handle EscPosPrinterSdk::initPrinter(const char *)
{
    const std::lock_guard guard(m_lock);
    const Handle handle = m_nextHandle++;
    m_printers.emplace(handle, std::make_shared<Printer>());
    return handle;
}

void EscPosPrinterSdk::releasePrinter(Handle handle)
{
    std::shared_ptr<Printer> released;
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_printers.find(handle);
        if (found == m_printers.end())
            return;
        released = found->second;
        m_printers.erase(found);
    }
    // Waits for a command still writing on this printer; m_lock is free by now, so other handles
    // can go on meanwhile.
    const std::lock_guard guard(released->lock);
    released->port.reset();
}

std::shared_ptr<EscPosPrinterSdk::Printer> EscPosPrinterSdk::printer(Handle handle) const
{
    const std::lock_guard guard(m_lock);
    const auto found = m_printers.find(handle);
    return found == m_printers.end() ? nullptr : found->second;
}

// The new port is opened before the printer's lock is taken, so commands can use the old one
// during the wait, and a failed open leaves it in place. Text without a known prefix is taken as a
// serial port's name; null or blank text gives kBadPortText.
int EscPosPrinterSdk::openPort(Handle handle, const char16_t *port)
{
    const std::shared_ptr<Printer> target = printer(handle);
    if (!target)
        return escpos::kNoSuchHandle;
    if (!port)
        return escpos::kBadPortText;
    const QString text = QString::fromUtf16(port);
    int code = escpos::kBadPortText;
    std::unique_ptr<PrinterPort> opened;
    if (text.startsWith(u"NET,"))
        opened = PrinterPort::openNetwork(text.mid(4), kConnectTimeoutMs, &code);
    else if (text.startsWith(u"USB,"))
        opened = PrinterPort::openUsb(text.mid(4), &code);
    else if (!text.trimmed().isEmpty())
        opened = PrinterPort::openSerial(text, &code);
    if (!opened)
        return code;
    const std::lock_guard guard(target->lock);
    target->port = std::move(opened);
    return escpos::kOk;
}

int EscPosPrinterSdk::closePort(Handle handle)
{
    const std::shared_ptr<Printer> target = printer(handle);
    if (!target)
        return escpos::kNoSuchHandle;
    const std::lock_guard guard(target->lock);
    target->port.reset();
    return escpos::kOk;
}

int EscPosPrinterSdk::send(Handle handle, const QByteArray &bytes)
{
    const std::shared_ptr<Printer> target = printer(handle);
    if (!target)
        return escpos::kNoSuchHandle;
    const std::lock_guard guard(target->lock);
    if (!target->port)
        return escpos::kPortNotOpen;
    return target->port->write(bytes.constData(), bytes.size()) ? escpos::kOk : escpos::kWriteFailed;
}

int EscPosPrinterSdk::writeData(Handle handle, const unsigned char *bytes, int count)
{
    // A negative count would make QByteArray measure the data up to a NUL.
    if (count < 0 || (!bytes && count > 0))
        return escpos::kWriteFailed;
    return send(handle, QByteArray(reinterpret_cast<const char *>(bytes), count));
}

// Devices "ab" and "c" need 6 units, and no device at all needs 1. When the buffer is too small
// nothing is copied and only the needed size is given.
int EscPosPrinterSdk::listPrinters(char16_t *buffer, int size, int *needed)
{
    // Each device path ends with a NUL, and an empty text ends the list.
    QString list;
    for (const QString &device : PrinterPort::usbDevices())
        list += device + QChar(u'\0');
    list += QChar(u'\0');
    const int required = int(list.size());
    if (!buffer || size == 0) {
        if (needed)
            *needed = required;
        return escpos::kOk;
    }
    if (size < required) {
        if (needed)
            *needed = required;
        return escpos::kWriteFailed;
    }
    std::memcpy(buffer, list.utf16(), size_t(required) * sizeof(char16_t));
    return escpos::kOk;
}

int EscPosPrinterSdk::printerInitialize(Handle handle)
{
    return send(handle, escpos::initialize());
}

int EscPosPrinterSdk::feedLine(Handle handle, int lines)
{
    return send(handle, escpos::feedLines(lines));
}

int EscPosPrinterSdk::setAlign(Handle handle, int alignment)
{
    return send(handle, escpos::align(alignment));
}

// A single send() keeps the styles and the text together when threads share the handle. No line
// feed is added.
int EscPosPrinterSdk::printText(Handle handle, const char *text, int emphasis, int size)
{
    if (!text)
        return escpos::kWriteFailed;
    // The styles hold for this text only.
    const QByteArray bytes = escpos::emphasis(emphasis != 0) + escpos::characterSize(size != 0) + QByteArray(text)
        + escpos::characterSize(false) + escpos::emphasis(false);
    return send(handle, bytes);
}

int EscPosPrinterSdk::printTextS(Handle handle, const char *text)
{
    if (!text)
        return escpos::kWriteFailed;
    return send(handle, QByteArray(text));
}

int EscPosPrinterSdk::cutPaper(Handle handle, int mode)
{
    return send(handle, escpos::cut(mode));
}

// The image is loaded and converted before send() checks the port, so an unreadable file is
// reported ahead of a closed port. The mode is ignored.
int EscPosPrinterSdk::printImage(Handle handle, const char *pngPath, int)
{
    if (!printer(handle))
        return escpos::kNoSuchHandle;
    if (!pngPath)
        return escpos::kImageUnreadable;
    QImage image;
    if (!image.load(QString::fromUtf8(pngPath), "PNG"))
        return escpos::kImageUnreadable;
    const QByteArray raster = escpos::raster(image);
    if (raster.isEmpty())
        return escpos::kImageUnreadable;
    return send(handle, raster);
}

// Callbacks run on the caller's thread, after the search has ended. The text passed is valid only
// during its call.
int EscPosPrinterSdk::searchEscNetDevice(int seconds, NetworkFound *found)
{
    for (const QString &address : NetworkScan::search(seconds)) {
        if (found && *found) {
            QByteArray text = address.toUtf8();
            (*found)(reinterpret_cast<unsigned char *>(text.data()));
        }
    }
    return escpos::kOk;
}
