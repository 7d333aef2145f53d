/*
 * Turns a receipt printer's byte stream, arriving in chunks of any size, into jobs, and draws a
 * job as a picture. feed() appends to m_pending and lets readCommand() consume it one command at a
 * time; text bytes collect in m_line until endTextLine() makes them a piece with the current
 * style. A cut moves m_job to m_done, which feed() hands out, and finish() gives the remainder
 * when the stream ends. Alignment and style stay set from one job to the next unless a command
 * changes them.
 */
#include "devices/escpos_decoder.h"

#include <QFont>
#include <QPainter>

namespace standin {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr int kPaperDots = 576;
constexpr int kLineDots = 24;

QString hexByte(unsigned char byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
}

// QByteArray holds char, which may be signed; the cast keeps a byte such as 0xE0 at 224 for
// comparisons and shifts.
unsigned char at(const QByteArray &bytes, qsizetype i)
{
    return static_cast<unsigned char>(bytes.at(i));
}

// Copies packed rows, eight dots to a byte with the leftmost in the highest bit, which is also the
// layout of Format_Mono. Rows are copied one by one because QImage pads its scan lines to four
// bytes. The caller must have checked that rowBytes * rows bytes are present.
QImage rasterImage(const QByteArray &bytes, qsizetype from, int rowBytes, int rows)
{
    QImage image(rowBytes * 8, rows, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < rows; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < rowBytes; ++x)
            line[x] = at(bytes, from + qsizetype(y) * rowBytes + x);
    }
    return image;
}

} // namespace

QList<QSize> EscPosJob::rasterSizes() const
{
    QList<QSize> sizes;
    for (const EscPosPiece &piece : pieces) {
        if (piece.kind == EscPosPiece::Kind::Raster)
            sizes << piece.raster.size();
    }
    return sizes;
}

QList<EscPosJob> EscPosDecoder::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    qsizetype used = 0;
    while (used < m_pending.size()) {
        const qsizetype length = readCommand(used);
        if (length == 0)
            break;
        used += length;
    }
    m_pending.remove(0, used);
    // What is left here is one unfinished command, so the limit does not touch a large chunk of
    // complete ones. After a drop the next bytes are read as the start of a new command.
    if (m_pending.size() > kMaxPending) {
        m_job.log << QStringLiteral("dropped ") + QString::number(m_pending.size()) + QStringLiteral(" bytes");
        m_pending.clear();
    }
    QList<EscPosJob> done;
    done.swap(m_done);
    return done;
}

std::optional<EscPosJob> EscPosDecoder::finish()
{
    if (!m_pending.isEmpty()) {
        m_job.log << QStringLiteral("incomplete command of ") + QString::number(m_pending.size())
                + QStringLiteral(" bytes");
        m_pending.clear();
    }
    endTextLine();
    if (m_job.isEmpty())
        return std::nullopt;
    EscPosJob last = std::move(m_job);
    m_job = {};
    return last;
}

void EscPosDecoder::add(EscPosPiece piece)
{
    m_job.pieces << std::move(piece);
}

// The bytes are decoded here as a whole line, so a UTF-8 character split between two chunks stays
// intact. The piece takes the style in force at this moment, which is why a command that changes
// the alignment calls this first.
void EscPosDecoder::endTextLine()
{
    if (m_line.isEmpty())
        return;
    EscPosPiece piece;
    piece.text = QString::fromUtf8(m_line);
    piece.alignment = m_alignment;
    piece.bold = m_bold;
    piece.doubled = m_doubled;
    m_job.log << QStringLiteral("text ") + piece.text;
    add(std::move(piece));
    m_line.clear();
}

