/*
 * Loads one page of debts for a tab and keeps the selection and payment state built on it. load()
 * starts the paged list, which calls fetch() to turn the tab's kind and filters into a query; the
 * raw answer waits in m_answer until load() learns that the page was shown, and took() then
 * applies it. Page, filter and day changes only set up the next request, so the caller must follow
 * them with load(). Payments and re-sends share the m_paying flag and reload the list when they
 * finish.
 */
#include "providers/debts/debt_list_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "providers/debts/debt_print_records.h"
#include "providers/debts/kept_debt_payments.h"
#include "providers/sales/sales_provider.h"
#include "providers/shared/kept_write_text.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {
const core::Logger kLog { QStringLiteral("DebtListScreen") };

// Reads a page number defensively: text, NaN, negatives and anything from 1e9 up give the
// fallback, which keeps the cast within int. A fraction is cut, so 2.9 gives 2, while "3" sent as
// text gives the fallback.
int pageNumberOf(const QJsonValue &value, int fallback)
{
    const double number = value.toDouble(qQNaN());
    return value.isDouble() && std::isfinite(number) && number >= 0 && number < 1e9 ? int(number) : fallback;
}
} // namespace

DebtTabState::DebtTabState(Kind kind, SalesProvider &sales, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_kind(kind)
    , m_sales(&sales)
    , m_list([this](PageRequest request) { return fetch(std::move(request)); })
{
    m_list.setLoading(true); // the tab loads as it opens
    // A failed load keeps the debts and the selection shown before it.
    m_list.setKeepsRowsOnFailure(true);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + describeFailure(failure);
    });
    // A kept payment settled elsewhere (a debt's detail, the re-send after a login): the debts
    // are read again once it is gone.
    m_hadKept = hasKeptPayment();
    // The connection uses this as its context, so it ends with the tab. m_hadKept is filled
    // beforehand, which gives the first change a real starting state to be compared with.
    connect(&PendingWriteStore::changes(), &core::ChangeNotifier::changed, this, [this] {
        if (debtpay::settledElsewhere(m_hadKept, hasKeptPayment(), m_paying))
            core::runDetached(load(), QStringLiteral("DebtTabState"));
        notifyListeners();
    });
}

// The order of the tests matters: a failed load keeps its old rows, so the error has to be looked
// at before the rows or it would stay hidden behind them.
DebtTabState::Face DebtTabState::face() const
{
    if (m_list.isLoading())
        return Face::loading;
    if (m_list.error())
        return Face::failed;
    return m_list.isEmpty() ? Face::empty : Face::rows;
}

// Gives 0 while no summary is held, which on the all-debts tab is the lasting state because took()
// fills m_summary for the other two kinds only.
double DebtTabState::summaryAmount() const
{
    return m_summary ? debts::toDouble(m_summary->value(u"filtered_amount")) : 0;
}

qint64 DebtTabState::summaryCount() const
{
    return m_summary ? qint64(debts::toDouble(m_summary->value(u"filtered_count"))) : 0;
}

QString DebtTabState::countText() const
{
    return QStringLiteral("รายการทั้งหมด ") + QString::number(totalDebts()) + QStringLiteral(" รายการ");
}

QString DebtTabState::pageText() const
{
    return QStringLiteral("หน้า ") + QString::number(page()) + QStringLiteral("/") + QString::number(totalPages());
}

QString DebtTabState::emptyText() const
{
    switch (m_kind) {
    case Kind::overdue:
        return QStringLiteral("ไม่มีใบแจ้งหนี้ที่เลยกำหนดชำระ");
    case Kind::dueSoon:
        return QStringLiteral("ไม่มีใบแจ้งหนี้ที่จะครบกำหนดใน ") + QString::number(m_days) + QStringLiteral(" วัน");
    case Kind::all:
        break;
    }
    return QStringLiteral("ไม่พบรายการหนี้");
}

QCoro::Task<bool> DebtTabState::load()
{
    const QPointer<DebtTabState> alive(this);
    // A QCoro task runs at once up to its first wait, so the list has already begun loading when
    // the listeners are told on the next line. Awaiting it directly would delay that notice until
    // the answer came.
    QCoro::Task<PagedListBase::Reply> loading = m_list.load();
    notifyListeners();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // A dropped reply belongs to an outdated load, so it leaves the summary, the selection and the
    // listeners alone.
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return false;
    if (reply == PagedListBase::Reply::shown) {
        if (m_kind != Kind::all)
            report(m_answer);
        // Only a shown page reaches this point; after a failure the summary and the selection stay
        // as they were, matching the rows that are kept.
        took(m_answer);
    }
    notifyListeners();
    co_return reply == PagedListBase::Reply::shown;
}

