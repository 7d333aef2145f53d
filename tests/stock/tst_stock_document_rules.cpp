// The stock documents' records and rules without a window: how a count sheet's fields read
// (lenient numbers, flags, dates, the default status), what a save sends, the holder's line
// operations (merging a product, moving a line to the top, counted minus system), the
// counted-quantity field's filter and steps; the transfer's edit-line dialog in packaging units,
// its line bodies, and the transfer list's paging and failure texts against a scripted server.
#include "../common/await_task.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "models/stock/stock_adjustment.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_transfer_provider.h"
#include "providers/stock/transfer_line_edit.h"
#include "scripted_http_server.h"
#include "temp_data_folder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a line the way one scan would leave it: counted once unless told otherwise, with the
// difference worked out as counted minus system. Product 10 with a system quantity of 10 and a
// count of 1 has a difference of -9.
StockAdjustmentItem countLine(qint64 product, double system, double counted = 1)
{
    StockAdjustmentItem line;
    line.productId = product;
    line.productName = u"P%1"_s.arg(product);
    line.systemQuantity = system;
    line.countedQuantity = counted;
    line.difference = counted - system;
    return line;
}

// Gives the product ids from the top line down. The holder must have a current sheet, because the
// pointer is followed without a check.
QList<qint64> productsOf(const StockAdjustmentProvider &holder)
{
    QList<qint64> ids;
    for (const StockAdjustmentItem &line : holder.currentAdjustment()->items)
        ids << line.productId;
    return ids;
}

} // namespace

