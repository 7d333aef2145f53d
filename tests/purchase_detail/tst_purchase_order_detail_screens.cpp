// A purchase order's detail in the whole program's window against the stand-in shop: an admin
// confirms the seeded draft, receives part of it (packages counted) and the rest later, with a
// double tap on the second receipt sending one, sees the stock rise (in the counter's stock view
// too) and what was received, and saves the order's PDF; a serial-tracked order is refused while
// its serial numbers are short and received with them in two parts; with instant stock mode off, a
// confirmed order opens its goods document.
#include "../common/named_widget.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"

#include "forwarding_proxy.h"
#include "icons/custom_icons.h"
#include "printing/print_fonts.h"
#include "providers/products/product_provider.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "routes/shop_settings_routes.h"
#include "screens/counting/document_detail_screen.h"
#include "screens/purchasing/goods_receipt_dialog.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/selling/serial_number_input.h"
#include "screens/selling/stock_view_dialog.h"
#include "standin_server.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/question_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;
using programtest::shownDialog;
using programtest::textOf;

namespace {

// The address that receipts of order 3 are posted to. The proxy queues its actions and counts its
// answers by method and path, so this must match the request exactly.
const QByteArray kReceiptPath3 = "/api/purchase-orders/3/confirm-received-with-details";

// The widget named `name` on the receipt's line `line`: every line's card names its own alike,
// made in the order of the lines.
template <class W> W *onLine(const GoodsReceiptDialog *dialog, const QString &name, qsizetype line)
{
    // Relies on the creation order of the cards: entry 0 belongs to the first line of the receipt.
    // A line past the last match gives null and not another line's widget.
    const QList<W *> found = dialog->findChildren<W *>(name);
    return line < found.size() ? found.at(line) : nullptr;
}

QLineEdit *quantityField(const GoodsReceiptDialog *dialog, qsizetype line)
{
    return onLine<QLineEdit>(dialog, u"receiptQuantityField"_s, line);
}

QPushButton *serialButton(const GoodsReceiptDialog *dialog, qsizetype line)
{
    return onLine<QPushButton>(dialog, u"receiptSerialButton"_s, line);
}

// Goes through key events, as a person would type, so the field also emits textEdited, which
// setText does not. Selecting everything and pressing Backspace first removes the prefilled
// quantity; otherwise the new digits would join the old ones.
void typeQuantity(GoodsReceiptDialog *dialog, qsizetype line, const QString &text)
{
    QLineEdit *field = quantityField(dialog, line);
    QVERIFY(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

// Each test starts its own shop, with a proxy in front of it, and points the program at the proxy.
// The proxy can hold, replace or drop an answer, while the SQL helpers ask the shop directly and
// so see what it really stored.
class TstPurchaseOrderDetailScreens final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<testsupport::ForwardingProxy> m_proxy;
    QTemporaryDir m_temp;

    // Asks the shop's own data and not the program, so expected values do not depend on the code
    // under test.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // The line counts from 0 in the order of the item ids: OFFSET 0 is the first item. The tests
    // use the same numbers for the receipt's lines, so both must follow one order.
    qint64 lineProduct(qint64 order, int line)
    {
        return cell(u"SELECT product_id FROM purchase_order_items WHERE purchase_order_id = ? ORDER BY id LIMIT 1 "
                    "OFFSET ?"_s,
            { order, line })
            .toLongLong();
    }

    // The stock of a product in the default location, as the stock API tells it.
    double stockOf(Program &program, qint64 product)
    {
        const qint64 location = cell(u"SELECT id FROM stock_locations WHERE is_default = 1"_s).toLongLong();
        const auto stock
            = tasktest::run(program.scope().get<StockAdjustmentProvider>().getProductStock(location, product));
        // Both levels have to be there: the task must have ended with a value, and that value must
        // hold a stock record. The -1 marks a failed read, which a real stock of 0 could not do;
        // the first test checks for it before adding to the numbers.
        return stock.value && *stock.value ? (*stock.value)->currentQuantity : -1;
    }

    // The counter's stock view lists the product at its whole stock as the server holds it.
    void counterShowsStock(Program &program, qint64 product)
    {
        const QString name = cell(u"SELECT name FROM products WHERE id = ?"_s, { product }).toString();
        // The stock is read as a real and cut to a whole number, because the view's text is built
        // here without decimals: 24.0 becomes "24".
        const qint64 total
            = qint64(cell(u"SELECT stock_quantity FROM products WHERE id = ?"_s, { product }).toDouble());
        StockViewDialog *view = StockViewDialog::show(program.scope(), &program.window);
        const QString expected = name + u"\nจำนวน: "_s + QString::number(total);
        auto *stockProducts = testseam::named<QListWidget>(view, u"stockProductList"_s);
        QVERIFY(stockProducts);
        // The whole text of the entry must match, name, line break and quantity, so a stock of 240
        // would not pass for 24. The wait gives the view time to load its list.
        QTRY_VERIFY_WITH_TIMEOUT(!stockProducts->findItems(expected, Qt::MatchExactly).isEmpty(), 15000);

        view->close();
    }

    // The detail of an order, pushed as the list pushes it, once it has loaded.
    PurchaseOrderDetailScreen *openOrder(Program &program, qint64 id)
    {
        // The screen is built from a complete order, so the order is fetched first; a failed fetch
        // gives null and no page is pushed.
        const auto order = tasktest::run(program.scope().get<PurchaseOrderProvider>().getPurchaseOrder(id));
        if (!order.value)
            return nullptr;
        auto *screen = new PurchaseOrderDetailScreen(program.scope(), *order.value);
        program.app->navigator().push(screen);
        // Being visible is not enough: the screen loads again after it is pushed, and its buttons
        // and labels are used as soon as this returns.
        if (!QTest::qWaitFor([screen] { return screen->isVisible() && !screen->state().isLoading(); }, 20000))
            return nullptr;
        return screen;
    }

    GoodsReceiptDialog *openReceipt(Program &program, PurchaseOrderDetailScreen *screen)
    {
        // The button is there only while goods can be received, which the tests also use: a draft
        // and a fully received order have none. A missing button gives null here, and the caller's
        // check reports it.
        auto *receiveButton = testseam::named<QPushButton>(screen, u"purchaseOrderReceiveButton"_s);
        if (!receiveButton)
            return nullptr;
        QTest::mouseClick(receiveButton, Qt::LeftButton);
        GoodsReceiptDialog *dialog = nullptr;
        // The dialog does not have to be there right after the click, so the window is searched
        // repeatedly and the last result kept in dialog.
        const bool shown = QTest::qWaitFor(
            [&] { return (dialog = shownDialog<GoodsReceiptDialog>(program.window)) != nullptr; }, 20000);
        return shown ? dialog : nullptr;
    }

    // Confirms the shown draft through its question.
    void confirmDraft(Program &program, PurchaseOrderDetailScreen *screen)
    {
        // A failed check in this helper returns from the helper alone, so its callers look at
        // currentTestFailed before they go on.
        auto *confirmAction = testseam::named<QToolButton>(screen, u"purchaseOrderConfirm"_s);
        QVERIFY(confirmAction);
        QTest::mouseClick(confirmAction, Qt::LeftButton);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (question = shownDialog<QuestionDialog>(program.window, u"purchaseOrderConfirmDialog"_s)), 10000);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // Waits for the page's own label, so on return the shop has answered and the page shows
        // the confirmed order.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(screen, u"purchaseOrderStatus"_s), u"ยืนยันแล้ว"_s, 20000);
    }

    void enterSerials(Program &program, GoodsReceiptDialog *dialog, qsizetype line, const QStringList &serials)
    {
        // The click opens a dialog of its own on top of the receipt. The serial numbers go in as
        // one text with a line for each number, replacing whatever the field held.
        QTest::mouseClick(serialButton(dialog, line), Qt::LeftButton);
        SerialNumberInputDialog *input = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((input = shownDialog<SerialNumberInputDialog>(program.window)), 10000);
        testseam::named<QPlainTextEdit>(
            testseam::named<SerialNumberInput>(input, u"serialNumberInput"_s), u"serialNumberField"_s)
            ->setPlainText(serials.join(u'\n'));
        // Turns null by itself if the dialog is deleted on closing. The wait below accepts both a
        // deleted and a merely hidden dialog, and never touches a dead pointer.
        const QPointer<SerialNumberInputDialog> open(input);
        auto *confirmButton = testseam::named<QPushButton>(input, u"confirmButton"_s);
        QVERIFY(confirmButton);
        confirmButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!open || !open->isVisible(), 10000);
    }

