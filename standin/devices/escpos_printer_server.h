#pragma once
// The stand-in network receipt printer: listens on a loopback address for raw ESC/POS (the port
// printers use is 9100), decodes each connection's stream and writes every job as a PNG of the
// paper and a log of its commands ("job-0001.png", "job-0001.log") into its folder, numbered on from the jobs the
// folder already holds. Drawing text needs a QGuiApplication.
#include "devices/escpos_decoder.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace standin {

struct EscPosPrinterOptions
{
    QHostAddress host = QHostAddress(QHostAddress::LocalHost); // loopback addresses only
    quint16 port = 0; // 0: any free port
    QString folder; // where jobs are written; empty: a private temporary folder
};

// A job as the stand-in wrote it.
struct PrintedJob
{
    int number = 0;
    QString pngPath;
    QString logPath;
    QImage page;
    EscPosJob job;
};

class EscPosPrinterServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EscPosPrinterServer)

public:
    explicit EscPosPrinterServer(EscPosPrinterOptions options = {}, QObject *parent = nullptr);
    ~EscPosPrinterServer() override;

    // False with errorString() when the address is not a loopback one or cannot be bound.
    bool start();
    void stop();
    quint16 port() const;
    QString errorString() const { return m_error; }
    QString folder() const;

    const QList<PrintedJob> &jobs() const { return m_jobs; }
    // Connections that were opened and closed again without a byte (printer searches do that).
    int emptyConnections() const { return m_emptyConnections; }

Q_SIGNALS:
    void jobPrinted(const standin::PrintedJob &job);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void write(EscPosJob job);

    struct Connection
    {
        EscPosDecoder decoder;
        qint64 received = 0;
    };

    EscPosPrinterOptions m_options;
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    QList<PrintedJob> m_jobs;
    int m_emptyConnections = 0;
    int m_lastNumber = 0; // the number of the latest job in the folder
    QString m_error;
};

} // namespace standin
