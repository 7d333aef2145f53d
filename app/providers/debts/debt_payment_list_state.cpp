#include "providers/debts/debt_payment_list_state.h"

#include "models/debts/debt_records.h"
#include "providers/sales/sales_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"

#include <QJsonArray>

#include <cmath>

namespace {
int paymentPageNumber(const QJsonValue &value, int fallback)
{
    const double number = value.toDouble(qQNaN());
    return value.isDouble() && std::isfinite(number) && number >= 0 && number < 1e9 ? int(number) : fallback;
}
} // namespace

DebtPaymentListState::DebtPaymentListState(SalesProvider &sales, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_sales(&sales)
{
}

DebtPaymentListState::Face DebtPaymentListState::face() const
{
    if (m_loading)
        return Face::loading;
    if (m_error)
        return Face::failed;
    return m_payments.isEmpty() ? Face::empty : Face::rows;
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
    return QStringLiteral("รายการทั้งหมด ") + QString::number(m_total) + QStringLiteral(" รายการ");
}

QString DebtPaymentListState::headerPageText() const
{
    return QStringLiteral("หน้า ") + QString::number(m_page) + QStringLiteral("/") + QString::number(m_totalPages);
}

QString DebtPaymentListState::barPageText() const
{
    return QStringLiteral("หน้า ") + QString::number(m_page) + QStringLiteral(" / ") + QString::number(m_totalPages);
}

QCoro::Task<void> DebtPaymentListState::load()
{
    const QPointer<DebtPaymentListState> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    const std::optional<QString> start
        = m_start ? std::optional<QString>(datetime::toDateParam(*m_start)) : std::nullopt;
    const std::optional<QString> end = m_end ? std::optional<QString>(datetime::toDateParam(*m_end)) : std::nullopt;
    QJsonObject answer;
    std::optional<QString> failure;
    try {
        if (!m_sales)
            throw AppError(QStringLiteral("the sales service is gone"));
        answer = co_await m_sales->getDebtPayments(m_page, m_type, start, end);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (failure) {
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + *failure;
        notifyListeners();
        co_return;
    }
    m_payments.clear();
    for (const QJsonValue &value : answer.value(u"payments").toArray())
        m_payments.append(value.toObject());
    const QJsonObject pagination = answer.value(u"pagination").toObject();
    m_total = paymentPageNumber(pagination.value(u"total"), 0);
    m_totalPages = std::max(paymentPageNumber(pagination.value(u"total_pages"), 1), 1);
    m_page = std::max(paymentPageNumber(pagination.value(u"page"), 1), 1);
    notifyListeners();
}

void DebtPaymentListState::setPage(int page)
{
    m_page = std::max(page, 1);
}

void DebtPaymentListState::clearFilters(bool backToFirstPage)
{
    m_type.reset();
    m_start.reset();
    m_end.reset();
    if (backToFirstPage)
        m_page = 1;
}

void DebtPaymentListState::clearFilter(Chip chip)
{
    if (chip == Chip::type)
        m_type.reset();
    else if (chip == Chip::startDate)
        m_start.reset();
    else
        m_end.reset();
    m_page = 1;
}
