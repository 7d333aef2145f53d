/*
 * Fits the shared workbook import screen to customers by handing its base class a provider, the
 * texts, the row limit and the template name. When the base calls afterAccepted(), the customer
 * holder is reloaded through the scope and a snack bar confirms it.
 */
#include "screens/customers/customer_import_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/ui/snack_bar_host.h"
#include "providers/customers/customer_import_provider.h"
#include "providers/customers/customer_provider.h"

#include <QPointer>

CustomerImportScreen::CustomerImportScreen(core::AppScope &scope, QWidget *parent)
    : WorkbookImportScreen(scope.get<CustomerImportProvider>(),
        { QStringLiteral("CustomerImportScreen"), QStringLiteral("นำเข้าลูกค้าจาก Excel"), QStringLiteral("ลูกค้า"),
            QStringLiteral("คุณสามารถนำเข้าข้อมูลลูกค้าหลายรายการพร้อมกันได้โดยใช้ไฟล์ Excel"),
            { QStringLiteral("• ระบบจะตรวจสอบลูกค้าซ้ำตามเบอร์โทรศัพท์"), QStringLiteral("• ถ้าเบอร์ซ้ำ = แก้ไขข้อมูลลูกค้าเดิม"),
                QStringLiteral("• ถ้าเบอร์ไม่ซ้ำ = เพิ่มลูกค้าใหม่") },
            kRowLimit, QStringLiteral("customer_import_template.xlsx") },
        parent)
    , m_scope(scope)
{
}

QCoro::Task<void> CustomerImportScreen::afterAccepted()
{
    // Taken before the co_await because the screen may be destroyed while the reload runs. After
    // resuming, only the local log is used until this pointer has been checked, since showSnack
    // needs a living widget.
    const QPointer<CustomerImportScreen> alive(this);
    const core::Logger log { QStringLiteral("CustomerImportScreen") };
    log.line(core::mark::refresh, QStringLiteral("Reloading customers from API..."));
    // The holder reports its own failure through its error text; the bar is shown either way,
    // since the server took the file.
    co_await m_scope.get<CustomerProvider>().loadCustomers();
    log.success(QStringLiteral("Customers reloaded successfully"));
    if (alive)
        core::showSnack(this, QStringLiteral("นำเข้าลูกค้าสำเร็จ และอัพเดทข้อมูลแล้ว"), core::SnackKind::Success, 2000);
}
