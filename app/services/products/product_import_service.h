#pragma once
// The REST client of the shop server's "/product-import": the upload of a filled product workbook
// and the download of its empty template.
#include "services/settings/workbook_import_service.h"

class ProductImportService final : public WorkbookImportService
{
public:
    ProductImportService();
};
