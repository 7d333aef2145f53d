// Pictures of every screen built so far, from the program's own start-up (theme, fonts and
// labels as the program sets them), at 1280 × 720 and 1366 × 768, in Thai and in English, saved
// under build/screenshots/ for review. Each picture's layout is checked: nothing lies partly
// outside the widget holding it, no control covers another, every control is tall enough to tap,
// no label or button cuts its text.
#include "../common/layout_faults.h"
#include "../common/standin_session.h"
#include "../login/login_test_support.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/event_bus.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/shared/app_events.h"
#include "models/shifts/shift_ownership_result.h"
#include "printing/label_images.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/checkout_state.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "providers/customers/customer_provider.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_payment_detail_state.h"
#include "providers/debts/debt_payment_list_state.h"
#include "providers/debts/debt_records.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/expenses/expense_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/serial_label_state.h"
#include "providers/labels/weight_label_state.h"
#include "providers/login/auth_provider.h"
#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_edit_state.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/bom_provider.h"
#include "providers/products/product_provider.h"
#include "providers/promotions/promotion_form_state.h"
#include "providers/promotions/promotion_provider.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_list_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/reports/payment_method_report_provider.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/customer_display_state.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/connection_error_provider.h"
#include "providers/shifts/shift_detail_state.h"
#include "providers/shifts/shift_history_state.h"
#include "providers/shifts/shift_provider.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "providers/terminals/terminal_list_state.h"
#include "providers/workers/worker_provider.h"
#include "routes/bom_routes.h"
#include "routes/counting_routes.h"
#include "routes/customer_package_report_routes.h"
#include "routes/document_routes.h"
#include "routes/dubious_log_routes.h"
#include "routes/shift_report_routes.h"
#include "routes/shop_settings_routes.h"
#include "screens/bookings/booking_form_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "screens/bookings/resource_list_screen.h"
#include "screens/bookings/resource_month_view.h"
#include "screens/bookings/resource_monthly_schedule_screen.h"
#include "screens/bookings/resource_timeline_screen.h"
#include "screens/bookings/resource_timeline_view.h"
#include "screens/bookings/resource_timer_screen.h"
#include "screens/cctv/cctv_viewer_screen.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/counting/counting_comparison_dialog.h"
#include "screens/counting/counting_form_screen.h"
#include "screens/counting/counting_list_screen.h"
#include "screens/counting/counting_quantity_dialog.h"
#include "screens/counting/document_detail_screen.h"
#include "screens/counting/document_list_screen.h"
#include "screens/counting/document_selection_dialog.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_import_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_package_report_screen.h"
#include "screens/debts/debt_detail_screen.h"
#include "screens/debts/debt_dialogs.h"
#include "screens/debts/debt_list_screen.h"
#include "screens/debts/debt_payment_detail_screen.h"
#include "screens/debts/debt_payment_list_screen.h"
#include "screens/debts/debt_tab.h"
#include "screens/dotmatrix/dot_matrix_canvas.h"
#include "screens/dotmatrix/dot_matrix_settings_screen.h"
#include "screens/dotmatrix/dot_matrix_visual_editor.h"
#include "screens/expenses/expense_detail_screen.h"
#include "screens/expenses/expense_form_screen.h"
#include "screens/expenses/expense_list_screen.h"
#include "screens/expenses/expense_report_screen.h"
#include "screens/guide/video_user_guide_screen.h"
#include "screens/labels/label_dialogs.h"
#include "screens/labels/label_printer_settings_screen.h"
#include "screens/labels/serial_barcode_print_screen.h"
#include "screens/labels/weight_barcode_print_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/register_shop_screen.h"
#include "screens/login/shop_created_dialog.h"
#include "screens/login/staff_verification_dialog.h"
#include "screens/login/terminal_blocked_screen.h"
#include "screens/notes/product_note_management_screen.h"
#include "screens/pins/pin_item_picker.h"
#include "screens/pins/product_pin_management_screen.h"
#include "screens/pricelists/pricelist_detail_screen.h"
#include "screens/pricelists/pricelist_form_screen.h"
#include "screens/pricelists/pricelist_list_screen.h"
#include "screens/product_groups/attribute_management_screen.h"
#include "screens/product_groups/product_group_edit_screen.h"
#include "screens/product_groups/product_group_form_screen.h"
#include "screens/product_groups/product_group_list_screen.h"
#include "screens/product_groups/product_group_preview_screen.h"
#include "screens/products/bom_management_screen.h"
#include "screens/products/bom_material_picker.h"
#include "screens/products/category_form_screen.h"
#include "screens/products/category_list_screen.h"
#include "screens/products/packaging_form_dialog.h"
#include "screens/products/packaging_management_section.h"
#include "screens/products/product_detail_screen.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_import_screen.h"
#include "screens/products/product_list_screen.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_filter_dialog.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_items_report_screen.h"
#include "screens/projects/project_list_screen.h"
#include "screens/projects/project_report_page.h"
#include "screens/projects/project_requisition_report_screen.h"
#include "screens/projects/responsible_worker_dialog.h"
#include "screens/promotions/promotion_form_screen.h"
#include "screens/promotions/promotion_list_screen.h"
#include "screens/promotions/promotion_picker_dialog.h"
#include "screens/purchasing/goods_receipt_dialog.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/purchasing/purchase_order_filter_dialog.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/purchase_order_line_dialogs.h"
#include "screens/purchasing/purchase_order_list_screen.h"
#include "screens/purchasing/supplier_form_screen.h"
#include "screens/purchasing/supplier_list_screen.h"
#include "screens/quotations/create_quotation_dialog.h"
#include "screens/quotations/quotation_detail_screen.h"
#include "screens/quotations/quotation_list_screen.h"
#include "screens/reports/cost_profit_report_screen.h"
#include "screens/reports/dashboard_screen.h"
#include "screens/reports/dubious_log_report_screen.h"
#include "screens/reports/payment_method_report_screen.h"
#include "screens/reports/pos_terminal_sales_report_screen.h"
#include "screens/reports/purchase_expense_report_screen.h"
#include "screens/reports/sales_report_screen.h"
#include "screens/reports/tax_report_screen.h"
#include "screens/reports/worker_sales_report_screen.h"
#include "screens/requisitions/choice_dialog.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_filter_dialog.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "screens/requisitions/requisition_list_screen.h"
#include "screens/requisitions/requisition_row_dialogs.h"
#include "screens/sales/receipt_preview_screen.h"
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_screen.h"
#include "screens/sales/sale_list_model.h"
#include "screens/sales/sales_list_screen.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/counter_body.h"
#include "screens/selling/customer_display_screen.h"
#include "screens/selling/discount_dialog.h"
#include "screens/selling/held_bills_screen.h"
#include "screens/selling/open_drawer_dialog.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "screens/selling/product_search_dialog.h"
#include "screens/selling/product_stock_levels_dialog.h"
#include "screens/selling/serial_number_input.h"
#include "screens/selling/stock_view_dialog.h"
#include "screens/selling/weight_dialog.h"
#include "screens/selling/worker_selection.h"
#include "screens/settings/a4_receipt_settings_screen.h"
#include "screens/settings/database_management_screen.h"
#include "screens/settings/payment_integration_settings_screen.h"
#include "screens/settings/payment_method_form_screen.h"
#include "screens/settings/payment_method_list_screen.h"
#include "screens/settings/print_settings_screen.h"
#include "screens/settings/service_settings_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/weight_scale_config_screen.h"
#include "screens/shifts/shift_detail_screen.h"
#include "screens/shifts/shift_history_widgets.h"
#include "screens/shifts/shift_list_screen.h"
#include "screens/shifts/shift_open_screen.h"
#include "screens/shifts/shift_summary_screen.h"
#include "screens/stock/create_expiration_screen.h"
#include "screens/stock/expiration_management_screen.h"
#include "screens/stock/expiration_report_screen.h"
#include "screens/stock/expiry_report_model.h"
#include "screens/stock/serial_number_detail_screen.h"
#include "screens/stock/serial_number_list_screen.h"
#include "screens/stock/stock_adjustment_dialogs.h"
#include "screens/stock/stock_adjustment_form_screen.h"
#include "screens/stock/stock_adjustment_list_screen.h"
#include "screens/stock/stock_location_form_screen.h"
#include "screens/stock/stock_location_list_screen.h"
#include "screens/stock/stock_report_screen.h"
#include "screens/stock/stock_report_table_model.h"
#include "screens/stock/stock_transfer_dialogs.h"
#include "screens/stock/stock_transfer_form_screen.h"
#include "screens/stock/stock_transfer_list_screen.h"
#include "screens/terminals/pos_terminal_form_screen.h"
#include "screens/terminals/pos_terminal_list_screen.h"
#include "screens/users/change_password_screen.h"
#include "screens/users/user_detail_screen.h"
#include "screens/users/user_form_screen.h"
#include "screens/users/user_list_screen.h"
#include "screens/workers/worker_dialog.h"
#include "screens/workers/worker_management_screen.h"
#include "services/api/write_failure.h"
#include "services/devices/weight_scale_service.h"
#include "services/products/product_service.h"
#include "services/quotations/quotation_service.h"
#include "services/sales/sale_service.h"
#include "services/selling/customer_display_manager.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_startup.h"
#include "shell/customer_display_app.h"
#include "shell/display_window_host.h"
#include "shell/my_app.h"
#include "shell/route_pages.h"
#include "standin_server.h"
#include "theme/app_theme.h"
#include "theme/dialog_look.h"
#include "utils/translation_provider.h"
#include "widgets/app_drawer.h"
#include "widgets/customer_selection_dialog.h"
#include "widgets/dialogs/api_config_dialog.h"
#include "widgets/dialogs/cached_data_dialog.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/dialogs/debt_payment_dialog.h"
#include "widgets/dialogs/front_qr_code_dialog.h"
#include "widgets/dialogs/local_mode_dialog.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/dialogs/point_redemption_dialog.h"
#include "widgets/drawer_cash_dialog.h"
#include "widgets/form_field.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/question_dialog.h"
#include "widgets/server_error_overlay.h"
#include "widgets/tap_row.h"
#include "widgets/universal_qr_code.h"
#include "widgets/wrappers/access_denied_screen.h"
#include <QBuffer>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <QDialog>
#include <QFile>
#include <QJsonObject>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The two smallest screens a shop counter has.
const QList<QSize> kSizes { QSize(1280, 720), QSize(1366, 768) };

// The path comes from the macro ORDELO_SCREENSHOT_DIR, which the build has to define as a string
// literal, since QStringLiteral takes nothing else. The folder itself is made once in
// initTestCase(), before the first picture is saved.
QString shotFolder()
{
    return QStringLiteral(ORDELO_SCREENSHOT_DIR);
}

// Lets posted layout requests and resizes run until nothing is left to do.
void settle()
{
    // One pass is not enough: laying out a page can resize a child, whose resize event posts the
    // next layout request. Five rounds are a fixed bound and not a test for an empty queue.
    // Answers from the shop and timers that are due later are not waited for here, so callers wait
    // for those with a condition of their own.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The purchase order form's new-product dialog, shown and never saved.
QCoro::Task<PurchaseOrderFormState::FormOutcome> deliverNowhere(Product, double)
{
    // The body awaits nothing, so the task is finished as soon as it is called. The default
    // outcome is all that the dialog gets back, and the form's lines stay as they are.
    co_return PurchaseOrderFormState::FormOutcome();
}

// The camera's picture for the viewer's pictures: a still frame, opened when the test says.
class StillCamera final : public MediaPlayer
{
public:
    // Hands out a new ticket for each call, 1 for the first, and reports nothing about it. The
    // stream counts as opened once the test calls answer(), so a test can hold the viewer in its
    // opening state or let it run into its time limit.
    quint64 open(const QString &) override { return ++m_tickets; }
    // There is no stream to decode, so the signal is sent straight from the call. A listener sees
    // playback begin in the same call stack, without a turn of the event loop.
    void play() override { Q_EMIT playingChanged(true); }
    // Stopping sends no signal: a listener does not hear playingChanged(false) from this player
    // and has to keep its own record of having stopped.
    void stop() override { }
    void playOrPause() override { }
    void seek(double) override { }
    // Echoes the value as it came, without clamping it to a range, the way a player confirms a new
    // volume to its controls.
    void setVolume(double volume) override { Q_EMIT volumeChanged(volume); }
    // The position stays at 0 because seek() does nothing and no clock runs, so nothing that shows
    // the position moves between two pictures.
    double position() const override { return 0; }
    QImage renderFrame(const QSize &size) override
    {
        // A QImage made from a size starts with undefined pixels. The gradient below covers the
        // whole rectangle, which is what makes the frame the same in each run. An empty size gives
        // a null image, which is returned undrawn.
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        // The gradient's end points are in pixels and follow the requested size, so the shade runs
        // from the top left to the bottom right corner at any size the viewer asks for.
        QLinearGradient shade(0, 0, size.width(), size.height());
        shade.setColorAt(0, QColor(0x37, 0x47, 0x4F));
        shade.setColorAt(1, QColor(0x90, 0xA4, 0xAE));
        painter.fillRect(frame.rect(), shade);
        painter.setPen(Qt::white);
        // The text keeps 16 px from the sides and 12 px from the top and bottom. Its time stamp is
        // fixed text and not the clock, so that two runs give the same picture.
        painter.drawText(frame.rect().adjusted(16, 12, -16, -12), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("CAM 1  2026-12-16 14:29:50"));
        return frame;
    }
    // Reports the newest ticket as opened. Tickets handed out before it get no answer, so this has
    // to come after the open() it belongs to and before the next one.
    void answer() { Q_EMIT opened(m_tickets); }

private:
    // The last ticket given out, 0 before the first open(). It only counts up, so a ticket is not
    // used twice by one player.
    quint64 m_tickets = 0;
};

} // namespace

// Takes the pictures of the program's screens, one test function per area of the program. init()
// builds a device and a demo shop for each language row; the function may replace the shop, starts
// a Program against it, signs in, opens pages and waits for their data, and hands each one to a
// shoot helper. The helpers save the picture and collect layout faults in m_faults, and
// reportFaults() ends the function. A Program is local to its function, so it is gone before
// cleanup() takes the shop and the device away.
class TestScreenshots final : public QObject
{
    Q_OBJECT

private:
    // The host's window with the application the program's start-up put into it.
    struct Program
    {
        // Runs the start-up task to its end before the constructor returns, so a Program that
        // exists has its application. Any outcome but the main application ends the whole run: a
        // QVERIFY would merely leave the constructor with app still null, and the accessors below
        // use app without a check.
        Program()
        {
            // The size is set before the start-up builds its pages, so their first layout already
            // happens at a counter's size and not at a default one.
            window.resize(kSizes.first());
            auto out = tasktest::run(AppStartup::run({}, &window));
            if (!out.done || !out.value || out.value->outcome != AppStartup::Outcome::MainApp)
                qFatal("the program did not start");
            // The start-up puts the application in as the window's central widget, so the window
            // owns it and this pointer is borrowed.
            app = qobject_cast<MyApp *>(window.centralWidget());
            window.show();
        }
        // These accessors lead through app to objects the application keeps, so the references are
        // good for as long as this Program lives. page() is asked again after each navigation,
        // since a pointer to the former page says nothing about the current one.
        core::Navigator &nav() const { return app->navigator(); }
        QWidget *page() const { return nav().currentPage(); }
        core::AppScope &scope() const { return app->scope(); }

        // Destroying the window deletes its central widget, and the application with it. Nothing
        // may therefore use app or a page after the Program has gone out of scope.
        QMainWindow window;
        MyApp *app = nullptr;
    };

    // The row's language, "th" or "en". It goes into the name of each picture, so a test function
    // sets it before its first shot; otherwise the row would overwrite the pictures of the other
    // language.
    QString m_language;
    // Faults are collected here and do not stop the function at the first one, so a single run
    // tells about all the pictures of a row. reportFaults() empties the list.
    QStringList m_faults;
    // The device of the current row, with what the program stores on it. It is made new for each
    // row, so one row's session, settings and cached lists do not reach the next.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    // The demo shop of the current row. Functions that need other data put a new server here. The
    // local mode record has to be written after that, because it holds the address of the server
    // that is then running.
    std::unique_ptr<standin::StandinServer> m_shop;

    // Saves the window at each size as <name>-<language>-<width>x<height>.png and records the
    // faults of `layer` (the whole window when null).
    void shoot(Program &program, const QString &name, QWidget *layer = nullptr)
    {
        // Nothing of the guards' or the page's own waiting is left in the picture (work queued
        // for after the first frame starts first).
        settle();
        // Both providers are asked, since a settings load that is still running can redraw a page
        // after its own data has come. When the wait runs out, the macro fails the test and
        // returns from this helper; the calling function then goes on with its next statement.
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.scope().get<AuthProvider>().isLoading() && !program.scope().get<SettingsProvider>().isLoading(),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(!anyVisible(program, u"authWrapperProgress"_s), 10000);
        // Each call takes both sizes in a row and leaves the window at 1366 x 768. A caller that
        // needs another size afterwards has to set it itself.
        for (const QSize &size : kSizes) {
            program.window.resize(size);
            // The pointer rests on the title bar's middle, where nothing lights up under it.
            QTest::mouseMove(&program.window, QPoint(size.width() / 2, 2));
            // The resize posts layout work and the pointer's move can change what is highlighted.
            // Both have to be done before the window is grabbed, or the picture shows a page
            // between two sizes.
            settle();
            // The strings are put in by one call and the two numbers by later ones. The picture
            // "login" in the Thai row at the first size is saved as login-th-1280x720.png.
            const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                     .arg(shotFolder(), name, m_language)
                                     .arg(size.width())
                                     .arg(size.height());
            // A picture that cannot be written is recorded like a layout fault, so the remaining
            // pictures are still taken and the file's name appears in the report.
            if (!program.window.grab().save(file))
                m_faults << u"cannot save "_s + file;
            const QString where = QStringLiteral("%1 at %2x%3: ").arg(name).arg(size.width()).arg(size.height());
            // A window does not go below the minimum size its layout asks for. If a page needs
            // 1300 px, resizing to 1280 x 720 leaves the window at 1300 x 720, and this comparison
            // is what notices it; the layout check alone would find everything in its place.
            if (program.window.size() != size)
                m_faults << where
                        + QStringLiteral("the window grew to %1x%2: its content does not fit")
                              .arg(program.window.width())
                              .arg(program.window.height());
            // An overlay is passed as the layer when it lies over the page on purpose. Checking
            // the whole window would then report the page's controls as covered by it.
            for (const QString &fault : layoutcheck::faults(layer ? layer : &program.window))
                m_faults << where + fault;
        }
    }

    // The search goes through all descendants, so it also finds progress widgets of pages that lie
    // hidden in the window's stack. That is why a match counts only while it is visible; with no
    // match at all the answer is false.
    static bool anyVisible(Program &program, const QString &name)
    {
        const QList<QWidget *> found = program.window.findChildren<QWidget *>(name);
        return std::any_of(found.cbegin(), found.cend(), [](const QWidget *w) { return w->isVisible(); });
    }

    // Saves a dialog at its own size and records its faults.
    void shootDialog(QDialog *dialog, const QString &name)
    {
        // open() and show() may have been called just before, so the dialog is given time to
        // appear. A dialog that stays hidden fails here and is neither saved nor closed.
        QTRY_VERIFY(dialog->isVisible());
        settle();
        dialog->grab().save(QStringLiteral("%1/%2-%3.png").arg(shotFolder(), name, m_language));
        // The dialog is checked as a window of its own, at the size it chose. The page behind it
        // is left out, so a dialog covering the page's controls is no fault.
        for (const QString &fault : layoutcheck::faults(dialog))
            m_faults << name + u": "_s + fault;
        // Closing is part of the shot, so the next picture does not have this dialog over it. With
        // WA_DeleteOnClose the dialog is deleted soon after, and the caller must not use its
        // pointer again; without it the caller still has the dialog to delete or leaves it to its
        // parent.
        dialog->close();
    }

    // The form of the demo's first product scrolled down to its packaging units, then the unit
    // dialog of its first unit.
    void shootFormUnits(Program &program, const QList<Product> &shown)
    {
        // The product is looked up by its id and not taken by position, because the list's order
        // is the page's own. The demo's product 1 is the one expected to have packaging units, and
        // the check on the section further down fails if it has none.
        const auto withUnits = std::find_if(shown.cbegin(), shown.cend(), [](const Product &p) { return p.id == 1; });
        QVERIFY(withUnits != shown.cend());
        auto *form = new ProductFormScreen(program.scope(), *withUnits);
        program.nav().push(form);
        PackagingManagementSection *section = form->packagingSection();
        // "Not loading" is also true before the first load has begun, so the count of finished
        // loads is asked as well. Without it the wait could end on an empty section.
        QTRY_VERIFY_WITH_TIMEOUT(section->loadCount() > 0 && !section->isLoading(), 30000);
        QVERIFY(!section->packagings().isEmpty());
        // Kept at the bottom, where the units are, through the window's resizes.
        QScrollBar *bar = form->findChild<QScrollArea *>()->verticalScrollBar();
        // shoot() resizes the window twice, and each new layout changes how far the page can
        // scroll. The handler moves to the new end each time. The bar is the connection's context
        // too, so the connection ends with the bar.
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
        // The signal comes only when the range changes, so the range that is already there needs
        // this one call of its own.
        bar->setValue(bar->maximum());
        shoot(program, u"product_form_units"_s);
        // Built from the section's first unit while the form is still open, since the list belongs
        // to the form. The main window is the parent, so the dialog is not tied to the page that
        // is popped below.
        auto *dialog = new PackagingFormDialog(section->packagings().constFirst(), {}, &program.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        shootDialog(dialog, u"packaging_unit_dialog"_s);
        program.nav().pop();
    }

    // The product group pages: the list, the attributes with one selected, the creation form
    // with two attribute cards, the preview of their four variants, and the edit page of a draft
    // and of a generated group.
    void shootGroupPages(Program &program)
    {
        // A named route replaces the page on top, so the stack does not grow with each area
        // visited. The screen itself lies inside the navigator's page, which is why it is looked
        // for with findChild.
        program.nav().pushReplacementNamed(u"/product-groups"_s);
        ProductGroupListScreen *list = nullptr;
        // The search is repeated on each try, since the page may be built only after the route has
        // changed. The assignment stands first so that the later conditions never run on a null
        // pointer.
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ProductGroupListScreen *>()) && list->isVisible()
                && list->list()->loadCount() > 0,
            30000);
        shoot(program, u"product_group_list"_s);

