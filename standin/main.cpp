// ordelo-standin: the stand-in shop server and central directory as a program, for the demo and
// manual trials.
#include "devices/escpos_printer_server.h"
#include "devices/label_scale_receiver.h"
#include "devices/payment_socket_server.h"
#include "devices/rtsp_camera.h"
#include "directory_server.h"
#include "json_reply.h"
#include "request_context.h"
#include "routes/customer_package_report_routes.h"
#include "routes/customer_routes.h"
#include "routes/dubious_log_routes.h"
#include "routes/shift_report_routes.h"
#include "routes/shop_settings_routes.h"
#include "seed/demo_seed.h"
#include "standin_server.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 0 and the notifier in main reads end 1. They are globals because a
// signal handler is given no context of its own, and stay at -1 until main has made the pair.
int g_signalPipe[2] = { -1, -1 };

// Hands a signal over to the event loop: the byte makes the read end readable, the notifier in
// main then runs as ordinary code and quits there. The byte's value has no meaning; its arrival is
// the message.
void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop reads the pipe and quits.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

// Flushes after each line, because standard output that goes to a file or pipe is buffered in
// blocks and a script waiting for a line would otherwise see it late.
void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Makes the folder as well as naming it, since SQLite creates a missing database file but not a
// missing folder. It runs whenever the options are built, so the folder appears even when --db
// names another file.
QString defaultDatabasePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    folder += QStringLiteral("/ordelo-standin");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/shop.sqlite");
}

// Names the folder without creating it, unlike the database path above.
QString defaultPrinterFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/ordelo-standin/printer");
}

} // namespace

