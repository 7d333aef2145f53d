#pragma once
// The sales-tax and purchase-tax report screens' state: the period (this month at first), the
// rows of the last load with their summary (summed from the rows for sales, the server's for
// purchases), and the download of the server's workbook into Downloads (else documents). Only
// the latest load's answer is kept; a failed load keeps the rows shown and says so. Owned by its
// screen.
#include "core/change_notifier.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PurchaseOrderService;
class SaleService;

class TaxReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxReportState)

public:
    enum class Kind { sales, purchases };
    struct Row
    {
        std::optional<QDate> date;
        QString number; // the bill or purchase order
        QString party; // the buyer or the supplier
        double subtotal = 0;
        double tax = 0;
        QString remarks;
    };
    struct Summary
    {
        qint64 count = 0;
        double subtotal = 0;
        double tax = 0;
        double grandTotal = 0;
    };

    explicit TaxReportState(Kind kind, QObject *parent = nullptr);
    ~TaxReportState() override;

    Kind kind() const { return m_kind; }
    QString title() const;
    const QList<Row> &rows() const { return m_rows; }
    const std::optional<Summary> &summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    bool isExporting() const { return m_exporting; }
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }

    void setPeriod(QDate first, QDate last);
    // Loads the period's rows. Never throws; a failure is announced by loadFailed.
    QCoro::Task<void> load();
    // Downloads the server's workbook for the period. Never throws.
    QCoro::Task<FileOutcome> exportWorkbook();

    // The rows of a sales-tax answer ("data" a list of sale maps, "summary" a map or absent), with
    // the console lines of the answer; throws AppError when it does not read.
    static QList<Row> salesRows(const QJsonObject &data);
    // The rows of a purchase-tax answer ("data" a list of maps, absent: none).
    static QList<Row> purchaseRows(const QJsonObject &data);
    static Summary sumOf(const QList<Row> &rows);
    // "tax_report_20240201_20240229.xlsx" / "purchase_tax_report_...".
    QString fileName() const;

Q_SIGNALS:
    void loadFailed(const QString &message);

private:
    Kind m_kind;
    std::unique_ptr<SaleService> m_sales;
    std::unique_ptr<PurchaseOrderService> m_purchases;
    QList<Row> m_rows;
    std::optional<Summary> m_summary;
    bool m_loading = false;
    bool m_exporting = false;
    QDate m_start;
    QDate m_end;
    LatestRequest m_latest;
};

// The rows of a tax report as a table: order, date, document, party, branch, value, tax and, for
// sales, remarks. Model/view, so a month of a busy shop's bills stays quick.
class TaxReportTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxReportTableModel)

public:
    explicit TaxReportTableModel(TaxReportState::Kind kind, QObject *parent = nullptr);

    void setRows(QList<TaxReportState::Row> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TaxReportState::Kind m_kind;
    QList<TaxReportState::Row> m_rows;
};
