/*
 * Loads a shift's reports from the server and derives from them the figures, times and texts for
 * the page and the printed summary. load() fills m_reports in one assignment and the getters read
 * it afresh on each call, so a reload changes them together. Two ways of reading sit side by side:
 * the page's getters turn an unreadable time or text into none or an empty text, while
 * summaryToPrint refuses it with an exception that printSummary turns into a notice.
 */
#include "providers/shifts/shift_detail_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "models/shifts/shift.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/image_url_helper.h"
#include "utils/number_format.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace {

// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("ShiftDetailScreen") };

// An answer shaped {"data": {"shift": ...}} yields the inner object. A "data" that is missing or
// is an array leaves the answer as it stands, so both shapes can be handed in.
QJsonObject unwrapData(const QJsonObject &answer)
{
    const QJsonValue inner = answer.value(u"data");
    return inner.isObject() ? inner.toObject() : answer;
}

std::optional<QDateTime> detailTimeOf(const QJsonObject &record, const QString &key, const QString &fallback)
{
    // The fallback key is tried just when the first is missing or null. A first key holding a
    // number or unparsable text gives none without a look at the fallback, where summaryTime below
    // throws.
    QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        value = record.value(fallback);
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    return time.isValid() ? std::optional(time) : std::nullopt;
}

bool summaryAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A number of the answer (or its decimal text, as the detail reads it); refuses anything else.
void requireAmount(const QJsonValue &value, const char *what)
{
    // NaN goes in as the fallback value, so an amount that cannot be read comes back as NaN and is
    // told apart from a real 0. A missing or null amount passes.
    if (!summaryAbsent(value) && std::isnan(ShiftCloseFigures::amountOf(value, std::nan(""))))
        throw std::runtime_error(std::string(what) + " is not a number");
}

// "key", else "fallback": none when both are missing; throws when present but no date-time.
std::optional<QDateTime> summaryTime(const QJsonObject &record, const QString &key, const QString &fallback)
{
    QString used = key;
    QJsonValue value = record.value(key);
    if (summaryAbsent(value)) {
        // The key in use is remembered so that the exception names the field that was really read.
        used = fallback;
        value = record.value(fallback);
    }
    if (summaryAbsent(value))
        return std::nullopt;
    // A value that is not text becomes an invalid QDateTime, so a number and a malformed text end
    // in the same exception.
    const QDateTime time = value.isString() ? datetime::parseIso(value.toString()) : QDateTime();
    if (!time.isValid())
        throw std::runtime_error("the shift's " + used.toStdString() + " is not a date-time");
    return time;
}

} // namespace

