/*
 * Saves, loads and clears the app's local data and prints the outcome of these steps to the
 * console. A list is addressed by its Family; info() turns that into a row of keys and flags,
 * which decides whether the list goes to ProductCacheStore, SecureStore or PreferenceStore. Save
 * times lie apart from the lists, as milliseconds in PreferenceStore, and the age checks look at
 * these alone. List saves and clears print a failure and pass it on, while loads print it and
 * return nothing, so a caller of a load cannot tell a failed read from an absent entry.
 */
#include "services/storage/storage_service.h"

#include "services/api/failure_text.h"
#include "services/products/product_cache_store.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/settings/shop_settings.h"
#include "services/storage/cache_age.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <QJsonParseError>

using Keys = StorageService::Keys;

namespace {

const core::Logger kLog { QStringLiteral("StorageService") };

void failed(const QString &operation, const std::exception &error)
{
    kLog.failure(operation + QStringLiteral(": ") + describeFailure(error));
}

// A value's save time and the console noun of its staleness lines.
struct Stamp
{
    // Preference key of the save time; empty for a list that keeps none.
    QString key;
    QString noun;
    QString expiryFailure;
};

// Cuts a family down to what the age checks need, so that lists and the logo, which is no family,
// go through the same functions.
Stamp stampOf(const StorageService::FamilyInfo &family)
{
    return { family.timestampKey, family.noun, family.expiryFailure };
}

const Stamp &logoStamp()
{
    static const Stamp stamp { Keys::logoTimestamp, QStringLiteral("logo"),
        QStringLiteral("Failed to check logo cache expiration") };
    return stamp;
}

std::optional<qint64> readStamp(const Stamp &stamp)
{
    // Categories, promotions and held bills have no timestamp key. They come out here as having no
    // save time, which isExpired() then reports as expired.
    if (stamp.key.isEmpty())
        return std::nullopt;
    return PreferenceStore::integer(stamp.key);
}

void writeStamp(const QString &key)
{
    // Same clock and unit as the comparison in isExpired() and the subtraction in getCacheAge();
    // changing one of them means changing the others.
    PreferenceStore::setValue(key, QJsonValue(core::Clock::nowMsecsSinceEpoch()));
}

std::optional<QDateTime> timestampOf(const Stamp &stamp)
{
    try {
        const auto ms = readStamp(stamp);
        if (!ms)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*ms);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get ") + stamp.noun + QStringLiteral(" timestamp"), error);
        return std::nullopt;
    }
}

// Leans towards expired: a missing save time and a failed read both answer true, so doubt about
// the age of a copy does not make it count as fresh.
bool isExpired(const Stamp &stamp)
{
    try {
        const auto ms = readStamp(stamp);
        if (!ms)
            return true;
        // Every list with a save time shares the whole-hours rule of the pins and locations.
        return CacheAge::isStaleAt(CacheCopy::ProductPins, ms, core::Clock::nowMsecsSinceEpoch());
    } catch (const std::exception &error) {
        failed(stamp.expiryFailure, error);
        return true;
    }
}

// ---- Lists ----

std::optional<QString> readListText(const StorageService::FamilyInfo &family)
{
    // The encrypted flag of the family row picks the store here, in writeListText(), in
    // clearList() and in hasCache(). The four must agree, or a list would be written to one store
    // and looked up in the other.
    if (family.encrypted)
        return SecureStore::read(family.key);
    const auto stored = PreferenceStore::value(family.key);
    if (!stored)
        return std::nullopt;
    // The preference holds the list as a text with JSON inside, not as a JSON array, so a value of
    // another type was not written by writeListText() and is refused instead of being converted.
    if (!stored->isString())
        throw StoreError(QStringLiteral("the stored ") + family.noun + QStringLiteral(" are not a JSON text"));
    return stored->toString();
}

void writeListText(const StorageService::FamilyInfo &family, const QString &text)
{
    if (family.encrypted)
        SecureStore::write(family.key, text);
    else
        PreferenceStore::setValue(family.key, text);
}

