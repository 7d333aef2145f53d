#pragma once
// Plain blocking TCP for the printer layer: connects with a time-out, sends whole buffers and
// probes many addresses at once. Safe to use from any thread (no event loop needed).
#include <QString>

#include <cstdint>
#include <vector>

namespace socket_io {

using Socket = std::intptr_t; // -1: none

// Connects to `host` (a name or a numeric address) on `port`; -1 when nothing accepted within
// `timeoutMs`.
Socket connectWithin(const QString &host, quint16 port, int timeoutMs);
// Sends every byte; false when the peer stopped taking them within the send time-out.
bool sendAll(Socket socket, const char *bytes, qsizetype size);
void closeSocket(Socket socket);

// Tries all numeric IPv4 `addresses` on `port` at once and gives, in their order, those that
// accepted a connection within `timeoutMs`. Each connection is closed again at once.
std::vector<QString> probe(const std::vector<QString> &addresses, quint16 port, int timeoutMs);

} // namespace socket_io
