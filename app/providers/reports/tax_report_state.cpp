/*
 * Fetches a period's tax data from the sales or the purchasing service, whichever the kind fixed
 * at construction selects, and turns it into rows, a summary and a saved workbook. A load takes a
 * ticket, waits for the server, reads the answer into local values and touches the shared state
 * again just when the object is still alive and the ticket is still the latest. Sales answers are
 * read and summed on a worker, so the static readers must not depend on members. The table model
 * holds its own list of rows and changes when setRows is called, not when a load ends.
 */
#include "providers/reports/tax_report_state.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "models/sales/sale.h"
#include "services/api/api_exceptions.h"
#include "services/purchasing/purchase_order_service.h"
#include "services/sales/sale_service.h"
#include "utils/date_time.h"
#include "utils/download_files.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("TaxReportState") };

// Names the JSON type for the log. An absent key and an explicit null both give "Null"; texts,
// numbers and booleans share "Value".
QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return QStringLiteral("Null");
    default:
        return QStringLiteral("Value");
    }
}

QString compact(const QJsonValue &value)
{
    // QJsonDocument takes just an object or an array at its top, so other values go through
    // QVariant below; null and absent ones become empty text.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// Reads an amount that is safe to add up: a text such as "12.5", a missing key or a non-finite
// number counts as 0, since one NaN would turn the whole sum into NaN.
double finiteNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isDouble() && std::isfinite(number) ? number : 0.0;
}

} // namespace

