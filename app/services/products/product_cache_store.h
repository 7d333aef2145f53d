#pragma once
// The stored product cache: one row per product (its JSON in the cache form, or, for a catalogue
// fetched whole, the server's own text of the same members) in the device
// database, in cache order, with the save time under "products_timestamp" in the preference
// store. Saving the whole catalogue swaps in new rows written beside the old; one product's change
// writes its own row and renews the save time. Every write bumps a process-wide revision, so an
// in-memory copy can tell whether the store changed under it. Throws StoreError on failures.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <memory>

class ProductCacheStore final
{
public:
    ProductCacheStore() = delete;

    // Replaces every row with the products in order and writes the save time.
    static void save(const QJsonArray &products);
    static void saveRows(const QList<QByteArray> &jsonRows, const QList<qint64> &ids);
    // The stored JSON texts in cache order.
    static QList<QByteArray> loadRows();
    // The same texts handed over one at a time, so a reader need not hold every row at once.
    static void readRows(const std::function<void(const QByteArray &)> &each);
    static qsizetype rowCount();
    // Replaces the first row with the product's "id" or appends one; renews the save time.
    // Answers true when a row was replaced.
    static bool upsert(const QJsonObject &product);
    // Removes every row with that id; renews the save time. Answers the number removed.
    static int remove(qint64 productId);
    // Removes every row and the save time.
    static void clear();
    // True when a cache was saved (even an empty one) and not cleared since.
    static bool exists();

    static quint64 revision();

    // The whole catalogue written as it arrives, batch by batch: each batch in a short
    // transaction of its own into a table beside the stored rows, which stay readable and whole
    // until commit() swaps the new ones in with the save time in one short transaction. A writer
    // that goes without committing drops what it wrote. One writer at a time: a second one is
    // refused. Each runs on the calling thread's connection. Throws StoreError.
    class Writer final
    {
    public:
        Writer();
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        void append(const QList<QByteArray> &jsonRows, const QList<qint64> &ids);
        void commit();
        qsizetype written() const;

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

private:
    static void stamp();
};