// Turns the stored text into a list or throws; there is no partial result. Trouble with the text
// as a whole is a StoreError, trouble with one element a JsonError that names its index, counted
// from 0. For [{"id":1},5] element 0 passes and the call ends with "element 1 is not an object".
QJsonArray parseList(
    const StorageService::FamilyInfo &family, const QString &text, const StorageService::ElementCheck &check)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw StoreError(
            QStringLiteral("the stored ") + family.noun + QStringLiteral(" are no JSON: ") + parseError.errorString());
    if (!doc.isArray())
        throw StoreError(QStringLiteral("the stored ") + family.noun + QStringLiteral(" are no JSON list"));
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            throw core::JsonError(QStringLiteral("element %1 is not an object").arg(i));
        // The result of the check is not looked at, so a check can refuse an element only by
        // throwing, and that drops the whole list.
        if (check)
            check(element.toObject());
    }
    return array;
}

// The stored list, or none when it is absent, empty or unreadable (each case printed).
bool isProducts(const StorageService::FamilyInfo &family)
{
    // Told by the key, because the helpers receive the FamilyInfo row and not the Family value it
    // came from.
    return family.key == StorageService::Keys::products;
}

// The product cache's rows as one list; none when no cache was saved.
std::optional<QJsonArray> readProductRows(const StorageService::ElementCheck &check)
{
    // None means that no cache was saved. A saved cache without rows goes on and gives an empty
    // list, which readList() prints as "Loaded 0 products".
    if (!ProductCacheStore::exists())
        return std::nullopt;
    QJsonArray array;
    const QList<QByteArray> rows = ProductCacheStore::loadRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonParseError parseError {};
        const QJsonDocument doc = QJsonDocument::fromJson(rows.at(i), &parseError);
        // Broken JSON and JSON that is no object get the same message. The number in it is the
        // position among the loaded rows, not the product's id.
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            throw core::JsonError(QStringLiteral("element %1 is not an object").arg(i));
        const QJsonObject element = doc.object();
        if (check)
            check(element);
        array.append(element);
    }
    return array;
}

// Common path of the list loads. Products come as separate rows and are put together by
// readProductRows(); the other families are one text that parseList() takes apart. Exceptions from
// either path, the element check included, end in the handler below and become none.
std::optional<QJsonArray> readList(const StorageService::FamilyInfo &family, const StorageService::ElementCheck &check)
{
    try {
        if (isProducts(family)) {
            std::optional<QJsonArray> products = readProductRows(check);
            if (!products)
                kLog.line(core::mark::info, QStringLiteral("No ") + family.noun + QStringLiteral(" found in storage"));
            else
                kLog.line(core::mark::clipboard,
                    QStringLiteral("Loaded %1 ").arg(products->size()) + family.noun + QStringLiteral(" from storage"));
            return products;
        }
        const auto text = readListText(family);
        // An empty text counts as nothing stored, while the text "[]" is a stored list of 0
        // elements and is returned as such.
        if (!text || text->isEmpty()) {
            kLog.line(core::mark::info, QStringLiteral("No ") + family.noun + QStringLiteral(" found in storage"));
            return std::nullopt;
        }
        QJsonArray array = parseList(family, *text, check);
        kLog.line(core::mark::clipboard,
            QStringLiteral("Loaded %1 ").arg(array.size()) + family.noun + QStringLiteral(" from storage"));
        return array;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to load ") + family.noun, error);
        return std::nullopt;
    }
}

std::optional<qint64> productIdOf(const QJsonObject &product)
{
    return core::JsonReader::toInteger(product.value(QStringLiteral("id")));
}

// For the console lines of updateProductInStorage(): a product whose id gives no integer is
// printed as "(ID: null)".
QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// An update or removal on a cache that is absent or cannot be read: the result would stand for
// the whole catalogue with a fresh timestamp, so the cache is dropped and reloaded by its owner.
void dropUnreadableProducts()
{
    kLog.warning(QStringLiteral("No readable products cache - clearing it instead of saving a partial list"));
    StorageService::clearProducts();
}

} // namespace

