// A USB printer through the system's printer-class device (/dev/usb/lp0 and its like).
#include "escpos_codes.h"
#include "printer_port.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// A printer that stops taking bytes (out of paper, hung) fails the write after this long, as the
// network and serial ports do, instead of holding the print worker for good.
constexpr int kWriteTimeoutMs = 10000;

int writeTimeoutMs()
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("ORDELO_USB_PRINTER_WRITE_MS", &ok);
    return ok && configured > 0 ? configured : kWriteTimeoutMs;
}

class UsbPrinterPort final : public PrinterPort
{
public:
    explicit UsbPrinterPort(int fd)
        : m_fd(fd)
    {
    }
    ~UsbPrinterPort() override { ::close(m_fd); }

    // The device is open without blocking: each write waits for room, within one time limit.
    bool write(const char *bytes, qsizetype size) override
    {
        const int limit = writeTimeoutMs();
        QElapsedTimer timer;
        timer.start();
        qsizetype sent = 0;
        while (sent < size) {
            const ssize_t n = ::write(m_fd, bytes + sent, size_t(size - sent));
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
            const int remaining = int(qMax<qint64>(0, limit - timer.elapsed()));
            if (remaining == 0)
                return false;
            pollfd watch {};
            watch.fd = m_fd;
            watch.events = POLLOUT;
            const int ready = ::poll(&watch, 1, remaining);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || (watch.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return false;
        }
        return true;
    }

private:
    int m_fd;
};

bool isCharacterDevice(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}
#endif

// The device's full path when `device` names an entry of the folder (by name or by full path);
// empty otherwise, so that no other file of the system can be named.
QString entryOfFolder(const QString &device)
{
    const QString folder = QDir::cleanPath(PrinterPort::usbDeviceFolder());
    QString name = device;
    if (device.contains(u'/')) {
        const QString prefix = folder + u'/';
        if (!device.startsWith(prefix))
            return {};
        name = device.mid(prefix.size());
    }
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    return folder + u'/' + name;
}

} // namespace

QString PrinterPort::usbDeviceFolder()
{
    const QString configured = qEnvironmentVariable("ORDELO_USB_PRINTER_DIR");
    return configured.isEmpty() ? QStringLiteral("/dev/usb") : configured;
}

QStringList PrinterPort::usbDevices()
{
    QStringList devices;
#ifndef _WIN32
    const QDir folder(usbDeviceFolder());
    const QStringList names = folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = QDir::cleanPath(folder.absolutePath()) + u'/' + name;
        if (isCharacterDevice(path))
            devices << path;
    }
#endif
    return devices;
}

std::unique_ptr<PrinterPort> PrinterPort::openUsb(const QString &device, int *code)
{
    *code = escpos::kDeviceNotFound;
#ifdef _WIN32
    // Windows reaches USB printers through the vendor's library only.
    Q_UNUSED(device)
    return nullptr;
#else
    QString path;
    if (device.isEmpty()) {
        const QStringList present = usbDevices();
        if (present.isEmpty())
            return nullptr;
        path = present.constFirst();
    } else {
        path = entryOfFolder(device);
    }
    if (path.isEmpty())
        return nullptr;
    // No O_CREAT: a missing device is never made into a file. O_NOCTTY: never our terminal.
    // O_NONBLOCK: writes wait for room with a time limit (see write).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *code = errno == ENOENT ? escpos::kDeviceNotFound : escpos::kConnectFailed;
        return nullptr;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    *code = escpos::kOk;
    return std::make_unique<UsbPrinterPort>(fd);
#endif
}
