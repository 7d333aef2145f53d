// The product group and attribute holders over the stand-in shop: the bodies of a preview and a
// generation, the holders' replacements of the listed and the selected group, the attribute
// values loaded once (a value created on values not yet loaded joins the whole list), the
// holder's own refusals before any request, and the server's refusal of a value in use.
#include "products_world.h"

#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "router.h"
#include "services/product_groups/product_group_service.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

// Counts the requests of one route and keeps the body of the last, parsed and as sent.
struct Tap
{
    int calls = 0;
    QJsonObject lastBody;
    QByteArray lastBytes;
};

std::shared_ptr<Tap> tap(standin::Router &router, standin::HttpMethod method, const QString &pattern)
{
    auto seen = std::make_shared<Tap>();
    standin::RouteHandler inner = router.handler(method, pattern);
    router.addRoute(method, pattern, [inner, seen](const standin::RequestContext &context) {
        ++seen->calls;
        seen->lastBody = context.jsonBody().value_or(QJsonObject());
        seen->lastBytes = context.request().body();
        return inner(context);
    });
    return seen;
}

QList<qint64> ids(const QJsonArray &array)
{
    QList<qint64> out;
    for (const QJsonValue &v : array)
        out << v.toInteger();
    return out;
}

} // namespace

class TstGroupHolders final : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;

    ProductGroupProvider &groups() { return m_world->scope.get<ProductGroupProvider>(); }
    AttributeProvider &attributes() { return m_world->scope.get<AttributeProvider>(); }
    standin::Router &router() { return m_world->shop->router(); }

    qint64 valueId(qint64 attributeId, const QString &label)
    {
        run(attributes().loadAttributeValues(attributeId));
        for (const AttributeValue &v : attributes().getValues(attributeId))
            if (v.value == label)
                return v.id;
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<World>();
        QVERIFY(m_world->signIn());
        QVERIFY(run(attributes().loadAttributes()).value);
        QCOMPARE(attributes().attributes().size(), 2);
    }
    void cleanup() { m_world.reset(); }

    // The attributes go in the caller's order with their values in choosing order; only the
    // variants handed over are sent; the group is then generated with the server's count, in the
    // list and in the selection, and a value added later grows that count.
    void previewGenerateAndAddValue()
    {
        const auto creating = tap(router(), standin::HttpMethod::Post, u"/api/product-groups"_s);
        const auto preview = tap(router(), standin::HttpMethod::Post, u"/api/product-groups/:id/preview-variants"_s);
        const auto generate = tap(router(), standin::HttpMethod::Post, u"/api/product-groups/:id/generate-variants"_s);
        const qint64 colour = attributes().attributes().at(0).id;
        const qint64 size = attributes().attributes().at(1).id;
        const QList<qint64> sizes { valueId(size, u"L"_s), valueId(size, u"S"_s) };
        const QList<qint64> colours { valueId(colour, u"ดำ"_s), valueId(colour, u"ขาว"_s) };

        const auto created = run(groups().createProductGroup(u"เสื้อโปโล"_s, 1, std::nullopt, 250.0));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        const qint64 id = created.value->id;
        // The whole base price keeps its decimal point as sent.
        QVERIFY2(creating->lastBytes.contains(R"("base_price":250.0)"), creating->lastBytes.constData());
        QVERIFY(groups().productGroups().constLast().id == id);
        QVERIFY(run(groups().loadProductGroup(id)).value);
        QCOMPARE(groups().selectedGroup()->name, u"เสื้อโปโล"_s);

        const QList<ProductGroupAttribute> chosen { { size, sizes }, { colour, colours } };
        QVERIFY(run(groups().previewVariants(id, chosen)).value);
        const QJsonArray sent = preview->lastBody.value(u"attributes"_s).toArray();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).toObject().value(u"attribute_id"_s).toInteger(), size);
        QCOMPARE(ids(sent.at(0).toObject().value(u"value_ids"_s).toArray()), sizes);
        QCOMPARE(ids(sent.at(1).toObject().value(u"value_ids"_s).toArray()), colours);
        const ProductGroupPreviewResponse answer = groups().previewResponse().value();
        QCOMPARE(answer.totalVariants, 4);
        QCOMPARE(answer.variants.constFirst().name, u"เสื้อโปโล L ดำ"_s);

        QList<ProductVariantPreview> picked = answer.variants.mid(0, 3);
        picked[0].cost = 120.0;
        const auto made = run(groups().generateVariants(id, chosen, picked));
        QVERIFY2(made.value, qPrintable(made.failureText()));
        QCOMPARE(made.value->createdProductsCount, 3);
        QCOMPARE(generate->lastBody.value(u"variants"_s).toArray().size(), 3);
        QCOMPARE(generate->lastBody.value(u"variants"_s).toArray().at(0).toObject().value(u"cost"_s).toDouble(), 120.0);
        QVERIFY2(generate->lastBytes.contains(R"("cost":120.0)"), generate->lastBytes.constData());
        QVERIFY2(!generate->lastBytes.contains(QByteArray(R"("attribute_id":)" + QByteArray::number(size) + ".0")),
            generate->lastBytes.constData());
        for (const ProductGroup &g : { groups().productGroups().constLast(), *groups().selectedGroup() }) {
            QVERIFY(g.isVariantsGenerated);
            QCOMPARE(g.variantCount, std::optional<qint64>(3));
        }

        // A colour not used yet: one variant per size the group uses.
        const auto added = run(groups().addVariantValue(id, colour, valueId(colour, u"แดง"_s)));
        QVERIFY2(added.value, qPrintable(added.failureText()));
        QCOMPARE(added.value->createdProductsCount, 2);
        QCOMPARE(groups().selectedGroup()->variantCount, std::optional<qint64>(5));
        const auto again = run(groups().addVariantValue(id, colour, valueId(colour, u"แดง"_s)));
        QVERIFY(again.failure);
        QCOMPARE(groups().selectedGroup()->variantCount, std::optional<qint64>(5));
    }

    // A change replaces the listed group and the selection; a group not listed changes only the
    // selection and still notifies; a deletion clears the selection.
    void replacementsFollowTheServer()
    {
        QVERIFY(run(groups().loadProductGroups(u"zzz"_s)).value); // lists nothing
        QVERIFY(groups().productGroups().isEmpty());
        QVERIFY(run(groups().loadProductGroup(1)).value);
        QSignalSpy changed(&groups(), &core::ChangeNotifier::changed);
        QVERIFY(run(groups().updateProductGroup(1, QJsonObject { { u"base_price"_s, 210.5 } })).value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(groups().selectedGroup()->basePrice, 210.5);
        QVERIFY(run(groups().disableProductGroup(1)).value);
        QVERIFY(!groups().selectedGroup()->isActive);
        QVERIFY(groups().productGroups().isEmpty());

        QVERIFY(run(groups().loadProductGroups()).value);
        QVERIFY(run(groups().activateProductGroup(1)).value);
        QVERIFY(groups().productGroups().constFirst().isActive);
        const auto refused = run(groups().updateProductGroup(1, QJsonObject { { u"name"_s, u"  "_s } }));
        QVERIFY(refused.failure);
        QCOMPARE(groups().selectedGroup()->name, u"เสื้อยืด"_s);
        QVERIFY(run(groups().deleteProductGroup(1)).value);
        QVERIFY(!groups().selectedGroup());
        QVERIFY(groups().productGroups().isEmpty());
    }

    void attributeValuesLoadedOnce()
    {
        const auto listing = tap(router(), standin::HttpMethod::Get, u"/api/attributes/:id/values"_s);
        const auto creating = tap(router(), standin::HttpMethod::Post, u"/api/attributes/:id/values"_s);
        const qint64 size = attributes().attributes().at(1).id;
        QVERIFY(!attributes().hasLoadedValues(size));
        QVERIFY(attributes().getValues(size).isEmpty());
        QVERIFY(!attributes().hasLoadedValues(size)); // reading creates no entry

        // Created before its values were loaded: the new one joins the stored three.
        const auto made = run(attributes().createAttributeValue(size, u"XL"_s));
        QVERIFY2(made.value, qPrintable(made.failureText()));
        QCOMPARE(creating->lastBody, QJsonObject({ { u"value"_s, u"XL"_s }, { u"display_order"_s, 0 } }));
        QStringList labels;
        for (const AttributeValue &v : attributes().getValues(size))
            labels << v.value;
        QCOMPARE(labels, QStringList({ u"S"_s, u"M"_s, u"L"_s, u"XL"_s }));
        QCOMPARE(listing->calls, 1);
        QVERIFY(run(attributes().loadAttributeValues(size)).value);
        QCOMPARE(listing->calls, 1);

        const qint64 colour = attributes().attributes().at(0).id;
        QVERIFY(run(attributes().loadAttributeValues(colour)).value);
        QVERIFY(run(attributes().loadAttributeValues(colour)).value);
        QCOMPARE(listing->calls, 2);
    }

    // The holder's three refusals send nothing and still notify.
    void refusalsBeforeAnyRequest_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("heading not held") << 0 << u"Attribute not found"_s;
        QTest::newRow("values not loaded") << 1 << u"Values not loaded"_s;
        QTest::newRow("value not held") << 2 << u"Value not found"_s;
    }
    void refusalsBeforeAnyRequest()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        const auto putHeading = tap(router(), standin::HttpMethod::Put, u"/api/attributes/:id"_s);
        const auto putValue = tap(router(), standin::HttpMethod::Put, u"/api/attributes/:id/values/:valueId"_s);
        const qint64 colour = attributes().attributes().at(0).id;
        if (which == 2)
            QVERIFY(run(attributes().loadAttributeValues(colour)).value);
        QSignalSpy changed(&attributes(), &core::ChangeNotifier::changed);
        tasktest::Outcome<void> outcome;
        if (which == 0)
            outcome = run(attributes().updateAttribute(999, u"x"_s, std::nullopt));
        else
            outcome = run(attributes().updateAttributeValue(colour, 999, u"x"_s));
        QCOMPARE(outcome.failureText(), message);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(putHeading->calls + putValue->calls, 0);
    }

    // Editing with no description sends the current one; a value a group uses is refused with the
    // server's words and stays listed.
    void editKeepsDescriptionAndInUseRefused()
    {
        const auto putHeading = tap(router(), standin::HttpMethod::Put, u"/api/attributes/:id"_s);
        const Attribute colour = attributes().attributes().at(0);
        QVERIFY(run(attributes().updateAttribute(colour.id, u"สีเสื้อ"_s, std::nullopt)).value);
        QCOMPARE(putHeading->lastBody.value(u"description"_s).toString(), colour.description.value());
        QCOMPARE(attributes().attributes().at(0).name, u"สีเสื้อ"_s);

        // The demo group uses white once its variants are made.
        const qint64 white = valueId(colour.id, u"ขาว"_s);
        QVERIFY(run(
            groups().generateVariants(1, { { colour.id, { white } } },
                { ProductVariantPreview { u"เสื้อยืด ขาว"_s, 199.0, std::nullopt, { { colour.id, {}, white, {} } } } }))
                    .value);
        const auto refused = run(attributes().deleteAttributeValue(colour.id, white));
        QVERIFY(refused.failureText().contains(u"in use"_s));
        QCOMPARE(attributes().getValues(colour.id).size(), 3);
        const qint64 red = valueId(colour.id, u"แดง"_s);
        QVERIFY(run(attributes().deleteAttributeValue(colour.id, red)).value);
        QCOMPARE(attributes().getValues(colour.id).size(), 2);
    }
};

QTEST_MAIN(TstGroupHolders)
#include "tst_group_holders.moc"
