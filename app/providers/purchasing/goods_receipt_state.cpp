/*
 * Works out what a goods receipt will send from the text typed per line. The constructor gives
 * each line its outstanding quantity, setFieldText and setSerialNumbers replace that quantity, and
 * check() turns all lines into one payload or the reasons there is none. The quantity in base
 * units is what gets sent; the field text is only its display and may be rounded. beginReceipt and
 * endReceipt bracket the sending, so every begun receipt needs its end reported to settle the key.
 */
#include "providers/purchasing/goods_receipt_state.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

namespace {

// Accepts JSON true or the number 1. Anything else, including the string "1", null and a missing
// key, counts as false.
bool receiptFlag(const QJsonValue &value)
{
    return value == QJsonValue(true) || (value.isDouble() && value.toDouble() == 1);
}

// A received quantity worked out from packages, free of the binary noise of the product
// (0.29 × 100 is 28.999999999999996, which would ask for one serial number too few).
double receiptQuantity(double value)
{
    return std::isfinite(value) ? numfmt::roundTo(value, 6) : 0.0;
}

} // namespace

// Entries without a numeric id are skipped, and a later entry with the same id replaces the
// earlier one. A failure part way discards what was read so far, so callers get the whole list or
// an empty one. With an empty one, weighing falls back to the order's own flag and no line asks
// for serial numbers.
GoodsReceiptState::ProductCache GoodsReceiptState::loadProductCache(const QString &owner)
{
    ProductCache cache;
    try {
        for (const QJsonValue &value : StorageService::loadProductsJson()) {
            const QJsonObject product = value.toObject();
            if (!product.value(u"id").isDouble())
                continue;
            cache.insert(product.value(u"id").toInteger(),
                ProductFlags { receiptFlag(product.value(u"is_weight")), receiptFlag(product.value(u"is_serial")) });
        }
    } catch (...) {
        core::Logger(owner).warning(QStringLiteral("Failed to load products cache: ") + describeCurrentFailure());
        return {};
    }
    core::Logger(owner).info(
        QStringLiteral("Products cache: ") + QString::number(cache.size()) + QStringLiteral(" products"));
    return cache;
}