// The tests with no network call the records and rules directly. Those that need a server point
// LocalModeConfig at a scripted one and put it back at the end, because that setting is shared by
// the whole process and would carry over into the next test.
class TstStockDocumentRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adjustmentFieldsRead_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<std::optional<qint64>>("totalItems");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasDate");
        QTest::newRow("text items") << QJsonObject { { u"total_items"_s, u"12"_s } } << std::optional<qint64>(12)
                                    << false << u"draft"_s << false;
        // Text is accepted as a number only when it reads as a whole one: "12" gives 12, while
        // "12.5" gives no value at all.
        QTest::newRow("fractional text") << QJsonObject { { u"total_items"_s, u"12.5"_s } } << std::optional<qint64>()
                                         << false << u"draft"_s << false;
        // A real number is cut and not rounded, so 12.9 reads as 12. This differs from the same
        // kind of value sent as text, which is dropped.
        QTest::newRow("real cut") << QJsonObject { { u"total_items"_s, 12.9 }, { u"status"_s, u"confirmed"_s } }
                                  << std::optional<qint64>(12) << false << u"confirmed"_s << false;
        QTest::newRow("weighed 1") << QJsonObject { { u"items"_s,
                                                        QJsonArray { QJsonObject { { u"is_weight"_s, 1 } } } },
            { u"adjustment_date"_s, u"2025-03-05T09:07:00"_s } }
                                   << std::optional<qint64>() << true << u"draft"_s << true;
        // The flag is true for the number 1 but not for the text "1", so it is read more strictly
        // than the totals are. The empty date counts as no date.
        QTest::newRow("weighed text") << QJsonObject { { u"items"_s,
                                                           QJsonArray { QJsonObject { { u"is_weight"_s, u"1"_s } } } },
            { u"adjustment_date"_s, u""_s } }
                                      << std::optional<qint64>() << false << u"draft"_s << false;
        // A date that cannot be parsed leaves the field empty and the rest of the sheet is still
        // read.
        QTest::newRow("no date") << QJsonObject { { u"items"_s, QJsonArray { QJsonObject { { u"is_weight"_s, 0 } } } },
            { u"adjustment_date"_s, u"yesterday"_s } }
                                 << std::optional<qint64>() << false << u"draft"_s << false;
    }
    void adjustmentFieldsRead()
    {
        QFETCH(QJsonObject, json);
        const StockAdjustment read = StockAdjustment::fromJson(json);
        QTEST(read.totalItems, "totalItems");
        QTEST(read.status, "status");
        QTEST(read.adjustmentDate.has_value(), "hasDate");
        QFETCH(bool, weighed);
        // A sheet without items counts as not weighed, so the rows that carry no items can share
        // this check.
        QCOMPARE(!read.items.isEmpty() && read.items.constFirst().isWeight, weighed);
    }

    void adjustmentBodyLeavesOutTheServersFields()
    {
        // The empty notes are part of the test: they must be left out of the body, just like the
        // id, the number and the total.
        StockAdjustment sheet
            = StockAdjustment::fromJson(QJsonObject { { u"id"_s, 4 }, { u"adjustment_number"_s, u"ADJ-1"_s },
                { u"stock_location_id"_s, 2 }, { u"notes"_s, u""_s }, { u"total_items"_s, 1 } });
        sheet.items = { countLine(7, 5, 3) };
        const QJsonObject body = sheet.toJson();
        // QJsonObject returns its keys in alphabetical order, so the expected lists here and in
        // the other body tests have to be written in that order.
        QCOMPARE(body.keys(), (QStringList { u"items"_s, u"stock_location_id"_s }));
        const QJsonObject line = body.value(u"items").toArray().at(0).toObject();
        // The product's name and the difference are set on the line but are not sent. What goes
        // out is the product, the system quantity and the count.
        QCOMPARE(line.keys(), (QStringList { u"counted_quantity"_s, u"product_id"_s, u"system_quantity"_s }));
        QCOMPARE(line.value(u"counted_quantity").toDouble(), 3.0);
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, StockAdjustmentList::fromJson(QJsonObject { { u"data"_s, QJsonArray() } }));
    }

    // Each row runs the operations on a draft of A (10), B (20), C (30), A at the top: "add P"
    // adds a line of product P counted 1, "edit I N" counts N on the line at I, "drop I" removes it.
    void lineOperations_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<qint64>>("order");
        QTest::addColumn<QList<double>>("counted");
        QTest::addColumn<QList<double>>("differences");
        // Three scans of a new product make one line counted 3. Its system quantity is 0, so the
        // difference is 3 - 0 = 3, and the other lines keep theirs, such as 1 - 10 = -9.
        QTest::newRow("same product merges")
            << QStringList { u"add 40"_s, u"add 40"_s, u"add 40"_s } << QList<qint64> { 40, 10, 20, 30 }
            << QList<double> { 3, 1, 1, 1 } << QList<double> { 3, -9, -19, -29 };
        // The added line has a system quantity of 0, but the sheet's own 30 must stay. The count
        // becomes 1 + 1 = 2 and the difference 2 - 30 = -28, where taking over the 0 would give 2.
        QTest::newRow("known product moves up") << QStringList { u"add 30"_s } << QList<qint64> { 30, 10, 20 }
                                                << QList<double> { 2, 1, 1 } << QList<double> { -28, -9, -19 };
        // The edit replaces the count instead of adding to it: product 30 goes from 1 to 7, which
        // gives 7 - 30 = -23.
        QTest::newRow("edit moves up") << QStringList { u"edit 2 7"_s } << QList<qint64> { 30, 10, 20 }
                                       << QList<double> { 7, 1, 1 } << QList<double> { -23, -9, -19 };
        QTest::newRow("drop") << QStringList { u"drop 1"_s } << QList<qint64> { 10, 30 } << QList<double> { 1, 1 }
                              << QList<double> { -9, -29 };
    }
    void lineOperations()
    {
        QFETCH(QStringList, steps);
        StockAdjustmentProvider holder;
        holder.startNewAdjustment(1, u"A"_s);
        // A new line goes to the top, so the products are added in reverse to end up as 10, 20,
        // 30. Each one's system quantity equals its id, which makes the differences easy to work
        // out.
        for (const qint64 product : { 30, 20, 10 })
            holder.addOrUpdateItem(countLine(product, double(product)));
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
            // The system quantity of 0 is deliberate: for a product already on the sheet it must
            // not replace the quantity the line started with.
            if (words.at(0) == u"add")
                holder.addOrUpdateItem(countLine(words.at(1).toLongLong(), 0));
            else if (words.at(0) == u"edit")
                holder.updateItem(words.at(1).toInt(),
                    holder.currentAdjustment()->items.at(words.at(1).toInt()).copyWith(words.at(2).toDouble()));
            else
                holder.removeItem(words.at(1).toInt());
        }
        QTEST(productsOf(holder), "order");
        QList<double> counted;
        QList<double> differences;
        // The differences are read from the lines and not worked out again here, so a step that
        // changes a count and leaves the difference stale is caught.
        for (const StockAdjustmentItem &line : holder.currentAdjustment()->items) {
            counted << line.countedQuantity;
            differences << line.difference;
        }
        QTEST(counted, "counted");
        QTEST(differences, "differences");
    }

    void countField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QString>("kept");
        // A fourth decimal is dropped as it is typed.
        QTest::newRow("weighed three places") << u"1.2345"_s << true << u"1.234"_s;
        QTest::newRow("weighed one point") << u"2.5.1"_s << true << u"2.5"_s;
        // The text is kept up to the first character that does not fit. "12.5" becomes "12",
        // because removing just the point would turn it into 125, and "a3" becomes empty instead
        // of 3.
        QTest::newRow("pieces digits only") << u"12.5"_s << false << u"12"_s;
        QTest::newRow("pieces letters") << u"a3"_s << false << u""_s;
    }
    void countField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, weighed);
        QTEST(StockAdjustmentFormState::countFilter(typed, weighed), "kept");
    }

    void countSteps()
    {
        // An empty field counts as 0, so one step up gives 1.
        QCOMPARE(StockAdjustmentFormState::stepCount(QString(), 1), u"1"_s);
        // Steps stay within 0 to 999999. A text already above the limit is brought back to it,
        // even by a step up, as 5000000 shows.
        QCOMPARE(StockAdjustmentFormState::stepCount(u"0"_s, -1), u"0"_s);
        QCOMPARE(StockAdjustmentFormState::stepCount(u"999999"_s, 1), u"999999"_s);
        QCOMPARE(StockAdjustmentFormState::stepCount(u"5000000"_s, 1), u"999999"_s);
        // A shortage is shown without its minus sign, while a surplus gets a plus. Weighed
        // products are shown with three decimals.
        QCOMPARE(StockAdjustmentFormState::differenceText(-2, false), u"2"_s);
        QCOMPARE(StockAdjustmentFormState::differenceText(0.25, true), u"+0.250"_s);
        QCOMPARE(StockAdjustmentFormState::totalText(std::nullopt), u"0"_s);
        QCOMPARE(StockAdjustmentFormState::totalText(5), u"5"_s);
        QCOMPARE(StockAdjustmentFormState::totalText(1234.5), u"1,234.5"_s);
    }
    // Each row opens a line in the units 12 ("Pack") and 24 ("Case") and a unit of 0 per package,
    // then applies the steps: "type T", "unit N" (a unit's name, or "base"), and saves.
    void editLineInUnits_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("lineUnit");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("saved");
        QTest::addColumn<QString>("savedUnit");
        // 24 pieces at 12 to a Pack open as 2.00. A quantity the dialog has worked out for a unit
        // has two decimals, while one that was typed stays as typed, as the next row shows with
        // "3".
        QTest::newRow("opens in its unit") << 24.0 << u"Pack"_s << QStringList {} << u"2.00"_s << 24.0 << u"Pack"_s;
        QTest::newRow("typed in its unit")
            << 24.0 << u"Pack"_s << QStringList { u"type 3"_s } << u"3"_s << 36.0 << u"Pack"_s;
        // Changing the unit converts what is shown and leaves the number of pieces alone: 24
        // pieces are 2 Packs or 1 Case. Choosing the base shows plain pieces and saves no unit
        // name.
        QTest::newRow("to a larger unit")
            << 24.0 << u"Pack"_s << QStringList { u"unit Case"_s } << u"1.00"_s << 24.0 << u"Case"_s;
        QTest::newRow("back to the base")
            << 24.0 << u"Pack"_s << QStringList { u"unit Case"_s, u"unit base"_s } << u"24"_s << 24.0 << QString();
        // 25 / 12 is 2.0833 and shows as 2.08. The saved quantity must still be 25, where going
        // back from the shown text would give 2.08 * 12 = 24.96.
        QTest::newRow("rounded stays exact")
            << 25.0 << QString() << QStringList { u"unit Pack"_s } << u"2.08"_s << 25.0 << u"Pack"_s;
        // The second change of unit has to start from the exact 25 as well, and not from the
        // rounded text: 25 / 24 shows as 1.04 and 25 is saved.
        QTest::newRow("rounded, then another unit")
            << 25.0 << QString() << QStringList { u"unit Pack"_s, u"unit Case"_s } << u"1.04"_s << 25.0 << u"Case"_s;
        // Typing after the unit was chosen replaces the quantity, so 2 Packs save 2 * 12 = 24
        // pieces and the single piece the line opened with is gone.
        QTest::newRow("two packs typed") << 1.0 << QString() << QStringList { u"unit Pack"_s, u"type 2"_s } << u"2"_s
                                         << 24.0 << u"Pack"_s;
        // The line names a unit that is no longer among the product's units, so it opens in
        // pieces. The quantity of 24 is kept and the unit's name is dropped on saving.
        QTest::newRow("unit gone from the cache") << 24.0 << u"Old"_s << QStringList {} << u"24"_s << 24.0 << QString();
    }
    void editLineInUnits()
    {
        QFETCH(double, quantity);
        QFETCH(QString, lineUnit);
        QFETCH(QStringList, steps);
        StockTransferItemData line;
        line.productId = 1;
        line.quantity = quantity;
        if (!lineUnit.isEmpty()) {
            line.packagingName = lineUnit;
            line.quantityPerPackage = 12;
        }
        ProductPackaging pack;
        pack.id = 1;
        pack.name = u"Pack"_s;
        pack.quantityPerPackage = 12;
        pack.pricePerPackage = 90;
        // A unit of 0 per package cannot be used to convert, since it would mean dividing by 0.
        // The dialog must leave it out, so two of the three units remain.
        ProductPackaging broken = pack;
        broken.id = 2;
        broken.name = u"Broken"_s;
        broken.quantityPerPackage = 0;
        ProductPackaging box = pack;
        box.id = 3;
        box.name = u"Case"_s;
        box.quantityPerPackage = 24;
        TransferLineEdit edit(line);
        edit.setPackagings({ pack, broken, box });
        QCOMPARE(edit.packagings().size(), 2);
        for (const QString &step : steps) {
            // Everything after the first space is the value, so "type 3" gives "3" and "unit base"
            // gives "base".
            const QString value = step.section(u' ', 1);
            // Units are chosen by id, with no value standing for the base. Pack has id 1 and Case
            // has id 3, so these ids must match the units built above.
            if (step.startsWith(u"type"))
                edit.type(value);
            else
                edit.choose(value == u"base" ? std::nullopt : std::optional<qint64>(value == u"Pack" ? 1 : 3));
        }
        QTEST(edit.quantityText(), "shown");
        // Notes made only of blanks are saved as no notes. The result holds either the changed
        // line or the text of a refusal, so its kind is checked before it is read.
        const auto saved = edit.save(u"  "_s);
        QVERIFY(std::holds_alternative<StockTransferItemData>(saved));
        const StockTransferItemData &result = std::get<StockTransferItemData>(saved);
        QTEST(result.quantity, "saved");
        QTEST(result.packagingName.value_or(QString()), "savedUnit");
        QVERIFY(!result.notes);
    }

    void editLineRefusesNothing()
    {
        StockTransferItemData line;
        line.quantity = 3;
        TransferLineEdit edit(line);
        // The line opened with 3, so clearing the field must lead to a refusal and must not fall
        // back to the earlier quantity.
        edit.type(QString());
        QCOMPARE(std::get<QString>(edit.save(QString())), u"กรุณาระบุจำนวนที่ถูกต้อง"_s);
        edit.type(u"1.2345"_s);
        QCOMPARE(edit.quantityText(), u"1.234"_s);
    }

    void transferLineBodies()
    {
        // The packaging name is empty, so the line counts as plain pieces: the 90 and the 6 that
        // come with it must not be sent either.
        const StockTransferItemRequest plain { 5, 12, std::nullopt, u""_s, 90, 6 };
        QCOMPARE(plain.toJson().keys(), (QStringList { u"product_id"_s, u"quantity"_s }));
        // With a packaging name the size of the package goes along. The fifth value is left unset
        // and adds no key to the body.
        const StockTransferItemRequest packed { 5, 12, u"ด่วน"_s, u"แพ็ค 6"_s, std::nullopt, 6 };
        QCOMPARE(packed.toJson().keys(),
            (QStringList {
                u"notes"_s, u"packaging_name"_s, u"product_id"_s, u"quantity"_s, u"quantity_per_package"_s }));
        // A change does not carry the transfer's number.
        const UpdateStockTransferRequest update { 1, 2, std::nullopt, { plain } };
        QVERIFY(!update.toJson().contains(u"transfer_number"));
    }

    // A failed page 2 is asked for again by the next load; the failure texts follow the answer.
    void transferPagesAgainstAScriptedServer()
    {
        testsupport::TempDataFolder data;
        testsupport::ScriptedHttpServer server;
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"test"_s);
        const auto transfer = [](int id) {
            return QJsonObject { { u"id"_s, id }, { u"transfer_number"_s, u"TRF-%1"_s.arg(id) }, { u"user_id"_s, 1 },
                { u"username"_s, u"admin"_s }, { u"from_location_id"_s, 1 }, { u"from_location_name"_s, u"A"_s },
                { u"to_location_id"_s, 2 }, { u"to_location_name"_s, u"B"_s },
                { u"transfer_date"_s, u"2025-03-05T09:07:00Z"_s }, { u"status"_s, u"draft"_s },
                { u"created_at"_s, u"2025-03-05T09:07:00Z"_s }, { u"updated_at"_s, u"2025-03-05T09:07:00Z"_s } };
        };
        // Each page holds a single transfer whose id is the page number, so TRF-2 in the list can
        // only have come from page 2.
        const auto page = [&transfer](int number, bool hasNext) {
            return testsupport::ScriptedResponse::json(200,
                QJsonObject { { u"success"_s, true },
                    { u"data"_s,
                        QJsonObject { { u"transfers"_s, QJsonArray { transfer(number) } },
                            { u"pagination"_s,
                                QJsonObject { { u"current_page"_s, number }, { u"total_pages"_s, 3 },
                                    { u"has_next"_s, hasNext } } } } } });
        };
        // The answers are used up in this order, one per request: page 1, then a refusal for page
        // 2, then page 2 itself.
        server.respondSequence("GET", "/api/stock-transfers",
            { page(1, true),
                testsupport::ScriptedResponse::json(422,
                    QJsonObject { { u"success"_s, false },
                        { u"errors"_s,
                            QJsonObject {
                                { u"page"_s, u"busy"_s }, { u"limit"_s, QJsonArray { u"a"_s, u"b"_s } } } } }),
                page(2, true) });
        StockTransferProvider holder;
        awaittest::finish(holder.loadStockTransfers(true));
        QCOMPARE(server.lastRequest().queryValue(u"page"_s), u"1"_s);
        QCOMPARE(server.lastRequest().queryValue(u"limit"_s), u"20"_s);
        // With no filter chosen the status is left out of the query altogether.
        QVERIFY(!server.lastRequest().query.hasQueryItem(u"status"_s));
        awaittest::finish(holder.loadNextPage());
        QCOMPARE(server.lastRequest().queryValue(u"page"_s), u"2"_s);
        // Each field of the refusal takes one line, in alphabetical order, so limit stands before
        // page. A list of messages is written in brackets.
        QCOMPARE(holder.error(), std::optional<QString>(u"Exception: limit: [a, b]\npage: busy"_s));
        // The failed page leaves the transfers already loaded in place.
        QCOMPARE(holder.transfers().size(), 1);
        awaittest::finish(holder.loadNextPage());
        // The page number moves on only after a page has arrived. Had the refusal moved it, this
        // request would ask for page 3 and TRF-2 would never be shown.
        QCOMPARE(server.lastRequest().queryValue(u"page"_s), u"2"_s);
        QCOMPARE(holder.transfers().size(), 2);
        QCOMPARE(holder.transfers().at(1).transferNumber, u"TRF-2"_s);
        // The text for a missing transfer is shown as it is, while a bare "HTTP 500" is put under
        // the heading that the transfers are not ready for use.
        QCOMPARE(
            StockTransferProvider::loadErrorText(u"Exception: ไม่พบข้อมูลใบโอนสินค้า"_s), u"Exception: ไม่พบข้อมูลใบโอนสินค้า"_s);
        QVERIFY(
            StockTransferProvider::loadErrorText(u"HTTP 500"_s).startsWith(u"ระบบ Stock Transfer ยังไม่พร้อมใช้งาน\n\n"_s));
        LocalModeConfig::resetForTests();
    }

    // How a refused delete reads: the answer's "error", the operation's fallback, or the
    // transport's own text by status.
    void transferRefusalTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("text");
        // A 200 is not enough to count as success. The body must say so too, and an answer with no
        // `success` field, two rows down, is treated like one that says false.
        QTest::newRow("not success, no error")
            << 200 << QJsonObject { { u"success"_s, false } } << u"Exception: Failed to delete stock transfer"_s;
        QTest::newRow("not success, with error")
            << 200 << QJsonObject { { u"success"_s, false }, { u"error"_s, u"ใช้อยู่"_s } } << u"Exception: ใช้อยู่"_s;
        QTest::newRow("no success at all")
            << 200 << QJsonObject { { u"data"_s, QJsonObject() } } << u"Exception: Failed to delete stock transfer"_s;
        // For 404 the program's own text wins over whatever the server says. For 422 and 409 the
        // server's `error` or `message` is used.
        QTest::newRow("404 whatever it says")
            << 404 << QJsonObject { { u"error"_s, u"gone"_s } } << u"Exception: ไม่พบข้อมูลใบโอนสินค้า"_s;
        QTest::newRow("403") << 403 << QJsonObject {}
                             << u"Exception: ไม่มีสิทธิ์เข้าถึงข้อมูล กรุณาตรวจสอบว่าคุณมี role admin หรือ manager"_s;
        QTest::newRow("422 without errors") << 422 << QJsonObject { { u"error"_s, u"ผิด"_s } } << u"Exception: ผิด"_s;
        QTest::newRow("409 message") << 409 << QJsonObject { { u"message"_s, u"ยืนยันแล้ว"_s } }
                                     << u"Exception: ยืนยันแล้ว"_s;
        // With neither `error` nor `message` in the body, a general text is shown, so the user
        // never gets an empty refusal.
        QTest::newRow("500 bare") << 500 << QJsonObject {} << u"Exception: Unknown error"_s;
    }
    void transferRefusalTexts()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        testsupport::TempDataFolder data;
        testsupport::ScriptedHttpServer server;
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"test"_s);
        server.respondJson("DELETE", "/api/stock-transfers/7", status, body);
        StockTransferProvider holder;
        const auto deleted = awaittest::finish(holder.deleteStockTransfer(7));
        // The task has to finish and give an answer before that answer is read. A call that hung
        // would fail here and not pass for a refusal.
        QVERIFY(deleted.done && deleted.value);
        QVERIFY(!*deleted.value);
        QTEST(holder.error().value_or(QString()), "text");
        LocalModeConfig::resetForTests();
    }

    // A refused update, delete or confirm: the listeners see the flag raised, then the refusal
    // while the flag is still up, then the flag lowered; the answer is false.
    // A refusal ends the confirmation: tried again, it is a new one under a new key (the old key
    // would only bring the same refusal back).
    void transferWriteRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("update") << u"update"_s << u"PUT"_s << u"/api/stock-transfers/7"_s;
        QTest::newRow("delete") << u"delete"_s << u"DELETE"_s << u"/api/stock-transfers/7"_s;
        QTest::newRow("confirm") << u"confirm"_s << u"POST"_s << u"/api/stock-transfers/7/confirm"_s;
    }
    void transferWriteRefused()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        testsupport::TempDataFolder data;
        testsupport::ScriptedHttpServer server;
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"test"_s);
        server.respondJson(method.toUtf8(), path.toUtf8(), 409, QJsonObject { { u"message"_s, u"ถูกล็อก"_s } });
        StockTransferProvider holder;
        // One entry for each notification: the loading flag and the error at that moment, with "-"
        // where there is no error. Reading both inside the handler is what makes the order
        // visible.
        QList<std::pair<bool, QString>> seen;
        connect(&holder, &core::ChangeNotifier::changed, &holder, [&] {
            seen.append({ holder.isLoading(), holder.error().value_or(u"-"_s) });
        });
        // The three operations return the same type, which the lambda needs for its deduced return
        // type. The update sends no lines, because the scripted server refuses it whatever it
        // holds.
        const auto write = [&] {
            if (operation == u"update")
                return awaittest::finish(holder.updateStockTransfer(7, UpdateStockTransferRequest { 1, 2, {}, {} }));
            if (operation == u"delete")
                return awaittest::finish(holder.deleteStockTransfer(7));
            return awaittest::finish(holder.confirmStockTransfer(7));
        };
        const auto answered = write();
        QVERIFY(answered.done && answered.value);
        QVERIFY(!*answered.value);
        const QString refusal = u"Exception: ถูกล็อก"_s;
        // The refusal must be in place before the flag is lowered. Otherwise a listener that
        // reacts to the end of the loading would find no error and take the write for a success.
        const QList<std::pair<bool, QString>> expected { { true, u"-"_s }, { true, refusal }, { false, refusal } };
        // This comparison has to come before the second confirmation below, which adds further
        // entries to `seen`.
        QCOMPARE(seen, expected);
        // A refusal is an answer, so the program does not repeat the request by itself.
        QCOMPARE(server.requestCount(method, path), 1);
        if (operation == u"confirm") {
            write();
            const QList<testsupport::RecordedRequest> tries = server.requests(path);
            QCOMPARE(tries.size(), 2);
            // Both keys are checked for content first, because two keys also differ when one of
            // them is missing.
            QVERIFY(!tries.at(0).header("Idempotency-Key").isEmpty());
            QVERIFY(!tries.at(1).header("Idempotency-Key").isEmpty());
            QVERIFY(tries.at(1).header("Idempotency-Key") != tries.at(0).header("Idempotency-Key"));
        }
        LocalModeConfig::resetForTests();
    }
};

QTEST_GUILESS_MAIN(TstStockDocumentRules)
#include "tst_stock_document_rules.moc"
