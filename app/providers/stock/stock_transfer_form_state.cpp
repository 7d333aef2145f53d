/*
 * Holds what one stock transfer's form shows and edits, for a new transfer or a stored one: the
 * source and destination, the notes and the product lines. open() fills it from the holders passed
 * in, scans and line edits then change it, and save() or confirm() checks it with checkForm() and
 * sends what shownRequest() builds. The loading flag is shared: save() and confirm() turn away a
 * call while it is set. A form can be destroyed while a request is awaited, so these coroutines
 * test a QPointer before they touch a member again.
 */
#include "providers/stock/stock_transfer_form_state.h"

#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_transfer_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "utils/number_format.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Returns a copy, or nullopt when the id is not among the given locations, which open() turns into
// an error message.
std::optional<StockLocation> transferLocationOf(const QList<StockLocation> &locations, qint64 id)
{
    const auto found = std::find_if(
        locations.cbegin(), locations.cend(), [id](const StockLocation &location) { return location.id == id; });
    if (found == locations.cend())
        return std::nullopt;
    return *found;
}

// A missing name or barcode becomes an empty string. The packaging fields and notes are carried
// over as they are, so shownRequest() sends them back unchanged when the line was not edited.
StockTransferItemData transferLineOf(const StockTransferItem &item)
{
    StockTransferItemData line;
    line.productId = item.productId;
    line.productName = item.productName.value_or(QString());
    line.productBarcode = item.productBarcode.value_or(QString());
    line.isWeight = item.isWeight;
    line.quantity = item.quantity;
    line.notes = item.notes;
    line.packagingName = item.packagingName;
    line.pricePerPackage = item.pricePerPackage;
    line.quantityPerPackage = item.quantityPerPackage;
    return line;
}

} // namespace

