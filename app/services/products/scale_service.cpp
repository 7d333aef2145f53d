/*
 * Turns a weighed product into the binary records a label scale takes and sends them by UDP, while
 * a JSON list of key codes on disk remembers which keys are in use. A transfer checks its
 * arguments, takes a turn in the process-wide queue, merges its code into the list, saves the
 * list, and then sends header, product record and key pages with pauses between them. A rebuild
 * waits in the same queue but replaces the list with the codes found in the given products.
 * Failures leave the tasks as exceptions.
 */
#include "services/products/scale_service.h"

#include "core/console_log.h"
#include "services/printing/print_job_queue.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
const core::Logger kLog { QStringLiteral("ScaleService") };

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Every transfer and key-file rebuild of the process takes a turn here: each reads, changes and
// writes the whole key file, and the scale must get one transfer's datagrams in order.
PrintJobQueue &scaleQueue()
{
    static PrintJobQueue queue;
    return queue;
}

// Packs two decimal digits into one byte. Each argument is cut to its last digit here, so callers
// pass plain quotients: for 125, bcdPair(12, 125) gives 0x25.
quint8 bcdPair(int tens, int units)
{
    return quint8(((tens % 10) << 4) | (units % 10));
}

// Six BCD digits in three bytes, most significant first.
void writeBcd6(QByteArray &record, int offset, int value)
{
    // 123 becomes 00 01 23. Digits above the sixth would be dropped without notice; codes up to
    // 224 fit with room to spare.
    record[offset] = char(bcdPair(value / 100000, value / 10000));
    record[offset + 1] = char(bcdPair(value / 1000, value / 100));
    record[offset + 2] = char(bcdPair(value / 10, value));
}

// A whole number from a value's text form: a JSON whole number or a text of digits.
std::optional<int> scaleWholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range test comes before the cast because converting a double outside the range of
        // int is undefined. 12.0 gives 12, while 12.5 gives nothing.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) <= 2147483647.0)
            return int(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    return std::nullopt;
}

// Writes the form _loadKeys reads back: codes 3 and 17 give "[3,17]", and no codes give "[]".
QString codesText(const QList<int> &codes)
{
    QStringList parts;
    for (int code : codes)
        parts << QString::number(code);
    return QStringLiteral("[") + parts.join(QLatin1Char(',')) + QStringLiteral("]");
}
} // namespace

ScaleService::ScaleService(QString documentsFolder)
    : m_documentsFolder(std::move(documentsFolder))
{
}

QString ScaleService::defaultDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ScaleService::mapFilePath() const
{
    // Joined by the toolkit, which writes the separator each platform takes.
    return QDir(m_documentsFolder).filePath(QStringLiteral("map.txt"));
}

bool ScaleService::isScaleAvailable(const std::optional<QString> &address)
{
    if (!address)
        return false;
    const QString trimmed = address->trimmed();
    return !trimmed.isEmpty() && trimmed != u"0.0.0.0";
}

std::optional<int> ScaleService::extractProductCodeFromBarcode(const std::optional<QString> &barcode)
{
    if (!barcode || barcode->isEmpty())
        return std::nullopt;
    // Checked by hand because toInt alone would also take a sign. Leading zeros pass, so "0042" is
    // key 42.
    for (QChar c : *barcode)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int code = barcode->toInt(&ok);
    // A barcode too long for an int clears `ok`, so an ordinary 13-digit barcode ends here as "no
    // key" and not as an error.
    if (!ok || code < 1 || code > kLastKey)
        return std::nullopt;
    return code;
}

QByteArray ScaleService::_encodeTis620(const QString &text)
{
    QByteArray bytes;
    for (char32_t cp : text.toUcs4()) {
        // The two Thai ranges leave out the unassigned code points U+0E3B to U+0E3E. The offset
        // maps U+0E01 to 0xA1 and U+0E5B to 0xFB.
        if (cp < 0x80)
            bytes.append(char(cp));
        else if ((cp >= 0x0E01 && cp <= 0x0E3A) || (cp >= 0x0E3F && cp <= 0x0E5B))
            bytes.append(char(quint8(cp - 0x0D60)));
        else
            bytes.append(' ');
    }
    return bytes;
}

// Must run after every other byte is in place, since a later change to the record would no longer
// match its sum. A sum of 0x1234 is stored as 34 12.
void ScaleService::_writeChecksum(QByteArray &record)
{
    quint32 sum = 0;
    for (int i = 0; i < kRecordSize - 2; ++i)
        sum += quint8(record.at(i));
    record[kRecordSize - 2] = char(sum & 0xFF);
    record[kRecordSize - 1] = char((sum >> 8) & 0xFF);
}