// Lines are built one for one from the order's items, because every method uses the same index for
// both lists. An item without an id keeps its place but stays at quantity 0 with an empty field,
// and check() leaves it out. The fields are filled here before product flags are known and again
// in setProductCache.
GoodsReceiptState::GoodsReceiptState(PurchaseOrder order, StockLocation location, QDateTime openedAt, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_order(std::move(order))
    , m_location(std::move(location))
    , m_openedAt(openedAt)
    , m_receiptDate(openedAt)
{
    for (const PurchaseOrderItem &item : m_order.items) {
        Line line;
        line.hasId = item.id.has_value();
        if (line.hasId) {
            line.received = remainingQuantity(item);
            if (isPackaged(item))
                line.packages = line.received / *item.quantityPerPackage;
        }
        m_lines.append(line);
    }
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        fillField(i);
}

// Refilling is needed because the flags change the number format: a weighed line goes from "2" to
// "2.000". The text is rebuilt from the current quantity, so an amount already entered is
// reformatted and not reset to the outstanding one.
void GoodsReceiptState::setProductCache(ProductCache cache)
{
    m_products = std::move(cache);
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        fillField(i);
    notifyListeners();
}

QDate GoodsReceiptState::firstDate() const
{
    return m_order.orderDate.date();
}

QDate GoodsReceiptState::lastDate() const
{
    return m_openedAt.addSecs(86400).date();
}

void GoodsReceiptState::setReceiptDay(QDate day)
{
    if (!day.isValid() || day < firstDate() || day > lastDate())
        return;
    m_receiptDate.setDate(day);
    notifyListeners();
}

// An over-delivered line (10 ordered, 12 received) gives 0 and not -2, and a result that is not
// finite gives 0 too.
double GoodsReceiptState::remainingQuantity(const PurchaseOrderItem &item)
{
    const double rest = item.quantity - item.receivedQuantity;
    return std::isfinite(rest) && rest > 0 ? receiptQuantity(rest) : 0.0;
}

bool GoodsReceiptState::isPackaged(const PurchaseOrderItem &item)
{
    return item.packagingName && !item.packagingName->isEmpty() && item.quantityPerPackage
        && *item.quantityPerPackage > 0;
}

// The device's product list wins over the flag stored with the order; the order's flag counts only
// for a product the list does not hold.
bool GoodsReceiptState::isWeighed(qsizetype line) const
{
    const PurchaseOrderItem &ordered = item(line);
    const auto cached = m_products.constFind(ordered.productId);
    return cached != m_products.cend() ? cached->isWeight : ordered.isWeight;
}

bool GoodsReceiptState::isSerialTracked(qsizetype line) const
{
    const auto cached = m_products.constFind(item(line).productId);
    return cached != m_products.cend() && cached->isSerial;
}

// The pattern can match nothing, so text starting with a letter gives an empty string. "12.3456"
// is cut to "12.345" and "1.2.3" to "1.2", without rounding.
QString GoodsReceiptState::keptInput(const QString &typed)
{
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d{0,3}"));
    return leading.match(typed).captured(0);
}

void GoodsReceiptState::setFieldText(qsizetype line, const QString &typed)
{
    Line &entry = m_lines[line];
    entry.field = keptInput(typed);
    bool ok = false;
    double value = entry.field.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    const PurchaseOrderItem &ordered = item(line);
    // The filled text may be a rounding of the real quantity. With 10 pieces outstanding in
    // cartons of 12 the field shows "0.83"; multiplying back would give 9.96 pieces, so the
    // remembered 10 is restored instead.
    if (!entry.filledText.isEmpty() && entry.field == entry.filledText) {
        entry.received = entry.filledReceived;
        entry.packages = entry.filledPackages;
    } else if (isPackaged(ordered)) {
        entry.packages = value;
        entry.received = receiptQuantity(value * *ordered.quantityPerPackage);
    } else {
        entry.received = value;
    }
    notifyListeners();
}

// The fraction is dropped, so 2.5 asks for 2 serial numbers. A line without an id never gets a
// received quantity, hence the outstanding one is used for it.
qsizetype GoodsReceiptState::serialsRequired(qsizetype line) const
{
    const Line &entry = m_lines.at(line);
    const double quantity = entry.hasId ? entry.received : remainingQuantity(item(line));
    return qsizetype(std::floor(quantity));
}

// The received quantity comes straight from the count and not from the rounded field: 5 serial
// numbers in cartons of 12 show "0.42" but still send 5. An empty list sets the line to 0, which
// takes it out of the receipt.
void GoodsReceiptState::setSerialNumbers(qsizetype line, const QStringList &serials)
{
    Line &entry = m_lines[line];
    entry.serials = serials;
    entry.received = double(serials.size());
    const PurchaseOrderItem &ordered = item(line);
    if (isPackaged(ordered)) {
        // The field keeps counting packages: the pieces entered, in packages.
        entry.packages = entry.received / *ordered.quantityPerPackage;
        entry.field = numfmt::formatFixed(entry.packages, 2);
    } else {
        entry.field = QString::number(serials.size());
    }
    notifyListeners();
}

QString GoodsReceiptState::productName(const PurchaseOrderItem &item)
{
    return item.productName.value_or(QStringLiteral("ไม่ระบุชื่อสินค้า"));
}

QString GoodsReceiptState::packagingChip(const PurchaseOrderItem &item)
{
    if (!isPackaged(item))
        return {};
    return QStringLiteral("📦 ") + *item.packagingName + QStringLiteral(" (")
        + QString::number(qint64(*item.quantityPerPackage)) + QStringLiteral(" ชิ้น/แพ็ค)");
}

QString GoodsReceiptState::orderedText(qsizetype line) const
{
    const bool weighed = isWeighed(line);
    return QStringLiteral("สั่งซื้อ: ") + numfmt::formatQuantity(item(line).quantity, weighed)
        + (weighed ? QStringLiteral(" kg") : QStringLiteral(" ชิ้น"));
}

QString GoodsReceiptState::orderedPackagesText(const PurchaseOrderItem &item)
{
    if (!isPackaged(item))
        return {};
    return u'(' + numfmt::formatFixed(item.quantity / *item.quantityPerPackage, 2) + u' ' + *item.packagingName + u')';
}

QString GoodsReceiptState::inputLabel(const PurchaseOrderItem &item)
{
    return isPackaged(item) ? QStringLiteral("รับ (") + *item.packagingName + QStringLiteral("):")
                            : QStringLiteral("รับ:");
}

QString GoodsReceiptState::fieldSuffix(qsizetype line) const
{
    if (isPackaged(item(line)))
        return *item(line).packagingName;
    return isWeighed(line) ? QStringLiteral("kg") : QString();
}

// Weighed goods are exempt because a fraction of their base unit is a valid quantity. The test
// reads the received quantity, so a filled "0.83" that stands for 10 pieces passes.
std::optional<QString> GoodsReceiptState::cartonError(qsizetype line) const
{
    const Line &entry = m_lines.at(line);
    if (!entry.hasId || !isPackaged(item(line)) || isWeighed(line) || !(entry.packages > 0))
        return std::nullopt;
    // What is shown is what is sent: 1.13 cartons of 12 is 13.56 pieces, which no count can take.
    if (std::abs(entry.received - std::round(entry.received)) > 1e-6)
        return QStringLiteral("จำนวนลังต้องได้ชิ้นเต็ม");
    return std::nullopt;
}

// Computed from the unrounded packages, so 1.5 cartons of 12 give 18. The carton error is checked
// first, so a count that makes part of a piece is not shown rounded to a whole one.
QString GoodsReceiptState::piecesHint(qsizetype line) const
{
    const Line &entry = m_lines.at(line);
    if (!isPackaged(item(line)) || entry.packages <= 0 || cartonError(line))
        return {};
    return QStringLiteral("= ") + numfmt::formatFixed(entry.packages * *item(line).quantityPerPackage, 0)
        + QStringLiteral(" ชิ้น");
}

QString GoodsReceiptState::serialButtonText(qsizetype line) const
{
    return QStringLiteral("กรอก Serial Number (") + QString::number(serialNumbers(line).size()) + u'/'
        + QString::number(serialsRequired(line)) + u')';
}

// The counts must be equal: too many serial numbers, as after lowering the quantity from 3 to 2,
// are as incomplete as too few. It also holds when none are required and none are entered.
bool GoodsReceiptState::serialsComplete(qsizetype line) const
{
    return serialNumbers(line).size() == serialsRequired(line);
}

// Every line is examined even after one fails, so the user sees all serial problems at once. A
// line with a carton error skips its serial check, since the required count would rest on a
// quantity that cannot be sent. Lines at 0 are passed over without complaint.
GoodsReceiptState::Check GoodsReceiptState::check() const
{
    Check result;
    QJsonArray items;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &entry = m_lines.at(i);
        const PurchaseOrderItem &ordered = item(i);
        if (!entry.hasId || !(entry.received > 0))
            continue;
        if (cartonError(i)) {
            result.partPieces = true;
            continue;
        }
        const bool serial = isSerialTracked(i);
        if (serial && entry.serials.size() != serialsRequired(i)) {
            result.serialProblems.append(productName(ordered) + QStringLiteral(": ต้องการ ")
                + QString::number(serialsRequired(i)) + QStringLiteral(" serial, มี ")
                + QString::number(entry.serials.size()) + QStringLiteral(" serial"));
            continue;
        }
        QJsonObject received { { QStringLiteral("item_id"), *ordered.id },
            { QStringLiteral("product_id"), ordered.productId },
            { QStringLiteral("received_quantity"), entry.received },
            { QStringLiteral("stock_location_id"), m_location.id } };
        // A serial-tracked line of less than one whole unit needs no serial numbers, so the key is
        // left out and no empty array is sent.
        if (serial && !entry.serials.isEmpty())
            received.insert(QStringLiteral("serial_numbers"), QJsonArray::fromStringList(entry.serials));
        items.append(received);
    }
    // One faulty line holds back the whole receipt, including its good lines. With no problem and
    // no payload, nothing was received on any line.
    if (result.serialProblems.isEmpty() && !result.partPieces && !items.isEmpty())
        result.payload = QJsonObject { { QStringLiteral("received_date"), datetime::toDateParam(m_receiptDate) },
            { QStringLiteral("stock_location_id"), m_location.id }, { QStringLiteral("items"), items } };
    return result;
}

