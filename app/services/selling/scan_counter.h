#pragma once
// What the scanned-code road asks of the counter it runs on (the selling counter's
// CounterScanState, or a test's stand-in counter): its short messages, the device feedback, the
// cart, and the dialogs that stand between a product and its line.
#include "models/products/product.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class CartProvider;
class ProductProvider;

enum class ScanFeedback {
    Failure, // strong haptic pulse and the alert sound
    Selection, // a low-stock warning or a cancelled creation
    Success, // click sound and a light pulse
    StrongPulse, // the pulse alone, for an unexpected failure
};

class ScanCounter
{
public:
    virtual ~ScanCounter() = default;

    // The object whose destruction ends the counter (the screen); a road that finds it gone
    // after a wait stops there.
    virtual QObject *lifetime() = 0;
    virtual CartProvider &cart() = 0;
    virtual ProductProvider &products() = 0;

    virtual void showSuccessMessage(const QString &text) = 0;
    virtual void showWarningMessage(const QString &text) = 0;
    virtual void showErrorMessage(const QString &text) = 0;
    virtual void showLoadingMessage() = 0;
    virtual void clearMessages() = 0;
    virtual void feedback(ScanFeedback kind) = 0;

    // One unit through the cart's own stock check and price list.
    virtual void addProductToCart(const Product &product) = 0;
    // A new line of that quantity (kilograms for weighed goods).
    virtual void addProductWithQuantity(const Product &product, double quantity) = 0;
    virtual bool isWeightScaleEnabled() const = 0;
    // The dialogs answer whether a line was added.
    virtual QCoro::Task<bool> showSerialNumberInputDialog(Product product) = 0;
    virtual QCoro::Task<bool> showWeightDialog(Product product) = 0;
    // The creation dialog: the stored product, or none when the cashier cancels.
    virtual QCoro::Task<std::optional<Product>> showAutoProductCreationDialog(
        QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known)
        = 0;
};
