/*
 * Configures the shared workbook import for customers with their service, a name, the template's
 * file name, two error prefixes and a flag; the base class does the work.
 */
#include "providers/customers/customer_import_provider.h"

#include "services/customers/customer_import_service.h"

CustomerImportProvider::CustomerImportProvider(QObject *parent)
    : WorkbookImportProvider(std::make_unique<CustomerImportService>(),
        { QStringLiteral("CustomerImportProvider"), QStringLiteral("customer_import_template.xlsx"),
            QStringLiteral("Upload Customer Excel error: "), QStringLiteral("Download customer template error: "),
            true },
        parent)
{
}
