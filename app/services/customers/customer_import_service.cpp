/*
 * Supplies the shared workbook import client with the customer endpoint and its operation texts.
 */
#include "services/customers/customer_import_service.h"

CustomerImportService::CustomerImportService()
    : WorkbookImportService({ QStringLiteral("CustomerImportService"), QStringLiteral("/customer-import"),
        QStringLiteral("Upload Customer Excel file"), QStringLiteral("ดาวน์โหลด Customer Excel template") })
{
}