// The stored payload is replaced only when no earlier receipt is unclear. Pairing an old key with
// changed contents would break the promise that a repeat is the same receipt, so callers must send
// the returned payload and not the one they passed in.
GoodsReceiptState::Sending GoodsReceiptState::beginReceipt(const QJsonObject &shown)
{
    if (!isLocked())
        m_sentPayload = shown;
    const QString key = m_key.begin();
    return Sending { m_sentPayload, key };
}

// `done` takes precedence: a failure passed along with it is ignored.
void GoodsReceiptState::endReceipt(bool done, const std::exception_ptr &failure)
{
    if (done)
        m_key.succeeded();
    else if (failure)
        m_key.failed(failure);
    else
        m_key.notSent();
}

void GoodsReceiptState::fillField(qsizetype line)
{
    Line &entry = m_lines[line];
    if (!entry.hasId)
        return;
    if (isPackaged(item(line)))
        entry.field = numfmt::formatFixed(entry.packages, 2);
    else if (isWeighed(line))
        entry.field = numfmt::formatFixed(entry.received, 3);
    else
        entry.field = numfmt::formatUpTo(entry.received, 3); // 13.5 still to come shows 13.5, as sent
    // The text and its exact quantities are remembered together, and setFieldText relies on them
    // belonging to the same fill.
    entry.filledText = entry.field;
    entry.filledReceived = entry.received;
    entry.filledPackages = entry.packages;
}
