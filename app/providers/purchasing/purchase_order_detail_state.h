#pragma once
// What the purchase order detail screen decides: the order as the server last gave it (only the
// latest load is taken), which actions its status and the shop's instant stock mode allow, how its
// lines read, and its requests: confirming a draft, one goods receipt at a time into the default
// stock location, the received rows, the order's goods document and its A4 PDF. Owned by the
// screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/purchasing/purchase_order.h"
#include "models/stock/stock_location.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/latest_request.h"
#include "providers/shared/outcome.h"
#include "providers/stock/stock_location_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class PurchaseOrderDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderDetailState)

public:
    struct Links
    {
        QPointer<PurchaseOrderProvider> orders;
        QPointer<StockLocationProvider> locations;
        QPointer<SettingsProvider> settings; // the VAT rate of the tax row
    };

    // What the goods-document lookup found: a document's id, none (an orange notice) or a failure.
    struct DocumentLookup
    {
        std::optional<qint64> documentId;
        std::optional<QString> failure;
    };

    PurchaseOrderDetailState(PurchaseOrder order, Links links, QObject *parent = nullptr);

    const PurchaseOrder &order() const { return m_order; }
    // While the order loads, is confirmed or its document is looked up.
    bool isLoading() const { return m_busy > 0; }
    bool isReceiving() const { return m_receiving; }
    bool isPrinting() const { return m_printing; }
    bool isInstantStock() const { return m_instantStock; }

    // ---- What the screen shows
    // "ใบสั่งซื้อ " and the order's number.
    QString title() const;
    static QString statusLabel(const QString &status);
    // The chip's tone of the theme: draft orange, confirmed blue, received green, cancelled red,
    // others grey (empty).
    static QString statusTone(const QString &status);
    bool offersEdit() const;
    bool offersConfirm() const;
    bool offersReceive() const; // the title bar's receipt action
    bool offersDocument() const;
    bool offersPdf() const;
    bool showsReceiveButton() const; // the wide button under the totals
    bool showsReceivedPanel() const;
    // "ภาษี (7%)" with the shop's own VAT rate.
    QString taxLabel() const;

    // A line is weighed when the device's product list says so, else when the line says so.
    bool isWeighed(const PurchaseOrderItem &item) const;
    static QString productName(const PurchaseOrderItem &item);
    // "📦 แพ็ค (12 ชิ้น/แพ็ค)" for a line with a packaging name (0 pieces without a quantity per
    // package), else empty.
    static QString packagingChip(const PurchaseOrderItem &item);
    QString quantityText(const PurchaseOrderItem &item) const;
    // "(2.00 แพ็ค)" of `quantity` in the line's packages, when it has a positive count of them.
    static QString packageCount(const PurchaseOrderItem &item, double quantity);
    // "รับแล้ว: …" on a received order's line that received some, else empty.
    QString receivedText(const PurchaseOrderItem &item) const;
    static QString dateText(const QDateTime &time);

    // ---- Start-up reads of the device's stores (failures only reach the console)
    void loadProductsCache();
    // "instant_stock_mode" of the stored shop settings: on unless set to anything but "enabled".
    void loadShopSettings();

    // ---- Requests
    // The order again by its id; the failure's text on failure (the order shown stays).
    QCoro::Task<std::optional<QString>> load();
    // Its outcome's message is the one to show (a success's or the failure's).
    QCoro::Task<ThrownOutcome> confirm();
    // The shop's default stock location, or none.
    QCoro::Task<std::optional<StockLocation>> defaultLocation();
    // Sends one receipt under its key; refused while one is on its way, so a second tap sends
    // nothing. The order the server returns becomes the shown one.
    QCoro::Task<ThrownOutcome> receive(QJsonObject payload, QString idempotencyKey);
    QCoro::Task<DocumentLookup> findGoodsDocument();
    // The server's received rows; failures reach the caller.
    QCoro::Task<QList<QJsonObject>> receivedDetails();

    // One PDF at a time: false while another is made or when the order is cancelled.
    bool beginPrint();
    void endPrint();
    // The order on the shop's A4 layout, with the shop's details from its settings.
    QCoro::Task<QByteArray> pdf(QString assetRoot) const;
    // "purchase_order_" + the number made safe + ".pdf".
    QString pdfFileName() const;

private:
    void setBusy(bool busy);

    PurchaseOrder m_order;
    Links m_links;
    int m_busy = 0;
    bool m_confirming = false;
    bool m_receiving = false;
    bool m_printing = false;
    bool m_instantStock = true;
    GoodsReceiptState::ProductCache m_products;
    LatestRequest m_latest;
};
