// The product and category pages' own rules without widgets: the form's field checks and the
// record a save sends, the price-list cache age, the stock dialog's sums, the list's selection
// across pages, the bulk answer's text, the import's tally and failure texts, the row count of
// real workbooks, and where downloaded workbooks are written.
#include "workbook_fixture.h"

#include "models/shared/import_result.h"
#include "providers/products/product_detail_lookup.h"
#include "providers/products/product_form_rules.h"
#include "providers/products/product_import_provider.h"
#include "providers/products/product_list_state.h"
#include "temp_data_folder.h"
#include "utils/download_files.h"
#include "utils/workbook_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

// The import holder's failure-text reading, reached through its test access.
template <> struct testseam::Access<WorkbookImportProvider>
{
    // Holds no logic of its own, so uploadFailureTexts checks the provider's own reading of a
    // failure and not a copy of it.
    static QString _extractErrorMessage(const QString &failure)
    {
        return WorkbookImportProvider::_extractErrorMessage(failure);
    }
};
using Seam = testseam::Access<WorkbookImportProvider>;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sets just the id and a name made from it, so listed(3) is "P3". Everything else keeps the
// defaults of Product, and a test that depends on another field has to set it itself.
Product listed(qint64 id)
{
    Product p;
    p.id = id;
    p.name = u"P%1"_s.arg(id);
    return p;
}

// A barcode of std::nullopt means the product has none. The active flag is a parameter because the
// cache lookup passes over inactive products.
Product scanned(qint64 id, std::optional<QString> barcode, bool isActive = true)
{
    Product p = listed(id);
    p.barcode = std::move(barcode);
    p.isActive = isActive;
    return p;
}

Pricelist pricelist(qint64 id, const QString &name)
{
    Pricelist list;
    list.id = id;
    list.name = name;
    return list;
}

} // namespace