        // The provider is the one the attribute page works on, both being given the same scope.
        // The test can therefore wait for the provider's data and use the same records the page
        // shows.
        AttributeProvider &attributes = program.scope().get<AttributeProvider>();
        program.nav().pushReplacementNamed(u"/attributes"_s);
        AttributeManagementScreen *attributePage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((attributePage = program.page()->findChild<AttributeManagementScreen *>())
                && attributes.attributes().size() >= 2,
            30000);
        // Selecting an attribute starts the load of its values, which the next wait looks for by
        // the attribute's id. A picture taken before it would show the attribute without its
        // values.
        attributePage->selectAttribute(attributes.attributes().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(attributes.hasLoadedValues(attributes.attributes().at(0).id), 30000);
        shoot(program, u"attribute_management"_s);

        // The two attributes are told apart by position alone: the first is used as the colour and
        // the second as the size. This holds as long as the shop lists them in that order.
        const qint64 colour = attributes.attributes().at(0).id;
        const qint64 size = attributes.attributes().at(1).id;
        // The page above loaded the values of the first attribute only, so those of the second are
        // fetched here. getValues() further down reads what has been loaded, and both lists need
        // at least two entries.
        QVERIFY(tasktest::run(attributes.loadAttributeValues(size)).value);
        const QList<AttributeValue> colours = attributes.getValues(colour);
        const QList<AttributeValue> sizes = attributes.getValues(size);
        auto *form = new ProductGroupFormScreen(program.scope());
        program.nav().push(form);
        QTRY_VERIFY(form->isVisible());
        form->nameField()->setText(u"เสื้อโปโล"_s);
        // Card 0 gets the second attribute and card 1 the first, with two values each. That is two
        // times two, the four variants which the preview page is later expected to list.
        for (const auto &[index, attribute, values] :
            { std::tuple { 0, size, QList<AttributeValue> { sizes.at(0), sizes.at(1) } },
                std::tuple { 1, colour, QList<AttributeValue> { colours.at(0), colours.at(1) } } }) {
            // The card has to exist before an attribute can be chosen for its index, so the button
            // is clicked first in each round.
            form->addCardButton()->click();
            form->chooseAttribute(index, attribute);
            for (const AttributeValue &value : values) {
                QPushButton *chip = nullptr;
                // A value's chip is made only after its attribute was chosen, and it is found by
                // the value's id in its object name. The search is repeated until the chip is
                // there.
                QTRY_VERIFY_WITH_TIMEOUT(
                    (chip = form->findChild<QPushButton *>(u"valueChip_%1"_s.arg(value.id))), 30000);
                chip->click();
            }
        }
        shoot(program, u"product_group_form"_s);
        program.nav().pop();

        // The group is created through the provider, not by saving the form above, so the form's
        // picture leaves no record behind and the id needed for the next pages comes straight from
        // the answer.
        ProductGroupProvider &groups = program.scope().get<ProductGroupProvider>();
        const auto created = tasktest::run(groups.createProductGroup(u"เสื้อโปโล"_s, 1, u"ผ้าคอตตอน 100%"_s, 250.0));
        QVERIFY(created.value);
        // The same choice as on the form, now by id: two sizes and two colours. Both the preview
        // and the later generation get this list, so that they speak about the same variants.
        const QList<ProductGroupAttribute> chosen { { size, { sizes.at(0).id, sizes.at(1).id } },
            { colour, { colours.at(0).id, colours.at(1).id } } };
        auto *preview = new ProductGroupPreviewScreen(program.scope(), created.value->id, chosen);
        program.nav().push(preview);
        // The four rows are waited for and not only the end of loading, which makes the wait fail
        // if the combinations do not multiply as expected.
        QTRY_VERIFY_WITH_TIMEOUT(
            preview->isVisible() && !preview->isLoading() && preview->state().rows().size() == 4, 30000);
        // The last of the four rows, index 3, is switched off, so the picture has both a chosen
        // and an unchosen row.
        preview->setRowSelected(3, false);
        shoot(program, u"product_group_preview"_s);
        program.nav().pop();

        // The same group is opened twice, first here while it has no variants and again after they
        // were generated. The order matters, since the first picture cannot be taken once the
        // variants exist.
        auto *draft = new ProductGroupEditScreen(program.scope(), created.value->id);
        program.nav().push(draft);
        QTRY_VERIFY_WITH_TIMEOUT(draft->isVisible() && draft->state().group() && !draft->state().isLoading(), 30000);
        shoot(program, u"product_group_edit_draft"_s);
        program.nav().pop();
        // Takes the answer the provider still holds from the preview, so the preview page has to
        // have been shown before. The first three of the four variants are generated, which
        // matches the row switched off there.
        const QList<ProductVariantPreview> variants = groups.previewResponse()->variants.mid(0, 3);
        QVERIFY(tasktest::run(groups.generateVariants(created.value->id, chosen, variants)).value);
        // A new screen is made for the generated group, because the draft's screen was popped and
        // had loaded the group before it got its variants.
        auto *generated = new ProductGroupEditScreen(program.scope(), created.value->id);
        program.nav().push(generated);
        QTRY_VERIFY_WITH_TIMEOUT(
            generated->isVisible() && generated->state().group() && !generated->state().isLoading(), 30000);
        shoot(program, u"product_group_edit_generated"_s);
        generated->tabs()->setCurrentIndex(1);
        shoot(program, u"product_group_edit_variants"_s);
        program.nav().pop();
    }

    // A list scrolled to its end under its floating add button `fab`: no control or chip of its
    // cards stays under the button (the list keeps room below its last card), then the picture.
    void shootListEnd(Program &program, const QString &name, const QString &fab)
    {
        QWidget *page = program.page();
        // The button is found by object name on the current page. When it is missing or hidden,
        // the failure message is that name, and the list's end is not shot.
        QWidget *button = page->findChild<QWidget *>(fab);
        QVERIFY2(button && button->isVisible(), qPrintable(fab));
        for (QSize size : kSizes) {
            program.window.resize(size);
            settle();
            // The end of a scroll area is known only after the layout for this size has run, so
            // the scrolling comes after the first settle() and the second one moves the cards. All
            // scroll areas of the page are taken to their end, not just the list's.
            for (QScrollArea *area : page->findChildren<QScrollArea *>())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            settle();
            // The button's rectangle is brought into the window's coordinates, because
            // visibleRect() below is asked for the same window. Two rectangles from different
            // parents could not be compared.
            const QRect under(button->mapTo(&program.window, QPoint(0, 0)), button->size());
            for (QWidget *w : page->findChildren<QWidget *>()) {
                // A chip is a plain label and does not count as a control, but text under the
                // button would be just as unreadable. It is recognised by its "variant" property.
                const bool chip = qobject_cast<QLabel *>(w) && w->property("variant").toString() == u"chip";
                // The button itself would overlap itself, hidden widgets cannot be covered, and
                // frames and card backgrounds may run under the button. What is left are the parts
                // a user taps or reads.
                if (w == button || !w->isVisible() || !(layoutcheck::isControl(w) || chip))
                    continue;
                // The visible part is what counts. A control that is scrolled out of view has an
                // empty rectangle, which meets nothing, so the cards further up cause no fault.
                const QRect shown = layoutcheck::visibleRect(w, &program.window);
                if (shown.intersects(under))
                    m_faults << QStringLiteral("%1 at %2x%3: the add button covers %4")
                                    .arg(name)
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(layoutcheck::describe(w));
            }
        }
        shoot(program, name);
    }

    // A page pushed on the program's navigator, shot, and popped again.
    void shootPushed(Program &program, QWidget *page, const QString &name)
    {
        // The page is made by the caller and handed over with this call. It is popped at the end,
        // so the caller keeps no pointer to it; this helper suits pages that need no wait for data
        // beyond what shoot() does.
        program.nav().push(page);
        QTRY_VERIFY(page->isVisible());
        shoot(program, name);
        program.nav().pop();
    }

    void useLanguage(Program &program)
    {
        // The setting's words and the provider's codes differ: "english" and "thai" go in, "en"
        // and "th" come out. The comparison with m_language makes sure the labels have really
        // switched, since pictures in the wrong language would otherwise be saved without a word.
        auto &translations = program.scope().get<TranslationProvider>();
        translations.syncFromSettings(m_language == u"en" ? u"english"_s : u"thai"_s);
        QCOMPARE(translations.currentLanguage(), m_language);
    }

    // The login screen once its mode check is done, or null after ten seconds.
    static LoginScreen *loginOn(Program &program)
    {
        // Waits with a plain condition and not with a QTRY macro, so that a missing login screen
        // can be returned as null and the caller decides what it means. The page is checked first,
        // as the navigator may have none yet.
        LoginScreen *screen = nullptr;
        QTest::qWaitFor(
            [&] {
                screen = program.page() ? program.page()->findChild<LoginScreen *>() : nullptr;
                return screen && screen->isVisible() && !screen->isCheckingMode();
            },
            10000);
        // The wait may also end because time ran out. A screen that was found but is still
        // checking its mode is then turned down as well, since its fields may change once the
        // check is done.
        return screen && !screen->isCheckingMode() ? screen : nullptr;
    }

