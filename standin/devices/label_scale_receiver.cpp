/*
 * Each UDP datagram is turned into a LabelScaleDatagram, logged on stdout, kept in a list and
 * announced by signal. start() binds the socket, and from then on its readyRead drives
 * readPending(), which hands the raw bytes to decode(). Decoding goes from coarse to fine: the
 * whole header, then length, record type, checksum and finally the fields. A malformed datagram is
 * not dropped: the first problem found is stored as text in the result, which is kept and
 * announced like a good one.
 */
#include "devices/label_scale_receiver.h"

#include <QNetworkDatagram>
#include <QTextStream>
#include <QUdpSocket>

namespace standin {

namespace {

// Both record types have this length. The last two bytes are the checksum, so the field offsets
// used below stop at 258.
constexpr int kRecordSize = 261;

bool validBcd(quint8 byte)
{
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// Six BCD digits in three bytes; -1 when a half is not a digit.
int readBcd(const QByteArray &bytes, int offset, int count)
{
    // count is in bytes, not digits: 2 reads a number up to 9999, 3 one up to 999999.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const quint8 byte = quint8(bytes.at(offset + i));
        if (!validBcd(byte))
            return -1;
        // Each byte shifts the value by two decimal places: 01 23 45 gives 1, then 123, then
        // 12345.
        value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    }
    return value;
}

bool checksumMatches(const QByteArray &bytes)
{
    // 259 bytes of 0xFF add up to 66045, more than 16 bits hold, so the sum is kept wide and cut
    // only for the comparison (66045 becomes 509).
    quint32 sum = 0;
    for (int i = 0; i < kRecordSize - 2; ++i)
        sum += quint8(bytes.at(i));
    // The checksum is stored low byte first: a sum of 0x1234 ends the record with 34 12.
    const quint16 stored = quint16(quint8(bytes.at(kRecordSize - 2)) | (quint8(bytes.at(kRecordSize - 1)) << 8));
    return stored == quint16(sum & 0xFFFF);
}

QString readTis620(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes) {
        // Where char is signed, 0xA1 would be negative and pass the ASCII test below without this
        // cast.
        const quint8 byte = quint8(c);
        // The Thai ranges lie at a fixed distance from their Unicode block: 0xA1 + 0x0D60 =
        // U+0E01. Bytes in neither range, such as 0xDB, become U+FFFD, so each byte still gives
        // one character.
        if (byte < 0x80)
            text.append(QChar(char16_t(byte)));
        else if ((byte >= 0xA1 && byte <= 0xDA) || (byte >= 0xDF && byte <= 0xFB))
            text.append(QChar(char16_t(byte + 0x0D60)));
        else
            text.append(QChar(0xFFFD));
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

bool allZero(const QByteArray &bytes, int offset, int count)
{
    for (int i = offset; i < offset + count; ++i)
        if (bytes.at(i) != '\0')
            return false;
    return true;
}

// Needs a full-length record, as decode() ensures, because the offsets are not checked here. The
// fields are filled in before they are judged, so an invalid record still shows what was read,
// with -1 for a number that is not BCD.
void decodeProduct(LabelScaleDatagram &d)
{
    const QByteArray &b = d.bytes;
    d.name = readTis620(b.mid(3, 36));
    d.code = readBcd(b, 39, 3);
    const int again = readBcd(b, 64, 3);
    d.priceBaht = readBcd(b, 47, 2);
    // Bad BCD is tested first: two unreadable codes are both -1 and would otherwise count as
    // agreeing.
    if (d.code < 0 || again < 0 || d.priceBaht < 0)
        d.problem = QStringLiteral("a BCD byte holds a half that is no digit");
    else if (d.code != again)
        d.problem = QStringLiteral("the two key codes differ");
    else if (d.code < 1 || d.code > 224)
        d.problem = QStringLiteral("key code outside 1 to 224");
    else if (b.at(1) != '\0' || b.at(2) != '\0' || quint8(b.at(45)) != 0x11 || b.at(46) != '\0' || b.at(49) != '\0'
        || quint8(b.at(50)) != 0x04 || !allZero(b, 42, 3) || !allZero(b, 51, 13) || !allZero(b, 67, 192))
        d.problem = QStringLiteral("a fixed byte of the product record is wrong");
}

void decodeKeyPage(LabelScaleDatagram &d)
{
    const QByteArray &b = d.bytes;
    d.page = quint8(b.at(1));
    if (d.page < 0xF8 || d.page > 0xFA || quint8(b.at(2)) != 0x03 || !allZero(b, 255, 4)) {
        d.problem = QStringLiteral("a fixed byte of the key page is wrong");
        return;
    }
    // Each page covers 84 keys in a row: 0xF8 starts at key 1, 0xF9 at 85 and 0xFA at 169.
    const int firstKey = (d.page - 0xF8) * 84 + 1;
    for (int slot = 1; slot <= 84; ++slot) {
        // Slots count from 1 and take three bytes, so slot 1 is at offset 3 and slot 84 ends at
        // 254, just before the zero bytes checked above.
        const int key = readBcd(b, 3 * slot, 3);
        if (key < 0) {
            d.problem = QStringLiteral("a BCD byte holds a half that is no digit");
            return;
        }
        // Zero marks an empty slot, which is allowed anywhere on the page.
        if (key == 0)
            continue;
        // A key may sit only in its own slot: on page 0xF9, slot 2 holds 86 or nothing. Keys
        // accepted before a wrong slot stay in the list.
        if (key != firstKey - 1 + slot) {
            d.problem = QStringLiteral("slot ") + QString::number(slot) + QStringLiteral(" holds key ")
                + QString::number(key);
            return;
        }
        d.keys << key;
    }
}

} // namespace

LabelScaleDatagram LabelScaleDatagram::decode(const QByteArray &bytes)
{
    LabelScaleDatagram d;
    d.bytes = bytes;
    // The header is shorter than a record and has no checksum of this kind, so it must be matched
    // before the length test.
    if (bytes == QByteArray::fromHex("AA4C42312E3030AA00AB400040")) {
        d.kind = Kind::Header;
        return d;
    }
    if (bytes.size() != kRecordSize) {
        d.problem = QStringLiteral("unexpected length ") + QString::number(bytes.size());
        return d;
    }
    if (bytes.at(0) == 0x0B)
        d.kind = Kind::Product;
    else if (bytes.at(0) == 0x02)
        d.kind = Kind::KeyPage;
    else {
        d.problem = QStringLiteral("unknown record type");
        return d;
    }
    // The kind is already set here but no field has been read, so a damaged product record is
    // described as a product with code 0 and an empty name.
    if (!checksumMatches(bytes)) {
        d.problem = QStringLiteral("checksum mismatch");
        return d;
    }
    if (d.kind == Kind::Product)
        decodeProduct(d);
    else
        decodeKeyPage(d);
    return d;
}

QString LabelScaleDatagram::describe() const
{
    QString text;
    switch (kind) {
    case Kind::Header:
        text = QStringLiteral("header");
        break;
    case Kind::Product:
        text = QStringLiteral("product ") + QString::number(code) + QStringLiteral(" \"") + name + QStringLiteral("\" ")
            + QString::number(priceBaht) + QStringLiteral(" baht");
        break;
    case Kind::KeyPage: {
        QStringList list;
        for (int key : keys)
            list << QString::number(key);
        text = QStringLiteral("key page ") + QString::number(page, 16).toUpper() + QStringLiteral(" keys [")
            + list.join(QLatin1Char(',')) + QStringLiteral("]");
        break;
    }
    case Kind::Unknown:
        text = QStringLiteral("unknown datagram");
        break;
    }
    if (!problem.isEmpty())
        text += QStringLiteral(" - INVALID: ") + problem;
    return text;
}

LabelScaleReceiver::LabelScaleReceiver(LabelScaleOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

LabelScaleReceiver::~LabelScaleReceiver() = default;

bool LabelScaleReceiver::start()
{
    if (!m_options.host.isLoopback()) {
        m_error = QStringLiteral("the label scale listens on loopback addresses only");
        return false;
    }
    m_socket = std::make_unique<QUdpSocket>();
    if (!m_socket->bind(m_options.host, m_options.port)) {
        // The text is copied before the reset because it comes from the socket being destroyed.
        m_error = m_socket->errorString();
        m_socket.reset();
        return false;
    }
    connect(m_socket.get(), &QUdpSocket::readyRead, this, &LabelScaleReceiver::readPending);
    return true;
}

void LabelScaleReceiver::readPending()
{
    // One readyRead can stand for several datagrams, and Qt may not signal again while one is left
    // unread, so the queue is emptied here.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        LabelScaleDatagram decoded = LabelScaleDatagram::decode(datagram.data());
        QTextStream(stdout) << "label scale: " << decoded.describe() << Qt::endl;
        // Stored before the signal, so a directly connected slot already finds the datagram in
        // received().
        m_received.append(decoded);
        Q_EMIT datagramReceived(decoded);
    }
}

} // namespace standin