TaxReportState::TaxReportState(Kind kind, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_kind(kind)
{
    // The service of the other kind stays null, so any use of m_sales or m_purchases must first
    // branch on m_kind, as load and exportWorkbook do.
    if (kind == Kind::sales)
        m_sales = std::make_unique<SaleService>();
    else
        m_purchases = std::make_unique<PurchaseOrderService>();
    const QDate today = core::Clock::now().date();
    m_start = QDate(today.year(), today.month(), 1);
    // The day before the next month's first, which handles every month length: 1 February 2024
    // becomes 1 March, then 29 February.
    m_end = m_start.addMonths(1).addDays(-1);
}

// Defined here because unique_ptr needs the complete service types to delete them, and the header
// just declares them.
TaxReportState::~TaxReportState() = default;

QString TaxReportState::title() const
{
    return m_kind == Kind::sales ? QStringLiteral("รายงานภาษีขาย") : QStringLiteral("รายงานภาษีซื้อ");
}

void TaxReportState::setPeriod(QDate first, QDate last)
{
    // An invalid or reversed period is ignored without a notification or a load; a single day,
    // with first equal to last, is accepted.
    if (!first.isValid() || !last.isValid() || first > last)
        return;
    m_start = first;
    m_end = last;
    notifyListeners();
    // Nobody awaits this load, so its result reaches the screen through the notifications and
    // loadFailed.
    core::runDetached(load(), QStringLiteral("TaxReportState"));
}

// Runs on a worker when called from load. The rows come out in the answer's order, and one
// unreadable record rejects the whole answer, so a sum can't silently cover part of a period.
QList<TaxReportState::Row> TaxReportState::salesRows(const QJsonObject &data)
{
    const QJsonValue list = data.value(u"data");
    kLog.given(QStringLiteral("📊 Tax Report Raw Data:"));
    kLog.given(QStringLiteral("  Keys: ") + data.keys().join(QStringLiteral(", ")));
    kLog.given(QStringLiteral("  Summary: ") + compact(data.value(u"summary")));
    kLog.given(QStringLiteral("  Data type: ") + kindName(list));
    // A value that is no list logs length 0 here, so the log describes the answer before the throw
    // below.
    kLog.given(QStringLiteral("  Data length: ") + QString::number(list.isArray() ? list.toArray().size() : 0));
    if (!list.isArray())
        throw AppError(QStringLiteral("\"data\" is not a list"));
    const QJsonArray records = list.toArray();
    kLog.given(QString());
    kLog.given(QStringLiteral("  All records:"));
    QList<Row> rows;
    rows.reserve(records.size());
    for (qsizetype at = 0; at < records.size(); ++at) {
        const QJsonValue record = records.at(at);
        kLog.given(QStringLiteral("  [") + QString::number(at) + QStringLiteral("]: ") + compact(record));
        if (!record.isObject())
            throw AppError(QStringLiteral("\"data\" holds a record that is not a map"));
        Sale sale;
        try {
            sale = Sale::fromJson(record.toObject());
        } catch (const std::exception &failure) {
            // Rethrown as AppError so that callers meet one failure type for an answer that does
            // not read.
            throw AppError(describeFailure(failure));
        }
        Row row;
        // The conversion comes before the date is taken, because one moment can fall on different
        // days in different time zones. A sale without a valid time keeps its row, with no date.
        if (sale.createdAt && sale.createdAt->isValid())
            row.date = core::Clock::inShop(*sale.createdAt).date();
        row.number = sale.billNumber.value_or(QString());
        row.party = sale.customerName.value_or(QString());
        // A non-finite amount becomes 0 so that it cannot spoil sumOf.
        row.subtotal = std::isfinite(sale.subtotal) ? sale.subtotal : 0.0;
        row.tax = std::isfinite(sale.tax) ? sale.tax : 0.0;
        row.remarks = sale.remarks.value_or(QString());
        rows.append(row);
    }
    // Just the shape of the summary is checked, and absent or null passes; its figures are not
    // used, as load sums the rows instead.
    const QJsonValue summary = data.value(u"summary");
    if (!summary.isUndefined() && !summary.isNull() && !summary.isObject())
        throw AppError(QStringLiteral("\"summary\" is not a map"));
    return rows;
}

// Absent or null "data" means no rows here, whereas salesRows throws for it. Remarks are left
// empty, and the purchase table has no column for them.
QList<TaxReportState::Row> TaxReportState::purchaseRows(const QJsonObject &data)
{
    const QJsonValue list = data.value(u"data");
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw AppError(QStringLiteral("\"data\" is not a list"));
    QList<Row> rows;
    for (const QJsonValue &value : list.toArray()) {
        if (!value.isObject())
            throw AppError(QStringLiteral("\"data\" holds a row that is not a map"));
        const QJsonObject order = value.toObject();
        Row row;
        // The date is taken as parseIso gives it, without the inShop step of the sales rows; a
        // text it cannot read leaves the row undated.
        const QDateTime when = datetime::parseIso(order.value(u"order_date").toString());
        if (when.isValid())
            row.date = when.date();
        row.number = order.value(u"order_number").toString();
        row.party = order.value(u"supplier_name").toString();
        row.subtotal = finiteNumber(order.value(u"subtotal"));
        row.tax = finiteNumber(order.value(u"tax"));
        rows.append(row);
    }
    return rows;
}

// Two rows of 100 with tax 7 and 200 with tax 14 give count 2, subtotal 300, tax 21 and grand
// total 321. An empty list gives zeros.
TaxReportState::Summary TaxReportState::sumOf(const QList<Row> &rows)
{
    Summary s;
    s.count = rows.size();
    for (const Row &row : rows) {
        s.subtotal += row.subtotal;
        s.tax += row.tax;
    }
    s.grandTotal = s.subtotal + s.tax;
    return s;
}

QCoro::Task<void> TaxReportState::load()
{
    // The screen may close while the server answers. Between the first wait and the check of this
    // guard no member is touched, and new code there must keep to that.
    auto alive = core::aliveGuard(this);
    if (!m_start.isValid() || !m_end.isValid())
        co_return;
    // Makes earlier loads stale: if February is asked for and then March, a February answer that
    // arrives last is dropped.
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    notifyListeners();
    const QString start = datetime::toDateParam(m_start);
    const QString end = datetime::toDateParam(m_end);
    std::optional<QList<Row>> rows;
    std::optional<Summary> summary;
    QString failure;
    try {
        if (m_kind == Kind::sales) {
            QCoro::Task<QJsonObject> call = m_sales->getTaxReport(start, end);
            QJsonObject data = co_await std::move(call);
            // A month of bills: read and summed on a worker, the answer freed there too.
            QFuture<core::Aside<std::pair<QList<Row>, Summary>>> reading
                = core::runAside([data = std::move(data)]() mutable {
                      // The exchange moves the answer into a temporary that dies at the end of
                      // this statement, before the summing; this is why the lambda is mutable.
                      QList<Row> read = salesRows(std::exchange(data, {}));
                      // Must come before the move below, which empties the list.
                      const Summary sum = sumOf(read);
                      return std::make_pair(std::move(read), sum);
                  });
            core::Aside<std::pair<QList<Row>, Summary>> read = co_await reading;
            auto [salesRead, salesSum] = read.take();
            rows = std::move(salesRead);
            summary = salesSum;
        } else {
            QCoro::Task<QJsonObject> call = m_purchases->getPurchaseTaxReport(start, end);
            const QJsonObject data = co_await std::move(call);
            rows = purchaseRows(data);
            // The server's figures are taken as they are, with missing ones read as 0. Without a
            // summary the optional stays empty, and a successful load then clears the one shown
            // before.
            const QJsonValue given = data.value(u"summary");
            if (given.isObject()) {
                const QJsonObject s = given.toObject();
                summary
                    = Summary { s.value(u"total_transactions").toInteger(), finiteNumber(s.value(u"total_subtotal")),
                          finiteNumber(s.value(u"total_tax")), finiteNumber(s.value(u"grand_total")) };
            } else if (!given.isUndefined() && !given.isNull()) {
                throw AppError(QStringLiteral("\"summary\" is not a map"));
            }
        }
    } catch (...) {
        // The purchase branch fills rows before it checks the summary, so they are dropped here;
        // otherwise a bad summary would pass for a success.
        rows.reset();
        failure = describeCurrentFailure();
    }
    // An overtaken load leaves m_loading alone, because the newer load now owns that flag, and its
    // own failure is not announced.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (rows) {
        // The new rows are in place before the old list is handed over for release. The optional
        // still counts as filled after its content is moved out, which the test for a failure
        // below relies on.
        core::releaseAside(std::exchange(m_rows, std::move(*rows)));
        m_summary = summary;
    }
    // Comes before loadFailed, so a receiver of the message already finds the loading flag down.
    notifyListeners();
    if (!rows)
        Q_EMIT loadFailed(QStringLiteral("เกิดข้อผิดพลาด: ") + failure);
}

