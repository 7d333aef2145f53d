// The count sheet's records and rules without a window or a server: how its fields read (lenient
// numbers, flags, dates, the default status), what a save sends, the holder's line operations
// (merging a product, moving a line to the top, counted minus system), and the counted-quantity
// field's filter and steps.
#include "models/stock_adjustment.h"
#include "providers/stock_adjustment_form_state.h"
#include "providers/stock_adjustment_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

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

QList<qint64> productsOf(const StockAdjustmentProvider &holder)
{
    QList<qint64> ids;
    for (const StockAdjustmentItem &line : holder.currentAdjustment()->items)
        ids << line.productId;
    return ids;
}

} // namespace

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
        QTest::newRow("fractional text") << QJsonObject { { u"total_items"_s, u"12.5"_s } } << std::optional<qint64>()
                                         << false << u"draft"_s << false;
        QTest::newRow("real cut") << QJsonObject { { u"total_items"_s, 12.9 }, { u"status"_s, u"confirmed"_s } }
                                  << std::optional<qint64>(12) << false << u"confirmed"_s << false;
        QTest::newRow("weighed 1") << QJsonObject { { u"items"_s,
                                                        QJsonArray { QJsonObject { { u"is_weight"_s, 1 } } } },
            { u"adjustment_date"_s, u"2025-03-05T09:07:00"_s } }
                                   << std::optional<qint64>() << true << u"draft"_s << true;
        QTest::newRow("weighed text") << QJsonObject { { u"items"_s,
                                                           QJsonArray { QJsonObject { { u"is_weight"_s, u"1"_s } } } },
            { u"adjustment_date"_s, u""_s } }
                                      << std::optional<qint64>() << false << u"draft"_s << false;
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
        QCOMPARE(!read.items.isEmpty() && read.items.constFirst().isWeight, weighed);
    }

    void adjustmentBodyLeavesOutTheServersFields()
    {
        StockAdjustment sheet
            = StockAdjustment::fromJson(QJsonObject { { u"id"_s, 4 }, { u"adjustment_number"_s, u"ADJ-1"_s },
                { u"stock_location_id"_s, 2 }, { u"notes"_s, u""_s }, { u"total_items"_s, 1 } });
        sheet.items = { countLine(7, 5, 3) };
        const QJsonObject body = sheet.toJson();
        QCOMPARE(body.keys(), (QStringList { u"items"_s, u"stock_location_id"_s }));
        const QJsonObject line = body.value(u"items").toArray().at(0).toObject();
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
        QTest::newRow("same product merges")
            << QStringList { u"add 40"_s, u"add 40"_s, u"add 40"_s } << QList<qint64> { 40, 10, 20, 30 }
            << QList<double> { 3, 1, 1, 1 } << QList<double> { 3, -9, -19, -29 };
        QTest::newRow("known product moves up") << QStringList { u"add 30"_s } << QList<qint64> { 30, 10, 20 }
                                                << QList<double> { 2, 1, 1 } << QList<double> { -28, -9, -19 };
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
        for (const qint64 product : { 30, 20, 10 })
            holder.addOrUpdateItem(countLine(product, double(product)));
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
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
        QTest::newRow("weighed three places") << u"1.2345"_s << true << u"1.234"_s;
        QTest::newRow("weighed one point") << u"2.5.1"_s << true << u"2.5"_s;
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
        QCOMPARE(StockAdjustmentFormState::stepCount(QString(), 1), u"1"_s);
        QCOMPARE(StockAdjustmentFormState::stepCount(u"0"_s, -1), u"0"_s);
        QCOMPARE(StockAdjustmentFormState::stepCount(u"999999"_s, 1), u"999999"_s);
        QCOMPARE(StockAdjustmentFormState::stepCount(u"5000000"_s, 1), u"999999"_s);
        QCOMPARE(StockAdjustmentFormState::differenceText(-2, false), u"2"_s);
        QCOMPARE(StockAdjustmentFormState::differenceText(0.25, true), u"+0.250"_s);
        QCOMPARE(StockAdjustmentFormState::totalText(std::nullopt), u"0.0"_s);
        QCOMPARE(StockAdjustmentFormState::totalText(5), u"5.0"_s);
    }
};

QTEST_GUILESS_MAIN(TstStockDocumentRules)
#include "tst_stock_document_rules.moc"
