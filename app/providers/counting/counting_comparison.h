#pragma once
// What the comparison of a count with a goods document decides and sends: one row per line of
// the document (its expected quantity against the count's base-unit total of that product, 0
// when not counted), the counted products the document does not list (never sent, so their
// stock is not adjusted: listed apart so the user knows), and the confirmation ("update-count")
// of the rows' counts, under one Idempotency-Key for the comparison until a definite answer, so a
// confirmation repeated after a lost answer is recorded once. Owned by the comparison dialog; the
// document is loaded through DocumentProvider and the
// count read from CountingProvider as it was when the comparison opened.
#include "models/counting/document.h"
#include "providers/counting/counting_cache.h"
#include "providers/shared/action_key.h"
#include "services/counting/document_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class CountingProvider;
class DocumentProvider;

// One row of the comparison.
struct ComparisonItem final
{
    qint64 productId = 0;
    QString productName;
    double expected = 0.0;
    double counted = 0.0;
    double difference = 0.0; // counted minus expected

    friend bool operator==(const ComparisonItem &, const ComparisonItem &) = default;
};

class CountingComparison final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingComparison)

public:
    CountingComparison(DocumentProvider &documents, const CountingProvider &counting, qint64 documentId,
        std::optional<qint64> countingId, QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isConfirming() const { return m_confirming; }
    const std::optional<Document> &document() const { return m_document; }
    const QList<ComparisonItem> &rows() const { return m_rows; }
    // The counted products the document lacks, in the count's order (expected 0).
    const QList<ComparisonItem> &notInDocument() const { return m_notInDocument; }
    bool canConfirm() const { return !m_loading && m_document && !m_rows.isEmpty(); }

    // One row per document line in its order; a product the count lacks counts 0; products of the
    // count the document does not list are left out. No count: no rows.
    static QList<ComparisonItem> buildRows(const Document &document, const std::optional<CountingCache> &cache);
    // The products of the count the document does not list, in the count's order, each with its
    // counted total (expected 0). No count: none.
    static QList<ComparisonItem> countedNotInDocument(
        const Document &document, const std::optional<CountingCache> &cache);
    // The one line that warns the products the document lacks are not adjusted.
    static inline const QString notInDocumentWarning = QStringLiteral("สินค้าที่นับแต่ไม่มีในเอกสาร จะไม่ถูกปรับสต็อก");
    // The message of a confirmation the server took: with the products left out named after the
    // warning line when there are any.
    static QString confirmedText(const QList<ComparisonItem> &notInDocument);
    // The counts a confirmation sends, in row order.
    static QList<CountedQuantity> countsOf(const QList<ComparisonItem> &rows);
    // A difference as its cell shows it: "พอดี" when exactly even, else two decimals, "+" above 0.
    static QString differenceText(double difference);
    // A failure's text as the dialog shows it: without a leading "Exception: ".
    static QString shownFailure(const QString &text);

    // Loads the document; the failure's text when it could not be loaded.
    QCoro::Task<std::optional<QString>> load();
    // Sends the counts; the failure's text when the server did not take them.
    QCoro::Task<std::optional<QString>> confirm();

Q_SIGNALS:
    void changed();

private:
    DocumentProvider &m_documents;
    const CountingProvider &m_counting;
    qint64 m_documentId;
    std::optional<qint64> m_countingId;
    DocumentService m_service;
    ActionKey m_key; // the confirmation's, kept until a definite answer
    bool m_loading = true;
    bool m_confirming = false;
    std::optional<Document> m_document;
    QList<ComparisonItem> m_rows;
    QList<ComparisonItem> m_notInDocument;
};