// The class has no fields: each slot builds its own input, and those that write files make their
// own temporary folder, so the slots can run alone or in any order. Qt Test runs a slot once per
// row of the _data slot with the same name.
class TstProductRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The strings streamed into a row must follow the order of the columns, and the QFETCH names
    // in fieldChecks must match the column names.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("other"); // the price for the cost, the minimum for the maximum
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The name is trimmed before it is judged: two spaces read as empty, not as a name of two
        // characters. In the next row " a " comes down to one character and gets the length
        // message instead.
        QTest::newRow("name empty") << u"name"_s << u"  "_s << QString() << false << u"Please enter product name"_s;
        QTest::newRow("name short") << u"name"_s << u" a "_s << QString() << false
                                    << u"Product name must be at least 2 characters"_s;
        // Two UTF-16 units, exactly the minimum, so this row fixes the lower bound as inclusive.
        QTest::newRow("name ok") << u"name"_s << u"ชา"_s << QString() << false << QString();
        QTest::newRow("barcode optional") << u"barcode"_s << QString() << QString() << false << QString();
        // 51 characters is one past the limit of 50.
        QTest::newRow("barcode too long")
            << u"barcode"_s << QString(51, u'1') << QString() << false << u"บาร์โค้ดต้องไม่เกิน 50 ตัวอักษร"_s;
        QTest::newRow("weighed needs barcode")
            << u"barcode"_s << QString() << QString() << true << u"สินค้าชั่งน้ำหนักต้องระบุบาร์โค้ด"_s;
        // Weighed barcodes have two separate refusals. "0012" is all digits but one short of five,
        // so it gets the length message; "0012a" in the next row has the right length, so just the
        // digit check can refuse it.
        QTest::newRow("weighed four digits")
            << u"barcode"_s << u"0012"_s << QString() << true << u"บาร์โค้ดสินค้าชั่งน้ำหนักต้องมี 5 หลักเท่านั้น"_s;
        QTest::newRow("weighed letters") << u"barcode"_s << u"0012a"_s << QString() << true
                                         << u"บาร์โค้ดสินค้าชั่งน้ำหนักต้องเป็นตัวเลขเท่านั้น"_s;
        // The leading zeros count towards the five digits, so the barcode has to be handled as
        // text; as a number it would shrink to 225.
        QTest::newRow("weighed ok") << u"barcode"_s << u"00225"_s << QString() << true << QString();
        QTest::newRow("price empty") << u"price"_s << QString() << QString() << false << u"Please enter price"_s;
        // Zero is refused as a selling price but accepted as a price-list price further down,
        // where a save leaves such an entry out.
        QTest::newRow("price zero") << u"price"_s << u"0"_s << QString() << false << u"Please enter a valid price"_s;
        // The limit is the price typed in the same form, and the message shows it with two
        // decimals: 120 against 100 gives ฿100.00.
        QTest::newRow("cost above price")
            << u"cost"_s << u"120"_s << u"100"_s << false << u"ต้นทุนต้องไม่สูงกว่าราคาขาย (฿100.00)"_s;
        // With no price there is nothing to compare with, so the cost is accepted and the missing
        // price is left to the price field's own check.
        QTest::newRow("cost without a price") << u"cost"_s << u"120"_s << QString() << false << QString();
        QTest::newRow("cost empty") << u"cost"_s << QString() << u"100"_s << false << QString();
        QTest::newRow("pricelist zero") << u"pricelist"_s << u"0"_s << QString() << false << QString();
        QTest::newRow("pricelist text") << u"pricelist"_s << u"abc"_s << QString() << false << u"กรุณากรอกราคาที่ถูกต้อง"_s;
        QTest::newRow("min not whole") << u"min"_s << u"1.5"_s << QString() << false << u"Enter valid number"_s;
        QTest::newRow("max below min") << u"max"_s << u"5"_s << u"10"_s << false << u"Must be ≥ min stock"_s;
        QTest::newRow("max without min") << u"max"_s << u"5"_s << QString() << false << QString();
        // A minimum that cannot be read as a number switches the comparison off, just as an empty
        // one does, so the maximum field does not complain about a mistake made in the other
        // field.
        QTest::newRow("max with invalid min") << u"max"_s << u"5"_s << u"x"_s << false << QString();
        QTest::newRow("category name short")
            << u"category"_s << u"x"_s << QString() << false << u"Category name must be at least 2 characters"_s;
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, other);
        QFETCH(bool, weighed);
        QFETCH(QString, message);
        productform::Check check;
        // A new field name needs its own branch here: the last else sends every name not listed
        // above it to the category check.
        if (field == u"name")
            check = productform::nameError(value);
        else if (field == u"barcode")
            check = productform::barcodeError(value, weighed);
        else if (field == u"price")
            check = productform::priceError(value);
        else if (field == u"cost")
            check = productform::costError(value, other);
        else if (field == u"pricelist")
            check = productform::pricelistPriceError(value);
        else if (field == u"min")
            check = productform::minStockError(value);
        else if (field == u"max")
            check = productform::maxStockError(value, other);
        else
            check = productform::categoryNameError(value);
        // An accepted value comes back without a message; turning that into an empty QString lets
        // one column describe both outcomes.
        QCOMPARE(check.value_or(QString()), message);
    }

    // The create body of a new product from an untouched form, and the update body of an edit.
    void savedRecordBodies()
    {
        // The time is passed in and not read from the clock inside buildProduct, so createdAt can
        // be compared exactly.
        const QDateTime now = QDateTime::fromString(u"2026-03-05T10:00:00"_s, Qt::ISODate);
        const QList<Pricelist> active { pricelist(1, u"ขายส่ง"_s), pricelist(2, u"สมาชิก"_s) };
        productform::Values values;
        values.name = u"  ชาเย็น  "_s;
        values.price = u"35"_s;
        values.categoryId = 3;
        // List 1 with "30" is kept, list 2 drops out because its price is 0, and list 9 drops out
        // because it is not among the active lists, which leaves one entry in the body.
        values.pricelistTexts = { { 1, u"30"_s }, { 2, u"0"_s }, { 9, u"20"_s } };
        // With std::nullopt as the existing record this is a new product: it starts active and is
        // stamped with now.
        const Product created = productform::buildProduct(values, std::nullopt, active, now);
        QCOMPARE(created.name, u"ชาเย็น"_s);
        QVERIFY(created.isActive);
        QCOMPARE(created.createdAt, now);
        const QJsonObject body = created.toCreateJson();
        QCOMPARE(body.value(u"use_tax"_s), QJsonValue(false)); // the VAT switch starts off
        // QJsonValue::isNull() is false for a missing key, so barcode must be present and null. An
        // unset cost or maximum stock is left out of the body altogether.
        QVERIFY(body.value(u"barcode"_s).isNull());
        QVERIFY(!body.contains(u"cost"_s));
        QVERIFY(!body.contains(u"max_stock"_s));
        const QJsonArray prices = body.value(u"pricelist_prices"_s).toArray();
        QCOMPARE(prices.size(), 1); // 0 and lists that are not active are left out
        QCOMPARE(prices.at(0).toObject().value(u"pricelist_id"_s).toInteger(), 1);
        QCOMPARE(prices.at(0).toObject().value(u"price"_s).toDouble(), 30.0);

        // The id, the inactive state and the older creation time are set on the record and not in
        // the form values, so the checks below show that buildProduct carries them over from the
        // existing product.
        Product edited = created;
        edited.id = 42;
        edited.isActive = false;
        edited.createdAt = now.addDays(-10);
        // Clearing the text of list 1 removes the price of 30 the record already had: the prices
        // are built from the form's texts and not merged with the old ones. Only list 2 with 25.5
        // is sent.
        values.pricelistTexts = { { 1, QString() }, { 2, u"25.5"_s } };
        values.maxStock = u"9"_s;
        // buildProduct does not refuse bad text: a cost that is no number becomes 0.0. Telling the
        // user is the job of the field checks, which have to run before a save.
        values.cost = u"abc"_s;
        const Product updated = productform::buildProduct(values, edited, active, now);
        QCOMPARE(updated.id, 42);
        QVERIFY(!updated.isActive);
        // An edit keeps the original creation time; now is used for new products.
        QCOMPARE(updated.createdAt, now.addDays(-10));
        QCOMPARE(updated.cost, 0.0);
        const QJsonObject update = updated.toUpdateJson();
        QCOMPARE(update.value(u"is_active"_s), QJsonValue(false));
        QCOMPARE(update.value(u"max_stock"_s).toInteger(), 9);
        const QJsonArray updatePrices = update.value(u"pricelist_prices"_s).toArray();
        QCOMPARE(updatePrices.size(), 1);
        QCOMPARE(updatePrices.at(0).toObject().value(u"pricelist_id"_s).toInteger(), 2);
    }

    void fieldTextsOfAnEditedProduct()
    {
        // A whole amount still gets one decimal, so 35 fills the field as "35.0".
        QCOMPARE(productform::amountText(35), u"35.0"_s);
        QCOMPARE(productform::amountText(12.5), u"12.5"_s);
        Product product;
        // Its price is left at the default, and the field text for it is empty, the same as for
        // list 3, which has no entry at all. This fits buildProduct, where an empty text and a 0
        // both leave the list out.
        ProductPricelistPrice zero;
        zero.pricelistId = 1;
        ProductPricelistPrice some;
        some.pricelistId = 2;
        some.price = 40;
        product.pricelistPrices = { zero, some };
        QCOMPARE(productform::pricelistFieldText(product, 1), QString());
        QCOMPARE(productform::pricelistFieldText(product, 2), u"40.0"_s);
        QCOMPARE(productform::pricelistFieldText(product, 3), QString());
    }

    void pricelistCacheAge()
    {
        // The cache counts as fresh through 24 hours and 59 minutes and as stale from 25 hours on.
        // A first argument of true asks for a fetch even after one minute, and so does an unknown
        // age.
        QVERIFY(!productform::pricelistsNeedFetch(false, 24h + 59min));
        QVERIFY(productform::pricelistsNeedFetch(false, 25h));
        QVERIFY(productform::pricelistsNeedFetch(true, 1min));
        QVERIFY(productform::pricelistsNeedFetch(false, std::nullopt));
    }

    void stockDialogSums()
    {
        // The second level leaves out its name and the first its active flag, to fix the defaults:
        // a missing name becomes "N/A" and a missing flag means active.
        const QJsonObject answer { { u"stock_levels"_s,
            QJsonArray { QJsonObject { { u"location_name"_s, u"หน้าร้าน"_s }, { u"quantity"_s, 12.6 } },
                QJsonObject { { u"quantity"_s, 3 }, { u"is_active"_s, false } } } } };
        const auto entries = productform::stockEntries(answer);
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).isActive);
        QCOMPARE(entries.at(1).locationName, u"N/A"_s);
        QVERIFY(!entries.at(1).isActive);
        // The inactive location's 3 is still part of the total. Rounding 12.6 up would give 16.
        QCOMPARE(productform::totalStock(entries), 15); // 12 + 3: each cut before the sum
        // An answer without stock_levels gives an empty list, not an error.
        QVERIFY(productform::stockEntries(QJsonObject()).isEmpty());
    }

    void selectionAcrossPages()
    {
        const QList<Product> page1 { listed(1), listed(2) };
        const QList<Product> page2 { listed(3), listed(4) };
        ProductSelection selection;
        QCOMPARE(selection.headerLabel(page1), u"เลือกทั้งหมด"_s);
        // Nothing is picked yet, so the toggle adds the whole page: ids 1 and 2.
        selection.toggleSelectAll(page1);
        QVERIFY(selection.coversPage(page1));
        // Picks one row of the other page without losing 1 and 2; the selection is kept by id and
        // not by the page in view.
        selection.set(3, true);
        QCOMPARE(selection.ids(), (QList<qint64> { 1, 2, 3 }));
        QVERIFY(!selection.coversPage(page2));
        // The count spans all pages: 3 is ids 1, 2 and 3, though just one of them is on page 2.
        // The count is shown while something is picked and the page in view is not fully covered;
        // page 1 is covered, so it gets the select-all text again.
        QCOMPARE(selection.headerLabel(page2), u"เลือกแล้ว 3 รายการ"_s);
        QCOMPARE(selection.headerLabel(page1), u"เลือกทั้งหมด"_s);
        // Id 4 completes page 2, which makes the next toggle a clearing one. It drops 1 and 2 as
        // well, although they are not on the page handed in.
        selection.set(4, true);
        selection.toggleSelectAll(page2); // the ticked box empties every page
        QVERIFY(selection.isEmpty());
        // An empty page is never covered; a plain "all rows picked" test would hold for zero rows
        // and tick the header box over an empty list.
        QVERIFY(!selection.coversPage({}));
    }

    void listTexts()
    {
        Product product = listed(1);
        QCOMPARE(ProductListState::barcodeLine(product), u"ไม่มีบาร์โค้ด"_s);
        product.barcode = u""_s;
        QCOMPARE(ProductListState::barcodeLine(product), u"ไม่มีบาร์โค้ด"_s);
        product.barcode = u"885001"_s;
        QCOMPARE(ProductListState::barcodeLine(product), u"บาร์โค้ด: 885001"_s);
        product.price = 35;
        ProductPricelistPrice wholesale;
        wholesale.pricelistName = u"ขายส่ง"_s;
        wholesale.price = 30.5;
        product.pricelistPrices = { wholesale };
        // The normal price comes first, then the price list under its own name, both with two
        // decimals.
        QCOMPARE(ProductListState::priceLine(product), u"ราคาปกติ: ฿35.00, ขายส่ง: ฿30.50"_s);
        Product component = listed(2);
        component.productType = Product::kComponent;
        // Products of type kComponent are kept out of the list, so one of the two remains.
        QCOMPARE(ProductListState::visibleProducts({ product, component }).size(), 1);
        // std::nullopt stands for no condition on the active flag, which is different from asking
        // for false.
        QCOMPARE(ProductListState::isActiveOf(ProductFilter::all), std::nullopt);
        // A missing count reads as 0. The line about products not found is added when there are
        // some, as in the next check.
        QCOMPARE(ProductListState::bulkDeactivateMessage(QJsonObject()), u"ปิดใช้งานสินค้าสำเร็จ 0 รายการ"_s);
        QCOMPARE(ProductListState::bulkDeactivateMessage({ { u"updated_count"_s, 2 }, { u"not_found_count"_s, 1 } }),
            u"ปิดใช้งานสินค้าสำเร็จ 2 รายการ\nไม่พบสินค้า 1 รายการ"_s);
    }

    void importTally_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("rate");
        // The rate is the share of rows that were imported or updated: (3 + 1) / 4 gives 100, and
        // 1 / 4 in the next row gives 25.
        QTest::newRow("all saved") << QJsonObject { { u"imported"_s, 3 }, { u"updated"_s, 1 }, { u"total"_s, 4 } }
                                   << int(ImportResult::Status::Success) << 100.0;
        QTest::newRow("some failed") << QJsonObject { { u"imported"_s, 1 }, { u"failed"_s, 3 }, { u"total"_s, 4 } }
                                     << int(ImportResult::Status::Partial) << 25.0;
        // A total of 0 must not be divided by: the rate is 0.0, and the status is Failure even
        // though no row failed.
        QTest::newRow("empty workbook") << QJsonObject { { u"failed"_s, 0 }, { u"total"_s, 0 } }
                                        << int(ImportResult::Status::Failure) << 0.0;
        QTest::newRow("all failed") << QJsonObject { { u"failed"_s, 2 }, { u"total"_s, 2 } }
                                    << int(ImportResult::Status::Failure) << 0.0;
    }
    void importTally()
    {
        QFETCH(QJsonObject, data);
        QFETCH(int, status);
        QFETCH(double, rate);
        const ImportResult result = ImportResult::fromJson(data);
        QCOMPARE(int(result.status()), status);
        QCOMPARE(result.successRate(), rate);
        // None of the rows has an error list in its data, and that must read as an empty list.
        QVERIFY(result.errors.isEmpty());
    }

    void uploadFailureTexts_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        // The text is recognised by words inside a longer message. This row and the next both
        // contain "Connection", so that word alone cannot decide which text is shown.
        QTest::newRow("timeout") << u"DioException: Connection timeout after 30s"_s
                                 << u"หมดเวลาการเชื่อมต่อ กรุณาลองใหม่อีกครั้ง"_s;
        QTest::newRow("refused") << u"SocketException: Connection refused"_s << u"ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้"_s;
        QTest::newRow("offline") << u"Network is unreachable"_s << u"ไม่สามารถเชื่อมต่ออินเทอร์เน็ตได้"_s;
        // Here the failure is a whole JSON answer as text, and just the value of its error key is
        // shown.
        QTest::newRow("server json") << u"{\"success\":false,\"error\": \"ไฟล์ไม่ถูกต้อง\"}"_s << u"ไฟล์ไม่ถูกต้อง"_s;
        QTest::newRow("Error: prefix") << u"Error: columns missing"_s << u"columns missing"_s;
        // A text that fits none of the known forms is passed on unchanged, so a message already
        // written for the user survives.
        QTest::newRow("plain") << u"ไม่พบไฟล์ที่ระบุ"_s << u"ไม่พบไฟล์ที่ระบุ"_s;
    }
    void uploadFailureTexts()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(Seam::_extractErrorMessage(failure), shown);
    }

    void downloadNames_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("exported");
        QTest::addColumn<QString>("templated");
        QTest::newRow("none") << QByteArray() << u"products_export.xlsx"_s << u"product_import_template.xlsx"_s;
        // The quotes are removed and the space inside the name is kept.
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"a b.xlsx\"") << u"a b.xlsx"_s << u"a b.xlsx"_s;
        QTest::newRow("bare") << QByteArray("attachment; filename=list.xlsx") << u"list.xlsx"_s << u"list.xlsx"_s;
        QTest::newRow("empty") << QByteArray("attachment; filename=\"\"") << u"products_export.xlsx"_s
                               << u"product_import_template.xlsx"_s;
    }
    void downloadNames()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, exported);
        QFETCH(QString, templated);
        // Both functions read the same header; they part when it gives no name, where each returns
        // the fallback passed to it.
        QCOMPARE(downloadfiles::exportFileName(header, u"products_export.xlsx"_s), exported);
        QCOMPARE(downloadfiles::templateFileName(header, u"product_import_template.xlsx"_s), templated);
    }

    // A name from the server never leads the file out of Downloads.
    void downloadsStayInTheirFolder()
    {
        // The folder is not passed to saveToDownloads, yet the file is expected under its
        // downloadPath(), so it has to exist before the call and outlive the checks.
        testsupport::TempDataFolder folder;
        QVERIFY(folder.isValid());
        // Of the server's name just the last part, evil.xlsx, is used; the steps upwards and the
        // folders before it are dropped.
        const QString path = downloadfiles::saveToDownloads("PK1", u"../../../etc/evil.xlsx"_s, u"fallback.xlsx"_s);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder.downloadPath()).absolutePath());
        QCOMPARE(QFileInfo(path).fileName(), u"evil.xlsx"_s);
        // ".." names a folder and leaves no usable file name, so the fallback is taken.
        const QString fallback = downloadfiles::saveToDownloads("PK2", u".."_s, u"fallback.xlsx"_s);
        QCOMPARE(QFileInfo(fallback).fileName(), u"fallback.xlsx"_s);
        QFile written(fallback);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("PK2"));
    }

    void workbookRowCounts_data()
    {
        QTest::addColumn<QList<workbooktest::Sheet>>("sheets");
        QTest::addColumn<int>("rows");
        QTest::newRow("header only") << QList<workbooktest::Sheet> { workbooktest::productSheet(0) } << 0;
        // Each sheet has its own header row that is not counted: 600 rows with 599 of data, twice,
        // makes 1198.
        QTest::newRow("two sheets of 600 rows")
            << QList<workbooktest::Sheet> { workbooktest::productSheet(599), workbooktest::productSheet(599) } << 1198;
        QTest::newRow("exactly the limit") << QList<workbooktest::Sheet> { workbooktest::productSheet(1000) } << 1000;
        // A gap inside the used range counts; the rows after the last content do not.
        QTest::newRow("gap and a lone cell")
            << QList<workbooktest::Sheet> { { { u"name"_s }, {}, {}, { QString(), QString(), u"x"_s } } } << 3;
        // A sheet without any row adds 0. Taking off a header it does not have would bring the
        // total down to 1.
        QTest::newRow("empty second sheet")
            << QList<workbooktest::Sheet> { workbooktest::productSheet(2), workbooktest::Sheet {} } << 2;
    }
    void workbookRowCounts()
    {
        QFETCH(QList<workbooktest::Sheet>, sheets);
        QFETCH(int, rows);
        testsupport::TempDataFolder folder;
        const QString path = folder.filePath(u"products.xlsx"_s);
        QVERIFY(workbooktest::writeWorkbook(path, sheets));
        QCOMPARE(workbook::countDataRows(path), rows);
    }

    void workbookCellsAndRefusals()
    {
        testsupport::TempDataFolder folder;
        const QString path = folder.filePath(u"cells.xlsx"_s);
        QVERIFY(workbooktest::writeWorkbook(path, { workbooktest::productSheet(2) }));
        const auto sheets = workbook::readSheets(path);
        QCOMPARE(sheets.size(), 1);
        // The list index starts at 0 with the header, while number is the sheet's own row number
        // starting at 1, so index 2 is row 3 and holds the second product.
        QCOMPARE(sheets.at(0).rows.at(2).number, 3);
        QCOMPARE(sheets.at(0).rows.at(2).texts(3), (QStringList { u"สินค้า 2"_s, u"IMP000002"_s, u"12"_s }));
        // An old .xls file (not a ZIP) and a ZIP that is no workbook are refused.
        const QString xls = folder.filePath(u"old.xls"_s);
        QFile legacy(xls);
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0'));
        // The bytes must be on disk before countDataRows opens the same path on its own.
        legacy.close();
        QVERIFY_THROWS_EXCEPTION(workbook::ReadError, workbook::countDataRows(xls));
        // A file that does not exist raises the same ReadError as an unreadable one, so a caller
        // can handle both in one place.
        QVERIFY_THROWS_EXCEPTION(workbook::ReadError, workbook::countDataRows(folder.filePath(u"missing.xlsx"_s)));
    }
    // References are the file's own numbers: only A1-style ones inside A1:XFD1048576 are read,
    // and nothing is sized by them (a lone cell in the last row counts every row above it
    // without holding them).
    void workbookReferencesWithinTheSheet_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<int>("rows"); // -1: refused
        // The text sits inside the cell as an inline string, so the row does not depend on a
        // shared string table.
        const QByteArray header = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>name</t></is></c></row>)";
        // XFD is column 24 * 676 + 6 * 26 + 4 = 16384, the last one. XFE, further down, is 16385
        // and refused.
        QTest::newRow("last column XFD") << header + R"(<row r="2"><c r="XFD2"><v>1</v></c></row>)" << 1;
        QTest::newRow("last row") << header + R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row>)" << 1048575;
        // Lower-case letters are read like capitals. The count is 2 because the absent row 2 lies
        // between the header and row 3.
        QTest::newRow("lower-case letters") << header + R"(<row r="3"><c r="b3"><v>1</v></c></row>)" << 2;
        QTest::newRow("column past XFD") << header + R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)" << -1;
        // Six letters give column 321272406, which still fits a 32-bit int, so the range check has
        // to refuse it. Seven letters in the next row give 8353082582, which would overflow such
        // an int while the letters are being added up.
        QTest::newRow("ZZZZZZ1") << QByteArray(R"(<row r="1"><c r="ZZZZZZ1"><v>1</v></c></row>)") << -1;
        QTest::newRow("seven letters") << QByteArray(R"(<row r="1"><c r="ZZZZZZZ1"><v>1</v></c></row>)") << -1;
        // These are letters in Unicode, so a general letter test would let them through; the
        // column may use just the Latin A to Z.
        QTest::newRow("Thai letters") << QByteArray(R"(<row r="1"><c r="กขค1"><v>1</v></c></row>)") << -1;
        QTest::newRow("no letters") << QByteArray(R"(<row r="1"><c r="12"><v>1</v></c></row>)") << -1;
        // The number fits a 32-bit int, so parsing alone does not stop it. The cell's own
        // reference A1 is valid, which leaves the row number as the reason for the refusal.
        QTest::newRow("row 2000000000") << QByteArray(R"(<row r="2000000000"><c r="A1"><v>1</v></c></row>)") << -1;
        // The cell carries no reference, so the row number, one past 1048576, must be checked by
        // itself.
        QTest::newRow("row past the last") << QByteArray(R"(<row r="1048577"><c><v>1</v></c></row>)") << -1;
        QTest::newRow("row 0") << QByteArray(R"(<row r="0"><c r="A1"><v>1</v></c></row>)") << -1;
        // Number parsers commonly accept a leading plus sign; here a row number must be digits
        // alone. The cell's A2 is in order, so the sign is what gets refused.
        QTest::newRow("signed row") << QByteArray(R"(<row r="+2"><c r="A2"><v>1</v></c></row>)") << -1;
        QTest::newRow("cell row past the last")
            << QByteArray(R"(<row r="1"><c r="A9999999999"><v>1</v></c></row>)") << -1;
    }
    void workbookReferencesWithinTheSheet()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(int, rows);
        testsupport::TempDataFolder folder;
        const QString path = folder.filePath(u"raw.xlsx"_s);
        QVERIFY(workbooktest::writeRawWorkbook(path, sheetData));
        // The refused rows end here, since -1 is a marker and not a count to compare with.
        if (rows < 0) {
            QVERIFY_THROWS_EXCEPTION(workbook::ReadError, workbook::countDataRows(path));
            return;
        }
        QCOMPARE(workbook::countDataRows(path), rows);
        const QList<workbook::SheetRows> sheets = workbook::readSheets(path);
        // Each accepted case stores two rows, the header and the one with the lone cell, even
        // where the count is 1048575. The rows in between are counted from the row numbers and not
        // kept.
        QCOMPARE(sheets.at(0).rows.size(), 2);
        // texts(2) returns exactly two entries whatever the row holds: a row with one cell is
        // filled up, and a cell far out in XFD does not lengthen it.
        QCOMPARE(sheets.at(0).rows.last().texts(2).size(), 2);
    }

    void detailLookupInTheCache_data()
    {
        QTest::addColumn<QList<Product>>("cached");
        QTest::addColumn<QString>("code");
        // The column is a qint64, and Qt Test checks the type of each streamed value, so the rows
        // below must write qint64(3) and not a plain 3.
        QTest::addColumn<qint64>("found"); // 0: not found
        // The inactive ABC-1 stands before the active abc-1 on purpose: the search has to go on
        // past the first matching barcode to reach id 3. The product without a barcode must be
        // skipped without harm.
        const QList<Product> shop { scanned(1, std::nullopt), scanned(2, u"ABC-1"_s, false), scanned(3, u"abc-1"_s),
            scanned(4, u"XYZ9"_s) };
        QTest::newRow("letter case ignored") << shop << u"aBc-1"_s << qint64(3);
        QTest::newRow("inactive passed over") << shop << u"ABC-1"_s << qint64(3);
        QTest::newRow("exact") << shop << u"XYZ9"_s << qint64(4);
        QTest::newRow("only inactive") << QList<Product> { scanned(2, u"ABC-1"_s, false) } << u"ABC-1"_s << qint64(0);
        // The whole barcode has to match; "XYZ" does not find "XYZ9".
        QTest::newRow("part of a barcode") << shop << u"XYZ"_s << qint64(0);
        QTest::newRow("empty cache") << QList<Product>() << u"XYZ9"_s << qint64(0);
    }

    void detailLookupInTheCache()
    {
        QFETCH(QList<Product>, cached);
        QFETCH(QString, code);
        QFETCH(qint64, found);
        const std::optional<Product> product = ProductDetailLookup::findInCache(cached, code);
        // 0 stands for no product, so the ids in the rows must not be 0.
        QCOMPARE(product ? product->id : 0, found);
    }

    void detailTexts()
    {
        QCOMPARE(ProductDetailLookup::typeLabel(Product::kGeneral), u"สินค้าทั่วไป"_s);
        QCOMPARE(ProductDetailLookup::typeLabel(Product::kBom), u"สินค้าชุด (BOM)"_s);
        // Raw materials have no label of their own and share the "not specified" text with the
        // unknown type 0.
        QCOMPARE(ProductDetailLookup::typeLabel(Product::kRawMaterial), u"ไม่ระบุ"_s);
        QCOMPARE(ProductDetailLookup::typeLabel(0), u"ไม่ระบุ"_s);
        // Two decimals, no thousands separator, then the unit after a space.
        QCOMPARE(ProductDetailLookup::amount(1234.5, u"บาท"_s), u"1234.50 บาท"_s);
        // A tiny negative amount rounds to zero and must lose its minus sign; plain formatting
        // would show "-0.00".
        QCOMPARE(ProductDetailLookup::amount(-0.001, u"หน่วย"_s), u"0.00 หน่วย"_s);
        // A zoned time keeps its UTC date, even where Bangkok is already on the next day.
        const ProductStockLevel level
            = ProductStockLevel::fromJson(QJsonObject { { u"location_id"_s, 1 }, { u"location_name"_s, u"หน้าร้าน"_s },
                { u"quantity"_s, 3 }, { u"last_updated"_s, u"2025-03-05T20:30:00Z"_s } });
        // A failed QVERIFY leaves the slot, so the optional is not dereferenced when the time
        // could not be read.
        QVERIFY(level.lastUpdated);
        // 20:30 UTC is 03:30 on 6 March in Bangkok, seven hours ahead, yet the 5th is shown. Day
        // and month are written without leading zeros.
        QCOMPARE(ProductDetailLookup::formatDate(*level.lastUpdated), u"5/3/2025"_s);
        // A time built without a zone is local and keeps the date it was given, even one minute
        // before midnight.
        QCOMPARE(ProductDetailLookup::formatDate(QDateTime(QDate(2025, 12, 31), QTime(23, 59))), u"31/12/2025"_s);
    }
};

// Starts a QCoreApplication without any GUI, so these tests need no display; a test that creates
// widgets cannot be added here.
QTEST_GUILESS_MAIN(TstProductRules)
#include "tst_product_rules.moc"
