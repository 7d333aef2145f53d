#pragma once
// What the purchase order form decides: opening (the supplier and product loads together, then a
// new order or the draft put into the application-wide PurchaseOrderProvider, which holds the
// order in progress), the product a scanned code names, a code the catalogue lacks looked up
// outside and created as a product, the line dialogs' inputs and answers, the header choices, the
// card and total texts, and the save with the message it ends with. A draft that could not be
// loaded is shown as such and never saved: the holder's lines then are not that draft's. Owned by
// its screen.
// The purchase-order holder's header keeps a guarded pointer to the settings holder inline, which
// needs that class complete first.
#include "providers/settings/settings_provider.h"
#include "providers/shared/outcome.h"

#include "core/change_notifier.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/purchasing/purchase_order.h"
#include "models/purchasing/supplier.h"
#include "providers/purchasing/purchase_order_line_state.h"
#include "providers/purchasing/purchase_order_provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <optional>

class CategoryProvider;
class ProductProvider;
class SupplierProvider;

class PurchaseOrderFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderFormState)

public:
    struct Holders
    {
        PurchaseOrderProvider &orders;
        SupplierProvider &suppliers;
        ProductProvider &products;
        SettingsProvider &settings;
        CategoryProvider &categories;
    };

    // What a scanned code came to: nothing (a blank code, or no order to add to), a new line or
    // one more of a line's product (with the snack bar's text), a packaging unit's code (never a
    // new product: the text names the product and unit that carry it), or a code the catalogue
    // lacks.
    struct Scan
    {
        enum class Kind { ignored, added, increased, packagingCode, unknown };
        Kind kind = Kind::ignored;
        QString code; // trimmed
        QString message;
    };
    // The outside look-up of an unknown code: what it knew (none: the fields start empty), and
    // the warning when it could not be asked.
    struct LookUp
    {
        std::optional<purchaseorderlines::LookedUp> found;
        QString warning;
    };
    // How creating a scanned product, or a save, ended: the snack bar's text.
    struct FormOutcome : Outcome
    {
        // Nothing was made: the server refused the product (with its words per field) or could
        // not be asked, so the same fields can be sent again.
        bool refused = false;
        QMap<QString, QStringList> fieldErrors;
    };
    // What the line editor opens with.
    struct LineInput
    {
        PurchaseOrderItem line;
        QList<ProductPackaging> units;
        double baseUnitCost = 0;
    };

    PurchaseOrderFormState(Holders holders, std::optional<PurchaseOrder> order, QObject *parent = nullptr);

    PurchaseOrderProvider &orders() const { return *m_orders; }
    bool isEdit() const { return m_order.has_value(); }
    // Opening runs (the lists load, the holder is prepared) until it has ended.
    bool isOpening() const { return m_opening; }
    // The draft could not be loaded: the holder's message is shown, and nothing is taken or saved
    // until a later opening loads it.
    bool loadFailed() const { return m_loadFailure.has_value(); }
    QString loadFailure() const { return m_loadFailure.value_or(QString()); }
    // Lines and header changes are taken (the order is prepared, not being saved, not locked).
    bool acceptsChanges() const;
    bool canSave() const;
    // A new order whose save ended without a definite answer: its fields stay as they were sent,
    // and the next save sends that body again under the same key.
    bool isLocked() const;

    QCoro::Task<void> open();

    // ---- Lines
    // The catalogue the form searches: the product holder's list and the products made here.
    QList<Product> products() const;
    // The first product whose trimmed barcode is the code and whose type is 1, else the first
    // with that barcode whatever its type.
    static std::optional<Product> productForCode(const QList<Product> &products, const QString &code);
    Scan scan(const QString &code);
    // What the form says of a packaging unit's code: the unit and the product (by the catalogue's
    // name) that carry it.
    static QString packagingCodeText(const ProductPackaging &unit, const QList<Product> &catalogue);
    // Asks the outside barcode database; never fails.
    QCoro::Task<LookUp> lookUp(QString code);
    QList<Category> categoryChoices() const;
    // Creates the product on the server and puts it on the order with the quantity; never fails.
    QCoro::Task<FormOutcome> createScannedProduct(Product product, double quantity);
    void addPicked(const Product &product, double quantity, double unitCost);
    std::optional<LineInput> lineInput(qsizetype index) const;
    void applyEdit(qsizetype index, const PurchaseOrderLineEdit::Saved &saved);
    void removeLine(qsizetype index);

    // ---- Header
    QList<Supplier> supplierChoices() const;
    void setSupplier(const Supplier &supplier);
    void setOrderDate(const QDate &day);
    void setTaxExclusive(bool exclusive);
    // "ภาษี (7.0%):", at the shop's rate.
    QString taxLabel() const;

    // ---- Cards
    static QString lineTitle(const PurchaseOrderItem &item);
    static QString unitCostText(const PurchaseOrderItem &item); // "฿10.00 ต่อหน่วย"
    static QString totalText(const PurchaseOrderItem &item); // "฿240.00"
    // "แพ็ค 12 (12 ชิ้น/แพ็ค)"; empty for a line without a unit.
    static QString packagingChip(const PurchaseOrderItem &item);
    static QString quantityChip(const PurchaseOrderItem &item); // "จำนวน: 24 ชิ้น"
    // "(2.00 แพ็ค 12)"; empty without a unit or a count of packages.
    static QString packageCount(const PurchaseOrderItem &item);
    // Whether the two lists show the same cards (lines compare equal by their ids alone).
    static bool sameCards(const QList<PurchaseOrderItem> &a, const QList<PurchaseOrderItem> &b);
    // "฿1,234.50"
    static QString money(double amount);

    QCoro::Task<FormOutcome> save();

private:
    QCoro::Task<void> prepare();
    // Opened and prepared, and no save or load running.
    bool isReady() const;

    QPointer<PurchaseOrderProvider> m_orders;
    QPointer<SupplierProvider> m_suppliers;
    QPointer<ProductProvider> m_products;
    QPointer<SettingsProvider> m_settings;
    QPointer<CategoryProvider> m_categories;
    std::optional<PurchaseOrder> m_order;
    QList<Product> m_created;
    bool m_opening = true;
    std::optional<QString> m_loadFailure;
};
