#include "models/products/product_answer_reader.h"

#include "core/json_reader.h"
#include "models/products/product_row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

bool isAnswerBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

const char *skipAnswerBlanks(const char *p, const char *end)
{
    while (p < end && isAnswerBlank(*p))
        ++p;
    return p;
}

// The end of the text starting at `p` (on its opening quote); null when it runs off the end.
const char *answerTextEnd(const char *p, const char *end)
{
    for (++p; p < end; ++p) {
        if (*p == '\\')
            ++p;
        else if (*p == '"')
            return p + 1;
    }
    return nullptr;
}

// The end of the JSON value starting at `p`, found by its brackets and texts only; whether it is
// well formed is for its reader to say. Null when it runs off the end or is empty.
const char *answerValueEnd(const char *p, const char *end)
{
    if (p >= end)
        return nullptr;
    if (*p == '"')
        return answerTextEnd(p, end);
    if (*p != '[' && *p != '{') {
        const char *start = p;
        while (p < end && !isAnswerBlank(*p) && *p != ',' && *p != ']' && *p != '}')
            ++p;
        return p == start ? nullptr : p;
    }
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            p = answerTextEnd(p, end);
            if (!p)
                return nullptr;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0)
                return p + 1;
        }
        ++p;
    }
    return nullptr;
}

