/*
 * Edits one product's bill of materials in memory and writes it back whole. Loading fills the
 * lines and records their product id; the add, change and remove methods then alter them locally
 * and raise the has-changes flag; saving sends a copy and takes over the lines the server returns.
 * Both loads take a ticket before they wait and drop their answer when a newer one was taken, and
 * saving reads the load ticket for the same purpose without raising it.
 */
#include "providers/products/bom_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("BomProvider") };

} // namespace

BomProvider::BomProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

// Surrounding blanks are ignored, so " 2.5 " gives 2.5, while "0", "-1" and "abc" give none.
std::optional<double> BomProvider::parseQuantity(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

QString BomProvider::quantityText(double quantity)
{
    return numfmt::formatShortest(quantity);
}

QCoro::Task<void> BomProvider::loadBomItems(qint64 productId)
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_loadTicket.begin();
    m_isLoading = true;
    m_error.reset();
    // Cleared before the wait, so that saveBomItems refuses while the lines still held belong to
    // the earlier bill.
    m_loadedProductId.reset();
    notifyListeners();
    std::optional<BomResponse> bom;
    QString failure;
    try {
        bom = co_await m_service.getBomItems(productId);
    } catch (...) {
        // The text has to be taken inside the handler, where the exception is still the current
        // one.
        failure = describeCurrentFailure();
    }
    // The guard is read before the ticket, which is a member and gone with the holder. A
    // superseded load leaves the loading flag alone, since that flag now belongs to the newer
    // load.
    if (!alive || !m_loadTicket.isLatest(ticket))
        co_return;
    if (bom) {
        m_items = bom->bomItems;
        m_loadedProductId = productId;
        m_hasChanges = false;
        kLog.given(QStringLiteral("✅ โหลด BOM items สำเร็จ: %1 items").arg(m_items.size()));
    } else {
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูล BOM ได้: ") + failure;
        m_items.clear();
        // Nothing of this product's bill is held: no edit of an earlier bill may be saved over it.
        m_hasChanges = false;
        kLog.given(QStringLiteral("❌ Error loading BOM items: ") + failure);
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> BomProvider::loadAvailableMaterials(QString search)
{
    auto alive = core::aliveGuard(this);
    // Searching has its own ticket, so a new search does not discard a bill still loading, nor the
    // reverse.
    const quint64 ticket = m_materialTicket.begin();
    const QString searched = search.isEmpty() ? QStringLiteral("all") : search;
    kLog.given(QStringLiteral("🔍 กำลังค้นหาวัตถุดิบ: ") + searched);
    std::optional<QList<Product>> found;
    QString failure;
    try {
        found = co_await m_service.getStockableProducts(search);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !m_materialTicket.isLatest(ticket))
        co_return;
    if (found) {
        m_materials = *found;
        kLog.given(QStringLiteral("✅ โหลดวัตถุดิบสำเร็จ: %1 items").arg(m_materials.size()));
    } else {
        kLog.given(QStringLiteral("❌ Error loading materials: ") + failure);
        m_materials.clear();
    }
    notifyListeners();
}

void BomProvider::addBomItem(const Product &product, double quantity)
{
    // A material may stand in the bill once: the check goes by product id, not by name or barcode.
    const bool known = std::any_of(m_items.cbegin(), m_items.cend(),
        [&product](const BomItem &item) { return item.materialProductId == product.id; });
    if (known) {
        m_error = QStringLiteral("วัตถุดิบนี้มีอยู่ใน BOM แล้ว");
    } else {
        BomItem item;
        item.materialProductId = product.id;
        item.quantity = quantity;
        item.materialName = product.name;
        item.materialBarcode = product.barcode;
        item.materialType = product.productType;
        item.materialPrice = product.price;
        item.materialCost = product.cost;
        m_items.append(item);
        m_hasChanges = true;
        m_error.reset();
        kLog.given(QStringLiteral("➕ เพิ่มวัตถุดิบ: ") + product.name + QStringLiteral(", quantity: ")
            + numfmt::formatShortest(quantity));
    }
    notifyListeners();
}

void BomProvider::updateQuantity(int index, double quantity)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The empty first argument is the product id, which saveBomItems fills in for each line just
    // before sending.
    m_items[index] = m_items[index].copyWith(std::nullopt, quantity);
    m_hasChanges = true;
    kLog.given(QStringLiteral("✏️ แก้ไขปริมาณ: ")
        + m_items[index].materialName.value_or(QString()) + QStringLiteral(" = ") + numfmt::formatShortest(quantity));
    notifyListeners();
}

void BomProvider::removeBomItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const BomItem removed = m_items.takeAt(index);
    m_hasChanges = true;
    kLog.given(QStringLiteral("➖ ลบวัตถุดิบ: ") + removed.materialName.value_or(QString()));
    notifyListeners();
}

void BomProvider::clearError()
{
    m_error.reset();
    notifyListeners();
}

QCoro::Task<bool> BomProvider::saveBomItems(qint64 productId)
{
    auto alive = core::aliveGuard(this);
    // An empty loaded id compares unequal to every product id, so this also refuses during a load
    // and after a failed one.
    if (m_loadedProductId != productId) {
        // The lines are another product's, or the empty lines of a failed or unfinished load:
        // posting them would replace this product's real bill.
        m_error = QStringLiteral("ไม่สามารถบันทึก BOM ได้: ยังไม่ได้โหลดสูตรของสินค้านี้ กรุณาโหลดใหม่");
        kLog.given(QStringLiteral("❌ Error saving BOM: the lines were not loaded for product %1").arg(productId));
        notifyListeners();
        co_return false;
    }
    const quint64 ticket = m_loadTicket.current();
    m_isSaving = true;
    m_error.reset();
    notifyListeners();
    QList<BomItem> lines;
    lines.reserve(m_items.size());
    // addBomItem sets no product id on its lines; the copies get it here, and m_items stays
    // unchanged if the save fails.
    for (const BomItem &item : std::as_const(m_items))
        lines.append(item.copyWith(productId));
    std::optional<BomResponse> saved;
    QString failure;
    try {
        saved = co_await m_service.createOrUpdateBomItems(productId, lines);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return false;
    m_isSaving = false;
    if (!saved) {
        m_error = QStringLiteral("ไม่สามารถบันทึก BOM ได้: ") + failure;
        kLog.given(QStringLiteral("❌ Error saving BOM: ") + failure);
        notifyListeners();
        co_return false;
    }
    // A load started meanwhile owns the lines now; the server has this bill all the same.
    if (m_loadTicket.isLatest(ticket)) {
        m_items = saved->bomItems;
        m_hasChanges = false;
    }
    kLog.given(QStringLiteral("✅ บันทึก BOM สำเร็จ: %1 items").arg(saved->bomItems.size()));
    notifyListeners();
    co_return true;
}
