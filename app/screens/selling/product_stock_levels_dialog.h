#pragma once
// The fuller per-location stock view of one product: cost, sale price and the stock's value at
// both, then the stock of each location (a table for several, a block for one). Shows the stock
// levels map it is given and keeps no state; opened by the stock report screen; deletes itself
// when closed.
#include <QDialog>
#include <QJsonObject>

class QTableWidget;

class ProductStockLevelsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductStockLevelsDialog)

public:
    explicit ProductStockLevelsDialog(const QJsonObject &stockLevels, QWidget *parent = nullptr);

    // The table of several locations; null for one location or none.

private:
    QTableWidget *m_table = nullptr;
};
