/*
 * Loads one page of debt payments under optional type and date filters and turns the list's state
 * into what a screen shows. The paged list calls back into fetch, which reads the filters set at
 * that moment, asks the sales provider and builds a page from the JSON answer. Setting a filter
 * does not load by itself, so load has to follow for the rows to match. Changes of the inner list
 * are passed on as this object's own notifications.
 */
#include "providers/debts/debt_payment_list_state.h"

#include "models/debts/debt_records.h"
#include "providers/sales/sales_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"

#include <QJsonArray>

#include <cmath>

namespace {
// Text, null, absence, negatives and numbers from 1e9 up give the fallback; the upper bound also
// keeps the cast inside int's range. A fraction is cut, so 3.7 reads as 3.
int paymentPageNumber(const QJsonValue &value, int fallback)
{
    const double number = value.toDouble(qQNaN());
    return value.isDouble() && std::isfinite(number) && number >= 0 && number < 1e9 ? int(number) : fallback;
}
} // namespace

DebtPaymentListState::DebtPaymentListState(SalesProvider &sales, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_sales(&sales)
    , m_list([this](PageRequest request) { return fetch(std::move(request)); })
{
    m_list.setLoading(true); // the page loads as it opens
    // A failed load keeps the payments shown before it.
    m_list.setKeepsRowsOnFailure(true);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + describeFailure(failure);
    });
    connect(&m_list, &core::ChangeNotifier::changed, this, &DebtPaymentListState::notifyListeners);
}

DebtPaymentListState::Face DebtPaymentListState::face() const
{
    // The order decides: kept rows may still be there after a failure, and the error then wins
    // over them.
    if (m_list.isLoading())
        return Face::loading;
    if (m_list.error())
        return Face::failed;
    return m_list.isEmpty() ? Face::empty : Face::rows;
}

QList<std::pair<DebtPaymentListState::Chip, QString>> DebtPaymentListState::chips() const
{
    QList<std::pair<Chip, QString>> list;
    if (m_type)
        list.append({ Chip::type, QStringLiteral("ประเภท: ") + debts::paymentTypeText(*m_type) });
    if (m_start)
        list.append({ Chip::startDate, QStringLiteral("จาก: ") + datetime::formatDate(*m_start) });
    if (m_end)
        list.append({ Chip::endDate, QStringLiteral("ถึง: ") + datetime::formatDate(*m_end) });
    return list;
}

QString DebtPaymentListState::countText() const
{
    return QStringLiteral("รายการทั้งหมด ") + QString::number(total()) + QStringLiteral(" รายการ");
}

QString DebtPaymentListState::headerPageText() const
{
    return QStringLiteral("หน้า ") + QString::number(page()) + QStringLiteral("/") + QString::number(totalPages());
}

QString DebtPaymentListState::barPageText() const
{
    return QStringLiteral("หน้า ") + QString::number(page()) + QStringLiteral(" / ") + QString::number(totalPages());
}

QCoro::Task<void> DebtPaymentListState::load()
{
    co_await m_list.load();
}

QCoro::Task<PaginationResponse<QJsonObject>> DebtPaymentListState::fetch(PageRequest request) const
{
    // Everything needed is copied before the first suspension, so a filter changed during the
    // request does not alter it and nothing of this object is read after the await.
    const QPointer<SalesProvider> sales = m_sales;
    const std::optional<int> type = m_type;
    const std::optional<QString> start
        = m_start ? std::optional<QString>(datetime::toDateParam(*m_start)) : std::nullopt;
    const std::optional<QString> end = m_end ? std::optional<QString>(datetime::toDateParam(*m_end)) : std::nullopt;
    if (!sales)
        throw AppError(QStringLiteral("the sales service is gone"));
    const QJsonObject answer = co_await sales->getDebtPayments(request.page, type, start, end);
    QList<QJsonObject> payments;
    for (const QJsonValue &value : answer.value(u"payments").toArray())
        payments.append(value.toObject());
    const QJsonObject pagination = answer.value(u"pagination").toObject();
    // Page and page count are raised to at least 1, so an empty list answered as page 0 of 0 reads
    // as page 1 of 1, while the total may stay 0.
    const Pagination read(std::max(paymentPageNumber(pagination.value(u"page"), 1), 1),
        std::max(paymentPageNumber(pagination.value(u"total_pages"), 1), 1),
        paymentPageNumber(pagination.value(u"total"), 0), false, false);
    co_return PaginationResponse<QJsonObject>(std::move(payments), read);
}

void DebtPaymentListState::setPage(int page)
{
    m_list.setPage(std::max(page, 1));
}

void DebtPaymentListState::clearFilters(bool backToFirstPage)
{
    m_type.reset();
    m_start.reset();
    m_end.reset();
    if (backToFirstPage)
        m_list.setPage(1);
}

void DebtPaymentListState::clearFilter(Chip chip)
{
    if (chip == Chip::type)
        m_type.reset();
    else if (chip == Chip::startDate)
        m_start.reset();
    else
        m_end.reset();
    // The old page may lie beyond the end of the list the remaining filters give.
    m_list.setPage(1);
}