// Reads and checks the options, starts the shop server, fills in demo data and settings, starts
// the directory and the devices, then runs the event loop until a signal. Returns 2 for an option
// value it refuses, 1 when a step of the start fails, and otherwise the event loop's code.
int main(int argc, char *argv[])
{
    // A server that shows no window: the printer's drawing only needs the toolkit's fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is built, so the variable above has to be
    // set before it. A platform already named in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ordelo-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in shop server and central directory for Ordelo (loopback only). By default the directory"
                       " answers on 127.0.0.1:8080 and sends the program to the shop server on 127.0.0.2:8080."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"),
        QStringLiteral("Loopback address of the central directory."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    // Has no default value on purpose of the fallback below: whether it was set at all decides if
    // the directory takes the shop server's port.
    const QCommandLineOption directoryPortOption(QStringLiteral("directory-port"),
        QStringLiteral("Port of the central directory (default: the shop server's port). When the directory's"
                       " address and port are the shop server's, the shop server answers both."),
        QStringLiteral("port"));
    const QCommandLineOption shopHostOption(QStringLiteral("shop-host"),
        QStringLiteral("Loopback address of the shop server; the directory"
                       " gives it as the demo shop's server_ip."),
        QStringLiteral("address"), QStringLiteral("127.0.0.2"));
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port of the shop server (0: any free)."), QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption tokenLifetimeOption(QStringLiteral("token-lifetime"),
        QStringLiteral("Seconds a login's token stays valid."), QStringLiteral("seconds"), QStringLiteral("43200"));
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("SQLite database file."), QStringLiteral("file"), defaultDatabasePath());
    const QCommandLineOption keepOption(
        QStringLiteral("keep"), QStringLiteral("Keep the database's data instead of starting fresh."));
    const QCommandLineOption productsOption(QStringLiteral("products"),
        QStringLiteral("Generated products to add to the demo catalogue."), QStringLiteral("count"),
        QStringLiteral("0"));
    const QCommandLineOption staffCodeOption(QStringLiteral("staff-code"),
        QStringLiteral("The staff code that opens the local-mode console."), QStringLiteral("code"),
        standin::SignupRoutes::kDefaultStaffCode);
    // The default is shown in MiB, divided down from the server's limit in bytes, so the help
    // follows that constant.
    const QCommandLineOption maxBodyOption(QStringLiteral("max-body-mib"),
        QStringLiteral("Largest database restore or product import the shop server takes, in MiB; a larger one "
                       "is answered 413 (other requests: 64 KiB without a sign-in, 16 MiB with one)."),
        QStringLiteral("MiB"), QString::number(standin::RoutedHttpServer::kDefaultMaxBodyBytes / (1024 * 1024)));
    const QCommandLineOption printerPortOption(QStringLiteral("printer-port"),
        QStringLiteral("Port of the network receipt printer (0: none)."), QStringLiteral("port"),
        QStringLiteral("9100"));
    const QCommandLineOption printerHostOption(QStringLiteral("printer-host"),
        QStringLiteral("Loopback address of the network receipt printer."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    const QCommandLineOption printerFolderOption(QStringLiteral("printer-folder"),
        QStringLiteral("Folder the printer writes each job into (PNG and command log)."), QStringLiteral("folder"),
        defaultPrinterFolder());
    const QCommandLineOption paymentPortOption(QStringLiteral("payment-port"),
        QStringLiteral("Port of the payment sockets on 127.0.0.1: the gateway relay under \"/beam\" and the"
                       " payment-notification socket (0: none)."),
        QStringLiteral("port"), QStringLiteral("8091"));
    const QCommandLineOption scalePortOption(QStringLiteral("scale-port"),
        QStringLiteral("UDP port of the label scale on 127.0.0.1, which decodes and logs what it gets (0: none)."),
        QStringLiteral("port"), QStringLiteral("5001"));
    const QCommandLineOption cameraPortOption(QStringLiteral("camera-port"),
        QStringLiteral("RTSP port of the camera on 127.0.0.1, a test pattern at \"/recording\" that logs the"
                       " window each viewer asks for (0: none)."),
        QStringLiteral("port"), QStringLiteral("8554"));
    const QCommandLineOption settingOption(QStringLiteral("setting"),
        QStringLiteral("A shop setting written at start, as name=value (for example label_scale_ip=127.0.0.1);"
                       " may be given more than once."),
        QStringLiteral("name=value"));
    const QCommandLineOption loginFailuresOption(QStringLiteral("login-failures"),
        QStringLiteral("Failed logins of one user from one address before that user is paused there for 30 s"
                       " (0: never paused, for scripted runs that try wrong passwords)."),
        QStringLiteral("count"), QStringLiteral("5"));
    // An option missing from this list is unknown to the parser: giving it on the command line
    // ends the program with an error.
    parser.addOptions(
        { hostOption, directoryPortOption, shopHostOption, portOption, tokenLifetimeOption, dbOption, keepOption,
            productsOption, staffCodeOption, maxBodyOption, printerPortOption, printerHostOption, printerFolderOption,
            paymentPortOption, scalePortOption, settingOption, cameraPortOption, loginFailuresOption });
    // Ends the program by itself for --help and for unknown options. It does not check the values,
    // so each number is checked where it is read below.
    parser.process(app);

    // Reads a port option, or prints which one is wrong and gives nothing, so the caller can
    // return 2. 0 passes, as it has a meaning for these options; "-1" and "abc" fail to parse, and
    // 70000 parses but is above 65535.
    const auto readPort = [&parser](const QCommandLineOption &option) -> std::optional<quint16> {
        bool ok = false;
        const uint port = parser.value(option).toUInt(&ok);
        if (!ok || port > 65535) {
            std::fprintf(stderr, "invalid --%s\n", option.names().constFirst().toUtf8().constData());
            return std::nullopt;
        }
        return quint16(port);
    };

    standin::StandinOptions options;
    // Shared by the number conversions below; each one overwrites it, so it must be tested before
    // the next conversion.
    bool ok = false;
    // Mind the names: the shop server takes --shop-host, while plain --host belongs to the
    // directory.
    options.host = QHostAddress(parser.value(shopHostOption));
    const std::optional<quint16> shopPort = readPort(portOption);
    if (!shopPort)
        return 2;
    options.port = *shopPort;
    options.databasePath = parser.value(dbOption);
    // Without --keep the server is asked for a fresh database, so data that must last from run to
    // run needs the flag.
    options.freshDatabase = !parser.isSet(keepOption);
    options.demoDebts = true;
    options.demoProduction = true;
    options.demoInventory = true;
    options.demoCounting = true;
    options.demoPurchasing = true;
    // The demo shop trades for a month, so the dashboard and the reports have figures to show.
    options.demoSalesDays = 30;
    // A text that is no number converts to 0, which here means "never pause", so ok has to be
    // tested and not just the value. The throttle's other limits stay as the options set them.
    options.loginThrottle.failures = parser.value(loginFailuresOption).toInt(&ok);
    if (!ok || options.loginThrottle.failures < 0) {
        std::fprintf(stderr, "invalid --login-failures\n");
        return 2;
    }
    options.extraProducts = parser.value(productsOption).toInt(&ok);
    if (!ok || options.extraProducts < 0) {
        std::fprintf(stderr, "invalid --products\n");
        return 2;
    }
    // Unlike the counts above, 0 is refused too: a token has to last at least one second.
    options.tokenLifetimeSecs = parser.value(tokenLifetimeOption).toLongLong(&ok);
    if (!ok || options.tokenLifetimeSecs <= 0) {
        std::fprintf(stderr, "invalid --token-lifetime\n");
        return 2;
    }
    // Checked as MiB before it is multiplied, so a huge number cannot overflow. The largest
    // accepted value, 2047, gives 2,146,435,072 bytes, just under 2 GiB.
    const qint64 maxBodyMib = parser.value(maxBodyOption).toLongLong(&ok);
    // QHttpServerRequest holds a body in one QByteArray, so 2 GiB is the most it can take.
    if (!ok || maxBodyMib < 1 || maxBodyMib > 2047) {
        std::fprintf(stderr, "invalid --max-body-mib\n");
        return 2;
    }
    // Widened to qsizetype before multiplying; 16 becomes 16,777,216 bytes.
    options.maxRequestBodyBytes = qsizetype(maxBodyMib) * 1024 * 1024;

    standin::DirectoryOptions directoryOptions;
    directoryOptions.host = QHostAddress(parser.value(hostOption));
    // Without --directory-port the shop's port, already checked, is used again. By default both
    // are 8080, which does not clash because the two addresses differ.
    const std::optional<quint16> directoryPort
        = parser.isSet(directoryPortOption) ? readPort(directoryPortOption) : shopPort;
    if (!directoryPort)
        return 2;
    directoryOptions.port = *directoryPort;
    // Name and address come from the shop server's own options, so the shop the directory lists is
    // the one this program runs.
    directoryOptions.shopName = options.shopName;
    directoryOptions.shopServerIp = options.host.toString();
    directoryOptions.staffCode = parser.value(staffCodeOption);
    // One listener serves both when they were given the same address (port 0 means two free ports).
    const bool shared
        = directoryOptions.host == options.host && directoryOptions.port == options.port && options.port != 0;

    // Made before the handlers are installed, or an early signal would write to descriptor -1 and
    // be lost.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("socketpair");
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // Takes the byte out, since the notifier fires again for as long as its socket has
        // something to read.
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    // From here on Ctrl-C no longer ends the process at once. A signal during the start leaves its
    // byte waiting in the socket, and the program quits when the event loop first looks at it.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Declared first so it is destroyed last: a shared listener's routes point into it.
    standin::DirectoryServer directory(directoryOptions);
    standin::StandinServer server(options);
    // The directory's routes join the shop server's router before it starts listening, and the
    // directory's own listener is then not started below.
    if (shared) {
        directory.shops().install(server.router());
        directory.signup().install(server.router());
    }
    // Runs until the "ready in" line is printed, so that figure covers the server's start, the
    // demo data, the settings and the devices.
    QElapsedTimer timer;
    timer.start();
    if (!server.start()) {
        std::fprintf(stderr, "ordelo-standin: %s\n", server.errorString().toUtf8().constData());
        return 1;
    }
    {
        // A few packages and a use of rights, so the package report has something to show.
        QSqlDatabase db = server.database();
        // These steps run with --keep as well. The block ends the life of db before the program
        // goes on, since Qt warns that a connection is still in use when a handle to it outlives
        // its removal.
        standin::CustomerPackageReportRoutes::seedDemo(db);
        // Past shifts with their sales and drawer cash, for the shift history and its reports.
        standin::ShiftReportRoutes::seedDemo(db);
        // Dubious counter operations of the last week, for the camera viewer and the log report.
        standin::DubiousLogRoutes::seedDemo(db);
        // The past shifts above sell to demo customers too; none joins after buying.
        standin::CustomerRoutes::settleSeeded(db, nullptr);
    }
    // Comes after the server's start because settings are stored through the running server. They
    // are written in the order given, and those before a refused one stay written.
    for (const QString &pair : parser.values(settingOption)) {
        // Splits at the first equals sign, so a value may hold more of them: "a=b=c" sets a to
        // "b=c". No sign (-1) or an empty name (0) is refused here, while an empty value goes on
        // to store().
        const qsizetype equals = pair.indexOf(u'=');
        QString error;
        if (equals <= 0) {
            std::fprintf(stderr, "invalid --setting %s (name=value)\n", pair.toUtf8().constData());
            return 2;
        }
        if (!standin::ShopSettingsRoutes::store(server, pair.left(equals), pair.mid(equals + 1), &error)) {
            std::fprintf(stderr, "ordelo-standin: setting %s: %s\n", pair.left(equals).toUtf8().constData(),
                error.toUtf8().constData());
            return 1;
        }
        // Only the name: a setting may carry a key.
        printLine(QStringLiteral("setting ") + pair.left(equals) + QStringLiteral(" written"));
    }
    // A shared directory is already answered by the shop server, and a second listener on the same
    // address and port could not bind.
    if (!shared && !directory.start()) {
        std::fprintf(stderr, "ordelo-standin: directory: %s\n", directory.errorString().toUtf8().constData());
        return 1;
    }
    const std::optional<quint16> printerPort = readPort(printerPortOption);
    if (!printerPort)
        return 2;
    standin::EscPosPrinterOptions printerOptions;
    printerOptions.host = QHostAddress(parser.value(printerHostOption));
    printerOptions.port = *printerPort;
    printerOptions.folder = parser.value(printerFolderOption);
    standin::EscPosPrinterServer printer(printerOptions);
    // Port 0 leaves the printer built but not started. The object is needed either way, as stop()
    // is called on it at the end.
    if (*printerPort != 0 && !printer.start()) {
        std::fprintf(stderr, "ordelo-standin: printer: %s\n", printer.errorString().toUtf8().constData());
        return 1;
    }

    const std::optional<quint16> scalePort = readPort(scalePortOption);
    if (!scalePort)
        return 2;
    standin::LabelScaleOptions scaleOptions;
    scaleOptions.port = *scalePort;
    standin::LabelScaleReceiver scale(scaleOptions);
    if (*scalePort != 0 && !scale.start()) {
        std::fprintf(stderr, "ordelo-standin: label scale: %s\n", scale.errorString().toUtf8().constData());
        return 1;
    }

    const std::optional<quint16> cameraPort = readPort(cameraPortOption);
    if (!cameraPort)
        return 2;
    standin::RtspCamera camera;
    // The camera is given its port at the start and not through options. Only success or failure
    // is used here, so the message names the port itself.
    if (*cameraPort != 0 && !camera.start(*cameraPort)) {
        std::fprintf(stderr, "ordelo-standin: camera: cannot listen on port %u\n", unsigned(*cameraPort));
        return 1;
    }

    const std::optional<quint16> paymentPort = readPort(paymentPortOption);
    if (!paymentPort)
        return 2;
    // On the shop server's own loopback address, like the server.
    standin::PaymentSocketServer payments(*paymentPort, nullptr, options.host);
    // The object exists even with port 0, because the two routes below hold a reference to it. It
    // lives until main returns, longer than the event loop that runs them.
    if (*paymentPort != 0 && !payments.start()) {
        std::fprintf(stderr, "ordelo-standin: payment sockets: %s\n", payments.errorString().toUtf8().constData());
        return 1;
    }
    // A transfer arriving for the shop: POST {"receiver": …, "amount": …} pushes the amount to the
    // notification sockets of that receiver; {"payment_id": …} completes a gateway payment.
    server.router().addRoute(
        standin::HttpMethod::Post, QStringLiteral("/standin/payments/notify"),
        [&payments](const standin::RequestContext &ctx) -> QHttpServerResponse {
            // A missing or unreadable body becomes an empty object, so both fields are then passed
            // on as empty text instead of the request being refused. Going through QVariant lets
            // the amount be a number or a string: 150 and "150" both arrive as "150".
            const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
            const int reached
                = payments.notify(body.value(u"receiver").toString(), body.value(u"amount").toVariant().toString());
            return standin::JsonReply::success(QJsonObject { { QStringLiteral("reached"), reached } });
        },
        standin::RouteAccess::Public);
    server.router().addRoute(
        standin::HttpMethod::Post, QStringLiteral("/standin/payments/complete"),
        [&payments](const standin::RequestContext &ctx) -> QHttpServerResponse {
            const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
            // Without a payment_id, or with one that is not a string, the latest payment is
            // completed, so a manual trial need not know its id.
            const QString id = body.value(u"payment_id").toString(payments.lastPaymentId());
            return standin::JsonReply::success(
                QJsonObject { { QStringLiteral("completed"), payments.completePayment(id) } });
        },
        standin::RouteAccess::Public);

    // The address is asked of the server, not taken from the options, since --port 0 leaves the
    // choice of port to the system.
    printLine(QStringLiteral("ordelo-standin shop server on ") + server.baseUrl().toString()
        + QStringLiteral(" (API under ") + server.apiUrl().toString() + QStringLiteral(")"));
    printLine(QStringLiteral("central directory on ") + (shared ? server.apiUrl() : directory.apiUrl()).toString()
        + QStringLiteral(" (shop ") + directoryOptions.shopName + QStringLiteral(" -> server_ip ")
        + directoryOptions.shopServerIp + QStringLiteral(")"));
    printLine(QStringLiteral("database: ") + options.databasePath
        + (options.freshDatabase ? QStringLiteral(" (fresh)") : QStringLiteral(" (kept)"))
        + QStringLiteral(", ready in ") + QString::number(timer.elapsed()) + QStringLiteral(" ms"));
    printLine(QStringLiteral("tokens last ") + QString::number(options.tokenLifetimeSecs) + QStringLiteral(" s"));
    printLine(QStringLiteral("shop: ") + server.shopName());
    printLine(QStringLiteral("demo users (user / password / role):"));
    for (const standin::DemoUser &user : standin::DemoSeed::users())
        printLine(QStringLiteral("  ") + user.username + QStringLiteral(" / ") + user.password + QStringLiteral(" / ")
            + user.role);
    printLine(QStringLiteral("staff code (local-mode console): ") + directoryOptions.staffCode);
    // Devices turned off with port 0 are left out of these lines.
    if (*printerPort != 0)
        printLine(QStringLiteral("receipt printer on ") + printerOptions.host.toString() + u':'
            + QString::number(printer.port()) + QStringLiteral(" (ESC/POS), jobs written to ") + printer.folder());
    if (*paymentPort != 0)
        printLine(QStringLiteral("payment gateway relay on ") + payments.beamUrl().toString()
            + QStringLiteral(", payment notifications on ") + payments.notificationUrl().toString()
            + QStringLiteral(" (push one: POST /standin/payments/notify {\"receiver\",\"amount\"})"));
    if (*scalePort != 0)
        printLine(QStringLiteral("label scale on 127.0.0.1:") + QString::number(*scalePort)
            + QStringLiteral(" (UDP), each datagram decoded and logged here"));
    printLine(QStringLiteral("sign-up codes are printed here when a shop asks for one"));
    printLine(QStringLiteral("Ctrl-C stops the server."));

    // Requests, device sockets and the signal notifier are served from within this call, which
    // returns once the notifier asks to quit.
    const int code = QCoreApplication::exec();
    // The printer stops before the servers. directory.stop() is called in shared mode too, where
    // that listener was not started.
    printer.stop();
    directory.stop();
    server.stop();
    printLine(QStringLiteral("ordelo-standin stopped"));
    return code;
}
