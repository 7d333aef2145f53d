#pragma once
// The selling counter's decisions on a scanned code or a chosen product, apart from its widgets:
// the scanned-code road runs on this counter, which adds the lines to the cart (one unit by the
// cart's own stock check and price list, a weighing onto the product's first line, a line with
// serial numbers) and chooses the dialog a chosen product needs first. The screen that owns it
// answers as its View: the short messages, the device feedback and the dialogs themselves.
#include "models/products/product.h"
#include "services/selling/scan_counter.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class CartProvider;
class ProductProvider;
class WeightScaleProvider;
struct CartItem;

class CounterScanState final : public QObject, public ScanCounter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CounterScanState)

public:
    // What the counter's screen shows and asks for the counter.
    class View
    {
    public:
        virtual ~View() = default;
        virtual void showSuccessMessage(const QString &text) = 0;
        virtual void showWarningMessage(const QString &text) = 0;
        virtual void showErrorMessage(const QString &text) = 0;
        virtual void showLoadingMessage() = 0;
        virtual void clearMessages() = 0;
        virtual void feedback(ScanFeedback kind) = 0;
        // The serial numbers typed for one unit of the product; none when cancelled.
        virtual QCoro::Task<std::optional<QStringList>> askSerialNumbers(Product product) = 0;
        // The weight the scale dialog gave, in kilograms; none when cancelled.
        virtual QCoro::Task<std::optional<double>> askWeight(Product product) = 0;
        // The creation dialog: the stored product, or none when the cashier cancels.
        virtual QCoro::Task<std::optional<Product>> askNewProduct(
            QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known)
            = 0;
    };

    // The view and the holders outlive this object (the screen owns it).
    CounterScanState(View &view, CartProvider &cart, ProductProvider &products, WeightScaleProvider &scale,
        QObject *parent = nullptr);

    // A scanned code, resolved to its end.
    QCoro::Task<void> scan(QString code);
    // A scanned code resolved after those scanned before it have ended, so the lines come in the
    // order of the scans whatever each resolution waits for.
    void scanInOrder(const QString &code);
    bool isResolving() const { return m_resolving; }
    // A product chosen on the grid or in the search: a serial product asks its serial numbers, a
    // weighed one its weight while the scale is on; any other adds one unit.
    void choose(const Product &product);
    // A weighing adds to the product's first line, whatever that line's unit, else makes a new
    // line; true when the cart took it (a new line may be refused: the stock lock, the price).
    bool addWeighing(const Product &product, double weight);
    // A new line with these serial numbers, as many as there are; true when the cart took it.
    bool addWithSerialNumbers(const Product &product, const QStringList &serialNumbers);
    // The serial lines whose serial numbers do not match their whole quantity, each described
    // for the cashier; empty when the cart may go to the checkout.
    static QStringList incompleteSerialLines(const QList<CartItem> &lines);

    // ---- ScanCounter ----
    QObject *lifetime() override { return this; }
    CartProvider &cart() override { return m_cart; }
    ProductProvider &products() override { return m_products; }
    void showSuccessMessage(const QString &text) override { m_view.showSuccessMessage(text); }
    void showWarningMessage(const QString &text) override { m_view.showWarningMessage(text); }
    void showErrorMessage(const QString &text) override { m_view.showErrorMessage(text); }
    void showLoadingMessage() override { m_view.showLoadingMessage(); }
    void clearMessages() override { m_view.clearMessages(); }
    void feedback(ScanFeedback kind) override { m_view.feedback(kind); }
    void addProductToCart(const Product &product) override;
    void addProductWithQuantity(const Product &product, double quantity) override;
    bool isWeightScaleEnabled() const override;
    QCoro::Task<bool> showSerialNumberInputDialog(Product product) override;
    QCoro::Task<bool> showWeightDialog(Product product) override;
    QCoro::Task<std::optional<Product>> showAutoProductCreationDialog(
        QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known) override;

private:
    QCoro::Task<void> _resolveWaiting();

    QList<QString> m_waiting;
    bool m_resolving = false;
    View &m_view;
    CartProvider &m_cart;
    ProductProvider &m_products;
    WeightScaleProvider &m_scale;
};
