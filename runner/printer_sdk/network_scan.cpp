/*
 * Turns a configured list of IPv4 addresses, ranges and blocks into single addresses and probes
 * them for printers. A search reads the port and the range from the environment, hands both to
 * socket_io::probe in one call and formats the addresses that answered. The settings are read anew
 * for each search, so no result or setting is kept between calls. The two settings fail
 * differently: a malformed range leaves nothing to probe, while an unusable port falls back to
 * 9100.
 */
#include "network_scan.h"

#include "core/console_log.h"
#include "socket_io.h"

#include <QHostAddress>
#include <QSet>

namespace {

const core::Logger kScanLog { QStringLiteral("NetworkScan") };
constexpr quint16 kDefaultPrinterPort = 9100;

std::optional<quint32> ipv4(const QString &text)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address.toIPv4Address();
}

// The first and last address of one entry.
std::optional<std::pair<quint32, quint32>> entryBounds(const QString &entry)
{
    if (entry.contains(u'/')) {
        const std::pair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        if (subnet.first.protocol() != QAbstractSocket::IPv4Protocol || subnet.second < 0 || subnet.second > 32)
            return std::nullopt;
        const quint32 mask = subnet.second == 0 ? 0 : ~quint32(0) << (32 - subnet.second);
        const quint32 network = subnet.first.toIPv4Address() & mask;
        const quint32 broadcast = network | ~mask;
        // A /31 holds two addresses and a /32 one, so both ends are kept. Leaving them out would
        // put the first address after the last.
        if (subnet.second >= 31)
            return std::make_pair(network, broadcast);
        return std::make_pair(network + 1, broadcast - 1);
    }
    if (entry.contains(u'-')) {
        const std::optional<quint32> first = ipv4(entry.section(u'-', 0, 0));
        // Takes the whole text after the first dash, so an entry with a second dash fails as an
        // address.
        const std::optional<quint32> last = ipv4(entry.section(u'-', 1));
        if (!first || !last || *first > *last)
            return std::nullopt;
        return std::make_pair(*first, *last);
    }
    const std::optional<quint32> single = ipv4(entry);
    if (!single)
        return std::nullopt;
    return std::make_pair(*single, *single);
}

} // namespace

std::optional<std::vector<QString>> NetworkScan::parseRange(const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<std::vector<QString>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::vector<QString> addresses;
    QSet<quint32> seen;
    const QStringList entries = text.split(u',', Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return fail(QStringLiteral("no address given"));
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        const std::optional<std::pair<quint32, quint32>> bounds = entryBounds(entry);
        if (!bounds)
            return fail(QStringLiteral("not an IPv4 address, range or block: ") + entry);
        if (quint64(bounds->second) - bounds->first >= quint64(kMaxAddresses))
            return fail(QStringLiteral("more than ") + QString::number(kMaxAddresses) + QStringLiteral(" addresses"));
        for (quint64 value = bounds->first; value <= bounds->second; ++value) {
            if (seen.contains(quint32(value)))
                continue;
            // This limit covers the list as a whole. Repeated addresses were skipped above and do
            // not count towards it.
            if (addresses.size() >= size_t(kMaxAddresses))
                return fail(
                    QStringLiteral("more than ") + QString::number(kMaxAddresses) + QStringLiteral(" addresses"));
            seen.insert(quint32(value));
            addresses.push_back(QHostAddress(quint32(value)).toString());
        }
    }
    return addresses;
}

std::vector<QString> NetworkScan::configuredAddresses()
{
    const QString configured = qEnvironmentVariable("ORDELO_PRINTER_SCAN_RANGE");
    if (configured.trimmed().isEmpty())
        return { QStringLiteral("127.0.0.1") };
    QString error;
    const std::optional<std::vector<QString>> addresses = parseRange(configured, &error);
    if (!addresses) {
        kScanLog.warning(QStringLiteral("ORDELO_PRINTER_SCAN_RANGE ignored, nothing is probed: ") + error);
        return {};
    }
    return *addresses;
}

quint16 NetworkScan::configuredPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("ORDELO_PRINTER_PORT").toUInt(&ok);
    // An unset or non-numeric value leaves ok false and so gives the default, as do 0 and numbers
    // above 65535.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultPrinterPort;
}

QString NetworkScan::printerAddress(const QString &address, quint16 port)
{
    return port == kDefaultPrinterPort ? address : address + u':' + QString::number(port);
}

std::vector<QString> NetworkScan::search(int seconds)
{
    const quint16 port = configuredPort();
    // Keeps the wait between 1 and 30 seconds: 0 becomes 1000 ms and 120 becomes 30000 ms.
    const int timeoutMs = qBound(1, seconds, 30) * 1000;
    std::vector<QString> found;
    for (const QString &address : socket_io::probe(configuredAddresses(), port, timeoutMs))
        found.push_back(printerAddress(address, port));
    return found;
}
