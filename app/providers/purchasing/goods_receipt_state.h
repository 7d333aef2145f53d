#pragma once
// What the goods receipt dialog decides for a confirmed purchase order: the date of receipt, the
// quantity received of each line (typed in packages for a line ordered in packages), the serial
// numbers of serial-tracked goods, and the one receipt payload built from them, or why none can be
// sent. A line starts at what is still to come (ordered − already received). Owned by its dialog.
#include "core/change_notifier.h"
#include "models/purchasing/purchase_order.h"
#include "models/stock/stock_location.h"
#include "providers/shared/action_key.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class GoodsReceiptState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoodsReceiptState)

public:
    // What the device's product list tells about a product.
    struct ProductFlags
    {
        bool isWeight = false;
        bool isSerial = false;
    };
    using ProductCache = QHash<qint64, ProductFlags>;
    // The device's product list by id; an unreadable list gives none (with a console line of
    // `owner`).
    static ProductCache loadProductCache(const QString &owner);

    // Why confirming sends nothing, or the payload to send.
    struct Check
    {
        std::optional<QJsonObject> payload;
        QStringList serialProblems; // one line per received line whose serial numbers do not fit
        bool partPieces = false; // a carton quantity that makes no whole number of pieces
    };

    GoodsReceiptState(PurchaseOrder order, StockLocation location, QDateTime openedAt, QObject *parent = nullptr);

    const PurchaseOrder &order() const { return m_order; }
    const StockLocation &location() const { return m_location; }

    // Takes the product flags and fills every line's field from its quantity.
    void setProductCache(ProductCache cache);

    // ---- The date of receipt: from the order's date up to a day after the dialog opened.
    const QDateTime &receiptDate() const { return m_receiptDate; }
    QDate firstDate() const;
    QDate lastDate() const;
    // A day inside the range replaces the date (its time of day is kept); any other is ignored.
    void setReceiptDay(QDate day);

    // ---- Lines, by their place in the order.
    qsizetype lineCount() const { return m_lines.size(); }
    const PurchaseOrderItem &item(qsizetype line) const { return m_order.items.at(line); }
    // What is still to come: ordered − already received, never below 0.
    static double remainingQuantity(const PurchaseOrderItem &item);
    // Ordered in packages: a packaging name and a quantity per package above 0.
    static bool isPackaged(const PurchaseOrderItem &item);
    bool isWeighed(qsizetype line) const;
    bool isSerialTracked(qsizetype line) const;

    // The typed text that is kept: the leading digits, one point and at most three decimals.
    static QString keptInput(const QString &typed);
    const QString &fieldText(qsizetype line) const { return m_lines.at(line).field; }
    // A typed quantity (0 when empty or not a number): packages for a packaged line, else base units.
    // The text the field was filled with stands for the quantity it was filled with.
    void setFieldText(qsizetype line, const QString &typed);
    double receivedQuantity(qsizetype line) const { return m_lines.at(line).received; }
    double receivedPackages(qsizetype line) const { return m_lines.at(line).packages; }

    // Serial numbers: as many as the whole part of the received quantity.
    qsizetype serialsRequired(qsizetype line) const;
    const QStringList &serialNumbers(qsizetype line) const { return m_lines.at(line).serials; }
    // The list becomes the line's serial numbers and its count the received quantity.
    void setSerialNumbers(qsizetype line, const QStringList &serials);

    // ---- Texts of a line's card
    static QString productName(const PurchaseOrderItem &item);
    // "📦 แพ็ค (12 ชิ้น/แพ็ค)"; empty for a line not ordered in packages.
    static QString packagingChip(const PurchaseOrderItem &item);
    QString orderedText(qsizetype line) const;
    // "(2.00 แพ็ค)" for a packaged line, else empty.
    static QString orderedPackagesText(const PurchaseOrderItem &item);
    static QString inputLabel(const PurchaseOrderItem &item);
    QString fieldSuffix(qsizetype line) const;
    // "= 18 ชิ้น" under a packaged line's field while it receives some, else empty.
    // "จำนวนลังต้องได้ชิ้นเต็ม" when a line counted in cartons is given a number of them that makes
    // part of a piece (1.13 cartons of 12); such a line cannot be saved. None otherwise.
    std::optional<QString> cartonError(qsizetype line) const;
    QString piecesHint(qsizetype line) const;
    QString serialButtonText(qsizetype line) const;
    bool serialsComplete(qsizetype line) const;

    // The receipt as it stands: a payload when some line receives goods and every received
    // serial-tracked line has its serial numbers; nothing is sent while any line is short.
    Check check() const;
    // One receipt the user confirmed: its payload and the "Idempotency-Key" it goes out under.
    struct Sending
    {
        QJsonObject payload;
        QString key;
    };
    // Starts sending `shown`; while a receipt's answer is unclear (isLocked) it is that receipt,
    // payload and key as first sent, so the server receives it once.
    Sending beginReceipt(const QJsonObject &shown);
    // The receipt's answer: done, the failure (a refusal ends the action; an unclear end keeps it),
    // or neither (nothing was sent).
    void endReceipt(bool done, const std::exception_ptr &failure);
    // A receipt was sent and its answer never came: the fields no longer count until it is settled.
    bool isLocked() const { return m_key.isUnclear(); }

private:
    struct Line
    {
        bool hasId = false;
        double received = 0; // base units
        double packages = 0; // packaged lines
        QStringList serials;
        QString field;
        // The text the field was filled with and the quantity it stood for: typed back as shown,
        // it sends that quantity again, even where the text had to round it.
        QString filledText;
        double filledReceived = 0;
        double filledPackages = 0;
    };
    void fillField(qsizetype line);

    PurchaseOrder m_order;
    StockLocation m_location;
    QDateTime m_openedAt;
    QDateTime m_receiptDate;
    ProductCache m_products;
    QList<Line> m_lines;
    QJsonObject m_sentPayload;
    ActionKey m_key;
};
