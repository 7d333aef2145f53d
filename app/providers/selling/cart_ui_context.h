#pragma once
// What the selling screen lends the cart while it is shown: the counter's stock on hand, which the
// stock check of a new line reads, the names of the products it has loaded, which the automatic
// promotions' lines and hints use, and a way to show the cart's messages over the screen.
// The context ends with the screen that lent it (its owner): after that the cart behaves as if it
// had none.
#include "providers/stock/stock_quantity_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

struct CartUiContext final
{
    // How long the automatic promotions' hints stay in sight.
    static constexpr int kPromotionHintMs = 5000;
    QPointer<QObject> owner;
    QPointer<StockQuantityProvider> stockQuantities;
    // Show a failure (red) or a hint (orange) for that many milliseconds; either may be empty.
    std::function<void(const QString &text, int durationMs)> showError;
    std::function<void(const QString &text, int durationMs)> showWarning;
    // The name of a product of the screen's loaded list; none when it is not there (or empty).
    std::function<std::optional<QString>(qint64 productId)> productName;

    bool isAlive() const { return !owner.isNull(); }
};
