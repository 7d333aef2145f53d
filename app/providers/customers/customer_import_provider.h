#pragma once
// The application-wide holder of the customer import ("/customer-import"): a tally whose counts
// are not whole numbers fails the upload.
#include "providers/settings/workbook_import_provider.h"

class CustomerImportProvider final : public WorkbookImportProvider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerImportProvider)

public:
    explicit CustomerImportProvider(QObject *parent = nullptr);
};
