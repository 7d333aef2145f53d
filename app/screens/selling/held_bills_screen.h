#pragma once
// The page of parked sales, pushed over the selling screen by the tool column: one card per held
// bill of CartProvider (oldest first) with its number, time, item count, total and first lines,
// and buttons that resume it into the cart or delete it after a confirmation. Keeps no copy of the
// bills: it is rebuilt whenever the cart notifies. HeldBillCard is one bill's card.
#include "models/selling/held_bill.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QWidget>
#include <functional>

namespace core {
class AppScope;
}
class CartProvider;
class HeldBillsState;
class QLabel;
class QPushButton;
class QVBoxLayout;

class HeldBillCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldBillCard)

public:
    HeldBillCard(const HeldBill &bill, std::function<void()> onResume, std::function<void()> onDelete,
        QWidget *parent = nullptr);

    qint64 holdNumber() const { return m_holdNumber; }
    // The texts the card shows, top to bottom, for the tests and the screen reader.
    QStringList texts() const;
    // The italic line of further items; null when the bill has three lines or fewer.

private:
    qint64 m_holdNumber = 0;
    QPushButton *m_resume = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_more = nullptr;
};

class HeldBillsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldBillsScreen)

public:
    explicit HeldBillsScreen(core::AppScope &scope, QWidget *parent = nullptr);

    bool showsEmptyState() const;

    // The cards' actions, each asking first, run to their end.
    QCoro::Task<void> resumeBill(qint64 holdNumber);
    QCoro::Task<void> deleteBill(qint64 holdNumber);

private:
    void rebuild();
    QCoro::Task<bool> _confirm(QString objectName, QString title, QString text, QString yes, QString variant);

    HeldBillsState *m_state = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_listArea = nullptr;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<HeldBillCard *> m_cards;
};
