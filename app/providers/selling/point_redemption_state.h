#pragma once
// The decisions of the points and package dialog: the shop's current points-for-a-product and
// points-for-a-discount promotions from the device's promotion list, the conditions the cart's
// customer can afford (after the points this cart already spends), their redemption into the
// cart, and the customer's active packages with the rights used against the cart's lines, kept
// for sale completion under the customer's id. Owned by the dialog, one per opening.
#include "models/customers/customer_package.h"
#include "models/promotions/promotion.h"
#include "models/promotions/promotion_conditions.h"
#include "providers/checkout/checkout_state.h"
#include "providers/selling/cart_provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class CartProvider;
class CustomerPackageService;
class ProductProvider;
class SettingsProvider;

class PointRedemptionState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PointRedemptionState)

public:
    using MessageKind = CheckoutState::MessageKind;

    template <class Condition> struct PointsTab
    {
        std::optional<Promotion> promotion;
        QList<Condition> conditions; // those the customer can afford
        std::optional<qsizetype> chosen;
        bool loading = true;
        std::optional<QString> message; // shown instead of the content
    };

    struct UsageRow
    {
        qint64 productId = 0;
        QString name;
        double inCart = 0; // the first cart line of the product
        double rights = 0; // what the package has left
        double usage = 0;
    };

    PointRedemptionState(CartProvider &cart, SettingsProvider *settings, ProductProvider *products,
        std::shared_ptr<CustomerPackageService> packages, QObject *parent = nullptr);

    // The package-tab switch, then the three loads side by side.
    void open();

    bool packageTabShown() const { return m_packageTabShown; }
    const PointsTab<PointRedemptionCondition> &productTab() const { return m_productTab; }
    const PointsTab<PointDiscountCondition> &discountTab() const { return m_discountTab; }
    // The customer's points less those this cart already spends (0 without a customer).
    double customerPoints() const;

    void chooseProductCondition(qsizetype index);
    void chooseDiscountCondition(qsizetype index);
    QCoro::Task<bool> applyPromotion(); // true: done, the dialog closes
    QCoro::Task<bool> applyPointDiscount();

    static QString productConditionLabel(const PointRedemptionCondition &condition);
    static QString discountConditionLabel(const PointDiscountCondition &condition);
    static QString dateText(const QDateTime &when); // "1/3/2026", no leading zeros
    static QString period(const Promotion &promotion); // "1/3/2026 - 31/3/2026"

    // ---- Packages ----
    bool packagesLoading() const { return m_packagesLoading; }
    const std::optional<QString> &packagesMessage() const { return m_packagesMessage; }
    const QList<CustomerPackage> &packages() const { return m_packages; }
    const std::optional<CustomerPackage> &selectedPackage() const { return m_selected; }
    static QString packageTitle(const CustomerPackage &package); // the name, else "แพ็คเกจ #<id>"
    QCoro::Task<void> loadCustomerPackages();
    QCoro::Task<void> selectPackage(qint64 packageId);
    void clearSelection();
    QList<UsageRow> usageRows() const;
    // A quantity typed for a product: stored capped at min(rights, in cart); the text to show
    // instead when it was capped.
    std::optional<QString> setUsageText(qint64 productId, const QString &text);
    bool confirmPackageUsage(); // true: done, the dialog closes

Q_SIGNALS:
    void changed();
    void message(const QString &text, PointRedemptionState::MessageKind kind, int durationMs);
    void closeRequested();

private:
    static QList<PointRedemptionCondition> _parsePromotionConditions(const Promotion &promotion);
    static QList<PointDiscountCondition> _parsePointDiscountConditions(const Promotion &promotion);

    template <class Condition, class Parse>
    void _loadPointsTab(PointsTab<Condition> &tab, qint64 type, const QString &emptyText, Parse parse);
    void _loadProductNames(QList<PointRedemptionCondition> &conditions) const;
    QCoro::Task<bool> _redeem(QString description, qint64 promotionId, double amount, qint64 points,
        std::optional<CartProvider::RedeemedLine> line = std::nullopt);
    void _show(const QString &text, MessageKind kind, int durationMs = 4000);
    QJsonObject _usageRecord() const;

    CartProvider &m_cart;
    QPointer<SettingsProvider> m_settings;
    QPointer<ProductProvider> m_products;
    std::shared_ptr<CustomerPackageService> m_packageService;
    bool m_packageTabShown = false;
    PointsTab<PointRedemptionCondition> m_productTab;
    PointsTab<PointDiscountCondition> m_discountTab;
    bool m_packagesLoading = true;
    std::optional<QString> m_packagesMessage;
    QList<CustomerPackage> m_packages;
    std::optional<CustomerPackage> m_selected;
    QList<std::pair<qint64, double>> m_usage; // product id → quantity, in the package's order
};
