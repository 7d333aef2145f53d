#pragma once
// Bounds request bodies at the socket, before QAbstractHttpServer reads them: Qt 6.4's server
// keeps a whole request in memory before its handler runs, so the size check must come first.
// A listener made by GatedTcpServer follows every request on each connection by itself (head,
// then the body by its Content-Length or its chunks), asks the limit for each request once its
// head has arrived, and answers at once, closing the connection, when the request cannot fit:
// 413 for a Content-Length over the limit or chunks that stream past it, 431 for a head over
// 64 KiB, 400 for a framing it cannot follow. Until then the bytes are left for the HTTP server,
// which reads them as before.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace standin {

// What a limit is decided on: the request line and the headers that matter.
struct RequestHead
{
    QByteArray method;
    QString path; // without the query
    QByteArray authorization;
    std::optional<qint64> contentLength;
    bool chunked = false;
};

// The most body bytes a request may send.
using BodyLimit = std::function<qint64(const RequestHead &head)>;

class GatedTcpServer final : public QTcpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GatedTcpServer)

public:
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    // `httpServer` is the QAbstractHttpServer this listener is bound to: a refused connection's
    // bytes are kept from it.
    GatedTcpServer(BodyLimit limit, QObject *httpServer, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    BodyLimit m_limit;
    QPointer<QObject> m_httpServer;
};

// One connection's follower; owned by its socket.
class BodyGate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BodyGate)

public:
    BodyGate(QTcpSocket *socket, BodyLimit limit, QObject *httpServer);

    // Before the HTTP server reads: the bytes that arrived since the last look.
    void look();
    // After it has read: what it left in the socket was seen already.
    void remember();

    // The head of a request, parsed; none when it cannot be followed.
    static std::optional<RequestHead> parseHead(const QByteArray &head);

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Refused };

    void feed(const char *data, qsizetype size);
    void refuse(int status, const QByteArray &reason, const QString &message);

    QTcpSocket *m_socket;
    BodyLimit m_limit;
    QPointer<QObject> m_httpServer;
    Stage m_stage = Stage::Head;
    QByteArray m_line; // the head, a chunk-size line or a trailer line so far
    qint64 m_left = 0; // body or chunk bytes still to come
    qint64 m_bodyLimit = 0;
    qint64 m_bodySeen = 0; // chunk data of this request so far
    qint64 m_seen = 0; // bytes in the socket already looked at
};

} // namespace standin
