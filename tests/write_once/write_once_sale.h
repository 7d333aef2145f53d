#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace authtest {
class DeviceWorld;
}
namespace standin {
class StandinServer;
}
namespace testsupport {
class ForwardingProxy;
}
class CartProvider;
class DebtTabState;
class SalesProvider;
class SettingsProvider;

// Applied exactly once: the sale, its after-effects, debt payments and drawer cash, with their
// answers lost, failed or cut on a kept-alive connection, and after a kill between the kept write
// and its answer; the sale's look-up by content against a server that ignores keys; and the
// transport, which never sends a write again by itself.
class WriteOnceSale final : public QObject
{
    Q_OBJECT

public:
    WriteOnceSale();
    ~WriteOnceSale() override;

    enum class Kind {
        Sale,
        CreditTopUp,
        CreditDeduction,
        Package,
        PackageUse,
        DebtPayment,
        BulkDebtPayment,
        DrawerIn,
        DrawerOut
    };
    // The answer lost after the server applied the write (dropped, a gateway's 504, cut on a
    // kept-alive connection, the program killed), or an unclear refusal before it reached the
    // server (408, 429, 502, 503): each is settled by the retry under the same key.
    enum class Case {
        DroppedThenRetry,
        GatewayTimeout,
        KeepAliveClosed,
        KilledAfterWrite,
        Unsent408,
        Unsent429,
        Unsent502,
        Unsent503
    };
    Q_ENUM(Kind)
    Q_ENUM(Case)

private:
    // The route of the kind's write, its count of applied writes on the server, and one start
    // of the user's action (true when what the user sees says it is done).
    QByteArray routeOf(Kind kind) const;
    qint64 appliedCount(Kind kind);
    bool act(Kind kind);
    // As the program did before it was killed: the kept write and one send of it, whose answer
    // is lost with the process.
    void writeThenKill(Kind kind);
    void prepare(Kind kind);
    void fillSale(CartProvider &cart, Kind kind);
    qint64 openShift();
    qint64 sellOnCredit(double price);
    static void restart();
    void sellFirstSaleOfTheDay();

    std::unique_ptr<authtest::DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<testsupport::ForwardingProxy> m_proxy;
    qint64 m_shiftId = 0;
    qint64 m_packageId = 0;
    QList<qint64> m_debts;
    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<SalesProvider> m_sales;
    std::unique_ptr<CartProvider> m_cart; // the cart on the counter between a checkout and its retry
    std::unique_ptr<DebtTabState> m_debtTab; // the debt list whose selection a retry pays again

private slots:
    void init();
    void cleanup();
    void eachWrite_isAppliedOnce_data();
    void eachWrite_isAppliedOnce();
    void saleLookUpWithoutKeys_findsOnlyItsOwnSale_data();
    void saleLookUpWithoutKeys_findsOnlyItsOwnSale();
    void theTransport_neverSendsAWriteAgain_data();
    void theTransport_neverSendsAWriteAgain();
    void oneRuleReadsEveryFailure_data();
    void oneRuleReadsEveryFailure();
    void keptDebtPayment_isSettledBeforeANewOne_data();
    void keptDebtPayment_isSettledBeforeANewOne();
    void keptBulkPayment_holdsOnlyTheDebtsItPays();
    void unclearAfterEffect_isAwaitedNotFailed_data();
    void unclearAfterEffect_isAwaitedNotFailed();
    void keptDrawerMovement_isSettledBeforeANewOne();
    void keptSale_meetsAClosedShift_data();
    void keptSale_meetsAClosedShift();
    void cartInProgress_comesBackToItsUserAndShift_data();
    void cartInProgress_comesBackToItsUserAndShift();
};
