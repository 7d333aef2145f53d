#pragma once
// A read-only table of report rows described by its columns: each column's heading, whether it
// is numeric (right-aligned), and how a row's text, colour and weight are made. The report tables
// (thousands of groups by product) are model/view, never a widget per cell.
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ReportTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportTableModel)

public:
    struct Column
    {
        QString heading;
        bool numeric = false;
        std::function<QString(int row)> text;
        std::function<std::optional<QColor>(int row)> color; // empty: the default colour
        bool bold = false;
    };

    explicit ReportTableModel(QObject *parent = nullptr);

    void setTable(QList<Column> columns, int rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    int m_rows = 0;
};