// Runs inside m_list.load(), so what it throws becomes that load's failure. The filters are copied
// into the query before the wait, and a later change to them does not alter a request already
// sent.
QCoro::Task<PaginationResponse<Sale>> DebtTabState::fetch(PageRequest request)
{
    const QPointer<DebtTabState> alive(this);
    const QPointer<SalesProvider> sales = m_sales;
    DebtQuery query;
    if (m_kind == Kind::all) {
        query.status = m_filters.status;
        if (m_filters.startDate)
            query.startDate = datetime::toDateParam(*m_filters.startDate);
        if (m_filters.endDate)
            query.endDate = datetime::toDateParam(*m_filters.endDate);
        query.customerId = m_filters.customerId;
    } else if (m_kind == Kind::overdue) {
        query.overdue = true;
    } else {
        query.dueSoonDays = m_days;
    }
    if (!sales)
        throw AppError(QStringLiteral("the sales service is gone"));
    QJsonObject answer = co_await sales->getDebts(request.page, query);
    // An answer without a pagination object is refused as a whole; otherwise the defaults below
    // would present it as page 1 of 1.
    if (!answer.value(u"pagination").isObject())
        throw AppError(QStringLiteral("ไม่มีข้อมูลหน้า (pagination)"));
    const QJsonObject pagination = answer.value(u"pagination").toObject();
    // The page and the page count are raised to at least 1, the total may be 0. A current_page of
    // 0 thus becomes 1, and a missing total reads as 0.
    const Pagination read(std::max(pageNumberOf(pagination.value(u"current_page"), 1), 1),
        std::max(pageNumberOf(pagination.value(u"total_pages"), 1), 1), pageNumberOf(pagination.value(u"total"), 0),
        false, false);
    QList<Sale> debts = DebtService::debtsOf(answer);
    // The tab may have been destroyed during the wait. The debts are read from the answer before
    // it is moved away here.
    if (alive)
        m_answer = std::move(answer);
    co_return PaginationResponse<Sale>(std::move(debts), read);
}

void DebtTabState::took(const QJsonObject &answer)
{
    if (m_kind != Kind::all)
        m_summary
            = answer.value(u"summary").isObject() ? std::optional(answer.value(u"summary").toObject()) : std::nullopt;
    // The selected ids belong to the page just replaced. Keeping them would let the count in the
    // selection bar include debts that selectedDebts() can no longer find.
    m_selection.clear();
}

// Writes one log entry that sets the server's summary beside figures recomputed from the listed
// debts. It changes no state and runs before took(), so it reads the summary from the answer and
// not from m_summary.
void DebtTabState::report(const QJsonObject &answer) const
{
    const QString rule(80, u'=');
    const bool overdue = m_kind == Kind::overdue;
    QStringList lines { QString(), rule,
        overdue
            ? QStringLiteral("🔴 TAB 2: ใบแจ้งหนี้ที่เลยกำหนดชำระ (OVERDUE)")
            : QStringLiteral(
                "🟠 TAB 3: ใบแจ้งหนี้ที่ใกล้ครบกำหนด (DUE SOON)"),
        rule };
    if (!overdue)
        lines << QStringLiteral("🔧 Filter: ครบกำหนดภายใน ") + QString::number(m_days) + QStringLiteral(" วัน");
    const QJsonObject summary = answer.value(u"summary").toObject();
    lines << QStringLiteral("📦 RAW API RESPONSE:") << QStringLiteral("   - keys: ") + answer.keys().join(u", ")
          << QStringLiteral("   - summary: ") + QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))
          << QStringLiteral("   - pagination: ")
            + QString::fromUtf8(QJsonDocument(answer.value(u"pagination").toObject()).toJson(QJsonDocument::Compact));
    const double amount = debts::toDouble(summary.value(u"filtered_amount"));
    const qint64 count = qint64(debts::toDouble(summary.value(u"filtered_count")));
    // The type is printed beside the value to show how the server sent it: an amount sent as text
    // appears as QString.
    lines << QStringLiteral("📊 SUMMARY FROM API:")
          << QStringLiteral("   - filtered_amount: ") + summary.value(u"filtered_amount").toVariant().toString()
            + QStringLiteral(" (") + QString::fromLatin1(summary.value(u"filtered_amount").toVariant().typeName())
            + QStringLiteral(")")
          << QStringLiteral("   - filtered_count: ") + summary.value(u"filtered_count").toVariant().toString()
            + QStringLiteral(" (") + QString::fromLatin1(summary.value(u"filtered_count").toVariant().typeName())
            + QStringLiteral(")");
    const QList<Sale> list = DebtService::debtsOf(answer);
    lines << QStringLiteral("📋 INVOICE LIST FROM API:")
          << QStringLiteral("   - count: ") + QString::number(list.size());
    double sum = 0;
    const QDateTime now = core::Clock::now();
    for (const Sale &sale : list) {
        const double owed = debts::owedOf(sale);
        sum += owed;
        QString due = sale.dueDate ? datetime::toDateParam(*sale.dueDate) : QStringLiteral("N/A");
        // Whole days left, cut toward zero: 216000 seconds, or two and a half days, prints 2, and
        // a debt due in six hours prints 0.
        if (!overdue && sale.dueDate)
            due += QStringLiteral(", ") + QString::number(now.secsTo(*sale.dueDate) / 86400) + QStringLiteral(" days");
        lines << QStringLiteral("   - Bill #") + sale.billNumber.value_or(QString()) + QStringLiteral(": ฿")
                + numfmt::formatFixed(owed, 2) + QStringLiteral(" (Due: ") + due
                + QStringLiteral(") [remainingAmount: ")
                + (sale.remainingAmount ? numfmt::formatShortest(*sale.remainingAmount) : QStringLiteral("null"))
                + QStringLiteral(", total: ") + numfmt::formatShortest(sale.total) + QStringLiteral("]");
    }
    const bool match = amount == sum && count == list.size();
    lines << QStringLiteral("🔢 CALCULATED FROM LIST:") << QStringLiteral("   - count: ") + QString::number(list.size())
          << QStringLiteral("   - sum: ") + numfmt::formatFixed(sum, 2) << QStringLiteral("✅ COMPARISON:")
          << QStringLiteral("   - summary amount: ") + numfmt::formatFixed(amount, 2)
          << QStringLiteral("   - list sum: ") + numfmt::formatFixed(sum, 2)
          << QStringLiteral("   - difference: ") + numfmt::formatFixed(std::abs(amount - sum), 2)
          << QStringLiteral("   - summary count: ") + QString::number(count)
          << QStringLiteral("   - list count: ") + QString::number(list.size())
          << QStringLiteral("   - Match: ") + (match ? QStringLiteral("✅ YES") : QStringLiteral("❌ NO")) << rule
          << QString();
    kLog.info(lines.join(u'\n'));
}

