#pragma once
// An HTTP/1.1 proxy on 127.0.0.1 in front of a real server (the stand-in) for tests of answers
// that are lost after the server acted: each request is passed on, and the server's answer is
// then given back, withheld (for good, or until the test gives it back), dropped with the
// connection, delayed, or replaced (a gateway's 504, a body that cannot be read). A request can
// also be dropped before it reaches the server. The server's own headers (such as an echoed
// "Idempotency-Key") go back with its answer. One request per connection and the answer closes
// it, unless keep-alive is on: then answers keep the connection open for the client's next
// request, and a drop closes a connection the client trusts to be open, which is when Qt sends a
// request again by itself if it can rewind its body.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

class ForwardingProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardingProxy)

public:
    struct Action
    {
        // AnswerUnsent: answers status and body without passing the request on.
        enum class Kind { Pass, DropBeforeSending, AnswerUnsent, Hold, DropAfterAnswer, Replace };
        Kind kind = Kind::Pass;
        int delayMs = 0; // Pass and Replace: wait this long after the server answered
        int status = 200; // Replace
        QByteArray body; // Replace
        QByteArray contentType = QByteArrayLiteral("application/json"); // Replace
        QByteArray location; // Replace, AnswerUnsent: a "Location" header when not empty

        static Action pass(int delayMs = 0) { return { Kind::Pass, delayMs, 200, {}, {}, {} }; }
        static Action dropBeforeSending() { return { Kind::DropBeforeSending, 0, 0, {}, {}, {} }; }
        static Action hold() { return { Kind::Hold, 0, 0, {}, {}, {} }; }
        static Action dropAfterAnswer() { return { Kind::DropAfterAnswer, 0, 0, {}, {}, {} }; }
        static Action answerUnsent(int status, QByteArray body, QByteArray location = {})
        {
            return { Kind::AnswerUnsent, 0, status, std::move(body), QByteArrayLiteral("application/json"),
                std::move(location) };
        }
        static Action replace(int status, QByteArray body, QByteArray type = QByteArrayLiteral("application/json"))
        {
            return { Kind::Replace, 0, status, std::move(body), std::move(type), {} };
        }
    };

    explicit ForwardingProxy(QUrl upstream, QObject *parent = nullptr);
    ~ForwardingProxy() override;

    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // The next requests of this method and path (exact, without the query) meet these actions in
    // turn; afterwards they pass.
    void enqueue(const QByteArray &method, const QByteArray &path, Action action);
    void clearActions() { m_actions.clear(); }
    // Requests the server answered (whatever became of the answer), per "METHOD path".
    int answeredCount(const QByteArray &method, const QByteArray &path) const;
    // Answers that a hold keeps back, per "METHOD path", and giving them back as the server gave
    // them (an older request answered after a newer one); the number given back.
    int heldCount(const QByteArray &method, const QByteArray &path) const;
    int releaseHeld(const QByteArray &method, const QByteArray &path);
    void closeAllConnections();

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        int status = 0;
        QByteArray type;
        QByteArray body;
        Headers headers;
    };
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void forward(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);
    void writeAnswer(
        QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body, const Headers &headers = {});

    QUrl m_upstream;
    bool m_keepAlive = false;
    QTcpServer *m_server = nullptr;
    QNetworkAccessManager m_network;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QList<Action>> m_actions;
    QHash<QByteArray, int> m_answered;
    QHash<QByteArray, QList<Held>> m_held;
};

} // namespace testsupport
