#pragma once
// The REST client of the shop server's "/customer-import": the upload of a filled customer
// workbook (the server matches customers by phone number: a known number updates that customer,
// any other adds one) and the download of its empty template.
#include "services/settings/workbook_import_service.h"

class CustomerImportService final : public WorkbookImportService
{
public:
    CustomerImportService();
};
