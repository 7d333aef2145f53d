/*
 * Sets up the workbook import for products and, after an import, replaces the stored catalogue
 * with a fresh one.
 */
#include "providers/products/product_import_provider.h"

#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "services/products/product_import_service.h"
#include "services/storage/storage_service.h"

ProductImportProvider::ProductImportProvider(QObject *parent)
    : WorkbookImportProvider(std::make_unique<ProductImportService>(),
        { QStringLiteral("ProductImportProvider"), QStringLiteral("product_import_template.xlsx"),
            QStringLiteral("Upload Excel error: "), QStringLiteral("Download template error: "), false },
        parent)
{
}

QCoro::Task<void> ProductImportProvider::reloadCatalogue(
    QPointer<CategoryProvider> categories, QPointer<ProductProvider> products)
{
    // Both stored copies go before either load starts, so a load that fails leaves no rows from
    // before the import.
    StorageService::clearCategories();
    StorageService::clearProducts();
    if (categories)
        co_await categories->loadCategories();
    // Tested only now, as the holder may have gone while the categories were loading.
    if (products)
        co_await products->loadProducts();
}
