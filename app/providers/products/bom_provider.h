#pragma once
// The application-wide holder of the bill of materials being edited and the materials on offer,
// created at its first use. The bill it holds is the one last loaded, whichever produced product
// that was; it records which product its lines belong to, so that a save (which replaces the
// whole bill on the server) never writes one product's lines, or the empty lines of a failed
// load, over another product's bill.
#include "core/change_notifier.h"
#include "models/products/bom_item.h"
#include "models/products/product.h"
#include "providers/shared/latest_request.h"
#include "services/products/bom_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class BomProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BomProvider)

public:
    explicit BomProvider(QObject *parent = nullptr);

    const QList<BomItem> &bomItems() const { return m_items; }
    const QList<Product> &availableMaterials() const { return m_materials; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool hasChanges() const { return m_hasChanges; }
    const std::optional<QString> &error() const { return m_error; }
    // The produced product whose bill the lines are: none while a load runs and after a failed one.
    std::optional<qint64> loadedProductId() const { return m_loadedProductId; }

    // Only the answer to the latest load is taken. A failure empties the lines, sets the error
    // and clears the has-changes flag. Never fails.
    QCoro::Task<void> loadBomItems(qint64 productId);
    // Only the answer to the latest search is taken; a failure leaves no materials. Never fails.
    QCoro::Task<void> loadAvailableMaterials(QString search = {});
    // A material already in the bill is refused with the error set; the has-changes flag keeps
    // its value.
    void addBomItem(const Product &product, double quantity);
    void updateQuantity(int index, double quantity);
    void removeBomItem(int index);
    void clearError();
    // True when the server took the bill. Refused (false, the error set, nothing sent) unless
    // the lines were loaded for that product.
    QCoro::Task<bool> saveBomItems(qint64 productId);

    // What a quantity field accepts while typing: digits, at most one point, at most three decimals.
    static QString quantityPattern() { return QStringLiteral("\\d*\\.?\\d{0,3}"); }
    // A typed quantity that may be used: a number above 0; none for an empty, unreadable or
    // zero text.
    static std::optional<double> parseQuantity(const QString &text);
    // A quantity as a field starts with it: 2 -> "2.0", 2.5 -> "2.5".
    static QString quantityText(double quantity);

private:
    BomService m_service;
    QList<BomItem> m_items;
    QList<Product> m_materials;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_hasChanges = false;
    std::optional<QString> m_error;
    std::optional<qint64> m_loadedProductId;
    LatestRequest m_loadTicket; // raised by every load: an answer to an older one is dropped
    LatestRequest m_materialTicket;
};
