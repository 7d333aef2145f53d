/*
 * Sends a chunked HTTP answer no faster than the socket drains it. start() writes the head and
 * calls sendMore() once; from then on the socket's bytesWritten signal calls it again, and the
 * object deletes itself after the last chunk or on disconnect.
 */
#include "streamed_body.h"

#include <QTcpSocket>

namespace standin {

namespace {

// The socket is given more only while less than this is waiting to go out.
constexpr qint64 kUnsentBytes = 2 * 1024 * 1024;

} // namespace

void StreamedBody::start(QTcpSocket *socket, BodyParts parts, const QByteArray &dateHeader)
{
    socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\nDate: ")
        + dateHeader + QByteArrayLiteral("\r\n\r\n"));
    auto *body = new StreamedBody(socket, std::move(parts));
    body->sendMore();
}

StreamedBody::StreamedBody(QTcpSocket *socket, BodyParts parts)
    : QObject(socket)
    , m_socket(socket)
    , m_parts(std::move(parts))
{
    connect(socket, &QTcpSocket::bytesWritten, this, &StreamedBody::sendMore);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void StreamedBody::sendMore()
{
    // bytesWritten can still arrive after the last chunk, before the deferred delete runs; m_parts
    // is empty by then and must not be called.
    if (m_done)
        return;
    while (m_socket->bytesToWrite() < kUnsentBytes) {
        std::optional<QByteArray> part;
        try {
            part = m_parts();
        } catch (...) {
            m_done = true;
            m_socket->abort();
            return;
        }
        if (!part) {
            m_done = true;
            m_socket->write(QByteArrayLiteral("0\r\n\r\n"));
            m_parts = {};
            deleteLater();
            return;
        }
        // A chunk of size 0 would end the body early, so an empty part is skipped.
        if (part->isEmpty())
            continue;
        m_socket->write(
            QByteArray::number(part->size(), 16) + QByteArrayLiteral("\r\n") + *part + QByteArrayLiteral("\r\n"));
    }
}

} // namespace standin
