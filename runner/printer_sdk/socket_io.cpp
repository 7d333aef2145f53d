/*
 * Makes, uses and closes TCP connections with the system's own socket calls. Both connectWithin
 * and probe start non-blocking connects, poll until a socket is ready and then read the real
 * outcome from it. A connection from connectWithin is switched back to blocking and belongs to the
 * caller, who passes it to sendAll and at last to closeSocket; probe closes the sockets it opens
 * itself. Small wrappers at the top hide the differences between Winsock and POSIX from the rest.
 */
#include "socket_io.h"

#include <QElapsedTimer>

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace socket_io {

namespace {

constexpr int kSendTimeoutMs = 10000;

#ifdef _WIN32
using Native = SOCKET;
constexpr Native kInvalid = INVALID_SOCKET;
struct WinsockStart
{
    WinsockStart()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};
void ensureStarted()
{
    // A local static is built once, even when several threads arrive together. Winsock must be
    // started before other socket calls, so connectWithin and probe call this first.
    static WinsockStart started;
}
bool setNonBlocking(Native s, bool on)
{
    u_long mode = on ? 1 : 0;
    return ioctlsocket(s, FIONBIO, &mode) == 0;
}
bool connectInProgress()
{
    // Winsock reports a connect that is still under way with this code, where POSIX uses
    // EINPROGRESS. Ask right after the connect, before another call replaces the last error.
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
int pollSockets(pollfd *fds, size_t count, int timeoutMs)
{
    return WSAPoll(fds, ULONG(count), timeoutMs);
}
void closeNative(Native s)
{
    closesocket(s);
}
constexpr int kSendFlags = 0;
#else
using Native = int;
constexpr Native kInvalid = -1;
void ensureStarted() { }
bool setNonBlocking(Native s, bool on)
{
    const int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}
bool connectInProgress()
{
    return errno == EINPROGRESS;
}
int pollSockets(pollfd *fds, size_t count, int timeoutMs)
{
    return poll(fds, nfds_t(count), timeoutMs);
}
void closeNative(Native s)
{
    close(s);
}
constexpr int kSendFlags = MSG_NOSIGNAL; // a closed printer gives an error, not SIGPIPE
#endif

// A refused connect also wakes the poll, so readiness alone proves nothing. SO_ERROR holds the
// outcome of the attempt, and 0 means connected.
bool connectionSucceeded(Native s)
{
    int error = 0;
    socklen_t length = sizeof(error);
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) == 0 && error == 0;
}

// Starts a non-blocking connect; kInvalid when it failed at once.
Native startConnect(const sockaddr *address, socklen_t length)
{
    Native s = socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == kInvalid)
        return kInvalid;
    if (!setNonBlocking(s, true)) {
        closeNative(s);
        return kInvalid;
    }
    if (::connect(s, address, length) != 0 && !connectInProgress()) {
        closeNative(s);
        return kInvalid;
    }
    return s;
}

int remainingMs(const QElapsedTimer &timer, int timeoutMs)
{
    // Never below zero, because poll takes a negative time-out as waiting without end.
    return int(qMax<qint64>(0, timeoutMs - timer.elapsed()));
}

} // namespace

Socket connectWithin(const QString &host, quint16 port, int timeoutMs)
{
    ensureStarted();
    // One timer covers the name lookup and the attempts on the host's addresses. With 3000 ms in
    // total, a first address that uses up 1200 ms leaves 1800 ms for the next.
    QElapsedTimer timer;
    timer.start();
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const QByteArray hostName = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(hostName.constData(), service.constData(), &hints, &found) != 0 || !found)
        return -1;
    Native connected = kInvalid;
    // A name may resolve to several addresses, IPv6 and IPv4. They are tried one after another
    // until one connects.
    for (addrinfo *entry = found; entry && connected == kInvalid; entry = entry->ai_next) {
        Native s = startConnect(entry->ai_addr, socklen_t(entry->ai_addrlen));
        if (s == kInvalid)
            continue;
        pollfd watch {};
        watch.fd = s;
        watch.events = POLLOUT;
        // The outcome is checked before blocking mode is restored. sendAll needs a blocking
        // socket: on a non-blocking one a full send buffer would fail at once instead of waiting
        // for the send time-out.
        if (pollSockets(&watch, 1, remainingMs(timer, timeoutMs)) == 1 && connectionSucceeded(s)
            && setNonBlocking(s, false)) {
            connected = s;
        } else {
            closeNative(s);
        }
    }
    freeaddrinfo(found);
    if (connected == kInvalid)
        return -1;
