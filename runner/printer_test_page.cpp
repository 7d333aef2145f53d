#include "printer_test_page.h"

#include "core/clock.h"

#include <cstdio>

namespace printer_test_page {

namespace {

// The formatted text in a buffer of `capacity` bytes (terminator included). When it does not fit
// it is cut back to a whole UTF-8 character and its last byte made a line break, so the page's
// lines stay lines.
template <typename... Args> std::string bounded(std::size_t capacity, const char *format, Args... args)
{
    std::string buffer(capacity, '\0');
    const int needed = std::snprintf(buffer.data(), capacity, format, args...);
    if (needed < 0)
        return "\n";
    if (std::size_t(needed) < capacity) {
        buffer.resize(std::size_t(needed));
        return buffer;
    }
    std::size_t length = capacity - 1; // what snprintf kept
    // Keep room for the line break, then step back over a cut multi-byte character.
    length -= 1;
    while (length > 0 && (static_cast<unsigned char>(buffer[length]) & 0xC0) == 0x80)
        --length;
    buffer.resize(length);
    buffer.push_back('\n');
    return buffer;
}

// Control bytes in a printed value would be taken as printer commands: each becomes "?".
std::string printable(std::string text)
{
    for (char &c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return text;
}

} // namespace

std::string dateLine(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return bounded(kDateLineBytes, "%02d/%02d/%04d %02d:%02d:%02d\n", date.day(), date.month(), date.year(),
        time.hour(), time.minute(), time.second());
}

std::string connectionLines(const std::string &type, const std::string &address)
{
    const std::string shownType = printable(type);
    const std::string shownAddress = printable(address);
    return bounded(kConnectionBytes, "Type   : %s\nAddress: %s\n", shownType.c_str(), shownAddress.c_str());
}

void print(PrinterSdk &sdk, PrinterSdk::Handle handle, const std::string &type, const std::string &address)
{
    static const char kRule[] = "===================\n";
    sdk.printerInitialize(handle);
    sdk.feedLine(handle, 1);
    sdk.setAlign(handle, 1);
    sdk.printText(handle, kRule, 1, 0);
    sdk.printText(handle, "   TEST PRINT   \n", 1, 1);
    sdk.printText(handle, kRule, 1, 0);
    sdk.feedLine(handle, 1);
    sdk.setAlign(handle, 0);
    sdk.printTextS(handle, dateLine(core::Clock::now()).c_str());
    sdk.feedLine(handle, 1);
    sdk.printTextS(handle, connectionLines(type, address).c_str());
    sdk.feedLine(handle, 1);
    sdk.setAlign(handle, 1);
    sdk.printTextS(handle, "Test Successful!\n");
    sdk.setAlign(handle, 0);
    sdk.feedLine(handle, 6);
    sdk.cutPaper(handle, 1);
}

} // namespace printer_test_page
