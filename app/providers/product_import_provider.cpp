/*
 * Sets up the shared workbook import for products: the base class does the work with the service
 * and texts passed here.
 */
#include "providers/product_import_provider.h"

#include "services/product_import_service.h"

ProductImportProvider::ProductImportProvider(QObject *parent)
    : WorkbookImportProvider(std::make_unique<ProductImportService>(),
        { QStringLiteral("ProductImportProvider"), QStringLiteral("product_import_template.xlsx"),
            QStringLiteral("Upload Excel error: "), QStringLiteral("Download template error: "), false },
        parent)
{
}
