#pragma once
// The product import ("/product-import"): at most 1000 products a workbook; an accepted upload
// refreshes the cached categories and products.
#include "screens/settings/workbook_import_screen.h"

namespace core {
class AppScope;
}

class ProductImportScreen final : public WorkbookImportScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportScreen)

public:
    static constexpr int kRowLimit = 1000;

    explicit ProductImportScreen(core::AppScope &scope, QWidget *parent = nullptr);

protected:
    QCoro::Task<void> afterAccepted() override;

private:
    core::AppScope &m_scope;
};
