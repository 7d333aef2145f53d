#include "models/products/product_row_reader.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// JsonReader's integer range: whole numbers a double holds exactly.
constexpr double kLargestInteger = 9007199254740992.0;
// Texts shared across rows are names of a few categories and price lists; a pool that grows past
// this holds texts that do not repeat, so it stops taking more.
constexpr qsizetype kLargestPool = 4096;

bool isNonCharacter(char32_t point)
{
    return (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE;
}

// Well-formed UTF-8 without non-characters: what the JSON parser surely reads as this reader
// does. Anything else goes to the full reader.
bool isPlainUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        char32_t point = lead & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
            point = (point << 6) | (p[i] & 0x3F);
        }
        if (isNonCharacter(point))
            return false;
        p += more + 1;
    }
    return true;
}

enum class Kind { Missing, Null, True, False, Integer, Real, Text };

struct Value
{
    Kind kind = Kind::Missing;
    qint64 integer = 0;
    double real = 0.0;
    QByteArrayView text;
};

// The readings of JsonReader and Product::parsePrice on one value; false where they would fail
// (or, for a price given as text, where the full reader decides).
bool wholeNumber(const Value &v, qint64 &out)
{
    if (v.kind == Kind::Integer && v.integer >= -qint64(kLargestInteger) && v.integer <= qint64(kLargestInteger)) {
        out = v.integer;
        return true;
    }
    if (v.kind == Kind::Real && std::isfinite(v.real) && std::trunc(v.real) == v.real && v.real >= -kLargestInteger
        && v.real <= kLargestInteger) {
        out = qint64(v.real);
        return true;
    }
    return false;
}

bool rowAbsent(const Value &v)
{
    return v.kind == Kind::Missing || v.kind == Kind::Null;
}

bool optionalInteger(const Value &v, std::optional<qint64> &out)
{
    if (rowAbsent(v)) {
        out.reset();
        return true;
    }
    qint64 n = 0;
    if (!wholeNumber(v, n))
        return false;
    out = n;
    return true;
}

bool integerOr(const Value &v, qint64 fallback, qint64 &out)
{
    if (rowAbsent(v)) {
        out = fallback;
        return true;
    }
    return wholeNumber(v, out);
}

bool flagOr(const Value &v, bool fallback, bool &out)
{
    if (rowAbsent(v)) {
        out = fallback;
        return true;
    }
    if (v.kind != Kind::True && v.kind != Kind::False)
        return false;
    out = v.kind == Kind::True;
    return true;
}

bool amount(const Value &v, double &out)
{
    if (v.kind == Kind::Text)
        return false;
    out = v.kind == Kind::Integer ? double(v.integer) : v.kind == Kind::Real ? v.real : 0.0;
    return true;
}

} // namespace

// One row's walk. Every method answers false as soon as the row leaves the shape it reads.
class ProductRowParser final
{
public:
    // `row` null: a cache row, which holds only the keys it reads. Else an element of the server's
    // answer: keys of other use are passed over, and `row` gets the element's own text of the
    // members the cache keeps.
    ProductRowParser(ProductRowReader &reader, QByteArrayView text, QByteArray *row = nullptr)
        : m_reader(reader)
        , m_p(text.data())
        , m_end(text.data() + text.size())
        , m_row(row ? row->data() : nullptr)
    {
    }

    bool product(Product &out);
    const char *rowEnd() const { return m_row; }

private:
    // A table of the keys one object may hold; the search starts at `hint`, where the key order
    // of the rows read before puts the next key.
    template <std::size_t N>
    static int keyIndex(const std::array<QByteArrayView, N> &keys, QByteArrayView key, int hint)
    {
        for (std::size_t step = 0; step < N; ++step) {
            const std::size_t i = (std::size_t(hint) + step) % N;
            if (keys[i] == key)
                return int(i);
        }
        return -1;
    }

