// ordelo-standin: the stand-in shop server as a program, for the demo and manual trials.
#include "demo_seed.h"
#include "standin_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop reads the pipe and quits.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString defaultDatabasePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    folder += QStringLiteral("/ordelo-standin");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/shop.sqlite");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ordelo-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in shop server for Ordelo (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Loopback address to listen on."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite database file."),
                                      QStringLiteral("file"), defaultDatabasePath());
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("Keep the database's data instead of starting fresh."));
    const QCommandLineOption productsOption(QStringLiteral("products"),
                                            QStringLiteral("Generated products to add to the demo catalogue."),
                                            QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({hostOption, portOption, dbOption, keepOption, productsOption});
    parser.process(app);

    standin::StandinOptions options;
    bool ok = false;
    options.host = QHostAddress(parser.value(hostOption));
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid --port\n");
        return 2;
    }
    options.port = quint16(port);
    options.databasePath = parser.value(dbOption);
    options.freshDatabase = !parser.isSet(keepOption);
    options.extraProducts = parser.value(productsOption).toInt(&ok);
    if (!ok || options.extraProducts < 0) {
        std::fprintf(stderr, "invalid --products\n");
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("socketpair");
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    standin::StandinServer server(options);
    QElapsedTimer timer;
    timer.start();
    if (!server.start()) {
        std::fprintf(stderr, "ordelo-standin: %s\n", server.errorString().toUtf8().constData());
        return 1;
    }

    printLine(QStringLiteral("ordelo-standin listening on ") + server.baseUrl().toString()
              + QStringLiteral(" (API under ") + server.apiUrl().toString() + QStringLiteral(")"));
    printLine(QStringLiteral("database: ") + options.databasePath
              + (options.freshDatabase ? QStringLiteral(" (fresh)") : QStringLiteral(" (kept)"))
              + QStringLiteral(", ready in ") + QString::number(timer.elapsed()) + QStringLiteral(" ms"));
    printLine(QStringLiteral("shop: ") + server.shopName());
    printLine(QStringLiteral("demo users (user / password / role):"));
    for (const standin::DemoUser &user : standin::DemoSeed::users())
        printLine(QStringLiteral("  ") + user.username + QStringLiteral(" / ") + user.password + QStringLiteral(" / ")
                  + user.role);
    printLine(QStringLiteral("Ctrl-C stops the server."));

    const int code = QCoreApplication::exec();
    server.stop();
    printLine(QStringLiteral("ordelo-standin stopped"));
    return code;
}
