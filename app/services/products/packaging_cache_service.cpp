/*
 * Keeps the packaging units of all products as one JSON text in the preference store, keyed by
 * product id, and answers look-ups from it. A load from the server replaces that text; if the load
 * fails, the stored copy is used instead. Single changes read the whole map, alter it and write it
 * back. No parsed copy is kept in the object, so each look-up parses the text again. Storage
 * errors are logged rather than passed on, so an unreadable cache looks like an empty one.
 */
#include "services/products/packaging_cache_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonDocument>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("PackagingCache") };

} // namespace

PackagingCacheService::PackagingCacheService(std::shared_ptr<ProductPackagingService> service)
    : m_service(std::move(service))
{
}

// Gives the products in the key order of the JSON object, which is the order of text, not of
// numbers: product "10" comes before "9". One bad id or unit list fails the whole load, and the
// result is then empty, not partial.
QList<std::pair<qint64, QList<ProductPackaging>>> PackagingCacheService::loadOrderedFromStore()
{
    try {
        const std::optional<QString> text = PreferenceStore::string(StorageService::Keys::productPackagingCache);
        // Nothing stored is an ordinary case and returns without a log line, unlike damaged text.
        if (!text)
            return {};
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw core::JsonError(QStringLiteral("the stored packaging cache is not a JSON object"));
        // The text is written from a QJsonObject, so its key order is the one read back here.
        QList<std::pair<qint64, QList<ProductPackaging>>> products;
        const QJsonObject stored = document.object();
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            bool ok = false;
            // A failed conversion also returns 0, so `ok` is what tells bad text from a real
            // number.
            const qint64 productId = it.key().toLongLong(&ok);
            if (!ok)
                throw core::JsonError(QStringLiteral("a product id of the packaging cache is not an integer"));
            products.append({ productId, recordjson::listOf<ProductPackaging>(it.value(), it.key()) });
        }
        return products;
    } catch (const std::exception &e) {
        kLog.line(core::mark::cross, QStringLiteral("โหลดจาก cache error: ") + describeFailure(e));
    }
    return {};
}

PackagingCacheService::PackagingMap PackagingCacheService::loadFromStore()
{
    PackagingMap map;
    // The temporary list lives until the loop ends, so its unit lists can be moved into the map
    // instead of copied.
    for (auto &[productId, units] : loadOrderedFromStore())
        map.insert(productId, std::move(units));
    return map;
}

// Replaces the whole stored text. JSON keys must be strings, so the ids are written as decimal
// text, which loadOrderedFromStore parses back. A failure is only logged, and the caller gets no
// sign of it.
void PackagingCacheService::saveToStore(const PackagingMap &map)
{
    try {
        QJsonObject stored;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            QJsonArray units;
            for (const ProductPackaging &unit : it.value())
                units.append(unit.toJson());
            stored.insert(QString::number(it.key()), units);
        }
        PreferenceStore::setValue(StorageService::Keys::productPackagingCache,
            QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        // Written after the data: if storing the data throws, the earlier timestamp stays.
        PreferenceStore::setValue(
            StorageService::Keys::productPackagingCacheTimestamp, core::Clock::nowMsecsSinceEpoch());
        kLog.line(core::mark::disk, QStringLiteral("บันทึก cache สำเร็จ"));
    } catch (const std::exception &e) {
        kLog.line(core::mark::cross, QStringLiteral("บันทึก cache error: ") + describeFailure(e));
    }
}

QCoro::Task<PackagingCacheService::PackagingMap> PackagingCacheService::loadPackagings() const
{
    // The client is held by the frame, so the load finishes even if this object goes first.
    const std::shared_ptr<ProductPackagingService> service = m_service;
    kLog.line(core::mark::package, QStringLiteral("กำลังโหลด packaging..."));
    kLog.line(core::mark::globe, QStringLiteral("โหลดจาก API..."));
    // Records the failure so that the fallback to the stored copy can run once, after either
    // handler.
    bool failed = false;
    PackagingMap map;
    try {
        const QList<ProductPackaging> units = co_await service->getAllPackagings();
        for (const ProductPackaging &unit : units) {
            // Fetched before the checks, so a product whose units are all skipped still gets an
            // entry with an empty list.
            QList<ProductPackaging> &list = map[unit.productId];
            // A unit of no pieces (or a quantity that is no number) cannot be sold by its
            // barcode: it stays out of the cache.
            if (!std::isfinite(unit.quantityPerPackage) || unit.quantityPerPackage <= 0) {
                kLog.line(core::mark::warning,
                    QStringLiteral("ข้าม packaging ") + unit.name + QStringLiteral(" (id=") + QString::number(unit.id)
                        + QStringLiteral("): quantity_per_package ไม่ถูกต้อง (") + QString::number(unit.quantityPerPackage)
                        + u')');
                continue;
            }
            // Inactive units are left out as well, but without a log line.
            if (unit.isActive)
                list.append(unit);
        }
        // A failed save does not count as a failed load: the fresh map is still returned. The
        // count logged next is of the units received, including those skipped.
        saveToStore(map);
        kLog.line(core::mark::check,
            QStringLiteral("โหลดและ cache สำเร็จ (") + QString::number(units.size()) + QStringLiteral(" รายการ)"));
    } catch (const std::exception &e) {
        kLog.line(core::mark::cross, QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(e));
        failed = true;
    } catch (...) {
        kLog.line(core::mark::cross, QStringLiteral("เกิดข้อผิดพลาด: unknown failure"));
        failed = true;
    }
    if (!failed)
        co_return map;
    // Checked separately so that a device with no cache returns an empty map without claiming to
    // use an old one.
    bool stored = false;
    try {
        stored = PreferenceStore::contains(StorageService::Keys::productPackagingCache);
    } catch (const std::exception &e) {
        kLog.line(core::mark::cross, QStringLiteral("โหลดจาก cache error: ") + describeFailure(e));
    }
    if (!stored)
        co_return PackagingMap();
    kLog.line(core::mark::warning, QStringLiteral("ใช้ cache เก่า (เนื่องจาก API error)"));
    // If this text is damaged, the result is an empty map, since loadFromStore does not pass the
    // parsing error on.
    co_return loadFromStore();
}

