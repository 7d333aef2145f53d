#pragma once
// The line editor of one cart line: quantity (decimal field for weighed and hourly lines, a
// stepper otherwise), packaging unit, unit price, and Delete / Save. The edits live in a
// CartLineEdit and reach the cart only on Save. Opened by a tap on a cart line; deletes itself
// when closed.
#include "providers/selling/cart_line_edit.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace core {
class AppScope;
}
class CartProvider;
class ProductNoteProvider;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class SerialNumberInput;

class CartLineEditor final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineEditor)

public:
    static CartLineEditor *openFor(core::AppScope &scope, const CartItem &item, qsizetype index,
        std::function<void(double)> quantityChanged, std::function<void()> onDelete, QWidget *parent);

    const CartLineEdit &edit() const { return *m_edit; }
    // The order-note section, shown only when the shop is in café mode; null otherwise.
    // The serial-number entry, only for a line that has serial numbers; null otherwise.

private:
    CartLineEditor(CartProvider &cart, std::unique_ptr<CartLineEdit> edit, std::function<void(double)> quantityChanged,
        std::function<void()> onDelete, ProductNoteProvider *notes, QWidget *parent);
    void refreshAmounts();
    void rebuildNotes();
    void addTypedNote();

    CartProvider &m_cart;
    std::unique_ptr<CartLineEdit> m_edit;
    std::function<void(double)> m_quantityChanged;
    std::function<void()> m_onDelete;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QComboBox *m_units = nullptr;
    QLabel *m_unitPrice = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    ProductNoteProvider *m_noteProvider = nullptr;
    QWidget *m_notesSection = nullptr;
    QWidget *m_noteChips = nullptr;
    QLineEdit *m_noteField = nullptr;
    SerialNumberInput *m_serials = nullptr;
};
