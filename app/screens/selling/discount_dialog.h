#pragma once
// The dialog of the tool column that adds one manual discount to the sale in progress, in baht or
// as a percentage of the total before discounts. The entry is checked when the add button is
// pressed; a discount the cart refuses keeps the dialog open with the cart's reason under the
// field. Opened with open() over the selling screen; deletes itself when closed.
#include <QDialog>
#include <QString>

class CartProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class DiscountDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountDialog)

public:
    DiscountDialog(CartProvider &cart, QWidget *parent);
    static DiscountDialog *show(CartProvider &cart, QWidget *parent);

    QString discountType() const { return m_type; }
    // Choosing a type empties the number field.
    void setDiscountType(const QString &type);

private:
    // The add button's action: true when the cart took the discount (the dialog then closes).
    bool _addDiscount();

    void refresh();
    void showError(const QString &message);

    CartProvider &m_cart;
    QString m_type;
    QRadioButton *m_amount = nullptr;
    QRadioButton *m_percentage = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_icon = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
};
