/*
 * Plays a network receipt printer on a loopback address, with a decoder of its own for each
 * connection. Bytes go from onReadyRead() through the decoder to write(), which numbers, draws and
 * stores a job and announces it with jobPrinted. A closed connection goes through
 * onDisconnected(), and stop() sends the open ones the same way, so an uncut remainder is printed
 * as well. Calling start() again stops the running server first.
 */
#include "devices/escpos_printer_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace standin {

EscPosPrinterServer::EscPosPrinterServer(EscPosPrinterOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

namespace {

// The highest job number among the pictures and logs a folder already holds (0 for none), so a
// printer started again on its folder numbers on instead of overwriting earlier jobs.
int lastNumberIn(const QString &folder)
{
    // job-0012.png gives 12; a number too large for int converts to 0 and so has no effect.
    static const QRegularExpression name(QStringLiteral("^job-(\\d+)\\.(png|log)$"));
    int last = 0;
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            last = std::max(last, match.captured(1).toInt());
    }
    return last;
}

} // namespace

EscPosPrinterServer::~EscPosPrinterServer()
{
    stop();
}

bool EscPosPrinterServer::start()
{
    stop();
    if (!m_options.host.isLoopback()) {
        m_error = QStringLiteral("the printer listens on loopback addresses only");
        return false;
    }
    if (m_options.folder.isEmpty()) {
        m_ownFolder = std::make_unique<QTemporaryDir>();
        if (!m_ownFolder->isValid()) {
            m_error = QStringLiteral("no temporary folder for the printed jobs");
            return false;
        }
    } else if (!QDir().mkpath(m_options.folder)) {
        m_error = QStringLiteral("cannot create ") + m_options.folder;
        return false;
    }
    // Has to follow the choice of folder above, since folder() prefers the temporary one. A new
    // temporary folder is empty, so numbering starts at 1 there.
    m_lastNumber = lastNumberIn(folder());
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &EscPosPrinterServer::onNewConnection);
    if (!m_server->listen(m_options.host, m_options.port)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

// The key list is a copy, as onDisconnected() removes entries from the map. The sockets' signals
// are cut first so that closing does not call back into this object, and the server goes last
// because it owns the sockets.
void EscPosPrinterServer::stop()
{
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        onDisconnected(socket);
    }
    delete m_server;
    m_server = nullptr;
}

quint16 EscPosPrinterServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString EscPosPrinterServer::folder() const
{
    return m_ownFolder ? m_ownFolder->path() : m_options.folder;
}

void EscPosPrinterServer::onNewConnection()
{
    // One signal can stand for several waiting connections.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    }
}

void EscPosPrinterServer::onReadyRead(QTcpSocket *socket)
{
    // The shared pointer keeps the decoder alive through the loop even if a jobPrinted handler
    // stops the server.
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    const QByteArray bytes = socket->readAll();
    connection->received += bytes.size();
    for (EscPosJob &job : connection->decoder.feed(bytes))
        write(std::move(job));
}

void EscPosPrinterServer::onDisconnected(QTcpSocket *socket)
{
    // Taking the entry out makes a second call for the same socket return at once.
    const std::shared_ptr<Connection> connection = m_connections.take(socket);
    if (!connection)
        return;
    // Bytes still buffered belong to the stream as well.
    if (socket->bytesAvailable() > 0) {
        const QByteArray rest = socket->readAll();
        connection->received += rest.size();
        for (EscPosJob &job : connection->decoder.feed(rest))
            write(std::move(job));
    }
    if (std::optional<EscPosJob> last = connection->decoder.finish())
        write(std::move(*last));
    if (connection->received == 0)
        ++m_emptyConnections;
    socket->deleteLater();
}

// The counter is shared by all connections, so numbers follow the order in which jobs are
// completed; 7 becomes job-0007 and 12345 keeps its five digits. The page is drawn and the log
// written before the job is moved away.
void EscPosPrinterServer::write(EscPosJob job)
{
    PrintedJob printed;
    printed.number = ++m_lastNumber;
    const QString stem = QDir(folder()).filePath(QStringLiteral("job-%1").arg(printed.number, 4, 10, QChar(u'0')));
    printed.pngPath = stem + QStringLiteral(".png");
    printed.logPath = stem + QStringLiteral(".log");
    printed.page = renderEscPosJob(job);
    printed.page.save(printed.pngPath, "PNG");
    QFile log(printed.logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        log.write(job.log.join(u'\n').toUtf8() + '\n');
    printed.job = std::move(job);
    // Stored before the signal, so a handler already finds the job in the list.
    m_jobs << printed;
    Q_EMIT jobPrinted(printed);
}

} // namespace standin
