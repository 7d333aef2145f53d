/*
 * Answers a request for price lists from the StorageService cache if there is one, otherwise from
 * the server, without writing the fetched lists back.
 */
#include "services/pricelist_service.h"

#include "models/record_json.h"
#include "services/answer_shape.h"
#include "services/storage_service.h"

PricelistService::PricelistService()
    : BaseApiService(QStringLiteral("PricelistService"))
{
}

QCoro::Task<QList<Pricelist>> PricelistService::getPricelists(bool includeInactive) const
{
    const QString op = QStringLiteral("ดึงรายการ pricelist");
    try {
        if (StorageService::hasPricelistsCache()) {
            QList<Pricelist> cached = StorageService::loadList<Pricelist>(StorageService::Family::Pricelists);
            // The cache is filtered here, whereas the server is told through a query parameter.
            if (!includeInactive)
                cached.removeIf([](const Pricelist &list) { return !list.isActive; });
            co_return cached;
        }
        logOperation(op);
        ApiQuery query;
        if (includeInactive)
            query.append({ QStringLiteral("include_inactive"), QStringLiteral("true") });
        const QString path = QStringLiteral("/pricelists");
        const ApiResponse answer = co_await get(path, query);
        QList<Pricelist> lists
            = recordjson::listOf<Pricelist>(AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(op, lists.size());
        co_return lists;
    } catch (...) {
        // The cache read is inside the try too, so its failures are reported under the same
        // operation name; the throw below runs only when handleError returns.
        handleError(std::current_exception(), op);
        throw;
    }
}
