#pragma once
// The purchase order form's line dialogs: the product picker over the catalogue (a product, its
// quantity and unit cost), the new product of a scanned code the catalogue lacks (its record and
// the quantity ordered, handed to the form, which creates it while the dialog waits), and the line
// editor (quantity and unit cost in base units or one of the product's packaging units). Views
// over the rules in providers/purchasing/purchase_order_line_state.h; they never touch the order itself.
#include "core/ui/dialog_answer.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/purchasing/purchase_order_form_state.h"
#include "providers/purchasing/purchase_order_line_state.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class FormField;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace purchasing {

class PickerProductModel;

// A number entry under its label, with a suffix after it and a note under it.
struct AffixedEntry
{
    QLabel *label = nullptr;
    QLineEdit *edit = nullptr;
    QLabel *suffix = nullptr;
    QLabel *note = nullptr;
};

class ProductSelectionDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductSelectionDialog)

public:
    struct Answer
    {
        Product product;
        double quantity = 0;
        double unitCost = 0;
    };

    ProductSelectionDialog(const QList<Product> &products, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }
    const std::optional<Product> &selected() const { return m_selected; }
    void selectProduct(const Product &product);

private:
    void filterProducts(const QString &text);
    void addProduct();

    QList<Product> m_offered;
    std::optional<Product> m_selected;
    std::optional<Answer> m_answer;
    QLineEdit *m_search = nullptr;
    PickerProductModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_chosenBox = nullptr;
    QLabel *m_chosenName = nullptr;
    AffixedEntry m_quantity;
    QLineEdit *m_cost = nullptr;
    QPushButton *m_add = nullptr;
};

class AddProductDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddProductDialog)

public:
    // Takes the new record and the quantity ordered, and finishes once the form is done with
    // them; a refused product (or a failure let through) keeps the dialog open.
    using Deliver = std::function<QCoro::Task<PurchaseOrderFormState::FormOutcome>(Product product, double quantity)>;
    using Answer = bool;

    AddProductDialog(const QString &code, const std::optional<purchaseorderlines::LookedUp> &lookedUp,
        const QList<Category> &categories, Deliver deliver, QWidget *parent);

    std::optional<Answer> answer() const { return true; }

    QCoro::Task<void> saveProduct();

private:
    void showSaving(bool saving);

    Deliver m_deliver;
    QLabel *m_banner = nullptr;
    FormField *m_barcode = nullptr;
    FormField *m_name = nullptr;
    FormField *m_category = nullptr;
    FormField *m_price = nullptr;
    FormField *m_cost = nullptr;
    FormField *m_quantity = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_saving = nullptr;
};

class EditOrderItemDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditOrderItemDialog)

public:
    using Answer = PurchaseOrderLineEdit::Saved;

    // `units`: the product's packaging units; `baseUnitCost`: its catalogue cost per base unit.
    EditOrderItemDialog(
        const PurchaseOrderItem &line, const QList<ProductPackaging> &units, double baseUnitCost, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }
    const PurchaseOrderLineEdit &edit() const { return m_edit; }

private:
    void refresh();
    void save();

    PurchaseOrderLineEdit m_edit;
    std::optional<Answer> m_answer;
    QComboBox *m_units = nullptr;
    AffixedEntry m_quantity;
    AffixedEntry m_price;
    QPushButton *m_saveButton = nullptr;
};

} // namespace purchasing
