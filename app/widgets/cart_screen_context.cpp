/*
 * Builds the cart's two message callbacks, which differ only in snack bar kind; each holds the
 * screen through a QPointer, so a message that comes after the screen is deleted is dropped.
 */
#include "widgets/cart_screen_context.h"

#include "core/ui/snack_bar_host.h"

#include <QWidget>

namespace {

std::function<void(const QString &, int)> shower(QWidget *screen, core::SnackBarHost::Kind kind)
{
    return [guard = QPointer<QWidget>(screen), kind](const QString &text, int durationMs) {
        if (!guard)
            return;
        core::showSnack(guard, text, kind, durationMs);
    };
}

} // namespace

CartUiContext CartScreenContext::make(QWidget *screen, StockQuantityProvider &stockQuantities)
{
    return CartUiContext { screen, &stockQuantities, shower(screen, core::SnackBarHost::Kind::Error),
        shower(screen, core::SnackBarHost::Kind::Warning) };
}
