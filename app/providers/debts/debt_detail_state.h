#pragma once
// The state of the debt detail screen: the debt record as the server last gave it, its load
// (only the latest answer is taken), one payment against it, its documents (the A4 invoice and
// the dot-matrix form, one print at a time) and the lookup of its sale's goods document. The
// product cache only tells which lines are weighed goods. Owned by the screen.
#include "core/change_notifier.h"
#include "models/debts/debt_records.h"
#include "providers/shared/latest_request.h"
#include "providers/shared/outcome.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class SalesProvider;
class SettingsProvider;

class DebtDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtDetailState)

public:
    enum class Face { loading, failed, missing, shown };

    // What the goods-document lookup found: a document's id, none (an orange notice) or a failure.
    struct DocumentLookup
    {
        std::optional<qint64> documentId;
        std::optional<QString> failure;
    };

    DebtDetailState(qint64 debtId, SalesProvider &sales, SettingsProvider &shop, QObject *parent = nullptr);

    qint64 debtId() const { return m_debtId; }
    const std::optional<QJsonObject> &record() const { return m_record; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool isPrinting() const { return m_printing; }
    Face face() const;
    // The bill number, else "รายละเอียดใบแจ้งหนี้".
    QString title() const;
    // Whether the goods-document action is offered (the shop keeps goods documents).
    bool offersGoodsDocument() const;
    // The payment summary: total, paid, remaining; fully paid.
    double totalAmount() const;
    double totalPaid() const;
    double remaining() const;
    bool isFullyPaid() const;
    // A line's quantity: three decimals for weighed goods (the cached product's flag first, else
    // the line's "is_weight"), otherwise the whole number cut toward zero.
    QString quantityText(const QJsonObject &line) const;

    // Reads the device's product list for the weighed-goods flags.
    void loadProductsCache();
    QCoro::Task<void> load();
    // Records a payment of the amount with the type; a success reloads the debt. A second start
    // while one runs is refused (an outcome without a message); so is a new payment while a kept
    // one of this debt waits. An unclear answer tells the payment kept ("รอผลจากเซิร์ฟเวอร์: …").
    QCoro::Task<Outcome> pay(int paymentType, double amount);
    bool isPaying() const { return m_paying; }
    // The kept payments of this debt whose answer is not known yet, one line each; empty when none.
    QString keptPaymentsText() const;
    bool hasKeptPayment() const;
    // Sends the kept payments again ("ส่งอีกครั้ง"), each with its own key and body, then reloads.
    QCoro::Task<Outcome> resendKept();

    // One print at a time: false while another runs.
    bool beginPrint();
    void endPrint();
    QCoro::Task<QByteArray> invoicePdf(QString assetRoot) const;
    QCoro::Task<QByteArray> dotMatrixPdf(QString assetRoot) const;
    QCoro::Task<DocumentLookup> findGoodsDocument();

private:
    qint64 m_debtId;
    QPointer<SalesProvider> m_sales;
    QPointer<SettingsProvider> m_shop;
    std::optional<QJsonObject> m_record;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_printing = false;
    bool m_paying = false;
    bool m_hadKept = false; // a kept payment of this debt was shown
    QHash<qint64, bool> m_weighed;
    LatestRequest m_latest;
};
