/*
 * Gives the inherited workbook import client its name, its server path and two fixed texts.
 */
#include "services/products/product_import_service.h"

ProductImportService::ProductImportService()
    : WorkbookImportService({ QStringLiteral("ProductImportService"), QStringLiteral("/product-import"),
        QStringLiteral("Upload Excel file"), QStringLiteral("Download import template") })
{
}
