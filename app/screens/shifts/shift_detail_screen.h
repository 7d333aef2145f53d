#pragma once
// One shift in full ("/shift-detail" with the shift id): who held it, where and when; the cash
// balance with the expected and counted cash and the discrepancy shown at its closing; the
// payments by method; the cash paid into and taken out of the drawer; the sales summary. Its title
// bar prints the shift's summary on the receipt printer.
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ShiftDetailState;

namespace core {
class AppScope;
}

class ShiftDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftDetailScreen)

public:
    ShiftDetailScreen(core::AppScope &scope, qint64 shiftId, QWidget *parent = nullptr);
    ~ShiftDetailScreen() override;

    ShiftDetailState &state() const { return *m_state; }
    // The text of the line labelled `label` on the card named `card` (empty when none shows).
    QString lineValue(const QString &card, const QString &label) const;

private:
    void refresh();
    void buildCards();
    QVBoxLayout *addCard(const QString &heading, const QString &name);
    QLabel *addLine(QVBoxLayout *card, const QString &label, const QString &value, const QString &variant = {});

    ShiftDetailState *m_state = nullptr;
    QToolButton *m_print = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
};
