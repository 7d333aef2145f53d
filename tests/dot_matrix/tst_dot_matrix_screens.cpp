// The dot-matrix print of a recorded sale and of a quotation in the whole program's window
// against the stand-in shop: the detail screen's button makes the form's PDF with the shop's layout
// setting and the customer read from the server, and hands it to the save dialog under its file
// name. Also the quotation's fallback to the default layout when the setting is not JSON.
#include "../common/named_widget.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "../common/whole_program.h"
#include "printing/print_fonts.h"
#include "providers/quotations/quotation_documents.h"
#include "providers/sales/sale_reprint.h"
#include "providers/settings/settings_provider.h"
#include "screens/quotations/quotation_detail_screen.h"
#include "screens/sales/sale_detail_screen.h"
#include "services/quotations/quotation_service.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"
#include "widgets/dialogs/pdf_save_dialog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPdfDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using pdftext::pagesOf;

// The tests take the program from login to saved file: write the layout setting, record a document
// through its service, open the detail screen, click the print button and read the PDF's text
// back. They share the members below. init makes a new device and shop before each test and
// cleanup drops them, while the folder for the PDFs lasts for the whole run.
class TstDotMatrixScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    void setSetting(Program &program, const QString &name, const QString &value)
    {
        // Both a reply and a true value inside it are needed: a reply of false fails the check
        // just as a missing reply does.
        const auto done = authtest::run(program.scope().get<SettingsProvider>().updateSetting(name, value));
        QVERIFY2(done.value && *done.value, qPrintable(done.failureText()));
    }

    // The seeded customer's phone, which only the server's customer record carries.
    QString phoneOfCustomer(qint64 id)
    {
        // Asks the shop's database directly, so the expected phone does not pass through the code
        // under test. No matching row gives an empty string.
        QSqlQuery query(m_shop->database());
        query.exec(u"SELECT phone FROM customers WHERE id = "_s + QString::number(id));
        return query.next() ? query.value(0).toString() : QString();
    }

    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // The PDFs of all tests land here; their names carry a prefix and the document's number, which
    // keeps the form and the receipt of one sale apart.
    QTemporaryDir m_temp;

