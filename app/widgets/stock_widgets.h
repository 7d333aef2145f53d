#pragma once
// The stock report's summary card: a title in large bold type over three rows of two figures
// (products and pieces, value at cost and at price, low and out of stock), each an icon, the
// value in its colour and a small grey label. Built from a summary map; holds no state.
#include <QFrame>
#include <QJsonObject>
#include <QString>

class StockSummaryCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockSummaryCard)

public:
    // How the pieces read: always as a real ("0.0" for none), or "0" for an empty list (the
    // filtered summary's integer).
    enum class QuantityForm { real, integerWhenEmpty };

    StockSummaryCard(const QString &title, const QJsonObject &summary, QuantityForm form, QWidget *parent = nullptr);
};
