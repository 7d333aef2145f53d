#pragma once
// The decisions of the count-sheet form, without widgets: opening (locations, next number or the
// stored sheet), the product entry by scanner and search, the counted-quantity dialog's rules, the
// line removal, and saving, confirming (which saves what the form shows first) and deleting, each
// refused while one of them runs. Works on the current adjustment of StockAdjustmentProvider; owned
// by its screen, and a request that ends after the screen is gone touches nothing.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/stock/stock_adjustment.h"
#include "models/stock/stock_location.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class ProductProvider;
class StockAdjustmentProvider;
class StockLocationProvider;

class StockAdjustmentFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAdjustmentFormState)

public:
    StockAdjustmentFormState(StockAdjustmentProvider &adjustments, StockLocationProvider &locations,
        ProductProvider &products, std::optional<qint64> adjustmentId, QObject *parent = nullptr);

    StockAdjustmentProvider &holder() const { return m_adjustments; }
    const QList<StockLocation> &locations() const;
    std::optional<qint64> adjustmentId() const { return m_adjustmentId; }
    bool isLoading() const { return m_loading; }
    bool isEditMode() const { return m_editMode; }
    bool isConfirmed() const { return m_confirmed; }
    bool hasUnsavedChanges() const { return m_unsaved; }
    bool isBusy() const { return m_busy; }
    std::optional<qint64> chosenLocationId() const { return m_chosenLocationId; }
    // The sheet the form shows: none while loading, without a location to start one on, or when
    // the sheet to open could not be loaded.
    const StockAdjustment *adjustment() const;
    QString title() const;
    QString headerNumber() const;
    // The product cache's weighed flag of the line's product, else the line's own.
    bool isWeight(const StockAdjustmentItem &line) const;

    // Started once the screen is shown: the product cache, the catalogue, then the sheet.
    QCoro::Task<void> open();

    // The first active product of type 1 or 5 whose barcode equals the trimmed code, ignoring
    // case; the code also becomes the product holder's search text.
    QCoro::Task<ClosingOutcome> scan(QString code);
    // One more counted unit of a product, after its stock at the chosen location was read.
    QCoro::Task<ClosingOutcome> addProduct(qint64 productId);
    // The active products of type 1 or 5 whose name or barcode holds `text` (ignoring case), in
    // the product list's order; every one of them for an empty text.
    QList<Product> searchProducts(const QString &text) const;
    QString searchText() const;
    void setSearchText(const QString &text);

    void chooseLocation(qint64 locationId);
    void setNotes(const QString &notes);
    // The counted-quantity dialog's save: the text read as a number (0 when it does not read).
    void saveCount(int index, const QString &text);
    void removeLine(int index);

    // The refusal before any request: no sheet, or no lines ("กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ").
    std::optional<ClosingOutcome> checkLines() const;
    QCoro::Task<ClosingOutcome> save();
    // Saves the sheet as the form shows it, then confirms it; a refused save confirms nothing.
    QCoro::Task<ClosingOutcome> confirm();
    QCoro::Task<ClosingOutcome> remove();
    // Back closes at once when the sheet is confirmed or nothing is unsaved.
    bool leavesAtOnce() const { return m_confirmed || !m_unsaved; }

    // The counted-quantity field's rules.
    static QString countFilter(const QString &text, bool isWeight);
    // "-1" and "+1": the text as a whole number (0 when it does not read) plus `delta`, kept
    // within 0..999999.
    static QString stepCount(const QString &text, int delta);
    static QString quantityText(double quantity, bool isWeight);
    // "+" before a positive difference, then its magnitude.
    static QString differenceText(double difference, bool isWeight);
    // The list card's totals: whole counts without decimals, grouped, up to three decimals for weights.
    static QString totalText(const std::optional<double> &value);
    static bool isCountable(const Product &product);

private:
    QCoro::Task<ClosingOutcome> runSave();
    ClosingOutcome failed(const QString &fallback = QStringLiteral("เกิดข้อผิดพลาด")) const;
    void setBusy(bool busy);

    StockAdjustmentProvider &m_adjustments;
    StockLocationProvider &m_locations;
    ProductProvider &m_products;
    std::optional<qint64> m_adjustmentId;
    bool m_loading = true;
    bool m_editMode = false;
    bool m_confirmed = false;
    bool m_unsaved = false;
    std::optional<StockAdjustment> m_confirmSent; // the sheet as its last confirmation went out
    bool m_busy = false;
    bool m_started = false; // create mode: a new draft was started by this form
    std::optional<qint64> m_chosenLocationId;
    QHash<qint64, bool> m_weighed; // the product cache: product id -> weighed goods
};