private Q_SLOTS:
    void initTestCase()
    {
        // The look and the print fonts are loaded once for the run, before a screen or a PDF is
        // made.
        screentest::applyLook();
        PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR"));
        QVERIFY(m_temp.isValid());
    }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        // The shop has to be running before the record below is stored, because that record holds
        // the address the shop answers on.
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // Torn down in the reverse order of init. The Program is a local of the test, so it is
        // already gone when its shop stops.
        m_shop.reset();
        m_device.reset();
    }

    void saleDetailPrintsTheForm()
    {
        Program program;
        // A failed QtTest check returns only from the function it stands in, so a login that fails
        // inside the helper does not end this test. Hence the question about the current test
        // right after it.
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        // The shop's layout: captions, no page number line.
        setSetting(program, u"dotmatrix_config"_s, u"{\"showPageNumber\": false, \"showLabels\": true}"_s);

        // The numbers agree with each other: 3 pieces at 50 make the total of 150, and the one
        // payment of 150 covers it exactly. The page is later searched for 150.00.
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.quantity = 3;
        item.price = 50;
        request.items = { item };
        request.total = 150;
        request.receivedAmount = 150;
        // The same customer whose phone is looked up in the database further down.
        request.customerId = 2;
        Payment cash;
        cash.methodId = 1;
        cash.amount = 150;
        request.payments = { cash };
        const auto recorded = authtest::run(SaleService().createSale(request));
        QVERIFY2(recorded.value && recorded.value->id, qPrintable(recorded.failureText()));

        auto *detail = new SaleDetailScreen(program.scope(), *recorded.value->id);
        program.app->navigator().push(detail);
        // The sale arrives from the server after the screen is pushed. The wait also guards the
        // dereference of detail->sale() below.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading() && detail->sale(), 20000);
        auto *dotMatrixButton = testseam::named<QToolButton>(detail, u"salePrintDotMatrix"_s);
        auto *pdfButton = testseam::named<QToolButton>(detail, u"salePrintPdf"_s);
        QVERIFY(dotMatrixButton && pdfButton);
        QVERIFY(dotMatrixButton->isVisible());
        QCOMPARE(dotMatrixButton->toolTip(), u"พิมพ์ Dot Matrix"_s);
        // A copy, so the expected names and numbers stay fixed while the screen goes on working.
        const Sale sale = *detail->sale();
        QVERIFY(sale.customerName);
        QCOMPARE(SaleReprint::dotMatrixPdfName(sale), u"dotmatrix_"_s + *sale.billNumber + u".pdf"_s);

        const QString path = m_temp.filePath(SaleReprint::dotMatrixPdfName(sale));
        // The answer must be set before the click, since the click leads to the save dialog, which
        // takes this path as the user's choice.
        PdfSaveDialog::setNextAnswer(path);
        QTest::mouseClick(dotMatrixButton, Qt::LeftButton);
        // The PDF is read only after this message, because the click returns before the printing
        // has to be finished.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ สร้าง Dot Matrix PDF สำเร็จ"_s, 30000);
        const QStringList pages = pagesOf(path);
        QCOMPARE(pages.size(), 1);
        const QString phone = phoneOfCustomer(2);
        // Checked first because an empty expected text would prove nothing about the page.
        QVERIFY(!phone.isEmpty());
        for (const QString &expected : { *sale.billNumber, u"150.00"_s, phone })
            QVERIFY2(pdftext::has(pages.first(), expected),
                qPrintable(expected + u" missing from:\n"_s + pdftext::comparable(pages.first())));
        // The shop's layout: captions on, no page number.
        QVERIFY(pdftext::has(pages.first(), u"เลขที่: "_s + *sale.billNumber));
        QVERIFY(!pdftext::has(pages.first(), u"หน้า"_s));

        // The A4 button beside it saves the A4 receipt and tells its own texts, not the form's.
        const QString a4Path = m_temp.filePath(SaleReprint::receiptPdfName(sale));
        // An answer serves the next dialog, so the second print gets its own path.
        PdfSaveDialog::setNextAnswer(a4Path);
        QTest::mouseClick(pdfButton, Qt::LeftButton);

        // The compare is for the whole text, so the form's message, which may still be showing,
        // cannot end this wait early.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ สร้าง PDF สำเร็จ"_s, 30000);
        const QStringList a4Pages = pagesOf(a4Path);
        // The receipt's page count is left open; there only has to be a first page to search.
        QVERIFY(!a4Pages.isEmpty());
        QVERIFY2(pdftext::has(a4Pages.first(), *sale.billNumber), qPrintable(pdftext::comparable(a4Pages.first())));
    }

    void quotationDetailPrintsTheForm()
    {
        Program program;
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        if (QTest::currentTestFailed())
            return;
        // Not JSON: the default layout, which shows the page number.
        setSetting(program, u"dotmatrix_config"_s, u"{not json"_s);
        // Two pieces at 10 make the 20.00 that the page is searched for.
        QJsonObject line { { u"product_id"_s, 1 }, { u"product_name"_s, u"น้ำดื่ม"_s }, { u"quantity"_s, 2 },
            { u"price"_s, 10 } };
        // The first argument is the customer, the same 2 whose phone the page must show.
        const auto created = authtest::run(
            QuotationService().createQuotation(2, false, { line }, {}, std::nullopt, std::nullopt, std::nullopt));
        QVERIFY2(created.value && created.value->id, qPrintable(created.failureText()));

        // As the quotation list opens it.
        auto *detail = new QuotationDetailScreen(program.scope(), *created.value->id);
        program.app->navigator().push(detail);
        // Declared outside the wait because the waited condition assigns it. The condition is
        // tried again and again: the button is looked up only once the quotation is there, and the
        // pointer found last is the one used below.
        QPushButton *dotMatrixButton = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(detail->quotation()
                && (dotMatrixButton = testseam::named<QPushButton>(detail, u"quotationPrintDotMatrix"_s)),
            20000);
        // The bar holds a second button for the same print. Here it is checked for presence and
        // tooltip; the click below goes to the other one.
        auto *barDotMatrixButton = testseam::named<QToolButton>(detail, u"quotationBarDotMatrix"_s);
        QVERIFY(barDotMatrixButton);
        QVERIFY(barDotMatrixButton->isVisible());
        QCOMPARE(barDotMatrixButton->toolTip(), u"พิมพ์ Dotmatrix"_s);
        program.screenshot(u"quotation_detail_dot_matrix"_s);
        const Quotation quotation = *detail->quotation();
        QCOMPARE(quotationdocs::dotMatrixFileName(quotation),
            u"quotation_dotmatrix_"_s + *quotation.quotationNumber + u".pdf"_s);

        const QString path = m_temp.filePath(quotationdocs::dotMatrixFileName(quotation));
        PdfSaveDialog::setNextAnswer(path);
        QTest::mouseClick(dotMatrixButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ สร้าง Dot Matrix PDF สำเร็จ"_s, 30000);
        // When the success message is seen, the screen must have left its printing state and let
        // the button be used again.
        QVERIFY(!detail->isPrinting());
        QVERIFY(dotMatrixButton->isEnabled());

        const QStringList pages = pagesOf(path);
        QCOMPARE(pages.size(), 1);
        // The 1/1 is the page number line of a one-page form. It shows that the default layout
        // took over, as the sale test's setting turns that line off.
        for (const QString &expected : { *quotation.quotationNumber, u"1/1"_s, u"20.00"_s, phoneOfCustomer(2) })
            QVERIFY2(pdftext::has(pages.first(), expected),
                qPrintable(expected + u" missing from:\n"_s + pdftext::comparable(pages.first())));
        // The default layout prints no captions.
        QVERIFY(!pdftext::has(pages.first(), u"เลขที่"_s));
    }
};

// The widget kind of test main, as the tests show windows and click buttons. The moc file is
// included below because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TstDotMatrixScreens)
#include "tst_dot_matrix_screens.moc"
