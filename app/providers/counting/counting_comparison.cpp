/*
 * Compares a loaded document with the current count and sends the counted totals for confirmation.
 * load() fetches the document and fills the rows and the list of unlisted products; confirm()
 * sends those rows, so it does nothing until a load has produced some. Both emit changed() when
 * they begin and when they end, and both return a failure as text instead of throwing. The static
 * functions hold the calculations and use no state of the object.
 */
#include "providers/counting/counting_comparison.h"

#include "core/coro.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QPointer>
#include <QSet>
#include <QUuid>

CountingComparison::CountingComparison(DocumentProvider &documents, const CountingProvider &counting, qint64 documentId,
    std::optional<qint64> countingId, QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_counting(counting)
    , m_documentId(documentId)
    , m_countingId(countingId)
{
}

QList<ComparisonItem> CountingComparison::buildRows(const Document &document, const std::optional<CountingCache> &cache)
{
    QList<ComparisonItem> rows;
    if (!cache)
        return rows;
    for (const DocumentItem &line : document.items.value_or(QList<DocumentItem>())) {
        const CountingCacheItem *counted = cache->itemFor(line.productId);
        ComparisonItem row;
        row.productId = line.productId;
        row.productName = line.productName;
        row.expected = line.preferQty;
        row.counted = counted ? counted->totalBaseQuantity() : 0.0;
        // Negative when too few were counted: 8 counted against 10 expected gives -2.
        row.difference = row.counted - row.expected;
        rows.append(row);
    }
    return rows;
}

QList<ComparisonItem> CountingComparison::countedNotInDocument(
    const Document &document, const std::optional<CountingCache> &cache)
{
    QList<ComparisonItem> products;
    if (!cache)
        return products;
    QSet<qint64> listed;
    for (const DocumentItem &line : document.items.value_or(QList<DocumentItem>()))
        listed.insert(line.productId);
    for (const CountingCacheItem &item : cache->items) {
        if (listed.contains(item.productId))
            continue;
        // Marked as listed once reported, so a product found twice in the count is named only
        // once.
        listed.insert(item.productId);
        ComparisonItem product;
        product.productId = item.productId;
        product.productName = item.productName;
        product.counted = item.totalBaseQuantity();
        product.difference = product.counted;
        products.append(product);
    }
    return products;
}

QString CountingComparison::confirmedText(const QList<ComparisonItem> &notInDocument)
{
    QString text = QStringLiteral("ยืนยันการนับและอัปเดตสต็อกสำเร็จ");
    if (notInDocument.isEmpty())
        return text;
    QStringList names;
    for (const ComparisonItem &product : notInDocument)
        names.append(product.productName);
    return text + u'\n' + notInDocumentWarning + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

QList<CountedQuantity> CountingComparison::countsOf(const QList<ComparisonItem> &rows)
{
    QList<CountedQuantity> counts;
    for (const ComparisonItem &row : rows)
        counts.append({ row.productId, row.counted });
    return counts;
}

QString CountingComparison::differenceText(double difference)
{
    if (difference == 0.0)
        return QStringLiteral("พอดี");
    const QString text = numfmt::formatFixed(difference, 2);
    // Only the plus sign is added here, as a negative number brings its own: 2.5 becomes "+2.50"
    // and -2 becomes "-2.00".
    return difference > 0 ? u'+' + text : text;
}

QString CountingComparison::shownFailure(const QString &text)
{
    const QString prefix = QStringLiteral("Exception: ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

QCoro::Task<std::optional<QString>> CountingComparison::load()
{
    const QPointer<CountingComparison> alive(this);
    m_loading = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await m_documents.loadDocument(m_documentId);
    } catch (...) {
        // Must be called inside the handler, since it describes the exception being handled.
        failure = describeCurrentFailure();
    }
    // The dialog may have been closed during the wait and this object destroyed with it, so no
    // member is touched before this test.
    if (!alive)
        co_return std::nullopt;
    // The provider's current document can be replaced by another load during the wait, so its id
    // is checked before it is taken. If it does not fit, the rows stay as they were.
    if (!failure && m_documents.currentDocument() && m_documents.currentDocument()->id == m_documentId) {
        m_document = m_documents.currentDocument();
        // The count as it is now: counting that goes on while the comparison is open is not in it.
        m_rows = buildRows(*m_document, m_counting.cache());
        m_notInDocument = countedNotInDocument(*m_document, m_counting.cache());
    }
    m_loading = false;
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CountingComparison::confirm()
{
    // A second call while one is under way sends nothing and returns no failure text.
    if (!canConfirm() || m_confirming)
        co_return std::nullopt;
    const QPointer<CountingComparison> alive(this);
    m_confirming = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    // Copied into locals before the wait, so that a load() finishing meanwhile cannot change what
    // is being sent.
    const QList<CountedQuantity> counts = countsOf(m_rows);
    const qint64 documentId = m_document->id;
    const int documentType = m_document->documentType;
    const QString key = m_key.begin();
    std::exception_ptr thrown;
    try {
        co_await m_service.updateCount(m_countingId, documentId, documentType, counts, key);
    } catch (...) {
        if (!alive)
            co_return std::nullopt;
        failure = shownFailure(describeCurrentFailure());
        // Kept beyond the handler because m_key.failed() needs the exception itself, not just its
        // text.
        thrown = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    // The key is settled before m_confirming is cleared and changed() is emitted, so a
    // confirmation started in response already meets the key in its final state.
    if (thrown)
        m_key.failed(thrown);
    else
        m_key.succeeded();
    m_confirming = false;
    Q_EMIT changed();
    co_return failure;
}
