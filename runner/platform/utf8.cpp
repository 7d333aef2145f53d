// UTF-8 well-formedness, shared by the Windows and POSIX code (no Qt).
#include "host_platform.h"

namespace host_platform {

// Decodes one sequence per turn: the lead byte gives the length and the top bits, and each
// continuation byte adds six more. Empty input is valid.
bool isValidUtf8(const char *bytes, std::size_t size)
{
    const auto *text = reinterpret_cast<const unsigned char *>(bytes);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t value = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // Subtracting cannot wrap, since i is below size here.
        if (size - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by length, the smallest value that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong; E2 82 AC gives 0x20AC and passes.
        static constexpr std::uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace host_platform