    // Reads `{ "key": value, ... }`, handing each value to `field(index, value)`; nested values
    // only where `field` reads them itself (it is called with the cursor on the value).
    template <std::size_t N, class Field>
    bool object(
        const std::array<QByteArrayView, N> &keys, ProductRowReader::KeyOrder &order, Value *values, Field &&nested)
    {
        static_assert(N < std::tuple_size_v<ProductRowReader::KeyOrder>);
        if (!take('{'))
            return false;
        put('{');
        skipBlanks();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return closeRow();
        }
        quint32 seen = 0;
        int previous = int(N); // the slot of the first key
        bool first = true;
        for (;;) {
            QByteArrayView key;
            if (!text(key) || !take(':'))
                return false;
            const qint8 learnt = order[std::size_t(previous)];
            const int guess = learnt >= 0 ? learnt : (previous + 1 >= int(N) ? 0 : previous + 1);
            const int index = keyIndex(keys, key, guess);
            if (index >= 0) {
                order[std::size_t(previous)] = qint8(index);
                previous = index;
            }
            skipBlanks();
            if (index < 0) {
                // A key of its own: the full reader decides a row's, an answer's is passed over
                // (the full reader ignores it too), but for the packaging units it would read.
                if (!m_row || key == "packagings" || !skipValue(0))
                    return false;
            } else {
                if (seen & (1u << index))
                    return false; // given twice: the full reader decides
                seen |= 1u << index;
                if (!first)
                    put(',');
                put('"');
                put(key.data(), key.size());
                put('"');
                put(':');
                first = false;
                const char *start = m_p;
                if (m_p < m_end && (*m_p == '[' || *m_p == '{')) {
                    if (!nested(index))
                        return false;
                } else if (!scalar(values[index])) {
                    return false;
                } else {
                    put(start, m_p - start);
                }
            }
            skipBlanks();
            if (m_p >= m_end)
                return false;
            if (*m_p == '}') {
                ++m_p;
                return closeRow();
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    // The row is written into a buffer as long as the element: it holds part of the element's
    // text, so it is never longer.
    void put(char c)
    {
        if (m_row)
            *m_row++ = c;
    }
    void put(const char *bytes, qsizetype size)
    {
        if (m_row) {
            std::memcpy(m_row, bytes, std::size_t(size));
            m_row += size;
        }
    }

    bool closeRow()
    {
        put('}');
        return true;
    }

    // Passes over a value in the shape the quick path reads (texts without escapes, numbers
    // without exponents), lists and objects of such included, a few levels deep.
    bool skipValue(int depth)
    {
        if (m_p >= m_end)
            return false;
        if (*m_p != '[' && *m_p != '{') {
            Value ignored;
            return scalar(ignored);
        }
        constexpr int kDeepest = 32;
        const char close = *m_p == '[' ? ']' : '}';
        const bool members = close == '}';
        ++m_p;
        skipBlanks();
        if (m_p < m_end && *m_p == close) {
            ++m_p;
            return true;
        }
        if (depth >= kDeepest)
            return false;
        for (;;) {
            QByteArrayView key;
            if (members && (!text(key) || !take(':')))
                return false;
            skipBlanks();
            if (!skipValue(depth + 1))
                return false;
            skipBlanks();
            if (m_p >= m_end)
                return false;
            if (*m_p == close) {
                ++m_p;
                return true;
            }
            if (*m_p++ != ',')
                return false;
            skipBlanks();
        }
    }

    bool prices(QList<ProductPricelistPrice> &out);
    bool price(ProductPricelistPrice &out);

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool take(char c)
    {
        skipBlanks();
        if (m_p >= m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A text without escapes or control characters, as its raw bytes. Bytes past ASCII are
    // checked here, in texts, the only place the shape read here admits them.
    bool text(QByteArrayView &out)
    {
        if (!take('"'))
            return false;
        const char *start = m_p;
        unsigned char high = 0;
        while (m_p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out = QByteArrayView(start, m_p - start);
                ++m_p;
                const auto *bytes = reinterpret_cast<const unsigned char *>(out.data());
                return !(high & 0x80) || isPlainUtf8(bytes, bytes + out.size());
            }
            if (c == '\\' || c < 0x20)
                return false;
            high |= c;
            ++m_p;
        }
        return false;
    }

    bool word(const char *w, qsizetype size)
    {
        if (m_end - m_p < size || std::memcmp(m_p, w, std::size_t(size)) != 0)
            return false;
        m_p += size;
        return true;
    }

    bool number(Value &out)
    {
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        const char *digits = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        const qsizetype whole = m_p - digits;
        if (whole == 0 || (whole > 1 && *digits == '0'))
            return false;
        bool fraction = false;
        if (m_p < m_end && *m_p == '.') {
            fraction = true;
            const char *first = ++m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == first)
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E'))
            return false;
        if (!fraction) {
            if (whole > 18)
                return false;
            out.kind = Kind::Integer;
            return std::from_chars(start, m_p, out.integer).ec == std::errc();
        }
        out.kind = Kind::Real;
        const auto [end, ec] = std::from_chars(start, m_p, out.real);
        return ec == std::errc() && end == m_p && std::isfinite(out.real);
    }

    bool scalar(Value &out)
    {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '"':
            out.kind = Kind::Text;
            return text(out.text);
        case 'n':
            out.kind = Kind::Null;
            return word("null", 4);
        case 't':
            out.kind = Kind::True;
            return word("true", 4);
        case 'f':
            out.kind = Kind::False;
            return word("false", 5);
        default:
            return number(out);
        }
    }

    bool string(const Value &v, QString &out) const
    {
        if (v.kind != Kind::Text)
            return false;
        out = QString::fromUtf8(v.text);
        return true;
    }

    bool optionalString(const Value &v, std::optional<QString> &out) const
    {
        if (rowAbsent(v)) {
            out.reset();
            return true;
        }
        if (v.kind != Kind::Text)
            return false;
        out = QString::fromUtf8(v.text);
        return true;
    }

    bool sharedStringOr(const Value &v, QString &out)
    {
        if (rowAbsent(v)) {
            out = QString();
            return true;
        }
        if (v.kind != Kind::Text)
            return false;
        out = m_reader.sharedText(v.text);
        return true;
    }

    static bool time(const Value &v, QDateTime &out)
    {
        if (v.kind != Kind::Text)
            return false;
        out = datetime::parseIso(v.text);
        return out.isValid();
    }

    ProductRowReader &m_reader;
    const char *m_p;
    const char *m_end;
    char *m_row; // where the row's next byte goes; null for a cache row
};

namespace {

enum ProductKey {
    kBarcode,
    kCategoryId,
    kCategoryName,
    kCost,
    kCreatedAt,
    kDescription,
    kHasBom,
    kHasPackage,
    kId,
    kImageUrl,
    kIsActive,
    kIsSerial,
    kIsWeight,
    kMaxStock,
    kMinStock,
    kName,
    kPrice,
    kPricelistPrices,
    kProductGroupId,
    kProductType,
    kUpdatedAt,
    kUseTax,
    kUserId,
    kProductKeys
};

// In the order the writer puts them (sorted).
constexpr std::array<QByteArrayView, kProductKeys> kProductKeyNames { "barcode", "category_id", "category_name", "cost",
    "created_at", "description", "has_bom", "has_package", "id", "image_url", "is_active", "is_serial", "is_weight",
    "max_stock", "min_stock", "name", "price", "pricelist_prices", "product_group_id", "product_type", "updated_at",
    "use_tax", "user_id" };

enum PriceKey {
    kPriceCreatedAt,
    kPriceId,
    kPricePrice,
    kPricePricelistId,
    kPricePricelistName,
    kPriceUpdatedAt,
    kPriceKeys
};

constexpr std::array<QByteArrayView, kPriceKeys> kPriceKeyNames { "created_at", "id", "price", "pricelist_id",
    "pricelist_name", "updated_at" };

} // namespace

bool ProductRowParser::price(ProductPricelistPrice &out)
{
    Value v[kPriceKeys];
    if (!object(kPriceKeyNames, m_reader.m_priceOrder, v, [](int) { return false; }))
        return false;
    if (v[kPricePricelistName].kind != Kind::Text)
        return false;
    out.pricelistName = m_reader.sharedText(v[kPricePricelistName].text);
    return wholeNumber(v[kPriceId], out.id) && wholeNumber(v[kPricePricelistId], out.pricelistId)
        && amount(v[kPricePrice], out.price) && time(v[kPriceCreatedAt], out.createdAt)
        && time(v[kPriceUpdatedAt], out.updatedAt);
}

bool ProductRowParser::prices(QList<ProductPricelistPrice> &out)
{
    if (!take('['))
        return false;
    put('[');
    skipBlanks();
    if (m_p < m_end && *m_p == ']') {
        ++m_p;
        put(']');
        return true;
    }
    // Gathered apart first, so the product's list is allocated once at its size.
    std::vector<ProductPricelistPrice> &entries = m_reader.m_prices;
    entries.clear();
    for (;;) {
        if (!price(entries.emplace_back()))
            return false;
        skipBlanks();
        if (m_p >= m_end)
            return false;
        put(*m_p == ']' ? ']' : ',');
        if (*m_p == ']') {
            ++m_p;
            out = QList<ProductPricelistPrice>(
                std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
            return true;
        }
        if (*m_p++ != ',')
            return false;
    }
}

bool ProductRowParser::product(Product &out)
{
    Value v[kProductKeys];
    bool listRead = false;
    const bool read = object(kProductKeyNames, m_reader.m_productOrder, v, [&](int index) {
        listRead = index == kPricelistPrices && prices(out.pricelistPrices);
        return listRead;
    });
    skipBlanks();
    // The price list may also be null or missing; any other kind is the full reader's error.
    if (!read || m_p != m_end || (!listRead && !rowAbsent(v[kPricelistPrices])))
        return false;
    return wholeNumber(v[kId], out.id) && string(v[kName], out.name) && optionalString(v[kBarcode], out.barcode)
        && amount(v[kPrice], out.price) && amount(v[kCost], out.cost) && integerOr(v[kMinStock], 0, out.minStock)
        && optionalInteger(v[kMaxStock], out.maxStock) && flagOr(v[kUseTax], true, out.useTax)
        && wholeNumber(v[kCategoryId], out.categoryId) && sharedStringOr(v[kCategoryName], out.categoryName)
        && wholeNumber(v[kUserId], out.userId) && optionalString(v[kDescription], out.description)
        && optionalString(v[kImageUrl], out.imageUrl) && flagOr(v[kIsActive], true, out.isActive)
        && integerOr(v[kProductType], Product::kGeneral, out.productType) && flagOr(v[kHasBom], false, out.hasBom)
        && flagOr(v[kHasPackage], false, out.hasPackage) && flagOr(v[kIsWeight], false, out.isWeight)
        && flagOr(v[kIsSerial], false, out.isSerial) && optionalInteger(v[kProductGroupId], out.productGroupId)
        && time(v[kCreatedAt], out.createdAt) && time(v[kUpdatedAt], out.updatedAt);
}

QString ProductRowReader::sharedText(QByteArrayView utf8)
{
    const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (found != m_texts.cend())
        return *found;
    QString text = QString::fromUtf8(utf8);
    if (m_texts.size() < kLargestPool)
        m_texts.insert(utf8.toByteArray(), text);
    return text;
}

std::optional<Product> ProductRowReader::readQuick(QByteArrayView row)
{
    Product product;
    ProductRowParser parser(*this, row);
    if (!parser.product(product))
        return std::nullopt;
    return product;
}

std::optional<Product> ProductRowReader::readAnswerQuick(QByteArrayView element, QByteArray &row)
{
    row.resize(element.size());
    Product product;
    ProductRowParser parser(*this, element, &row);
    if (!parser.product(product))
        return std::nullopt;
    row.truncate(parser.rowEnd() - row.constData());
    return product;
}

Product ProductRowReader::read(QByteArrayView row)
{
    if (std::optional<Product> quick = readQuick(row))
        return std::move(*quick);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(row.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("a cached product is not a JSON object"));
    return Product::fromJson(document.object());
}
