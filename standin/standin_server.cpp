/*
 * Runs the shop's HTTP server on a loopback address over one SQLite connection. The constructor
 * wires guards and routes into a shared router; start() then opens and seeds the database and
 * begins to listen, and stop() takes the listener down before the database. For a request's head,
 * bodyLimitFor() chooses how large a body may follow, by session and role. Whether m_http is set
 * is the running state, and a failed start() leaves its reason in m_error.
 */
#include "standin_server.h"

#include "shop_day.h"

#include "routes/counter_routes.h"
#include "routes/customer_routes.h"
#include "routes/sale_refund_routes.h"
#include "routes/sale_routes.h"
#include "routes/serial_routes.h"
#include "routes/stock_document_routes.h"
#include "routes/stock_routes.h"
#include "routes/supplier_routes.h"

#include "access_rules.h"
#include "resource_sql.h"
#include "routed_http_server.h"
#include "routes/attribute_routes.h"
#include "routes/barcode_lookup_routes.h"
#include "routes/bom_routes.h"
#include "routes/booking_routes.h"
#include "routes/counting_routes.h"
#include "routes/database_routes.h"
#include "routes/debt_routes.h"
#include "routes/document_routes.h"
#include "routes/dubious_log_routes.h"
#include "routes/expense_routes.h"
#include "routes/expiration_routes.h"
#include "routes/product_group_routes.h"
#include "routes/product_import_routes.h"
#include "routes/product_routes.h"
#include "routes/project_routes.h"
#include "routes/promotion_routes.h"
#include "routes/purchase_order_routes.h"
#include "routes/qr_extract_routes.h"
#include "routes/quotation_routes.h"
#include "routes/report_routes.h"
#include "routes/requisition_routes.h"
#include "routes/sale_calculation_routes.h"
#include "routes/sales_report_routes.h"
#include "routes/shift_report_routes.h"
#include "routes/shift_routes.h"
#include "routes/shop_resources.h"
#include "routes/shop_settings_routes.h"
#include "routes/tax_report_routes.h"
#include "routes/telegram_routes.h"
#include "routes/user_routes.h"
#include "routes/worker_routes.h"
#include "schema/shop_schema.h"
#include "seed/demo_sales.h"
#include "seed/demo_seed.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSqlError>

