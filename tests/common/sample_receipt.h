#pragma once
// A sample sale's receipt for the printing tests and benchmarks: a café shop with a logo, Thai
// item names, a weighed line, a unit, a note and serial numbers, a discount, VAT, two payments,
// change and points.
#include "models/shared/receipt_content.h"

#include <QImage>
#include <QPainter>

namespace samplereceipt {

inline ReceiptItem item(int index)
{
    ReceiptItem line;
    static const QString names[] = { QStringLiteral("กาแฟเย็น"), QStringLiteral("ชาไทย"), QStringLiteral("ขนมปังปิ้งเนยนม"),
        QStringLiteral("Croissant"), QStringLiteral("น้ำส้มคั้นสด"), QStringLiteral("เค้กช็อกโกแลตหน้านิ่ม") };
    line.name = names[index % 6] + QStringLiteral(" #") + QString::number(index + 1);
    line.quantity = 1 + index % 3;
    line.price = 35 + 5 * (index % 7);
    if (index % 5 == 4) {
        line.isWeight = true;
        line.quantity = 0.35;
        line.price = 30;
    }
    if (index % 4 == 1)
        line.unit = QStringLiteral("แก้ว");
    if (index % 6 == 2)
        line.orderNote = QStringLiteral("หวานน้อย ไม่ใส่น้ำแข็ง");
    if (index % 9 == 8)
        line.serialNumbers = QStringList { QStringLiteral("SN-001"), QStringLiteral("SN-002") };
    line.total = line.price * line.quantity;
    return line;
}

inline ReceiptContent receipt(int lines)
{
    ReceiptContent content;
    content.dateText = QStringLiteral("01/06/2024 14:35");
    content.billNumber = QStringLiteral("INV-20240601-0042");
    content.shopName = QStringLiteral("ร้านกาแฟตัวอย่าง");
    content.shopAddress = QStringLiteral("99 ถนนสุขุมวิท แขวงคลองเตย กรุงเทพฯ 10110");
    content.shopPhone = QStringLiteral("02-123-4567");
    content.logoUrl = QStringLiteral("http://127.0.0.1/logo.png");
    content.cashierName = QStringLiteral("สมหญิง");
    content.customerName = QStringLiteral("คุณลูกค้า");
    content.customerPoints = 120;
    double subtotal = 0;
    for (int i = 0; i < lines; ++i) {
        content.items.append(item(i));
        subtotal += content.items.constLast().total;
    }
    content.subtotal = subtotal;
    content.discounts = QList<ReceiptDiscountLine> { { QStringLiteral("ส่วนลดสมาชิก 5%"), subtotal * 0.05 } };
    const double net = subtotal * 0.95;
    content.vatAmount = net * 7 / 107;
    content.total = net;
    content.payments = QList<ReceiptPaymentLine> { { QStringLiteral("เงินสด"), 1000 } };
    content.changeAmount = 1000 - net > 0 ? 1000 - net : 0;
    content.pointsEarned = 12;
    return content;
}

// A shop logo: a dark disc with a light ring on a white ground, wider than tall.
inline QImage logo()
{
    QImage image(480, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(240, 120), 110, 110);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(240, 120), 60, 60);
    painter.end();
    return image;
}

} // namespace samplereceipt
