#pragma once
// The counter's points and package dialog for the cart's customer: points for a product, points
// for a discount, and (when the shop enables packages) the rights of the customer's packages.
// It shows what its PointRedemptionState decides; what it redeems lands in the cart. Closes
// after one redemption or with its close button.
#include <QDialog>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

class PointRedemptionState;
struct Promotion;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace core {
class AppScope;
} // namespace core

class PointRedemptionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PointRedemptionDialog)

public:
    PointRedemptionDialog(core::AppScope &scope, QWidget *parent);

    // Opens the dialog over `over` (the tool panel's "ใช้แต้ม" button); it deletes itself when closed.
    static PointRedemptionDialog *open(QWidget *over, core::AppScope &scope);

    PointRedemptionState &state() const { return *m_state; }
    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *productChoice() const { return m_productChoice; }
    QComboBox *discountChoice() const { return m_discountChoice; }
    QPushButton *applyProductButton() const { return m_applyProduct; }
    QPushButton *applyDiscountButton() const { return m_applyDiscount; }
    QLineEdit *usageField(qint64 productId) const { return m_usageFields.value(productId); }
    QPushButton *confirmUsageButton() const { return m_confirmUsage; }
    QWidget *packageTab() const { return m_packageTab; }

private:
    struct PointsView
    {
        bool loading = true;
        std::optional<QString> message;
        const Promotion *promotion = nullptr;
        QStringList labels;
        std::optional<qsizetype> chosen;
    };

    void refresh();
    void fillPointsTab(QWidget *page, QString &key, const PointsView &view, QComboBox *&choice, QPushButton *&apply,
        const std::function<void(int)> &choose, const std::function<void()> &redeem);
    void fillProductTab();
    void fillDiscountTab();
    void fillPackageTab();

    PointRedemptionState *m_state = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_productTab = nullptr;
    QWidget *m_discountTab = nullptr;
    QWidget *m_packageTab = nullptr;
    QComboBox *m_productChoice = nullptr;
    QComboBox *m_discountChoice = nullptr;
    QPushButton *m_applyProduct = nullptr;
    QPushButton *m_applyDiscount = nullptr;
    QPushButton *m_confirmUsage = nullptr;
    QMap<qint64, QLineEdit *> m_usageFields;
    QString m_productKey;
    QString m_discountKey;
    QString m_packageKey;
};
