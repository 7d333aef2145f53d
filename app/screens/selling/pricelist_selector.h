#pragma once
// The price-list choice of the sale in progress: loads the options once ("ราคาปกติ" first, then
// each active list), shows the list in effect (chosen, else the customer's), and re-prices the
// cart when the cashier picks another; a customer of another list is asked about first.
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <optional>

namespace core {
class AppScope;
}
class CartProvider;
class PricelistSelectorState;
class QComboBox;
class QStackedLayout;

class PricelistSelector final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistSelector)

public:
    explicit PricelistSelector(core::AppScope &scope, QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<QJsonObject> &options() const;
    // What a pick of the option with that id does, run to its end.
    QCoro::Task<void> choose(std::optional<qint64> id);

    // Tests: the answer the mismatch question gets instead of asking (true: clear the customer).
    void setMismatchAnswerForTests(std::optional<bool> answer) { m_testAnswer = answer; }

private:
    QCoro::Task<void> _loadOptions();
    QCoro::Task<bool> _askMismatch(QString customerName);
    void refresh();

    CartProvider &m_cart;
    PricelistSelectorState *m_state = nullptr;
    std::optional<bool> m_testAnswer;
    QStackedLayout *m_stack = nullptr;
    QComboBox *m_box = nullptr;
};
