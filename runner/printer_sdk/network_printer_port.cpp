// A network printer: raw ESC/POS over TCP.
#include "escpos_codes.h"
#include "printer_port.h"
#include "socket_io.h"

namespace {

constexpr quint16 kPrinterPort = 9100;

// Owns the connected socket from construction on. The destructor closes it, so the code that hands
// a socket in must not close it as well.
class NetworkPrinterPort final : public PrinterPort
{
public:
    explicit NetworkPrinterPort(socket_io::Socket socket)
        : m_socket(socket)
    {
    }
    ~NetworkPrinterPort() override { socket_io::closeSocket(m_socket); }

    bool write(const char *bytes, qsizetype size) override { return socket_io::sendAll(m_socket, bytes, size); }

private:
    socket_io::Socket m_socket;
};

// Splits "host[:port]"; false when the text names no host or an invalid port.
bool splitHostAndPort(const QString &text, QString *host, quint16 *port)
{
    QString portText;
    // Brackets let an IPv6 address carry a port, since its own colons would be ambiguous:
    // "[::1]:9101" gives the host "::1" and the port text "9101". After the bracket only nothing
    // or a colon is accepted.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        *host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            portText = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        *host = text.section(u':', 0, 0);
        portText = text.section(u':', 1);
    } else {
        *host = text; // a name, an IPv4 address, or a bare IPv6 address
    }
    *port = kPrinterPort;
    // Still null when the text had no port part, and then 9100 stands. Otherwise it must be a
    // number from 1 to 65535, so "host:0" and "host:70000" are refused.
    if (!portText.isNull()) {
        bool ok = false;
        const uint value = portText.toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return false;
        *port = quint16(value);
    }
    // Catches texts such as ":9100" or "[]", which have a valid form but leave the host empty.
    return !host->trimmed().isEmpty();
}

} // namespace

std::unique_ptr<PrinterPort> PrinterPort::openNetwork(const QString &hostAndPort, int connectTimeoutMs, int *code)
{
    QString host;
    quint16 port = 0;
    if (!splitHostAndPort(hostAndPort.trimmed(), &host, &port)) {
        *code = escpos::kBadPortText;
        return nullptr;
    }
    const socket_io::Socket socket = socket_io::connectWithin(host, port, connectTimeoutMs);
    if (socket < 0) {
        *code = escpos::kConnectFailed;
        return nullptr;
    }
    *code = escpos::kOk;
    // From here the port object holds the socket, and destroying it closes the connection.
    return std::make_unique<NetworkPrinterPort>(socket);
}
