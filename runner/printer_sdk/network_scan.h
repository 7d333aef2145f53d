#pragma once
// Which addresses a network search for printers may probe: only those of the range the host is
// given in ORDELO_PRINTER_SCAN_RANGE, by default the loopback address alone, on the printer port
// ORDELO_PRINTER_PORT (9100 when not set).
#include <QString>

#include <optional>
#include <vector>

class NetworkScan final
{
public:
    NetworkScan() = delete;

    static constexpr int kMaxAddresses = 1024;

    // IPv4 addresses from a comma-separated list of "a.b.c.d", "a.b.c.d-e.f.g.h" and
    // "a.b.c.d/prefix" entries (a block's network and broadcast addresses left out), in order and
    // without repeats. Empty with `error` set when an entry is malformed or the list holds more
    // than kMaxAddresses addresses.
    static std::optional<std::vector<QString>> parseRange(const QString &text, QString *error = nullptr);

    // The addresses of the configured range; none when the setting is malformed (a console line
    // says why).
    static std::vector<QString> configuredAddresses();
    static quint16 configuredPort();

    // The address text a found printer is reported with: the address alone on port 9100,
    // "address:port" on any other.
    static QString printerAddress(const QString &address, quint16 port);

    // Probes the configured addresses for `seconds` at most and gives the printers that answered.
    static std::vector<QString> search(int seconds);
};