// Nothing is requested here: isLoading() is true from the start, and canPrint() stays false until
// a load() has succeeded.
ShiftDetailState::ShiftDetailState(ShiftProvider &shifts, qint64 shiftId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shifts(shifts)
    , m_shiftId(shiftId)
{
}

// Before a report is held the record is empty, so lookups on it come out undefined and the getters
// built on it need no check of their own.
QJsonObject ShiftDetailState::shiftRecord() const
{
    if (!m_reports.shiftReport)
        return {};
    const QJsonValue shift = m_reports.shiftReport->value(u"shift");
    return shift.isObject() ? shift.toObject() : *m_reports.shiftReport;
}

std::optional<QJsonObject> ShiftDetailState::summary() const
{
    if (!m_reports.shiftReport || !m_reports.shiftReport->value(u"summary").isObject())
        return std::nullopt;
    return m_reports.shiftReport->value(u"summary").toObject();
}

// toArray() gives an empty array for a missing or differently typed "payments", so callers can
// loop without a check.
QJsonArray ShiftDetailState::payments() const
{
    return m_reports.paymentsReport ? m_reports.paymentsReport->value(u"payments").toArray() : QJsonArray {};
}

bool ShiftDetailState::isClosed() const
{
    return shiftRecord().value(u"status").toString() == u"closed";
}

std::optional<QDateTime> ShiftDetailState::startTime() const
{
    return detailTimeOf(shiftRecord(), QStringLiteral("started_at"), QStringLiteral("start_time"));
}

std::optional<QDateTime> ShiftDetailState::endTime() const
{
    return detailTimeOf(shiftRecord(), QStringLiteral("ended_at"), QStringLiteral("end_time"));
}

QString ShiftDetailState::text(const QString &key, const QString &fallbackKey) const
{
    const QJsonObject record = shiftRecord();
    QJsonValue value = record.value(key);
    // The fallback serves a missing or null value; a first value of another type, such as a
    // number, ends as an empty text.
    if ((value.isUndefined() || value.isNull()) && !fallbackKey.isEmpty())
        value = record.value(fallbackKey);
    return value.isString() ? value.toString() : QString();
}

double ShiftDetailState::totalSales() const
{
    const QJsonObject summaryObject = summary().value_or(QJsonObject {});
    // isDouble() lets just JSON numbers through, so a null or a text is passed over for the next
    // source, while a 0 is taken and ends the search. With "total_sales_amount" null,
    // "total_sales" 0 and "net_sales" 900 the result is 0.
    for (const QString &key :
        { QStringLiteral("total_sales_amount"), QStringLiteral("total_sales"), QStringLiteral("net_sales") }) {
        if (summaryObject.value(key).isDouble())
            return ShiftCloseFigures::amountOf(summaryObject.value(key));
    }
    const QJsonValue own = shiftRecord().value(u"total_sales");
    if (own.isDouble())
        return ShiftCloseFigures::amountOf(own);
    if (m_reports.paymentsReport) {
        const QJsonValue paid = m_reports.paymentsReport->value(u"summary").toObject().value(u"total_sales_amount");
        if (paid.isDouble())
            return ShiftCloseFigures::amountOf(paid);
    }
    return 0;
}

ShiftCloseFigures ShiftDetailState::figures() const
{
    // The shift record in the place of the close screen's report: its "opening_balance" counts.
    ShiftCloseReports reports = m_reports;
    // The exchange is made in the local copy. m_reports must keep the full report, because
    // summary() reads its "summary" from beside "shift".
    if (reports.shiftReport)
        reports.shiftReport = shiftRecord();
    return ShiftCloseFigures(Shift {}, reports);
}

std::optional<double> ShiftDetailState::closingBalance() const
{
    // Null stays apart from 0: a drawer counted as empty is a real closing balance and still gets
    // a discrepancy.
    const QJsonValue closing = shiftRecord().value(u"closing_balance");
    if (closing.isUndefined() || closing.isNull())
        return std::nullopt;
    return ShiftCloseFigures::amountOf(closing);
}

std::optional<double> ShiftDetailState::discrepancy() const
{
    const std::optional<double> closing = closingBalance();
    if (!closing)
        return std::nullopt;
    // Opening 1000, cash 5000 and a drawer net of -500 expect 5500; a closing balance of 5480 then
    // gives -20, a shortage. A surplus comes out positive.
    return figures().difference(*closing);
}

std::optional<ShiftSummary> ShiftDetailState::summaryToPrint(std::optional<QString> logoUrl, const QDateTime &now) const
{
    const QJsonObject record = shiftRecord();
    // The end is read first, so a shift without one returns none before its payments and amounts
    // are checked.
    const std::optional<QDateTime> end = summaryTime(record, QStringLiteral("ended_at"), QStringLiteral("end_time"));
    if (!end)
        return std::nullopt;
    const QJsonArray paid = payments();
    for (const QJsonValue &entry : paid) {
        if (!entry.isObject())
            throw std::runtime_error("a payment entry is not a map");
        // These checks stand before figures(), so an unreadable amount stops the print instead of
        // entering the totals.
        requireAmount(entry.toObject().value(u"net_amount"), "a payment's net_amount");
        requireAmount(entry.toObject().value(u"transaction_count"), "a payment's transaction_count");
    }
    requireAmount(record.value(u"opening_balance"), "opening_balance");
    requireAmount(record.value(u"closing_balance"), "closing_balance");

    const ShiftCloseFigures cash = figures();
    ShiftSummary summary;
    summary.shiftId = shiftId();
    summary.startTime = summaryTime(record, QStringLiteral("started_at"), QStringLiteral("start_time")).value_or(now);
    summary.endTime = *end;
    const QJsonValue user = record.value(u"username");
    // toVariant() turns a numeric username such as 42 into "42", where toString() on the JSON
    // value itself would give an empty text.
    summary.userName = summaryAbsent(user) ? QStringLiteral("N/A") : user.toVariant().toString();
    const QString terminal = text(QStringLiteral("pos_terminal_name"), QStringLiteral("terminal_name"));
    if (!terminal.isEmpty())
        summary.terminalName = terminal;
    summary.totalSales = totalSales();
    summary.openingCash = cash.openingAmount();
    summary.countedCash = closingBalance().value_or(0.0);
    summary.payments = paid;
    summary.drawerNetChange = cash.drawerNet();
    summary.expectedCash = cash.expectedCash();
    summary.difference = cash.difference(summary.countedCash);
    if (logoUrl && !logoUrl->isEmpty())
        summary.logoUrl = std::move(logoUrl);
    return summary;
}

QString ShiftDetailState::durationText(qint64 seconds)
{
    // Whole minutes count: 7559 seconds make 125 minutes, written as 2 hours 5 minutes, and the
    // other 59 seconds are dropped. A negative span reads as 0 hours 0 minutes.
    const qint64 minutes = qMax<qint64>(0, seconds) / 60;
    return QString::number(minutes / 60) + QStringLiteral(" ชั่วโมง ") + QString::number(minutes % 60)
        + QStringLiteral(" นาที");
}

QString ShiftDetailState::recordTime(const QString &text)
{
    const QDateTime time = datetime::parseIso(text);
    return time.isValid() ? datetime::formatDateTime(time) : text;
}

QString ShiftDetailState::netChangeText(double net)
{
    // The sign is decided on the amount in satang, matching the two decimals shown. A negative net
    // gets no sign here because formatGrouped writes the minus itself.
    return (numfmt::toSatang(net) >= 0 ? QStringLiteral("+") : QString()) + QStringLiteral(" ฿")
        + numfmt::formatGrouped(net, 2);
}

QCoro::Task<void> ShiftDetailState::load()
{
    // The guard and the ticket are taken before the first wait. After a wait they tell whether
    // this object still exists and whether a newer load() has begun; in either case the coroutine
    // ends without writing to a member.
    const QPointer<ShiftDetailState> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    ShiftProvider *shifts = &m_shifts;
    const qint64 id = m_shiftId;
    // Both reports are asked for at once.
    QCoro::Task<QJsonObject> reportAsked = shifts->getShiftReport(id);
    // A QCoro task starts when it is called, so this request is under way before the first one is
    // awaited.
    QCoro::Task<QJsonObject> paymentsAsked = shifts->getShiftPaymentsReport(id);
    std::optional<QString> failure;
    QJsonObject report;
    QJsonObject paymentsReport;
    try {
        report = co_await std::move(reportAsked);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Awaited even when the report has failed, so that this request's exception is caught here
    // too. If both fail, the report's text is the one kept.
    try {
        paymentsReport = co_await std::move(paymentsAsked);
    } catch (...) {
        if (!failure)
            failure = describeCurrentFailure();
    }
    // alive is tested first, since m_latest is itself a member and must not be read once the
    // object is gone.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (failure) {
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + *failure;
        m_loading = false;
        notifyListeners();
        co_return;
    }
    std::optional<QJsonObject> drawer;
    try {
        // isLoading() stays true during this third request, so the page gets all the answers in
        // one change.
        drawer = co_await shifts->getShiftDrawerCashRecords(id);
    } catch (...) {
        kLog.line(core::mark::info, QStringLiteral("No drawer cash records or error: ") + describeCurrentFailure());
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_reports = ShiftCloseReports { unwrapData(report), unwrapData(paymentsReport), drawer };
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> ShiftDetailState::printSummary(
    QPointer<SettingsProvider> shop, QPointer<PrintSettingsProvider> printSettings, QPointer<PrinterProvider> printers)
{
    using Notice = ShiftSummaryPrint::Notice;
    const QPointer<ShiftDetailState> alive(this);
    // load() stores both reports together, so this catches a print asked for before the first
    // successful load.
    if (!m_reports.shiftReport || !m_reports.paymentsReport) {
        Q_EMIT printNotice(Notice { Notice::Kind::warning, ShiftSummaryPrint::kIncomplete });
        co_return;
    }
    Q_EMIT printNotice(Notice { Notice::Kind::progress, QStringLiteral("กำลังพิมพ์..."), 2000 });
    std::optional<ShiftSummary> summary;
    try {
        std::optional<QString> logo;
        if (shop) {
            const QString url = shop->getSettingValue(QStringLiteral("logo_url")).value_or(QString());
            if (!url.trimmed().isEmpty())
                logo = ImageUrlHelper::getFullImageUrl(url);
        }
        summary = summaryToPrint(logo, core::Clock::now());
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error printing shift summary: ") + QString::fromUtf8(error.what()));
        Q_EMIT printNotice(Notice { Notice::Kind::error, QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(error) });
        co_return;
    }
    if (!summary) {
        Q_EMIT printNotice(Notice { Notice::Kind::warning, ShiftSummaryPrint::kNotClosed });
        co_return;
    }
    // The summary is moved into the print, so a reload or a closed page does not disturb it. The
    // page may be gone when the print ends, and the outcome is then not announced.
    const Notice outcome = co_await ShiftSummaryPrint::print(std::move(*summary), printSettings, printers);
    if (alive)
        Q_EMIT printNotice(outcome);
}
