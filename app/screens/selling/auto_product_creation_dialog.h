#pragma once
// The dialog in which the cashier creates, on the spot, the product of a scanned code the
// catalogue lacks: name and price suggested by the outside barcode database, the code, a cost
// and a category from the device's categories. On success the product is stored on the server,
// the code registered in the outside database when it did not know it, the catalogue reloaded,
// and the dialog accepted with the stored product.
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/selling/scanned_product_creation.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class ProductProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class AutoProductCreationDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoProductCreationDialog)

public:
    AutoProductCreationDialog(ProductProvider &products, QString code, std::optional<QString> suggestedName,
        std::optional<double> suggestedPrice, bool knownOutside, QWidget *parent = nullptr);

    const std::optional<Product> &createdProduct() const { return m_created; }
    bool isCreating() const { return m_creating; }

    // The checks run when "เพิ่มสินค้า" is pressed: the first failing field's message, or none.
    static std::optional<QString> checkName(const QString &text) { return scannedproduct::checkName(text); }
    static std::optional<QString> checkPrice(const QString &text) { return scannedproduct::checkPrice(text); }
    static std::optional<QString> checkCost(const QString &text) { return scannedproduct::checkCost(text); }

    QCoro::Task<void> createProduct();

private:
    void setCreating(bool creating);

    ProductProvider &m_products;
    bool m_known;
    QList<Category> m_categories;
    std::optional<Product> m_created;
    bool m_creating = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_cost = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
};
