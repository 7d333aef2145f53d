#pragma once
// What the selling screen lends the cart while it is shown: the counter's stock on hand, which the
// stock check of a new line reads, and a way to show the cart's messages over the screen.
// The context ends with the screen that lent it (its owner): after that the cart behaves as if it
// had none.
#include "providers/stock/stock_quantity_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

struct CartUiContext final
{
    QPointer<QObject> owner;
    QPointer<StockQuantityProvider> stockQuantities;
    // Show a failure (red) or a hint (orange) for that many milliseconds; either may be empty.
    std::function<void(const QString &text, int durationMs)> showError;
    std::function<void(const QString &text, int durationMs)> showWarning;

    bool isAlive() const { return !owner.isNull(); }
};
