#pragma once
// What the cart's line editor opens with, read in the core: the line's working copy with the
// product's packaging units from the device cache and its price in the loaded catalogue, and the
// shop's order notes when it is in café mode (the exact value "enabled").
#include "providers/selling/cart_line_edit.h"

#include <memory>

namespace core {
class AppScope;
}
class ProductNoteProvider;

struct CartLineOpening final
{
    std::unique_ptr<CartLineEdit> edit;
    ProductNoteProvider *notes = nullptr; // none outside café mode

    static CartLineOpening forLine(core::AppScope &scope, const CartItem &item, qsizetype index);
};
