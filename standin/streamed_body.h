#pragma once
// An answer body written as it is made, for answers that can hold a whole catalogue: a route hands
// the parts' producer to its request context, and the server sends a 200 JSON answer with chunked
// transfer encoding, asking for the next part only while the socket has little left to write, so
// neither the answer nor the records behind it are ever held whole. A producer that throws ends the
// answer broken off (the client sees a transfer that failed, never a short list that reads).
#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

class QTcpSocket;

namespace standin {

// The next part of the body; none once the body is complete.
using BodyParts = std::function<std::optional<QByteArray>()>;

class StreamedBody final : public QObject
{
public:
    // Writes the head and starts sending on the socket; lives as the socket's child until the body
    // is sent or the socket goes.
    static void start(QTcpSocket *socket, BodyParts parts, const QByteArray &dateHeader);

private:
    StreamedBody(QTcpSocket *socket, BodyParts parts);
    void sendMore();

    QTcpSocket *m_socket;
    BodyParts m_parts;
    bool m_done = false;
};

} // namespace standin
