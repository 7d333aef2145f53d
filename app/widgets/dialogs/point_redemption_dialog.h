#pragma once
// The counter's points and package dialog for the cart's customer: points for a product, points
// for a discount, and (when the shop enables packages) the rights of the customer's packages.
// It shows what its PointRedemptionState decides; what it redeems lands in the cart. Closes
// after one redemption or with its close button.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class PointRedemptionState;
struct Promotion;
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
    // `names` starts the object names of the tab's choice ("…Choice") and its button ("…Apply").
    void fillPointsTab(QWidget *page, QString &key, const PointsView &view, const QString &names,
        const std::function<void(int)> &choose, const std::function<void()> &redeem);
    void fillProductTab();
    void fillDiscountTab();
    void fillPackageTab();

    PointRedemptionState *m_state = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_productTab = nullptr;
    QWidget *m_discountTab = nullptr;
    QWidget *m_packageTab = nullptr;
    QString m_productKey;
    QString m_discountKey;
    QString m_packageKey;
};
