/*
 * Follows the requests on each accepted socket and refuses those whose framing or size is not
 * acceptable. Every socket gets a BodyGate whose look() runs before the HTTP server's read handler
 * and whose remember() runs after it. look() only peeks, so the bytes stay for the server, and
 * feed() pushes them through a state machine that carries on across reads and requests. A complete
 * head goes through parseHead() to the limit callback. Refusal is final: the gate answers, cuts
 * the server off and drops whatever still arrives.
 */
#include "gated_tcp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace standin {

namespace {

constexpr qsizetype kMaxChunkLine = 1024;
// A refused connection is closed once its answer is out, or after this long at the latest.
constexpr int kRefusedLingerMs = 5000;

// Returns the value of the last matching line and puts the number of matches in count, so callers
// can tell a missing header from an empty one and notice repeats. The name must be passed in lower
// case.
QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name, int *count)
{
    QByteArray value;
    *count = 0;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().toLower() == name) {
            value = line.mid(colon + 1).trimmed();
            ++*count;
        }
    }
    return value;
}

} // namespace

GatedTcpServer::GatedTcpServer(BodyLimit limit, QObject *httpServer, QObject *parent)
    : QTcpServer(parent)
    , m_limit(std::move(limit))
    , m_httpServer(httpServer)
{
}

void GatedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The socket is the gate's parent, so the gate goes with it and its plain socket pointer does
    // not outlive the socket.
    auto *gate = new BodyGate(socket, m_limit, m_httpServer);
    // Connected before the HTTP server's own handler, so the gate looks first.
    connect(socket, &QTcpSocket::readyRead, gate, &BodyGate::look);
    // The HTTP server connects its handler while the connection is handed over (Qt 6.4 does it
    // on pendingConnectionAvailable, inside addPendingConnection), so this one runs after it.
    addPendingConnection(socket);
    connect(socket, &QTcpSocket::readyRead, gate, &BodyGate::remember);
}

BodyGate::BodyGate(QTcpSocket *socket, BodyLimit limit, QObject *httpServer)
    : QObject(socket)
    , m_socket(socket)
    , m_limit(std::move(limit))
    , m_httpServer(httpServer)
{
}

void BodyGate::look()
{
    if (m_stage == Stage::Refused) {
        m_socket->readAll(); // dropped unread, never kept
        return;
    }
    const qint64 available = m_socket->bytesAvailable();
    if (available <= m_seen)
        return;
    const QByteArray bytes = m_socket->peek(available);
    // Only bytes past m_seen are fed, because feed() has already moved its state over the earlier
    // ones and would count body bytes twice.
    feed(bytes.constData() + m_seen, bytes.size() - m_seen);
    m_seen = m_stage == Stage::Refused ? 0 : bytes.size();
}

// If 300 bytes were looked at and the server then read them all, m_seen drops to 0. Left at 300,
// the next 200 bytes would meet the early return in look() and pass unfollowed.
void BodyGate::remember()
{
    m_seen = m_stage == Stage::Refused ? 0 : m_socket->bytesAvailable();
}

std::optional<RequestHead> BodyGate::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.first().isEmpty()) // blank lines before a request are allowed
        lines.removeFirst();
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> request = lines.takeFirst().split(' ');
    if (request.size() != 3 || request.at(0).isEmpty() || !request.at(2).startsWith("HTTP/"))
        return std::nullopt;
    RequestHead parsed;
    parsed.method = request.at(0);
    QByteArray target = request.at(1);
    // The query is cut before percent-decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" gives "/a?b".
    if (const qsizetype query = target.indexOf('?'); query >= 0)
        target.truncate(query);
    parsed.path = QString::fromUtf8(QByteArray::fromPercentEncoding(target));
    int count = 0;
    parsed.authorization = headerValue(lines, "authorization", &count);
    const QByteArray encoding = headerValue(lines, "transfer-encoding", &count).toLower();
    parsed.chunked = encoding.contains("chunked");
    if (count > 0 && !parsed.chunked)
        return std::nullopt; // an encoding it cannot follow
    const QByteArray length = headerValue(lines, "content-length", &count);
    // With two lengths, the gate and the HTTP server could disagree on where the body ends.
    if (count > 1)
        return std::nullopt;
    if (count == 1) {
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        if (!ok || value < 0)
            return std::nullopt;
        parsed.contentLength = value;
    }
    if (parsed.chunked && parsed.contentLength)
        return std::nullopt; // two framings of one body
    return parsed;
}