// Each length check comes before the first change of state, so a 0 leaves the decoder as it was
// and the command can be read again from its first byte. New commands must keep that order, or a
// chunk boundary would apply them twice. The index must lie inside m_pending.
qsizetype EscPosDecoder::readCommand(qsizetype i)
{
    const QByteArray &b = m_pending;
    const qsizetype left = b.size() - i;
    const unsigned char first = at(b, i);
    const auto need = [left](qsizetype count) { return left >= count; };

    if (first == '\n') {
        if (m_line.isEmpty()) {
            EscPosPiece blank;
            blank.kind = EscPosPiece::Kind::Feed;
            blank.feedLines = 1;
            add(std::move(blank));
            m_job.log << QStringLiteral("line feed");
        } else {
            endTextLine();
        }
        return 1;
    }
    if (first == '\r')
        return 1;
    if (first != kEsc && first != kGs) {
        if (first < 0x20 && first != '\t') {
            m_job.log << QStringLiteral("byte ") + hexByte(first);
            return 1;
        }
        m_line.append(char(first));
        return 1;
    }
    if (!need(2))
        return 0;
    const unsigned char code = at(b, i + 1);
    // Every command below stops a text line the same way a printer does: the line keeps the
    // style it was started with.
    if (first == kEsc) {
        switch (code) {
        case '@':
            endTextLine();
            m_alignment = 0;
            m_bold = false;
            m_doubled = false;
            m_job.log << QStringLiteral("initialize");
            return 2;
        case 'a':
        case 'E':
        case '!':
        case 'd':
        case 'J':
        case '-':
        case 't':
        case '3': {
            if (!need(3))
                return 0;
            const int n = at(b, i + 2);
            if (code == 'a') {
                endTextLine();
                // The character '1' is 49 and gives 1; a number such as 5 is limited to 2.
                m_alignment = qBound(0, n % 48, 2); // 0..2 or '0'..'2'
                m_job.log << QStringLiteral("align ") + QString::number(m_alignment);
            } else if (code == 'E') {
                m_bold = (n & 1) != 0;
                m_job.log << QStringLiteral("emphasis ") + QString::number(n & 1);
            } else if (code == '!') {
                m_bold = (n & 0x08) != 0;
                m_doubled = (n & 0x30) == 0x30;
                m_job.log << QStringLiteral("print mode ") + hexByte(uchar(n));
            } else if (code == 'd') {
                endTextLine();
                EscPosPiece piece;
                piece.kind = EscPosPiece::Kind::Feed;
                piece.feedLines = n;
                add(std::move(piece));
                m_job.log << QStringLiteral("feed ") + QString::number(n);
            } else if (code == 'J') {
                m_job.log << QStringLiteral("feed dots ") + QString::number(n);
            } else {
                m_job.log << QStringLiteral("ESC ") + QChar(char16_t(code)) + u' ' + QString::number(n);
            }
            return 3;
        }
        case 'p': {
            if (!need(5))
                return 0;
            m_job.log << QStringLiteral("drawer pin ") + QString::number(at(b, i + 2)) + QStringLiteral(" on ")
                    + QString::number(at(b, i + 3)) + QStringLiteral(" off ") + QString::number(at(b, i + 4));
            return 5;
        }
        // An unlisted command is taken to be two bytes long. One with parameters needs a case of
        // its own, or its parameters are read as text or further commands.
        default:
            m_job.log << QStringLiteral("ESC ") + hexByte(code);
            return 2;
        }
    }
    // GS
    switch (code) {
    case '!': {
        if (!need(3))
            return 0;
        const int n = at(b, i + 2);
        m_doubled = n != 0;
        m_job.log << QStringLiteral("size ") + hexByte(uchar(n));
        return 3;
    }
    case 'V': {
        if (!need(3))
            return 0;
        const int m = at(b, i + 2);
        // 65 and 66 are followed by a feed amount, which is consumed but not drawn.
        const qsizetype length = (m == 65 || m == 66) ? 4 : 3;
        if (!need(length))
            return 0;
        endTextLine();
        m_job.log << QStringLiteral("cut ") + QString::number(m == 0 || m == 48 || m == 65 ? 0 : 1);
        // The cut is logged before the move, so it belongs to the job it ends, and each cut yields
        // a job even without pieces.
        m_done << std::move(m_job);
        m_job = {};
        return length;
    }
    case 'v': {
        if (!need(8))
            return 0;
        if (at(b, i + 2) != '0') {
            m_job.log << QStringLiteral("GS v ") + hexByte(at(b, i + 2));
            return 3;
        }
        // Sizes come low byte first: 72, 0, 44, 1 mean 72 bytes (576 dots) by 300 rows, a command
        // of 8 + 21600 = 21608 bytes. The product is computed as qsizetype because two 16-bit
        // sizes can exceed an int.
        const int rowBytes = at(b, i + 4) | (at(b, i + 5) << 8);
        const int rows = at(b, i + 6) | (at(b, i + 7) << 8);
        const qsizetype length = 8 + qsizetype(rowBytes) * rows;
        if (!need(length))
            return 0;
        endTextLine();
        EscPosPiece piece;
        piece.kind = EscPosPiece::Kind::Raster;
        piece.alignment = m_alignment;
        piece.raster = rasterImage(b, i + 8, rowBytes, rows);
        m_job.log << QStringLiteral("raster ") + QString::number(rowBytes * 8) + u'x' + QString::number(rows);
        add(std::move(piece));
        return length;
    }
    default:
        m_job.log << QStringLiteral("GS ") + hexByte(code);
        return 2;
    }
}

// The first pass measures and the second draws, so both must give a piece the same height: a plain
// line, a doubled line and a feed of 3 take 24 + 48 + 72 = 144 dots.
QImage renderEscPosJob(const EscPosJob &job)
{
    int width = kPaperDots;
    int height = 0;
    for (const EscPosPiece &piece : job.pieces) {
        switch (piece.kind) {
        case EscPosPiece::Kind::Raster:
            width = qMax(width, piece.raster.width());
            height += piece.raster.height();
            break;
        case EscPosPiece::Kind::Text:
            height += piece.doubled ? 2 * kLineDots : kLineDots;
            break;
        case EscPosPiece::Kind::Feed:
            height += piece.feedLines * kLineDots;
            break;
        }
    }
    // A job without height still gets one row, as an image of height 0 would be null and could not
    // be painted.
    QImage page(width, qMax(height, 1), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    int y = 0;
    for (const EscPosPiece &piece : job.pieces) {
        if (piece.kind == EscPosPiece::Kind::Raster) {
            // A 400-dot raster on 576-dot paper starts at 88 when centred and at 176 when
            // right-aligned.
            const int x = piece.alignment == 1 ? (width - piece.raster.width()) / 2
                : piece.alignment == 2         ? width - piece.raster.width()
                                               : 0;
            painter.drawImage(x, y, piece.raster);
            y += piece.raster.height();
        } else if (piece.kind == EscPosPiece::Kind::Feed) {
            y += piece.feedLines * kLineDots;
        } else {
            const int lineHeight = piece.doubled ? 2 * kLineDots : kLineDots;
            QFont font(QStringLiteral("monospace"));
            font.setStyleHint(QFont::Monospace);
            font.setPixelSize(lineHeight - 4);
            font.setBold(piece.bold);
            painter.setFont(font);
            const Qt::Alignment horizontal = piece.alignment == 1 ? Qt::AlignHCenter
                : piece.alignment == 2                            ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
            painter.drawText(QRect(0, y, width, lineHeight), horizontal | Qt::AlignVCenter, piece.text);
            y += lineHeight;
        }
    }
    painter.end();
    return page;
}

} // namespace standin
