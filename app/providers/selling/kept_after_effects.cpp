/*
 * Keeps sale after-effects whose result is unclear in the pending write store and sends them again
 * later. ended() sorts a failure and stores the call; settleAll() walks the stored entries,
 * rebuilds the request from its "kind" and closes the entry with or without a failure. The two
 * meet through the slot prefix, and isAwaiting() recognises entries by the same lead text that
 * ended() puts before a name.
 */
#include "providers/selling/kept_after_effects.h"

#include "core/console_log.h"
#include "models/customers/customer_package.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_answer.h"
#include "services/customers/customer_package_service.h"
#include "services/customers/customer_service.h"
#include "services/storage/pending_write_store.h"

#include <QJsonArray>

namespace {

const core::Logger kKeptLog { QStringLiteral("CartProvider") };
const QString kAfterEffectSlot = QStringLiteral("after_effect:");

// Takes the wording from a PendingWrite without content instead of repeating it here, so ended()
// and isAwaiting() work with the same text.
QString awaitingLead()
{
    return PendingWrite { {}, {}, {}, {}, {} }.awaitingText() + QStringLiteral(": ");
}

// The kept package-use request back as it was sent ({"sale_id", "products"}).
PackageUsageRequest usageOf(const QJsonObject &json)
{
    PackageUsageRequest request;
    request.saleId = json.value(u"sale_id").toInteger();
    for (const QJsonValue &product : json.value(u"products").toArray())
        request.products.append({ product[u"product_id"].toInteger(), product[u"qty"].toDouble() });
    return request;
}

} // namespace

namespace keptafter {

QString ended(const std::exception_ptr &failure, const QString &name, const QString &key, const QJsonObject &call,
    const QString &label)
{
    // A refusal is a definite answer, so there is nothing to repeat. Without a key a second
    // sending could not be matched to the first, so that request is listed by its plain name too.
    if (writeAnswerOf(failure) == WriteAnswer::Refused || key.isEmpty())
        return name;
    try {
        PendingWriteStore::keep(kAfterEffectSlot + key, key, call, label);
    } catch (const std::exception &failure) {
        // A request that could not be stored will not be sent again, so it must not be listed as
        // awaiting.
        kKeptLog.failure(QStringLiteral("Unclear after-effect not kept: ") + describeFailure(failure));
        return name;
    }
    return awaitingLead() + name;
}

bool isAwaiting(const QString &entry)
{
    return entry.startsWith(awaitingLead());
}

QCoro::Task<QStringList> settleAll(
    std::shared_ptr<CustomerService> customers, std::shared_ptr<CustomerPackageService> packages)
{
    QStringList left;
    for (const PendingWrite &kept : PendingWriteStore::kept(kAfterEffectSlot)) {
        const std::optional<PendingWrite> write = PendingWriteStore::resend(kept.slot);
        if (!write)
            continue;
        const QJsonObject &call = write->body;
        const QString kind = call.value(u"kind").toString();
        const qint64 customer = call.value(u"customer_id").toInteger();
        // toInteger() alone would give 0 for an absent sale; the type check keeps "no sale" apart
        // from a number.
        const std::optional<qint64> sale = call.value(u"sale_id").isDouble()
            ? std::optional<qint64>(call.value(u"sale_id").toInteger())
            : std::nullopt;
        try {
            // The last branch takes whatever the first three do not name, so a new kind needs its
            // own branch before it or it would be sent as a package creation.
            if (kind == u"credit_top_up")
                co_await customers->topUpCredit(customer, call.value(u"amount").toDouble(),
                    call.value(u"payment_method_id").toInteger(), sale, call.value(u"description").toString(),
                    write->key);
            else if (kind == u"credit_deduction")
                co_await customers->deductCredit(customer, call.value(u"amount").toDouble(),
                    call.value(u"description").toString(), sale, write->key);
            else if (kind == u"package_usage")
                co_await packages->usePackage(
                    call.value(u"package_id").toInteger(), usageOf(call.value(u"request").toObject()), write->key);
            else
                co_await packages->createCustomerPackage(customer, call.value(u"promotion_id").toInteger(), write->key);
            PendingWriteStore::end(write->slot);
            kKeptLog.success(QStringLiteral("Kept after-effect settled: ") + write->label);
        } catch (...) {
            // The catch sits inside the loop, so one failing entry does not keep the later ones
            // from being sent.
            const std::exception_ptr failure = std::current_exception();
            PendingWriteStore::end(write->slot, failure);
            const bool open = writeAnswerOf(failure) != WriteAnswer::Refused;
            kKeptLog.failure(QStringLiteral("Kept after-effect not settled: ") + write->label);
            left << (open ? write->awaitingText() : write->label);
        }
    }
    co_return left;
}

} // namespace keptafter