// Looks up the fixed description of a family. The table is built once, on the first call, and
// lives until the program ends, so the returned reference may be kept. Rows with an empty
// timestamp key belong to lists without a save time.
const StorageService::FamilyInfo &StorageService::info(Family family)
{
    // Fills the fields by position, so the order here has to follow the declaration of FamilyInfo.
    // The last one is built from the noun, such as "Failed to check product pins cache
    // expiration".
    static const auto make = [](const QString &key, const QString &noun, const QString &timestampKey, bool tested,
                                 bool encrypted = false) {
        return FamilyInfo { key, noun, timestampKey, tested, encrypted,
            QStringLiteral("Failed to check ") + noun + QStringLiteral(" cache expiration") };
    };
    static const FamilyInfo families[] = {
        make(Keys::products, QStringLiteral("products"), Keys::productsTimestamp, true),
        make(Keys::productGroups, QStringLiteral("product groups"), Keys::productGroupsTimestamp, false),
        make(Keys::productPins, QStringLiteral("product pins"), Keys::productPinsTimestamp, true),
        make(Keys::workers, QStringLiteral("workers"), Keys::workersTimestamp, false),
        make(Keys::stockLocations, QStringLiteral("stock locations"), Keys::stockLocationsTimestamp, true),
        make(Keys::pricelists, QStringLiteral("pricelists"), Keys::pricelistsTimestamp, false),
        make(Keys::paymentMethods, QStringLiteral("payment methods"), Keys::paymentMethodsTimestamp, true),
        [&] {
            // Carries the Telegram token, payment keys and camera addresses.
            FamilyInfo settings
                = make(Keys::shopSettings, QStringLiteral("shop settings"), Keys::shopSettingsTimestamp, true, true);
            // Replaces the text that make() built, which would name the shop settings. This is why
            // the row is made in a lambda: the field has to change before the row enters the const
            // table.
            settings.expiryFailure = QStringLiteral("Failed to check cache expiration");
            return settings;
        }(),
        make(Keys::categories, QStringLiteral("categories"), QString(), false),
        make(Keys::promotions, QStringLiteral("promotions"), QString(), false),
        make(Keys::heldBills, QStringLiteral("held bills"), QString(), false),
    };
    // The enumerator is the index, so the rows must stand in the order of the Family values: 0
    // gives products, 7 the shop settings, 10 the held bills. A new family needs its row at the
    // matching place.
    return families[static_cast<int>(family)];
}

