#pragma once
// The counter's payment page: the payment methods, the amount received with its quick amounts,
// the change, the payments added so far and the confirmation. It shows what its CheckoutState
// decides and what the application-wide cart holds; after a recorded sale it prints the receipt
// and closes. The selling screen opens it with CheckoutScreen::open.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class CartProvider;
class CheckoutQrFlows;
class CheckoutState;
class FrontQRCodeDialog;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct Sale;

namespace core {
class AppScope;
class Navigator;
} // namespace core

class CheckoutScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckoutScreen)

public:
    static constexpr int kPhoneWidth = 600;

    explicit CheckoutScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CheckoutScreen() override;

    // Pushes the page on the navigator for the cart in `scope`.
    static CheckoutScreen *open(core::AppScope &scope, core::Navigator &navigator);

    CheckoutState &state() const { return *m_state; }
    CheckoutQrFlows &qrFlows() const { return *m_qrFlows; }
    bool isPhoneLayout() const { return m_phone; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void refresh();
    void rebuildMethods();
    void rebuildPresets();
    void rebuildPayments();
    QCoro::Task<bool> confirm();
    void showFrontQr(double amount);
    bool closeFrontQr();
    // Where the gateway's QR reaches the customer display's second window.
    void sendBeamQrToCustomerDisplay(const QString &qrCode, double amount);
    QCoro::Task<void> printAfterSale(Sale sale);

    core::AppScope &m_scope;
    CartProvider &m_cart;
    CheckoutState *m_state = nullptr;
    CheckoutQrFlows *m_qrFlows = nullptr;
    QPointer<FrontQRCodeDialog> m_frontQr;
    QWidget *m_methods = nullptr;
    QButtonGroup *m_methodGroup = nullptr;
    QWidget *m_presets = nullptr;
    QWidget *m_paymentsPanel = nullptr;
    QLabel *m_due = nullptr;
    QLabel *m_paidLine = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_amountError = nullptr; // under the amount field
    QLineEdit *m_amount = nullptr;
    QPushButton *m_addPayment = nullptr;
    QPushButton *m_confirm = nullptr;
    bool m_phone = false;
    double m_presetsFor = -1;
};
