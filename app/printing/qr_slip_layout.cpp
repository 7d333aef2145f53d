/*
 * Stacks the slip's texts, rules and framed boxes into an inner column, then sets that column into
 * the full-width slip with an equal margin on all sides. Order matters: a child column must be
 * filled before it is framed or placed, because the parent copies it and takes its height at that
 * moment.
 */
#include "printing/qr_slip_layout.h"

#include "core/clock.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

namespace {
constexpr double kSlipMargin = 16;
const QColor kGrey(0x9e, 0x9e, 0x9e);
const QColor kTint(0xf0, 0xf0, 0xf0);
const QColor kTintBorder(0xbd, 0xbd, 0xbd);
} // namespace

QrSlipLayout::QrSlipLayout(double amount, QString shopName, QString paymentType, QImage qrCode)
    : m_amount(amount)
    , m_shopName(std::move(shopName))
    , m_paymentType(std::move(paymentType))
    , m_qrCode(std::move(qrCode))
{
}

QString QrSlipLayout::amountText(double amount)
{
    return QStringLiteral("฿ ") + numfmt::formatGrouped(amount, 2);
}

print::Column QrSlipLayout::build() const
{
    print::Column slip(kWidth);
    print::Column column(kWidth - 2 * kSlipMargin);
    auto style = [](double size, bool bold) {
        print::TextStyle s;
        s.size = size;
        s.weight = bold ? QFont::Bold : QFont::Normal;
        return s;
    };

    column.text(m_shopName, style(20, true), Qt::AlignHCenter);
    column.gap(8);
    column.rule(1);
    column.gap(8);
    column.text(QStringLiteral("สแกน QR Code เพื่อชำระเงิน"), style(16, true), Qt::AlignHCenter);
    column.gap(12);

    const print::TextStyle typeStyle = style(14, true);
    // The extra dot absorbs rounding; a column a fraction too narrow would wrap the title onto a
    // second line.
    print::Column type(print::Column::naturalWidth(m_paymentType, typeStyle) + 1);
    type.text(m_paymentType, typeStyle, Qt::AlignHCenter);
    column.framed(type, 6, 1, 6, kTintBorder, kTint);
    column.gap(12);

    // A missing code leaves a gap of the same height, so the frame and all below it stay put.
    // Padding 12 and border 2 add 28 to each dimension: a 250-dot code gives a 278-dot box.
    print::Column qr(kQrSize);
    if (!m_qrCode.isNull())
        qr.image(m_qrCode.scaled(kQrSize, kQrSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        qr.gap(kQrSize);
    column.framed(qr, 12, 2, 12, Qt::black, Qt::white);
    column.gap(16);

    column.text(QStringLiteral("ยอดชำระ"), style(14, false), Qt::AlignHCenter);
    column.gap(4);
    column.text(amountText(m_amount), style(28, true), Qt::AlignHCenter);
    column.gap(16);
    print::TextStyle time = style(12, false);
    time.color = kGrey;
    // The clock is read here, so each build() prints its own time.
    column.text(datetime::formatDateTime(core::Clock::now()), time, Qt::AlignHCenter);
    column.gap(12);
    column.rule(1);
    column.gap(8);
    print::TextStyle note = time;
    note.italic = true;
    column.text(QStringLiteral("กรุณาชำระภายใน 15 นาที"), note, Qt::AlignHCenter);

    slip.gap(kSlipMargin);
    // The row copies the column, so the pointer to this local need not outlive the call.
    slip.row({ { &column, kSlipMargin } });
    slip.gap(kSlipMargin);
    return slip;
}
