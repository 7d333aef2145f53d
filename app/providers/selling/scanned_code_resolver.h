#pragma once
// Turns one scanned code into a cart change on a counter: read as a weight label ("scale_prefix"
// and its digit fields), a packaging unit's barcode, a product barcode (device cache, then the
// server), and last through the outside barcode database into a new product. Every road ends in
// a message and the device feedback; the cart changes only on a success path. Keeps no state
// between codes, so two codes may be resolved at the same time.
#include "models/products/product.h"
#include "services/selling/scan_counter.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class ScannedCodeResolver final
{
public:
    struct ScaleLabel
    {
        QString productBarcode; // the 5-character product code
        double weight = 0; // kilograms
    };
    struct PackagingCode
    {
        QString productBarcode;
        qint64 quantity = 0; // units per package, whole
        std::optional<qint64> packagingId; // the unit that carries the barcode
    };

    ScannedCodeResolver() = delete;

    static QCoro::Task<void> onBarcodeScanned(ScanCounter &counter, QString code);

    // A weight label for that prefix: exactly 13 characters starting with a prefix of 1 to 3
    // characters; a non-numeric kilogram or gram field reads 0.
    static std::optional<ScaleLabel> parseScaleBarcode(const QString &code, const QString &prefix);
    // The stored "scale_prefix" (empty when missing).
    static QString storedScalePrefix();
    static std::optional<PackagingCode> parsePackagingBarcode(const QString &code, const QList<Product> &loaded);
    // The unit of the server's list that a scanned packaging barcode stands for: the one that
    // carries it, by its id, when it is active; only when that id is not in the list, the first
    // active unit of the same whole quantity. None when neither is found.
    static std::optional<ProductPackaging> packagingUnitFor(
        const PackagingCode &code, const QList<ProductPackaging> &units);
    // A unit's quantity per package as the whole number the messages show (toward zero, held
    // inside the qint64 range; 0 when not finite).
    static qint64 wholeQuantity(double quantityPerPackage);

    // Adds the weight to the first line of the product, or a new line of that weight.
    static void addScaleProductToCart(ScanCounter &counter, const Product &product, double weight);

private:
    static QCoro::Task<void> _searchAndAddScaleProduct(ScanCounter &counter, ScaleLabel label);
    static QCoro::Task<void> _searchAndAddPackagingProduct(ScanCounter &counter, PackagingCode code);
    static QCoro::Task<void> _searchAndAddProductByBarcode(ScanCounter &counter, QString code);
    static QCoro::Task<void> _tryAutoProductCreation(ScanCounter &counter, QString code);
};