QString TaxReportState::fileName() const
{
    const QString stem = m_kind == Kind::sales ? QStringLiteral("tax_report_") : QStringLiteral("purchase_tax_report_");
    return stem + m_start.toString(QStringLiteral("yyyyMMdd")) + u'_' + m_end.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".xlsx");
}

// A call made while an export is running gets a default outcome and starts no second download.
QCoro::Task<FileOutcome> TaxReportState::exportWorkbook()
{
    auto alive = core::aliveGuard(this);
    if (m_exporting)
        co_return FileOutcome {};
    // Set before the first wait, so that a second call already sees it.
    m_exporting = true;
    notifyListeners();
    const QString start = datetime::toDateParam(m_start);
    const QString end = datetime::toDateParam(m_end);
    // Name and dates are fixed before the wait; a period changed during the download affects
    // neither the request nor the file's name.
    const QString name = fileName();
    FileOutcome outcome;
    try {
        ApiResponse answer;
        if (m_kind == Kind::sales) {
            QCoro::Task<ApiResponse> call = m_sales->downloadTaxReportExcel(start, end);
            answer = co_await std::move(call);
        } else {
            QCoro::Task<ApiResponse> call = m_purchases->downloadPurchaseTaxReportExcel(start, end);
            answer = co_await std::move(call);
        }
        // A workbook is a zip file; an error page that came back with a success status is not one.
        if (!answer.rawBody.startsWith("PK"))
            throw AppError(QStringLiteral("ไฟล์ที่ได้รับไม่ใช่ไฟล์ Excel"));
        // The one copy of the file goes to a worker, which writes it whole beside its name and
        // then renames it.
        QFuture<core::Aside<QString>> saving = core::runAside([bytes = std::exchange(answer.rawBody, {}), name] {
            return downloadfiles::saveToDownloads(bytes, name, name, true);
        });
        core::Aside<QString> saved = co_await saving;
        const QString path = saved.take();
        outcome = { true, QStringLiteral("ดาวน์โหลดสำเร็จ: ") + name, path };
    } catch (...) {
        outcome = { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure(), {} };
    }
    // The file may already be saved by now; just the outcome is dropped when the state is gone.
    if (!alive)
        co_return FileOutcome {};
    m_exporting = false;
    notifyListeners();
    co_return outcome;
}

TaxReportTableModel::TaxReportTableModel(TaxReportState::Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

// The reset pair makes attached views discard their old indexes and ask again for the counts, so
// the list must be swapped between the two calls.
void TaxReportTableModel::setRows(QList<TaxReportState::Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TaxReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TaxReportTableModel::columnCount(const QModelIndex &parent) const
{
    // Purchases lack the last column, the remarks.
    return parent.isValid() ? 0 : (m_kind == TaxReportState::Kind::sales ? 8 : 7);
}

QVariant TaxReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (index.column() == 5 || index.column() == 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const TaxReportState::Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        // The order number is the row's position counted from 1, not a field of the record.
        return QString::number(index.row() + 1);
    case 1:
        return row.date ? datetime::formatDate(*row.date) : QStringLiteral("-");
    case 2:
        return row.number;
    case 3:
        return row.party;
    case 4:
        // A row carries no branch, so the column stays blank under its heading.
        return QString();
    case 5:
        return numfmt::formatGrouped(row.subtotal);
    case 6:
        return numfmt::formatGrouped(row.tax);
    default:
        return row.remarks;
    }
}

// The column numbers must match those in data. Columns 2 to 4 change their heading with the kind,
// and row headers get no text.
QVariant TaxReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const bool sales = m_kind == TaxReportState::Kind::sales;
    switch (section) {
    case 0:
        return QStringLiteral("ลำดับที่");
    case 1:
        return QStringLiteral("วันที่");
    case 2:
        return sales ? QStringLiteral("เลขที่เอกสาร") : QStringLiteral("เลขที่ใบสั่งซื้อ");
    case 3:
        return sales ? QStringLiteral("ผู้ซื้อสินค้า/ผู้รับบริการ") : QStringLiteral("ผู้ขายสินค้า/ผู้ขายบริการ");
    case 4:
        return sales ? QStringLiteral("สาขาที่") : QString();
    case 5:
        return QStringLiteral("มูลค่าสินค้า/บริการ");
    case 6:
        return QStringLiteral("ภาษี");
    default:
        return QStringLiteral("หมายเหตุ");
    }
}
