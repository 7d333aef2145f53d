#pragma once
// The networked label scale: sends one weighed product (a header packet, the product record with
// its Thai name in TIS-620, and the key pages of every key in use) as UDP datagrams to port 5001
// of the scale, and keeps the key codes in use in "map.txt" in the user's Documents folder. A key
// code (1 to 224) is the product's barcode read as a whole number. Transfers and rebuilds of the
// key file run one at a time, in the order they were asked for, so no code is lost between two.
// Failures are thrown as std::runtime_error with English texts.
#include "core/test_access.h"
#include "models/products/product.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class ScaleService final
{
public:
    static constexpr quint16 kPort = 5001;
    static constexpr int kRecordSize = 261;
    static constexpr int kNameBytes = 36;
    static constexpr int kKeysPerPage = 84;
    static constexpr int kLastKey = 224;
    static constexpr qint64 kLargestPriceHundredths = 999999; // 9,999.99 baht: four BCD digits
    static constexpr std::chrono::milliseconds kAfterHeader { 200 };
    static constexpr std::chrono::milliseconds kAfterRecord { 150 };
    static constexpr std::chrono::milliseconds kAfterKeyPage { 120 };

    // The key file lives in `documentsFolder`; by default the user's Documents folder.
    explicit ScaleService(QString documentsFolder = defaultDocumentsFolder());
    static QString defaultDocumentsFolder();
    QString mapFilePath() const;

    // `priceHundredths` is the price × 100 to the nearest whole number; the record carries whole
    // baht. Refuses a price below 0 or of 10,000 baht and more, an address that is no IP address
    // and a code outside 1 to 224 before anything is read, written or sent.
    QCoro::Task<void> sendProductToScale(qint64 priceHundredths, int code, QString name, QString address) const;
    // Rewrites the key file from the weighed products; answers the number of codes written.
    QCoro::Task<int> updateMapFileFromProducts(QList<Product> products) const;
    // The same for products as JSON objects with "is_weight" (true only) and "barcode".
    QCoro::Task<int> updateMapFileFromProducts(QJsonArray products) const;

    static std::optional<int> extractProductCodeFromBarcode(const std::optional<QString> &barcode);
    static bool isScaleAvailable(const std::optional<QString> &address);

    // The datagrams, byte for byte.
    static QByteArray headerPacket();

private:
    friend struct testseam::Access<ScaleService>;

    static QByteArray _buildNamePayload(qint64 priceHundredths, int code, const QString &name);
    // One page per block of keys that has a code in use, in the order F8, F9, FA.
    static QList<QByteArray> _buildKeyPayloads(const QList<int> &sortedCodes);
    // One byte per character: Thai by TIS-620, ASCII as is, everything else a space.
    static QByteArray _encodeTis620(const QString &text);
    // The 16-bit sum of the first 259 bytes, low byte first, written into bytes 259 and 260.
    static void _writeChecksum(QByteArray &record);

    QList<int> _loadKeys() const;
    void _saveKeys(const QList<int> &codes) const;
    QCoro::Task<void> _send(QList<QByteArray> datagrams, QString address) const;
    int _writeCodes(const QList<std::optional<QString>> &barcodes) const;

    QString m_documentsFolder;
};
