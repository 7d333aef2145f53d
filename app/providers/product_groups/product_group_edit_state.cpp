/*
 * Does the work behind editing one product group, using shared providers from the app scope and
 * services of its own. Loading is the centre: it fetches categories, then the group, then the
 * variants, and keeps copies of them. Saving and adding a value run it again once the server has
 * accepted the change. Request failures are turned into text or logged instead of being thrown.
 * Coroutines that touch members after an await hold a QPointer to the object and test it first,
 * since the object can be destroyed while they are suspended.
 */
#include "providers/product_groups/product_group_edit_state.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/category_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <cmath>

namespace {

// Receives the failures that are not passed to the caller: variant loads, and reloads that follow
// an accepted change.
const core::Logger kLog { QStringLiteral("ProductGroupEditState") };

// The text as a price; 0 when it does not read.
double priceOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

// The three providers are kept as references, so they must outlive this object.
ProductGroupEditState::ProductGroupEditState(core::AppScope &scope, qint64 groupId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_groupId(groupId)
    , m_groups(scope.get<ProductGroupProvider>())
    , m_categoryProvider(scope.get<CategoryProvider>())
    , m_attributes(scope.get<AttributeProvider>())
{
}

ProductGroupEditState::~ProductGroupEditState() = default;

// The three checks are independent, so one press can report several fields at once.
ProductGroupEditState::FieldErrors ProductGroupEditState::validate(const Entries &entries)
{
    FieldErrors errors;
    if (entries.name.trimmed().isEmpty())
        errors.name = QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า");
    if (!entries.categoryId)
        errors.category = QStringLiteral("กรุณาเลือกหมวดหมู่");
    const QString price = entries.basePriceText.trimmed();
    bool ok = false;
    const double value = price.toDouble(&ok);
    if (price.isEmpty())
        errors.basePrice = QStringLiteral("กรุณากรอกราคาฐาน");
    else if (!ok || !std::isfinite(value) || value < 0)
        errors.basePrice = QStringLiteral("กรุณากรอกราคาที่ถูกต้อง");
    return errors;
}

// A missing description becomes empty text; changes maps it the same way, so leaving the field
// alone is not a change.
ProductGroupEditState::Entries ProductGroupEditState::entriesOf(const ProductGroup &group)
{
    return Entries { group.name, group.description.value_or(QString()), numfmt::formatFixed(group.basePrice, 2),
        group.categoryId };
}

QJsonObject ProductGroupEditState::changes(const ProductGroup &group, const Entries &entries)
{
    QJsonObject out;
    const QString name = entries.name.trimmed();
    if (name != group.name)
        out.insert(QStringLiteral("name"), name);
    const QString description = entries.description.trimmed();
    if (description != group.description.value_or(QString()))
        out.insert(QStringLiteral("description"), description);
    // Unreadable text counts as 0 here and would be sent as a new price, so the entries must have
    // passed validate before. For a group at 100.00, the text "100.01" compares 10001 with 10000
    // satang and is sent.
    const double price = priceOf(entries.basePriceText);
    if (numfmt::toSatang(price) != numfmt::toSatang(group.basePrice))
        out.insert(QStringLiteral("base_price"), numfmt::roundTo(price, 2));
    // An empty choice is skipped, so the update cannot clear the category.
    if (entries.categoryId && *entries.categoryId != group.categoryId)
        out.insert(QStringLiteral("category_id"), *entries.categoryId);
    return out;
}

QString ProductGroupEditState::dateText(const QDateTime &time, const QDateTime &now)
{
    // Counts elapsed time, not calendar days: 47 hours still gives 1, and 48 hours gives 2 and the
    // full date.
    const qint64 days = time.msecsTo(now) / (24LL * 3600 * 1000);
    if (days == 0)
        return QStringLiteral("วันนี้ ") + time.toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return QStringLiteral("เมื่อวาน ") + time.toString(QStringLiteral("HH:mm"));
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QCoro::Task<QString> ProductGroupEditState::load()
{
    const QPointer<ProductGroupEditState> alive(this);
    m_loading = true;
    notifyListeners();
    QString failure;
    try {
        co_await m_categoryProvider.loadCategories();
        if (!alive)
            co_return QString();
        m_categories = m_categoryProvider.categories();
        co_await m_groups.loadProductGroup(m_groupId);
        if (!alive)
            co_return QString();
        // The group holder is shared, so its selected group may be absent or a different one; only
        // a matching id is copied.
        if (!m_groups.selectedGroup() || m_groups.selectedGroup()->id != m_groupId)
            throw AppError(QStringLiteral("Product Group not found"));
        m_group = *m_groups.selectedGroup();
        // Variant failures are caught inside this call, so they do not make the load answer a
        // failure.
        co_await loadVariantProducts();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return QString();
    // Reached after success and failure alike, so the loading flag does not stay set.
    m_loading = false;
    notifyListeners();
    co_return failure;
}

QCoro::Task<void> ProductGroupEditState::loadVariantProducts()
{
    const QPointer<ProductGroupEditState> alive(this);
    try {
        // Only this group's products, asked of the server: reading them out of the whole
        // catalogue meant downloading it all whenever the device's copy was missing or a day old
        // (a 100,000-product shop timed out), and missed variants created since that copy.
        const QList<Product> products = co_await m_productService.getGroupProducts(m_groupId);
        if (!alive)
            co_return;
        QList<Product> variants;
        for (const Product &product : products)
            if (product.productGroupId == m_groupId)
                variants.append(product);
        // Replaced only once the whole answer is filtered; a failed request keeps the earlier
        // variants.
        m_variants = variants;
    } catch (...) {
        kLog.warning(QStringLiteral("Error loading variant products: ") + describeCurrentFailure());
    }
    if (alive)
        notifyListeners();
}

// The entries are taken by value so that they live in the coroutine and survive its suspensions.
QCoro::Task<Outcome> ProductGroupEditState::save(Entries entries)
{
    Outcome outcome;
    if (!m_group) {
        outcome.message = QStringLiteral("Product Group not found");
        co_return outcome;
    }
    // The qualified call is needed because the local variable hides the function's name. The map
    // is built before the reload replaces m_group, and is still used afterwards to tell whether
    // the name changed.
    const QJsonObject changes = ProductGroupEditState::changes(*m_group, entries);
    if (changes.isEmpty())
        co_return outcome;
    const QPointer<ProductGroupEditState> alive(this);
    try {
        co_await m_groups.updateProductGroup(m_groupId, changes);
    } catch (...) {
        outcome.message = describeCurrentFailure();
        co_return outcome;
    }
    if (!alive)
        co_return outcome;
    const QString reloadFailure = co_await load();
    if (!alive)
        co_return outcome;
    // The update is already stored at this point, so a failed reload is logged and the save still
    // counts as done.
    if (!reloadFailure.isEmpty())
        kLog.warning(QStringLiteral("Reload after saving failed: ") + reloadFailure);
    outcome.ok = true;
    outcome.message = QStringLiteral("บันทึกข้อมูลสำเร็จ");
    // The count comes from the variants the reload has just refreshed; with 5 of them the message
    // ends in "5 รายการ".
    if (changes.contains(QStringLiteral("name")) && !m_variants.isEmpty())
        outcome.message += QStringLiteral(" และอัปเดตชื่อสินค้า %1 รายการ").arg(m_variants.size());
    co_return outcome;
}

QCoro::Task<QString> ProductGroupEditState::uploadPicture(QString path, QByteArray bytes)
{
    // The flag admits one upload at a time, and the group must be present because the new image
    // address is written into it.
    if (!m_group || m_uploading)
        co_return QString();
    const QPointer<ProductGroupEditState> alive(this);
    m_uploading = true;
    notifyListeners();
    QString failure;
    try {
        const QString imageUrl = co_await m_service.uploadProductGroupImage(m_groupId, path, bytes);
        if (!alive)
            co_return QString();
        // The own copy takes the new image and listeners are told at once, without waiting for the
        // holder to refresh its group.
        m_group = m_group->copyWith(imageUrl);
        m_uploading = false;
        notifyListeners();
        co_await m_groups.loadProductGroup(m_groupId);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return QString();
    // Clears the flag for a failed upload, which skips the earlier reset.
    m_uploading = false;
    notifyListeners();
    co_return failure;
}

QCoro::Task<ProductGroupEditState::AddOutcome> ProductGroupEditState::addValue(qint64 attributeId, qint64 valueId)
{
    AddOutcome outcome;
    const QPointer<ProductGroupEditState> alive(this);
    try {
        const ProductGroupGenerateResponse answer = co_await m_groups.addVariantValue(m_groupId, attributeId, valueId);
        // The result is filled before the reload, so a reload failure cannot alter the count or
        // the success.
        outcome.created = answer.createdProductsCount;
        outcome.ok = true;
    } catch (...) {
        outcome.message = describeCurrentFailure();
        co_return outcome;
    }
    if (!alive)
        co_return outcome;
    const QString reloadFailure = co_await load();
    if (!reloadFailure.isEmpty())
        kLog.warning(QStringLiteral("Reload after adding a value failed: ") + reloadFailure);
    co_return outcome;
}

// Needs no guard, because only the local failure text is used after the await.
QCoro::Task<QString> ProductGroupEditState::deleteGroup()
{
    QString failure;
    try {
        co_await m_groups.deleteProductGroup(m_groupId);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    co_return failure;
}
