#pragma once
// The customer import ("/customer-import"): at most 5000 customers a workbook, matched by phone
// number on the server; an accepted upload reloads the customers the customer holder lists.
#include "screens/settings/workbook_import_screen.h"

namespace core {
class AppScope;
}

class CustomerImportScreen final : public WorkbookImportScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerImportScreen)

public:
    static constexpr int kRowLimit = 5000;

    explicit CustomerImportScreen(core::AppScope &scope, QWidget *parent = nullptr);

protected:
    QCoro::Task<void> afterAccepted() override;

private:
    core::AppScope &m_scope;
};