// Nothing is loaded here; that waits for open(). An empty `transfer` means a new one: open() then
// asks for the next number, and save() creates instead of updating.
StockTransferFormState::StockTransferFormState(StockTransferProvider &transfers, StockLocationProvider &locations,
    ProductProvider &products, std::optional<StockTransfer> transfer, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_transfers(transfers)
    , m_locationHolder(locations)
    , m_products(products)
    , m_transfer(std::move(transfer))
{
}

// Notifies even when the value stays the same, as when confirm() sets it a second time after its
// save.
void StockTransferFormState::setLoading(bool loading)
{
    m_loading = loading;
    notifyListeners();
}

// The loading text stands in for as long as no number is held; save() refuses to create a transfer
// in that state.
QString StockTransferFormState::numberText() const
{
    return m_number.value_or(QStringLiteral("กำลังโหลด..."));
}

// Counts lines, not pieces: lines of 2 and 3.5 give 2 here and 5.5 in summaryTotal().
QString StockTransferFormState::summaryCount() const
{
    return QStringLiteral("รวม ") + QString::number(m_lines.size()) + QStringLiteral(" รายการ");
}

// Adds the quantities whatever their unit, so 1.5 kg and 3 pieces give 4.5.
QString StockTransferFormState::summaryTotal() const
{
    double total = 0;
    for (const StockTransferItemData &line : m_lines)
        total += line.quantity;
    return QStringLiteral("จำนวนทั้งหมด: ") + numfmt::formatShortest(total);
}

QCoro::Task<ClosingOutcome> StockTransferFormState::open()
{
    // Becomes null if the form is destroyed during an await; reading a member after that would
    // touch freed memory.
    const QPointer<StockTransferFormState> alive(this);
    setLoading(true);
    // A scan looks only at the product list already held: have it there for the first scan.
    if (m_products.products().isEmpty() && !m_products.isLoading())
        core::runDetached(m_products.loadProducts(), QStringLiteral("StockTransferFormScreen"));
    // Needed before the stored transfer is read, since its two location ids are looked up in this
    // list.
    m_locations = co_await m_locationHolder.getAllStockLocations();
    if (!alive)
        co_return ClosingOutcome {};
    ClosingOutcome outcome { true, {}, false };
    if (!m_transfer) {
        m_number = co_await m_transfers.getNextTransferNumber();
        if (!alive)
            co_return ClosingOutcome {};
    } else {
        // The stored transfer is fetched by id, and the fields are filled from that answer rather
        // than from m_transfer.
        const std::optional<StockTransfer> stored = co_await m_transfers.getStockTransferById(m_transfer->id);
        if (!alive)
            co_return ClosingOutcome {};
        if (stored) {
            m_number = stored->transferNumber;
            const std::optional<StockLocation> from = transferLocationOf(m_locations, stored->fromLocationId);
            // Looked up only once the source is found, so the message below names a single id, the
            // source's first: with 3 and 5 both missing it names 3.
            const std::optional<StockLocation> to
                = from ? transferLocationOf(m_locations, stored->toLocationId) : std::nullopt;
            if (from)
                m_source = from->id;
            // With either location missing, the destination, notes and lines are left unfilled;
            // the number and a source that was found stay set.
            if (!from || !to) {
                outcome = ClosingOutcome { false,
                    QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + QStringLiteral("ไม่พบคลังสินค้าที่ใช้งานอยู่ ID ")
                        + QString::number(from ? stored->toLocationId : stored->fromLocationId),
                    false };
            } else {
                m_destination = to->id;
                m_notes = stored->notes.value_or(QString());
                if (stored->items && !stored->items->isEmpty()) {
                    m_lines.clear();
                    for (const StockTransferItem &item : *stored->items)
                        m_lines.append(transferLineOf(item));
                }
            }
        }
    }
    setLoading(false);
    co_return outcome;
}

// An empty id clears the choice. Picking the destination's own location is accepted here and
// reported only by checkForm().
void StockTransferFormState::chooseSource(std::optional<qint64> id)
{
    if (!canEdit())
        return;
    m_source = id;
    notifyListeners();
}

void StockTransferFormState::chooseDestination(std::optional<qint64> id)
{
    if (!canEdit())
        return;
    m_destination = id;
    notifyListeners();
}

// Unlike the other setters this one does not notify, so a view is not told of a change in the
// notes.
void StockTransferFormState::setNotes(const QString &notes)
{
    if (canEdit())
        m_notes = notes;
}

// Adds one of the product with this barcode: a product already listed has its quantity raised,
// another gets a new line of 1. Searches only the products already held, without waiting for a
// load.
ClosingOutcome StockTransferFormState::scan(const QString &code)
{
    const QString trimmed = code.trimmed();
    // A blank code or a form that cannot be edited changes nothing and gives an empty message.
    if (!canEdit() || trimmed.isEmpty())
        return ClosingOutcome { true, {}, false };
    const QList<Product> &products = m_products.products();
    const auto hasCode
        = [&trimmed](const Product &product) { return product.barcode && product.barcode->trimmed() == trimmed; };
    // A general product wins over one of another type with the same barcode, even when the other
    // comes earlier in the list; the second search accepts any type.
    auto found = std::find_if(products.cbegin(), products.cend(),
        [&hasCode](const Product &product) { return product.productType == Product::kGeneral && hasCode(product); });
    if (found == products.cend())
        found = std::find_if(products.cbegin(), products.cend(), hasCode);
    if (found == products.cend())
        return ClosingOutcome { false, QStringLiteral("ไม่พบสินค้าบาร์โค้ด: ") + trimmed, false };
    // Only the first line of the product is raised, by one in its own quantity and not by one
    // package: 24 with 12 per package becomes 25, which packagesText() shows as 2.08.
    for (StockTransferItemData &line : m_lines) {
        if (line.productId == found->id) {
            line.quantity += 1;
            notifyListeners();
            return ClosingOutcome { true,
                QStringLiteral("เพิ่มจำนวน ") + found->name + QStringLiteral(" → ")
                    + numfmt::formatQuantity(line.quantity, false),
                false };
        }
    }
    StockTransferItemData line;
    line.productId = found->id;
    line.productName = found->name;
    line.productBarcode = found->barcode.value_or(QString());
    line.isWeight = found->isWeight;
    line.quantity = 1;
    m_lines.append(line);
    notifyListeners();
    return ClosingOutcome { true, QStringLiteral("เพิ่มสินค้า: ") + found->name, false };
}

// Leaves out products that already have a line, and types other than general and raw material.
// scan() is wider: its second search can add a product of any type.
QList<Product> StockTransferFormState::offeredProducts() const
{
    QList<Product> offered;
    for (const Product &product : m_products.products()) {
        if (product.productType != Product::kGeneral && product.productType != Product::kRawMaterial)
            continue;
        const bool listed = std::any_of(m_lines.cbegin(), m_lines.cend(),
            [&product](const StockTransferItemData &line) { return line.productId == product.id; });
        if (!listed)
            offered.append(product);
    }
    return offered;
}

// Awaited, unlike the load that open() starts, so the caller knows when offeredProducts() is worth
// reading again.
QCoro::Task<void> StockTransferFormState::loadProducts()
{
    co_await m_products.loadProducts();
}

QList<ProductPackaging> StockTransferFormState::packagingsFor(qint64 productId) const
{
    return PackagingCacheService().getPackagingsForProduct(productId);
}

// A quantity of zero or less is dropped silently. Duplicates are not looked for here;
// offeredProducts() is what keeps listed products out of the choice.
void StockTransferFormState::addLine(const StockTransferItemData &line)
{
    if (!canEdit() || line.quantity <= 0)
        return;
    m_lines.append(line);
    notifyListeners();
}

// With 3 lines the valid indexes are 0 to 2; others are ignored. An index taken before
// removeLine() may point at a different line afterwards.
void StockTransferFormState::replaceLine(int index, const StockTransferItemData &line)
{
    if (!canEdit() || index < 0 || index >= m_lines.size() || line.quantity <= 0)
        return;
    m_lines[index] = line;
    notifyListeners();
}

void StockTransferFormState::removeLine(int index)
{
    if (!canEdit() || index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    notifyListeners();
}

// Returns nullopt when the form may be sent. Problems with the locations are kept in m_problems
// and answered with an empty outcome, while a form without lines is answered with a message. The
// locations come first, so that message appears only once they are right.
std::optional<ClosingOutcome> StockTransferFormState::checkForm()
{
    m_problems = Problems {};
    if (!m_source)
        m_problems.source = QStringLiteral("กรุณาเลือกต้นทาง");
    // An empty source never equals a chosen destination, so a missing source raises only its own
    // problem.
    if (!m_destination)
        m_problems.destination = QStringLiteral("กรุณาเลือกปลายทาง");
    else if (m_source == m_destination)
        m_problems.destination = QStringLiteral("ต้องไม่เหมือนต้นทาง");
    notifyListeners();
    if (m_problems.any())
        return ClosingOutcome {};
    if (m_lines.isEmpty())
        return ClosingOutcome { false, QStringLiteral("กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ"), false };
    return std::nullopt;
}

// Callers run checkForm() first, so the zeros for missing locations are not sent. Notes of blanks
// alone are left out, and others go trimmed.
UpdateStockTransferRequest StockTransferFormState::shownRequest() const
{
    UpdateStockTransferRequest request { m_source.value_or(0), m_destination.value_or(0), std::nullopt, {} };
    for (const StockTransferItemData &line : m_lines)
        request.items.append(StockTransferItemRequest { line.productId, line.quantity, line.notes, line.packagingName,
            line.pricePerPackage, line.quantityPerPackage });
    const QString trimmed = m_notes.trimmed();
    if (!trimmed.isEmpty())
        request.notes = trimmed;
    return request;
}

// True for a draft whose confirmation was sent without an answer coming back. A new transfer is
// never locked.
bool StockTransferFormState::isLocked() const
{
    return m_transfer && m_transfer->isDraft() && m_transfers.hasUnansweredConfirm(m_transfer->id);
}

// Creates or updates from the same checked request. The outcome's last flag is true only when the
// provider reports success; on failure the form keeps its contents for another try.
QCoro::Task<ClosingOutcome> StockTransferFormState::save()
{
    if (!canEdit() || m_loading)
        co_return ClosingOutcome {};
    if (const std::optional<ClosingOutcome> refused = checkForm())
        co_return *refused;
    const QPointer<StockTransferFormState> alive(this);
    setLoading(true);
    UpdateStockTransferRequest shown = shownRequest();
    ClosingOutcome outcome;
    if (!m_transfer) {
        // Loading was already set, so it has to be cleared before leaving, or later calls of
        // save() would be turned away.
        if (!m_number) {
            setLoading(false);
            co_return ClosingOutcome { false, QStringLiteral("เกิดข้อผิดพลาด: ยังไม่ได้รับเลขที่ใบโอน"), false };
        }
        CreateStockTransferRequest request { *m_number, shown.fromLocationId, shown.toLocationId, shown.notes,
            shown.items };
        const std::optional<StockTransfer> created = co_await m_transfers.createStockTransfer(std::move(request));
        if (!alive)
            co_return ClosingOutcome {};
        outcome = created ? ClosingOutcome { true, QStringLiteral("สร้างใบโอนสำเร็จ"), true }
                          : ClosingOutcome { false,
                                m_transfers.error().value_or(QStringLiteral("เกิดข้อผิดพลาดในการสร้างใบโอน")), false };
    } else {
        const bool saved = co_await m_transfers.updateStockTransfer(m_transfer->id, std::move(shown));
        if (!alive)
            co_return ClosingOutcome {};
        outcome = saved
            ? ClosingOutcome { true, QStringLiteral("บันทึกสำเร็จ"), true }
            : ClosingOutcome { false, m_transfers.error().value_or(QStringLiteral("เกิดข้อผิดพลาดในการบันทึก")), false };
    }
    setLoading(false);
    co_return outcome;
}

// Tests the draft state itself, so it still runs while isLocked() is true; it then skips both the
// check and the save.
QCoro::Task<ClosingOutcome> StockTransferFormState::confirm()
{
    if (!m_transfer || !m_transfer->isDraft() || m_loading)
        co_return ClosingOutcome {};
    const QPointer<StockTransferFormState> alive(this);
    // What the form shows is saved first; only a saved transfer is confirmed. A confirmation whose
    // answer was lost is sent again as it was: the server may have taken it, and would then refuse the save.
    if (!m_transfers.hasUnansweredConfirm(m_transfer->id)) {
        if (const std::optional<ClosingOutcome> refused = checkForm())
            co_return *refused;
        setLoading(true);
        UpdateStockTransferRequest shown = shownRequest();
        const bool saved = co_await m_transfers.updateStockTransfer(m_transfer->id, std::move(shown));
        if (!alive)
            co_return ClosingOutcome {};
        if (!saved) {
            setLoading(false);
            co_return ClosingOutcome { false, m_transfers.error().value_or(QStringLiteral("เกิดข้อผิดพลาดในการบันทึก")),
                false };
        }
    }
    // Turns loading on for the path that skipped the save; after a save it is already on.
    setLoading(true);
    const bool confirmed = co_await m_transfers.confirmStockTransfer(m_transfer->id);
    if (!alive)
        co_return ClosingOutcome {};
    setLoading(false);
    if (!confirmed)
        co_return ClosingOutcome { false, m_transfers.error().value_or(QStringLiteral("เกิดข้อผิดพลาดในการยืนยัน")), false };
    co_return ClosingOutcome { true, QStringLiteral("ยืนยันการโอนสำเร็จ"), true };
}

QString StockTransferFormState::quantityText(const StockTransferItemData &line)
{
    return numfmt::formatQuantity(line.quantity, line.isWeight)
        + (line.isWeight ? QStringLiteral(" kg") : QStringLiteral(" ชิ้น"));
}

// A quantity of 24 with 12 per package gives 2.00 and the package's name in brackets. A missing or
// zero package size gives an empty text and also keeps the division from having a zero divisor.
QString StockTransferFormState::packagesText(const StockTransferItemData &line)
{
    const double perPackage = line.quantityPerPackage.value_or(0);
    if (!line.hasPackaging() || perPackage <= 0 || line.quantity / perPackage <= 0)
        return {};
    return u'(' + numfmt::formatFixed(line.quantity / perPackage, 2) + u' ' + *line.packagingName + u')';
}

// A package without a known size is shown with 0 pieces.
QString StockTransferFormState::packagingBadge(const StockTransferItemData &line)
{
    if (!line.hasPackaging())
        return QStringLiteral("-");
    return *line.packagingName + QStringLiteral(" (")
        + numfmt::formatQuantity(line.quantityPerPackage.value_or(0), false) + QStringLiteral(" ชิ้น)");
}

// Shows the time in the zone it carries, without conversion; an invalid time gives an empty text.
QString StockTransferFormState::dateText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Matches part of the name or barcode, ignoring case. The text is not trimmed, so a trailing space
// has to match too.
QList<Product> StockTransferFormState::searchOffered(const QList<Product> &offered, const QString &text)
{
    if (text.isEmpty())
        return offered;
    const QString needle = text.toLower();
    QList<Product> shown;
    for (const Product &product : offered)
        if (product.name.toLower().contains(needle) || (product.barcode && product.barcode->toLower().contains(needle)))
            shown.append(product);
    return shown;
}

// Pieces keep only the digits at the start: "12.5" becomes "12" and "a3" becomes empty. Weights go
// through the line editor's own filter.
QString StockTransferFormState::pieceFilter(const QString &text, bool isWeight)
{
    if (isWeight)
        return TransferLineEdit::filter(text);
    static const QRegularExpression digits(QStringLiteral("^\\d*"));
    return digits.match(text).captured(0);
}
