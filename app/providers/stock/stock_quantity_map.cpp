/*
 * Keeps quantities in parallel arrays of ids and values, found through a hash from id to position,
 * and turns them into JSON in pieces of kPieceEntries entries. A change to a quantity marks its
 * piece stale. toJson encodes the stale pieces again, then joins the text of each piece behind the
 * timestamp. Positions do not move once given, so a piece covers the same products for the map's
 * life.
 */
#include "providers/stock/stock_quantity_map.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// A quoted id, a colon, the longest shortest-form double and a comma.
constexpr qsizetype kEntryRoom = 24 + 32;

// A quantity as JSON: whole counts (nearly all of them) as integers, which is much quicker than
// the shortest form of a double and reads back to the same number; others in that shortest form.
char *putQuantity(char *out, char *end, double quantity)
{
    // Above 2^53 a whole double goes out in its shortest form, since a value such as 1e22 would
    // not fit the qint64 of the integer path.
    constexpr double kLargestExact = 9007199254740992.0; // 2^53
    if (!std::isfinite(quantity))
        quantity = 0.0;
    // Minus zero equals 0.0 but would lose its sign as an integer, so it takes the double path:
    // 3.0 gives 3, 2.5 gives 2.5 and -0.0 gives -0.
    const bool negativeZero = quantity == 0.0 && std::signbit(quantity);
    if (std::trunc(quantity) == quantity && std::fabs(quantity) <= kLargestExact && !negativeZero)
        return std::to_chars(out, end, qint64(quantity)).ptr;
    return std::to_chars(out, end, quantity).ptr;
}

char *put(char *out, std::string_view part)
{
    std::memcpy(out, part.data(), part.size());
    return out + part.size();
}

} // namespace

void StockQuantityMap::reserve(qsizetype size)
{
    m_positions.reserve(size);
    m_ids.reserve(std::size_t(size));
    m_quantities.reserve(std::size_t(size));
}

void StockQuantityMap::markStale(qsizetype position)
{
    // m_stale and m_pieces grow together, one flag for each text. With 512 entries a piece,
    // position 511 falls in piece 0 and position 512 opens piece 1.
    const std::size_t piece = std::size_t(position / kPieceEntries);
    if (piece >= m_stale.size()) {
        m_stale.resize(piece + 1, true);
        m_pieces.resize(piece + 1);
    }
    m_stale[piece] = true;
}

void StockQuantityMap::insert(qint64 productId, double quantity)
{
    const auto found = m_positions.constFind(productId);
    const qsizetype position = found != m_positions.cend() ? *found : size();
    // A known id's position lies below size(), so equality means a new id, which is appended to
    // both arrays at the same index.
    if (position == size()) {
        m_positions.insert(productId, position);
        m_ids.push_back(productId);
        m_quantities.push_back(quantity);
    } else {
        m_quantities[std::size_t(position)] = quantity;
    }
    markStale(position);
}

std::optional<double> StockQuantityMap::value(qint64 productId) const
{
    const auto found = m_positions.constFind(productId);
    if (found == m_positions.cend())
        return std::nullopt;
    return m_quantities[std::size_t(*found)];
}

std::optional<double> StockQuantityMap::lower(qint64 productId, double quantity)
{
    const auto found = m_positions.constFind(productId);
    if (found == m_positions.cend())
        return std::nullopt;
    double &left = m_quantities[std::size_t(*found)];
    left -= quantity;
    markStale(*found);
    return left;
}

void StockQuantityMap::encodePiece(qsizetype piece)
{
    const std::size_t from = std::size_t(piece * kPieceEntries);
    const std::size_t to = std::min(m_ids.size(), from + std::size_t(kPieceEntries));
    QByteArray &text = m_pieces[std::size_t(piece)];
    // Room for the worst case first, cut to what was written afterwards: with 1,000 ids, piece 1
    // holds positions 512 to 999, so 488 entries reserve 27,328 bytes.
    text.resize(qsizetype(to - from) * kEntryRoom);
    char *out = text.data();
    char *const end = out + text.size();
    for (std::size_t i = from; i < to; ++i) {
        if (i != from)
            *out++ = ',';
        *out++ = '"';
        out = std::to_chars(out, end, m_ids[i]).ptr;
        out = put(out, "\":");
        out = putQuantity(out, end, m_quantities[i]);
    }
    text.truncate(out - text.data());
    m_stale[std::size_t(piece)] = false;
}

const QByteArray &StockQuantityMap::toJson(qint64 timestamp)
{
    // The 64 bytes cover the fixed text (24 characters) and a timestamp of up to 20; each piece
    // adds its size and one comma.
    qsizetype length = 64;
    for (std::size_t piece = 0; piece < m_pieces.size(); ++piece) {
        if (m_stale[piece])
            encodePiece(qsizetype(piece));
        length += m_pieces[piece].size() + 1;
    }
    QByteArray &text = m_text;
    // When a save still shares the previous text, writing here detaches, so that save keeps its
    // own bytes.
    text.resize(length);
    char *out = put(text.data(), "{\"timestamp\":");
    out = std::to_chars(out, text.data() + text.size(), timestamp).ptr;
    out = put(out, ",\"data\":{");
    for (std::size_t piece = 0; piece < m_pieces.size(); ++piece) {
        if (piece != 0)
            *out++ = ',';
        out = put(out, std::string_view(m_pieces[piece].constData(), std::size_t(m_pieces[piece].size())));
    }
    out = put(out, "}}");
    text.truncate(out - text.data());
    return text;
}
