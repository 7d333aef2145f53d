// A serial receipt printer through libserialport.
#include "escpos_codes.h"
#include "printer_port.h"

#include <libserialport.h>

namespace {

constexpr int kDefaultSpeed = 9600;
// Limits each blocking write call, not the whole buffer, so a long receipt that keeps moving may
// take longer in total.
constexpr unsigned kWriteTimeoutMs = 10000;

class SerialPrinterPort final : public PrinterPort
{
public:
    explicit SerialPrinterPort(sp_port *port)
        : m_port(port)
    {
    }
    ~SerialPrinterPort() override
    {
        // Waits for the bytes already written to go out, since closing first could lose the end of
        // a receipt. The port must be closed before its structure is freed.
        sp_drain(m_port);
        sp_close(m_port);
        sp_free_port(m_port);
    }

    bool write(const char *bytes, qsizetype size) override
    {
        qsizetype sent = 0;
        while (sent < size) {
            // May send fewer bytes than asked when the time runs out; the loop then goes on with
            // the rest. Zero means nothing moved within the limit and a negative value is an
            // error, and both end the write.
            const sp_return n = sp_blocking_write(m_port, bytes + sent, size_t(size - sent), kWriteTimeoutMs);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

private:
    sp_port *m_port;
};

// Stops at the first setting the port refuses, and openSerial then reports the connection as
// failed.
bool configure(sp_port *port, int speed)
{
    return sp_set_baudrate(port, speed) == SP_OK && sp_set_bits(port, 8) == SP_OK
        && sp_set_parity(port, SP_PARITY_NONE) == SP_OK && sp_set_stopbits(port, 1) == SP_OK
        && sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) == SP_OK;
}

} // namespace

std::unique_ptr<PrinterPort> PrinterPort::openSerial(const QString &nameAndSpeed, int *code)
{
    const QString name = nameAndSpeed.section(u',', 0, 0).trimmed();
    int speed = kDefaultSpeed;
    if (nameAndSpeed.contains(u',')) {
        bool ok = false;
        // Once there is a comma, a valid speed must follow: "COM3, 19200" gives 19200, but "COM3,"
        // is refused and does not fall back to 9600.
        speed = nameAndSpeed.section(u',', 1).trimmed().toInt(&ok);
        if (!ok || speed <= 0) {
            *code = escpos::kBadPortText;
            return nullptr;
        }
    }
    if (name.isEmpty()) {
        *code = escpos::kBadPortText;
        return nullptr;
    }
    sp_port *port = nullptr;
    if (sp_get_port_by_name(name.toUtf8().constData(), &port) != SP_OK || !port) {
        *code = escpos::kDeviceNotFound;
        return nullptr;
    }
    if (sp_open(port, SP_MODE_WRITE) != SP_OK) {
        // The port is not open yet, so it is only freed here. After a failed configure it must be
        // closed first.
        sp_free_port(port);
        *code = escpos::kConnectFailed;
        return nullptr;
    }
    if (!configure(port, speed)) {
        sp_close(port);
        sp_free_port(port);
        *code = escpos::kConnectFailed;
        return nullptr;
    }
    *code = escpos::kOk;
    return std::make_unique<SerialPrinterPort>(port);
}