QByteArray ScaleService::headerPacket()
{
    return QByteArray::fromHex("AA4C42312E3030AA00AB400040");
}

QByteArray ScaleService::_buildNamePayload(qint64 priceHundredths, int code, const QString &name)
{
    QByteArray record(kRecordSize, '\0');
    record[0] = char(0x0B);
    // Encoded before it is cut, so the limit counts bytes of the record, one per character.
    // Padding to the full width keeps the replace below from changing the record's length and
    // moving the later offsets.
    const QByteArray nameBytes = _encodeTis620(name).left(kNameBytes).leftJustified(kNameBytes, ' ');
    record.replace(3, kNameBytes, nameBytes);
    writeBcd6(record, 39, code);
    record[45] = char(0x11);
    // Integer division drops the satang: 12599 hundredths become 125 baht, stored as 01 25. The
    // caller's price limit keeps this to four digits.
    const int baht = int(priceHundredths / 100);
    record[47] = char(bcdPair(baht / 1000, baht / 100));
    record[48] = char(bcdPair(baht / 10, baht));
    record[50] = char(0x04);
    writeBcd6(record, 64, code);
    _writeChecksum(record);
    return record;
}

QList<QByteArray> ScaleService::_buildKeyPayloads(const QList<int> &sortedCodes)
{
    QList<QByteArray> pages;
    const quint8 pageNumbers[] = { 0xF8, 0xF9, 0xFA };
    for (int page = 0; page < 3; ++page) {
        const int firstKey = page * kKeysPerPage + 1;
        // The pages cover keys 1 to 84, 85 to 168 and 169 to 224; the last is cut short by
        // kLastKey.
        const int lastKey = std::min(firstKey + kKeysPerPage - 1, int(kLastKey));
        QByteArray record(kRecordSize, '\0');
        record[0] = char(0x02);
        record[1] = char(pageNumbers[page]);
        record[2] = char(0x03);
        bool used = false;
        for (int code : sortedCodes) {
            // Codes outside the three pages, which a hand-edited key file may hold, match no page
            // and are left out.
            if (code < firstKey || code > lastKey)
                continue;
            // A key's slot is three bytes wide and the first starts at offset 3. Key 200 is the
            // 32nd on the third page, so it goes to offset 96. Slot 84 ends at byte 254, clear of
            // the checksum.
            writeBcd6(record, 3 * (code - firstKey + 1), code);
            used = true;
        }
        if (!used)
            continue;
        _writeChecksum(record);
        pages.append(record);
    }
    return pages;
}

