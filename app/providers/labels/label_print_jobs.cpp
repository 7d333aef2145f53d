/*
 * Wraps the barcode service's prints so that a failure comes back as text instead of an exception.
 * Parameters are taken by value and live in the coroutine's frame, which keeps them valid however
 * long the print takes.
 */
#include "providers/labels/label_print_jobs.h"

#include "services/labels/label_barcode_service.h"

namespace labelprint {

QCoro::Task<std::optional<QString>> printProduct(Product product, int count, LabelPrinterSettings settings)
{
    // Exceptions derived from std::exception become the returned text; anything else still reaches
    // whoever awaits the task.
    try {
        co_await LabelBarcodeService::printProductBarcode(std::move(product), count, std::move(settings));
    } catch (const std::exception &error) {
        co_return LabelBarcodeService::failureText(error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> printPackaging(
    ProductPackaging unit, Product product, int count, LabelPrinterSettings settings)
{
    try {
        co_await LabelBarcodeService::printPackagingBarcode(
            std::move(unit), std::move(product), count, std::move(settings));
    } catch (const std::exception &error) {
        co_return LabelBarcodeService::failureText(error);
    }
    co_return std::nullopt;
}

QString failureText(const std::exception &error)
{
    return LabelBarcodeService::failureText(error);
}

} // namespace labelprint
