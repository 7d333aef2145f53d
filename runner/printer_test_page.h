#pragma once
// The fixed test page of the printer channel, printed on a handle whose port is open: a framed
// "TEST PRINT" heading, the local date and time, the connection's type and address and
// "Test Successful!", then a feed and a cut. The SDK's results are not looked at.
#include "printer_sdk/printer_sdk.h"

#include <QDateTime>

#include <cstddef>
#include <string>

namespace printer_test_page {

inline constexpr std::size_t kDateLineBytes = 64;
inline constexpr std::size_t kConnectionBytes = 256;

// "dd/MM/yyyy HH:mm:ss\n" of `now`, at most kDateLineBytes - 1 bytes.
std::string dateLine(const QDateTime &now);
// "Type   : <type>\nAddress: <address>\n", at most kConnectionBytes - 1 bytes: a longer text is
// cut at a character boundary and still ends with a line break. Control bytes print as "?".
std::string connectionLines(const std::string &type, const std::string &address);

void print(PrinterSdk &sdk, PrinterSdk::Handle handle, const std::string &type, const std::string &address);

} // namespace printer_test_page
