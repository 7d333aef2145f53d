#pragma once
// The application-wide holder of the favourites board's pinned positions, created by the
// application root at its first use: the list in position order, its 24-hour device copy, and
// pinning and unpinning for the pin management screen. The list survives a logout.
#include "core/change_notifier.h"
#include "models/pins/product_pin.h"
#include "services/pins/product_pin_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProductPinProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPinProvider)

public:
    explicit ProductPinProvider(QObject *parent = nullptr);

    const QList<ProductPin> &pins() const { return m_pins; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QList<ProductPin> filledPins() const;
    int filledPinsCount() const;

    // A fresh, non-empty device copy, else the server's list (then saved). On a failure the list
    // becomes empty and `error` holds the failure. Never fails.
    QCoro::Task<void> loadPins();
    // True once the server took the change. A device copy that could not be written afterwards is
    // only logged (and dropped, so the next load asks the server): the change was made.
    QCoro::Task<bool> createOrUpdatePin(qint64 pinId, qint64 productId, qint64 type);
    QCoro::Task<bool> deletePin(qint64 pinId);

private:
    void begin();
    bool finish(std::optional<QString> error);
    void sortPins();
    void saveAfterChange(const QString &line);

    ProductPinService m_service;
    QList<ProductPin> m_pins;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
