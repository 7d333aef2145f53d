#pragma once
// The application-wide holder of the product import ("/product-import").
#include "providers/settings/workbook_import_provider.h"

#include <QCoroTask>
#include <QPointer>

class CategoryProvider;
class ProductProvider;

class ProductImportProvider final : public WorkbookImportProvider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportProvider)

public:
    explicit ProductImportProvider(QObject *parent = nullptr);

    // After an accepted import: the stored categories and products go, and both lists load again
    // from the server (a holder that is gone is passed over). A failure is thrown.
    static QCoro::Task<void> reloadCatalogue(QPointer<CategoryProvider> categories, QPointer<ProductProvider> products);
};