    // Signs in as `user` on the login screen; false when the login screen or the session did not
    // come within `waitMs`.
    static bool signIn(Program &program, const QString &user, const QString &password, int waitMs)
    {
        // loginOn() has its own limit of ten seconds, and waitMs covers only the wait for the
        // session after the click. In the worst case the call takes both times together.
        LoginScreen *login = loginOn(program);
        if (!login)
            return false;
        // The entries and the button are found by object name, so the lookup works in both
        // languages whatever the labels say.
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), user);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), password);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        // Being authenticated is not enough: the provider can still be loading what belongs to the
        // session, and a page opened in that moment would start without it.
        return QTest::qWaitFor([&auth] { return auth.isAuthenticated() && !auth.isLoading(); }, waitMs);
    }

    // The customer display's own window at the sizes of a customer-facing monitor.
    void shootDisplay(QMainWindow *window, const QString &name)
    {
        // The customer's monitor has sizes of its own, so kSizes does not apply and shoot() cannot
        // be used. The file names follow the same pattern, with 1024x768 and 1920x1080 at the end.
        for (const QSize &size : { QSize(1024, 768), QSize(1920, 1080) }) {
            window->resize(size);
            settle();
            const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                     .arg(shotFolder(), name, m_language)
                                     .arg(size.width())
                                     .arg(size.height());
            if (!window->grab().save(file))
                m_faults << u"cannot save "_s + file;
            for (const QString &fault : layoutcheck::faults(window))
                m_faults << QStringLiteral("%1 at %2x%3: ").arg(name).arg(size.width()).arg(size.height()) + fault;
        }
    }

    void reportFaults()
    {
        // The list is emptied before the check, because a failing QVERIFY2 returns at once. Were
        // it cleared afterwards, the faults of one language row would be reported again by the
        // next.
        const QStringList faults = std::exchange(m_faults, {});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The variable is read once before the first test. Without it the run ends here with a
        // clear message, and not later in each test with missing fonts and pictures.
        const QString dataDir = qEnvironmentVariable("ORDELO_DATA_DIR");
        QVERIFY2(!dataDir.isEmpty(), "ORDELO_DATA_DIR must name the build's data folder");
        // The host's data folder: the program finds its fonts, pictures and .env there.
        CustomIcons::setAssetRoot(dataDir);
        // mkpath() makes missing parent folders too and succeeds when the folder is already there,
        // so a second run writes over the pictures of the first.
        QVERIFY(QDir().mkpath(shotFolder()));
    }
    // Runs before each language row and not once per function. The device comes first, so that
    // what a test then stores on it lands in the row's own storage.
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    // Runs after each row, also after one that failed. The shop goes before the device, the
    // reverse of the order in init().
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    // The rows shared by the whole class: the other _data functions call this one, so a language
    // added here is added to each page's pictures. The row names "th" and "en" show up in the test
    // output.
    void signInPages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("th") << u"th"_s;
        QTest::newRow("en") << u"en"_s;
    }
    // Shows what is seen before a session exists: the login and sign-up pages, plain and with
    // messages, then four dialogs. No local mode record is written here, so the program is not
    // pointed at the demo shop, and nothing in this function signs in.
    void signInPages()
    {
        QFETCH(QString, language);
        m_language = language;
        Program program;
        useLanguage(program);
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        shoot(program, u"login"_s);

        // A failed check shows the messages under the entries.
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), QString());
        // A shop name with a space and capital letters next to an empty password. The wait after
        // the click looks for the password's message, which tells that the check has run.
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_shopname_field"_s), u"Bad Name"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        QTRY_VERIFY(login->findChild<QLabel *>(u"login_password_error"_s)->isVisible());
        shoot(program, u"login_errors"_s);

        QTest::mouseClick(login->findChild<QPushButton *>(u"login_register_button"_s), Qt::LeftButton);
        RegisterShopScreen *signUp = nullptr;
        // The sign-up page is itself the navigator's page, so a cast is used where pages opened by
        // a named route are searched for among the page's children.
        QTRY_VERIFY((signUp = qobject_cast<RegisterShopScreen *>(program.page())) && signUp->isVisible());
        shoot(program, u"signup"_s);
        // Pressed with no entry filled in, so the form answers with messages under its fields.
        QTest::mouseClick(signUp->findChild<QPushButton *>(u"register_send_otp_button"_s), Qt::LeftButton);
        QTRY_VERIFY(signUp->findChild<QLabel *>(u"register_shopname_field_error"_s)->isVisible());
        shoot(program, u"signup_errors"_s);

        // This and the other dialogs are children of the main window and are opened without
        // blocking, so the code goes straight on to the picture. exec() would hold the test here
        // until someone closed the dialog.
        auto *staff = new StaffVerificationDialog(&program.window);
        staff->setAttribute(Qt::WA_DeleteOnClose);
        staff->open();
        shootDialog(staff, u"dialog_staff_verification"_s);
        auto *console = new LocalModeDialog(&program.window);
        console->setAttribute(Qt::WA_DeleteOnClose);
        console->open();
        shootDialog(console, u"dialog_local_mode"_s);
        // Sample entries stand for what a device would have stored, so the picture does not depend
        // on the device and shows both a preference and a secret entry.
        QMap<QString, QJsonValue> preferences { { u"language"_s, u"thai"_s },
            { u"last_selected_menu_section"_s, u"sales_section"_s } };
        auto *cached = new CachedDataDialog(preferences, { { u"auth_token"_s, u"secret"_s } }, &program.window);
        cached->open();
        shootDialog(cached, u"dialog_cached_data"_s);
        auto *created = new ShopCreatedDialog(u"Shop created successfully"_s,
            QJsonObject { { u"shop_name"_s, u"my_coffee_shop"_s }, { u"status_name"_s, u"active"_s } }, u"0812345678"_s,
            u"owner@example.com"_s, &program.window);
        created->setAttribute(Qt::WA_DeleteOnClose);
        created->open();
        shootDialog(created, u"dialog_shop_created"_s);
        // Comes last, after all pictures of the row are saved. A fault on the first page does not
        // keep the later ones from being taken.
        reportFaults();
    }

    // The yes/no question in its faces (a delete question, a green one with a warning line, a
    // notice with one button, a long text that wraps) over the window at each size.
    void questionDialogs_data() { signInPages_data(); }
    // Each face is opened over the window at both sizes. The signed-out login page is background
    // enough, so no shop is used.
    void questionDialogs()
    {
        QFETCH(QString, language);
        m_language = language;
        Program program;
        useLanguage(program);
        QVERIFY(loginOn(program));
        // The helper fills in the usual question, and the two fields set after it turn it into the
        // green one with a warning line. The text stays with the call.
        questionkit::Question green = questionkit::confirmQuestion(u"greenQuestion"_s, u"ยืนยันการสร้างสินค้า"_s,
            u"ต้องการสร้างสินค้าจากตัวเลือกที่เลือกไว้ 12 รายการหรือไม่?"_s, u"สร้างสินค้า"_s);
        green.confirmVariant = u"success"_s;
        green.notice = u"สินค้าที่มีอยู่แล้วจะไม่ถูกสร้างซ้ำ"_s;
        // Built from an empty question and not from a helper, since this one asks nothing. The
        // empty cancel label is what leaves a single button.
        questionkit::Question notice;
        notice.objectName = u"oneButtonNotice"_s;
        notice.iconColor = QColor(AppTheme::kWarning);
        notice.title = u"ข้อมูล Serial Number ไม่ครบถ้วน"_s;
        notice.text = u"กรุณากรอก Serial Number ให้ครบถ้วนสำหรับสินค้าต่อไปนี้:\n\nโทรศัพท์ (ต้องการ 2, มี 1)"_s;
        notice.cancelLabel = QString();
        notice.confirmLabel = u"ตกลง"_s;
        notice.confirmVariant = QString();
        // A long customer name inside quotation marks, followed by an empty line and a second
        // sentence. It makes the text wrap and the dialog grow, which a short question would not
        // show.
        questionkit::Question wrapping = questionkit::confirmQuestion(u"wrappingQuestion"_s, u"ประเภทราคาไม่ตรงกัน"_s,
            u"ประเภทราคาที่เลือกไม่ตรงกับลูกค้า \"บริษัท ตัวอย่างการค้าและบริการ จำกัด (สำนักงานใหญ่)\"\n\n"
            "ต้องการยกเลิกเลือกลูกค้าและใช้ประเภทราคาใหม่หรือไม่?"_s,
            u"ยกเลิกเลือกลูกค้า"_s);
        wrapping.iconColor = QColor(AppTheme::kWarning);
        // The file name and the question are kept together, so a new face needs one more entry
        // here and nothing in the loop below.
        const QList<std::pair<QString, questionkit::Question>> faces {
            { u"dialog_question_delete"_s,
                questionkit::confirmDelete(u"deleteQuestion"_s, u"คุณต้องการลบสินค้า \"กาแฟเย็น\" หรือไม่?"_s) },
            { u"dialog_question_green"_s, green },
            { u"dialog_question_notice"_s, notice },
            { u"dialog_question_wrapping"_s, wrapping },
        };
        for (const QSize &size : kSizes) {
            program.window.resize(size);
            settle();
            for (const auto &[name, question] : faces) {
                // A new dialog for each size, because shootDialog() closes the one it has shot and
                // the place and size of a dialog are worked out when it opens.
                auto *dialog = new QuestionDialog(question, &program.window);
                dialog->open();
                // shootDialog() adds only the language to a name, so the window's size is put in
                // here. The first face at the first size becomes
                // dialog_question_delete_1280x720-th.png in the Thai row.
                shootDialog(dialog, QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
            }
        }
        reportFaults();
    }

    void shiftPages_data() { signInPages_data(); }
    // Follows a cashier through a shift: the opening form, refused and then accepted, the cash
    // drawer's movements, dialogs of the counter, and the summary. The order is fixed, as the
    // drawer and the summary need the shift that is opened here.
    void shiftPages()
    {
        QFETCH(QString, language);
        m_language = language;
        // Has to be written before the Program is made, because the start-up reads it to know
        // which shop to talk to. The demo shop's address is known by now, since init() has started
        // it.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        useLanguage(program);
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"cashier"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"cashier1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        ShiftOpenScreen *open = nullptr;
        // The right class on the page is not enough, as the screen has other bodies than the form,
        // for instance while it finds out about the shift. The button below exists for the user
        // only in the form.
        QTRY_VERIFY_WITH_TIMEOUT((open = program.page()->findChild<ShiftOpenScreen *>()) && open->isVisible()
                && open->body() == ShiftOpenScreen::Body::form,
            10000);
        // Pressed with no amount typed. The form stays and shows its message, which is the picture
        // wanted here; the same button opens the shift once the amount is in.
        QTest::mouseClick(open->openButton(), Qt::LeftButton);
        shoot(program, u"shift_open_refused"_s);
        open->amountField()->setText(u"1000"_s);
        QTest::mouseClick(open->openButton(), Qt::LeftButton);
        // The change of route is the sign that the shop accepted the shift. What follows relies on
        // it, since the drawer's slot is named after the current shift.
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/pos"_s, 10000);

        auto *drawer = DrawerCashDialog::show(program.scope(), program.page());
        drawer->outChoice()->click();
        shootDialog(drawer, u"dialog_drawer_cash"_s);
        // Held by a guarded pointer, because a successful submit makes the dialog close and delete
        // itself. The wait below ends when the pointer turns null; a refused movement would leave
        // the dialog open and the wait would run out.
        QPointer<DrawerCashDialog> moved = DrawerCashDialog::show(program.scope(), program.page());
        moved->amountField()->setText(u"250"_s);
        moved->reasonField()->setPlainText(u"เติมเงินทอน"_s);
        QTest::mouseClick(moved->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!moved, 10000);
        // A movement whose answer was lost: the form shows it locked until it is sent again.
        const QString slot = ShiftProvider::drawerCashSlot(program.scope().get<ShiftProvider>().currentShift()->id);
        QVERIFY(PendingWriteStore::begin(
            slot, QJsonObject { { u"operation"_s, u"out"_s }, { u"amount"_s, 120 }, { u"reason"_s, u"ฝากธนาคาร"_s } }));
        // Ends the write with a failure that means no answer arrived. Nobody can tell whether the
        // shop booked the movement, so the record is kept, and the next dialog has to show the
        // same values locked and not offer an empty form.
        PendingWriteStore::end(slot, std::make_exception_ptr(WriteFailure(WriteFailure::Kind::Unreachable, {})));
        QPointer<DrawerCashDialog> kept = DrawerCashDialog::show(program.scope(), program.page());
        // The locked amount field is the proof that the dialog has picked up the kept movement, so
        // the picture is taken of the right state.
        QVERIFY(!kept->amountField()->isEnabled());
        shootDialog(kept, u"dialog_drawer_cash_kept"_s);
        kept->reject();
        // Ending the slot without an error drops the kept movement. The shift's later pages then
        // start with nothing waiting to be sent.
        PendingWriteStore::end(slot);

        // The weight dialog (the scale is off on this device), a group's variant tiles, and the
        // counter standing upright with its sections collapsed.
        auto *weight = new WeightDialog(program.scope().get<WeightScaleProvider>(), u"กล้วยหอมทอง"_s, program.page());
        weight->setAttribute(Qt::WA_DeleteOnClose);
        weight->show();
        // The scale is off on this device, so the dialog can only end up at its error text.
        // Waiting for that view keeps the picture from showing the dialog while it is still
        // trying.
        QTRY_VERIFY_WITH_TIMEOUT(weight->panelView() == weight->errorLabel(), 10000);
        shootDialog(weight, u"dialog_weight"_s);
        // The counter lies under the shift pages in the window's stack of pages.
        POSScreen *counter = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((counter = program.window.findChild<POSScreen *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<ProductProvider>().products().isEmpty(), 10000);
        // Works on copies of the first five products, or fewer if the catalogue has fewer. Giving
        // the copies a group makes them pass as variants without changing the provider's own list.
        QList<Product> variants = program.scope().get<ProductProvider>().products().mid(0, 5);
        for (Product &variant : variants)
            variant.productGroupId = 1;
        // The group exists in this function only. Its id has to be the same as the one given to
        // the copied products above.
        ProductGroup group;
        group.id = 1;
        group.name = u"เสื้อยืด"_s;
        auto *tiles = new ProductGroupVariantDialog(group, variants, {}, *counter->gridModel(), program.page());
        tiles->setAttribute(Qt::WA_DeleteOnClose);
        tiles->show();
        shootDialog(tiles, u"dialog_variant_tiles"_s);
        // The second counter size turned on its side. shoot() knows only the sizes in kSizes, so
        // this picture is taken and checked by hand, with a file name that has no size in it.
        program.window.resize(768, 1366);
        settle();
        // The counter decides from its own size whether it stands upright, and that happens during
        // the layout. Grabbing earlier could give the wide arrangement squeezed into a narrow
        // window.
        QTRY_VERIFY(counter->body()->isPortrait());
        program.window.grab().save(QStringLiteral("%1/pos_portrait-%2.png").arg(shotFolder(), m_language));
        for (const QString &fault : layoutcheck::faults(&program.window))
            m_faults << u"pos portrait: "_s + fault;
        // Puts the window back to a normal counter size, so the summary opened next is not laid
        // out for the upright one.
        program.window.resize(kSizes.first());

        ShiftSummaryScreen *summary = ShiftSummaryScreen::openForCurrentShift(program.scope(), program.page());
        QVERIFY(summary);
        // The end of loading alone is not taken as success: the drawer's report must be there,
        // since the counted amount typed below is set against it.
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isLoading() && summary->reports().drawerReport, 10000);
        summary->countedField()->lineEdit()->setText(u"1240"_s);
        shoot(program, u"shift_summary"_s);
        // The content widget is as tall as its cards, while the window shows only the part above
        // the fold. Grabbing the widget itself puts all the cards into one picture.
        summary->content()->grab().save(QStringLiteral("%1/shift_summary_cards-%2.png").arg(shotFolder(), m_language));
        for (const QString &fault : layoutcheck::faults(summary->content()))
            m_faults << u"shift summary cards: "_s + fault;
        reportFaults();
    }

    void backOffice_data() { signInPages_data(); }
    // Goes through the settings, user, payment and printer pages, then the selling screen and the
    // checkout, in one session of the administrator. Later steps build on earlier ones: a user
    // taken from the list is used by the forms, and the cart filled for the selling screen is put
    // on hold and cleared before the checkout gets its own.
    void backOffice()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        // The language is saved as a setting here and not just switched as useLanguage() does.
        // These pages load and save settings themselves, and a load then brings the row's language
        // again.
        const auto saved = tasktest::run(program.scope().get<SettingsProvider>().updateSetting(
            u"language"_s, language == u"en" ? u"english"_s : u"thai"_s));
        // The result has three cases: true for saved, false for refused, and no value when the
        // task gave none. Comparing with an optional that holds true lets only the first one pass.
        QCOMPARE(saved.value, std::optional<bool>(true));
        QTRY_COMPARE(program.scope().get<TranslationProvider>().currentLanguage(), language);
        ShiftOpenScreen *shiftOpen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shiftOpen = program.page()->findChild<ShiftOpenScreen *>()) && shiftOpen->isVisible()
                && shiftOpen->body() == ShiftOpenScreen::Body::form,
            10000);
        shoot(program, u"shift_open"_s);

        program.nav().pushNamed(u"/settings"_s);
        SettingsScreen *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = program.page()->findChild<SettingsScreen *>()) && settings->isVisible()
                && settings->body() == SettingsScreen::Body::Column,
            10000);
        // The first frame can start more work, and that can take the page away from its column of
        // cards again. The body is therefore checked a second time after the queued work has run.
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(settings->body() == SettingsScreen::Body::Column, 10000);
        shoot(program, u"settings"_s);
        // The whole column of cards, as one tall picture.
        auto *column = settings->findChild<QScrollArea *>(u"settingsColumn"_s);
        QVERIFY(column);
        column->widget()->grab().save(QStringLiteral("%1/settings_cards-%2.png").arg(shotFolder(), m_language));
        // Checked on the column's own widget as well, so the cards below the fold are looked at in
        // the size they have there, without the window cutting them off.
        for (const QString &fault : layoutcheck::faults(column->widget()))
            m_faults << u"settings cards: "_s + fault;

        program.nav().pushReplacementNamed(u"/service-settings"_s);
        ServiceSettingsScreen *service = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((service = program.page()->findChild<ServiceSettingsScreen *>())
                && service->isVisible() && !service->isLoading(),
            10000);
        shoot(program, u"service_settings"_s);

        program.nav().pushReplacementNamed(u"/weight-scale-config"_s);
        WeightScaleConfigScreen *scaleSettings = nullptr;
        // The page must have reached the second view of its stack and have at least one port to
        // offer. With an empty list of ports the port box would have nothing to show in the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT((scaleSettings = program.page()->findChild<WeightScaleConfigScreen *>())
                && scaleSettings->isVisible() && scaleSettings->body()->currentIndex() == 1
                && !scaleSettings->ports().isEmpty(),
            10000);
        shoot(program, u"weight_scale_settings"_s);

        program.nav().pushReplacementNamed(u"/api-params"_s);
        // This page is found by object name, not by class. The first half of the condition guards
        // the second, which looks the widget up once more to ask whether it is visible.
        QTRY_VERIFY(program.page()->findChild<QWidget *>(u"apiParameterInfoScreen"_s)
            && program.page()->findChild<QWidget *>(u"apiParameterInfoScreen"_s)->isVisible());
        shoot(program, u"api_parameters"_s);

        program.nav().pushReplacementNamed(u"/users"_s);
        UserListScreen *users = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((users = program.page()->findChild<UserListScreen *>()) && users->isVisible()
                && !users->isLoading() && !users->users().isEmpty(),
            10000);
        shoot(program, u"users"_s);
        // A copy, because the list is replaced by other pages before the user is needed for the
        // edit, detail and password forms.
        const User someone = users->users().constFirst();

        auto *drawer = users->findChild<AppDrawer *>();
        QVERIFY(drawer);
        drawer->openDrawer();
        QWidget *panel = drawer->findChild<QWidget *>(u"Drawer"_s);
        // The drawer slides in from the side. Its panel standing at the left edge means the
        // movement is over; an earlier picture would catch it half way.
        QTRY_COMPARE(panel->pos(), QPoint(0, 0));
        // The drawer is checked as a layer of its own, since it covers part of the user list on
        // purpose.
        shoot(program, u"menu_drawer"_s, drawer);
        drawer->closeDrawer();

        // The overlay can delete itself when it is closed, so it is held by a guarded pointer. It
        // is also the layer to check, for the page lies completely beneath it.
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(users);
        QVERIFY(menu);
        shoot(program, u"menu_full_screen"_s, menu);
        menu->closeMenu();

        auto *api = ApiConfigDialog::show(users);
        shootDialog(api, u"dialog_api_config"_s);

        program.nav().pushReplacementNamed(u"/payment-methods"_s);
        PaymentMethodListScreen *methods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((methods = program.page()->findChild<PaymentMethodListScreen *>())
                && methods->isVisible() && !methods->isLoading() && !methods->methods().isEmpty(),
            10000);
        shoot(program, u"payment_methods"_s);
        // The same form serves both cases: without a record it opens empty to create one, with a
        // record it opens filled to change it. The pairs of pictures in this class follow this
        // pattern.
        shootPushed(program, new PaymentMethodFormScreen(program.scope(), std::nullopt), u"payment_method_form"_s);
        shootPushed(program, new PaymentMethodFormScreen(program.scope(), methods->methods().constFirst()),
            u"payment_method_edit"_s);
        program.nav().pushReplacementNamed(u"/payment-integration-settings"_s);
        PaymentIntegrationSettingsScreen *integration = nullptr;
        // isLoaded() is asked because the modes below are switched on the page's own box; a load
        // that finished later could set the box back to the stored mode.
        QTRY_VERIFY_WITH_TIMEOUT((integration = program.page()->findChild<PaymentIntegrationSettingsScreen *>())
                && integration->isVisible() && integration->isLoaded(),
            10000);
        shoot(program, u"payment_integration_promptpay"_s);
        for (const QString &mode : { u"maemanee"_s, u"beam"_s }) {
            const int index = integration->modeBox()->findData(mode);
            integration->modeBox()->setCurrentIndex(index);
            // Setting the index from code changes the box, but QComboBox sends activated() only
            // for a user's choice. The signal is sent by hand so that the page reacts as if the
            // mode had been picked.
            Q_EMIT integration->modeBox()->activated(index);
            shoot(program, u"payment_integration_"_s + mode);
        }
        // The QR view in its states, each on a page of its own.
        for (const auto &[mode, id, name] :
            { std::tuple { u"promptpay"_s, std::optional<QString>(u"0812345678"_s), u"qr_view_promptpay"_s },
                std::tuple { u"promptpay"_s, std::optional<QString>(), u"qr_view_promptpay_no_id"_s },
                std::tuple { u"beam"_s, std::optional<QString>(), u"qr_view_loading"_s },
                std::tuple { u"kshop"_s, std::optional<QString>(), u"qr_view_not_configured"_s },
                std::tuple { u"cash"_s, std::optional<QString>(), u"qr_view_unsupported"_s } }) {
            // A bare page that serves as a frame for the QR view, centred by its layout. The view
            // is a child of the page, so it goes when the page does.
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            layout->addWidget(new UniversalQRCode(mode, id, 1234.5, &program.scope().get<SettingsProvider>(),
                                  &program.scope().get<BeamQRProvider>(), page),
                0, Qt::AlignCenter);
            shootPushed(program, page, name);
        }
        program.nav().pushReplacementNamed(u"/users"_s);
        // The page was left for the payment settings, so the user list is opened again. The
        // variable gets the new screen, as the former one was replaced.
        QTRY_VERIFY_WITH_TIMEOUT((users = program.page()->findChild<UserListScreen *>()) && users->isVisible(), 10000);
        // The user form loads its terminal choices as it opens: shoot it once they are there.
        for (const auto &[user, name] : { std::pair { std::optional<User>(), u"user_form"_s },
                 std::pair { std::optional<User>(someone), u"user_form_edit"_s } }) {
            auto *form = new UserFormScreen(program.scope(), user);
            program.nav().push(form);
            // The form is pushed by hand and not through shootPushed(), because its terminal
            // choices arrive after it is shown. The limit is longer than for the simple pages.
            QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->isLoadingTerminals(), 30000);
            shoot(program, name);
            program.nav().pop();
        }
        shootPushed(program, new UserDetailScreen(program.scope(), someone), u"user_detail"_s);
        shootPushed(program, new ChangePasswordScreen(program.scope(), someone), u"change_password"_s);
        shootPushed(program, new DatabaseManagementScreen(program.scope()), u"database_management"_s);
        // The ownership result is put together here, so no second cashier has to be signed in. The
        // shift began 5400 seconds ago, an hour and a half, which gives the page a plausible time
        // to show.
        shootPushed(program,
            new TerminalBlockedScreen(program.scope(),
                ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"cashier"_s, u"POS-01"_s,
                    QDateTime::currentDateTime().addSecs(-5400))),
            u"terminal_blocked"_s);
        shootPushed(program, new AccessDeniedScreen(u"Users"_s, { u"admin"_s }, u"cashier"_s), u"access_denied"_s);
        // The print settings page, tab by tab, and the A4 document settings.
        program.nav().pushReplacementNamed(u"/print-settings"_s);
        PrintSettingsScreen *print = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (print = program.page()->findChild<PrintSettingsScreen *>()) && print->isVisible(), 10000);
        shoot(program, u"print_settings_printer"_s);
        // A click and not just a set state, so the page runs what a user's choice runs and brings
        // up the fields for this mode.
        print->findChild<QRadioButton *>(u"modeWindowsRadio"_s)->click();
        shoot(program, u"print_settings_system_printer"_s);
        print->showTab(PrintSettingsScreen::Content);
        shoot(program, u"print_settings_content"_s);
        print->showTab(PrintSettingsScreen::Advanced);
        shoot(program, u"print_settings_advanced"_s);
        program.nav().pushReplacementNamed(u"/label-printer-settings"_s);
        LabelPrinterSettingsScreen *labelSettings = nullptr;
        // Three things have to come together: the page is visible, the printer's settings have
        // arrived, and the stack has moved on to the form. Any one of them alone can be true too
        // early.
        QTRY_VERIFY_WITH_TIMEOUT((labelSettings = program.page()->findChild<LabelPrinterSettingsScreen *>())
                && labelSettings->isVisible() && labelSettings->fields().printer.has_value()
                && labelSettings->body()->currentIndex() == 1,
            10000);
        shoot(program, u"label_printer_settings"_s);
        auto *labelForm = labelSettings->findChild<QScrollArea *>(u"labelSettingsForm"_s);
        QVERIFY(labelForm);
        // The form is longer than the window, so it is also saved and checked at its full height,
        // in addition to the two pictures at the counter's sizes.
        labelForm->widget()->grab().save(
            QStringLiteral("%1/label_printer_settings_form-%2.png").arg(shotFolder(), m_language));
        for (const QString &fault : layoutcheck::faults(labelForm->widget()))
            m_faults << u"label printer settings: "_s + fault;
        program.nav().pushReplacementNamed(u"/a4-receipt-settings"_s);
        A4ReceiptSettingsScreen *a4 = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (a4 = program.page()->findChild<A4ReceiptSettingsScreen *>()) && a4->isVisible() && !a4->isLoading(),
            10000);
        shoot(program, u"a4_receipt_settings"_s);
        shootDialog(a4->showColorPicker(), u"dialog_a4_colour"_s);
        // The selling screen: an empty cart, thirty lines, the line editor and the search dialog.
        auto *pos = new POSScreen(program.scope());
        program.nav().push(pos);
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(pos->isVisible() && !catalogue.products().isEmpty() && !catalogue.isLoading(), 15000);
        // The filters are kept by the provider, which other pages share. Clearing them makes the
        // grid start from the full catalogue whatever was set before.
        catalogue.clearAllFilters();
        QTRY_VERIFY_WITH_TIMEOUT(pos->gridModel()->rowCount() > 0, 15000);
        shoot(program, u"selling_empty_cart"_s);
        // Products only: a group's tile opens its variant dialog, and the group cache may have
        // come in by now.
        QList<int> productRows;
        for (int row = 0; row < pos->gridModel()->rowCount(); ++row) {
            // Tapping a group's tile would open a dialog in the middle of the thirty taps, so the
            // rows of plain products are picked out first.
            if (!pos->gridModel()->isGroupAt(row))
                productRows << row;
        }
        QVERIFY(!productRows.isEmpty());
        // Goes round the product rows until thirty taps are made. With twelve rows, tap 12 is on
        // the first row again, since 12 % 12 is 0, and tap 29 is on the sixth.
        for (int tap = 0; tap < 30; ++tap)
            pos->productGrid()->tapRow(productRows.at(tap % productRows.size()));
        // The cart's totals come from a calculation that starts a little after the last change.
        // Asking for a result as well keeps the wait from ending in the gap before it has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<CartProvider>().isCalculating()
                && program.scope().get<CartProvider>().lastCalculation().has_value(),
            15000);
        shoot(program, u"selling_cart"_s);
        pos->cartPanel()->openEditor(pos->cartPanel()->cards().first());
        CartLineEditor *editor = nullptr;
        // The editor is made as a child of the selling page, so it is searched there. The first
        // card is opened, any card would do for the picture.
        QTRY_VERIFY((editor = pos->findChild<CartLineEditor *>()) != nullptr);
        shootDialog(editor, u"dialog_cart_line_editor"_s);
        pos->openProductSearch();
        ProductSearchDialog *search = nullptr;
        QTRY_VERIFY((search = pos->findChild<ProductSearchDialog *>()) != nullptr);
        shootDialog(search, u"dialog_product_search"_s);
        // The tool column's dialogs and pages.
        shootDialog(DiscountDialog::show(program.scope().get<CartProvider>(), pos), u"dialog_discount"_s);
        shootDialog(OpenDrawerDialog::show(program.scope(), pos), u"dialog_open_drawer"_s);
        // A worker made up on the spot. The dialog gets its list from the caller, so no worker has
        // to exist in the shop.
        Worker worker;
        worker.name = u"สมชาย ใจดี"_s;
        worker.phone = u"0810000001"_s;
        auto *workers = new WorkerSelectionDialog({ worker }, {}, pos);
        workers->open();
        shootDialog(workers, u"dialog_worker_selection"_s);
        // Two numbers are wanted and one is given, so the picture shows the dialog with an entry
        // still missing.
        auto *serials = new SerialNumberInputDialog(u"โทรศัพท์"_s, 2, { u"SN-2024-001"_s }, pos);
        serials->open();
        shootDialog(serials, u"dialog_serial_numbers"_s);
        StockViewDialog *stock = StockViewDialog::show(program.scope(), pos);
        // The dialog first needs a location, then the stock of that location. The list's count is
        // asked last, because the provider is also idle before the second request has started.
        QTRY_VERIFY_WITH_TIMEOUT(stock->selectedLocationId() && !program.scope().get<StockReportProvider>().isLoading()
                && stock->productList()->count() > 0,
            15000);
        shootDialog(stock, u"dialog_stock_view"_s);
        // Written out as the shop would answer it. The figures agree with each other: three in
        // front and one at the back make the total of four.
        auto *levels = new ProductStockLevelsDialog(
            QJsonObject { { u"product_name"_s, u"น้ำดื่ม"_s }, { u"total_stock"_s, 4 }, { u"cost"_s, 12.5 },
                { u"price"_s, 20 }, { u"stock_status"_s, u"normal"_s },
                { u"stock_levels"_s,
                    QJsonArray { QJsonObject { { u"location_name"_s, u"หน้าร้าน"_s }, { u"quantity"_s, 3 } },
                        QJsonObject { { u"location_name"_s, u"หลังร้าน"_s }, { u"quantity"_s, 1 } } } } },
            pos);
        levels->open();
        shootDialog(levels, u"dialog_product_stock_levels"_s);
        // Putting the cart on hold gives the page of held bills something to show. It has to
        // happen while the lines from the taps above are still in the cart.
        QVERIFY(tasktest::run(program.scope().get<CartProvider>().holdCurrentBill()).done);
        shootPushed(program, new HeldBillsScreen(program.scope()), u"held_bills"_s);
        // Leaves an empty cart for the checkout, whose amounts below are worked out from one known
        // line.
        tasktest::run(program.scope().get<CartProvider>().clearCart());
        program.nav().pop();
        // The checkout for a cart filled through the cart's own API: one method, then a split.
        CartProvider &cart = program.scope().get<CartProvider>();
        // Pay later is one of the shop's methods.
        QSqlQuery debtMethod(m_shop->database());
        // Written straight into the shop's database. The WHERE NOT EXISTS part adds the method
        // only if none has this name, so a shop that already offers it does not get a second one.
        QVERIFY(debtMethod.exec(u"INSERT INTO payment_methods (name, code, is_system, display_order, created_at,"
                                " updated_at) SELECT 'ติดหนี้', 'debt', 0, 9, '2026-01-01', '2026-01-01' WHERE NOT EXISTS"
                                " (SELECT 1 FROM payment_methods WHERE name = 'ติดหนี้')"_s));
        // The device keeps its own copy of the payment methods. It is dropped so that the load
        // below has to ask the shop and sees the new method.
        StorageService::clearList(StorageService::Family::PaymentMethods);
        QVERIFY(tasktest::run(cart.loadPaymentMethods()).done);
        // One piece at 120, which makes the whole bill 120. The amounts typed in the next steps
        // count on this figure.
        cart.addItem(1, u"น้ำดื่ม"_s, false, 120);
        QVERIFY(tasktest::run(cart.recalculateCartImmediate(false)).done);
        auto *checkout = new CheckoutScreen(program.scope());
        program.nav().push(checkout);
        QTRY_VERIFY(checkout->isVisible() && checkout->state().selectedMethod());
        shoot(program, u"checkout"_s);
        // Pays 50 of the 120, so 70 are left. The second picture shows the checkout in the middle
        // of a split payment.
        QVERIFY(checkout->state().editAmount(u"50"_s));
        QVERIFY(tasktest::run(checkout->state().addPayment()).done);
        shoot(program, u"checkout_split"_s);
        // Pay later for more than is left: the amount is cut to the rest, and no change shows.
        for (const PaymentMethod &method : cart.paymentMethods()) {
            // The method is found by what its name means to the checkout, not by its id or place.
            // If several matched, the last one would stay selected; the check after the loop makes
            // sure one was found.
            if (CheckoutState::isDebtMethod(method.name))
                checkout->state().selectMethod(method);
        }
        QVERIFY(CheckoutState::isDebtMethod(checkout->state().selectedMethod()->name));
        QVERIFY(checkout->state().editAmount(u"500"_s));
        // 500 was typed, but paying later cannot give change, so the amount is cut to what is
        // still open: 120 less the 50 already paid.
        QCOMPARE(checkout->state().amountText(), u"70.00"_s);
        shoot(program, u"checkout_pay_later_capped"_s);
        // Paying later: the chosen customer's box with the phone, the credit limit and the debt.
        Customer debtor;
        // The customer is filled in by hand with the three things the dialog's box shows: a phone
        // number, a limit and a balance. Nothing is asked from the shop for this picture.
        debtor.id = 1;
        debtor.name = u"สมชาย ใจดี"_s;
        debtor.phone = u"0812345678"_s;
        debtor.maxDebt = 50000;
        debtor.creditBalance = -1250.5;
        auto *payLater = new DebtPaymentDialog(70, debtor, &program.window);
        payLater->setAttribute(Qt::WA_DeleteOnClose);
        payLater->open();
        shootDialog(payLater, u"dialog_pay_later"_s);
        // Waiting for a QR payment: the rest by PromptPay, its QR turned to the customer.
        for (const PaymentMethod &method : cart.paymentMethods()) {
            if (CheckoutState::isPromptPayMethod(method.name))
                checkout->state().selectMethod(method);
        }
        QVERIFY(checkout->state().editAmount(u"70"_s));
        QVERIFY(tasktest::run(checkout->state().addPayment()).done);
        // Two payments are in the cart now, 50 and 70, which together cover the 120. The check
        // shows that the capped pay-later amount was never added as a payment.
        QCOMPARE(cart.payments().size(), 2);
        shoot(program, u"checkout_qr_waiting"_s);
        // The QR a phone scans, of the shop's own PromptPay id, over the window at each size: the
        // card fits without a scroll bar and the code keeps a side a phone reads.
        const auto promptPay = tasktest::run(program.scope().get<SettingsProvider>().updateSetting(
            u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"0812345678\"}"_s));
        // Without the shop's own id there would be no code to scan, so the setting must have been
        // taken before the dialog is opened.
        QCOMPARE(promptPay.value, std::optional<bool>(true));
        for (const QSize &size : kSizes) {
            program.window.resize(size);
            settle();
            // Opened anew for each window size, because the dialog fits itself to the window it
            // appears over. Resizing the window under an open dialog would test something else.
            FrontQRCodeDialog *front = FrontQRCodeDialog::open(checkout, program.scope(), 70);
            QTRY_VERIFY(front->isVisible());
            settle();
            // The code is square, so the shorter side of its view limits how large it can be
            // drawn. A view of 400 x 240 gives a code of at most 240 px and is reported.
            const int side = std::min(front->qrView()->width(), front->qrView()->height());
            if (side < 250)
                m_faults << QStringLiteral("dialog_front_qr at %1x%2: the QR is %3 px, too small to scan")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(side);
            // The name holds the language and the size already, so the file is written here.
            // shootDialog() would add the language a second time and would not measure the code.
            const QString name
                = QStringLiteral("dialog_front_qr-%1-%2x%3").arg(m_language).arg(size.width()).arg(size.height());
            front->grab().save(QStringLiteral("%1/%2.png").arg(shotFolder(), name));
            for (const QString &fault : layoutcheck::faults(front))
                m_faults << name + u": "_s + fault;
            front->close();
        }
        Customer member;
        member.id = 1;
        member.name = u"สมชาย ใจดี"_s;
        member.totalPoints = 120;
        // The member has to be on the cart before the dialog opens, since the points offered are
        // those of the cart's customer. The customer is given with 120 points.
        QVERIFY(tasktest::run(cart.selectCustomer(member)).done);
        shootDialog(PointRedemptionDialog::open(checkout, program.scope()), u"dialog_point_redemption"_s);
        program.nav().pop();
        QVERIFY(tasktest::run(cart.clearCart()).done);
        // The error layer of an unreachable server over the page.
        core::globalEventBus().fire(ConnectionErrorEvent { u"ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้"_s });
        // The event goes over the bus to whoever shows the error, so the overlay appears some
        // turns later and is waited for. The first half of the condition guards against there
        // being none yet.
        QTRY_VERIFY(program.app->errorOverlay() && program.app->errorOverlay()->isVisible());
        shoot(program, u"connection_error"_s, program.app->errorOverlay());
        program.scope().get<ConnectionErrorProvider>().clearError();
        // The overlay is taken away when the error is cleared. Waiting for that leaves the program
        // without an error state at the end of the function.
        QTRY_VERIFY(!program.app->errorOverlay());

        reportFaults();
    }

    // The sales history: the list, one sale with a discount and two payments, its refund with one
    // line chosen, and the receipt preview.
    void salesPages_data() { signInPages_data(); }
    // One sale is booked directly with the shop and then followed through its pages: the list, the
    // detail, a refund and the receipt. The sale's id comes from the answer, so the pages show
    // this very sale.
    void salesPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        useLanguage(program);
        SaleRequest request;
        CartItem first;
        // The figures have to agree, as the shop books them: two at 60 and one at 35 make 155,
        // less the discount of 5 leaves 150. The customer hands over 200 and gets 50 back.
        first.productId = 1;
        first.quantity = 2;
        first.price = 60;
        CartItem second;
        second.productId = 2;
        second.quantity = 1;
        second.price = 35;
        request.items = { first, second };
        Discount discount;
        discount.amount = 5;
        discount.description = u"ส่วนลดสมาชิก"_s;
        request.hasDiscount = true;
        request.discountList = QList<Discount> { discount };
        request.total = 150;
        request.receivedAmount = 200;
        request.changeAmount = 50;
        Payment cash;
        // The two payments of 100 and 50 add up to the total of 150. With two of them the detail
        // page has a split payment to list.
        cash.methodId = 1;
        cash.amount = 100;
        Payment transfer;
        transfer.methodId = 2;
        transfer.amount = 50;
        request.payments = { cash, transfer };
        const auto sale = tasktest::run(SaleService().createSale(request));
        // The failure's text is printed when the sale is refused, and the id is checked too, as
        // the detail page cannot be opened without it.
        QVERIFY2(sale.value && sale.value->id, qPrintable(sale.failureText()));

        program.nav().pushNamed(u"/sales"_s);
        SalesListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            program.page() && (list = program.page()->findChild<SalesListScreen *>()) != nullptr, 10000);
        // The shop of this row is new, so the sale booked above is the single row expected. A
        // different count means the list shows something else.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->model()->rowCount() == 1, 15000);
        // The filters are folded away at first. Opening them puts their fields into the picture
        // and under the layout check.
        list->filterToggle()->click();
        shoot(program, u"sales_list"_s);

        auto *detail = new SaleDetailScreen(program.scope(), *sale.value->id);
        program.nav().push(detail);
        // The refund page below is built from the loaded sale, so the wait asks for the sale
        // itself and not only for the end of loading.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading() && detail->sale(), 15000);
        shoot(program, u"sale_detail"_s);

        // Pushed on top of the detail, which stays beneath it in the stack. The sale is read from
        // the detail's state, so that page must still be there at this point.
        auto *refund = new RefundScreen(program.scope(), *detail->sale());
        program.nav().push(refund);
        refund->state().setQuantity(0, 1); // the first line
        // The amounts of a refund are worked out by a task. It is run to its end after the
        // quantity was set, one of the two pieces sold, so the picture shows the refund's sum.
        QVERIFY(tasktest::run(refund->state().calculate()).value);
        shoot(program, u"refund"_s);

        shootPushed(program, new ReceiptPreviewScreen(program.scope()), u"receipt_preview"_s);
        reportFaults();
    }

    // The catalogue pages over a shop of 100,000 products.
    void quotationPages_data() { signInPages_data(); }
    // Makes one quotation through the service, shows it in the list and on its own page, and ends
    // with the dialog that creates one from the cart.
    void quotationPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"cashier"_s, u"cashier1234"_s, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        useLanguage(program);
        // A line sold by the piece: three at 10, with the packaging fields left at zero or empty.
        // The field names are those of the shop's own format.
        const QJsonObject line { { u"product_id"_s, 1 }, { u"product_name"_s, u"น้ำดื่ม 600 มล."_s }, { u"quantity"_s, 3 },
            { u"price"_s, 10 }, { u"packaging_id"_s, 0 }, { u"packaging_name"_s, u""_s }, { u"price_per_package"_s, 0 },
            { u"quantity_per_package"_s, 0 } };
        const auto created = tasktest::run(QuotationService().createQuotation(2, false, { line }, u"ส่งภายในวันศุกร์"_s,
            std::nullopt, QDateTime::currentDateTime().addDays(7), std::nullopt));
        QVERIFY2(created.value, qPrintable(created.failureText()));

        program.nav().pushReplacementNamed(u"/quotations"_s);
        QuotationListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<QuotationListScreen *>()) && list->isVisible()
                && list->loadCount() > 0 && !list->isLoading(),
            15000);
        // Exactly the one quotation made above. More would mean the row did not start with a new
        // shop.
        QCOMPARE(list->quotations().size(), 1);
        shoot(program, u"quotations"_s);

        auto *detail = new QuotationDetailScreen(program.scope(), *created.value->id);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->quotation(), 15000);
        shoot(program, u"quotation_detail"_s);
        program.nav().pop();

        program.scope().get<CartProvider>().addItem(1, u"น้ำดื่ม 600 มล."_s, true, 10);
        // The task ends when the dialog is closed, so running it to its end here would wait for
        // itself. It is started detached, and the dialog is then picked up from the window's
        // children.
        core::runDetached(CreateQuotationDialog::open(program.scope(), &program.window), u"screenshots"_s);
        CreateQuotationDialog *dialog = nullptr;
        // The dialog loads the customers after it has opened. The picture waits for them, so that
        // the choice of customer is not shown as loading.
        QTRY_VERIFY((dialog = program.window.findChild<CreateQuotationDialog *>()) && !dialog->isLoadingCustomers());
        shootDialog(dialog, u"create_quotation"_s);
        reportFaults();
    }

    void productPages_data() { signInPages_data(); }
    // Runs the catalogue's pages against a very large shop, so that lists and page numbers are
    // seen with six-figure counts. The forms, the label dialogs, the categories, the product
    // groups and the import follow in the same session.
    void productPages()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions options;
        // These come on top of the demo's own products, which is why the total is later expected
        // to be above and not equal to this number.
        options.extraProducts = 100000;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        // The limits are thirty seconds here and not fifteen, as the shop has far more records to
        // answer from.
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/products"_s);
        ProductListScreen *products = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((products = program.page()->findChild<ProductListScreen *>()) && products->isVisible()
                && products->loadCount() > 0 && !products->isLoading(),
            30000);
        QVERIFY(products->totalRecords() > 100000);
        shoot(program, u"products"_s);
        products->tabs()->setCurrentIndex(1);
        auto *groupTab = products->findChild<ProductGroupListTab *>();
        // The second tab loads its own list, counted apart from the products. Its first load has
        // to be over before the picture is taken.
        QTRY_VERIFY_WITH_TIMEOUT(groupTab && groupTab->loadCount() > 0, 30000);
        shoot(program, u"product_groups_tab"_s);
        products->tabs()->setCurrentIndex(0);
        // Taken as a copy before the tabs and other pages follow. The edit form and both label
        // dialogs use it.
        const Product first = products->products().constFirst();
        shootPushed(program, new ProductFormScreen(program.scope(), std::nullopt), u"product_form"_s);
        shootPushed(program, new ProductFormScreen(program.scope(), first), u"product_form_edit"_s);
        shootFormUnits(program, products->products());
        // The function opens the dialog and gives nothing back, so the dialog is found as a child
        // of the page that was passed to it.
        showPrintBarcodeDialog(program.page(), program.scope().get<LabelPrinterProvider>(), first);
        PrintBarcodeDialog *labels = nullptr;
        QTRY_VERIFY((labels = program.page()->findChild<PrintBarcodeDialog *>()) && !labels->isLoading());
        shootDialog(labels, u"dialog_print_barcode"_s);
        // A pack that is not in the shop. The dialog takes its name, price and barcode from what
        // it is handed, so the values are visible in the picture as they stand here.
        ProductPackaging pack;
        pack.name = u"แพ็ค 6 ขวด"_s;
        pack.quantityPerPackage = 6;
        pack.pricePerPackage = 150;
        pack.barcode = u"8850123456787"_s;
        showPrintPackagingBarcodeDialog(program.page(), program.scope().get<LabelPrinterProvider>(), first, pack);
        PrintPackagingBarcodeDialog *packLabels = nullptr;
        QTRY_VERIFY(
            (packLabels = program.page()->findChild<PrintPackagingBarcodeDialog *>()) && !packLabels->isLoading());
        shootDialog(packLabels, u"dialog_print_packaging_barcode"_s);

        program.nav().pushReplacementNamed(u"/categories"_s);
        CategoryListScreen *categories = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((categories = program.page()->findChild<CategoryListScreen *>())
                && categories->isVisible() && categories->loadCount() > 0 && !categories->isLoading(),
            30000);
        shoot(program, u"categories"_s);
        shootPushed(program, new CategoryFormScreen(program.scope(), std::nullopt), u"category_form"_s);
        shootPushed(program, new CategoryFormScreen(program.scope(), categories->categories().constFirst()),
            u"category_edit"_s);
        // Done in the same session, since the group pages need the shop's attributes and a
        // signed-in administrator and nothing else from this function.
        shootGroupPages(program);
        program.nav().pushReplacementNamed(u"/product-import"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProductImportScreen *>()
                && program.page()->findChild<ProductImportScreen *>()->isVisible(),
            30000);
        shoot(program, u"product_import"_s);
        program.nav().pushReplacementNamed(u"/product-detail"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProductDetailScreen *>()
                && program.page()->findChild<ProductDetailScreen *>()->isVisible(),
            30000);
        shoot(program, u"product_detail"_s);
        reportFaults();
    }

    void customerDisplay_data() { signInPages_data(); }
    // Photographs the second window that faces the customer in its three states: the idle picture,
    // the running cart and a QR code. The window is driven through the cart, the way the selling
    // screen does it, and its current page is asked by name before each shot.
    void customerDisplay()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions purchasing;
        purchasing.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(purchasing);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        useLanguage(program);
        SettingsProvider &settings = program.scope().get<SettingsProvider>();
        // The configuration is stored as a text in JSON. It is saved before the display is opened,
        // so that the display finds it on its first load.
        QVERIFY(*tasktest::run(settings.updateSetting(u"customer_screen_config"_s,
                                   CustomerScreenConfig(0, u"picture"_s, u"/uploads/idle.png"_s).toJsonString()))
                     .value);

        CartProvider &cart = program.scope().get<CartProvider>();
        tasktest::run(cart.openCustomerDisplay(std::nullopt));
        // The id exists only after the display was opened, which the line above has waited for.
        // Both the window and the application in it are looked up with this id.
        const int id = *CustomerDisplayManager::instance().windowId();
        QMainWindow *window = DisplayWindowHost::instance().window(id);
        CustomerDisplayApp *display = DisplayWindowHost::instance().displayApp(id);
        QVERIFY(window && display);
        QTRY_VERIFY_WITH_TIMEOUT(!display->state().isLoading(), 15000);
        // Time 0: with nothing on sale the idle picture comes at the next turn.
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayIdle"_s, 15000);
        shootDisplay(window, u"customer_display_idle"_s);
        // Together 185 and three times 42.50 make 312.50; the discount of 20 added below brings
        // the sum to 292.50. The second name is long on purpose of the layout, to see how the
        // display copes with it.
        cart.addItem(1, u"ข้าวหอมมะลิ 5 กก."_s, true, 185);
        cart.addItem(2, u"น้ำปลาแท้ตราปลาหมึก ขวดใหญ่ 700 มล. สูตรดั้งเดิม"_s, true, 42.5);
        cart.updateItemQuantity(2, 3);
        tasktest::run(cart.recalculateCartImmediate());
        cart.addAmountDiscount(20);
        // The cart reaches the display as messages, so the page changes some time after the calls
        // above. The name of the page is the sign that they have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayCart"_s, 15000);
        shootDisplay(window, u"customer_display_cart"_s);
        // The task is started and not awaited here; the display's page tells when the code has
        // come through.
        tasktest::start(cart.sendBeamQRCodeToDisplay(
            u"00020101021229370016A0000006770101110113006681234567853037645406292.505802TH6304ABCD"_s,
            cart.grandTotal()));
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayGatewayQr"_s, 15000);
        shootDisplay(window, u"customer_display_qr"_s);
        tasktest::run(cart.clearCart());
        // The windows belong to a host that lives longer than this function. They are closed here,
        // so the next row begins without a display left over from this one.
        DisplayWindowHost::instance().closeAll();
        reportFaults();
    }

    void customerPages_data() { signInPages_data(); }
    // Starts from the customer list and takes two customers from it, one for the edit form and one
    // for the detail with its points and credit. Then come the choice dialog, the package report
    // and the import.
    void customerPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"manager"_s, u"manager1234"_s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/customers"_s);
        CustomerListScreen *customers = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((customers = program.page()->findChild<CustomerListScreen *>())
                && customers->isVisible() && customers->loadCount() > 0 && !customers->isLoading(),
            30000);
        shoot(program, u"customers"_s);
        // The second customer of the list is taken for the form and the last one for the detail
        // page. Both are copies, as the list is left behind later.
        const Customer wholesale = customers->customers().at(1);
        shootPushed(program, new CustomerFormScreen(program.scope(), std::nullopt), u"customer_form"_s);
        shootPushed(program, new CustomerFormScreen(program.scope(), wholesale), u"customer_form_edit"_s);
        Customer member = customers->customers().constLast();
        auto *detail = new CustomerDetailScreen(program.scope(), member);
        program.nav().push(detail);
        // The points are loaded by the provider and not by the page. The page count being there
        // tells that an answer has come, and the flag that no further request is running.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && program.scope().get<CustomerProvider>().pointsPagination()
                && !program.scope().get<CustomerProvider>().isLoadingPoints(),
            30000);
        shoot(program, u"customer_detail"_s);
        detail->tabs()->setCurrentIndex(1);
        shoot(program, u"customer_points"_s);
        // The credit has its own load, separate from the points. It is waited for before the tab
        // is opened, so the tab does not show its progress.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingCredit(), 30000);
        detail->tabs()->setCurrentIndex(2);
        shoot(program, u"customer_credit"_s);
        program.nav().pop();
        CustomerSelectionDialog *choice = CustomerSelectionDialog::open(program.scope(), program.page());
        // The dialog fetches customers through its own selection. The count of fetches rules out
        // the moment before the first one.
        QTRY_VERIFY_WITH_TIMEOUT(choice->selection().fetchCount() > 0 && !choice->selection().isLoading(), 30000);
        shootDialog(choice, u"customer_selection"_s);
        choice->close();
        QSqlDatabase shopDb = m_shop->database();
        // The packages are put into the shop's database while the program is running. That is
        // early enough, because the report asks for them only when its page opens.
        standin::CustomerPackageReportRoutes::seedDemo(shopDb);
        program.nav().pushNamed(u"/customer-package-report"_s);
        CustomerPackageReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<CustomerPackageReportScreen *>())
                && report->isVisible() && report->state().packagesTab().loads > 0
                && !report->state().packagesTab().loading,
            30000);
        shoot(program, u"customer_package_report"_s);
        report->tabs()->setCurrentIndex(1);
        // The second tab is loaded when it is first opened, so the wait comes after the switch. A
        // wait before it would run out.
        QTRY_VERIFY_WITH_TIMEOUT(
            report->state().usageLogsTab().loads > 0 && !report->state().usageLogsTab().loading, 30000);
        shoot(program, u"customer_usage_logs"_s);
        program.nav().pushNamed(u"/customer-import"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<CustomerImportScreen *>(), 30000);
        shoot(program, u"customer_import"_s);
        reportFaults();
    }

    void debtPages_data() { signInPages_data(); }
    // Adds an overdue credit sale to a shop with demo debts, then shows the three lists of debts,
    // their dialogs, one debt and one payment. The sale is booked before the list is opened, so
    // the first load already holds it.
    void debtPages()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions withDebts;
        withDebts.demoDebts = true;
        m_shop = std::make_unique<standin::StandinServer>(withDebts);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"manager"_s, u"manager1234"_s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);
        // An overdue credit sale with a discount, as the checkout posts it.
        SaleRequest request;
        CartItem line;
        // Three at 20 make 60, less 5 leaves 55, which is also the single payment's amount. The
        // due date lies two days back, so the sale belongs in the overdue list from the start.
        line.productId = 2;
        line.quantity = 3;
        line.price = 20;
        request.items = { line };
        Discount member;
        member.amount = 5;
        member.description = u"ส่วนลดสมาชิก"_s;
        request.hasDiscount = true;
        request.discountList = { member };
        request.total = 55;
        request.customerId = 2;
        request.dueDate = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
        Payment later;
        // The payment goes to the method with id 4, the one this demo shop is expected to treat as
        // paying later. Together with the customer and the due date it makes the sale a debt.
        later.methodId = 4;
        later.amount = 55;
        request.payments = { later };
        const auto sold = tasktest::run(SaleService().createSale(request));
        QVERIFY2(sold.value && sold.value->id, qPrintable(sold.failureText()));

        program.nav().pushReplacementNamed(u"/debts"_s);
        DebtListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<DebtListScreen *>()) && list->isVisible()
                && list->allDebts()->state().face() == DebtTabState::Face::rows,
            30000);
        DebtTabState &all = list->allDebts()->state();
        int ticked = 0;
        for (const Sale &debt : all.debts()) {
            // The counter moves only for debts that can be chosen, because the second half of the
            // condition is not reached for the others. So the first two selectable debts are
            // ticked, wherever they stand in the list.
            if (debts::isSelectable(debt) && ticked++ < 2)
                all.toggle(*debt.id);
        }
        shoot(program, u"debts_all"_s);
        list->tabs()->setCurrentIndex(1);
        // Each tab has a state of its own that loads its own list. The rows have to be there
        // before the picture, as an empty tab would pass the layout check just as well.
        QTRY_VERIFY_WITH_TIMEOUT(list->overdue()->state().face() == DebtTabState::Face::rows, 30000);
        shoot(program, u"debts_overdue"_s);
        list->tabs()->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(list->dueSoon()->state().face() == DebtTabState::Face::rows, 30000);
        shoot(program, u"debts_due_soon"_s);
        auto *filter = new DebtFilterDialog(all.filters(), &program.window);
        filter->setAttribute(Qt::WA_DeleteOnClose);
        filter->open();
        shootDialog(filter, u"debt_filter"_s);
        // The count given here is the number of debts ticked in the loop above. The amount is read
        // from the same state, so both have to be changed together.
        auto *bulk = new BulkPaymentDialog(2, all.bulkAmount(), &program.window);
        bulk->setAttribute(Qt::WA_DeleteOnClose);
        bulk->open();
        shootDialog(bulk, u"debt_bulk_payment"_s);

        auto *detail = new DebtDetailScreen(program.scope(), *sold.value->id);
        program.nav().push(detail);
        // The face is the part of the page that is shown. Asking for it tells a loaded debt from a
        // page that has stopped loading with an error.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == DebtDetailState::Face::shown, 30000);
        shoot(program, u"debt_detail"_s);
        // The dialog gets what is still owed on this debt as its upper figure, read from the page
        // that is open at this moment.
        auto *pay = new DebtPaymentAmountDialog(detail->state().remaining(), &program.window);
        pay->setAttribute(Qt::WA_DeleteOnClose);
        pay->open();
        shootDialog(pay, u"debt_payment"_s);
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/debt-payments"_s);
        DebtPaymentListScreen *payments = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payments = program.page()->findChild<DebtPaymentListScreen *>())
                && payments->isVisible() && payments->state().face() == DebtPaymentListState::Face::rows,
            30000);
        shoot(program, u"debt_payments"_s);
        // The payments are kept as JSON, so the id is read by its key. The first row is taken,
        // which stands for any payment that has a detail page.
        const qint64 first = payments->state().payments().constFirst().value(u"id").toInteger();
        auto *receipt = new DebtPaymentDetailScreen(program.scope(), first);
        program.nav().push(receipt);
        // Besides the payment the page loads its customer in a second step. The picture waits for
        // both.
        QTRY_VERIFY_WITH_TIMEOUT(receipt->isVisible() && receipt->state().face() == DebtPaymentDetailState::Face::shown
                && !receipt->state().isLoadingCustomer(),
            30000);
        shoot(program, u"debt_payment_detail"_s);
        reportFaults();
    }

    void reportPages_data() { signInPages_data(); }
    // Shows the dashboard and two reports over a month of demo trade, each as a chart and as a
    // table. The reports' states are changed directly where a click would only repeat what another
    // page has shown.
    void reportPages()
    {
        QFETCH(QString, language);
        m_language = language;
        // A shop with a month of demo sales and purchases.
        m_shop.reset();
        standin::StandinOptions options;
        // Thirty days of sales are made when the shop starts. The periods chosen further down stay
        // within this span.
        options.demoSalesDays = 30;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"manager"_s, u"manager1234"_s, 15000));
        // The page after the sign-in is not named here: it is enough that there is one and that it
        // is no longer the login. The reports are opened over it.
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 15000);
        useLanguage(program);

        program.nav().pushNamed(u"/dashboard"_s);
        DashboardScreen *dashboard = nullptr;
        // The variable is captured by reference, since it gets its value only in the wait that
        // calls this. A tab counts as loaded when it is not loading and has an answer; either
        // alone would let a tab through that has not begun or that failed.
        const auto loaded = [&dashboard] {
            for (int tab = 0; tab < DashboardState::kTabCount; ++tab)
                if (dashboard->state().isLoading(DashboardState::Tab(tab))
                    || !dashboard->state().answer(DashboardState::Tab(tab)))
                    return false;
            return true;
        };
        // The search for the screen stands first, so loaded() does not run before the pointer is
        // set.
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = program.page()->findChild<DashboardScreen *>()) && loaded(), 30000);
        dashboard->state().choosePeriod(DashboardState::summary, u"7days"_s);
        dashboard->state().choosePeriod(DashboardState::byHour, u"30days"_s);
        dashboard->state().choosePeriod(DashboardState::bestSellers, u"30days"_s);
        dashboard->state().choosePeriod(DashboardState::byStaff, u"7days"_s);
        // Choosing a period asks the shop again for that tab. The same condition is waited for
        // once more, so the pictures show the chosen periods and not the first answers.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 30000);
        // The names follow the order of the tabs, one for each. A new tab needs its name at the
        // same place, or the list runs short in the loop below.
        const QStringList names { u"summary"_s, u"low_stock"_s, u"by_hour"_s, u"by_weekday"_s, u"best_sellers"_s,
            u"by_staff"_s };
        for (int tab = 0; tab < DashboardState::kTabCount; ++tab) {
            dashboard->tabs()->setCurrentIndex(tab);
            shoot(program, u"dashboard_"_s + names.at(tab));
        }
        // The button belongs to this tab, so the tab has to be in front before the mouse can reach
        // it.
        dashboard->tabs()->setCurrentIndex(DashboardState::lowStock);
        QTest::mouseClick(dashboard->findChild<QPushButton *>(u"lowStockSettingsButton"_s), Qt::LeftButton);
        QDialog *settings = nullptr;
        QTRY_VERIFY((settings = program.window.findChild<QDialog *>(u"lowStockSettingsDialog"_s)));
        shootDialog(settings, u"dashboard_low_stock_settings"_s);

        // A report page scrolled to its chart or table, kept there through the window's resizes.
        const auto toBottom = [&program] {
            // The page has to be laid out before its end is known. This runs after a change of
            // view too, when the height of the content is a different one.
            settle();
            auto *area = program.page()->findChild<QScrollArea *>(u"reportPage"_s);
            QVERIFY(area);
            QScrollBar *bar = area->verticalScrollBar();
            // The handler is added each time the function is called for a page. Several of them on
            // the same bar do no harm, since they all set the same end.
            QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
            bar->setValue(bar->maximum());
        };
        program.nav().pushNamed(u"/cost-profit-report"_s);
        CostProfitReportScreen *costProfit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((costProfit = program.page()->findChild<CostProfitReportScreen *>())
                && costProfit->state().report() && !costProfit->state().isLoading(),
            30000);
        // Called after the report has come, because the chart and the table that follow it make
        // the page as long as it is.
        toBottom();
        shoot(program, u"cost_profit_chart"_s);
        // Over ten groups by product, the profit series off.
        costProfit->state().setGroupBy(u"product"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            !costProfit->state().isLoading() && costProfit->state().report()->data.size() > 10, 30000);
        // Changes what is drawn, not what is asked from the shop, so no load is waited for. The
        // queue is settled and the page taken to its end again.
        costProfit->state().setShowProfit(false);
        settle();
        toBottom();
        shoot(program, u"cost_profit_chart_products_cost_only"_s);
        costProfit->state().setShowProfit(true);
        // The profit series is switched on again before the table is shown, so the table's picture
        // does not inherit the state of the chart's.
        costProfit->state().toggleView();
        toBottom();
        shoot(program, u"cost_profit_table"_s);

        // The range is the first week of March 2025 inside fixed limits, with no date taken from
        // today. The picture therefore shows the same month in each run.
        auto *range = new DateRangeDialog(
            { QDate(2025, 3, 1), QDate(2025, 3, 7) }, QDate(2020, 1, 1), QDate(2025, 12, 31), &program.window);
        range->setAttribute(Qt::WA_DeleteOnClose);
        range->open();
        shootDialog(range, u"report_range_picker"_s);

        program.nav().pushNamed(u"/purchase-expense-report"_s);
        PurchaseExpenseReportScreen *purchases = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((purchases = program.page()->findChild<PurchaseExpenseReportScreen *>())
                && purchases->state().report() && !purchases->state().isLoading(),
            30000);
        toBottom();
        shoot(program, u"purchase_expense_chart"_s);
        // The whole month by product: more than ten products were bought.
        purchases->state().setPeriod(QDate::currentDate().addDays(-29), QDate::currentDate());
        // From 29 days back up to today are thirty days, both ends counted, the whole span of the
        // demo. This load has to end before the grouping is changed, so that the next wait sees
        // the answer for the products.
        QTRY_VERIFY_WITH_TIMEOUT(!purchases->state().isLoading(), 30000);
        purchases->state().setGroupBy(u"product"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            !purchases->state().isLoading() && purchases->state().report()->data.size() > 10, 30000);
        toBottom();
        shoot(program, u"purchase_expense_chart_products"_s);
        purchases->state().toggleView();
        toBottom();
        shoot(program, u"purchase_expense_table"_s);
        reportFaults();
    }
    void salesReportPages_data() { signInPages_data(); }
    // The second part of the reports, for the administrator: sales, payment methods, terminals,
    // workers, taxes and the log of doubtful operations. Some data the demo lacks is written into
    // the shop in between, each time before the report that needs it is opened.
    void salesReportPages()
    {
        QFETCH(QString, language);
        m_language = language;
        // A shop with a month of demo sales.
        m_shop.reset();
        standin::StandinOptions options;
        options.demoSalesDays = 30;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 15000);
        useLanguage(program);
        const QDate today = QDate::currentDate();

        program.nav().pushNamed(u"/sales-report"_s);
        SalesReportScreen *sales = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sales = program.page()->findChild<SalesReportScreen *>()) && sales->state().report()
                && !sales->state().isLoading(),
            30000);
        // Thirteen days back and today make two weeks, which gives the chart fourteen points in
        // time.
        sales->state().setPeriod(today.addDays(-13), today);
        QTRY_VERIFY_WITH_TIMEOUT(!sales->state().isLoading(), 30000);
        shoot(program, u"sales_report_chart"_s);
        sales->findChild<QPushButton *>(u"reportPeriodButton"_s)->click();
        QDialog *range = nullptr;
        // The dialog is found by object name and must be visible, as a child of this name may
        // exist before it is shown.
        QTRY_VERIFY((range = program.window.findChild<QDialog *>(u"dateRangeDialog"_s)) && range->isVisible());
        shootDialog(range, u"dialog_date_range"_s);
        sales->state().setGroupBy(u"product"_s);
        // The change of grouping asks the shop again. The switch to the table comes after the
        // answer, so the table has the products in it.
        QTRY_VERIFY_WITH_TIMEOUT(!sales->state().isLoading(), 30000);
        sales->state().toggleView();
        shoot(program, u"sales_report_table_products"_s);

        program.nav().pushNamed(u"/payment-method-report"_s);
        PaymentMethodReportScreen *methods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((methods = program.page()->findChild<PaymentMethodReportScreen *>())
                && methods->provider().report() && !methods->provider().isLoading(),
            30000);
        QVERIFY(!methods->provider().report()->summary.paymentMethodsSummary.isEmpty());
        // The first method hidden from the chart.
        methods->provider().togglePaymentMethodVisibility(
            methods->provider().report()->summary.paymentMethodsSummary.first().methodId);
        shoot(program, u"payment_method_report_chart_hidden_method"_s);
        methods->provider().toggleViewMode();
        shoot(program, u"payment_method_report_table"_s);
        // Every cell shows its whole text, on the small screens too: no column narrower and no
        // row lower than its contents.
        QAbstractItemView *table = methods->findChild<QTableView *>(u"reportTable"_s);
        // The check below runs over the rows and columns of the model, and with an empty model it
        // would pass without having looked at anything.
        QVERIFY(table && table->model()->rowCount() > 0);
        // QTableView keeps its sizeHintForRow() and sizeHintForColumn() protected, while they are
        // public in QAbstractItemView. So the hints are asked through the base pointer and the
        // widths and heights through this one. The cast is right because the search was for a
        // QTableView.
        auto *grid = static_cast<QTableView *>(table);
        for (const QSize size : { QSize(1280, 720), QSize(1366, 768) }) {
            program.window.resize(size);
            settle();
            // Compares each column with the width its widest content asks for. The message of a
            // failure is the column's number; the rows are checked in the same way below.
            for (int c = 0; c < table->model()->columnCount(); ++c)
                QVERIFY2(grid->columnWidth(c) >= table->sizeHintForColumn(c), qPrintable(QString::number(c)));
            for (int r = 0; r < table->model()->rowCount(); ++r)
                QVERIFY2(grid->rowHeight(r) >= table->sizeHintForRow(r), qPrintable(QString::number(r)));
        }
        // Back to the chart, since the view mode is kept by the provider and would otherwise
        // outlast this page.
        methods->provider().toggleViewMode();

        // The demo's bills sold in two terminals' shifts, every other one on each (the two shifts
        // added after the demo's own).
        {
            QSqlDatabase db = m_shop->database();
            QSqlQuery query(db);
            // The new terminal has the highest id and the demo's first one the lowest, which is
            // how the two are told apart in the statements below.
            QVERIFY(query.exec(u"INSERT INTO pos_terminals (name, description, stock_location_id, is_active,"
                               " created_at, updated_at) VALUES ('POS-หลังร้าน', '', 1, 1, '', '')"_s));
            for (const QString &terminal :
                { u"(SELECT MIN(id) FROM pos_terminals)"_s, u"(SELECT MAX(id) FROM pos_terminals)"_s })
                QVERIFY(query.exec(u"INSERT INTO shifts (pos_terminal_id, user_id, start_time, status, created_at,"
                                   " updated_at) VALUES ("_s
                    + terminal + u", 1, '2020-01-01T00:00:00.000Z', 'closed', '', '')"_s));
            // Spreads the sales over the two shifts just added, which have the two highest ids.
            // With 31 and 32, a sale with an even id goes to 31 + 0 and one with an odd id to 31 +
            // 1.
            QVERIFY(query.exec(u"UPDATE sales SET shift_id = (SELECT MAX(id) - 1 FROM shifts) + (id % 2)"_s));
        }
        program.nav().pushNamed(u"/pos-terminal-sales-report"_s);
        PosTerminalSalesReportScreen *terminals = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((terminals = program.page()->findChild<PosTerminalSalesReportScreen *>())
                && terminals->state().report() && !terminals->state().isLoading(),
            30000);
        // Two terminals have sales now, so the report must have two entries. One entry would mean
        // the spreading above had no effect.
        QCOMPARE(terminals->state().report()->data.size(), 2);
        shoot(program, u"pos_terminal_report_chart"_s);
        // Takes one terminal out of the chart, so the picture shows what an unticked entry does to
        // the rest.
        terminals->state().setSelected(terminals->state().report()->data.first().terminalId, false);
        shoot(program, u"pos_terminal_report_chart_unticked"_s);
        terminals->state().toggleView();
        shoot(program, u"pos_terminal_report_table"_s);

        program.nav().pushNamed(u"/worker-sales-report"_s);
        WorkerSalesReportScreen *workers = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((workers = program.page()->findChild<WorkerSalesReportScreen *>())
                && workers->provider().report() && !workers->provider().isLoading(),
            30000);
        shoot(program, u"worker_sales_report_chart"_s);
        QTest::mouseClick(workers->viewButton(), Qt::LeftButton);
        shoot(program, u"worker_sales_report_table"_s);

        // Both routes lead to the same class of screen, one for sales and one for purchases. The
        // search starts at the current page, so the second round does not find the first round's
        // screen.
        for (const QString &route : { u"/tax-report"_s, u"/purchase-tax-report"_s }) {
            program.nav().pushNamed(route);
            TaxReportScreen *tax = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((tax = program.page()->findChild<TaxReportScreen *>()) && !tax->state().isLoading()
                    && tax->state().summary(),
                30000);
            // The picture's name is made from the route: the slash is dropped and the hyphens
            // become underscores, so /purchase-tax-report gives purchase_tax_report.
            shoot(program, route.mid(1).replace(u'-', u'_'));
        }

        DubiousLogProvider &dubious = program.scope().get<DubiousLogProvider>();
        // Listens before the first entry is sent, so no signal can be missed.
        QSignalSpy written(&dubious, &DubiousLogProvider::changed);
        const QStringList types { u"cash_in"_s, u"cash_out"_s, u"clear_bill_items"_s, u"cancel_bill"_s,
            u"open_drawer"_s };
        for (const QString &type : types)
            core::runDetached(dubious.createLog(u"จำนวนเงิน 120.00 บาท"_s, type, std::nullopt,
                                  type == u"open_drawer"_s ? std::nullopt : std::optional<double>(120.0)),
                u"screenshots"_s);
        // One signal is expected for each entry written, five in all. The report is opened after
        // that, so its first load finds the complete log.
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), int(types.size()), 15000);
        program.nav().pushNamed(u"/dubious-log-report"_s);
        DubiousLogReportScreen *report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<DubiousLogReportScreen *>())
                && !report->state().isLoading() && report->state().logs().size() == types.size(),
            30000);
        shoot(program, u"dubious_log_report"_s);
        reportFaults();
    }

    void staffPages_data() { signInPages_data(); }
    // Workers, terminals, past shifts and the video guide. The shifts are seeded into the shop
    // before the sign-in, as the history and the two detail pages show them.
    void staffPages()
    {
        QFETCH(QString, language);
        m_language = language;
        QSqlDatabase shopDb = m_shop->database();
        QVERIFY(standin::ShiftReportRoutes::seedDemo(shopDb));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/workers"_s);
        WorkerManagementScreen *workers = nullptr;
        // The rows must be on the page and the provider idle. Dialogs opened earlier would lie
        // over a list that is still changing.
        QTRY_VERIFY_WITH_TIMEOUT((workers = program.page()->findChild<WorkerManagementScreen *>())
                && workers->isVisible() && workers->face() == WorkerManagementScreen::Face::rows
                && !program.scope().get<WorkerProvider>().isLoading(),
            30000);
        shoot(program, u"workers"_s);
        auto *addWorker = new WorkerDialog(std::nullopt, &program.window);
        addWorker->open();
        shootDialog(addWorker, u"dialog_worker_add"_s);
        // The dialog was made without WA_DeleteOnClose, so closing it leaves it alive as the
        // window's child. It is released here, and deleteLater() lets events that are still queued
        // for it run out first.
        addWorker->deleteLater();
        auto *editWorker
            = new WorkerDialog(program.scope().get<WorkerProvider>().workers().constFirst(), &program.window);
        editWorker->open();
        shootDialog(editWorker, u"dialog_worker_edit"_s);
        editWorker->deleteLater();

        program.nav().pushReplacementNamed(u"/terminals"_s);
        POSTerminalListScreen *terminals = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((terminals = program.page()->findChild<POSTerminalListScreen *>())
                && terminals->isVisible() && !terminals->state().list().isLoading()
                && !terminals->state().list().isEmpty(),
            30000);
        shoot(program, u"terminals"_s);
        // Taken before the page is left. The terminal is used for the edit form and again as a
        // filter of the shift history.
        const POSTerminal first = terminals->state().list().records().constFirst();
        shootPushed(program, new POSTerminalFormScreen(program.scope(), std::nullopt), u"terminal_form"_s);
        shootPushed(program, new POSTerminalFormScreen(program.scope(), first), u"terminal_form_edit"_s);

        program.nav().pushReplacementNamed(u"/shift-history"_s);
        ShiftListScreen *history = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((history = program.page()->findChild<ShiftListScreen *>()) && history->isVisible()
                && !history->state().isLoading() && history->state().summary(),
            30000);
        shoot(program, u"shift_history"_s);
        auto *filters = new FilterDialog(history->state(), &program.window);
        filters->open();
        shootDialog(filters, u"dialog_shift_filter"_s);
        filters->deleteLater();
        // Limits the history to one terminal and to the time from the start of 2025 to today. The
        // load is then run to its end, and the status bar that names the filters tells that they
        // are on.
        history->state().applyFilters({ std::nullopt, first.id(), QDate(2025, 1, 1), QDate::currentDate() });
        QVERIFY(tasktest::run(history->state().loadHistory()).value);
        QTRY_VERIFY(history->statusBar()->isVisible() && !history->state().isLoading());
        shoot(program, u"shift_history_filtered"_s);
        // The demo's closed shift (1) and its open one (3).
        for (const auto &[id, name] :
            { std::pair { 1, u"shift_detail_closed"_s }, std::pair { 3, u"shift_detail_open"_s } }) {
            auto *detail = new ShiftDetailScreen(program.scope(), id);
            program.nav().push(detail);
            QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isLoading(), 30000);
            // The end of loading would also be reached with an error, and the picture would then
            // show the message and not the shift.
            QVERIFY(!detail->state().error());
            shoot(program, name);
            program.nav().pop();
        }
        program.nav().pushNamed(u"/video-user-guide"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<VideoUserGuideScreen *>(), 30000);
        shoot(program, u"video_user_guide"_s);
        reportFaults();
    }

    void cameraPages_data() { signInPages_data(); }
    // Shows the viewer of the camera recordings with a player that needs no camera. The shop gets
    // shifts, log entries and a stream address beforehand, and the test plays the part of the
    // stream: it answers one open and leaves the next one without an answer.
    void cameraPages()
    {
        QFETCH(QString, language);
        m_language = language;
        QSqlDatabase shopDb = m_shop->database();
        QVERIFY(standin::ShiftReportRoutes::seedDemo(shopDb));
        QVERIFY(standin::DubiousLogRoutes::seedDemo(shopDb));
        QString error;
        // The viewer wants an address before it plays anything. No connection is made to it,
        // because the player handed in below does not use what open() is given.
        QVERIFY2(standin::ShopSettingsRoutes::store(
                     *m_shop, u"camera_rtsp_url"_s, u"rtsp://viewer:pw@127.0.0.1:8554/recording"_s, &error),
            qPrintable(error));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        // The dubious-operation log the viewer lists is the administrators' to read.
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"admin"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"admin1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        // Any page after the login will do, as the viewer is pushed over it by hand.
        QTRY_VERIFY_WITH_TIMEOUT(program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);

        StillCamera *camera = nullptr;
        // The viewer makes its player through this function and owns it. The pointer kept here
        // lets the test send the player's signals and is good only as long as the viewer lives.
        auto *viewer = new CCTVViewerScreen(program.scope(), [&camera] {
            auto player = std::make_unique<StillCamera>();
            camera = player.get();
            return player;
        });
        program.nav().push(viewer);
        CctvViewerState &state = viewer->state();
        // The log and the stream's address come separately, and both are needed: one to pick an
        // entry, the other to play it.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible() && !state.logs().isLoading() && !state.logs().logs().isEmpty()
                && !state.cameraAddress().isEmpty(),
            30000);
        shoot(program, u"cctv_viewer"_s);
        // The filter is opened for one picture and closed again with the same call, so the next
        // picture shows the viewer without it.
        state.toggleFilter();
        shoot(program, u"cctv_viewer_filter"_s);
        state.toggleFilter();
        QVERIFY(tasktest::run(state.playLog(state.logs().logs().at(1))).value);
        // Tells the viewer that the stream is open. Before that it is still waiting, and
        // isPlaying() would not become true.
        camera->answer();
        QTRY_VERIFY(state.isPlaying());
        // Sent by hand, since no stream delivers frames. It makes the viewer fetch the still
        // picture from renderFrame().
        Q_EMIT camera->frameReady();
        shoot(program, u"cctv_viewer_playing"_s);
        state.stop();
        // Shortens the time the viewer waits for a stream to open. The next recording is never
        // answered, so the error shows after 50 milliseconds and not after the normal limit.
        state.setOpenLimitForTests(std::chrono::milliseconds(50));
        QVERIFY(tasktest::run(state.playLog(state.logs().logs().at(2))).value);
        QTRY_VERIFY_WITH_TIMEOUT(state.error().has_value(), 10000);
        shoot(program, u"cctv_viewer_error"_s);
        program.nav().pop();
        reportFaults();
    }

    // The promotion list (a switched-off and an ended promotion among the first page), the form
    // in create and edit mode for types 3, 7 and 8 with field messages shown, and the package
    // picker.
    void promotionPages_data() { signInPages_data(); }
    // Shows the list of promotions, then one form that is switched through three types, then
    // stored promotions of the same types in edit mode. The form is moved to its end, where the
    // fields differ from type to type.
    void promotionPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/promotions"_s);
        PromotionProvider &promotions = program.scope().get<PromotionProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<PromotionListScreen *>() && !promotions.isLoading()
                && !promotions.promotions().isEmpty(),
            30000);
        shoot(program, u"promotions"_s);
        // The add button floats over the list, so the list is checked at its end as well as at its
        // beginning.
        shootListEnd(program, u"promotions_end"_s, u"promotionCreateButton"_s);

        const auto openForm = [&](std::optional<Promotion> promotion) {
            auto *form = new PromotionFormScreen(program.scope(), promotion);
            program.nav().push(form);
            // The result of the wait is not looked at here, because a QVERIFY cannot be used in a
            // function that returns a value. Callers check isOpening() on the form they get.
            QTest::qWaitFor([form] { return form->isVisible() && !form->state().isOpening(); }, 30000);
            // Kept at the bottom, where the condition editor is.
            QScrollBar *bar = form->findChild<QScrollArea *>()->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
            bar->setValue(bar->maximum());
            return form;
        };
        // Create mode, type 3 with an unchanged new row saved: the messages under its fields.
        PromotionFormScreen *create = openForm(std::nullopt);
        QVERIFY(!create->state().isOpening());
        // The types are listed in order and counted from 1, the box from 0: index 2 is type 3, and
        // the indexes 6 and 7 used below are types 7 and 8.
        create->typeField()->comboBox()->setCurrentIndex(2);
        // The signal is sent by hand because a change from code does not count as a user's choice
        // for QComboBox, and the form changes its fields on that signal.
        Q_EMIT create->typeField()->comboBox()->activated(2);
        create->findChild<QPushButton *>(u"promotionAddRow"_s)->click();
        // Saving an unfinished form is refused by the form's own checks. The message on the name
        // is waited for, as it shows that the checks have run.
        tasktest::run(create->submit());
        QTRY_VERIFY(create->fieldMessage(PromotionFormState::kNameKey).has_value());
        shoot(program, u"promotion_form_type3"_s);
        // Type 7 with a set of two products.
        create->typeField()->comboBox()->setCurrentIndex(6);
        Q_EMIT create->typeField()->comboBox()->activated(6);
        create->findChild<QPushButton *>(u"promotionAddRow"_s)->click();
        const QList<Product> products = create->state().products();
        // The steps below use the products at 0, 1 and 2, so at least three are needed.
        QVERIFY(products.size() >= 3);
        create->state().addToSet(0, products.at(0).id, products.at(0).name);
        create->state().addToSet(0, products.at(1).id, products.at(1).name);
        shoot(program, u"promotion_form_type7"_s);
        // Type 8 with a product to sell and one row; the package picker over the rest.
        create->typeField()->comboBox()->setCurrentIndex(7);
        Q_EMIT create->typeField()->comboBox()->activated(7);
        // The product to sell is the third and the one in the package the first, so the same
        // product is not on both sides of the promotion.
        create->state().setSellProduct(products.at(2));
        create->state().addPackageProduct(products.at(0));
        shoot(program, u"promotion_form_type8"_s);
        // The task waits for the user's choice in the picker. It runs detached, so the test can go
        // on, find the picker and close it.
        core::runDetached(create->addPackageProduct(), u"screenshots"_s);
        PromotionPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<PromotionPickerDialog *>()) && picker->isVisible());
        shootDialog(picker, u"promotion_package_picker"_s);
        program.nav().pop();

        // Edit mode: the stored type-3, type-7 and type-8 promotions of the demo.
        const QList<Promotion> stored = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        // These are the ids of the demo's stored promotions, not their types. The type is read
        // from each record for the picture's name, so promotion 4 is saved under type 3.
        for (const qint64 id : { 4, 8, 9 }) {
            const auto found
                = std::find_if(stored.cbegin(), stored.cend(), [id](const Promotion &p) { return p.id == id; });
            QVERIFY(found != stored.cend());
            // openForm() has pushed the form by the time it returns, so the pop below belongs to
            // this line.
            QVERIFY(!openForm(*found)->state().isOpening());
            shoot(program, u"promotion_form_edit_type%1"_s.arg(found->promotionType));
            program.nav().pop();
        }
        reportFaults();
    }

    void expensePages_data() { signInPages_data(); }
    // Books five expenses through the provider, one of them with a receipt, and shows them in the
    // list, filtered, as a form, in detail and in the report. The amounts and dates are chosen so
    // that the filter leaves exactly the one with the receipt.
    void expensePages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        // A receipt photo, and a month of expenses, one of them with it.
        QImage photo(900, 1200, QImage::Format_RGB32);
        photo.fill(QColor(252, 250, 240));
        QPainter pen(&photo);
        pen.setPen(QColor(60, 60, 60));
        // Rules the paper with lines every 70 px from 120 down to 1030, fourteen in all, so the
        // photo has visible content when it is scaled down.
        for (int y = 120; y < 1100; y += 70)
            pen.drawLine(90, y, 810, y);
        // The painter has to let go of the image before it is written as PNG.
        pen.end();
        QByteArray png;
        // Writes into the byte array without a file. The same bytes are used for the stored
        // receipt and later for the one picked in the form.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        ExpenseProvider &expenses = program.scope().get<ExpenseProvider>();
        const QDate today = QDate::currentDate();
        QVERIFY(tasktest::run(expenses.createExpenseWithReceipt(ExpenseInput { u"utilities"_s, u"ค่าไฟฟ้าประจำเดือน"_s,
                                                                    today.addDays(-2), u"มิเตอร์หน้าร้าน"_s, 1, 3456.75 },
                                  PickedFile { u"bill.png"_s, QString(), png }))
                    .value.value_or(false));
        // Four expenses of other categories and days, which make five with the one above. One lies
        // 40 days back, so the report by month has more than one month.
        const QList<ExpenseInput> more { { u"rent"_s, u"ค่าเช่าร้าน"_s, today.addDays(-10), std::nullopt, 1, 15000 },
            { u"salary"_s, u"เงินเดือนพนักงาน"_s, today.addDays(-5), std::nullopt, 1, 12000 },
            { u"supplies"_s, u"ถุงและกล่อง"_s, today.addDays(-2), std::nullopt, 1, 850.5 },
            { u"marketing"_s, u"ป้ายโฆษณา"_s, today.addDays(-40), std::nullopt, 1, 2500 } };
        for (const ExpenseInput &expense : more)
            QVERIFY(tasktest::run(expenses.createExpense(expense)).value.value_or(false));

        program.nav().pushReplacementNamed(u"/expenses"_s);
        ExpenseListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = program.page()->findChild<ExpenseListScreen *>()) && list->isVisible() && list->cards().size() == 5,
            30000);
        shoot(program, u"expense_list"_s);
        // Both conditions matter: the expense for supplies falls into the same seven days, but has
        // another category. What remains is the electricity bill with the receipt.
        QVERIFY(tasktest::run(
            list->state().applyFilters(u"utilities"_s, ExpenseListState::Range { today.addDays(-7), today }))
                    .done);
        QTRY_VERIFY_WITH_TIMEOUT(list->cards().size() == 1, 30000);
        shoot(program, u"expense_list_filtered"_s);
        QTest::mouseClick(list->filterButton(), Qt::LeftButton);
        QDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<QDialog *>(u"expenseFilterDialog"_s)) && filter->isVisible());
        shootDialog(filter, u"expense_filter"_s);
        // The dialog has to be gone before the next page is opened, or it could still lie over its
        // picture.
        QTRY_VERIFY(!filter->isVisible());

        // The filter is still on, so the first expense held by the provider is the one with the
        // receipt. The edit form and the detail page rely on that.
        const Expense withReceipt = expenses.expenses().constFirst();
        auto *form = new ExpenseFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // The form picks a payment method once the methods have arrived. Waiting for it keeps an
        // empty choice out of the picture.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && form->state().paymentMethodId(), 30000);
        form->descriptionField()->setPlainText(u"ค่าน้ำประปา"_s);
        form->state().setReceipt(PickedFile { u"bill.png"_s, QString(), png });
        shoot(program, u"expense_form_new"_s);
        program.nav().pop();
        shootPushed(program, new ExpenseFormScreen(program.scope(), withReceipt), u"expense_form_edit"_s);

        auto *detail = new ExpenseDetailScreen(program.scope(), withReceipt.id);
        program.nav().push(detail);
        // The expense and its receipt are loaded one after the other, each with a face of its own.
        // The picture needs the receipt's image in place too.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == ExpenseDetailState::Face::shown
                && detail->state().receiptFace() == ExpenseDetailState::Receipt::loaded,
            30000);
        shoot(program, u"expense_detail"_s);
        // The viewer gets the image drawn above directly, so its picture does not depend on what
        // the shop gave back.
        auto *viewer = new ReceiptViewerDialog(QPixmap::fromImage(photo), &program.window);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->open();
        shootDialog(viewer, u"expense_receipt"_s);
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/expense-report"_s);
        ExpenseReportScreen *report = nullptr;
        // The chart is asked for as well, because the page can be shown before its chart has been
        // made.
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<ExpenseReportScreen *>()) && report->isVisible()
                && report->state().face() == ExpenseReportState::Face::shown && report->chart(),
            30000);
        shoot(program, u"expense_report_category"_s);
        for (const QString &grouping : { u"date"_s, u"month"_s }) {
            report->state().setGrouping(grouping);
            // A new grouping makes a new chart, so the pointer is asked for again and not kept
            // from the round before.
            QTRY_VERIFY(report->chart());
            shoot(program, u"expense_report_"_s + grouping);
        }
        report->state().toggleView();
        QTRY_VERIFY(report->findChild<QWidget *>(u"expenseCategorySummary"_s));
        shoot(program, u"expense_report_summary"_s);
        reportFaults();
    }
    void projectPages_data() { signInPages_data(); }
    // The two demo projects in the list, one of them found by a search, then the form, its choice
    // of worker, and the detail page.
    void projectPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/projects"_s);
        ProjectListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = program.page()->findChild<ProjectListScreen *>()) && list->isVisible() && list->cards().size() == 2,
            30000);
        shoot(program, u"project_list"_s);
        ProjectListState::Filters market;
        market.search = u"ตลาด"_s;
        QVERIFY(tasktest::run(list->state().applyFilters(market)).done);
        // The search fits one of the two projects. The count of cards tells that the filtered list
        // has been drawn, not only loaded.
        QTRY_VERIFY_WITH_TIMEOUT(list->cards().size() == 1, 30000);
        shoot(program, u"project_list_filtered"_s);
        QTest::mouseClick(list->filterButton(), Qt::LeftButton);
        ProjectFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<ProjectFilterDialog *>()) && filter->isVisible());
        shootDialog(filter, u"project_filter"_s);
        QTRY_VERIFY(!filter->isVisible());

        // The search is taken back before a project is chosen, so the last project is taken from
        // the full list.
        QVERIFY(tasktest::run(list->state().clearFilters()).done);
        QTRY_VERIFY_WITH_TIMEOUT(list->cards().size() == 2, 30000);
        const Project first = list->state().projects().constLast();
        auto *form = new ProjectFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // The workers are loaded after the form is shown, and the picker opened by the click below
        // lists them.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->state().workers().isEmpty(), 30000);
        shoot(program, u"project_form_new"_s);
        QTest::mouseClick(form->workerField(), Qt::LeftButton);
        ResponsibleWorkerDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<ResponsibleWorkerDialog *>()) && picker->isVisible());
        shootDialog(picker, u"project_worker_picker"_s);
        program.nav().pop();
        auto *edit = new ProjectFormScreen(program.scope(), first);
        program.nav().push(edit);
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible() && !edit->state().workers().isEmpty(), 30000);
        shoot(program, u"project_form_edit"_s);
        program.nav().pop();

        auto *detail = new ProjectDetailScreen(program.scope(), first);
        program.nav().push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isLoading(), 30000);
        shoot(program, u"project_detail"_s);
        program.nav().pop();
        reportFaults();
    }
    // The demo project that has the requisitions.
    static Project approvedProject(const ProjectReportState &state)
    {
        for (const Project &project : state.projectChoices())
            if (project.id == 1)
                return project;
        // The first project stands in when no project has the id 1. The list must not be empty
        // here, so callers wait for the choices before they ask.
        return state.projectChoices().constFirst();
    }
    void requisitionPages_data() { signInPages_data(); }
    // Requisitions from the list through the form with its pickers to the two reports by project
    // and the detail pages. A draft and an approved requisition are taken from the list at the
    // start and used again at the end.
    void requisitionPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/requisitions"_s);
        RequisitionListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<RequisitionListScreen *>()) && list->isVisible()
                && list->cards().size() == 2 && !list->state().projectChoices().isEmpty(),
            30000);
        shoot(program, u"requisition_list"_s);
        QTest::mouseClick(list->filterButton(), Qt::LeftButton);
        RequisitionFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<RequisitionFilterDialog *>()) && filter->isVisible());
        shootDialog(filter, u"requisition_filter"_s);
        QTRY_VERIFY(!filter->isVisible());
        // The two are told apart by their place: the draft is the last entry of the list and the
        // approved one the first. Both are copies, as other pages replace the list.
        const Requisition draft = list->state().requisitions().constLast();
        const Requisition approved = list->state().requisitions().constFirst();

        auto *form = new RequisitionFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // Products, locations and workers come from separate loads. The pickers and the rows below
        // need all three.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->state().productChoices().isEmpty()
                && !form->state().locationChoices().isEmpty() && !form->state().workerChoices().isEmpty(),
            30000);
        shoot(program, u"requisition_form_empty"_s);
        // The fields are paired with the object names of the pickers they open, so each round
        // finds its own dialog even if the last one has not yet been deleted.
        for (const auto &[field, name] : { std::pair { form->projectField(), u"requisitionProjectPicker"_s },
                 std::pair { form->workerField(), u"requisitionWorkerPicker"_s },
                 std::pair { form->locationField(), u"requisitionLocationPicker"_s } }) {
            QTest::mouseClick(field, Qt::LeftButton);
            ChoiceDialog *picker = nullptr;
            QTRY_VERIFY((picker = program.window.findChild<ChoiceDialog *>(name)) && picker->isVisible());
            // The first eleven letters, the word "requisition", are cut off and put back with an
            // underscore: requisitionProjectPicker becomes requisition_projectpicker.
            shootDialog(picker, name.mid(11).toLower().prepend(u"requisition_"_s));
            QTRY_VERIFY(!picker->isVisible());
        }
        QTest::mouseClick(form->addButton(), Qt::LeftButton);
        RequisitionProductDialog *products = nullptr;
        QTRY_VERIFY((products = program.window.findChild<RequisitionProductDialog *>()) && products->isVisible());
        shootDialog(products, u"requisition_product_picker"_s);
        QTRY_VERIFY(!products->isVisible());
        auto *rowDialog = new RequisitionRowDialog(1, u"น้ำดื่ม 600 มล."_s, std::nullopt, &program.window);
        rowDialog->setAttribute(Qt::WA_DeleteOnClose);
        rowDialog->open();
        QTRY_VERIFY(rowDialog->isVisible());
        rowDialog->quantityField()->setText(u"2"_s);
        // The second chip is a packaging unit, there only when the product has one. Without it the
        // dialog is shot as it opened, with the single unit chosen.
        if (rowDialog->chips().size() > 1)
            QTest::mouseClick(rowDialog->chips().at(1), Qt::LeftButton);
        shootDialog(rowDialog, u"requisition_row_dialog"_s);
        form->state().setType(2);
        form->state().setProject(form->state().projectChoices().constFirst());
        form->state().setLocation(form->state().locationChoices().constFirst());
        // One row in packs and one without a packaging unit, so the picture shows both ways a row
        // is written.
        form->state().addRow(RequisitionRow { 1, u"น้ำดื่ม 600 มล."_s, 2, u"แพ็ค 6"_s, 6.0 });
        form->state().addRow(RequisitionRow { 9, u"Dishwashing Liquid 500 ml"_s, 1, std::nullopt, std::nullopt });
        shoot(program, u"requisition_form_rows"_s);
        program.nav().pop();
        auto *edit = new RequisitionFormScreen(program.scope(), draft);
        program.nav().push(edit);
        QTRY_VERIFY_WITH_TIMEOUT(
            edit->isVisible() && !edit->state().isBusy() && !edit->state().rows().isEmpty(), 30000);
        shoot(program, u"requisition_form_edit"_s);
        program.nav().pop();

        program.nav().pushReplacementNamed(u"/project-requisition-report"_s);
        ProjectRequisitionReportScreen *byProject = nullptr;
        // The state is reached through the page that both project reports share. The choices have
        // to be there, although no project is chosen yet and the first picture shows the empty
        // report.
        QTRY_VERIFY_WITH_TIMEOUT((byProject = program.page()->findChild<ProjectRequisitionReportScreen *>())
                && !byProject->page()->state().isBusy() && !byProject->page()->state().projectChoices().isEmpty(),
            30000);
        shoot(program, u"project_requisition_report_empty"_s);
        QTest::mouseClick(byProject->page()->projectSelector(), Qt::LeftButton);
        ChoiceDialog *reportPicker = nullptr;
        QTRY_VERIFY((reportPicker = program.window.findChild<ChoiceDialog *>(u"reportProjectPicker"_s))
            && reportPicker->isVisible());
        shootDialog(reportPicker, u"project_report_picker"_s);
        QTRY_VERIFY(!reportPicker->isVisible());
        QVERIFY(
            tasktest::run(byProject->page()->state().selectProject(approvedProject(byProject->page()->state()))).done);
        // Choosing a project loads its rows. The face changes to the rows only if there are some,
        // so an empty report would let the wait run out.
        QTRY_VERIFY_WITH_TIMEOUT(byProject->page()->state().face() == ProjectReportState::Face::rows, 30000);
        shoot(program, u"project_requisition_report"_s);
        program.nav().pushReplacementNamed(u"/project-items-report"_s);
        ProjectItemsReportScreen *goods = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((goods = program.page()->findChild<ProjectItemsReportScreen *>())
                && !goods->page()->state().isBusy() && !goods->page()->state().projectChoices().isEmpty(),
            30000);
        QVERIFY(tasktest::run(goods->page()->state().selectProject(approvedProject(goods->page()->state()))).done);
        QTRY_VERIFY_WITH_TIMEOUT(goods->page()->state().face() == ProjectReportState::Face::rows, 30000);
        // The groups of goods start folded. The first one is opened if there is one, so that its
        // lines are in the picture too.
        if (TapRow *head = goods->findChild<TapRow *>(u"projectItemGroupHead"_s))
            QTest::mouseClick(head, Qt::LeftButton);
        shoot(program, u"project_items_report"_s);

        // The same page for a draft and for an approved requisition, since the buttons and marks
        // it offers depend on the status.
        for (const auto &[shown, name] : { std::pair { draft, u"requisition_detail_draft"_s },
                 std::pair { approved, u"requisition_detail_approved"_s } }) {
            auto *detail = new RequisitionDetailScreen(program.scope(), shown);
            program.nav().push(detail);
            QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && !detail->state().isBusy(), 30000);
            shoot(program, name);
            program.nav().pop();
        }
        reportFaults();
    }
    void pricelistAndNotePages_data() { signInPages_data(); }
    // Two small areas in one session: the price lists with search, detail and form, and the notes
    // for products with their dialog.
    void pricelistAndNotePages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/pricelists"_s);
        PricelistListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<PricelistListScreen *>()) && list->isVisible()
                && list->state().face() == PricelistListState::Face::rows,
            30000);
        shoot(program, u"pricelist_list"_s);
        const Pricelist shown = list->state().pricelists().constLast();
        list->showSearchDialog();
        QDialog *search = nullptr;
        QTRY_VERIFY((search = program.window.findChild<QDialog *>(u"pricelistSearchDialog"_s)) && search->isVisible());
        shootDialog(search, u"pricelist_search"_s);

        auto *detail = new PricelistDetailScreen(program.scope(), shown);
        program.nav().push(detail);
        // The list gives a price list without its prices. The page loads them itself, so the wait
        // asks for the prices and not only for the page's face.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == PricelistDetailState::Face::shown
                && detail->state().pricelist().prices,
            30000);
        shoot(program, u"pricelist_detail"_s);
        program.nav().pop();
        shootPushed(program, new PricelistFormScreen(program.scope(), std::nullopt), u"pricelist_form_new"_s);
        // Uses the record from the list, taken before the detail page was opened.
        shootPushed(program, new PricelistFormScreen(program.scope(), shown), u"pricelist_form_edit"_s);

        program.nav().pushReplacementNamed(u"/product-note-management"_s);
        ProductNoteManagementScreen *notes = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notes = program.page()->findChild<ProductNoteManagementScreen *>())
                && notes->isVisible() && notes->state().face() == NoteManagementState::Face::rows,
            30000);
        shoot(program, u"note_management"_s);
        QTest::mouseClick(notes->addButton(), Qt::LeftButton);
        QDialog *add = nullptr;
        QTRY_VERIFY((add = program.window.findChild<QDialog *>(u"noteDialog"_s)) && add->isVisible());
        shootDialog(add, u"note_add"_s);
        reportFaults();
    }

    void pinPages_data() { signInPages_data(); }
    // The board on which products and groups are pinned for the selling screen, full, filtered to
    // nothing, and with the picker that fills a position.
    void pinPages()
    {
        QFETCH(QString, language);
        m_language = language;
        // The demo's board: every position up to 300, a generated group to offer.
        standin::StandinOptions options;
        options.demoProduction = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/product-pins"_s);
        ProductPinManagementScreen *pins = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pins = program.page()->findChild<ProductPinManagementScreen *>()) && pins->isVisible()
                && pins->state().face() == PinManagementState::Face::grid,
            30000);
        ProductGroupProvider &groups = program.scope().get<ProductGroupProvider>();
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        // The cards take names and prices from two providers that load on their own. Both have to
        // be idle, or some cards would still be without their content.
        QTRY_VERIFY_WITH_TIMEOUT(
            !groups.isLoading() && !catalogue.isLoading() && !catalogue.products().isEmpty(), 30000);
        // Filled product and group cards first, then the empty positions.
        shoot(program, u"pin_management"_s);
        pins->onlyFilledBox()->setChecked(true);
        // A text that fits none of the pinned cards. Together with the box that hides empty
        // positions it leaves nothing, which brings up the page's message.
        pins->searchField()->setText(u"zzz"_s);
        shoot(program, u"pin_management_none_found"_s);
        pins->searchField()->clear();
        pins->onlyFilledBox()->setChecked(false);

        // The picker gets the position it fills and the products and groups the page offers. It is
        // made by the test, so it is also deleted by the test after the shot.
        auto *picker = new PinItemPicker(4, pins->state().offer(), &program.window);
        picker->show();
        shootDialog(picker, u"dialog_pin_picker"_s);
        delete picker;
        reportFaults();
    }

    void countingPages_data() { signInPages_data(); }
    // Stock counts and the documents they are compared with. Both are seeded into the shop with a
    // fixed time, then shown as lists, forms and dialogs. The ids found on the way link the steps:
    // the draft count and the receipt meet in the comparison.
    void countingPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        QSqlDatabase db = m_shop->database();
        QString seedError;
        // The error text is filled by the seeding when it fails and is printed then. The same
        // variable serves the second seeding below.
        QVERIFY2(
            standin::CountingRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        QVERIFY2(
            standin::DocumentRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/countings"_s);
        CountingListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<CountingListScreen *>()) && list->isVisible()
                && list->cards().size() == 2,
            30000);
        shoot(program, u"counting_list"_s);

        QSqlQuery query(db);
        // The id of the draft is looked up in the shop's database, as the page's cards do not hand
        // it out here. The query has to find a row, which next() makes sure of.
        QVERIFY(query.exec(u"SELECT id FROM stock_counts WHERE status = 1"_s) && query.next());
        const qint64 draft = query.value(0).toLongLong();
        // The route takes the count to open as an argument. The save button being visible tells
        // that the form has loaded it and that it may still be changed.
        program.nav().pushReplacementNamed(u"/counting_form"_s, QVariantMap { { u"counting_id"_s, draft } });
        CountingFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = program.page()->findChild<CountingFormScreen *>()) && form->isVisible()
                && form->saveButton()->isVisible(),
            30000);
        shoot(program, u"counting_form"_s);
        CountingProvider &counting = program.scope().get<CountingProvider>();
        // A line from the count that the form has just loaded. The provider holds it, so this
        // works only after the wait above.
        const CountingCacheItem line = counting.cache()->items.first();
        ProductPackaging box;
        // A unit of twelve pieces for the product of that line, made up here. The product's id is
        // taken over so that the unit belongs to it.
        box.id = 1;
        box.productId = line.productId;
        box.name = u"ลัง"_s;
        box.quantityPerPackage = 12;
        auto *quantity
            = new CountingQuantityDialog(line.productName, u"8850000000010"_s, { box }, line, true, &program.window);
        quantity->open();
        shootDialog(quantity, u"dialog_counting_quantity"_s);
        quantity->reject();
        // Deleted by hand, since it was made without WA_DeleteOnClose. Nothing uses it after this
        // point.
        delete quantity;

        DocumentProvider &documents = program.scope().get<DocumentProvider>();
        auto *selection = new DocumentSelectionDialog(documents, &program.window);
        selection->open();
        QTRY_VERIFY_WITH_TIMEOUT(!selection->isLoading() && selection->cards().size() == 2, 30000);
        shootDialog(selection, u"dialog_document_selection"_s);
        // The id is copied out before the dialog is deleted, because the list of offered documents
        // belongs to the dialog.
        const qint64 receipt = selection->offered().constLast().id;
        selection->reject();
        delete selection;
        auto *comparison = new CountingComparisonDialog(documents, counting, receipt, draft, &program.window);
        comparison->open();
        // The confirm button appears after both sides have been loaded and compared, so it stands
        // for the end of that work.
        QTRY_VERIFY_WITH_TIMEOUT(comparison->confirmButton()->isVisible(), 30000);
        shootDialog(comparison, u"dialog_counting_comparison"_s);
        comparison->reject();
        delete comparison;

        program.nav().pushReplacementNamed(u"/documents"_s);
        DocumentListScreen *documentList = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((documentList = program.page()->findChild<DocumentListScreen *>())
                && documentList->isVisible() && documentList->cards().size() == 2,
            30000);
        shoot(program, u"document_list"_s);
        program.nav().pushReplacementNamed(u"/document_detail"_s, QVariantMap { { u"document_id"_s, receipt } });
        DocumentDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = program.page()->findChild<DocumentDetailScreen *>()) && detail->isVisible()
                && detail->isShowingDocument(),
            30000);
        shoot(program, u"document_detail"_s);
        reportFaults();
    }

    void bomPages_data() { signInPages_data(); }
    // The materials of a produced product: the page as loaded, with a change not yet saved, the
    // picker for a material, and the page after a load that failed.
    void bomPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        QSqlDatabase db = m_shop->database();
        QString seedError;
        QVERIFY2(standin::BomRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        const auto found = tasktest::run(ProductService().getAllProducts(u"โกโก้เย็น"_s));
        // The search must give exactly one product, since the first hit is taken as the produced
        // one.
        QVERIFY(found.value && found.value->size() == 1);
        const Product produced = found.value->constFirst();
        BomProvider &holder = program.scope().get<BomProvider>();
        program.nav().pushReplacementNamed(u"/bom-management"_s, produced.toJson().toVariantMap());
        BomManagementScreen *screen = nullptr;
        // The provider is shared and says which product its lines belong to. Comparing the id
        // makes sure they are those of this product.
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<BomManagementScreen *>()) && screen->isVisible()
                && holder.loadedProductId() == std::optional<qint64>(produced.id) && !holder.isLoading(),
            30000);
        shoot(program, u"bom_management"_s);
        // An edit brings the save button onto the title bar.
        holder.updateQuantity(0, 25);
        // The button depends on there being something to save, so its appearance shows that the
        // page has noticed the change.
        QTRY_VERIFY(screen->saveButton()->isVisible());
        shoot(program, u"bom_management_edited"_s);

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        BomMaterialPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = program.window.findChild<BomMaterialPicker *>()) && picker->isVisible()
                && picker->list()->model()->rowCount() > 0,
            30000);
        const QModelIndex row = picker->list()->model()->index(1, 0);
        // Item views take the mouse on their viewport, and visualRect() gives the row's place in
        // the same coordinates. A click sent to the list itself would not reach the row.
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->visualRect(row).center());
        // The field for the quantity comes up once a material is chosen, which shows that the
        // click has hit a row.
        QTRY_VERIFY(picker->quantityField()->isVisible());
        shootDialog(picker, u"dialog_bom_material_picker"_s);

        // A produced product the server does not know: the failed load's banner over the empty view.
        Product unknown = produced;
        unknown.id = 999999;
        // The copy keeps nothing but the name and the other plain fields of the real product. With
        // an unknown id and no barcode the shop has nothing to find it by.
        unknown.barcode.reset();
        program.nav().pushReplacementNamed(u"/bom-management"_s, unknown.toJson().toVariantMap());
        // The same class of page is shown again, so the product's id is compared to tell the new
        // page from the one before it.
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<BomManagementScreen *>()) && screen->isVisible()
                && screen->product().id == unknown.id && !holder.isLoading() && holder.error().has_value(),
            30000);
        shoot(program, u"bom_management_failed"_s);
        reportFaults();
    }

    // The dot-matrix settings page: its three tabs, the editor over a picture of a paper form
    // and zoomed in, and the reset question.
    void dotMatrixPages_data() { signInPages_data(); }
    // The settings for the dot-matrix printer: two tabs of fields and the visual editor, which is
    // shown empty, over a picture of a form, and enlarged.
    void dotMatrixPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        useLanguage(program);
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        program.nav().pushNamed(u"/dotmatrix-settings"_s);
        DotMatrixSettingsScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<DotMatrixSettingsScreen *>())
                && screen->isVisible() && !screen->state().isLoading(),
            10000);
        shoot(program, u"dotmatrix_manual"_s);
        screen->tabs()->setCurrentIndex(1);
        shoot(program, u"dotmatrix_visibility"_s);
        screen->tabs()->setCurrentIndex(2);
        shoot(program, u"dotmatrix_editor"_s);
        // A paper form with ruled boxes, as a shop would photograph it.
        QTemporaryDir folder;
        // The picture is 1200 px wide and 1697 px high, which is the proportion of an A4 sheet, so
        // it lies over the editor's page without being stretched.
        QImage form(1200, 1697, QImage::Format_RGB32);
        form.fill(QColor(0xFF, 0xF8, 0xE1));
        {
            // The painter lives in a block of its own, so it has finished with the image before
            // the image is saved.
            QPainter painter(&form);
            painter.setPen(QPen(QColor(0x8D, 0x6E, 0x63), 4));
            painter.drawRect(40, 40, 560, 300);
            painter.drawRect(640, 40, 520, 300);
            painter.drawRect(40, 380, 1120, 900);
            // Draws the lines of the table every 60 px from 460 to 1240, inside the box that runs
            // from 380 to 1280.
            for (int y = 460; y < 1280; y += 60)
                painter.drawLine(40, y, 1160, y);
            painter.drawRect(640, 1320, 520, 300);
            QFont big = painter.font();
            big.setPixelSize(48);
            painter.setFont(big);
            painter.drawText(QRect(40, 1320, 560, 120), Qt::AlignCenter, u"ใบกำกับภาษี"_s);
        }
        const QString path = folder.filePath(u"form.png"_s);
        // Saved to a folder that is removed again at the end of the function, so nothing of it
        // stays on the machine.
        QVERIFY(form.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Sets what the next picture dialog answers. It has to come before the click, or the click
        // would open a file dialog that waits for a user.
        PicturePicker::setNextAnswer(PickedPicture { u"form.png"_s, path, bytes.size(), bytes });
        screen->editor()->uploadButton()->click();
        // The canvas gets its background some time after the click. Until then the slider and the
        // zoom below would act on an empty page.
        QTRY_VERIFY(!screen->editor()->canvas()->background().isNull());
        screen->editor()->opacitySlider()->setValue(5);
        shoot(program, u"dotmatrix_editor_form"_s);
        screen->editor()->canvas()->setZoom(2, QPointF(0, 0));
        shoot(program, u"dotmatrix_editor_zoomed"_s);
        // The click asks before it resets anything. The picture is of the question, and closing it
        // leaves the settings as they were.
        screen->resetButton()->click();
        QDialog *reset = nullptr;
        QTRY_VERIFY((reset = program.window.findChild<QDialog *>(u"dotMatrixResetDialog"_s)));
        shootDialog(reset, u"dialog_dotmatrix_reset"_s);
        reportFaults();
    }

    void inventoryPages_data() { signInPages_data(); }
    // The stock's pages over a shop with demo stock: locations, the stock report by location and
    // by group, serial numbers, and lots that expire.
    void inventoryPages()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions withStock;
        withStock.demoInventory = true;
        m_shop = std::make_unique<standin::StandinServer>(withStock);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"manager"_s, u"manager1234"_s, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/stock-locations"_s);
        StockLocationListScreen *locations = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((locations = program.page()->findChild<StockLocationListScreen *>())
                && !locations->state().list().isLoading() && locations->cards().size() == 2,
            30000);
        shoot(program, u"stock_location_list"_s);
        QTest::mouseClick(locations->addButton(), Qt::LeftButton);
        // The form opened from the list is itself the navigator's page, so a cast tells whether it
        // is in front.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<StockLocationFormScreen *>(program.page()), 30000);
        shoot(program, u"stock_location_form"_s);

        program.nav().pushReplacementNamed(u"/stock-report"_s);
        StockReportScreen *report = nullptr;
        // The report needs a location before it asks for the stock. The table's number of products
        // is checked at the end, as the model is filled from the answer.
        QTRY_VERIFY_WITH_TIMEOUT((report = program.page()->findChild<StockReportScreen *>())
                && report->state().selectedLocation() && !report->state().report().isLoading()
                && report->tableModel()->productCount() > 0,
            30000);
        shoot(program, u"stock_report_location"_s);
        report->tabs()->setCurrentIndex(1);
        // Both tabs use one report object. The group report being there tells that the answer is
        // the one for this tab and not the location's from before.
        QTRY_VERIFY_WITH_TIMEOUT(
            !report->state().report().isLoading() && report->state().report().productGroupReport(), 30000);
        shoot(program, u"stock_report_groups"_s);
        report->tabs()->setCurrentIndex(0);
        // Going back replaces the group report. The wait for its absence makes sure the first
        // tab's request has ended before the page is left.
        QTRY_VERIFY_WITH_TIMEOUT(
            !report->state().report().isLoading() && !report->state().report().productGroupReport(), 30000);

        program.nav().pushReplacementNamed(u"/serial-numbers"_s);
        SerialNumberListScreen *serials = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((serials = program.page()->findChild<SerialNumberListScreen *>())
                && !serials->state().isLoading() && !serials->cards().isEmpty(),
            30000);
        // The cards are folded, with the numbers under the product's line. A click on that line
        // opens the first one.
        QTest::mouseClick(
            serials->cards().constFirst()->findChild<QWidget *>(u"serialProductHeader"_s), Qt::LeftButton);
        shoot(program, u"serial_number_list"_s);
        program.nav().push(new SerialNumberDetailScreen(program.scope(), u"SN-2025-0016"_s));
        // The page is pushed by the number alone and fetches its history itself. The cast is
        // repeated, as the first one guards the second.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SerialNumberDetailScreen *>(program.page())
                && qobject_cast<SerialNumberDetailScreen *>(program.page())->state().track(),
            30000);
        shoot(program, u"serial_number_detail"_s);

        program.nav().pushReplacementNamed(u"/expiration-management"_s);
        ExpirationManagementScreen *lots = nullptr;
        // The demo stock has six lots with a date. All of them have to be drawn before the picture
        // is taken.
        QTRY_VERIFY_WITH_TIMEOUT(
            (lots = program.page()->findChild<ExpirationManagementScreen *>()) && lots->cards().size() == 6, 30000);
        shoot(program, u"expiration_management"_s);
        QTest::mouseClick(lots->createButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CreateExpirationScreen *>(program.page()), 30000);
        shoot(program, u"expiration_entry"_s);
        program.nav().pushReplacementNamed(u"/expiration-report"_s);
        ExpirationReportScreen *expiring = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (expiring = program.page()->findChild<ExpirationReportScreen *>()) && expiring->model()->rowCount() > 0,
            30000);
        shoot(program, u"expiration_report"_s);
        reportFaults();
    }

    void bookingPages_data() { signInPages_data(); }
    // Rooms, staff and equipment with a booking each for today, shown as lists, as a form with its
    // two pickers, as a timeline and as timers. The data is written into the shop before the
    // program starts.
    void bookingPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        QSqlQuery seed(m_shop->database());
        const QStringList rooms { u"ห้องคาราโอเกะ 1"_s, u"ห้องคาราโอเกะ 2"_s, u"ห้องประชุม"_s, u"ช่างตัดผม"_s, u"ช่างนวด"_s,
            u"โปรเจคเตอร์"_s, u"ห้อง VIP"_s };
        for (qsizetype i = 0; i < rooms.size(); ++i) {
            // The entries 0, 1, 2 and 6 are rooms, 3 and 4 staff, and 5 is equipment, so each kind
            // of resource appears.
            const QString type = i < 3 || i == 6 ? u"room"_s : i < 5 ? u"staff"_s : u"equipment"_s;
            // The four texts go in with one call and the order number with the next. The last
            // entry is written as not active, which the timeline and the timers further down leave
            // out.
            QVERIFY(seed.exec(u"INSERT INTO resources (name, resource_type, color, is_active, display_order,"
                              " created_at, updated_at) VALUES ('%1', '%2', '%3', %4, %5, '', '')"_s
                                  .arg(rooms.at(i), type, i % 2 ? u"#1E88E5"_s : u"#8E24AA"_s, i == 6 ? u"0"_s : u"1"_s)
                                  .arg(i)));
            // The bookings begin an hour apart, at 9:00 for the first and 15:00 for the seventh,
            // and last an hour and a half. They are made in local time and stored in UTC, so they
            // stand at these hours on the pages.
            const QString start
                = QDateTime(QDate::currentDate(), QTime(9 + int(i), 0)).toUTC().toString(Qt::ISODateWithMs);
            const QString end
                = QDateTime(QDate::currentDate(), QTime(10 + int(i), 30)).toUTC().toString(Qt::ISODateWithMs);
            // The first argument fills the number of the booking, the resource and the customer at
            // once. It relies on the resources getting the ids 1 to 7 in a new shop. Every third
            // booking, starting with the first, is pending.
            QVERIFY(seed.exec(u"INSERT INTO bookings (booking_number, resource_id, customer_name, customer_phone,"
                              " start_time, end_time, status, created_at, updated_at) VALUES ('BK-00000%1', %1,"
                              " 'คุณลูกค้า %1', '0812345678', '%2', '%3', '%4', '', '')"_s.arg(i + 1)
                                  .arg(start, end, i % 3 ? u"confirmed"_s : u"pending"_s)));
        }
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/resources"_s);
        ResourceListScreen *resources = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((resources = program.page()->findChild<ResourceListScreen *>())
                && resources->isVisible() && resources->cards().size() == rooms.size(),
            30000);
        shoot(program, u"resource_list"_s);
        program.nav().pushReplacementNamed(u"/bookings"_s);
        BookingListScreen *bookings = nullptr;
        // One booking per resource, so as many cards as there are rooms in the list above. The
        // inactive room's booking is among them.
        QTRY_VERIFY_WITH_TIMEOUT((bookings = program.page()->findChild<BookingListScreen *>()) && bookings->isVisible()
                && bookings->cards().size() == rooms.size(),
            30000);
        // Opens the first card, so that the picture shows a folded and an unfolded card next to
        // each other.
        bookings->cards().first()->findChild<QToolButton *>(u"bookingCardExpand"_s)->click();
        shoot(program, u"booking_list"_s);
        // The task goes on until the form is closed, so it is started and left to run while the
        // form is photographed.
        core::runDetached(bookings->openForm(bookings->state().bookings().bookings().first()), u"test"_s);
        BookingFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<BookingFormScreen *>(program.page()))
                && form->state().resources().size() == rooms.size(),
            30000);
        shoot(program, u"booking_form"_s);
        form->findChild<QPushButton *>(u"bookingDateBox"_s)->click();
        QDialog *calendar = nullptr;
        QTRY_VERIFY((calendar = program.window.findChild<QDialog *>(u"datePickerDialog"_s)) && calendar->isVisible());
        shootDialog(calendar, u"dialog_booking_date"_s);
        form->findChild<QPushButton *>(u"bookingStartBox"_s)->click();
        QDialog *wheel = nullptr;
        QTRY_VERIFY((wheel = program.window.findChild<QDialog *>(u"bookingTimeWheel"_s)) && wheel->isVisible());
        shootDialog(wheel, u"dialog_booking_time_wheel"_s);
        wheel->reject();
        program.nav().pushReplacementNamed(u"/resource-timeline"_s);
        ResourceTimelineScreen *day = nullptr;
        // One box less than there are resources, since the inactive room has no row on the
        // timeline.
        QTRY_VERIFY_WITH_TIMEOUT((day = program.page()->findChild<ResourceTimelineScreen *>()) && day->isVisible()
                && day->view()->boxRects().size() == rooms.size() - 1,
            30000);
        shoot(program, u"resource_timeline"_s);

        QVERIFY(tasktest::run(program.scope().get<ShiftProvider>().openShift(std::nullopt, 0)).value);
        // The condition keeps no page, so the timers stand alone at the bottom of the stack. The
        // shift opened just before has to be open by then.
        program.nav().pushNamedAndRemoveUntil(u"/resource-timer"_s, [](const core::RouteSettings &) { return false; });
        ResourceTimerScreen *timer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((timer = program.page()->findChild<ResourceTimerScreen *>()) && timer->isVisible()
                && timer->tiles().size() == rooms.size() - 1,
            30000);
        shoot(program, u"resource_timer"_s);
        reportFaults();
    }

    void labelRunPages_data() { signInPages_data(); }
    // The pages that print runs of labels, for serial numbers and for weighed goods, with a scale
    // made up for the test. A product sold by weight is created first, since the weight page
    // offers no others.
    void labelRunPages()
    {
        QFETCH(QString, language);
        m_language = language;
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        // The scale is on and weighs 1.25 kg.
        struct LabelScale final : IWeightScaleService
        {
            // Succeeds at once with the same weight each time, so the reading on the page does not
            // change between two pictures.
            QCoro::Task<WeightResult> readWeight(WeightScaleConfig) override
            {
                WeightResult r;
                r.success = true;
                r.weight = 1.25;
                co_return r;
            }
            // Says yes to any port and gives back the one it was asked about.
            QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig c) override
            {
                co_return ConnectionTestResult { true, QString(), c.comPort };
            }
            QStringList getAvailablePorts() override { return {}; }
        };
        // The scale is handed in before the program starts, so that the program's first use of the
        // service already gets it. It applies to the whole process and is taken back at the end of
        // this function.
        WeightScaleService::setFactory([] { return std::make_unique<LabelScale>(); });
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        // The category of an existing product is needed for the new one below, so the catalogue
        // has to be loaded first.
        QVERIFY(tasktest::run(catalogue.loadProducts()).done);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.products().isEmpty() && !catalogue.isLoading(), 15000);
        // A product sold by the kilogram, its five-digit barcode what its labels carry.
        Product pork;
        pork.name = u"หมูสับ (ชั่งน้ำหนัก)"_s;
        pork.barcode = u"56789"_s;
        pork.price = 120;
        pork.cost = 90;
        pork.isWeight = true;
        // Borrowed from the first product of the catalogue, so the shop knows the category.
        pork.categoryId = catalogue.products().constFirst().categoryId;
        const auto created = tasktest::run(catalogue.createProduct(pork));
        QVERIFY2(created.value && created.value->product.id > 0, qPrintable(created.failureText()));
        // Fetches the list from the shop again, and the load after it brings the new product into
        // the provider. Without this the weight page could still work from the list as it was
        // before.
        QVERIFY(tasktest::run(catalogue.reloadAllProducts()).done);
        QVERIFY(tasktest::run(catalogue.loadProducts()).done);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.isLoading(), 15000);
        QVERIFY(tasktest::run(program.scope().get<SettingsProvider>().loadSettings()).done);

        // A run of seven serial numbers of a product.
        program.nav().pushReplacementNamed(u"/serial-barcode-print"_s);
        SerialBarcodePrintScreen *serial = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((serial = program.page()->findChild<SerialBarcodePrintScreen *>())
                && serial->isVisible() && serial->state().hasPrinterSettings(),
            10000);
        serial->state().selectProduct(catalogue.products().at(1));
        serial->prefixField()->setText(u"SN2026"_s);
        serial->startField()->setText(u"1"_s);
        serial->endField()->setText(u"7"_s);
        // The preview comes up when a product, a prefix and both ends of the run are there. From 1
        // to 7 makes seven labels.
        QTRY_VERIFY(serial->previewCard()->isVisible());
        shoot(program, u"serial_barcode_print"_s);
        // The matches float over the page under the search field.
        serial->searchField()->setFocus();
        serial->searchField()->selectAll();
        // The text chosen above is selected first, so the typed letter replaces it. Typing through
        // key events makes the field search as it does for a user.
        QTest::keyClicks(serial->searchField(), u"a"_s);
        QTRY_VERIFY(serial->matchList()->isVisible());
        shoot(program, u"serial_barcode_print_matches"_s);

        // The weight page with the scale's reading and a weighed product chosen.
        WeightScaleConfig scale;
        scale.enabled = true;
        scale.comPort = u"COM3"_s;
        // Saving the configuration switches the scale on for the program. The page is opened after
        // it, so it finds a scale when it looks for one.
        QVERIFY(tasktest::run(program.scope().get<WeightScaleProvider>().saveConfig(scale)).value.value_or(false));
        program.nav().pushReplacementNamed(u"/weight-barcode-print"_s);
        WeightBarcodePrintScreen *weight = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((weight = program.page()->findChild<WeightBarcodePrintScreen *>())
                && weight->isVisible() && !weight->state().weighedProducts().isEmpty(),
            10000);
        // The first of the weighed products. The catalogue is expected to have at least the one
        // created above.
        weight->state()._selectProduct(weight->state().weighedProducts().constFirst());
        // The button is enabled only when a product is chosen and a weight has been read, so it
        // stands for both.
        QTRY_VERIFY_WITH_TIMEOUT(weight->printButton()->isEnabled(), 10000);
        shoot(program, u"weight_barcode_print"_s);

        // The scale switched off.
        scale.enabled = false;
        QVERIFY(tasktest::run(program.scope().get<WeightScaleProvider>().saveConfig(scale)).value.value_or(false));
        program.nav().pushReplacementNamed(u"/weight-barcode-print"_s);
        // The page is opened a second time after the scale was switched off. The message in place
        // of the reading tells that the new page has taken the change.
        QTRY_VERIFY_WITH_TIMEOUT((weight = program.page()->findChild<WeightBarcodePrintScreen *>())
                && weight->isVisible() && weight->messageLabel()->isVisible(),
            10000);
        shoot(program, u"weight_barcode_print_scale_off"_s);

        // One picture of each new label.
        LabelPrinterSettings settings;
        // A label of 50 by 40, given as texts because the settings keep them that way.
        settings.printerName = u"Label Printer"_s;
        settings.labelWidth = u"50"_s;
        settings.labelHeight = u"40"_s;
        LabelImages::serialImage(u"8850123456787"_s, u"กาแฟเย็นกระป๋อง"_s, u"SN20260001"_s, settings)
            .save(QStringLiteral("%1/label_serial-%2.png").arg(shotFolder(), m_language));
        // The price fits the weight: 1.25 kg at the 120 per kilogram set for the product above
        // makes 150.
        LabelImages::weightImage(u"หมูสับ (ชั่งน้ำหนัก)"_s, settings, u"2156789012500"_s, 150, 1.25)
            .save(QStringLiteral("%1/label_weight-%2.png").arg(shotFolder(), m_language));
        // Gives the service its normal scale back, so the tests that follow do not weigh with this
        // one.
        WeightScaleService::setFactory({});
        reportFaults();
    }

