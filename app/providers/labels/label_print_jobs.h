#pragma once
// How the label dialogs and the label printer page print: the product's or a packaging unit's
// labels and the failure text they show. Each print touches nothing of its caller, so a dialog
// closed meanwhile drops only the outcome.
#include "models/labels/label_printer_settings.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace labelprint {

// `count` labels of the product: none once they were sent, else the failure's text.
QCoro::Task<std::optional<QString>> printProduct(Product product, int count, LabelPrinterSettings settings);
// `count` labels of one packaging unit of `product`, the same way.
QCoro::Task<std::optional<QString>> printPackaging(
    ProductPackaging unit, Product product, int count, LabelPrinterSettings settings);
// The text of any print failure: an AppError's message, else "Exception: " and its description.
QString failureText(const std::exception &error);

} // namespace labelprint
