// The product pages and the networked label scale, over the stand-in shop and its scale receiver:
// the product list rewrites the scale's key-code file after each page load while a scale address
// is set, and a weighed product saved in the form reaches the scale as a decoded record.
#include "products_world.h"

#include "../common/named_widget.h"
#include "../common/scale_receiver.h"
#include "core/ui/snack_bar_host.h"
#include "providers/settings/settings_provider.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_list_screen.h"
#include "services/products/product_service.h"
#include "services/products/scale_service.h"
#include "wait_for.h"
#include "widgets/form_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;
using Datagram = standin::LabelScaleDatagram;

namespace {

constexpr int kWait = 20000;

// A product of the catalogue's first one, with its own name, barcode and weighing flag.
Product madeProduct(const Product &like, const QString &name, const QString &barcode, bool weighed)
{
    Product product = like;
    product.id = 0;
    product.name = name;
    product.barcode = barcode;
    product.isWeight = weighed;
    product.packagings.clear();
    product.pricelistPrices.clear();
    return product;
}

bool hasLine(const QString &text)
{
    const QStringList &lines = apitest::capturedLines();
    return std::any_of(lines.cbegin(), lines.cend(), [&text](const QString &line) { return line.contains(text); });
}

} // namespace

class TstProductScale final : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;
    std::unique_ptr<standin::LabelScaleReceiver> m_scale;
    QString m_scaleAddress;

    QString mapText() const
    {
        QFile file(ScaleService(m_world->folder.documentsPath()).mapFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<none>"_s;
    }

    void setScaleAddress(const QString &address)
    {
        QCOMPARE(run(m_world->scope.get<SettingsProvider>().updateSetting(u"label_scale_ip"_s, address)).value,
            std::optional<bool>(true));
    }

    // The list as the program opens it, once its first page is there.
    ProductListScreen *openListByRoute()
    {
        ProductListScreen *list = m_world->openRoute<ProductListScreen>(u"/products"_s);
        if (!list || !QTest::qWaitFor([list] { return list->loadCount() > 0 && !list->isLoading(); }, kWait))
            qWarning("the product list did not open");
        return list;
    }

    // Opens the empty form from `list`'s add button and saves a weighed product with `barcode`.
    void saveWeighedFromTheForm(ProductListScreen *list, const QString &barcode)
    {
        auto *addButton = testseam::named<QPushButton>(list, u"productAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ProductFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<ProductFormScreen *>(m_world->host->page()))
                && form->pricelistsReady()
                && testseam::named<FormField>(form, u"productCategoryField"_s)->comboBox()->count() > 0,
            kWait);
        auto *nameField = testseam::named<FormField>(form, u"productNameField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"หมูสามชั้น"_s);
        auto *weightBox = testseam::named<QCheckBox>(form, u"productWeightBox"_s);
        QVERIFY(weightBox);
        weightBox->setChecked(true);
        auto *barcodeField = testseam::named<FormField>(form, u"productBarcodeField"_s);
        QVERIFY(barcodeField);
        typeInto(barcodeField->lineEdit(), barcode);
        auto *priceField = testseam::named<FormField>(form, u"productPriceField"_s);
        QVERIFY(priceField);
        typeInto(priceField->lineEdit(), u"185.75"_s);
        auto *categoryField = testseam::named<FormField>(form, u"productCategoryField"_s);
        QVERIFY(categoryField);
        categoryField->comboBox()->setCurrentIndex(0);
        auto *submitButton = testseam::named<QPushButton>(form, u"productSubmitButton"_s);
        QVERIFY(submitButton);
        QTest::mouseClick(submitButton, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        m_world = std::make_unique<World>();
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn());
        m_scale = scaletest::startReceiver(&m_scaleAddress);
        QVERIFY(m_scale);
    }
    void cleanup()
    {
        m_world.reset();
        m_scale.reset();
        core::ConsoleLog::setSink(nullptr);
    }

    // Only the whole catalogue's weighed products with a key code (1 to 224) reach the file, and
    // only while a scale is set: "0.0.0.0" with blanks around counts as none.
    void listRewritesTheKeyFileOnlyWithAScale()
    {
        const QList<Product> catalogue = run(ProductService().getProducts(1, 1)).value->data();
        QVERIFY(!catalogue.isEmpty());
        const ProductService service;
        for (const Product &p : { madeProduct(catalogue.first(), u"หมูสับ"_s, u"00042"_s, true),
                 madeProduct(catalogue.first(), u"ไก่บด"_s, u"00007"_s, true),
                 madeProduct(catalogue.first(), u"ข้าวสาร"_s, u"00300"_s, true),
                 madeProduct(catalogue.first(), u"น้ำปลา"_s, u"00009"_s, false) })
            QVERIFY(run(service.createProduct(p)).value);
        // The old file stays while no scale is set.
        QDir().mkpath(m_world->folder.documentsPath());
        QFile stale(ScaleService(m_world->folder.documentsPath()).mapFilePath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("[200]");
        stale.close();

        setScaleAddress(u" 0.0.0.0 "_s);
        ProductListScreen *list = openListByRoute();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(
            hasLine(u"Scale IP not configured or disabled ( 0.0.0.0 ) - skip map.txt update"_s), kWait);
        QCOMPARE(mapText(), u"[200]"_s);

        // The refresh button's load, with the scale set, writes the codes of the weighed ones.
        setScaleAddress(m_scaleAddress);
        QTest::mouseClick(list->findChild<QToolButton *>(u"productRefreshButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(mapText(), u"[7,42]"_s, kWait);
        QVERIFY(hasLine(u"Updating map.txt for scale IP: "_s + m_scaleAddress));
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(u"Updated map.txt with 2 weight products"_s), kWait);
        QVERIFY(m_scale->received().isEmpty()); // the file only; nothing is sent
    }

    // The whole way from the form's save button to the scale: the header, the product's record
    // and the key page with its code, each well formed.
    void weighedProductFromTheFormReachesTheScale()
    {
        setScaleAddress(m_scaleAddress);
        ProductListScreen *list = openListByRoute();
        QVERIFY(list);
        saveWeighedFromTheForm(list, u"00085"_s);
        if (QTest::currentTestFailed())
            return;

        QTRY_VERIFY_WITH_TIMEOUT(m_scale->received().size() >= 3, kWait);
        const QList<Datagram> got = m_scale->received();
        for (const Datagram &d : got)
            QVERIFY2(d.isValid(), qPrintable(d.describe()));
        QCOMPARE(got.at(0).kind, Datagram::Kind::Header);
        QCOMPARE(got.at(1).kind, Datagram::Kind::Product);
        QCOMPARE(got.at(1).code, 85);
        QCOMPARE(got.at(1).priceBaht, 185);
        QCOMPARE(got.at(1).name, u"หมูสามชั้น"_s);
        QCOMPARE(got.at(2).kind, Datagram::Kind::KeyPage);
        QCOMPARE(got.at(2).page, 0xF9);
        QVERIFY(got.at(2).keys.contains(85));

        // The save itself stands: the list is back, with the green message, and the server has it.
        QTRY_VERIFY_WITH_TIMEOUT(m_world->host->page()->isAncestorOf(list), kWait);
        QCOMPARE(m_world->snackText(), u"Product created successfully!"_s);
        const auto found = run(ProductService().getProductsByBarcode(u"00085"_s));
        QVERIFY(found.value && found.value->size() == 1);
        QVERIFY(found.value->constFirst().isWeight);
        QTRY_COMPARE_WITH_TIMEOUT(mapText(), u"[85]"_s, kWait);
    }

    // A save whose scale upload went wrong tells the orange warning first and the green success
    // after it, each long enough to read: the success waits for the warning instead of hiding it.
    void scaleWarningIsSeenBeforeTheSuccess_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("address"); // "scale" for the test's receiver
        QTest::addColumn<QString>("warning");
        QTest::newRow("beyond the last key")
            << u"00225"_s << u"scale"_s
            << u"คำเตือน: บาร์โค้ด \"00225\" ไม่สามารถส่งไปเครื่องชั่งได้ (ต้องเป็นเลข 5 หลัก 00001-00224)"_s;
        QTest::newRow("send failed") << u"00085"_s << u"scale.local"_s
                                     << u"คำเตือน: ไม่สามารถส่งข้อมูลไปเครื่องชั่งได้: Invalid IP address: scale.local"_s;
    }
    void scaleWarningIsSeenBeforeTheSuccess()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, address);
        QFETCH(QString, warning);
        setScaleAddress(address == u"scale" ? m_scaleAddress : address);
        ProductListScreen *list = openListByRoute();
        QVERIFY(list);
        QSignalSpy seen(m_world->host->snackBars, &core::SnackBarHost::messageShown);
        saveWeighedFromTheForm(list, barcode);
        if (QTest::currentTestFailed())
            return;

        QTRY_VERIFY_WITH_TIMEOUT(m_world->host->page()->isAncestorOf(list), kWait);
        QCOMPARE(m_world->snackText(), warning);
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Warning);
        // Still the warning a moment after the list is back; then the success in its place.
        QVERIFY(testsupport::holdsFor([this, &warning] { return m_world->snackText() == warning; }, 300));
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"Product created successfully!"_s, kWait);
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Success);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).at(0).toString(), warning);
        QCOMPARE(seen.at(1).at(0).toString(), u"Product created successfully!"_s);
        QVERIFY(m_scale->received().isEmpty());
        QVERIFY(run(ProductService().getProductsByBarcode(barcode)).value->size() == 1);
    }
};

QTEST_MAIN(TstProductScale)
#include "tst_product_scale.moc"