private:
    // A stock page pushed on the navigator and shot once its state has loaded.
    // `opened` tells a page whose load starts only after it is first shown (so it is not loading
    // yet right after the push) that its load has ended.
    template <class Page, class Opened = bool (*)(Page *)>
    Page *shootStockPage(
        Program &program, Page *page, const QString &name, Opened opened = [](Page *) { return true; })
    {
        // The page is given back to the caller and stays on the stack, unlike with shootPushed().
        // The caller pops it, after opening dialogs from it if need be.
        program.nav().push(page);
        // The macro contains a plain return, which does not compile in a function that gives back
        // a pointer. Inside a lambda of its own it returns from there; a failed wait is recorded
        // and the picture is still taken.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && !page->state().isLoading() && opened(page), 30000); }();
        shoot(program, name);
        return page;
    }

private Q_SLOTS:
    void stockDocumentPages_data() { signInPages_data(); }
    // Stock adjustments and transfers, each as a list, an empty form, a finished document and a
    // draft with its dialogs. The documents are made through the providers first, because the
    // lists are expected to hold exactly two of each.
    void stockDocumentPages()
    {
        QFETCH(QString, language);
        m_language = language;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"admin"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"admin1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);

        // A confirmed sheet and a draft of the shop's first products.
        auto &sheets = program.scope().get<StockAdjustmentProvider>();
        // Asked from the shop and reduced to an empty list if the request failed, which the check
        // below then reports.
        const QList<StockLocation> locations
            = tasktest::run(program.scope().get<StockLocationProvider>().getAllStockLocations())
                  .value.value_or(QList<StockLocation>());
        QVERIFY(!locations.isEmpty());
        StockAdjustment sheet;
        sheet.stockLocationId = locations.constFirst().id;
        for (const qint64 product : { 1, 2, 3 }) {
            // The result is wrapped twice: the outer level tells whether the request worked, the
            // inner one whether the product has stock there. Both have to hold before the values
            // are read.
            const auto stock = tasktest::run(sheets.getProductStock(sheet.stockLocationId, product)).value;
            QVERIFY(stock && *stock);
            StockAdjustmentItem line;
            line.productId = product;
            line.productName = (*stock)->productName;
            line.systemQuantity = (*stock)->currentQuantity;
            // Gives the three lines a different outcome: product 1 is counted one short, product 2
            // is right, and product 3 has one too many.
            line.countedQuantity = (*stock)->currentQuantity + double(product) - 2;
            sheet.items.append(line);
        }
        sheet.notes = u"นับประจำเดือน"_s;
        QVERIFY(tasktest::run(sheets.createAdjustment(sheet)).value.value_or(false));
        // The provider keeps the sheet that was just created as the current one, so the id is read
        // before the next one is created.
        const qint64 confirmedId = *sheets.currentAdjustment()->id;
        QVERIFY(tasktest::run(sheets.confirmAdjustment(confirmedId)).value.value_or(false));
        // The same sheet is sent a second time and not confirmed. It gets an id of its own and
        // remains as the draft.
        QVERIFY(tasktest::run(sheets.createAdjustment(sheet)).value.value_or(false));
        const qint64 draftId = *sheets.currentAdjustment()->id;

        program.nav().pushReplacementNamed(u"/stock-adjustments"_s);
        StockAdjustmentListScreen *sheetList = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheetList = program.page()->findChild<StockAdjustmentListScreen *>())
                && sheetList->isVisible() && sheetList->cards().size() == 2,
            30000);
        shoot(program, u"stock_adjustment_list"_s);
        // Without an id the form opens for a new sheet. The next two pictures give it the
        // confirmed sheet and the draft.
        shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), std::nullopt), u"stock_adjustment_form_new"_s);
        program.nav().pop();
        shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), confirmedId), u"stock_adjustment_form_confirmed"_s);
        program.nav().pop();
        auto *draft = shootStockPage(
            program, new StockAdjustmentFormScreen(program.scope(), draftId), u"stock_adjustment_form_draft"_s);
        // The dialog's task ends when the dialog is closed, so it is started detached and the
        // dialog found afterwards. The search below works in the same way.
        core::runDetached(draft->editCount(0), u"screenshots"_s);
        AdjustmentCountDialog *count = nullptr;
        QTRY_VERIFY((count = program.window.findChild<AdjustmentCountDialog *>()) && count->isVisible());
        shootDialog(count, u"stock_adjustment_count"_s);
        core::runDetached(draft->showProductSearch(), u"screenshots"_s);
        AdjustmentProductSearchDialog *search = nullptr;
        QTRY_VERIFY((search = program.window.findChild<AdjustmentProductSearchDialog *>()) && search->isVisible());
        shootDialog(search, u"stock_adjustment_search"_s);
        program.nav().pop();

        // Transfers to a second location: a draft with a line in packs, and a completed one.
        auto &transfers = program.scope().get<StockTransferProvider>();
        // A second location, since a transfer needs one to go to. The empty one put in on failure
        // has no valid id, which the next line checks.
        const StockLocation second = tasktest::run(
            program.scope().get<StockLocationProvider>().createStockLocation(StockLocation { 0, u"คลังหลังร้าน"_s, {}, {},
                true, false, {}, {} })).value.value_or(StockLocation {});
        QVERIFY(second.id > 0);
        // The first line moves 12 in packs of 6, the second 3 single pieces with a note. The form
        // shows a packed and a plain line for them.
        QList<StockTransferItemRequest> moved { { 1, 12, std::nullopt, u"แพ็ค 6"_s, 90, 6 },
            { 2, 3, u"ฝากชั้นบน"_s, std::nullopt, std::nullopt, std::nullopt } };
        std::optional<StockTransfer> completed;
        for (int i = 0; i < 2; ++i) {
            // Each transfer asks for its own number just before it is made, so the second one does
            // not repeat the first one's.
            const std::optional<QString> number
                = tasktest::run(transfers.getNextTransferNumber()).value.value_or(std::nullopt);
            QVERIFY(number);
            CreateStockTransferRequest request { *number, sheet.stockLocationId, second.id, u"เติมของ"_s, moved };
            const auto created
                = tasktest::run(transfers.createStockTransfer(std::move(request))).value.value_or(std::nullopt);
            QVERIFY(created);
            // The first transfer is confirmed and the second left as it is. This gives one
            // finished transfer and one draft.
            if (i == 0) {
                QVERIFY(tasktest::run(transfers.confirmStockTransfer(created->id)).value.value_or(false));
                completed = created;
            }
        }
        // A form that is not loading may still show the text that stands there until its number
        // has come. The form counts as open when this text has been replaced.
        const auto transferOpened
            = [](StockTransferFormScreen *form) { return form->state().numberText() != u"กำลังโหลด..."_s; };
        program.nav().pushReplacementNamed(u"/stock-transfers"_s);
        StockTransferListScreen *transferList = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((transferList = program.page()->findChild<StockTransferListScreen *>())
                && transferList->isVisible() && transferList->cards().size() == 2
                && !transferList->holder().isLoading(),
            30000);
        shoot(program, u"stock_transfer_list"_s);
        // The list puts the newest first, so the draft, which was made last, stands at the front
        // and the completed transfer at the end.
        const StockTransfer draftTransfer = transferList->holder().transfers().constFirst();
        const StockTransfer doneTransfer = transferList->holder().transfers().constLast();
        shootStockPage(program, new StockTransferFormScreen(program.scope(), std::nullopt),
            u"stock_transfer_form_new"_s, transferOpened);
        program.nav().pop();
        shootStockPage(program, new StockTransferFormScreen(program.scope(), doneTransfer),
            u"stock_transfer_form_completed"_s, transferOpened);
        program.nav().pop();
        auto *transferForm = shootStockPage(program, new StockTransferFormScreen(program.scope(), draftTransfer),
            u"stock_transfer_form_draft"_s, transferOpened);
        // Both lines of the draft have to be there, since the first of them is opened for editing
        // next.
        QVERIFY(transferForm->state().lines().size() == 2);
        core::runDetached(transferForm->editItem(0), u"screenshots"_s);
        TransferLineDialog *lineDialog = nullptr;
        QTRY_VERIFY((lineDialog = program.window.findChild<TransferLineDialog *>()) && lineDialog->isVisible());
        shootDialog(lineDialog, u"stock_transfer_edit_line"_s);
        core::runDetached(transferForm->addItem(), u"screenshots"_s);
        TransferProductDialog *picker = nullptr;
        // The dialog has products to fetch before it shows, so it is given more time than the one
        // for a line.
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = program.window.findChild<TransferProductDialog *>()) && picker->isVisible(), 30000);
        shootDialog(picker, u"stock_transfer_product"_s);
        // The form's wait for the picker ends (and lets the dialog go) before the program does.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<TransferProductDialog *>(), 30000);
        program.nav().pop();
        reportFaults();
    }

    // One room's month: bookings through the month, two overlapping ones, and a day of seven.
    void monthlySchedulePages_data() { signInPages_data(); }
    // One room over a whole month, with days that hold one, two and seven bookings. All days lie
    // before the 28th, so the dates exist in any month.
    void monthlySchedulePages()
    {
        QFETCH(QString, language);
        m_language = language;
        QSqlQuery seed(m_shop->database());
        QVERIFY(seed.exec(u"INSERT INTO resources (name, resource_type, color, is_active, display_order, created_at,"
                          " updated_at) VALUES ('ห้องคาราโอเกะ 1', 'room', '#8E24AA', 1, 0, '', '')"_s));
        // The room's id is taken from the database that has just assigned it, and all bookings
        // below refer to it.
        const qint64 room = seed.lastInsertId().toLongLong();
        // The first of the current month. The page opens on this month, so the bookings are in
        // view without turning any pages.
        const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // What differs from booking to booking: the day of the month, the hour it starts, how long
        // it lasts, who booked and its status. The other columns are worked out in the loop.
        struct Seeded
        {
            int day;
            int hour;
            int minutes;
            QString customer;
            QString status;
        };
        // The two bookings of the 5th begin at the same hour and overlap, and the last one has no
        // customer. Between them the entries go through the five statuses a booking has here.
        QList<Seeded> seeded { { 2, 10, 90, u"คุณสมชาย ใจดี"_s, u"confirmed"_s }, { 5, 13, 60, u"คุณมานี"_s, u"pending"_s },
            { 5, 13, 120, u"คุณปิติ (ซ้อน)"_s, u"confirmed"_s },
            { 9, 9, 60, u"บริษัท เอ บี ซี จำกัด สาขาใหญ่"_s, u"completed"_s }, { 12, 18, 60, u"คุณชูใจ"_s, u"cancelled"_s },
            { 20, 11, 60, u"คุณวีระ"_s, u"no_show"_s }, { 27, 15, 90, QString(), u"pending"_s } };
        // Seven bookings on the 16th, from 9:00 to 15:00, one each hour. That is more than a day's
        // cell has room for.
        for (int i = 0; i < 7; ++i)
            seeded.append({ 16, 9 + i, 60, u"ลูกค้าวันเต็ม %1"_s.arg(i + 1), i % 2 ? u"pending"_s : u"confirmed"_s });
        int number = 0;
        for (const Seeded &b : std::as_const(seeded)) {
            // The day counts from 1 while addDays() counts from 0, so the 2nd is one day after the
            // first of the month.
            const QDateTime start(month.addDays(b.day - 1), QTime(b.hour, 0));
            seed.prepare(
                u"INSERT INTO bookings (booking_number, resource_id, customer_name, customer_phone, start_time,"
                " end_time, status, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', '')"_s);
            // Fills the number up with zeros to six places, so the first booking is BK-000001. The
            // counter is raised here and read again for the note below.
            seed.addBindValue(u"BK-%1"_s.arg(++number, 6, 10, QLatin1Char('0')));
            seed.addBindValue(room);
            // A missing customer is stored as NULL for the name and the phone and not as an empty
            // text.
            seed.addBindValue(b.customer.isEmpty() ? QVariant() : QVariant(b.customer));
            seed.addBindValue(b.customer.isEmpty() ? QVariant() : QVariant(u"0812345678"_s));
            seed.addBindValue(start.toUTC().toString(Qt::ISODateWithMs));
            // The end is worked out from the start in local time and turned into UTC afterwards,
            // as the start is.
            seed.addBindValue(start.addSecs(b.minutes * 60).toUTC().toString(Qt::ISODateWithMs));
            seed.addBindValue(b.status);
            // Only the first booking has a note. It is the one whose details are opened at the
            // end.
            seed.addBindValue(number == 1 ? QVariant(u"ขอห้องริมหน้าต่าง"_s) : QVariant());
            QVERIFY2(seed.exec(), qPrintable(seed.lastError().text()));
        }
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), u"manager"_s);
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), u"manager1234"_s);
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        AuthProvider &auth = program.scope().get<AuthProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(auth.isAuthenticated() && !auth.isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/resource-monthly-schedule"_s);
        ResourceMonthlyScheduleScreen *schedule = nullptr;
        // Six days of one entry, one of two, and the full day's three and "+4 เพิ่มเติม".
        QTRY_VERIFY_WITH_TIMEOUT((schedule = program.page()->findChild<ResourceMonthlyScheduleScreen *>())
                && schedule->isVisible() && schedule->view()->entryTexts().size() == 11,
            30000);
        // The eleven entries are one each on the 2nd, 9th, 12th, 20th and 27th, two on the 5th,
        // and four lines on the 16th: three of its seven bookings and this one for the other four.
        QVERIFY(schedule->view()->entryTexts().contains(u"+4 เพิ่มเติม"_s));
        shoot(program, u"resource_monthly_schedule"_s);
        // The cells count from 0, so index 1 is the 2nd of the month, the day of the booking with
        // a note.
        const month::Cell &second = schedule->view()->grid().cells.at(1);
        // The month is painted and has no widget for an entry, so the click goes to the middle of
        // the rectangle the grid has kept for it.
        QTest::mouseClick(schedule->view(), Qt::LeftButton, {}, second.entries.first().rect.center().toPoint());
        QDialog *details = nullptr;
        QTRY_VERIFY((details = program.window.findChild<QDialog *>(u"bookingDetailsDialog"_s)) && details->isVisible());
        shootDialog(details, u"dialog_resource_month_booking"_s);
        details->reject();
        reportFaults();
    }

    void purchaseListPages_data() { signInPages_data(); }
    // The supplier list (full, and searched to nothing), the supplier form (empty, then with its own
    // checks' and the shop's messages), and the purchase order list with and without a filter.
    void purchaseListPages()
    {
        QFETCH(QString, language);
        m_language = language;
        // The demo's suppliers and orders are asked for when the shop is made, so the server from
        // init() is replaced before the program is pointed at it.
        standin::StandinOptions purchasing;
        purchasing.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(purchasing);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);

        program.nav().pushReplacementNamed(u"/suppliers"_s);
        SupplierListScreen *suppliers = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((suppliers = program.page()->findChild<SupplierListScreen *>())
                && suppliers->isVisible() && !suppliers->state().list().isLoading() && !suppliers->cards().isEmpty(),
            30000);
        shoot(program, u"supplier_list"_s);
        // Setting the search does not fetch anything by itself here; the load that follows is run
        // to its end. The cards disappearing is the sign that the page has drawn the empty answer.
        suppliers->state().applySearch(u"ไม่มีร้านนี้"_s);
        QVERIFY(tasktest::run(suppliers->state().load()).done);
        QTRY_VERIFY_WITH_TIMEOUT(suppliers->cards().isEmpty(), 30000);
        shoot(program, u"supplier_list_empty"_s);

        auto *form = new SupplierFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), 30000);
        shoot(program, u"supplier_form_new"_s);
        // A negative limit together with an empty name, so the form's own checks have more than
        // one field to complain about.
        form->field(u"credit_limit"_s)->lineEdit()->setText(u"-1"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(form->field(u"name"_s)->errorText().has_value());
        shoot(program, u"supplier_form_checks"_s);
        form->field(u"name"_s)->lineEdit()->setText(u"ร้านทดสอบ"_s);
        form->field(u"credit_limit"_s)->lineEdit()->setText(u"1000"_s);
        // The name and the limit are in order now, and the form lets the entry through. The shop
        // is the one that turns the address down, so the message comes after the save has ended.
        form->field(u"email"_s)->lineEdit()->setText(u"not-an-address"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().isSaving() && form->field(u"email"_s)->errorText(), 30000);
        shoot(program, u"supplier_form_refused"_s);
        program.nav().pop();
        // The refusal's message does not follow into the order list's pictures.
        if (auto *bar = program.window.findChild<core::SnackBarHost *>())
            bar->dismiss();

        program.nav().pushReplacementNamed(u"/purchase-orders"_s);
        PurchaseOrderListScreen *orders = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((orders = program.page()->findChild<PurchaseOrderListScreen *>())
                && orders->isVisible() && !orders->state().isBusy() && !orders->cards().isEmpty()
                && !orders->state().suppliers().isEmpty(),
            30000);
        shoot(program, u"purchase_order_list"_s);
        shootListEnd(program, u"purchase_order_list_end"_s, u"purchaseOrderAddButton"_s);
        // Narrows the list in each way at once: by status, by supplier and by dates. The supplier
        // is the first one offered, so it is certain to exist.
        PurchaseOrderListState::Filters drafts;
        drafts.status = u"draft"_s;
        drafts.supplierId = orders->state().suppliers().constFirst().id;
        drafts.startDate = QDate(2020, 1, 1);
        drafts.endDate = QDate::currentDate().addDays(30);
        QVERIFY(tasktest::run(orders->applyFilters(drafts)).done);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->state().isBusy(), 30000);
        shoot(program, u"purchase_order_list_filtered"_s);
        QTest::mouseClick(orders->filterButton(), Qt::LeftButton);
        PurchaseOrderFilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = program.window.findChild<PurchaseOrderFilterDialog *>()) && filter->isVisible());
        // The window behind an open dialog lies under the theme's backdrop, and the dialog has a
        // title (its frame shows in the picture).
        QWidget *backdrop = program.window.findChild<QWidget *>(QString::fromLatin1(DialogLook::kBackdropName));
        // The backdrop has to cover the window completely, compared by its rectangle. The picture
        // taken next is of the window and not of the dialog, to show the two together.
        QVERIFY(backdrop && backdrop->isVisible() && backdrop->geometry() == program.window.rect());
        QVERIFY(!filter->windowTitle().isEmpty());
        program.window.grab().save(
            QStringLiteral("%1/purchase_order_filter_over_list-%2.png").arg(shotFolder(), m_language));
        shootDialog(filter, u"purchase_order_filter"_s);
        QTRY_VERIFY(!filter->isVisible());
        // It goes when the dialog does. If it stayed, it would lie over the pages that come after.
        QTRY_VERIFY(!backdrop->isVisible());
        reportFaults();
    }

    void purchaseOrderDetailPages_data() { signInPages_data(); }
    // Shows a purchase order as a draft, as confirmed and as received. The demo has the first two;
    // order 1 is received here through the provider, with the same payload the receipt's dialog
    // makes.
    void purchaseOrderDetailPages()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions options;
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);
        // The device's product list tells the receipt which goods carry serial numbers.
        QVERIFY(tasktest::run(program.scope().get<ProductProvider>().reloadAllProducts()).done);

        // Order 1 received in full, as its receipt form sends it.
        PurchaseOrderProvider &orders = program.scope().get<PurchaseOrderProvider>();
        const std::optional<PurchaseOrder> first = tasktest::run(orders.getPurchaseOrder(1)).value;
        const std::optional<StockLocation> store
            = tasktest::run(program.scope().get<StockLocationProvider>().getDefaultStockLocation())
                  .value.value_or(std::nullopt);
        QVERIFY(first && store);
        // Builds the receipt for the whole order at the default location. check() gives a payload
        // only if the receipt is complete, so its absence fails the test before anything is sent.
        GoodsReceiptState whole(*first, *store, QDateTime::currentDateTime());
        const std::optional<QJsonObject> payload = whole.check().payload;
        QVERIFY(payload);
        // The order changes in the shop. The copy read above is out of date from here on, which is
        // why the page fetches the order again further down.
        QVERIFY(tasktest::run(orders.confirmReceivedWithDetails(1, *payload)).value);

        const auto open = [&program, &orders](qint64 id) -> PurchaseOrderDetailScreen * {
            const std::optional<PurchaseOrder> order = tasktest::run(orders.getPurchaseOrder(id)).value;
            if (!order)
                return nullptr;
            // The page is made but not yet pushed, so the listener below is in place before the
            // first load can start.
            auto *screen = new PurchaseOrderDetailScreen(program.scope(), *order);
            // The detail loads the order again after its first frame: wait for that load to have
            // started and ended, not only for a moment in which nothing runs yet.
            auto sawLoad = std::make_shared<bool>(false);
            // The flag is shared with the connection, which lives as long as the page and so
            // longer than this call. It turns true at the first signal that comes while a load is
            // running and stays so.
            QObject::connect(&screen->state(), &core::ChangeNotifier::changed, screen,
                [screen, sawLoad] { *sawLoad = *sawLoad || screen->state().isLoading(); });
            program.nav().push(screen);
            // Gives back the page once it is loaded, or null if the time ran out. The callers
            // check for null, since a QVERIFY cannot be used in a function with a return value.
            return QTest::qWaitFor(
                       [screen, sawLoad] { return screen->isVisible() && *sawLoad && !screen->state().isLoading(); },
                       30000)
                ? screen
                : nullptr;
        };
        PurchaseOrderDetailScreen *draft = open(2);
        QVERIFY(draft);
        shoot(program, u"purchase_order_detail_draft"_s);
        program.nav().pop();

        PurchaseOrderDetailScreen *confirmed = open(3);
        // The button to receive goods exists only for an order in this status, so its presence is
        // checked before it is clicked.
        QVERIFY(confirmed && confirmed->receiveButton());
        shoot(program, u"purchase_order_detail_confirmed"_s);
        QTest::mouseClick(confirmed->receiveButton(), Qt::LeftButton);
        GoodsReceiptDialog *receipt = nullptr;
        // The first line must be known as one with serial numbers. This depends on the product
        // list that was loaded at the start, and it changes the fields of the line.
        QTRY_VERIFY_WITH_TIMEOUT((receipt = program.window.findChild<GoodsReceiptDialog *>()) && receipt->isVisible()
                && receipt->state().isSerialTracked(0),
            30000);
        shootDialog(receipt, u"dialog_goods_receipt"_s);
        // Waits until the dialog is gone and not only hidden, so the page that opened it has
        // finished with it before it is popped.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<GoodsReceiptDialog *>(), 30000);
        program.nav().pop();

        // Opened last, although it has the lowest number. The page reads it again from the shop
        // and shows it as received.
        PurchaseOrderDetailScreen *received = open(1);
        QVERIFY(received && received->detailsButton());
        shoot(program, u"purchase_order_detail_received"_s);
        QTest::mouseClick(received->detailsButton(), Qt::LeftButton);
        QDialog *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (details = program.window.findChild<QDialog *>(u"receivedDetailsDialog"_s)) && details->isVisible(), 30000);
        shootDialog(details, u"dialog_received_details"_s);
        program.nav().pop();
        reportFaults();
    }

    void purchaseOrderFormPages_data() { signInPages_data(); }
    // The form for a purchase order: empty, with two lines, with both ways of adding the tax, and
    // with its pickers and editors. At the end it is given an order that can no longer be edited.
    void purchaseOrderFormPages()
    {
        QFETCH(QString, language);
        m_language = language;
        standin::StandinOptions options;
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        Program program;
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.nav().currentRouteName().isEmpty() && program.nav().currentRouteName() != u"/login"_s, 30000);
        useLanguage(program);

        auto *form = new PurchaseOrderFormScreen(program.scope(), std::nullopt);
        program.nav().push(form);
        // The form accepts changes once it has loaded. The suppliers and the products come on
        // their own and are both used below.
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && form->state().acceptsChanges()
                && !form->state().supplierChoices().isEmpty() && !form->state().products().isEmpty(),
            30000);
        shoot(program, u"purchase_order_form_empty"_s);
        QTest::mouseClick(form->supplierBox(), Qt::LeftButton);
        ChoiceDialog *suppliers = nullptr;
        QTRY_VERIFY((suppliers = program.window.findChild<ChoiceDialog *>(u"purchaseSupplierPicker"_s))
            && suppliers->isVisible());
        shootDialog(suppliers, u"purchase_order_supplier_picker"_s);
        // Waits for the picker to be deleted. A search by name would otherwise find the old one
        // when the same kind of dialog is opened again.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<ChoiceDialog *>(u"purchaseSupplierPicker"_s), 30000);

        const QList<Product> products = form->state().products();
        // Both products are looked up by id, since the pictures are meant to show the same goods
        // whatever order the list has.
        const auto water = std::find_if(products.cbegin(), products.cend(), [](const Product &p) { return p.id == 1; });
        const auto second
            = std::find_if(products.cbegin(), products.cend(), [](const Product &p) { return p.id == 2; });
        QVERIFY(water != products.cend() && second != products.cend());
        form->state().setSupplier(form->state().supplierChoices().constFirst());
        form->state().addPicked(*water, 1, 12.5);
        // Turns the first line into packs. The figures agree: six at 12.50 make the pack's 75.
        form->state().applyEdit(0, PurchaseOrderLineEdit::Saved { 15, 12.5, u"แพ็ค 6"_s, 75, 6 });
        // A product without a cost would give a line of zero, so the price is at least 1.
        form->state().addPicked(*second, 3, std::max(second->cost, 1.0));
        // The cards are made from the state after it has changed, so both lines are waited for on
        // the page itself.
        QTRY_COMPARE(form->lineCards().size(), 2);
        shoot(program, u"purchase_order_form_lines"_s);
        // The prices stay as they are and are now read as including the tax, so the sums at the
        // foot of the form differ from the picture before.
        form->state().setTaxExclusive(false);
        shoot(program, u"purchase_order_form_vat_inclusive"_s);

        core::runDetached(form->_editOrderItem(0), u"screenshots"_s);
        purchasing::EditOrderItemDialog *line = nullptr;
        QTRY_VERIFY((line = program.window.findChild<purchasing::EditOrderItemDialog *>()) && line->isVisible());
        shootDialog(line, u"purchase_order_line_editor"_s);
        // The same class of dialog is opened again right away. Without this wait the search below
        // could return the one that is just closing.
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::EditOrderItemDialog *>(), 30000);
        core::runDetached(form->_editOrderItem(1), u"screenshots"_s);
        QTRY_VERIFY((line = program.window.findChild<purchasing::EditOrderItemDialog *>()) && line->isVisible());
        shootDialog(line, u"purchase_order_line_editor_base"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::EditOrderItemDialog *>(), 30000);
        core::runDetached(form->_addProduct(), u"screenshots"_s);
        purchasing::ProductSelectionDialog *picker = nullptr;
        QTRY_VERIFY((picker = program.window.findChild<purchasing::ProductSelectionDialog *>()) && picker->isVisible());
        // Choosing a product brings up the fields for quantity and price, which are part of the
        // picture.
        picker->selectProduct(*water);
        shootDialog(picker, u"purchase_order_product_picker"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window.findChild<purchasing::ProductSelectionDialog *>(), 30000);
        // Stands in for the form's own way of taking over a new product. The dialog needs one, but
        // is closed without being saved.
        const purchasing::AddProductDialog::Deliver none = &deliverNowhere;
        const purchaseorderlines::LookedUp found { u"Green Tea 500ml"_s, u"4901234567894"_s, 25.5, 25.5, std::nullopt };
        // The same barcode once with details found for it and once without. The first fills the
        // dialog's fields, the second leaves them for the user.
        for (const auto &[lookedUp, name] :
            { std::pair { std::optional<purchaseorderlines::LookedUp>(found), u"purchase_order_new_product_found"_s },
                std::pair { std::optional<purchaseorderlines::LookedUp>(), u"purchase_order_new_product"_s } }) {
            auto *create = new purchasing::AddProductDialog(
                u"4901234567894"_s, lookedUp, form->state().categoryChoices(), none, &program.window);
            create->setAttribute(Qt::WA_DeleteOnClose);
            create->open();
            shootDialog(create, name);
        }
        program.nav().pop();

        // A draft that is no longer one: the form shows why it cannot be edited.
        PurchaseOrder stale;
        // The id is read from the shop's database and belongs to a confirmed order. The status set
        // below says draft, so the form finds out from the shop that the two do not agree.
        stale.id
            = standintest::cell(*m_shop, u"SELECT id FROM purchase_orders WHERE status = 'confirmed' ORDER BY id"_s)
                  .toLongLong();
        stale.orderNumber = u"PO"_s;
        stale.status = u"draft"_s;
        auto *failed = new PurchaseOrderFormScreen(program.scope(), stale);
        program.nav().push(failed);
        // Here the failed load is what is waited for. The page stays open with its message, and
        // the picture shows that message.
        QTRY_VERIFY_WITH_TIMEOUT(failed->isVisible() && failed->state().loadFailed(), 30000);
        shoot(program, u"purchase_order_form_load_failed"_s);
        program.nav().pop();
        reportFaults();
    }
};

// Makes the main function with a QApplication, which widgets need, and runs the test functions in
// the order in which they are declared.
QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
