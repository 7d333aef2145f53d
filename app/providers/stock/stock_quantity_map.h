#pragma once
// The counter's stock on hand: product id -> quantity, in the order the products first came, with
// the stored copy's JSON text kept in pieces of a few hundred products. A sale lowers a few
// products of a location that may hold 100,000, so a save encodes again only the pieces holding
// them and joins the rest as they were.
#include <QByteArray>
#include <QHash>
#include <optional>
#include <vector>

class StockQuantityMap final
{
public:
    void reserve(qsizetype size);
    // A repeated id keeps its place and takes the new quantity.
    void insert(qint64 productId, double quantity);
    std::optional<double> value(qint64 productId) const;
    // The lowered quantity (it may go below 0); none, and nothing changed, for an unknown id.
    std::optional<double> lower(qint64 productId, double quantity);
    qsizetype size() const { return qsizetype(m_ids.size()); }

    // {"timestamp":…,"data":{"<id>":<quantity>,…}}; a quantity that is not finite is written as 0.
    // The text stays valid until the next call (its buffer is kept for the next save).
    const QByteArray &toJson(qint64 timestamp);

private:
    static constexpr qsizetype kPieceEntries = 512;

    void markStale(qsizetype position);
    void encodePiece(qsizetype piece);

    QHash<qint64, qsizetype> m_positions;
    std::vector<qint64> m_ids;
    std::vector<double> m_quantities;
    // The entries of positions [piece * kPieceEntries, next piece), comma-separated.
    std::vector<QByteArray> m_pieces;
    std::vector<bool> m_stale;
    QByteArray m_text;
};