namespace standin {

namespace {

// Qt keeps connections by name for the whole process, and adding a name twice replaces the earlier
// connection, so each server takes its own number. fetchAndAddRelaxed() returns the value before
// the addition, hence the + 1: the first server gets "standin-1". Relaxed order is enough, as only
// the number's uniqueness matters.
QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("standin-") + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// Members are initialised in the order the class declares them, so m_options and m_connectionName
// must be declared ahead of the members built from them. The options are read from m_options,
// since the parameter has been moved from.
StandinServer::StandinServer(StandinOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_connectionName(nextConnectionName())
    , m_resources(m_router, m_connectionName)
    , m_auth(
          m_connectionName, m_options.shopName, m_options.tokenLifetimeSecs, m_options.clock, m_options.loginThrottle)
    , m_writes(m_connectionName)
{
    ShopResources::install(m_resources);
    // The token guard comes first, so guards added later see the signed-in user.
    m_auth.install(m_router);
    AccessRules::install(m_router);
    ShiftRoutes::install(m_router, m_connectionName);
    WorkerRoutes::install(*this);
    // The nesting fixes the order: attributes are installed first, their result goes to the
    // product groups, and the result of those goes to the counter routes.
    CounterRoutes::install(
        *this, ProductGroupRoutes::install(*this, AttributeRoutes::install(m_router, m_connectionName)));
    StockRoutes::install(*this);
    StockDocumentRoutes::install(*this);
    ProductRoutes::install(*this);
    ProductImportRoutes::install(*this);
    PromotionRoutes::install(*this);
    SaleCalculationRoutes::install(*this);
    ShopSettingsRoutes::install(*this);
    UserRoutes::install(m_router, m_connectionName);
    DatabaseRoutes::install(*this);
    QrExtractRoutes::install(m_router);
    TelegramRoutes::install(m_router, m_telegram);
    CustomerRoutes::install(*this);
    SaleRoutes::install(*this);
    SaleRefundRoutes::install(*this);
    DebtRoutes::install(*this);
    DubiousLogRoutes::install(m_router, m_connectionName);
    ShiftReportRoutes::install(m_router, m_connectionName);
    BarcodeLookupRoutes::install(m_router);
    QuotationRoutes::install(*this);
    ReportRoutes::install(*this);
    SalesReportRoutes::install(*this);
    TaxReportRoutes::install(*this);
    ExpenseRoutes::install(*this);
    BookingRoutes::install(*this);
    BomRoutes::install(*this);
    ProjectRoutes::install(*this);
    RequisitionRoutes::install(*this);
    SerialRoutes::install(*this);
    ExpirationRoutes::install(*this);
    CountingRoutes::install(*this);
    DocumentRoutes::install(*this);
    SupplierRoutes::install(*this);
    PurchaseOrderRoutes::install(*this);
    // Last: it wraps the write routes installed above.
    m_writes.install(m_router);
}

StandinServer::~StandinServer()
{
    stop();
}

QSqlDatabase StandinServer::database() const
{
    // Before start() and after stop() the name is not registered, and Qt answers with an invalid
    // database.
    return QSqlDatabase::database(m_connectionName, false);
}

bool StandinServer::openDatabase()
{
    // An in-memory database vanishes with its connection, so without a path the data lasts from
    // start() to stop().
    const QString path = m_options.databasePath.isEmpty() ? QStringLiteral(":memory:") : m_options.databasePath;
    if (path != QLatin1String(":memory:") && m_options.freshDatabase) {
        // The empty suffix is the database file itself; "-wal" and "-shm" are the side files of
        // SQLite's write-ahead log. They go too, so that a new file does not meet the log of the
        // old one.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
            // QFile::remove() also fails for a missing file, so existence is tested first and only
            // a file that stays behind is an error.
            if (QFile::exists(path + suffix) && !QFile::remove(path + suffix)) {
                m_error = QStringLiteral("cannot remove old database ") + path + suffix;
                return false;
            }
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!ShopSchema::create(db, &m_error))
        return false;
    // The lists every shop starts from, written into a database that has none (a kept file keeps
    // its own).
    if (!WorkerRoutes::seed(db)) {
        m_error = db.lastError().text();
        return false;
    }
    if (!ShopSettingsRoutes::seed(db, &m_error))
        return false;
    // Kept as JSON records; each kind is seeded the first time a database meets it.
    if (!PromotionRoutes::ensureSeeded(m_connectionName, &m_error)
        || !AttributeRoutes::ensureSeeded(m_connectionName, &m_error)
        || !ProductGroupRoutes::ensureSeeded(m_connectionName, m_options.demoProduction, &m_error))
        return false;
    // A kept file with the demo data ends here and is not seeded twice. Otherwise the chain below
    // runs in its written order and stops at the first failure. A part that is switched off counts
    // as done through its "!option ||" or "<= 0 ||" test, and the two settleSeeded() calls close
    // the chain whatever the options.
    if (DemoSeed::isSeeded(db))
        return true;
    // The credit sales take fixed ids, so they go in before the month of demo sales.
    return DemoSeed::seed(db, m_options.shopName, m_options.extraProducts, &m_error)
        && (!m_options.demoDebts || DebtRoutes::seed(db, &m_error)) && (!m_options.demoPurchasing || seedPurchasing(db))
        && (m_options.demoSalesDays <= 0 || DemoSales::seed(db, m_options.demoSalesDays, ShopDay::now(), &m_error))
        && (!m_options.demoProduction || seedProduction(db)) && ProjectRoutes::seed(db, &m_error)
        && RequisitionRoutes::seed(db, &m_error)
        && (!m_options.demoInventory
            || (StockRoutes::seedBackStore(db, ResourceSql::nowText(), &m_error)
                && SerialRoutes::seed(db, ResourceSql::nowText(), &m_error)
                && ExpirationRoutes::seed(db, ResourceSql::nowText(), &m_error)))
        && (!m_options.demoCounting || CountingRoutes::seed(db, ResourceSql::nowText(), &m_error))
        && (!m_options.demoCounting || DocumentRoutes::seed(db, ResourceSql::nowText(), &m_error))
        && StockRoutes::settleSeeded(db, &m_error) && CustomerRoutes::settleSeeded(db, &m_error);
}

bool StandinServer::seedProduction(QSqlDatabase &db)
{
    const QString now = ResourceSql::nowText();
    return BomRoutes::seed(db, now, &m_error) && ProductGroupRoutes::seedDemo(db, now, &m_error)
        && CounterRoutes::seedBoard(db, now, &m_error) && DemoSeed::seedWeighedProduct(db, now, &m_error);
}

bool StandinServer::seedPurchasing(QSqlDatabase &db)
{
    // Before the demo sales' received purchases, so the seeded orders keep the ids the seeded
    // goods receipt names.
    const QString now = ResourceSql::nowText();
    // The && runs the suppliers before the orders and skips the orders when the suppliers fail, so
    // m_error keeps the first reason.
    return SupplierRoutes::seed(db, now, &m_error) && PurchaseOrderRoutes::seed(db, now, &m_error);
}

void StandinServer::closeDatabase()
{
    // start() can fail while removing old files, before the connection was added, and stop() can
    // run on a server that was not started; both leave nothing to close.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // removeDatabase() must not run while a handle to the connection is alive, so the inner
        // block ends this one first.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool StandinServer::start()
{
    if (isRunning())
        return true;
    m_error.clear();
    // Tested before openDatabase(), so a refused address neither creates nor deletes a database
    // file.
    if (!m_options.host.isLoopback()) {
        m_error = QStringLiteral("the stand-in listens on loopback addresses only, not ") + m_options.host.toString();
        return false;
    }
    if (!openDatabase()) {
        // The failure may have come after the connection was added, for example during seeding.
        // Removing it lets the next start() begin anew.
        closeDatabase();
        return false;
    }
    m_http = std::make_unique<RoutedHttpServer>(m_router, m_options.maxRequestBodyBytes);
    // The port is taken from the listener's result, not from the options, so the URLs name the one
    // in use; 0 means it could not listen.
    m_port = m_http->listenGated(
        m_options.host, m_options.port, [this](const RequestHead &head) { return bodyLimitFor(head); });
    if (m_port == 0) {
        m_error = QStringLiteral("cannot listen on ") + m_options.host.toString() + QLatin1Char(':')
            + QString::number(m_options.port);
        // isRunning() tests only this pointer, so a listener left here would make a failed start
        // look like a running server.
        m_http.reset();
        closeDatabase();
        return false;
    }
    return true;
}

// A request without a live session of an active account gets the anonymous limit, a signed-in one
// the larger tier's constant, and a whole-shop upload by a permitted role the configured maximum.
// Each std::min keeps that maximum as the ceiling, so a setting below a tier's constant wins.
qint64 StandinServer::bodyLimitFor(const RequestHead &head)
{
    const qint64 most = m_options.maxRequestBodyBytes;
    const QByteArray scheme = "bearer ";
    const QByteArray &header = head.authorization;
    // ShopAuth::bearerToken() needs a RequestContext, while only the head is at hand here, so the
    // scheme is matched again. A change to the accepted form belongs in both places, or a token
    // the guard accepts would get the anonymous limit.
    const QString token = header.size() > scheme.size() && header.first(scheme.size()).toLower() == scheme
        ? QString::fromLatin1(header.mid(scheme.size()).trimmed())
        : QString();
    // This queries the server's connection, which Qt ties to the thread that uses it, so the
    // callback has to run on the thread that opened the database.
    const std::optional<AuthUser> user = token.isEmpty() ? std::nullopt : m_auth.sessionUser(token);
    if (!user || !user->active)
        return std::min(RoutedHttpServer::kAnonymousBodyBytes, most);
    // The uploads that carry a whole shop, for the roles that may send them.
    static const QStringList wholeShop { QStringLiteral("/api/database/restore"),
        QStringLiteral("/api/product-import/upload") };
    // The roles come from AccessRules, so this limit follows the access table. A signed-in user
    // whose role is not listed there gets the ordinary limit even on these paths.
    if (head.method == "POST" && wholeShop.contains(head.path)
        && AccessRules::rolesFor(HttpMethod::Post, head.path).contains(user->role))
        return most;
    return std::min(RoutedHttpServer::kSignedInBodyBytes, most);
}

void StandinServer::stop()
{
    // The listener goes first, so that no handler is left to work on a closed connection. A second
    // call does no harm: the pointer is already empty and closeDatabase() finds no connection.
    m_http.reset();
    m_port = 0;
    closeDatabase();
}

bool StandinServer::isRunning() const
{
    return m_http != nullptr;
}

quint16 StandinServer::port() const
{
    return m_port;
}

QUrl StandinServer::baseUrl() const
{
    // m_port is 0 except between a successful start() and the next stop(), so the URL, like that
    // of apiUrl(), names a usable port only while the server runs.
    return listenerUrl(m_options.host, m_port);
}

QUrl StandinServer::apiUrl() const
{
    return listenerApiUrl(m_options.host, m_port);
}

QString StandinServer::errorString() const
{
    // Kept until the next start() of a stopped server clears it; stop() leaves it in place, so the
    // reason can still be read afterwards.
    return m_error;
}

} // namespace standin
