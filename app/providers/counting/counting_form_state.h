#pragma once
// What the counting form decides and asks for: opening a new count (with its dated default name)
// or a saved counting (its count built only from that counting's answer), the product a scanned
// code names among the stored products, the quantity dialog's inputs and the application of its
// answer, the checks before a save and the save itself. Owned by the form screen; the count
// itself lives in the application-wide CountingProvider.
#include "models/products/product.h"
#include "providers/counting/counting_cache.h"
#include "providers/counting/counting_provider.h"
#include "providers/shared/outcome.h"

class ProductProvider;

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <optional>

class CountingFormState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingFormState)

public:
    // What a save came to; a failure's message is its text.
    enum class SaveEnding { nameMissing, noLines, saved, failed };
    struct SaveResult : EndedOutcome<SaveEnding, SaveEnding::saved, SaveEnding::failed>
    {
        SaveResult(SaveEnding ending = SaveEnding::failed, QString message = {}, QStringList undeletedLines = {})
            : EndedOutcome(ending, std::move(message))
            , undeletedLines(std::move(undeletedLines))
        {
        }

        QStringList undeletedLines; // saved: removed lines the server still holds
    };
    // What the quantity dialog is opened with.
    struct QuantityInput
    {
        qint64 productId = 0;
        QString productName;
        std::optional<QString> productBarcode;
        QList<ProductPackaging> packagings;
        std::optional<CountingCacheItem> existing; // an edited line
    };

    // `products` fills the device's catalogue, which scanned codes are looked up in, when the form
    // opens without one (none: the catalogue is left as it is).
    CountingFormState(CountingProvider &holder, ProductProvider *products, std::optional<qint64> countingId,
        QObject *parent = nullptr);

    CountingProvider &holder() const { return m_holder; }
    std::optional<qint64> countingId() const { return m_countingId; }
    bool isNew() const { return !m_countingId; }
    // A saved counting that could not be loaded: the page shows the holder's error and a retry.
    bool loadFailed() const { return m_loadFailed; }
    // Set while a scanned code is looked up and while the count is saved: no scans, edits or
    // saves are taken then.
    bool isBusy() const { return m_busy; }
    // A saved counting always; a new count once it has a line.
    bool canCompare() const;

    // "การนับสินค้า " and today as d/M/yyyy.
    static QString defaultName();

    // Starts the count: a fresh one, or the saved counting's; the name the field starts with comes
    // back (none while a saved counting could not be loaded).
    QCoro::Task<std::optional<QString>> open();
    // The active stored product of that barcode (letter case aside) that is counted (not a
    // service, component or set); none for a blank code or no such product.
    static std::optional<Product> productForCode(const QString &code);
    // Marks the form busy while a scanned code is looked up.
    void setScanning(bool scanning);

    QuantityInput inputForProduct(const Product &product) const;
    // None when the line is no longer in the count.
    std::optional<QuantityInput> inputForLine(qint64 productId) const;
    // The dialog's saved counts: a new product is counted up, an edited line gets them instead.
    void applyQuantities(const QuantityInput &input, const CountingCacheItem::Quantities &quantities);
    void removeLine(qint64 productId);
    // The name field's text into the count, stored.
    void setName(const QString &name);

    QCoro::Task<SaveResult> save(QString name);

Q_SIGNALS:
    void busyChanged();

private:
    void _setBusy(bool busy);

    CountingProvider &m_holder;
    ProductProvider *m_products = nullptr;
    std::optional<qint64> m_countingId;
    bool m_loadFailed = false;
    bool m_busy = false;
};
