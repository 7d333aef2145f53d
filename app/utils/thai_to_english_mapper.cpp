#include "utils/thai_to_english_mapper.h"

#include <array>
#include <utility>

namespace {

// Typed character -> the US-layout character of the same key (shifted layer where the Thai
// character is shifted). Thai digits become Latin digits.
constexpr std::array<std::pair<char16_t, char16_t>, 65> kKeyTable { {
    { u'\u0E50', u'0' },
    { u'\u0E51', u'1' },
    { u'\u0E52', u'2' },
    { u'\u0E53', u'3' },
    { u'\u0E54', u'4' },
    { u'\u0E55', u'5' },
    { u'\u0E56', u'6' },
    { u'\u0E57', u'7' },
    { u'\u0E58', u'8' },
    { u'\u0E59', u'9' },
    // Number row.
    { u'\u0E45', u'1' },
    { u'/', u'2' },
    { u'-', u'3' },
    { u'\u0E20', u'4' },
    { u'\u0E16', u'5' },
    { u'\u0E38', u'6' },
    { u'\u0E36', u'7' },
    { u'\u0E04', u'8' },
    { u'\u0E15', u'9' },
    { u'\u0E08', u'0' },
    { u'\u0E02', u'-' },
    { u'\u0E0A', u'=' },
    { u'+', u'!' },
    { u'\u0E3F', u'&' },
    // Top row.
    { u'\u0E46', u'q' },
    { u'\u0E44', u'w' },
    { u'\u0E33', u'e' },
    { u'\u0E1E', u'r' },
    { u'\u0E30', u't' },
    { u'\u0E31', u'y' },
    { u'\u0E35', u'u' },
    { u'\u0E23', u'i' },
    { u'\u0E19', u'o' },
    { u'\u0E22', u'p' },
    { u'\u0E1A', u'[' },
    { u'\u0E25', u']' },
    // Home row.
    { u'\u0E1F', u'a' },
    { u'\u0E2B', u's' },
    { u'\u0E01', u'd' },
    { u'\u0E14', u'f' },
    { u'\u0E40', u'g' },
    { u'\u0E49', u'h' },
    { u'\u0E48', u'j' },
    { u'\u0E32', u'k' },
    { u'\u0E2A', u'l' },
    { u'\u0E27', u';' },
    { u'\u0E07', u'\'' },
    // Bottom row.
    { u'\u0E1C', u'z' },
    { u'\u0E1B', u'x' },
    { u'\u0E41', u'c' },
    { u'\u0E2D', u'v' },
    { u'\u0E34', u'b' },
    { u'\u0E37', u'n' },
    { u'\u0E17', u'm' },
    { u'\u0E21', u',' },
    { u'\u0E43', u'.' },
    { u'\u0E1D', u'/' },
    // Shifted layer.
    { u'(', u'Z' },
    { u')', u'X' },
    { u'\u0E09', u'C' },
    { u'\u0E2E', u'V' },
    { u'\u0E3A', u'B' },
    { u'\u0E47', u'H' },
    { u'\u0E4B', u'J' },
    { u'\u0E42', u'F' },
} };

constexpr char16_t kThaiFirst = 0x0E00;
constexpr char16_t kThaiLast = 0x0E7F;

// The table unfolded into a lookup by code unit: the Thai block plus the five Latin marks.
struct KeyLookup
{
    std::array<char16_t, kThaiLast - kThaiFirst + 1> thai {};
    std::array<char16_t, 128> latin {};

    constexpr KeyLookup()
    {
        for (const auto &[typed, key] : kKeyTable) {
            if (typed >= kThaiFirst && typed <= kThaiLast)
                thai[typed - kThaiFirst] = key;
            else
                latin[typed] = key;
        }
    }

    constexpr char16_t map(char16_t unit) const
    {
        char16_t key = 0;
        if (unit >= kThaiFirst && unit <= kThaiLast)
            key = thai[unit - kThaiFirst];
        else if (unit < latin.size())
            key = latin[unit];
        return key ? key : unit;
    }
};

constexpr KeyLookup kLookup;

} // namespace

bool ThaiToEnglishMapper::_containsThai(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= kThaiFirst && c.unicode() <= kThaiLast)
            return true;
    return false;
}

QString ThaiToEnglishMapper::convert(const QString &text)
{
    if (text.isEmpty() || !_containsThai(text))
        return text;
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(kLookup.map(text.at(i).unicode()));
    return out;
}