    // Must run before the Program is made and logged in: it starts the shop, stores the settings
    // and leaves the record that tells the program which address to use. It needs the DeviceWorld
    // from init, and the shop must be running before the proxy can take its base URL.
    void startShop(const QString &instantStock, const QString &vatRate = u"7"_s)
    {
        standin::StandinOptions options;
        options.demoPurchasing = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        QString error;
        QVERIFY2(standin::ShopSettingsRoutes::store(*m_shop, u"instant_stock_mode"_s, instantStock, &error),
            qPrintable(error));
        QVERIFY2(standin::ShopSettingsRoutes::store(*m_shop, u"vat_rate"_s, vatRate, &error), qPrintable(error));
        m_proxy = std::make_unique<testsupport::ForwardingProxy>(m_shop->baseUrl());
        // The address stored is the proxy's and not the shop's. With the shop's own address,
        // requests would pass the proxy by, and its queued actions and counts would have no
        // effect.
        logintest::storeLocalModeRecord(m_proxy->baseUrl().toString() + u"/api"_s, u"demo"_s);
    }

private Q_SLOTS:
    // Done once for the whole run: look, fonts and icons are shared by all tests, as is the
    // temporary folder that receives the PDF. The environment variable ORDELO_DATA_DIR must point
    // to the data folder.
    void initTestCase()
    {
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        CustomIcons::setAssetRoot(qEnvironmentVariable("ORDELO_DATA_DIR"));
        QVERIFY(m_temp.isValid());
    }
    void init() { m_device = std::make_unique<authtest::DeviceWorld>(); }
    // Takes things down in the reverse order of their making, so the proxy is gone before the shop
    // it forwards to. The Program is a local of each test and has already been destroyed by now.
    void cleanup()
    {
        m_proxy.reset();
        m_shop.reset();
        m_device.reset();
    }

