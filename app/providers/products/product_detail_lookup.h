#pragma once
// What the product detail page shows for a scanned barcode: the product from the device's product
// cache (active ones only, barcode compared ignoring letter case), its stock at every location from
// the server, and its packaging units from the device's packaging cache. One per open page; the
// page renders from it and shows the snack bars it asks for.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/products/product_stock_level.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class ProductDetailLookup final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductDetailLookup)

public:
    enum class Tone { Success, Warning, Error };

    explicit ProductDetailLookup(QObject *parent = nullptr);
    ~ProductDetailLookup() override;

    const std::optional<Product> &product() const { return m_product; }
    const std::optional<ProductStockLevels> &stockLevels() const { return m_stockLevels; }
    const QList<ProductPackaging> &packagings() const { return m_packagings; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &message() const { return m_message; }
    const QString &lastScannedBarcode() const { return m_lastScanned; }

    // One accepted barcode: nothing when it is the one shown; else the product is looked up in the
    // cache and its stock asked of the server. Never fails: a failure becomes the message.
    QCoro::Task<void> handleBarcodeScanned(QString barcode);
    // Forgets the product shown, so the same barcode can be looked up again.
    void clearData();

    // The first active product whose barcode equals `barcode` ignoring letter case.
    static std::optional<Product> findInCache(const QList<Product> &cached, const QString &barcode);
    static QString typeLabel(qint64 productType);
    // Day/month/year without leading zeros, of the time as held (a zoned time is held in UTC).
    static QString formatDate(const QDateTime &time);
    // Two decimals and the unit: "12.50 บาท".
    static QString amount(double value, const QString &unit);

Q_SIGNALS:
    // A snack bar the page shows while it is open.
    void snack(const QString &text, ProductDetailLookup::Tone tone, int durationMs);

private:
    void fail(const QString &message, Tone tone, int durationMs);

    std::optional<Product> m_product;
    std::optional<ProductStockLevels> m_stockLevels;
    QList<ProductPackaging> m_packagings;
    bool m_loading = false;
    std::optional<QString> m_message;
    QString m_lastScanned;
};
