#include "widgets/dialogs/front_qr_code_dialog.h"

#include "core/app_scope.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/front_qr_slip.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/universal_qr_code.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSmallestQrSide = 250; // its code still scanned from a phone at the counter
constexpr int kWideCardWidth = 900; // the card with the amount beside the QR
constexpr int kCodeModules = 33; // a payment code's side in modules
constexpr int kQrModules = kCodeModules + 8; // with its quiet zone
constexpr int kLowWindowQrWidth = 8 * kQrModules + 16; // eight pixels to a module, and a little room

// The code is drawn in the QR picture's middle band (58 % of its height), in whole pixels per
// module: a picture this high keeps the code a phone reads from the counter.
int tallQrHeight()
{
    constexpr int perModule = (kSmallestQrSide + kCodeModules - 1) / kCodeModules;
    return perModule * kQrModules * 100 / 58 + 1;
}
constexpr const char *kQrAndAmount = "frontQrAndAmount";

QLabel *plainLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

} // namespace

FrontQRCodeDialog::FrontQRCodeDialog(double amount, core::AppScope &scope, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_amount(amount)
    , m_line(&scope.get<LineNotificationProvider>())
{
    setObjectName(QStringLiteral("frontQrDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    SettingsProvider &settings = scope.get<SettingsProvider>();
    BeamQRProvider &beam = scope.get<BeamQRProvider>();
    m_slip = new FrontQrSlip(amount, &settings, &beam, this);

    const QWidget *window = parent ? parent->window() : nullptr;
    const QSize screen = window ? window->size() : QSize(1280, 800);
    if (window)
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), screen));
    else
        resize(screen);

    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("frontQrCard"));
    m_card->setFixedWidth(std::min(600, int(screen.width() * 0.6)));
    m_card->setMaximumHeight(int(screen.height() * 0.85));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    m_card->setGraphicsEffect(shadow);
    outer->addWidget(m_card);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto *header = new QWidget(m_card);
    header->setObjectName(QStringLiteral("frontQrHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 24, 24, 24);
    m_title = plainLabel(FrontQrSlip::paymentTitle(settings.qrCodeMode()), QStringLiteral("frontQrTitle"), header);
    m_title->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_title);
    auto *subtitle = plainLabel(QStringLiteral("สแกน QR Code เพื่อชำระเงิน"), QStringLiteral("frontQrSubtitle"), header);
    subtitle->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(subtitle);
    cardLayout->addWidget(header);

    auto *scroll = new QScrollArea(m_card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the card's width; only a window too low for it scrolls, up and down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(32, 32, 32, 32);
    bodyLayout->setSpacing(0);

    auto *qrBox = new QFrame(body);
    qrBox->setObjectName(QStringLiteral("frontQrBox"));
    auto *qrLayout = new QVBoxLayout(qrBox);
    qrLayout->setContentsMargins(16, 16, 16, 16);
    const int side = FrontQrSlip::qrSide(screen.width());
    m_qr = UniversalQRCode::forSettings(amount, settings, &beam, qrBox);
    m_qr->setObjectName(QStringLiteral("frontQrCode"));
    m_qr->setFixedSize(side, tallQrHeight());
    qrLayout->addWidget(m_qr, 0, Qt::AlignCenter);
    // The QR over the amount; on a low window the amount goes beside it (see fitQrToHeight).
    auto *pair = new QBoxLayout(QBoxLayout::TopToBottom);
    pair->setObjectName(QString::fromLatin1(kQrAndAmount));
    pair->setSpacing(24);
    pair->addWidget(qrBox);
    bodyLayout->addLayout(pair);

    auto *amountBox = new QFrame(body);
    amountBox->setObjectName(QStringLiteral("frontQrAmountBox"));
    auto *amountLayout = new QVBoxLayout(amountBox);
    amountLayout->setContentsMargins(16, 16, 16, 16);
    auto *caption = plainLabel(QStringLiteral("ยอดชำระ"), QStringLiteral("frontQrAmountCaption"), amountBox);
    caption->setAlignment(Qt::AlignCenter);
    amountLayout->addWidget(caption);
    m_amountLabel = plainLabel(FrontQrSlip::amountText(amount), QStringLiteral("frontQrAmount"), amountBox);
    m_amountLabel->setAlignment(Qt::AlignCenter);
    amountLayout->addWidget(m_amountLabel);
    // The amount's column: on a low window the close button joins it there, beside the QR.
    auto *aside = new QVBoxLayout;
    aside->setObjectName(QStringLiteral("frontQrAside"));
    aside->setSpacing(AppTheme::kGapLarge);
    aside->addWidget(amountBox, 1);
    pair->addLayout(aside, 1);

    m_lineWait = new QWidget(body);
    m_lineWait->setObjectName(QStringLiteral("frontQrLineWaitRow"));
    auto *lineLayout = new QHBoxLayout(m_lineWait);
    lineLayout->setContentsMargins(0, 16, 0, 0);
    lineLayout->addStretch();
    lineLayout->addWidget(new BusyIndicator(QColor(AppTheme::kTextSecondary), 16, m_lineWait));
    lineLayout->addWidget(
        plainLabel(QStringLiteral("รอการแจ้งเตือนจาก LINE..."), QStringLiteral("frontQrLineWait"), m_lineWait));
    lineLayout->addStretch();
    bodyLayout->addWidget(m_lineWait);
    bodyLayout->addStretch();
    cardLayout->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout();
    footer->setObjectName(QStringLiteral("frontQrFooter"));
    footer->setContentsMargins(32, 0, 32, 24);
    m_close = new QPushButton(QIcon(CustomIcons::materialIcon(QStringLiteral("close"), 20, QColor(AppTheme::kPrimary))),
        QStringLiteral("ปิด"), m_card);
    m_close->setObjectName(QStringLiteral("frontQrClose"));
    AppTheme::setVariant(m_close, QStringLiteral("secondary"));
    m_close->setMinimumHeight(AppTheme::kControlHeight);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_close);
    cardLayout->addLayout(footer);

    refreshLineWait();
    if (m_line)
        connect(m_line, &core::ChangeNotifier::changed, this, &FrontQRCodeDialog::refreshLineWait);
}