void PackagingCacheService::clearCache() const
{
    try {
        PreferenceStore::remove(StorageService::Keys::productPackagingCache);
        PreferenceStore::remove(StorageService::Keys::productPackagingCacheTimestamp);
        kLog.line(core::mark::wastebasket, QStringLiteral("ล้าง cache แล้ว"));
    } catch (const std::exception &e) {
        kLog.line(core::mark::cross, QStringLiteral("ล้าง cache error: ") + describeFailure(e));
    }
}

QList<ProductPackaging> PackagingCacheService::getPackagingsForProduct(qint64 productId) const
{
    // An unknown product gives an empty list and adds nothing to the map.
    return loadFromStore().value(productId);
}

// Returns the first match in the stored order, so a barcode shared by two units gives the same one
// until the cache changes. The search text is trimmed but the stored barcodes are compared as they
// are.
std::optional<ProductPackaging> PackagingCacheService::findByBarcode(const QString &barcode) const
{
    if (barcode.isEmpty())
        return std::nullopt;
    const QString code = barcode.trimmed();
    for (const auto &[productId, units] : loadOrderedFromStore()) {
        for (const ProductPackaging &unit : units) {
            // The empty check matters for a search of blanks only: it passes the first test, is
            // trimmed to nothing, and would otherwise match a unit with an empty barcode.
            if (unit.barcode && !unit.barcode->isEmpty() && *unit.barcode == code) {
                kLog.line(core::mark::check,
                    QStringLiteral("เจอ packaging: ") + unit.name + QStringLiteral(" (product_id=")
                        + QString::number(unit.productId) + QStringLiteral(", quantity=")
                        + QString::number(unit.quantityPerPackage) + u')');
                return unit;
            }
        }
    }
    kLog.line(core::mark::cross, QStringLiteral("ไม่เจอ packaging ที่มี barcode: ") + code);
    return std::nullopt;
}

void PackagingCacheService::addPackagingToCache(qint64 productId, const ProductPackaging &packaging) const
{
    PackagingMap map = loadFromStore();
    // Indexing creates the list when the product has none yet. The id is not compared with those
    // already there; replacing a unit is the job of updatePackagingInCache.
    map[productId].append(packaging);
    saveToStore(map);
    kLog.line(core::mark::plus,
        QStringLiteral("เพิ่ม packaging ") + packaging.name + QStringLiteral(" ให้ product ")
            + QString::number(productId));
}

// Does nothing for a product that is not cached, and logs a warning when the product is there but
// the unit is not. The store is written only after a replacement.
void PackagingCacheService::updatePackagingInCache(qint64 productId, const ProductPackaging &packaging) const
{
    PackagingMap map = loadFromStore();
    const auto entry = map.find(productId);
    if (entry == map.end())
        return;
    // `unit` refers into the map, so the assignment changes the very map that is saved next.
    for (ProductPackaging &unit : *entry) {
        if (unit.id == packaging.id) {
            unit = packaging;
            saveToStore(map);
            kLog.line(core::mark::refresh,
                QStringLiteral("อัปเดต packaging ") + packaging.name + QStringLiteral(" (ID ")
                    + QString::number(packaging.id) + u')');
            return;
        }
    }
    kLog.line(core::mark::warning,
        QStringLiteral("ไม่เจอ packaging ID ") + QString::number(packaging.id) + QStringLiteral(" ใน cache"));
}

void PackagingCacheService::removePackagingFromCache(qint64 productId, qint64 packagingId) const
{
    PackagingMap map = loadFromStore();
    const auto entry = map.find(productId);
    if (entry == map.end())
        return;
    const qsizetype removed
        = entry->removeIf([packagingId](const ProductPackaging &unit) { return unit.id == packagingId; });
    // Nothing matched, so the text and its timestamp are left untouched.
    if (removed == 0) {
        kLog.line(core::mark::warning,
            QStringLiteral("ไม่เจอ packaging ID ") + QString::number(packagingId) + QStringLiteral(" ใน cache"));
        return;
    }
    // A product that loses its last unit leaves the map, so no empty list is stored for it here.
    // The iterator is invalid after the erase and must not be used below.
    if (entry->isEmpty())
        map.erase(entry);
    saveToStore(map);
    kLog.line(QStringLiteral("➖"),
        QStringLiteral("ลบ packaging ID ") + QString::number(packagingId) + QStringLiteral(" จาก product ")
            + QString::number(productId));
}
