// The write-once table's kinds that move money, points or goods from the back office: a refund of
// a recorded sale, a manual points adjustment, goods received on a confirmed order, a new purchase
// order and a counting confirmed against a goods receipt. Each goes through the state object or
// dialog its screen uses.
#include "office_write.h"

#include "../common/named_widget.h"

#include "models/sales/sale.h"
#include "providers/counting/counting_cache.h"
#include "providers/counting/counting_comparison.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "providers/customers/customer_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_form_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "screens/customers/manual_points_dialog.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"
#include "widgets/form_field.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Three of product 1 sold at 12, one of them given back.
class RefundWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.productName = u"สินค้า 1"_s;
        item.quantity = 3;
        item.price = 12;
        request.items = { item };
        request.payments = { Payment { 1, u"เงินสด"_s, 36 } };
        request.total = 36;
        request.receivedAmount = 36;
        const SaleService sales;
        const Sale sale = co_await sales.createSale(request);
        m_saleId = sale.id.value_or(0);
        m_state = std::make_unique<RefundState>(sale, RefundState::Links {});
        m_state->setQuantity(0, 1);
        const std::optional<QString> failure = co_await m_state->calculate();
        m_before = count(u"SELECT COUNT(*) FROM sales"_s);
        co_return m_saleId > 0 && !failure;
    }
    QByteArray path() const override { return "/api/sales/" + QByteArray::number(m_saleId) + "/refund"; }
    QCoro::Task<bool> act() override
    {
        const RefundState::RefundOutcome outcome = co_await m_state->process(RefundState::builtInCash());
        co_return outcome.ok;
    }
    // Each refund is a bill of its own.
    int applied() const override { return count(u"SELECT COUNT(*) FROM sales"_s) - m_before; }
    bool isLockedUntilSettled() override { return m_state->isLocked(); }

private:
    std::unique_ptr<RefundState> m_state;
    qint64 m_saleId = 0;
    int m_before = 0;
};

// Fifteen points given to customer 1 by hand, through the dialog that sends them.
class ManualPointsWrite final : public OfficeWrite
{
public:
    explicit ManualPointsWrite(const standin::StandinServer &shop)
        : OfficeWrite(shop)
    {
        if (m_points && m_reason) {
            m_points->setText(u"15"_s);
            m_reason->setText(kReason);
        }
    }
    QByteArray path() const override { return "/api/customers/1/points/manual"; }
    QCoro::Task<bool> act() override
    {
        if (!m_points || !m_reason)
            co_return false; // the dialog's fields were not found: nothing was typed
        co_await m_dialog.save();
        co_return m_dialog.answer().has_value();
    }
    int applied() const override
    {
        return count(u"SELECT COUNT(*) FROM customer_point_history WHERE description = ?"_s, { kReason });
    }
    bool isLockedUntilSettled() override
    {
        return m_points && m_reason && !m_points->isEnabled() && !m_reason->isEnabled();
    }

private:
    static inline const QString kReason = u"แต้มครั้งเดียว"_s;
    CustomerProvider m_customers;
    ManualPointsDialog m_dialog { m_customers, 1 };
    FormField *m_points = testseam::named<FormField>(&m_dialog, u"manualPointsField"_s);
    FormField *m_reason = testseam::named<FormField>(&m_dialog, u"manualReasonField"_s);
};

// Two of the first line of the demo's confirmed order 1 received at the shop's default location,
// through the receipt dialog's state and the order's detail.
class GoodsReceiptWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        const PurchaseOrder order = co_await m_detail.open(kOrder);
        const std::optional<StockLocation> location = co_await m_detail.state->defaultLocation();
        if (order.status != u"confirmed" || !location || order.items.size() < 2)
            co_return false;
        m_receipt = std::make_unique<GoodsReceiptState>(order, *location, QDateTime::currentDateTime());
        m_receipt->setFieldText(0, u"2"_s);
        for (qsizetype line = 1; line < order.items.size(); ++line)
            m_receipt->setFieldText(line, u"0"_s);
        m_item = order.items.constFirst().id.value_or(0);
        co_return m_receipt->check().payload.has_value();
    }
    QByteArray path() const override
    {
        return "/api/purchase-orders/" + QByteArray::number(kOrder) + "/confirm-received-with-details";
    }
    // As the dialog does: what a receipt left unclear goes again as it was sent.
    QCoro::Task<bool> act() override
    {
        const GoodsReceiptState::Sending sending
            = m_receipt->beginReceipt(m_receipt->check().payload.value_or(QJsonObject()));
        const ThrownOutcome outcome = co_await m_detail.state->receive(sending.payload, sending.key);
        m_receipt->endReceipt(outcome.ok, outcome.failure);
        co_return outcome.ok;
    }
    int applied() const override
    {
        return int(standintest::cell(m_shop,
                       u"SELECT COALESCE(received_quantity, 0) FROM purchase_order_items WHERE id = ?"_s, { m_item })
                       .toDouble()
            / 2);
    }
    bool isLockedUntilSettled() override { return m_receipt->isLocked(); }

