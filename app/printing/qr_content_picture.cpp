/*
 * Paints one QrPaymentContent into a transparent image, choosing by its kind between a bare code,
 * the PromptPay panel and a state panel with icon and message. draw() lays everything out in
 * logical units and leaves the device pixel ratio to the image; only the QR code is sized in
 * device pixels, by code(), and converted back when placed.
 */
#include "printing/qr_content_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Leaves its font and pen set on the painter, so a caller that strokes afterwards must set its own
// pen first. The size is cut to whole pixels and kept at 1 or more: 11.25 becomes 11.
void drawCentredText(QPainter &p, const QRectF &box, const QString &text, const QColor &color, qreal px, bool bold)
{
    QFont font = p.font();
    font.setPixelSize(qMax(1, int(px)));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void drawState(QPainter &p, const QRectF &area, const QrPaymentContent &content, const QrContentPicture::Colors &c)
{
    using Kind = QrPaymentContent::Kind;
    const QColor tint = content.kind == Kind::Error ? c.errorTint
        : content.kind == Kind::Loading             ? c.loadingTint
                                                    : c.neutralTint;
    QPainterPath panel;
    panel.addRoundedRect(area.adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(panel, tint);
    // Icon, gaps and text all scale with this unit, a twelfth of the shorter side but at least 8:
    // a side of 240 gives 20, a side of 60 gives 8 instead of 5.
    const qreal unit = qMax<qreal>(8, qMin(area.width(), area.height()) / 12);
    // The icon ends 0.8 units above the centre, which leaves the middle and lower half for the
    // text.
    const QRectF icon(area.center().x() - unit, area.center().y() - 2.8 * unit, 2 * unit, 2 * unit);
    QPen pen(content.kind == Kind::Error ? c.error : content.kind == Kind::Loading ? c.accent : c.warning);
    pen.setWidthF(unit / 4);
    p.setPen(pen);
    if (content.kind == Kind::Loading) {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this ring starts at the top and runs clockwise for three quarters, ending at nine
        // o'clock.
        p.drawArc(icon, 90 * 16, -270 * 16);
        drawCentredText(p, QRectF(area.left(), icon.bottom() + unit / 2, area.width(), unit * 1.6),
            QrPaymentContent::loadingTitle(), c.ink, unit * 0.9, true);
        drawCentredText(p, QRectF(area.left(), icon.bottom() + unit * 2.1, area.width(), unit * 1.4),
            QrPaymentContent::loadingSubtitle(), c.muted, unit * 0.75, false);
        return;
    }
    p.drawEllipse(icon);
    drawCentredText(p, icon, QStringLiteral("!"), pen.color(), unit * 1.3, true);
    drawCentredText(p, QRectF(area.left() + unit / 2, icon.bottom() + unit / 2, area.width() - unit, area.height() / 2),
        content.message, content.kind == Kind::Error ? c.error : c.muted, unit * 0.8, content.kind == Kind::Error);
}

} // namespace

QImage QrContentPicture::code(const QString &payload, QrCodeImage::ErrorCorrection level, int side)
{
    const QImage modules = QrCodeImage::render(payload, level);
    if (modules.isNull() || side <= 0)
        return QImage();
    // Integer division keeps every module the same whole number of pixels: 29 modules in a side of
    // 250 get 8 pixels each, a picture of 232. The factor never drops below 1, even if the picture
    // then exceeds the side.
    const int scale = qMax(1, side / modules.width());
    return modules.scaled(
        modules.width() * scale, modules.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage QrContentPicture::draw(const QrPaymentContent &content, QSize size, const Colors &c, qreal dpr)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    // An empty size makes a null image, which a QPainter cannot paint on.
    if (size.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    using Kind = QrPaymentContent::Kind;

    auto placeCode = [&](const QRectF &box) {
        const int side = int(qMin(box.width(), box.height()));
        const QImage qr = code(content.payload, content.level, int(side * dpr));
        if (qr.isNull())
            return;
        // Dividing by the ratio gives each QR pixel the size of one device pixel: at ratio 2, a
        // code of 290 pixels covers 145 units. The part of the box that whole modules cannot fill
        // is split evenly around it.
        const QRectF target(box.center().x() - qr.width() / (2 * dpr), box.center().y() - qr.height() / (2 * dpr),
            qr.width() / dpr, qr.height() / dpr);
        p.fillRect(target, Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, qr);
    };

    if (content.kind == Kind::Code) {
        p.fillRect(area, c.paper);
        placeCode(area);
    } else if (content.kind == Kind::PromptPay) {
        p.fillRect(area, c.paper);
        const qreal h = area.height();
        const QRectF banner(0, 0, area.width(), h * 0.11);
        p.fillRect(banner, c.banner);
        drawCentredText(p, banner, QStringLiteral("THAI QR PAYMENT"), c.onBanner, banner.height() * 0.5, true);
        drawCentredText(p, QRectF(0, banner.bottom(), area.width(), h * 0.1), QStringLiteral("PromptPay"), c.banner,
            h * 0.065, true);
        // The panel is cut in fractions of its height. At 250 high the banner takes 27.5, and this
        // box runs from 55 to 205, about 145 of it usable for the code after the trim below.
        const QRectF codeBox(0, h * 0.22, area.width(), h * 0.6);
        // Without a payload the message takes the code's place; the account and amount lines are
        // still drawn.
        if (content.payload.isEmpty())
            drawCentredText(p, codeBox.adjusted(h * 0.05, 0, -h * 0.05, 0), content.message, c.error, h * 0.045, true);
        else
            placeCode(codeBox.adjusted(0, h * 0.01, 0, -h * 0.01));
        drawCentredText(p, QRectF(0, h * 0.82, area.width(), h * 0.09), content.accountLine, c.ink, h * 0.045, false);
        drawCentredText(p, QRectF(0, h * 0.9, area.width(), h * 0.09), content.amountLine, c.ink, h * 0.05, true);
    } else {
        drawState(p, area, content, c);
    }
    return image;
}
