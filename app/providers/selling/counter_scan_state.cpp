/*
 * Takes a scanned code or a picked product to a cart line. Queued codes are resolved one after
 * another through the resolver, which is handed this object; a product then goes straight into the
 * cart or first through a view dialog for serial numbers or weight. The dialogs are coroutines, so
 * each checks after its wait that this object still exists before touching the cart.
 */
#include "providers/selling/counter_scan_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/scanned_code_resolver.h"

#include <QPointer>
#include <cmath>

namespace {

const QString kOwner = QStringLiteral("POSScreen");
const core::Logger kLog { kOwner };

} // namespace

CounterScanState::CounterScanState(
    View &view, CartProvider &cart, ProductProvider &products, WeightScaleProvider &scale, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_cart(cart)
    , m_products(products)
    , m_scale(scale)
{
}

QCoro::Task<void> CounterScanState::scan(QString code)
{
    co_await ScannedCodeResolver::onBarcodeScanned(*this, std::move(code));
}

void CounterScanState::scanInOrder(const QString &code)
{
    m_waiting.append(code);
    // A running loop picks up the appended code itself; a second loop would let codes overtake
    // each other.
    if (!m_resolving)
        core::runDetached(_resolveWaiting(), kOwner);
}

QCoro::Task<void> CounterScanState::_resolveWaiting()
{
    QPointer<CounterScanState> self(this);
    // Set before the first wait; a QCoro task runs at once up to there, so the next scanInOrder()
    // already sees it.
    m_resolving = true;
    // The object may be destroyed during a scan, so the pointer is tested before the queue is
    // read.
    while (self && !m_waiting.isEmpty()) {
        QString code = m_waiting.takeFirst();
        try {
            // Caught for each code, so one failed scan does not drop those still waiting.
            co_await scan(std::move(code));
        } catch (const std::exception &e) {
            if (self)
                kLog.given(QStringLiteral("❌ Scan failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self)
        m_resolving = false;
}

void CounterScanState::choose(const Product &product)
{
    // Serial numbers take precedence: a product that is both serial and weighed gets the serial
    // dialog. A weighed one with the scale disabled is added like any other.
    if (product.isSerial) {
        core::runDetached(showSerialNumberInputDialog(product), kOwner);
        return;
    }
    if (product.isWeight && isWeightScaleEnabled()) {
        core::runDetached(showWeightDialog(product), kOwner);
        return;
    }
    addProductToCart(product);
}

void CounterScanState::addProductToCart(const Product &product)
{
    m_cart.addProduct(product);
}

void CounterScanState::addProductWithQuantity(const Product &product, double quantity)
{
    m_cart.addProductWithQuantity(product, quantity);
}

bool CounterScanState::isWeightScaleEnabled() const
{
    return m_scale.config().enabled;
}

bool CounterScanState::addWeighing(const Product &product, double weight)
{
    // A further weighing joins the product's first line; only without such a line is a new one
    // added, and a grown line count is then the sign of success.
    if (m_cart.addToFirstLineOf(product.id, weight))
        return true;
    const qsizetype before = m_cart.items().size();
    m_cart.addProductWithQuantity(product, weight);
    return m_cart.items().size() > before;
}

bool CounterScanState::addWithSerialNumbers(const Product &product, const QStringList &serialNumbers)
{
    const qsizetype before = m_cart.items().size();
    // The quantity is the number of serials, so three serials make a line of 3.
    m_cart.addProductWithSerialNumbers(product, serialNumbers, double(serialNumbers.size()));
    return m_cart.items().size() > before;
}

QStringList CounterScanState::incompleteSerialLines(const QList<CartItem> &lines)
{
    QStringList missing;
    for (const CartItem &line : lines) {
        const qint64 whole = qint64(std::trunc(line.quantity));
        // Only the whole part of the quantity counts: 2.5 needs two serials. Too many are reported
        // as well as too few.
        if (line.isSerial && line.serialNumbers.size() != whole)
            missing << line.productName + QStringLiteral("\n    ต้องการ ") + QString::number(whole)
                    + QStringLiteral(" serial, มี ") + QString::number(line.serialNumbers.size())
                    + QStringLiteral(" serial");
    }
    return missing;
}

QCoro::Task<bool> CounterScanState::showSerialNumberInputDialog(Product product)
{
    // Taken before the wait, as members must not be used once the object is gone; the product is
    // held by value and outlives the caller's.
    auto alive = core::aliveGuard(this);
    const std::optional<QStringList> serials = co_await m_view.askSerialNumbers(product);
    if (!alive || !serials || serials->isEmpty())
        co_return false;
    co_return addWithSerialNumbers(product, *serials);
}

QCoro::Task<bool> CounterScanState::showWeightDialog(Product product)
{
    auto alive = core::aliveGuard(this);
    const std::optional<double> weight = co_await m_view.askWeight(product);
    // A cancelled dialog and a weight of zero or less both leave the cart unchanged.
    if (!alive || !weight || *weight <= 0)
        co_return false;
    co_return addWeighing(product, *weight);
}

QCoro::Task<std::optional<Product>> CounterScanState::showAutoProductCreationDialog(
    QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known)
{
    auto alive = core::aliveGuard(this);
    std::optional<Product> created
        = co_await m_view.askNewProduct(std::move(code), std::move(suggestedName), suggestedPrice, known);
    // The answer is withheld once this object is gone, even if the dialog returned a product.
    if (!alive)
        co_return std::nullopt;
    co_return created;
}
