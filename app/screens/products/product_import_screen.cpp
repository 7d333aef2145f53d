/*
 * After an accepted workbook upload the cached categories and products are reloaded, and a snack
 * bar tells how that went. The base class runs the upload; the constructor gives it the provider,
 * texts and row limit.
 */
#include "screens/products/product_import_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/ui/snack_bar_host.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_import_provider.h"
#include "providers/products/product_provider.h"
#include "screens/users/user_display.h"

#include <QPointer>

ProductImportScreen::ProductImportScreen(core::AppScope &scope, QWidget *parent)
    : WorkbookImportScreen(scope.get<ProductImportProvider>(),
        { QStringLiteral("ProductImportScreen"), QStringLiteral("นำเข้าสินค้าจาก Excel"), QStringLiteral("สินค้า"),
            QStringLiteral("คุณสามารถนำเข้าสินค้าหลายรายการพร้อมกันได้โดยใช้ไฟล์ Excel"), {}, kRowLimit,
            QStringLiteral("product_import_template.xlsx") },
        parent)
    , m_scope(scope)
{
}

QCoro::Task<void> ProductImportScreen::afterAccepted()
{
    // The screen can be closed during the reload, so `this` is used afterwards only if the guard
    // still holds.
    const QPointer<ProductImportScreen> alive(this);
    try {
        co_await ProductImportProvider::reloadCatalogue(
            &m_scope.get<CategoryProvider>(), &m_scope.get<ProductProvider>());
        if (alive)
            core::showSnack(this, QStringLiteral("นำเข้าสินค้าสำเร็จ และอัพเดทข้อมูลแล้ว"), core::SnackKind::Success, 2000);
    } catch (...) {
        // By now the upload is accepted, so a failed reload is logged even when the screen is gone
        // and shown as a warning, not as a failed import.
        const QString reason = userdisplay::failureText(std::current_exception());
        core::Logger { QStringLiteral("ProductImportScreen") }.warning(
            QStringLiteral("Failed to refresh cache: ") + reason);
        if (alive)
            core::showSnack(
                this, QStringLiteral("นำเข้าสำเร็จ แต่ไม่สามารถอัพเดทข้อมูลได้: ") + reason, core::SnackKind::Warning, 3000);
    }
}
