// The records read from the server's answers. Any JSON object reads as the record or fails with
// core::JsonError (nothing else escapes), and a record that reads is written and read back equal:
// what a cache or a held bill stores of it comes back as it was (where toJson writes only a part,
// that part comes back as written; a request body is not read back). The first byte picks the
// family.
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "models/bookings/booking.h"
#include "models/counting/counting.h"
#include "models/counting/document.h"
#include "models/customers/customer.h"
#include "models/expenses/expense.h"
#include "models/pricelists/pricelist.h"
#include "models/product_groups/product_group.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/promotions/promotion.h"
#include "models/purchasing/purchase_order.h"
#include "models/purchasing/supplier.h"
#include "models/quotations/quotation.h"
#include "models/requisitions/requisition.h"
#include "models/sales/sale.h"
#include "models/selling/pending_sale.h"
#include "models/settings/payment_method.h"
#include "models/settings/shop_settings.h"
#include "models/shifts/shift.h"
#include "models/shifts/shift_report.h"
#include "models/stock/stock_adjustment.h"
#include "models/stock/stock_transfer.h"
#include "models/terminals/pos_terminal.h"
#include "models/users/user.h"

#include <QJsonDocument>

ORDELO_FUZZ_INIT

namespace {

// What a family's toJson writes: the whole record, a part of it (the written part then reads back
// as written), or a request's body that is not read back at all.
enum class Written { Whole, Part, Body };

template <typename T> void roundTrip(const QJsonObject &json, const char *family, Written form)
{
    T record;
    try {
        record = T::fromJson(json);
    } catch (const core::JsonError &) {
        return;
    }
    if (form == Written::Body)
        return;
    const QJsonObject written = record.toJson();
    T back;
    try {
        back = T::fromJson(written);
    } catch (const core::JsonError &error) {
        fuzz::fail(family, QStringLiteral("a written record does not read back: ") + error.message());
    }
    if constexpr (std::equality_comparable<T>)
        fuzz::check(form == Written::Part || back == record, family,
            QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Compact)));
    fuzz::check(back.toJson() == written, family, QString::fromUtf8(QJsonDocument(written).toJson()));
}

// A sale's toJson is the request's form; the form a pending sale keeps of it reads back whole.
void saleRoundTrip(const QJsonObject &json)
{
    Sale sale;
    try {
        sale = Sale::fromJson(json);
    } catch (const core::JsonError &) {
        return;
    }
    const QJsonObject kept = PendingSale::saleRecord(sale);
    Sale back;
    try {
        back = Sale::fromJson(kept);
    } catch (const core::JsonError &error) {
        fuzz::fail("sale", QStringLiteral("a kept sale does not read back: ") + error.message());
    }
    fuzz::check(PendingSale::saleRecord(back) == kept, "sale", QString::fromUtf8(QJsonDocument(kept).toJson()));
}

using Reader = void (*)(const QJsonObject &);

template <typename T, const char *Family, Written Form> void family(const QJsonObject &json)
{
    roundTrip<T>(json, Family, Form);
}

#define ORDELO_FAMILY_AS(Type, whole)                                                                                  \
    constexpr char k##Type[] = #Type;                                                                                  \
    constexpr Reader read##Type = &family<Type, k##Type, whole>;
#define ORDELO_FAMILY(Type) ORDELO_FAMILY_AS(Type, Written::Whole)

ORDELO_FAMILY(Product)
ORDELO_FAMILY(Customer)
ORDELO_FAMILY(Promotion)
ORDELO_FAMILY(PaymentMethod)
ORDELO_FAMILY(ShopSettings)
ORDELO_FAMILY(Shift)
ORDELO_FAMILY(User)
ORDELO_FAMILY(Category)
ORDELO_FAMILY(Supplier)
ORDELO_FAMILY_AS(Pricelist, Written::Part)
ORDELO_FAMILY(ProductPackaging)
ORDELO_FAMILY_AS(PurchaseOrder, Written::Part)
ORDELO_FAMILY_AS(Quotation, Written::Part)
ORDELO_FAMILY(Document)
ORDELO_FAMILY_AS(Counting, Written::Body)
ORDELO_FAMILY(StockTransfer)
ORDELO_FAMILY_AS(Booking, Written::Part)
ORDELO_FAMILY(Expense)
ORDELO_FAMILY_AS(Requisition, Written::Body)
ORDELO_FAMILY(ShiftReport)
ORDELO_FAMILY(POSTerminal)
ORDELO_FAMILY(ProductGroup)
ORDELO_FAMILY_AS(StockAdjustment, Written::Body)

const Reader kReaders[] = { &saleRoundTrip, readProduct, readCustomer, readPromotion, readPaymentMethod,
    readShopSettings, readShift, readUser, readCategory, readSupplier, readPricelist, readProductPackaging,
    readPurchaseOrder, readQuotation, readDocument, readCounting, readStockTransfer, readBooking, readExpense,
    readRequisition, readShiftReport, readPOSTerminal, readProductGroup, readStockAdjustment };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytesOf(data + 1, size - 1));
    if (!document.isObject())
        return 0;
    kReaders[data[0] % std::size(kReaders)](document.object());
    return 0;
}