void DebtTabState::setPage(int page)
{
    m_list.setPage(std::max(page, 1));
}

void DebtTabState::setFilters(Filters filters)
{
    m_filters = std::move(filters);
    // A name without an id would filter nothing, because fetch() sends only the id, so the name is
    // dropped with it.
    if (!m_filters.customerId)
        m_filters.customerName.reset();
    // The old page number may lie beyond the end of the newly filtered list.
    m_list.setPage(1);
}

void DebtTabState::clearFilter(Chip chip)
{
    switch (chip) {
    case Chip::status:
        m_filters.status.reset();
        break;
    case Chip::startDate:
        m_filters.startDate.reset();
        break;
    case Chip::endDate:
        m_filters.endDate.reset();
        break;
    // The id and the name go together; the name is only the chip's label and has no meaning alone.
    case Chip::customer:
        m_filters.customerId.reset();
        m_filters.customerName.reset();
        break;
    }
    m_list.setPage(1);
}

void DebtTabState::clearFilters()
{
    m_filters = Filters {};
    m_list.setPage(1);
}

QList<std::pair<DebtTabState::Chip, QString>> DebtTabState::chips() const
{
    QList<std::pair<Chip, QString>> list;
    if (m_filters.status)
        list.append({ Chip::status, QStringLiteral("สถานะ: ") + debts::statusText(*m_filters.status) });
    if (m_filters.startDate)
        list.append({ Chip::startDate, QStringLiteral("จาก: ") + datetime::formatDate(*m_filters.startDate) });
    if (m_filters.endDate)
        list.append({ Chip::endDate, QStringLiteral("ถึง: ") + datetime::formatDate(*m_filters.endDate) });
    // The chip depends on the id, which is what really filters. When the name is unknown the chip
    // still appears, with an empty name, so the filter can be seen and removed.
    if (m_filters.customerId)
        list.append({ Chip::customer, QStringLiteral("ลูกค้า: ") + m_filters.customerName.value_or(QString()) });
    return list;
}

// Surrounding spaces are accepted, so " 14 " gives 14. Empty text, "7.5", "0" and "-3" return
// false before m_days or the page is touched.
bool DebtTabState::applyDays(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok || days < 1)
        return false;
    m_days = days;
    m_list.setPage(1);
    return true;
}

// Removing needs only that the id is selected; adding also needs a selectable debt with that id on
// the page shown. An unknown id therefore changes nothing, though the listeners are still told.
void DebtTabState::toggle(qint64 id)
{
    const bool selectable = std::any_of(m_list.records().cbegin(), m_list.records().cend(),
        [id](const Sale &sale) { return debts::isSelectable(sale) && sale.id == id; });
    if (m_selection.contains(id))
        m_selection.remove(id);
    else if (selectable)
        m_selection.insert(id);
    notifyListeners();
}