    void aDraftIsConfirmedReceivedInTwoPartsAndSaved()
    {
        // The rate is 10 and not startShop's usual 7, so the tax labels on the page and in the PDF
        // can only be right if they follow the shop's setting.
        startShop(u"enabled"_s, u"10"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        // The checks inside logIn end only that function when they fail; without this the test
        // would carry on without a session.
        if (QTest::currentTestFailed())
            return;
        const qint64 packs = lineProduct(2, 0);
        const qint64 pieces = lineProduct(2, 1);
        const double packsBefore = stockOf(program, packs);
        const double piecesBefore = stockOf(program, pieces);
        // A failed read gives -1 and would spoil every later sum, so both stocks are checked
        // before anything is received.
        QVERIFY(packsBefore >= 0 && piecesBefore >= 0);

        PurchaseOrderDetailScreen *screen = openOrder(program, 2);
        QVERIFY(screen);
        QCOMPARE(textOf(screen, u"purchaseOrderStatus"_s), u"ร่าง"_s);
        auto *editAction = testseam::named<QToolButton>(screen, u"purchaseOrderEdit"_s);
        QVERIFY(editAction);
        auto *confirmAction = testseam::named<QToolButton>(screen, u"purchaseOrderConfirm"_s);
        QVERIFY(confirmAction);
        QVERIFY(editAction->isVisible() && confirmAction->isVisible());
        auto *receiveAction = testseam::named<QToolButton>(screen, u"purchaseOrderReceive"_s);
        QVERIFY(receiveAction);
        // The two ways to receive are hidden differently: the action stays and turns invisible,
        // while the button does not exist at all. That is why the action's pointer is kept for the
        // whole test and the button is looked up anew each time.
        QVERIFY(!receiveAction->isVisible() && !testseam::named<QPushButton>(screen, u"purchaseOrderReceiveButton"_s));
        // The tax row names the shop's own rate.
        QCOMPARE(textOf(screen, u"poTaxLabel"_s), u"ภาษี (10%)"_s);

        // Confirmed after the question.
        confirmDraft(program, screen);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!screen->state().isLoading(), 20000);
        QCOMPARE(program.snackText(), u"ยืนยันใบสั่งซื้อเรียบร้อยแล้ว"_s);
        QVERIFY(!editAction->isVisible() && receiveAction->isVisible());

        // The first part: 1.5 of the 2 packs of 12, 2 of the 5 pieces.
        GoodsReceiptDialog *receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        // The dialog starts from what is still open on each line. The pack line shows two decimals
        // and takes 1.5; at 12 pieces a pack the hint must then read 1.5 x 12 = 18.
        QCOMPARE(quantityField(receipt, 0)->text(), u"2.00"_s);
        QCOMPARE(quantityField(receipt, 1)->text(), u"5"_s);
        typeQuantity(receipt, 0, u"1.5"_s);
        typeQuantity(receipt, 1, u"2"_s);
        QCOMPARE(textOf(receipt, u"receiptPiecesHint"_s), u"= 18 ชิ้น"_s);
        // The dialog deletes itself once the receipt has gone through, so its disappearance is the
        // sign of success. A plain pointer could not tell.
        QPointer<GoodsReceiptDialog> open(receipt);
        auto *confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ยืนยันการรับสินค้าสำเร็จ สินค้าได้ถูกเพิ่มเข้าสต็อกแล้ว"_s, 10000);
        // Still confirmed and not received, because part of both lines is open. The stock counts
        // pieces, hence 18 for the packs and 2 for the other line.
        QCOMPARE(textOf(screen, u"purchaseOrderStatus"_s), u"ยืนยันแล้ว"_s);
        QCOMPARE(stockOf(program, packs), packsBefore + 18);
        QCOMPARE(stockOf(program, pieces), piecesBefore + 2);

        // The rest later, and a second tap while it is on its way sends nothing more.
        receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        // What the first receipt left: 2 - 1.5 = 0.50 packs and 5 - 2 = 3 pieces.
        QCOMPARE(quantityField(receipt, 0)->text(), u"0.50"_s);
        QCOMPARE(quantityField(receipt, 1)->text(), u"3"_s);
        const QByteArray path = "/api/purchase-orders/2/confirm-received-with-details";
        // Queued before the click, so the request is stopped at the proxy and stays on its way for
        // as long as the test needs. That makes the double tap repeatable and not a matter of
        // timing.
        m_proxy->enqueue("POST", path, testsupport::ForwardingProxy::Action::hold());
        open = receipt;
        // The earlier pointer belonged to the first dialog, which is gone; this receipt has a
        // button of its own.
        confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_proxy->heldCount("POST", path), 1, 20000);
        QVERIFY(!confirmButton->isEnabled());
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        auto *receiveButton = testseam::named<QPushButton>(screen, u"purchaseOrderReceiveButton"_s);
        QVERIFY(receiveButton);
        QTest::mouseClick(receiveButton, Qt::LeftButton);
        // Lets anything the two extra clicks may have set off run before the held request is
        // released. The release then reports one request, not two.
        QCoreApplication::processEvents();
        QCOMPARE(m_proxy->releaseHeld("POST", path), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        // One answer for the first part and one for this one. A second request from the extra
        // clicks would have made it three.
        QCOMPARE(m_proxy->answeredCount("POST", path), 2);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(screen, u"purchaseOrderStatus"_s), u"รับสินค้าแล้ว"_s, 20000);
        // The 18 pieces from before plus 0.5 x 12 = 6 make 24, the full 2 packs; the other line
        // has 2 + 3 = 5.
        QCOMPARE(stockOf(program, packs), packsBefore + 24);
        QCOMPARE(stockOf(program, pieces), piecesBefore + 5);
        counterShowsStock(program, packs);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!testseam::named<QPushButton>(screen, u"purchaseOrderReceiveButton"_s) && !receiveAction->isVisible());
        QCOMPARE(textOf(screen, u"purchaseOrderLineReceived"_s), u"รับแล้ว: 24 ชิ้น"_s);

        // What was received.
        QVERIFY(testseam::named<QPushButton>(screen, u"purchaseOrderReceivedDetails"_s));
        auto *detailsButton = testseam::named<QPushButton>(screen, u"purchaseOrderReceivedDetails"_s);
        QVERIFY(detailsButton);
        QTest::mouseClick(detailsButton, Qt::LeftButton);
        QDialog *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((details = shownDialog<QDialog>(program.window, u"receivedDetailsDialog"_s)), 20000);
        // A row per line of each receipt.
        QCOMPARE(details->findChildren<QLabel *>(u"receivedQuantityCell"_s).size(), 4);
        QStringList summary;
        for (QLabel *value : details->findChildren<QLabel *>(u"receivedSummaryValue"_s))
            summary << value->text();
        // Four entries from two receipts of two lines each. The total is in pieces: 18 + 2 from
        // the first and 6 + 3 from the second make 29.
        QCOMPARE(summary, (QStringList { u"4 รายการ"_s, u"29.000 รายการ"_s }));
        details->close();

        // The PDF, with the shop's phone taken from its counter phone number.
        const QString file = m_temp.filePath(u"po-2.pdf"_s);
        // The save dialog's answer is set before the button is pressed, so the test needs no file
        // dialog to be operated.
        PdfSaveDialog::setNextAnswer(file);
        auto *pdfAction = testseam::named<QToolButton>(screen, u"purchaseOrderPdf"_s);
        QVERIFY(pdfAction);
        QTest::mouseClick(pdfAction, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ สร้าง PDF ใบสั่งซื้อสำเร็จ"_s, 30000);
        // The PDF is read back from disk and its pages joined, so the checks do not depend on
        // which page a text falls on. The order number comes from the shop's data, not from the
        // screen.
        const QString text = pdftext::pagesOf(file).join(u'\n');
        QVERIFY2(pdftext::has(text, cell(u"SELECT order_number FROM purchase_orders WHERE id = 2"_s).toString()),
            qPrintable(text));
        QVERIFY2(pdftext::has(text, u"021234567"_s), qPrintable(text));
        QVERIFY2(pdftext::has(text, u"ภาษีมูลค่าเพิ่ม 10%"_s), qPrintable(text));
    }

    void serialNumbersComeWithTheGoods()
    {
        startShop(u"enabled"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        // The device's product list, as the counter keeps it, tells which goods carry serial numbers.
        QVERIFY(tasktest::run(program.scope().get<ProductProvider>().reloadAllProducts()).done);
        PurchaseOrderDetailScreen *screen = openOrder(program, 3);
        QVERIFY(screen);
        const qint64 phone = lineProduct(3, 0);
        const double before = stockOf(program, phone);

        GoodsReceiptDialog *receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        QVERIFY(receipt->state().isSerialTracked(0));
        // The count is entered serial numbers against pieces to receive; the needed side follows
        // the quantity field, as 2/2 further down shows.
        QCOMPARE(serialButton(receipt, 0)->text(), u"กรอก Serial Number (0/3)"_s);
        // Three without serial numbers: nothing goes, not even the other line.
        auto *confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QuestionDialog *problems = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (problems = shownDialog<QuestionDialog>(program.window, u"receiptSerialProblems"_s)), 10000);
        QCOMPARE(
            textOf(problems, u"receiptSerialProblem"_s), u"สมาร์ทโฟนรุ่นทดลอง (มี Serial): ต้องการ 3 serial, มี 0 serial"_s);
        QTest::mouseClick(problems->confirmButton(), Qt::LeftButton);
        // Counted at the proxy, so it shows that the refusal came from the program itself, before
        // any request was answered.
        QCOMPARE(m_proxy->answeredCount("POST", kReceiptPath3), 0);

        // Two of them now, with their serial numbers, and 5 of the other line.
        typeQuantity(receipt, 0, u"2"_s);
        // Entered after the quantity has been lowered to 2, so two numbers are enough. The 2/2 on
        // the button is awaited before confirming.
        enterSerials(program, receipt, 0, { u"IMEI-0001"_s, u"IMEI-0002"_s });
        QTRY_COMPARE_WITH_TIMEOUT(serialButton(receipt, 0)->text(), u"กรอก Serial Number (2/2)"_s, 10000);
        typeQuantity(receipt, 1, u"5"_s);
        QPointer<GoodsReceiptDialog> open(receipt);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        QCOMPARE(stockOf(program, phone), before + 2);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM serial_numbers WHERE product_id = ?"_s, { phone }).toInt(), 2);

        // The last one later.
        receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        // The first receipt took 2 of 3 phones and 5 of the other line. What is left is offered: 1
        // and 7.
        QCOMPARE(quantityField(receipt, 0)->text(), u"1"_s);
        QCOMPARE(quantityField(receipt, 1)->text(), u"7"_s);
        // Only the new number is entered: the count starts afresh with each receipt, so 1/1 and
        // not 3/3 is expected.
        enterSerials(program, receipt, 0, { u"IMEI-0003"_s });
        QTRY_COMPARE_WITH_TIMEOUT(serialButton(receipt, 0)->text(), u"กรอก Serial Number (1/1)"_s, 10000);
        open = receipt;
        confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        // With the last phone and the remaining 7 both lines are complete, which is what moves the
        // order to received.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(screen, u"purchaseOrderStatus"_s), u"รับสินค้าแล้ว"_s, 20000);
        QCOMPARE(stockOf(program, phone), before + 3);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM serial_numbers WHERE product_id = ?"_s, { phone }).toInt(), 3);
    }

    void aRefusedReceiptKeepsEverythingEntered()
    {
        startShop(u"enabled"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        PurchaseOrderDetailScreen *screen = openOrder(program, 3);
        QVERIFY(screen);
        const double before = stockOf(program, lineProduct(3, 1));
        GoodsReceiptDialog *receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        // Zero on the serial-tracked line keeps the serial check out of this test, so the receipt
        // goes out with the second line alone.
        typeQuantity(receipt, 0, u"0"_s);
        typeQuantity(receipt, 1, u"5"_s);
        // The proxy gives this 409 itself and does not pass the request on, so the shop knows
        // nothing of the receipt. The action serves one request; the next one goes through to the
        // shop.
        m_proxy->enqueue("POST", kReceiptPath3,
            testsupport::ForwardingProxy::Action::answerUnsent(
                409, R"({"success":false,"message":"ใบสั่งซื้อนี้ถูกรับสินค้าไปแล้ว"})"));
        auto *confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        auto *snacks = program.window.findChild<core::SnackBarHost *>();
        QTRY_VERIFY_WITH_TIMEOUT(
            snacks->isShowing() && snacks->currentKind() == core::SnackBarHost::Kind::Error, 20000);
        // After a refusal the dialog must stay, with its button usable again and the typed 5 in
        // place, so the user can send it again without new input.
        QVERIFY(receipt->isVisible() && confirmButton->isEnabled());
        QCOMPARE(quantityField(receipt, 1)->text(), u"5"_s);
        // The page is built again whenever the order holder changes, and its new labels show a
        // moment later: wait for the status; the stock, read from the shop, says nothing came in.
        QTRY_COMPARE(textOf(screen, u"purchaseOrderStatus"_s), u"ยืนยันแล้ว"_s);
        QCOMPARE(stockOf(program, lineProduct(3, 1)), before);

        // Sent again as it stands, it goes through.
        const QPointer<GoodsReceiptDialog> open(receipt);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        QCOMPARE(stockOf(program, lineProduct(3, 1)), before + 5);
    }

    // The answer to a receipt the server took is lost; the same receipt sent again is received once.
    void aLostAnswerIsReceivedOnce()
    {
        startShop(u"enabled"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        PurchaseOrderDetailScreen *screen = openOrder(program, 3);
        QVERIFY(screen);
        const double before = stockOf(program, lineProduct(3, 1));
        GoodsReceiptDialog *receipt = openReceipt(program, screen);
        QVERIFY(receipt);
        typeQuantity(receipt, 0, u"0"_s);
        typeQuantity(receipt, 1, u"5"_s);
        // Unlike the refusal above, the request does reach the shop and is carried out; only its
        // answer is lost on the way back. To the program this looks like a failure, although the
        // stock has already risen.
        m_proxy->enqueue("POST", kReceiptPath3, testsupport::ForwardingProxy::Action::dropAfterAnswer());
        auto *confirmButton = testseam::named<QPushButton>(receipt, u"receiptConfirm"_s);
        QVERIFY(confirmButton);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        // Shows that the shop had taken the first request before the second is sent. Without it
        // the test could pass with just one receipt ever reaching the shop.
        QTRY_COMPARE_WITH_TIMEOUT(m_proxy->answeredCount("POST", kReceiptPath3), 1, 20000);
        // The button is enabled again only when the program has given up on the lost answer; a
        // click before that would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT(confirmButton->isEnabled(), 20000);
        QVERIFY(receipt->isVisible());
        const QPointer<GoodsReceiptDialog> open(receipt);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!open, 20000);
        // The shop got the same receipt twice, so plus 5 and not plus 10 shows that the repeat was
        // recognised.
        QCOMPARE(stockOf(program, lineProduct(3, 1)), before + 5);
    }

    void countedStockOpensTheGoodsDocument()
    {
        // With instant stock mode off, confirming the order creates a goods document, and the page
        // offers that document in place of a receipt.
        startShop(u"disabled"_s);
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        PurchaseOrderDetailScreen *screen = openOrder(program, 2);
        QVERIFY(screen);
        auto *documentAction = testseam::named<QToolButton>(screen, u"purchaseOrderDocument"_s);
        QVERIFY(documentAction);
        // A draft has no document to open yet, so the action is present but hidden until the
        // confirmation.
        QVERIFY(!documentAction->isVisible());
        confirmDraft(program, screen);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(documentAction->isVisible(), 20000);
        // No receipt here: the goods are counted against the document.
        auto *receiveAction = testseam::named<QToolButton>(screen, u"purchaseOrderReceive"_s);
        QVERIFY(receiveAction);
        QVERIFY(!receiveAction->isVisible() && !testseam::named<QPushButton>(screen, u"purchaseOrderReceiveButton"_s));

        // The document is looked up by the order it refers to, so its id is known independently of
        // the screen and can be compared with the one that opens.
        const qint64 document = cell(u"SELECT id FROM goods_documents WHERE reference_type = 'purchase_order' AND "
                                     "reference_id = 2"_s)
                                    .toLongLong();
        QVERIFY(document > 0);
        QTest::mouseClick(documentAction, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.route(), u"/document_detail"_s, 20000);
        DocumentDetailScreen *shown = nullptr;
        // The route can change before the page has its content, so the wait also asks for a
        // visible screen that is showing a document. Its id is meaningful only after that.
        QTRY_VERIFY_WITH_TIMEOUT((shown = program.page()->findChild<DocumentDetailScreen *>()) && shown->isVisible()
                && shown->isShowingDocument(),
            20000);
        QCOMPARE(shown->documentId(), document);
    }
};

// Makes a program of its own from this class, running the private slots in the order they are
// declared, with init and cleanup around each test.
QTEST_MAIN(TstPurchaseOrderDetailScreens)
#include "tst_purchase_order_detail_screens.moc"
