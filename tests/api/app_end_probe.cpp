// A program that ends while one of its requests is still under way: a server of its own takes the
// request and never answers, and main returns. Prints "ended: <kind>" when the awaiting request
// ends (it must, with the application's end); tst_api_limits runs it and reads what it left.
#include "services/api/api_exceptions.h"
#include "services/api/api_transport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

QCoro::Task<void> awaitAnswer(QString baseUrl)
{
    ApiCall call;
    call.baseUrl = std::move(baseUrl);
    call.path = QStringLiteral("/never");
    try {
        co_await ApiTransport::send(std::move(call));
        std::puts("ended: answered");
    } catch (const ApiFailure &failure) {
        std::printf("ended: %s\n", qPrintable(ApiFailure::kindName(failure.kind())));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost, 0))
        return 2;
    QTcpSocket *taken = nullptr;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { taken = silent.nextPendingConnection(); });
    awaitAnswer(QStringLiteral("http://127.0.0.1:") + QString::number(silent.serverPort()));
    // Until the request is on the wire, so that it is under way when the application ends.
    const QDeadlineTimer deadline(10000);
    while (!(taken && taken->bytesAvailable() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!taken)
        return 3;
    std::puts("under way");
    std::fflush(stdout);
    return 0;
}