void StorageService::saveList(Family family, const QJsonArray &records)
{
    const FamilyInfo &f = info(family);
    try {
        // Products go to their own store as records; this branch writes neither a list text nor a
        // save time.
        if (isProducts(f)) {
            ProductCacheStore::save(records);
        } else {
            // The list is written before its save time. If this write throws, the earlier save
            // time stays, so a failed save does not make an old list look fresh.
            writeListText(f, QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
            if (!f.timestampKey.isEmpty())
                writeStamp(f.timestampKey);
        }
        kLog.line(
            core::mark::disk, QStringLiteral("Saved %1 ").arg(records.size()) + f.noun + QStringLiteral(" to storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save ") + f.noun, error);
        // The caller has to learn that the list was not saved, so the error is printed and passed
        // on.
        throw;
    }
}

// Stores products that the caller has already serialized. Each row must be the text of one JSON
// object, as readProductRows() expects when it parses the rows again; nothing is parsed or checked
// here.
void StorageService::saveProductRows(const QList<QByteArray> &rows, const QList<qint64> &ids)
{
    try {
        ProductCacheStore::saveRows(rows, ids);
        kLog.line(core::mark::disk,
            QStringLiteral("Saved %1 ").arg(rows.size()) + info(Family::Products).noun + QStringLiteral(" to storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save ") + info(Family::Products).noun, error);
        throw;
    }
}

QJsonArray StorageService::loadListJson(Family family, const ElementCheck &check)
{
    // Absent and unreadable lists both become an empty array; the difference shows in the console
    // line that readList() printed.
    return readList(info(family), check).value_or(QJsonArray());
}

// Hands out the stored text as it is, without parsing it. An empty text is returned as an empty
// text here, where readList() would take it for no list, and an absent entry prints nothing.
std::optional<QString> StorageService::loadListText(Family family)
{
    const FamilyInfo &f = info(family);
    // Products are kept as rows, so there is no single text to return.
    if (isProducts(f))
        return std::nullopt;
    try {
        return readListText(f);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to load ") + f.noun, error);
        return std::nullopt;
    }
}

void StorageService::clearList(Family family)
{
    const FamilyInfo &f = info(family);
    try {
        if (isProducts(f))
            ProductCacheStore::clear();
        else if (f.encrypted)
            SecureStore::remove(f.key);
        else
            PreferenceStore::remove(f.key);
        // The save time has to go along with the list: isCacheExpired() looks at nothing else and
        // would go on calling a cleared list fresh.
        if (!f.timestampKey.isEmpty())
            PreferenceStore::remove(f.timestampKey);
        kLog.line(core::mark::wastebasket, QStringLiteral("Cleared ") + f.noun + QStringLiteral(" from storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to clear ") + f.noun, error);
        throw;
    }
}

bool StorageService::hasCache(Family family)
{
    const FamilyInfo &f = info(family);
    try {
        if (isProducts(f))
            return ProductCacheStore::exists();
        // Asks whether the entry is there, not whether it can be read: an entry with empty or
        // broken text still counts as a cache. For an encrypted family the key list is enough, so
        // the value itself is not requested.
        return f.encrypted ? SecureStore::keys().contains(f.key) : PreferenceStore::contains(f.key);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to check ") + f.noun + QStringLiteral(" cache"), error);
        return false;
    }
}

std::optional<QDateTime> StorageService::getTimestamp(Family family)
{
    return timestampOf(stampOf(info(family)));
}

bool StorageService::isCacheExpired(Family family)
{
    return isExpired(stampOf(info(family)));
}

// Age as the current time minus the save time: saved at 1,000,000 ms and asked at 1,090,000 ms
// gives 90,000 ms, or 90 seconds. None stands for a list without a save time as well as for a
// failed read.
std::optional<std::chrono::milliseconds> StorageService::getCacheAge(Family family)
{
    const FamilyInfo &f = info(family);
    try {
        const auto ms = readStamp(stampOf(f));
        if (!ms)
            return std::nullopt;
        return std::chrono::milliseconds(core::Clock::nowMsecsSinceEpoch() - *ms);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get ") + f.noun + QStringLiteral(" cache age"), error);
        return std::nullopt;
    }
}

// ---- Products ----

void StorageService::updateProductInStorage(const QJsonObject &product, const ElementCheck &check)
{
    try {
        // Without a cache the product is not saved at all: a single row would pass for the full
        // catalogue on the next load. The call then returns normally, so the caller gets no
        // exception to tell it that nothing was stored.
        if (!ProductCacheStore::exists()) {
            dropUnreadableProducts();
            return;
        }
        // Runs before the store is touched. A product that the check refuses by throwing leaves
        // the cached rows as they were, and the error is printed and passed on below.
        if (check)
            check(product);
        const auto id = productIdOf(product);
        const QString name = product.value(QStringLiteral("name")).toString();
        // The answer tells the two cases apart for the console: true when a row was replaced,
        // false when the product was added.
        if (ProductCacheStore::upsert(product))
            kLog.line(core::mark::refresh,
                QStringLiteral("Updated product in storage: ") + name + QStringLiteral(" (ID: ") + idText(id) + u')');
        else
            kLog.line(core::mark::plus,
                QStringLiteral("Added new product to storage: ") + name + QStringLiteral(" (ID: ") + idText(id) + u')');
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to update product in storage"), error);
        throw;
    }
}

// Works by id alone. The check parameter has no name because no product is parsed here that it
// could be applied to.
void StorageService::removeProductFromStorage(qint64 productId, const ElementCheck &)
{
    try {
        if (!ProductCacheStore::exists()) {
            dropUnreadableProducts();
            return;
        }
        ProductCacheStore::remove(productId);
        // Printed whether or not the cache held a row with this id, as the result of the removal
        // is not examined.
        kLog.line(core::mark::wastebasket, QStringLiteral("Removed product ID %1 from storage").arg(productId));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to remove product from storage"), error);
        throw;
    }
}

// ---- Shop settings ----

void StorageService::saveShopSettings(const QList<ShopSettings> &settings)
{
    saveList(Family::ShopSettings, settings);
}

QList<ShopSettings> StorageService::loadShopSettings()
{
    return loadList<ShopSettings>(Family::ShopSettings);
}

// ---- Held bills' counter ----

int StorageService::loadNextHoldNumber()
{
    try {
        const auto stored = PreferenceStore::integer(Keys::nextHoldNumber);
        // Numbering starts at 1 when nothing was stored, and a failed read below falls back to the
        // same number.
        return stored ? static_cast<int>(*stored) : 1;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to load next hold number"), error);
        return 1;
    }
}

// A failure is printed and ends here, so holding a bill is not stopped by it; a later
// loadNextHoldNumber() may then return the number stored before.
void StorageService::saveNextHoldNumber(int number)
{
    try {
        PreferenceStore::setValue(Keys::nextHoldNumber, number);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save next hold number"), error);
    }
}

// ---- Package usage ----

void StorageService::savePackageUsageTemp(const QJsonObject &usage)
{
    try {
        PreferenceStore::setValue(
            Keys::packageUsageTemp, QString::fromUtf8(QJsonDocument(usage).toJson(QJsonDocument::Compact)));
        kLog.line(core::mark::disk, QStringLiteral("Saved package usage temp data"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save package usage temp data"), error);
        throw;
    }
}

// Gives none for an absent entry, an empty text or a failed read. A stored "{}" is an object and
// is returned as an empty one.
std::optional<QJsonObject> StorageService::loadPackageUsageTemp()
{
    try {
        const auto stored = PreferenceStore::value(Keys::packageUsageTemp);
        if (!stored || (stored->isString() && stored->toString().isEmpty()))
            return std::nullopt;
        // No parse error is collected: a text that does not parse gives a null document, which the
        // isObject() test below refuses together with arrays.
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toString().toUtf8());
        if (!stored->isString() || !doc.isObject())
            throw StoreError(QStringLiteral("the stored package usage is no JSON object"));
        return doc.object();
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to load package usage temp data"), error);
        return std::nullopt;
    }
}

void StorageService::clearPackageUsageTemp()
{
    try {
        PreferenceStore::remove(Keys::packageUsageTemp);
        kLog.line(core::mark::wastebasket, QStringLiteral("Cleared package usage temp data"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to clear package usage temp data"), error);
        throw;
    }
}

void StorageService::saveUnsentPackageUsage(const QJsonArray &records)
{
    try {
        // An empty list is stored by removing the entry, and loadUnsentPackageUsage() turns the
        // absent entry back into an empty list. Otherwise the array itself is the stored value,
        // unlike the usage data above, which is kept as JSON text.
        if (records.isEmpty())
            PreferenceStore::remove(Keys::packageUsageUnsent);
        else
            PreferenceStore::setValue(Keys::packageUsageUnsent, records);
        kLog.line(core::mark::disk, QStringLiteral("Saved %1 unsent package usage records").arg(records.size()));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save unsent package usage"), error);
        throw;
    }
}

QJsonArray StorageService::loadUnsentPackageUsage()
{
    try {
        const auto stored = PreferenceStore::value(Keys::packageUsageUnsent);
        if (!stored)
            return {};
        if (!stored->isArray())
            throw StoreError(QStringLiteral("the unsent package usage is no JSON list"));
        return stored->toArray();
    } catch (const std::exception &error) {
        // After this the caller sees an empty list, the same as when nothing waits to be sent;
        // only the console line tells the two apart.
        failed(QStringLiteral("Failed to load unsent package usage"), error);
        return {};
    }
}

// ---- Label printer settings ----

void StorageService::saveLabelPrinterSettingsJson(const QString &json)
{
    try {
        // Stored as given, without a look at the JSON. Whether it can be used comes out on
        // loading, through the build callback.
        PreferenceStore::setValue(Keys::labelPrinterSettings, json);
        kLog.line(core::mark::disk, QStringLiteral("Saved label printer settings to storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save label printer settings"), error);
        throw;
    }
}

std::optional<QString> StorageService::loadLabelPrinterSettingsJson(const std::function<void(const QString &)> &build)
{
    try {
        const auto stored = PreferenceStore::value(Keys::labelPrinterSettings);
        if (!stored || (stored->isString() && stored->toString().isEmpty())) {
            kLog.line(core::mark::info, QStringLiteral("No label printer settings found in storage"));
            return std::nullopt;
        }
        if (!stored->isString())
            throw StoreError(QStringLiteral("the stored label printer settings are not a JSON text"));
        const QString json = stored->toString();
        // Lets the caller build its settings from the text while this function still handles the
        // errors. If build throws, the text is not returned, the load is printed as failed and the
        // result is none; without a callback the text is returned untested.
        if (build)
            build(json);
        kLog.line(core::mark::clipboard, QStringLiteral("Loaded label printer settings from storage"));
        return json;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to load label printer settings"), error);
        return std::nullopt;
    }
}

// ---- Shift access ----

void StorageService::saveShiftAccessGranted(qint64 shiftId)
{
    // A grant is two entries, the flag and the id of the shift it belongs to. A failure is printed
    // and not passed on, so the caller cannot rely on the grant having been stored.
    try {
        PreferenceStore::setValue(Keys::successAccessShift, true);
        PreferenceStore::setValue(Keys::accessShiftId, QJsonValue(shiftId));
        kLog.line(core::mark::lock, QStringLiteral("Shift access granted: shift_id=%1").arg(shiftId));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save shift access"), error);
    }
}

void StorageService::clearShiftAccessCache()
{
    try {
        PreferenceStore::remove(Keys::successAccessShift);
        PreferenceStore::remove(Keys::accessShiftId);
        kLog.line(core::mark::wastebasket, QStringLiteral("Cleared shift access cache"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to clear shift access cache"), error);
    }
}

StorageService::ShiftAccessInfo StorageService::getShiftAccessInfo()
{
    try {
        ShiftAccessInfo access;
        // An absent flag reads as not granted, and an absent id stays none instead of becoming 0,
        // so it cannot be taken for a real shift.
        access.successAccessShift = PreferenceStore::boolean(Keys::successAccessShift).value_or(false);
        access.shiftId = PreferenceStore::integer(Keys::accessShiftId);
        return access;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get shift access info"), error);
        return {};
    }
}

// ---- Logo cache ----

void StorageService::saveLogoCache(const QString &logoUrl)
{
    try {
        PreferenceStore::setValue(Keys::logoUrlCache, logoUrl);
        // Comes after the URL, so a failed URL write does not renew the age of the earlier logo.
        writeStamp(Keys::logoTimestamp);
        // At most the first 50 characters are printed. The dots follow in any case, so a URL of 20
        // characters appears whole with "..." behind it.
        kLog.line(core::mark::disk, QStringLiteral("Saved logo to cache: ") + logoUrl.left(50) + QStringLiteral("..."));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save logo cache"), error);
    }
}

std::optional<QString> StorageService::getLogoCache()
{
    try {
        // Tested before the URL is read. A URL without a save time counts as expired too and is
        // not returned, and an expired entry stays stored until it is overwritten or cleared.
        if (isLogoCacheExpired()) {
            kLog.line(core::mark::info, QStringLiteral("Logo cache expired or not found"));
            return std::nullopt;
        }
        const auto url = PreferenceStore::string(Keys::logoUrlCache);
        if (!url || url->isEmpty()) {
            kLog.line(core::mark::info, QStringLiteral("No logo cache found"));
            return std::nullopt;
        }
        kLog.line(core::mark::clipboard, QStringLiteral("Loaded logo from cache"));
        return url;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get logo cache"), error);
        return std::nullopt;
    }
}

bool StorageService::isLogoCacheExpired()
{
    return isExpired(logoStamp());
}

std::optional<QDateTime> StorageService::getLogoTimestamp()
{
    return timestampOf(logoStamp());
}

void StorageService::clearLogoCache()
{
    try {
        PreferenceStore::remove(Keys::logoUrlCache);
        PreferenceStore::remove(Keys::logoTimestamp);
        kLog.line(core::mark::wastebasket, QStringLiteral("Cleared logo cache from storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to clear logo cache"), error);
    }
}

// ---- Shop directory entry ----

void StorageService::saveShopInfo(const QString &shopName, const QString &serverIp)
{
    const QString name = shopName.trimmed();
    const QString address = serverIp.trimmed();
    try {
        SecureStore::write(Keys::shopInfoName, name);
        SecureStore::write(Keys::shopInfoServerIp, address);
        kLog.line(core::mark::disk, QStringLiteral("Saved shop info to permanent storage (Secure):"));
        kLog.line(QStringLiteral("   Shop Name: ") + name);
        kLog.line(QStringLiteral("   Server IP: ") + address);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save shop info"), error);
        // No half-written entry may stay: the next start would trust it.
        try {
            // Prints its own failure and throws again, hence the inner try: an exception leaving
            // this handler would take the place of the first one.
            clearShopInfo();
            kLog.line(core::mark::wastebasket, QStringLiteral("Cleared partial shop info due to save failure"));
        } catch (const std::exception &second) {
            failed(QStringLiteral("Failed to clear partial data"), second);
        }
        // Passes on the error of the save, not that of the clearing, since the inner handler has
        // ended by now and the outer exception is the current one again.
        throw;
    }
}

void StorageService::clearShopInfo()
{
    try {
        SecureStore::remove(Keys::shopInfoName);
        SecureStore::remove(Keys::shopInfoServerIp);
        kLog.line(core::mark::wastebasket, QStringLiteral("Cleared shop info from storage"));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to clear shop info"), error);
        throw;
    }
}

std::optional<QString> StorageService::getShopName()
{
    try {
        return SecureStore::read(Keys::shopInfoName);
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get shop name"), error);
        return std::nullopt;
    }
}

std::optional<QString> StorageService::getShopServerIp()
{
    try {
        const auto stored = SecureStore::read(Keys::shopInfoServerIp);
        if (!stored)
            return std::nullopt;
        // Trimmed again on reading, so the comparison below works on the bare address: " localhost
        // " gives none as well. An address that is stored but empty is returned as an empty text,
        // and a refused one stays in the store.
        const QString address = stored->trimmed();
        if (address == QLatin1String("localhost") || address == QLatin1String("127.0.0.1")) {
            kLog.warning(QStringLiteral("Invalid localhost in storage - returning null"));
            return std::nullopt;
        }
        return address;
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to get shop server IP"), error);
        return std::nullopt;
    }
}

// ---- Staff password ----

void StorageService::saveStaffPassword(const QString &password)
{
    try {
        // The end of validity is stored as a point in time, not as a duration, so a reader
        // compares it with the clock and need not know when the password was saved. With a
        // lifetime of 5400 seconds, a password saved at 10:00 ends at 11:30.
        const QDateTime expiry = core::Clock::now().addSecs(kStaffPasswordLifetimeSecs);
        // Spaces around the password are not kept, so a comparison with typed input has to trim
        // that input too.
        SecureStore::write(Keys::staffPassword, password.trimmed());
        SecureStore::write(Keys::staffPasswordExpiration, QString::number(expiry.toMSecsSinceEpoch()));
        // The 90 minutes are fixed text and do not follow kStaffPasswordLifetimeSecs; change both
        // together.
        kLog.line(core::mark::disk, QStringLiteral("Saved staff password to storage (expires in 90 minutes)"));
        kLog.line(QStringLiteral("   Expiration: ") + datetime::toIsoLocal(expiry));
    } catch (const std::exception &error) {
        failed(QStringLiteral("Failed to save staff password"), error);
        throw;
    }
}
