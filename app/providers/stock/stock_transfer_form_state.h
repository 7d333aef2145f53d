#pragma once
// The decisions of the transfer form, without widgets: opening (the active locations, the next
// number or the transfer read again), the two location choices and their checks, the lines (a
// scanned code, a chosen product, an edited line, a removal) with their total, and saving and
// confirming (which saves what the form shows first). Everything that changes the transfer is refused unless it is new
// or a draft. Owned by its screen; a request that ends after the screen is gone touches nothing.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/stock/stock_location.h"
#include "models/stock/stock_transfer.h"
#include "providers/shared/outcome.h"
#include "providers/stock/transfer_line_edit.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ProductProvider;
class StockLocationProvider;
class StockTransferProvider;

class StockTransferFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTransferFormState)

public:
    // The choices' own checks, shown under them when a save is tried.
    struct Problems
    {
        QString source;
        QString destination;
        bool any() const { return !source.isEmpty() || !destination.isEmpty(); }
    };

    StockTransferFormState(StockTransferProvider &transfers, StockLocationProvider &locations,
        ProductProvider &products, std::optional<StockTransfer> transfer, QObject *parent = nullptr);

    const std::optional<StockTransfer> &transfer() const { return m_transfer; }
    bool isEditMode() const { return m_transfer.has_value(); }
    bool isDraft() const { return !m_transfer || m_transfer->isDraft(); }
    // A draft whose confirmation was sent and never answered: nothing on it changes (the
    // confirmation is sent again as it was, without a save first) until that is settled.
    bool isLocked() const;
    bool canEdit() const { return isDraft() && !isLocked(); }
    bool isLoading() const { return m_loading; }
    QString numberText() const; // the number, or "กำลังโหลด..."
    const QList<StockLocation> &locations() const { return m_locations; }
    std::optional<qint64> sourceId() const { return m_source; }
    std::optional<qint64> destinationId() const { return m_destination; }
    const QString &notes() const { return m_notes; }
    const QList<StockTransferItemData> &lines() const { return m_lines; }
    const Problems &problems() const { return m_problems; }
    QString summaryCount() const; // "รวม <n> รายการ"
    QString summaryTotal() const; // "จำนวนทั้งหมด: <sum>"

    // The outcome carries the message a failed load shows.
    QCoro::Task<ClosingOutcome> open();

    void chooseSource(std::optional<qint64> id);
    void chooseDestination(std::optional<qint64> id);
    void setNotes(const QString &notes);

    // A code from the barcode listener: the first general product whose trimmed barcode equals
    // it, else the first product of any type; one more of a product already listed.
    ClosingOutcome scan(const QString &code);
    // The products the selection dialog offers: types 1 and 5 not on the transfer yet.
    QList<Product> offeredProducts() const;
    QCoro::Task<void> loadProducts();
    // The product's packaging units from the device copy (the server is not asked).
    QList<ProductPackaging> packagingsFor(qint64 productId) const;
    void addLine(const StockTransferItemData &line);
    void replaceLine(int index, const StockTransferItemData &line);
    void removeLine(int index);

    QCoro::Task<ClosingOutcome> save();
    // Saves what the form shows, then confirms; a refused save confirms nothing.
    QCoro::Task<ClosingOutcome> confirm();

    // The texts of a line's cells.
    static QString quantityText(const StockTransferItemData &line);
    static QString packagesText(const StockTransferItemData &line); // empty without a unit
    static QString packagingBadge(const StockTransferItemData &line); // "-" without a unit
    static QString dateText(const QDateTime &time); // "dd/MM/yyyy HH:mm", as the text said
    // The selection dialog's rules.
    static QList<Product> searchOffered(const QList<Product> &offered, const QString &text);
    static QString pieceFilter(const QString &text, bool isWeight);

private:
    void setLoading(bool loading);
    // The choices' and lines' checks: the refusal (problems shown under the choices), or none.
    std::optional<ClosingOutcome> checkForm();
    UpdateStockTransferRequest shownRequest() const;

    StockTransferProvider &m_transfers;
    StockLocationProvider &m_locationHolder;
    ProductProvider &m_products;
    std::optional<StockTransfer> m_transfer;
    bool m_loading = false;
    std::optional<QString> m_number;
    QList<StockLocation> m_locations;
    std::optional<qint64> m_source;
    std::optional<qint64> m_destination;
    QString m_notes;
    QList<StockTransferItemData> m_lines;
    Problems m_problems;
};
