/*
 * Passes sales and debt requests to their services, and adds a guard around recording a debt
 * payment. Such a payment is first registered in PendingWriteStore under a slot made from its sale
 * ids, then sent with the stored body and key, and finally closed with or without its failure.
 * createDebtPayment and resendDebtPayment differ in how they obtain the stored write and share
 * sendDebtPayment for the rest. Refusals are thrown inside the coroutine, so a caller meets them
 * when it awaits the task.
 */
#include "providers/sales/sales_provider.h"

#include "services/storage/pending_write_store.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace {

const QString kDebtPaymentRunning = QStringLiteral("กำลังบันทึกการชำระหนี้รายการนี้อยู่");

} // namespace

SalesProvider::SalesProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<PaginationResponse<Sale>> SalesProvider::getSales(std::optional<QString> billNumber, int page, int pageSize,
    std::optional<QString> startDate, std::optional<QString> endDate, std::optional<qint64> userId)
{
    co_return co_await m_service.getSales(billNumber, page, pageSize, startDate, endDate, userId);
}

QCoro::Task<Sale> SalesProvider::getSaleById(qint64 id)
{
    co_return co_await m_service.getSale(id);
}

QCoro::Task<Sale> SalesProvider::assignCustomerToSale(qint64 customerId, qint64 saleId)
{
    co_return co_await m_service.assignCustomerToSale(customerId, saleId);
}

QCoro::Task<QJsonObject> SalesProvider::getDebts(int page, DebtQuery filters)
{
    co_return co_await m_debts.getDebts(page, filters);
}

QCoro::Task<QJsonObject> SalesProvider::getDebtSaleById(qint64 saleId)
{
    co_return co_await m_debts.getDebtSaleById(saleId);
}

QString SalesProvider::debtPaymentSlot(const QJsonObject &body)
{
    QList<qint64> ids;
    for (const QJsonValue &id : body.value(u"sale_ids").toArray())
        ids.append(id.toInteger());
    // Sorting makes the slot independent of the order of selection: ids 12 and 5, or 5 and 12,
    // both give "debt_payment:5,12".
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (const qint64 id : std::as_const(ids))
        texts.append(QString::number(id));
    return QStringLiteral("debt_payment:") + texts.join(QLatin1Char(','));
}

QList<qint64> SalesProvider::debtIdsOf(const PendingWrite &write)
{
    QList<qint64> ids;
    for (const QJsonValue &id : write.body.value(u"sale_ids").toArray())
        ids.append(id.toInteger());
    return ids;
}

QList<PendingWrite> SalesProvider::keptDebtPayments(std::optional<qint64> debtId)
{
    QList<PendingWrite> found;
    for (const PendingWrite &write : PendingWriteStore::kept(QStringLiteral("debt_payment:"))) {
        // One shared id is enough: a kept payment of debts 5 and 12 is found for 5 as well as for
        // 12.
        if (!debtId || debtIdsOf(write).contains(*debtId))
            found.append(write);
    }
    return found;
}

QCoro::Task<QJsonObject> SalesProvider::createDebtPayment(int paymentType, double amount, double totalAmount,
    std::optional<qint64> saleId, std::optional<QList<qint64>> saleIds)
{
    // A body that cannot be sent fails here, before anything is kept.
    const QJsonObject body = DebtService::debtPaymentBody(paymentType, amount, totalAmount, saleId, saleIds);
    // The slot comes from the built body and not from the arguments, so a single sale and a list
    // of sales go through the same naming.
    const QString slot = debtPaymentSlot(body);
    // A kept payment of any of these debts is settled first: the remaining it leaves is not known.
    for (const qint64 id : debtIdsOf(PendingWrite { slot, {}, body, {}, {} })) {
        for (const PendingWrite &kept : keptDebtPayments(id)) {
            // The same slot is let through, since begin deals with a repeat of that payment. A
            // different slot sharing a debt is refused: while "debt_payment:5,12" is kept, a
            // payment of 12 alone stops here.
            if (kept.slot != slot)
                throw WriteFailure(WriteFailure::Kind::Refused, PendingWriteStore::keptFirstText());
        }
    }
    const QString label
        = QStringLiteral("ชำระ ") + numfmt::formatGrouped(body.value(u"amount").toDouble()) + QStringLiteral(" บาท");
    const std::optional<PendingWrite> write = PendingWriteStore::begin(slot, body, label);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, kDebtPaymentRunning);
    // The stored write is sent and not the local body, because for a repeated payment the kept
    // body and key are the ones that must go out.
    co_return co_await sendDebtPayment(*write);
}

QCoro::Task<QJsonObject> SalesProvider::resendDebtPayment(QString slot)
{
    const std::optional<PendingWrite> write = PendingWriteStore::resend(slot);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, kDebtPaymentRunning);
    co_return co_await sendDebtPayment(*write);
}

QCoro::Task<QJsonObject> SalesProvider::sendDebtPayment(PendingWrite write)
{
    QJsonObject data;
    try {
        data = co_await m_debts.recordDebtPayment(write.body, write.key);
    } catch (...) {
        // The store is given the failure itself, so that it can tell how the write ended; the
        // rethrow then lets the caller see the same exception.
        PendingWriteStore::end(write.slot, std::current_exception());
        throw;
    }
    PendingWriteStore::end(write.slot);
    co_return data;
}

QCoro::Task<QJsonObject> SalesProvider::getDebtPayments(
    int page, std::optional<int> paymentType, std::optional<QString> startDate, std::optional<QString> endDate)
{
    co_return co_await m_debts.getDebtPayments(page, paymentType, startDate, endDate);
}

QCoro::Task<QJsonObject> SalesProvider::getDebtPaymentById(qint64 paymentId)
{
    co_return co_await m_debts.getDebtPaymentById(paymentId);
}
