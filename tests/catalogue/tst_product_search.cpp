// The counter's search form of the catalogue finds exactly what comparing every name and barcode
// with QString::contains ignoring case finds, in the same order: letters of any script and case,
// texts of one letter, surrogate pairs that fold and halves that stand alone, texts that would run
// from a name into its barcode, and products without a barcode; it leaves the texts it cannot
// look for to that comparison, and is not used for a list other than the one it was made for.
#include "models/products/product.h"
#include "models/products/product_search_index.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Product named(const QString &name, std::optional<QString> barcode)
{
    Product product;
    product.name = name;
    product.barcode = std::move(barcode);
    return product;
}

// The rule itself, product by product.
std::vector<qsizetype> byComparing(const QList<Product> &products, const QString &text)
{
    std::vector<qsizetype> found;
    for (qsizetype i = 0; i < products.size(); ++i) {
        const Product &p = products.at(i);
        if (p.name.contains(text, Qt::CaseInsensitive) || (p.barcode && p.barcode->contains(text, Qt::CaseInsensitive)))
            found.push_back(i);
    }
    return found;
}

const QList<Product> &tricky()
{
    static const QList<Product> products {
        named(u"น้ำดื่ม 600 มล."_s, u"8850000000007"_s),
        named(u"COCA-Cola Zero"_s, u"ABC-123"_s),
        named(u"Straße Kaffee"_s, std::nullopt),
        named(u"ΣΟΦΊΑ τσάι"_s, u"gr-1"_s),
        named(u"İstanbul lokum"_s, u"TR1"_s),
        named(u"\U00010400\U00010428 deseret"_s, u"x"_s), // a pair that folds to another pair
        named(QString(QChar(0xD800)) + u"lone"_s, u"Y"_s), // a half without its pair
        named(u"Milk"_s, u"12"_s),
        named(u"milk"_s, u"34"_s),
        named(u""_s, u""_s),
    };
    return products;
}

} // namespace

class TstProductSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatComparingFinds_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString &text : { u"m"_s, u"M"_s, u"milk"_s, u"MILK"_s, u"น้ำ"_s, u"ม"_s, u"cola"_s, u"abc"_s, u"-"_s,
                 u" "_s, u"ß"_s, u"STRASSE"_s, u"σ"_s, u"ς"_s, u"Σ"_s, u"ί"_s, u"i̇"_s, u"i"_s, u"\U00010428"_s,
                 u"\U00010400"_s, u"lone"_s, u"7"_s, u"0000"_s, u"Kaffee8"_s, u"Zeroabc"_s, u"mlk"_s })
            QTest::newRow(text.toUtf8().toHex().constData()) << text;
    }

    void findsWhatComparingFinds()
    {
        QFETCH(QString, text);
        const ProductSearchIndex index = ProductSearchIndex::of(tricky());
        const std::optional<std::vector<qsizetype>> found = index.matching(text);
        QVERIFY(found);
        QCOMPARE(*found, byComparing(tricky(), text));
    }

    // Names and texts drawn at random from a small alphabet of cases, scripts and halves.
    void findsWhatComparingFindsAtRandom()
    {
        const QList<char16_t> alphabet { u'a', u'A', u'b', u'B', u'ß', u'ẞ', u'Σ', u'σ', u'ς', u'ก', u'่', u'İ', u'i',
            0xD801, 0xDC00, 0xDC28, u' ', u'1' };
        QRandomGenerator random(85);
        const auto draw = [&](int longest) {
            QString text;
            const int length = 1 + int(random.bounded(longest));
            for (int i = 0; i < length; ++i)
                text.append(QChar(alphabet.at(random.bounded(int(alphabet.size())))));
            return text;
        };
        QList<Product> products;
        for (int i = 0; i < 400; ++i)
            products.append(named(draw(12), i % 3 == 0 ? std::nullopt : std::optional<QString>(draw(5))));
        const ProductSearchIndex index = ProductSearchIndex::of(products);
        for (int i = 0; i < 400; ++i) {
            const QString text = draw(3);
            if (const std::optional<std::vector<qsizetype>> found = index.matching(text))
                QCOMPARE(*found, byComparing(products, text));
            else
                QVERIFY(text.front().isLowSurrogate() || text.back().isHighSurrogate());
        }
    }

    void coversOnlyItsOwnList()
    {
        QList<Product> products = tricky();
        const ProductSearchIndex index = ProductSearchIndex::of(products);
        QVERIFY(index.covers(products));
        const QList<Product> copy = products;
        QVERIFY(index.covers(copy)); // the same shared list
        products.first().name = u"changed"_s; // detached from the list it was made for
        QVERIFY(!index.covers(products));
        QVERIFY(!ProductSearchIndex().covers(products));
        QVERIFY(!index.matching(QString()));
        QVERIFY(!index.matching(u"a"_s + QChar(0)));
        QVERIFY(!index.matching(QString(QChar(0xDC28)))); // left to comparing every name
        QVERIFY(!index.matching(u"a"_s + QChar(0xD801)));
    }
};

QTEST_GUILESS_MAIN(TstProductSearch)
#include "tst_product_search.moc"
