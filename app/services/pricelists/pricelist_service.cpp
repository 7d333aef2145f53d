/*
 * Reads and changes price lists on the server and derives the active lists and the cart's choices
 * from them. getPricelistOptions builds on getActivePricelists, which builds on
 * getPricelists(false), so all three can be answered from the StorageService cache without a
 * request. Create, update and status change go through sendForOne and return the list as the
 * server answered it. No method here writes the cache, so a change does not show in
 * cachedPricelists until other code stores the lists again. Fetches and changes throw a failure
 * on, while the two derived methods still give a result when handleError returns.
 */
#include "services/pricelists/pricelist_service.h"

#include "core/console_log.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("PricelistService") };

QString pricelistIdText(qint64 id)
{
    return QStringLiteral("id: ") + QString::number(id);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString listPath(qint64 id)
{
    return QStringLiteral("/pricelists/") + QString::number(id);
}

} // namespace

PricelistService::PricelistService()
    : BaseApiService(QStringLiteral("PricelistService"))
{
}

std::optional<QList<Pricelist>> PricelistService::cachedPricelists(bool includeInactive)
{
    if (!StorageService::hasPricelistsCache())
        return std::nullopt;
    QList<Pricelist> cached = StorageService::loadList<Pricelist>(StorageService::Family::Pricelists);
    // Filters the loaded copy, not the store: of three cached lists with one switched off, two are
    // returned and the store still holds three.
    if (!includeInactive)
        cached.removeIf([](const Pricelist &list) { return !list.isActive; });
    return cached;
}

QCoro::Task<QList<Pricelist>> PricelistService::getPricelists(bool includeInactive) const
{
    const QString op = QStringLiteral("ดึงรายการ pricelist");
    try {
        if (!includeInactive) {
            // Tests whether the optional is set, not whether the list has entries, so an empty
            // cached list is the answer and no request follows.
            if (auto cached = cachedPricelists(false)) {
                kLog.given(QStringLiteral("📦 [PricelistService] Loading from cache..."));
                co_return *cached;
            }
        }
        logOperation(QStringLiteral("กำลังดึงรายการ pricelist"),
            QString(QStringLiteral("include_inactive: ") + flagText(includeInactive)));
        ApiQuery query;
        if (includeInactive)
            query.append({ QStringLiteral("include_inactive"), QStringLiteral("true") });
        const QString path = QStringLiteral("/pricelists");
        const ApiResponse answer = co_await get(path, query);
        QList<Pricelist> lists
            = recordjson::listOf<Pricelist>(AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการ pricelist สำเร็จ"),
            QString(QStringLiteral("จำนวน: ") + QString::number(lists.size())));
        co_return lists;
    } catch (...) {
        // Comes before handleError in the catch blocks here, so an exception it throws on skips
        // the reporting.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        // When handleError returns, the caller still gets the exception, so a failed fetch cannot
        // be taken for a shop without price lists.
        throw;
    }
}

// Has no try of its own: a failed request or refused answer travels to the awaiting method, whose
// catch names the operation. The parameters are taken by value because the coroutine's frame has
// to keep them across the wait; path is read again after it.
QCoro::Task<Pricelist> PricelistService::sendForOne(QString method, QString path, QJsonObject body) const
{
    const ApiResponse answer = co_await request(method, path, {}, body);
    co_return Pricelist::fromJson(AnswerShape::dataObject(answer, path));
}

QCoro::Task<Pricelist> PricelistService::getPricelist(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายละเอียด pricelist"), pricelistIdText(id));
        const QString path = listPath(id);
        const ApiResponse answer = co_await get(path);
        Pricelist list = Pricelist::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงรายละเอียด pricelist สำเร็จ"), QString(QStringLiteral("name: ") + list.name));
        co_return list;
    } catch (...) {
        rethrowIfOwnerGone();
        // The id is part of the text, so a report tells which list the failure belongs to.
        handleError(std::current_exception(), QStringLiteral("ดึงรายละเอียด pricelist ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<Pricelist> PricelistService::createPricelist(Pricelist pricelist) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง pricelist"), QString(QStringLiteral("name: ") + pricelist.name));
        const QString path = QStringLiteral("/pricelists");
        Pricelist created = co_await sendForOne(QStringLiteral("POST"), path, pricelist.toCreateJson());
        // Both values come from the answer, not from the argument, so the log shows the list as
        // the server reported it.
        logSuccess(QStringLiteral("สร้าง pricelist สำเร็จ"),
            QString(pricelistIdText(created.id) + QStringLiteral(", name: ") + created.name));
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้าง pricelist"));
        throw;
    }
}