#ifdef _WIN32
    // Winsock takes this time-out as a count of milliseconds, POSIX as a timeval, where 10000 ms
    // becomes 10 s.
    const DWORD sendTimeout = kSendTimeoutMs;
#else
    const timeval sendTimeout { kSendTimeoutMs / 1000, 0 };
#endif
    setsockopt(connected, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&sendTimeout), sizeof(sendTimeout));
    return Socket(connected);
}

bool sendAll(Socket socket, const char *bytes, qsizetype size)
{
    if (socket < 0)
        return false;
    qsizetype sent = 0;
    while (sent < size) {
        // A send may take fewer bytes than offered, so the loop advances by what was accepted. The
        // 1 MiB cap keeps the length within an int, which Winsock expects.
        const int chunk = int(qMin<qsizetype>(size - sent, 1 << 20));
        const auto n = ::send(Native(socket), bytes + sent, chunk, kSendFlags);
#ifndef _WIN32
        // A signal interrupted the call before any byte was taken, so the same chunk is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void closeSocket(Socket socket)
{
    // Negative means no socket, so closing the result of a failed connect does nothing.
    if (socket >= 0)
        closeNative(Native(socket));
}

std::vector<QString> probe(const std::vector<QString> &addresses, quint16 port, int timeoutMs)
{
    ensureStarted();
    QElapsedTimer timer;
    timer.start();
    std::vector<pollfd> watches;
    std::vector<size_t> owners; // index into addresses for each watch
    for (size_t i = 0; i < addresses.size(); ++i) {
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        const QByteArray text = addresses[i].toLatin1();
        // An address skipped here or just below gets no watch, so positions in the two lists drift
        // apart. If address 0 is skipped, watch 0 belongs to address 1, and owners records that.
        if (inet_pton(AF_INET, text.constData(), &target.sin_addr) != 1)
            continue;
        Native s = startConnect(reinterpret_cast<const sockaddr *>(&target), sizeof(target));
        if (s == kInvalid)
            continue;
        pollfd watch {};
        watch.fd = s;
        watch.events = POLLOUT;
        watches.push_back(watch);
        owners.push_back(i);
    }
    // Indexed by address and not by watch, so the result follows the input order, whichever
    // printer answers first.
    std::vector<bool> accepted(addresses.size(), false);
    size_t open = watches.size();
    while (open > 0) {
        const int remaining = remainingMs(timer, timeoutMs);
        // Time used up, a poll time-out and a poll error all end the wait. Sockets still undecided
        // are closed after the loop.
        if (remaining == 0 || pollSockets(watches.data(), watches.size(), remaining) <= 0)
            break;
        for (size_t k = 0; k < watches.size(); ++k) {
            pollfd &watch = watches[k];
            if (watch.fd == kInvalid || watch.revents == 0)
                continue;
            // Any event settles the attempt. A refusal is recorded as false, and the socket is
            // closed either way.
            accepted[owners[k]] = connectionSucceeded(watch.fd);
            closeNative(watch.fd);
            watch.fd = kInvalid; // ignored by poll from now on
            --open;
        }
    }
    // The sockets left here gave no outcome in time. Their addresses stay marked as not accepted.
    for (pollfd &watch : watches) {
        if (watch.fd != kInvalid)
            closeNative(watch.fd);
    }
    std::vector<QString> found;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (accepted[i])
            found.push_back(addresses[i]);
    }
    return found;
}

} // namespace socket_io