// A partial selection is completed, not emptied: with 2 of 5 selectable debts chosen, the first
// call selects all 5 and the second clears them.
void DebtTabState::toggleAll()
{
    if (isAllSelected()) {
        m_selection.clear();
    } else {
        m_selection.clear();
        for (const Sale &sale : m_list.records()) {
            if (debts::isSelectable(sale))
                m_selection.insert(*sale.id);
        }
    }
    notifyListeners();
}

void DebtTabState::clearSelection()
{
    m_selection.clear();
    notifyListeners();
}

int DebtTabState::selectableCount() const
{
    return int(std::count_if(m_list.records().cbegin(), m_list.records().cend(), &debts::isSelectable));
}

bool DebtTabState::isAllSelected() const
{
    const int count = selectableCount();
    // Comparing sizes is enough because toggle() and toggleAll() add only selectable debts of this
    // page. The test for count > 0 keeps a page with nothing selectable from counting as fully
    // selected through 0 == 0.
    return count > 0 && m_selection.size() == count;
}

QString DebtTabState::selectionText() const
{
    if (m_selection.isEmpty())
        return QStringLiteral("เลือกทั้งหมด (") + QString::number(selectableCount()) + QStringLiteral(" รายการค้างชำระ)");
    return QStringLiteral("เลือกแล้ว ") + QString::number(m_selection.size()) + QStringLiteral(" รายการ");
}

// Walks the page instead of the set, since a QSet has no fixed order. Each debt returned has an
// id, which payBulk() relies on when it dereferences it.
QList<Sale> DebtTabState::selectedDebts() const
{
    QList<Sale> list;
    for (const Sale &sale : m_list.records()) {
        if (sale.id && m_selection.contains(*sale.id))
            list.append(sale);
    }
    return list;
}

double DebtTabState::bulkAmount() const
{
    double sum = 0;
    // What is still owed, not the bills' totals: a bill paid in part, or partly paid at the
    // counter, is owed only its remaining amount.
    for (const Sale &sale : selectedDebts())
        sum += debts::owedOf(sale);
    // Adding doubles leaves tiny remainders, such as 0.30000000000000004 for 0.1 + 0.2; rounding
    // sends 0.3.
    return numfmt::roundTo(sum, 2);
}

QString DebtTabState::keptPaymentsText() const
{
    return keptwrite::awaitingLines(SalesProvider::keptDebtPayments());
}

bool DebtTabState::hasKeptPayment() const
{
    return !SalesProvider::keptDebtPayments().isEmpty();
}

QCoro::Task<Outcome> DebtTabState::resendKept()
{
    const QPointer<DebtTabState> alive(this);
    const std::optional<Outcome> outcome
        = co_await debtpay::resendUnderFlag(*this, m_paying, m_sales, SalesProvider::keptDebtPayments());
    // Without an outcome, or with the tab gone, there is nothing to reload, and an empty outcome
    // stands in for a missing one.
    if (!outcome || !alive)
        co_return outcome.value_or(Outcome());
    if (outcome->ok)
        m_selection.clear();
    // The reload runs after a failed re-send too, as some of the kept payments may have gone
    // through before the failure.
    co_await load();
    co_return *outcome;
}

QCoro::Task<Outcome> DebtTabState::payBulk(int paymentType)
{
    const QPointer<DebtTabState> alive(this);
    Outcome outcome;
    if (m_paying)
        co_return outcome; // a second start while the payment runs: nothing to tell
    // The ids and the amount are both taken before the wait, from the same selection, so a change
    // made while the payment runs cannot separate the sum from the debts it pays.
    QList<qint64> ids;
    for (const Sale &sale : selectedDebts())
        ids.append(*sale.id);
    const double amount = bulkAmount();
    m_paying = true;
    notifyListeners();
    try {
        // This check sits inside the try so that a missing provider ends like any other failure:
        // the message is set, the flag is lowered and the selection is kept.
        if (!m_sales)
            throw AppError(QStringLiteral("the sales service is gone"));
        co_await m_sales->createDebtPayment(paymentType, amount, amount, std::nullopt, ids);
    } catch (...) {
        outcome.message = debtpay::failureText(std::current_exception(), SalesProvider::keptDebtPayments());
        if (alive) {
            m_paying = false;
            notifyListeners();
        }
        co_return outcome;
    }
    // The flag is lowered before the reload, so the tab stops counting as paying once the payment
    // is answered. The notice comes from load(), which tells the listeners as it starts.
    if (alive)
        m_paying = false;
    outcome.ok = true;
    outcome.message = QStringLiteral("บันทึกการชำระเงิน ") + QString::number(ids.size()) + QStringLiteral(" รายการสำเร็จ");
    // The payment has succeeded even if the tab was closed meanwhile, so the caller still gets the
    // success message; only the tab's own update is left out.
    if (!alive)
        co_return outcome;
    m_selection.clear();
    co_await load();
    co_return outcome;
}
