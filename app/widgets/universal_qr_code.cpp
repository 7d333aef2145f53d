/*
 * Decides what a payment QR area should show and paints it. refresh() gathers the mode, id, amount
 * and providers into inputs, lets QrPaymentContent::decide() choose the content, and requests a
 * repaint. paintEvent() only draws the stored content, so a change in the inputs shows after the
 * next refresh().
 */
#include "widgets/universal_qr_code.h"

#include "printing/qr_content_picture.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/shop_qr_payment.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"

#include <QPainter>

UniversalQRCode::UniversalQRCode(QString mode, std::optional<QString> promptPayId, double amount,
    SettingsProvider *settings, BeamQRProvider *beam, QWidget *parent)
    : QWidget(parent)
    , m_mode(std::move(mode))
    , m_promptPayId(std::move(promptPayId))
    , m_amount(amount)
    , m_settings(settings)
    , m_beam(beam)
{
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The mode is compared without regard to case and is fixed for the widget's life, so the
    // connection is decided once, here.
    if (m_beam && m_mode.toLower() == u"beam")
        connect(m_beam, &BeamQRProvider::changed, this, &UniversalQRCode::refresh);
    refresh();
}

UniversalQRCode *UniversalQRCode::forSettings(
    double amount, SettingsProvider &settings, BeamQRProvider *beam, QWidget *parent)
{
    // Mode and id are taken once; a later change of either in the settings needs a new widget, as
    // refresh() reuses the stored ones.
    return new UniversalQRCode(settings.qrCodeMode(), settings.promptPayId(), amount, &settings, beam, parent);
}

void UniversalQRCode::refresh()
{
    m_content = QrPaymentContent::decide(shopqr::inputs(m_mode, m_promptPayId, m_amount, m_settings, m_beam));
    update();
}

void UniversalQRCode::paintEvent(QPaintEvent *)
{
    QrContentPicture::Colors colors;
    colors.ink = QColor::fromRgba(AppTheme::kText);
    colors.paper = QColor::fromRgba(AppTheme::kSurface);
    colors.banner = QColor::fromRgba(AppTheme::kPrimaryDarker);
    colors.onBanner = QColor::fromRgba(AppTheme::kOnPrimary);
    colors.accent = QColor::fromRgba(AppTheme::kPrimary);
    colors.muted = QColor::fromRgba(AppTheme::kTextSecondary);
    colors.error = QColor::fromRgba(AppTheme::kErrorText);
    colors.errorTint = QColor::fromRgba(AppTheme::kErrorTint);
    colors.warning = QColor::fromRgba(AppTheme::kWarning);
    colors.neutralTint = QColor::fromRgba(AppTheme::kSurfaceSunken);
    colors.loadingTint = QColor::fromRgba(AppTheme::kSurfaceMuted);
    QPainter painter(this);
    // The picture is drawn anew for the current size and pixel ratio on each paint, so a resize
    // needs no refresh().
    painter.drawImage(QPoint(0, 0), QrContentPicture::draw(m_content, size(), colors, devicePixelRatioF()));
}