// The data may stop in the middle of a line or a body; m_line and m_left hold the unfinished part
// until the next call. One call may also cover the end of one request and the start of the next.
void BodyGate::feed(const char *data, qsizetype size)
{
    qsizetype at = 0;
    while (at < size && m_stage != Stage::Refused) {
        switch (m_stage) {
        case Stage::Head: {
            // Without a newline, end equals size and all remaining bytes are stored; otherwise one
            // line is taken with its newline. The size is checked before completeness, so an
            // endless head is refused while it is still growing.
            const qsizetype end = qsizetype(std::find(data + at, data + size, '\n') - data);
            m_line.append(data + at, std::min(end + 1, size) - at);
            at = std::min(end + 1, size);
            if (m_line.size() > GatedTcpServer::kMaxHeadBytes) {
                refuse(431, "Request Header Fields Too Large", QStringLiteral("ส่วนหัวของคำขอใหญ่เกินไป"));
                break;
            }
            if (end >= size || !(m_line.endsWith("\r\n\r\n") || m_line.endsWith("\n\n")))
                break;
            const std::optional<RequestHead> head = parseHead(m_line);
            m_line.clear();
            if (!head) {
                refuse(400, "Bad Request", QStringLiteral("คำขอไม่ถูกต้อง"));
                break;
            }
            // Without a limit callback the limit is 0, so a Content-Length of 1 or more is
            // refused.
            m_bodyLimit = m_limit ? m_limit(*head) : 0;
            m_bodySeen = 0;
            if (head->contentLength && *head->contentLength > m_bodyLimit) {
                refuse(413, "Payload Too Large",
                    QStringLiteral("ข้อมูลที่ส่งมามีขนาดเกิน ") + QString::number(m_bodyLimit) + QStringLiteral(" ไบต์"));
                break;
            }
            if (head->chunked) {
                m_stage = Stage::ChunkSize;
            } else if (head->contentLength.value_or(0) > 0) {
                m_left = *head->contentLength;
                m_stage = Stage::Body;
            }
            break;
        }
        case Stage::Body:
        case Stage::ChunkData: {
            // Taking at most m_left leaves the rest for the next stage: with 10 bytes left of a
            // body and 25 at hand, 10 are skipped and 15 are read as the next head.
            const qint64 taken = std::min<qint64>(m_left, size - at);
            at += taken;
            m_left -= taken;
            if (m_left == 0)
                m_stage = m_stage == Stage::Body ? Stage::Head : Stage::ChunkEnd;
            break;
        }
        case Stage::ChunkSize:
        case Stage::ChunkEnd:
        case Stage::Trailer: {
            const qsizetype end = qsizetype(std::find(data + at, data + size, '\n') - data);
            m_line.append(data + at, std::min(end + 1, size) - at);
            at = std::min(end + 1, size);
            if (m_line.size() > kMaxChunkLine) {
                refuse(400, "Bad Request", QStringLiteral("คำขอไม่ถูกต้อง"));
                break;
            }
            if (end >= size)
                break;
            QByteArray line = m_line.trimmed();
            m_line.clear();
            if (m_stage == Stage::ChunkEnd) {
                if (!line.isEmpty())
                    refuse(400, "Bad Request", QStringLiteral("คำขอไม่ถูกต้อง"));
                else
                    m_stage = Stage::ChunkSize;
                break;
            }
            if (m_stage == Stage::Trailer) {
                if (line.isEmpty())
                    m_stage = Stage::Head;
                break;
            }
            // A size line of "1A;name=x" is cut to "1A" and read as hexadecimal, 26 bytes.
            if (const qsizetype extension = line.indexOf(';'); extension >= 0)
                line.truncate(extension);
            bool ok = false;
            const qint64 chunk = line.trimmed().toLongLong(&ok, 16);
            if (!ok || chunk < 0) {
                refuse(400, "Bad Request", QStringLiteral("คำขอไม่ถูกต้อง"));
                break;
            }
            if (chunk == 0) {
                m_stage = Stage::Trailer;
                break;
            }
            // A body that streams past its limit is cut off before the server keeps it.
            m_bodySeen += chunk;
            // The announced size counts before its data arrives: with a limit of 100, a chunk of
            // 60 passes and a following one of 50 makes 110, refused at its size line.
            if (m_bodySeen > m_bodyLimit) {
                refuse(413, "Payload Too Large",
                    QStringLiteral("ข้อมูลที่ส่งมามีขนาดเกิน ") + QString::number(m_bodyLimit) + QStringLiteral(" ไบต์"));
                break;
            }
            m_left = chunk;
            m_stage = Stage::ChunkData;
            break;
        }
        case Stage::Refused:
            break;
        }
    }
}

void BodyGate::refuse(int status, const QByteArray &reason, const QString &message)
{
    m_stage = Stage::Refused;
    // The HTTP server reads nothing more of this connection.
    if (m_httpServer)
        QObject::disconnect(m_socket, &QTcpSocket::readyRead, m_httpServer, nullptr);
    const QByteArray body = QJsonDocument(
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), message },
            { QStringLiteral("error"),
                message } }).toJson(QJsonDocument::Compact);
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body);
    m_socket->readAll();
    QPointer<QTcpSocket> socket(m_socket);
    // The signal can come several times for one answer, so the connection closes only when nothing
    // is left to send. The timer below covers a peer that does not take the answer.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [socket] {
        if (socket && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
    QTimer::singleShot(kRefusedLingerMs, this, [socket] {
        if (socket)
            socket->abort();
    });
}

} // namespace standin
