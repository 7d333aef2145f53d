/*
 * Serves the expiry report's rows to a Qt view from two lists held side by side: the lots and the
 * days left for each. setLots fills both inside one model reset, and data reads them by the same
 * row number. The band is worked out from the stored days on each request, so the text, text
 * colour and row tint of a lot agree with each other.
 */
#include "screens/stock/expiry_report_model.h"

#include "screens/stock/expiry_look.h"
#include "theme/app_theme.h"

#include <QColor>
#include <QFont>

namespace {
// The order is the column order on screen and must match the headings in headerData. kColumnCount
// stays last, because it gives the number of columns.
enum Column { kPosition, kLot, kName, kBarcode, kDate, kDays, kState, kColumnCount };
} // namespace

ExpiryReportModel::ExpiryReportModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// The days are worked out here and kept, so repainting does not recount them against a later clock
// and rows do not drift apart in time.
void ExpiryReportModel::setLots(const QList<ProductExpiration> &lots, const QDateTime &now)
{
    beginResetModel();
    m_lots = lots;
    // m_days is rebuilt in the order of m_lots. data and daysAt index it by row, so the two lists
    // must keep the same length and order.
    m_days.clear();
    m_days.reserve(lots.size());
    for (const ProductExpiration &lot : lots)
        m_days.append(expiry::reportDays(lot, now));
    endResetModel();
}

int ExpiryReportModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt's model rules ask.
    return parent.isValid() ? 0 : int(m_lots.size());
}

int ExpiryReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ExpiryReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const kHeads[kColumnCount]
        = { "ลำดับ", "เลขล็อต", "ชื่อสินค้า", "บาร์โค้ด", "วันหมดอายุ", "จำนวนวันคงเหลือ", "สถานะ" };
    return section >= 0 && section < kColumnCount ? QString::fromUtf8(kHeads[section]) : QVariant();
}

QVariant ExpiryReportModel::data(const QModelIndex &index, int role) const
{
    // An index past the last lot gets an empty value instead of reading outside the lists.
    if (!index.isValid() || index.row() >= m_lots.size())
        return {};
    const ProductExpiration &lot = m_lots.at(index.row());
    const qint64 days = m_days.at(index.row());
    const expiry::Band band = expiry::bandOf(days);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kPosition:
            return index.row() + 1;
        case kLot:
            return lot.lotNumber;
        case kName:
            return expirylook::productName(lot);
        case kBarcode:
            return lot.productBarcode ? *lot.productBarcode : QStringLiteral("-");
        case kDate:
            return lot.expirationDate.toString(QStringLiteral("dd/MM/yyyy"));
        case kDays:
            return expirylook::reportDays(days);
        case kState:
            return expirylook::reportLabel(band);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() == kDays || index.column() == kState)
            return QColor(expirylook::colorOf(band));
        return {};
    case Qt::FontRole:
        if (index.column() == kDays) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    // The tint ignores the column, so it runs across the whole row. A normal lot returns no value
    // and keeps the view's own background.
    case Qt::BackgroundRole:
        switch (band) {
        case expiry::Band::expired:
        case expiry::Band::critical:
            return QColor(AppTheme::kErrorTint);
        case expiry::Band::warning:
            return QColor(AppTheme::kWarningTint);
        case expiry::Band::normal:
            break;
        }
        return {};
    default:
        return {};
    }
}
