#pragma once
// The context a screen lends the cart (see CartUiContext): the screen owns it, and the snack bar
// of its window shows the cart's red refusals and orange promotion hints.
#include "providers/selling/cart_ui_context.h"

class QWidget;

class CartScreenContext final
{
public:
    CartScreenContext() = delete;

    static CartUiContext make(QWidget *screen, StockQuantityProvider &stockQuantities);
};