QCoro::Task<Pricelist> PricelistService::updatePricelist(qint64 id, Pricelist pricelist) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไข pricelist"),
            QString(pricelistIdText(id) + QStringLiteral(", name: ") + pricelist.name));
        // The id in the path is the method's own parameter; pricelist.id is not consulted for
        // choosing the list to change.
        Pricelist updated = co_await sendForOne(QStringLiteral("PUT"), listPath(id), pricelist.toUpdateJson());
        logSuccess(QStringLiteral("แก้ไข pricelist สำเร็จ"), pricelistIdText(id));
        co_return updated;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไข pricelist ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<Pricelist> PricelistService::togglePricelistStatus(qint64 id, bool isActive) const
{
    try {
        const QString detail = pricelistIdText(id) + QStringLiteral(", active: ") + flagText(isActive);
        logOperation(QStringLiteral("กำลังเปลี่ยนสถานะ pricelist"), detail);
        // The status has a path of its own: id 7 goes to "/pricelists/7/status" with is_active
        // alone in the body, so no other field of the list is sent.
        const QString path = listPath(id) + QStringLiteral("/status");
        const QJsonObject body { { QStringLiteral("is_active"), isActive } };
        Pricelist updated = co_await sendForOne(QStringLiteral("PUT"), path, body);
        logSuccess(QStringLiteral("เปลี่ยนสถานะ pricelist สำเร็จ"), detail);
        co_return updated;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("เปลี่ยนสถานะ pricelist ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<void> PricelistService::deletePricelist(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบ pricelist"), pricelistIdText(id));
        const QString path = listPath(id);
        const ApiResponse answer = co_await del(path);
        // Only a JSON object can carry a refusal to check; an answer without one counts as
        // deleted.
        if (answer.isJsonObject())
            AnswerShape::accepted(answer, path); // a refusal in a 2xx body is no delete
        logSuccess(QStringLiteral("ลบ pricelist สำเร็จ"), pricelistIdText(id));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบ pricelist ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<QList<Pricelist>> PricelistService::getActivePricelists() const
{
    try {
        const QList<Pricelist> all = co_await getPricelists(false);
        QList<Pricelist> active = all;
        // Cached lists arrive already filtered, so the two counts logged below are then equal. For
        // a server answer this filter is what guarantees that only active lists are returned.
        active.removeIf([](const Pricelist &list) { return !list.isActive; });
        kLog.given(QStringLiteral("📋 [PricelistService] Active pricelists: %1/%2").arg(active.size()).arg(all.size()));
        co_return active;
    } catch (...) {
        rethrowIfOwnerGone();
        // The failure has already passed the catch in getPricelists, so this may be the exception
        // thrown by handleError there instead of the first one.
        handleError(std::current_exception(), QStringLiteral("ดึง active pricelists"));
    }
    co_return QList<Pricelist>();
}

QCoro::Task<QList<QJsonObject>> PricelistService::getPricelistOptions() const
{
    // Filled before the try, so the cart keeps the normal price as a choice even when the lists
    // cannot be loaded and handleError returns.
    QList<QJsonObject> options { QJsonObject { { QStringLiteral("id"), QJsonValue::Null },
        { QStringLiteral("name"), QStringLiteral("ราคาปกติ") },
        { QStringLiteral("description"), QStringLiteral("ราคามาตรฐานของสินค้า") } } };
    try {
        // An empty result can also mean a failure that getActivePricelists has already handled;
        // the normal price is then the only option and the catch below is not entered.
        const QList<Pricelist> active = co_await getActivePricelists();
        for (const Pricelist &list : active) {
            // A list without a description gets an empty string, so the description is text in
            // each option.
            options.append(QJsonObject { { QStringLiteral("id"), list.id }, { QStringLiteral("name"), list.name },
                { QStringLiteral("description"), list.description.value_or(QString()) } });
        }
        // One is taken off for the normal price: with three active lists, options holds four
        // entries and the log says 3.
        kLog.given(QStringLiteral("📊 [PricelistService] Pricelist options: %1 active pricelists + default")
                       .arg(options.size() - 1));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงตัวเลือก pricelist"));
    }
    co_return options;
}
