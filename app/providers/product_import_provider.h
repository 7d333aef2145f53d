#pragma once
// The application-wide holder of the product import ("/product-import").
#include "providers/workbook_import_provider.h"

class ProductImportProvider final : public WorkbookImportProvider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportProvider)

public:
    explicit ProductImportProvider(QObject *parent = nullptr);
};