// Reads the codes in use. A missing, empty or malformed file counts as no codes, but one that
// exists and cannot be opened throws, which stops the caller before it overwrites the list.
QList<int> ScaleService::_loadKeys() const
{
    QFile file(mapFilePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read map.txt: ") + file.errorString());
    const QByteArray text = file.readAll().trimmed();
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    // Wrapped in an array so that a single value parses as well.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArrayLiteral("[") + text + QByteArrayLiteral("]"), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    QJsonArray values = document.array();
    // "[3,17]" arrives as an array within the wrapper and is unwrapped; a bare "3" stays a list of
    // one. A bare "3,17" has two values and no brackets, so it is refused as malformed.
    if (values.size() == 1 && values.first().isArray())
        values = values.first().toArray();
    else if (values.size() != 1)
        return {};
    QList<int> codes;
    for (const QJsonValue &value : values)
        if (const std::optional<int> code = scaleWholeNumber(value))
            codes << *code;
    return codes;
}

void ScaleService::_saveKeys(const QList<int> &codes) const
{
    QDir().mkpath(m_documentsFolder);
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed write
    // leaves the previous list intact.
    QSaveFile file(mapFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(codesText(codes).toUtf8()) < 0 || !file.commit())
        fail(QStringLiteral("Cannot write map.txt: ") + file.errorString());
}

// The arguments are taken by value because they are used after the coroutine has suspended. The
// service itself must outlive the task, as its folder is read after the wait.
QCoro::Task<void> ScaleService::sendProductToScale(
    qint64 priceHundredths, int code, QString name, QString address) const
{
    QHostAddress host;
    if (address != address.trimmed() || !host.setAddress(address))
        fail(QStringLiteral("Invalid IP address: ") + address);
    if (code < 1 || code > kLastKey)
        fail(QStringLiteral("Product code must be between 1 and 224, got: ") + QString::number(code));
    if (priceHundredths < 0 || priceHundredths > kLargestPriceHundredths)
        fail(QStringLiteral("Price must be between 0 and 9,999.99 baht, got: ")
            + QString::number(double(priceHundredths) / 100, 'f', 2));

    // Held until the coroutine ends, so it covers the read, the save and the whole transmission
    // with its pauses.
    PrintJobQueue::Turn turn = co_await scaleQueue().next();
    QList<int> codes = _loadKeys();
    if (!codes.contains(code))
        codes << code;
    std::sort(codes.begin(), codes.end());
    // Saved before sending, so the code stays in the list even when the transfer then fails.
    _saveKeys(codes);

    QList<QByteArray> datagrams { headerPacket(), _buildNamePayload(priceHundredths, code, name) };
    // The pages are built from all codes in use, not just this one.
    datagrams << _buildKeyPayloads(codes);
    co_await _send(std::move(datagrams), address);
    kLog.success(QStringLiteral("Product ") + QString::number(code) + QStringLiteral(" sent to the label scale"));
}

QCoro::Task<void> ScaleService::_send(QList<QByteArray> datagrams, QString address) const
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0))
        fail(QStringLiteral("Cannot open a UDP socket: ") + socket.errorString());
    const QHostAddress host(address);
    for (int i = 0; i < datagrams.size(); ++i) {
        // A full count means the datagram was handed to the network; UDP brings no confirmation
        // from the scale.
        if (socket.writeDatagram(datagrams.at(i), host, kPort) != datagrams.at(i).size())
            fail(QStringLiteral("Cannot send to the label scale: ") + socket.errorString());
        // Named before the await: GCC 12 destroys a conditional's temporary inside a co_await twice.
        const auto pause = i == 0 ? kAfterHeader : i == 1 ? kAfterRecord : kAfterKeyPage;
        // The last datagram is followed by a pause too, which keeps the next transfer in the queue
        // at a distance. With one key page the pauses add up to 470 ms.
        co_await QCoro::sleepFor(pause);
    }
    socket.close();
}

// Replaces the key file with the distinct usable codes. The caller must already hold a turn in the
// queue. Barcodes "5", "05" and "300" are logged as three products but save "[5]" and return 1.
int ScaleService::_writeCodes(const QList<std::optional<QString>> &barcodes) const
{
    kLog.info(QStringLiteral("Found ") + QString::number(barcodes.size()) + QStringLiteral(" weight products"));
    QList<int> codes;
    for (const std::optional<QString> &barcode : barcodes) {
        const std::optional<int> code = extractProductCodeFromBarcode(barcode);
        if (!code || codes.contains(*code))
            continue;
        codes << *code;
        kLog.info(
            QStringLiteral("Product code ") + QString::number(*code) + QStringLiteral(" from barcode ") + *barcode);
    }
    std::sort(codes.begin(), codes.end());
    _saveKeys(codes);
    kLog.info(QStringLiteral("Saved ") + QString::number(codes.size()) + QStringLiteral(" product codes to map.txt"));
    kLog.info(QStringLiteral("Product codes: ") + codesText(codes));
    return int(codes.size());
}

QCoro::Task<int> ScaleService::updateMapFileFromProducts(QList<Product> products) const
{
    QList<std::optional<QString>> barcodes;
    for (const Product &product : products)
        if (product.isWeight)
            barcodes << product.barcode;
    PrintJobQueue::Turn turn = co_await scaleQueue().next();
    co_return _writeCodes(barcodes);
}

// Gathers the barcodes before waiting for a turn, so the queue is held only while the file is
// written.
QCoro::Task<int> ScaleService::updateMapFileFromProducts(QJsonArray products) const
{
    QList<std::optional<QString>> barcodes;
    for (const QJsonValue &item : products) {
        const QJsonObject product = item.toObject();
        // Only a JSON true counts as weighed; 1 or "true" does not.
        if (!item.isObject() || product.value(QStringLiteral("is_weight")) != QJsonValue(true))
            continue;
        const QJsonValue barcode = product.value(QStringLiteral("barcode"));
        // Numeric barcodes become text so that both forms go through the same check. Other values
        // are kept as empty entries, which still count in the logged number of weight products.
        if (barcode.isString())
            barcodes << barcode.toString();
        else if (const std::optional<int> number = scaleWholeNumber(barcode))
            barcodes << QString::number(*number);
        else
            barcodes << std::nullopt;
    }
    PrintJobQueue::Turn turn = co_await scaleQueue().next();
    co_return _writeCodes(barcodes);
}
