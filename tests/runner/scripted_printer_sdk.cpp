/*
 * Answers the printer SDK's calls without a printer: each one logs a line of text with its thread,
 * then returns a value scripted beforehand or a fixed 0. The log, the images and the written bytes
 * sit behind one mutex, since calls may arrive on another thread while the test reads, and the
 * getters return copies. The scripted answers are plain public fields, to be set before the calls
 * that use them. A held printImage() sleeps on the condition variable until releasePrintImage().
 */
#include "scripted_printer_sdk.h"

#include <QFile>

#include <cstring>

QList<ScriptedPrinterSdk::Call> ScriptedPrinterSdk::calls() const
{
    const std::lock_guard guard(m_lock);
    return m_calls;
}

QStringList ScriptedPrinterSdk::callTexts() const
{
    QStringList texts;
    for (const Call &call : calls())
        texts << call.text;
    return texts;
}

QList<QByteArray> ScriptedPrinterSdk::printedImages() const
{
    const std::lock_guard guard(m_lock);
    return m_images;
}

QList<QString> ScriptedPrinterSdk::imagePaths() const
{
    const std::lock_guard guard(m_lock);
    return m_imagePaths;
}

QByteArray ScriptedPrinterSdk::writtenData() const
{
    const std::lock_guard guard(m_lock);
    return m_written;
}

void ScriptedPrinterSdk::clearCalls()
{
    // m_printImageCalls, m_held and m_released survive this, so printImageFailsFrom goes on
    // counting across a clear.
    const std::lock_guard guard(m_lock);
    m_calls.clear();
    m_images.clear();
    m_imagePaths.clear();
    m_written.clear();
}

void ScriptedPrinterSdk::releasePrintImage()
{
    {
        const std::lock_guard guard(m_lock);
        // Stays set, so later printImage() calls are not held either.
        m_released = true;
    }
    m_changed.notify_all();
}

bool ScriptedPrinterSdk::waitUntilPrintImageHeld(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    // The condition is tested before sleeping, so a hold that began earlier counts; false means
    // the time ran out.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_held; });
}

void ScriptedPrinterSdk::record(const QString &text)
{
    // Locks the non-recursive m_lock itself, so no caller may hold it already.
    const std::lock_guard guard(m_lock);
    m_calls << Call { text, std::this_thread::get_id() };
}

PrinterSdk::Handle ScriptedPrinterSdk::initPrinter(const char *model)
{
    record(QStringLiteral("InitPrinter ") + QString::fromUtf8(model));
    // From the starting 1, successive calls give 1, 2, 3; a 0 is never advanced, so it keeps
    // failing.
    return nextHandle == 0 ? 0 : nextHandle++;
}

void ScriptedPrinterSdk::releasePrinter(Handle handle)
{
    record(QStringLiteral("ReleasePrinter ") + QString::number(handle));
}

int ScriptedPrinterSdk::openPort(Handle handle, const char16_t *port)
{
    record(QStringLiteral("OpenPort ") + QString::number(handle) + u' ' + QString::fromUtf16(port));
    return openPortCode;
}

int ScriptedPrinterSdk::closePort(Handle handle)
{
    record(QStringLiteral("ClosePort ") + QString::number(handle));
    return 0;
}

int ScriptedPrinterSdk::writeData(Handle handle, const unsigned char *bytes, int count)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), count);
    record(QStringLiteral("WriteData ") + QString::number(handle) + u' ' + QString::fromLatin1(data.toHex(' ')));
    const std::lock_guard guard(m_lock);
    m_written += data;
    return writeDataCode;
}

int ScriptedPrinterSdk::listPrinters(char16_t *buffer, int size, int *needed)
{
    // Each name ends in a NUL and one more ends the list: "a" and "bc" make six units.
    QString list;
    for (const QString &printer : std::as_const(usbPrinters))
        list += printer + QChar(u'\0');
    list += QChar(u'\0');
    if (!buffer) {
        record(QStringLiteral("ListPrinters size ") + QString::number(size));
        *needed = usbPrinters.isEmpty() ? 0 : int(list.size());
        return 0;
    }
    record(QStringLiteral("ListPrinters buffer ") + QString::number(size) + u' ' + QString::number(*needed));
    if (listCode != 0)
        return listCode;
    // size counts char16_t units, hence the factor; the smaller count bounds the copy.
    std::memcpy(buffer, list.utf16(), size_t(qMin<qsizetype>(size, list.size())) * sizeof(char16_t));
    return 0;
}

int ScriptedPrinterSdk::printerInitialize(Handle handle)
{
    record(QStringLiteral("PrinterInitialize ") + QString::number(handle));
    return 0;
}

int ScriptedPrinterSdk::feedLine(Handle handle, int lines)
{
    record(QStringLiteral("FeedLine ") + QString::number(handle) + u' ' + QString::number(lines));
    return 0;
}

int ScriptedPrinterSdk::setAlign(Handle handle, int alignment)
{
    record(QStringLiteral("SetAlign ") + QString::number(handle) + u' ' + QString::number(alignment));
    return 0;
}

int ScriptedPrinterSdk::printText(Handle handle, const char *text, int emphasis, int size)
{
    record(QStringLiteral("PrintText ") + QString::number(handle) + u' ' + QString::number(emphasis) + u' '
        + QString::number(size) + u' ' + QString::fromUtf8(text));
    return 0;
}

int ScriptedPrinterSdk::printTextS(Handle handle, const char *text)
{
    record(QStringLiteral("PrintTextS ") + QString::number(handle) + u' ' + QString::fromUtf8(text));
    return 0;
}

int ScriptedPrinterSdk::cutPaper(Handle handle, int mode)
{
    record(QStringLiteral("CutPaper ") + QString::number(handle) + u' ' + QString::number(mode));
    return 0;
}

int ScriptedPrinterSdk::printImage(Handle handle, const char *pngPath, int mode)
{
    const QString path = QString::fromUtf8(pngPath);
    QFile file(path);
    // An unreadable file is kept as empty bytes, so images and paths stay paired by index.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    {
        std::unique_lock guard(m_lock);
        m_images << bytes;
        m_imagePaths << path;
        if (holdPrintImage) {
            m_held = true;
            m_changed.notify_all();
            // Waiting frees the lock, so other calls are still recorded meanwhile.
            m_changed.wait(guard, [this] { return m_released; });
        }
    }
    // Logged after the hold, so a held call shows in imagePaths() but not yet in calls().
    record(QStringLiteral("PrintImage ") + QString::number(handle) + u' ' + QString::number(mode));
    std::lock_guard guard(m_lock);
    ++m_printImageCalls;
    // With printImageFailsFrom at 2, the first call gives printImageCode and the second onwards
    // -1; 0 turns this off.
    return printImageFailsFrom > 0 && m_printImageCalls >= printImageFailsFrom ? -1 : printImageCode;
}

int ScriptedPrinterSdk::searchEscNetDevice(int seconds, NetworkFound *found)
{
    record(QStringLiteral("SearchEscNetDevice ") + QString::number(seconds));
    // A vendor may call back from a thread of its own.
    std::thread searcher([this, found] {
        // Null and empty text come before the addresses, so the callback has to cope with both.
        unsigned char empty[] = { 0 };
        (*found)(nullptr);
        (*found)(empty);
        for (const QString &address : std::as_const(networkPrinters)) {
            QByteArray text = address.toUtf8();
            (*found)(reinterpret_cast<unsigned char *>(text.data()));
        }
    });
    // Joined before returning, so found outlives its use and all callbacks are done.
    searcher.join();
    return 0;
}
