#include "models/products/product_search_index.h"

#include <QChar>
#include <algorithm>
#include <string_view>

namespace {

// One UTF-16 code unit as the bytes of its own UTF-8 form (a surrogate half too, in three bytes):
// the form is prefix-free and self-synchronising, so byte matches are unit matches.
void appendUnit(QByteArray &out, char16_t unit)
{
    if (unit < 0x80) {
        out.append(char(unit));
    } else if (unit < 0x800) {
        out.append(char(0xC0 | (unit >> 6)));
        out.append(char(0x80 | (unit & 0x3F)));
    } else {
        out.append(char(0xE0 | (unit >> 12)));
        out.append(char(0x80 | ((unit >> 6) & 0x3F)));
        out.append(char(0x80 | (unit & 0x3F)));
    }
}

void appendFolded(QByteArray &out, QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t unit = *p;
        if (QChar::isHighSurrogate(unit) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // A pair folds as its code point; each half of the result is compared on its own.
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, p[1]));
            if (QChar::requiresSurrogates(folded)) {
                appendUnit(out, QChar::highSurrogate(folded));
                appendUnit(out, QChar::lowSurrogate(folded));
            } else {
                appendUnit(out, char16_t(folded));
            }
            p += 2;
            continue;
        }
        // A lone half is left as it is, as QString's comparison leaves it.
        appendUnit(out, QChar::isSurrogate(unit) ? unit : char16_t(QChar::toCaseFolded(char32_t(unit))));
        ++p;
    }
}

} // namespace

QByteArray ProductSearchIndex::folded(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    appendFolded(out, text);
    return out;
}

ProductSearchIndex ProductSearchIndex::of(const QList<Product> &products)
{
    ProductSearchIndex index;
    index.m_starts.reserve(products.size() + 1);
    index.m_text.reserve(products.size() * 64);
    index.add(products.constData(), products.size());
    index.seal(products);
    return index;
}

void ProductSearchIndex::add(const Product *products, qsizetype count)
{
    for (const Product *product = products; product != products + count; ++product) {
        m_starts.push_back(quint32(m_text.size()));
        appendFolded(m_text, product->name);
        m_text.append('\0');
        if (product->barcode)
            appendFolded(m_text, *product->barcode);
        m_text.append('\0');
    }
}

void ProductSearchIndex::seal(const QList<Product> &products)
{
    m_starts.push_back(quint32(m_text.size()));
    m_list = products.constData();
    m_count = products.size();
    m_built = m_starts.size() == m_count + 1;
}

std::optional<std::vector<qsizetype>> ProductSearchIndex::matching(const QString &text) const
{
    // QString's comparison folds a pair cut by the edge of the text half by half, and so differs
    // from the folded list there: such a text (beginning with a low half or ending with a high
    // one), and one holding the separator, is left to it.
    if (text.isEmpty() || text.contains(QChar(0)) || text.front().isLowSurrogate() || text.back().isHighSurrogate())
        return std::nullopt;
    const QByteArray needle = folded(text);
    std::vector<qsizetype> found;
    const std::string_view all(m_text.constData(), std::size_t(m_text.size()));
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = all.find(wanted, from);
        if (at == std::string_view::npos)
            break;
        // The product whose part holds the hit; its next part is where looking goes on.
        const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), quint32(at));
        found.push_back(qsizetype(next - m_starts.cbegin()) - 1);
        from = *next;
    }
    return found;
}
