/*
 * Writes and reads uncompressed ZIP archives held wholly in memory. write() puts each member
 * behind a local header and gathers the central directory beside it, then appends the directory
 * and the end record. read() goes the other way: it finds the end record from the back, walks the
 * directory, and follows each entry to its local header and data. Reading is all or nothing, since
 * the first bad member discards the rest.
 */
#include "routes/zip_archive.h"

#include <QtEndian>

#include <array>

namespace standin {

namespace {

// The signatures are stored low byte first, so 0x04034b50 appears in the file as 50 4B 03 04,
// starting with the letters "PK".
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;
// Bit 11 of the flags, which tells readers that the names are UTF-8.
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kVersion = 20;

// ZIP numbers are little-endian whatever the host: 20 is written as the bytes 14 00.
void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Subtracts instead of computing at + size, which could overflow with sizes taken from a file. In
// 100 bytes, 10 bytes at 90 fit and 11 do not.
bool fits(const QByteArray &data, qsizetype at, qsizetype size)
{
    return at >= 0 && size >= 0 && at <= data.size() && size <= data.size() - at;
}

// Reads without a bounds check, like get32, so the caller must have made sure the bytes exist. The
// address need not be aligned.
quint16 get16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 get32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// `error` may be null, which is the default in read().
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

quint32 ZipArchive::crc32(const QByteArray &data)
{
    // Built on the first call and shared afterwards. Each entry is the effect of one byte's eight
    // bit steps: 128 shifts down to 1 in seven steps, and the eighth gives table[128] =
    // 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count. With the final inversion, empty data
    // gives 0 and "123456789" gives 0xCBF43926.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray ZipArchive::write(const QList<Member> &members)
{
    QByteArray out;
    QByteArray central;
    for (const Member &member : members) {
        const QByteArray name = member.name.toUtf8();
        const quint32 crc = crc32(member.data);
        // Sizes and offsets are 32-bit fields, and the name length and member count 16-bit ones,
        // so the archive must stay under 4 GiB with at most 65535 members.
        const auto size = static_cast<quint32>(member.data.size());
        // Taken before the local header is appended, because the directory must point at the
        // header. With a 4-byte name and 10 data bytes, the first member is at 0 and the second at
        // 30 + 4 + 10 = 44.
        const auto offset = static_cast<quint32>(out.size());

        put32(out, kLocalHeader);
        put16(out, kVersion);
        put16(out, kUtf8Names);
        put16(out, 0); // stored
        put16(out, 0); // time
        // Month 1 shifted left by 5 plus day 1 gives 0x21. Fixed stamps make equal members give
        // equal bytes.
        put16(out, 0x21); // date: 1980-01-01
        put32(out, crc);
        // Packed and plain size, equal because nothing is compressed.
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<quint16>(name.size()));
        put16(out, 0);
        out.append(name);
        out.append(member.data);

        // Repeats the local header's values, which must agree, and adds the offset. This fixed
        // part is 46 bytes long.
        put32(central, kCentralHeader);
        put16(central, kVersion);
        put16(central, kVersion);
        put16(central, kUtf8Names);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<quint16>(name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central.append(name);
    }
    // The directory can be appended only after the last member, and its start is noted first for
    // the end record.
    const auto centralOffset = static_cast<quint32>(out.size());
    out.append(central);
    put32(out, kEndOfCentral);
    put16(out, 0);
    put16(out, 0);
    // Members on this disk and in total, the same in a single-file archive.
    put16(out, static_cast<quint16>(members.size()));
    put16(out, static_cast<quint16>(members.size()));
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

std::optional<QList<ZipArchive::Member>> ZipArchive::read(const QByteArray &archive, QString *error)
{
    // The end record lies in the last 22 + 65535 bytes (a comment may follow it).
    qsizetype end = -1;
    // Searches from the back, so an archive without a comment matches at the first try. Under 22
    // bytes the loop never runs. Any hit leaves 22 bytes from `at`, enough for the fields read
    // below.
    for (qsizetype at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 0xFFFF; --at) {
        if (get32(archive, at) == kEndOfCentral) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        fail(error, QStringLiteral("not a ZIP archive"));
        return std::nullopt;
    }
    const quint16 count = get16(archive, end + 10);
    // This offset comes from the file and is not trusted: each turn of the loop checks it with
    // fits() before reading.
    qsizetype at = get32(archive, end + 16);
    QList<Member> members;
    for (quint16 i = 0; i < count; ++i) {
        if (!fits(archive, at, 46) || get32(archive, at) != kCentralHeader) {
            fail(error, QStringLiteral("damaged central directory"));
            return std::nullopt;
        }
        const quint16 method = get16(archive, at + 10);
        const quint32 crc = get32(archive, at + 16);
        const quint32 packed = get32(archive, at + 20);
        const quint16 nameSize = get16(archive, at + 28);
        const quint16 extraSize = get16(archive, at + 30);
        const quint16 commentSize = get16(archive, at + 32);
        const qsizetype local = get32(archive, at + 42);
        // The name follows the 46 fixed bytes, and a local header has 30 of its own; both must lie
        // inside the archive before they are read.
        if (!fits(archive, at + 46, nameSize) || !fits(archive, local, 30) || get32(archive, local) != kLocalHeader) {
            fail(error, QStringLiteral("damaged member header"));
            return std::nullopt;
        }
        Member member;
        // Decoded before the method is checked, so that the refusal can name the member.
        member.name = QString::fromUtf8(archive.mid(at + 46, nameSize));
        if (method != 0) {
            fail(error, QStringLiteral("compressed member ") + member.name + QStringLiteral(" is not supported"));
            return std::nullopt;
        }
        // Uses the name and extra lengths of the local header, since its extra field may differ in
        // length from the one in the directory.
        const qsizetype dataAt = local + 30 + get16(archive, local + 26) + get16(archive, local + 28);
        if (!fits(archive, dataAt, packed)) {
            fail(error, QStringLiteral("truncated member ") + member.name);
            return std::nullopt;
        }
        member.data = archive.mid(dataAt, packed);
        // Compared with the directory's checksum, which also catches damage that leaves all the
        // sizes intact.
        if (crc32(member.data) != crc) {
            fail(error, QStringLiteral("CRC mismatch in ") + member.name);
            return std::nullopt;
        }
        members.append(member);
        // Steps over the fixed part and the three variable fields: a 4-byte name with nothing else
        // moves on by 50.
        at += 46 + nameSize + extraSize + commentSize;
    }
    return members;
}

} // namespace standin
