#pragma once
// The tool column of the selling screen: the actions on the sale as a whole (price list, worker,
// holding and clearing the bill, the held bills, manual discounts) and the two cash-drawer actions
// of the open shift, above the list of the sale's discounts. Keeps no state: each control follows
// its holder (the cart, the shift, the shop settings) and every change goes through them or a
// dialog.
#include <QCoroTask>
#include <QList>
#include <QWidget>

namespace core {
class AppScope;
}
class CartProvider;
class PricelistSelector;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsProvider;
class ShiftProvider;
class WorkerSelectionDropdown;

class SpecialToolPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpecialToolPanel)

public:
    explicit SpecialToolPanel(core::AppScope &scope, QWidget *parent = nullptr);

    // Removes the discount of that card at once.
    void removeDiscountAt(qsizetype index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls' actions, run to their end (the buttons start them).
    QCoro::Task<void> _holdCurrentBill();
    void _navigateToHeldBills();
    QCoro::Task<void> _showClearCartDialog();
    void _showPointRedemptionDialog();
    QCoro::Task<void> _showCreateQuotationDialog();
    void _showDrawerCashDialog();
    void _showOpenDrawerDialog();
    void _showDiscountDialog();

    void placeBadge();
    void refreshCart();
    void refreshShift();
    void refreshSettings();
    void rebuildDiscounts();
    QCoro::Task<void> _logClearedBill();

    core::AppScope &m_scope;
    CartProvider &m_cart;
    ShiftProvider &m_shifts;
    SettingsProvider &m_settings;

    QVBoxLayout *m_upper = nullptr;
    QWidget *m_choices = nullptr; // the customer and price-list choices, side by side
    PricelistSelector *m_pricelists = nullptr;
    WorkerSelectionDropdown *m_worker = nullptr;
    QPushButton *m_hold = nullptr;
    QPushButton *m_heldBills = nullptr;
    QLabel *m_badge = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_points = nullptr;
    QPushButton *m_quotation = nullptr;
    QPushButton *m_money = nullptr;
    QPushButton *m_drawer = nullptr;
    QPushButton *m_discount = nullptr;
    QWidget *m_noDiscounts = nullptr;
    QVBoxLayout *m_discountList = nullptr;
    QList<QWidget *> m_discountCards;
    // What the cards show, each discount's description and amount: a scan that leaves the
    // discounts as they are keeps their cards.
    QList<std::pair<QString, double>> m_shownDiscounts;
};