QString answerFailureText(const std::exception &e)
{
    if (const auto *json = dynamic_cast<const core::JsonError *>(&e))
        return json->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString ProductAnswerReader::skippedLine(qsizetype element, const QJsonValue &item, const QString &failure)
{
    const QJsonValue id = item.toObject().value(u"id");
    return QStringLiteral("Product skipped (element %1, id %2), it cannot be read: ")
               .arg(element)
               .arg(id.isDouble() ? QString::number(id.toInteger()) : QStringLiteral("none"))
        + failure;
}

std::optional<ProductAnswerReader::Result> ProductAnswerReader::read(QByteArrayView body)
{
    m_p = skipAnswerBlanks(body.data(), body.data() + body.size());
    m_end = body.data() + body.size();
    if (m_p >= m_end || *m_p != '{')
        return std::nullopt;
    Result result;
    const char *listStart = nullptr;
    const char *listEnd = nullptr;
    ++m_p;
    m_p = skipAnswerBlanks(m_p, m_end);
    if (m_p < m_end && *m_p == '}')
        return std::nullopt; // no "data"
    for (;;) {
        if (m_p >= m_end || *m_p != '"')
            return std::nullopt;
        const char *keyEnd = answerTextEnd(m_p, m_end);
        if (!keyEnd)
            return std::nullopt;
        const QByteArrayView key(m_p + 1, keyEnd - m_p - 2);
        if (key.contains('\\'))
            return std::nullopt; // an escaped key might spell "data" too
        m_p = skipAnswerBlanks(keyEnd, m_end);
        if (m_p >= m_end || *m_p != ':')
            return std::nullopt;
        m_p = skipAnswerBlanks(m_p + 1, m_end);
        if (key == "data") {
            if (listStart || m_p >= m_end || *m_p != '[')
                return std::nullopt;
            listStart = m_p;
            if (!splitList())
                return std::nullopt;
            listEnd = m_p;
        } else {
            m_p = answerValueEnd(m_p, m_end);
            if (!m_p)
                return std::nullopt;
        }
        m_p = skipAnswerBlanks(m_p, m_end);
        if (m_p >= m_end)
            return std::nullopt;
        if (*m_p == '}')
            break;
        if (*m_p != ',')
            return std::nullopt;
        m_p = skipAnswerBlanks(m_p + 1, m_end);
    }
    if (!listStart || skipAnswerBlanks(m_p + 1, m_end) != m_end)
        return std::nullopt;
    // The answer without its list, parsed as usual: this also checks every byte outside the list.
    QByteArray rest;
    rest.reserve((listStart - body.data()) + (m_end - listEnd) + 2);
    rest.append(body.data(), listStart - body.data()).append("[]").append(listEnd, m_end - listEnd);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(rest, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    result.envelope = document.object();
    if (!readElements(result))
        return std::nullopt;
    return result;
}

// Finds the list's elements, from `[` to past its `]`: false when the list is malformed.
bool ProductAnswerReader::splitList()
{
    m_elements.clear();
    ++m_p;
    m_p = skipAnswerBlanks(m_p, m_end);
    if (m_p < m_end && *m_p == ']') {
        ++m_p;
        return true;
    }
    for (;;) {
        const char *end = answerValueEnd(m_p, m_end);
        if (!end)
            return false;
        m_elements.emplace_back(m_p, end - m_p);
        m_p = skipAnswerBlanks(end, m_end);
        if (m_p >= m_end)
            return false;
        if (*m_p == ']') {
            ++m_p;
            return true;
        }
        if (*m_p != ',')
            return false;
        m_p = skipAnswerBlanks(m_p + 1, m_end);
    }
}

// A share of the elements read by one thread into its places of the lists.
struct ProductAnswerReader::Share
{
    qsizetype first = 0;
    qsizetype end = 0;
    ProductRowReader rows; // its own pools: nothing is shared between the threads
    QByteArray row;
    QStringList skipped;
    bool wellFormed = true;
    std::exception_ptr failure;
};

// Reads the elements in order into the lists, on a few threads for a long list; false when one
// is not well-formed JSON.
bool ProductAnswerReader::readElements(Result &result)
{
    const qsizetype count = qsizetype(m_elements.size());
    constexpr qsizetype kElementsPerThread = 8192;
    const qsizetype threads
        = std::clamp<qsizetype>(std::min<qsizetype>(QThread::idealThreadCount(), 4), 1, 1 + count / kElementsPerThread);
    result.products.resize(count);
    result.rows.resize(count);
    std::vector<char> read(std::size_t(count), 0);
    std::vector<Share> shares;
    shares.resize(std::size_t(threads));
    for (qsizetype t = 0; t < threads; ++t) {
        shares[std::size_t(t)].first = count * t / threads;
        shares[std::size_t(t)].end = count * (t + 1) / threads;
    }
    Product *products = result.products.data();
    QByteArray *rows = result.rows.data();
    const auto readShare = [&](Share &share) {
        try {
            for (qsizetype i = share.first; i < share.end && share.wellFormed; ++i) {
                const ElementReading reading = readElement(share, m_elements[std::size_t(i)], i, products[i], rows[i]);
                share.wellFormed = reading != ElementReading::Malformed;
                read[std::size_t(i)] = reading == ElementReading::Read;
            }
        } catch (...) {
            share.failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < shares.size(); ++t)
        helpers.emplace_back(readShare, std::ref(shares[t]));
    readShare(shares.front());
    for (std::thread &helper : helpers)
        helper.join();
    bool wellFormed = true;
    for (Share &share : shares) {
        if (share.failure)
            std::rethrow_exception(share.failure);
        wellFormed = wellFormed && share.wellFormed;
        result.skipped.append(share.skipped);
    }
    if (!wellFormed)
        return false;
    // The places of the elements left out are closed up.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (!read[std::size_t(i)])
            continue;
        if (kept != i) {
            products[kept] = std::move(products[i]);
            rows[kept] = std::move(rows[i]);
        }
        ++kept;
    }
    result.products.resize(kept);
    result.rows.resize(kept);
    return true;
}

ProductAnswerReader::ElementReading ProductAnswerReader::readElement(
    Share &share, QByteArrayView element, qsizetype index, Product &product, QByteArray &row)
{
    if (std::optional<Product> quick = share.rows.readAnswerQuick(element, share.row)) {
        product = std::move(*quick);
        row = QByteArray(share.row.constData(), share.row.size());
        return ElementReading::Read;
    }
    // As deep in a document as it stands in the answer, so the parser's depth limit is the same.
    QByteArray wrapped;
    wrapped.reserve(element.size() + 8);
    wrapped.append("{\"d\":[").append(element.data(), element.size()).append("]}");
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        return ElementReading::Malformed;
    const QJsonValue item = document.object().value(u"d").toArray().at(0);
    try {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("not an object"));
        product = Product::fromJson(item.toObject());
        row = QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact);
        return ElementReading::Read;
    } catch (const std::exception &e) {
        share.skipped.append(skippedLine(index, item, answerFailureText(e)));
        return ElementReading::Skipped;
    }
}