FrontQRCodeDialog::~FrontQRCodeDialog() = default;

FrontQRCodeDialog *FrontQRCodeDialog::open(QWidget *over, core::AppScope &scope, double amount)
{
    auto *dialog = new FrontQRCodeDialog(amount, scope, over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

void FrontQRCodeDialog::refreshLineWait()
{
    m_lineWait->setVisible(FrontQrSlip::lineWaitShown(m_line));
}

void FrontQRCodeDialog::mousePressEvent(QMouseEvent *event)
{
    // The ground around the card is the outside a customer taps to dismiss.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void FrontQRCodeDialog::fitQrToHeight()
{
    auto *scroll = m_card->findChild<QScrollArea *>();
    if (!scroll || !scroll->widget())
        return;
    QWidget *body = scroll->widget();
    const auto settleLayouts = [this, body] {
        layout()->activate();
        m_card->layout()->activate();
        body->layout()->activate();
    };
    // The room the card leaves its body (header and footer taken off its highest), and what the
    // body needs of it.
    const auto room = [this, scroll] {
        return m_card->maximumHeight() - (m_card->sizeHint().height() - scroll->sizeHint().height());
    };
    const auto overflow = [body, &room] { return body->sizeHint().height() - room(); };
    const int tallEnough = tallQrHeight();
    auto *pair = m_card->findChild<QBoxLayout *>(QString::fromLatin1(kQrAndAmount));
    if (overflow() > 0 && pair && parentWidget()) {
        // A low window (768 px) cannot hold the code at that size with the amount under it: the
        // amount goes beside the QR, on a wider card as high as the window allows, and the QR
        // takes the card's height (never less than it is wide).
        pair->setDirection(QBoxLayout::LeftToRight);
        compactForLowWindow(body);
        m_card->setFixedWidth(std::min(kWideCardWidth, int(parentWidget()->window()->width() * 0.8)));
        m_card->setMaximumHeight(height() - 2 * AppTheme::kGap);
        settleLayouts();
        const int fill = m_qr->maximumHeight() - overflow();
        m_qr->setFixedHeight(std::max(m_qr->width(), std::min(fill, tallEnough)));
    }
    settleLayouts();
    // The body's whole height when the card has room for it, so its scroll bar shows only when
    // something really lies below.
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), room()));
    settleLayouts();
}

void FrontQRCodeDialog::compactForLowWindow(QWidget *body)
{
    // Every pixel of height goes to the code: narrower margins, and the close button under the
    // amount instead of in a footer of its own.
    m_card->findChild<QWidget *>(QStringLiteral("frontQrHeader"))
        ->layout()
        ->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapMedium, AppTheme::kGapXLarge, AppTheme::kGapMedium);
    body->layout()->setContentsMargins(
        AppTheme::kGapXLarge, AppTheme::kGapLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    m_card->findChild<QFrame *>(QStringLiteral("frontQrBox"))
        ->layout()
        ->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
    if (auto *footer = m_card->findChild<QHBoxLayout *>(QStringLiteral("frontQrFooter")))
        footer->setContentsMargins(0, 0, 0, 0);
    if (auto *aside = m_card->findChild<QVBoxLayout *>(QStringLiteral("frontQrAside")))
        aside->addWidget(m_close);
    // A whole module more per pixel needs the width too.
    m_qr->setFixedWidth(kLowWindowQrWidth);
}

void FrontQRCodeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    fitQrToHeight();
    core::afterFrame(this, [this] { m_slip->start(); });
}

void FrontQRCodeDialog::done(int result)
{
    m_slip->end();
    QDialog::done(result);
}