private:
    static constexpr qint64 kOrder = 1;
    OrderDetail m_detail;
    std::unique_ptr<GoodsReceiptState> m_receipt;
    qint64 m_item = 0;
};

// A new order of five of product 1 from the first supplier, saved from the order form, and
// saved again from the same form or from the form opened again (the order in progress is the
// application's, so the new form shows it).
class PurchaseOrderCreateWrite final : public OfficeWrite
{
public:
    PurchaseOrderCreateWrite(const standin::StandinServer &shop, bool reopened)
        : OfficeWrite(shop)
        , m_reopened(reopened)
    {
    }
    QCoro::Task<bool> prepare() override
    {
        co_await m_form->open();
        const QList<Product> products = m_form->products();
        const auto first
            = std::find_if(products.cbegin(), products.cend(), [](const Product &product) { return product.id == 1; });
        if (m_form->supplierChoices().isEmpty() || first == products.cend())
            co_return false;
        m_form->setSupplier(m_form->supplierChoices().constFirst());
        m_form->addPicked(*first, 5, 10);
        m_before = count(u"SELECT COUNT(*) FROM purchase_orders"_s);
        co_return m_form->canSave();
    }
    QByteArray path() const override { return "/api/purchase-orders"; }
    QCoro::Task<bool> act() override
    {
        if (m_tried && m_reopened) {
            m_form = makeForm();
            co_await m_form->open();
        }
        m_tried = true;
        const PurchaseOrderFormState::FormOutcome outcome = co_await m_form->save();
        co_return outcome.ok;
    }
    int applied() const override { return count(u"SELECT COUNT(*) FROM purchase_orders"_s) - m_before; }
    bool isLockedUntilSettled() override
    {
        return m_form->isLocked() && !m_form->acceptsChanges() && m_form->canSave();
    }

private:
    std::unique_ptr<PurchaseOrderFormState> makeForm()
    {
        return std::make_unique<PurchaseOrderFormState>(
            PurchaseOrderFormState::Holders { m_orders, m_suppliers, m_products, m_settings, m_categories },
            std::nullopt);
    }
    PurchaseOrderProvider m_orders;
    SupplierProvider m_suppliers;
    ProductProvider m_products;
    SettingsProvider m_settings;
    CategoryProvider m_categories;
    std::unique_ptr<PurchaseOrderFormState> m_form = makeForm();
    bool m_reopened = false;
    bool m_tried = false;
    int m_before = 0;
};

// The demo's pending goods receipt GR-0001 compared with a count of 24 of its first product and
// confirmed: the count goes into the stock of the receipt's location once.
class CountingConfirmWrite final : public OfficeWrite
{
public:
    using OfficeWrite::OfficeWrite;
    QCoro::Task<bool> prepare() override
    {
        m_document = count(u"SELECT id FROM goods_documents WHERE document_number = 'GR-0001'"_s);
        m_product = count(
            u"SELECT product_id FROM goods_document_items WHERE document_id = ? ORDER BY id LIMIT 1"_s, { m_document });
        CountingCacheItem item;
        item.productId = m_product;
        item.productName = u"สินค้านับ"_s;
        item.quantities = { { std::nullopt, kCounted } };
        m_counting.setCache(CountingCache(std::nullopt, u"นับครั้งเดียว"_s, { item }, QDateTime()));
        m_comparison = std::make_unique<CountingComparison>(m_documents, m_counting, m_document, std::nullopt);
        const std::optional<QString> failure = co_await m_comparison->load();
        m_before = stock();
        co_return !failure && m_comparison->canConfirm();
    }
    QByteArray path() const override { return "/api/documents/update-count"; }
    QCoro::Task<bool> act() override
    {
        const std::optional<QString> failure = co_await m_comparison->confirm();
        co_return !failure;
    }
    int applied() const override { return int((stock() - m_before) / kCounted); }

private:
    static constexpr double kCounted = 24;
    double stock() const
    {
        return standintest::cell(m_shop, u"SELECT stock_quantity FROM products WHERE id = ?"_s, { m_product })
            .toDouble();
    }
    DocumentProvider m_documents;
    CountingProvider m_counting;
    std::unique_ptr<CountingComparison> m_comparison;
    qint64 m_document = 0;
    qint64 m_product = 0;
    double m_before = 0;
};

} // namespace

std::unique_ptr<OfficeWrite> goodsAndMoneyWrite(const QString &kind, const standin::StandinServer &shop)
{
    if (kind == u"refund")
        return std::make_unique<RefundWrite>(shop);
    if (kind == u"manual points")
        return std::make_unique<ManualPointsWrite>(shop);
    if (kind == u"goods receipt")
        return std::make_unique<GoodsReceiptWrite>(shop);
    if (kind == u"purchase order create")
        return std::make_unique<PurchaseOrderCreateWrite>(shop, false);
    if (kind == u"purchase order create, form opened again")
        return std::make_unique<PurchaseOrderCreateWrite>(shop, true);
    if (kind == u"counting confirm")
        return std::make_unique<CountingConfirmWrite>(shop);
    return nullptr;
}
