#pragma once
// The counter screen ("/pos") on which the cashier sells: the product grid, the cart panel and
// the tool column side by side under an app bar with the category picker and the search field,
// all wrapped in the keyboard-wedge listener so a scanned code is resolved into a cart line from
// any control. Owns no sale data: its CounterScanState decides what a scan or a chosen product
// does to CartProvider. Shows the counter's short messages (success, warning, error, loading), one
// after the other, and the dialogs the counter asks for. Owned by the navigator.
#include "models/products/product.h"
#include "providers/selling/counter_scan_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class AppScope;
class SnackBarHost;
} // namespace core
class BarcodeKeyboardWidget;
class CartPanel;
class CounterBody;
class CategoryProvider;
class ProductGrid;
class ProductGridModel;
class ProductPinProvider;
class QComboBox;
class QLineEdit;
class QToolButton;
class SettingsProvider;
class ShiftProvider;
class SpecialToolPanel;

class POSScreen final : public QWidget, public CounterScanState::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(POSScreen)

public:
    explicit POSScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~POSScreen() override;

    ProductGridModel *gridModel() const { return m_model; }
    bool isNarrow() const { return width() < 600; }
    // The text of the message shown now, and what waits behind it.
    QString currentMessage() const;
    int queuedMessages() const { return int(m_queue.size()); }

    // The screen's actions, run to their end (the grid, the scanner and the tests call them).
    QCoro::Task<void> loadData();
    void onProductTap(const Product &product);
    void onCheckout();
    QCoro::Task<void> onBarcodeScanned(QString code);
    // Opens the product search dialog; the chosen product goes to the cart like a tap.
    void openProductSearch();

    CounterScanState &scanState() const { return *m_scan; }
    bool isWeightScaleEnabled() const { return m_scan->isWeightScaleEnabled(); }

    // ---- CounterScanState::View ----
    void showSuccessMessage(const QString &text) override;
    void showWarningMessage(const QString &text) override;
    void showErrorMessage(const QString &text) override;
    void showLoadingMessage() override;
    void clearMessages() override;
    void feedback(ScanFeedback kind) override;
    QCoro::Task<std::optional<QStringList>> askSerialNumbers(Product product) override;
    QCoro::Task<std::optional<double>> askWeight(Product product) override;
    QCoro::Task<std::optional<Product>> askNewProduct(
        QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Message
    {
        QString text;
        int kind; // core::SnackBarHost::Kind
        int durationMs;
        QString actionLabel = {}; // a button on the message, when not empty
        std::function<void()> action = {};
        bool untilCartPaid = false; // about the cart on the counter: goes once it is paid or cleared
    };
    // Drops the messages about the cart on the counter once it is empty.
    void _dropCartMessages();
    void _enqueue(Message message);
    // As _enqueue, unless the same text is in sight or waiting.
    void _enqueueOnce(Message message);
    void _showNext();
    void _rebuildBar();
    void _rebuildCategories();
    QCoro::Task<void> _initializeHeldBills();
    QCoro::Task<void> _resolvePendingSale();
    void _printRecoveredSale();
    QCoro::Task<void> _recalculateCartIfNeeded();

    core::AppScope &m_scope;
    CartProvider &m_cart;
    ProductProvider &m_products;
    CategoryProvider &m_categoryProvider;
    SettingsProvider &m_settings;
    ProductPinProvider &m_pins;
    ShiftProvider &m_shifts;
    CounterScanState *m_scan = nullptr;

    BarcodeKeyboardWidget *m_wedge = nullptr;
    ProductGridModel *m_model = nullptr;
    ProductGrid *m_grid = nullptr;
    CartPanel *m_cartPanel = nullptr;
    CounterBody *m_body = nullptr;
    SpecialToolPanel *m_tools = nullptr;
    QComboBox *m_categories = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_displayButton = nullptr;
    QToolButton *m_vatBadge = nullptr;
    QToolButton *m_stockButton = nullptr;
    QToolButton *m_closeShift = nullptr;
    QToolButton *m_scannerSign = nullptr;
    bool m_updatingCategories = false;

    QList<Message> m_queue;
    std::optional<Message> m_shown;
    QTimer m_messageTimer;
};
