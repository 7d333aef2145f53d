/*
 * Shows the customer what CustomerDisplayState holds, as one page out of two nested stacks: the
 * outer one has the loading page, the idle picture and a framed page, and the inner one, under the
 * frame's title bar, has the empty, cart, QR, waiting and error pages. Each changed signal runs
 * rebuild(), which picks the page by mode and fills it from the state. The cart page is updated by
 * difference from the lines and totals last shown, while the QR page is cleared and built again on
 * each fill. Scroll requests pass through a timer before the list moves.
 */
#include "screens/selling/customer_display_screen.h"

#include "icons/custom_icons.h"
#include "models/settings/promptpay_config.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/settings_picture_view.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/changed_span.h"
#include "utils/image_url_helper.h"
#include "utils/number_format.h"
#include "utils/qr_code_image.h"
#include "widgets/busy_indicator.h"
#include "widgets/list_page_kit.h"
#include "widgets/universal_qr_code.h"

#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A plain or rounded area in one of the theme's colours, with an optional border.
class Fill final : public QWidget
{
public:
    Fill(QRgb fill, QWidget *parent, int radius = 0, std::optional<QRgb> border = std::nullopt)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
        , m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border ? QPen(QColor(*m_border), 1) : Qt::NoPen);
        // QColor made from a QRgb drops the alpha part, so the fill is opaque whatever alpha the
        // theme value carries.
        painter.setBrush(QColor(m_fill));
        // A one-pixel border is centred on its path, so the half-pixel inset keeps the whole
        // stroke inside the widget: 100 by 50 gives a path of 99 by 49.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QRgb m_fill;
    int m_radius;
    std::optional<QRgb> m_border;
};

// The square that stands for a line's missing picture: a blue gradient with the name's initial.
class Placeholder final : public QWidget
{
public:
    Placeholder(QString letter, QWidget *parent)
        : QWidget(parent)
        , m_letter(std::move(letter))
    {
        // The same fixed size as the picture holder in lineCard(), so switching between picture
        // and placeholder moves nothing in the card.
        setFixedSize(AppTheme::kDisplayPicturePx, AppTheme::kDisplayPicturePx);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(AppTheme::kPrimaryLight));
        gradient.setColorAt(1, QColor(AppTheme::kPrimaryDark));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppTheme::kControlRadius, AppTheme::kControlRadius);
        painter.fillPath(path, gradient);
        QFont font = painter.font();
        // The letter's size follows the square, half its side, so both change together when the
        // theme's picture size does.
        font.setPixelSize(AppTheme::kDisplayPicturePx / 2);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(AppTheme::kOnPrimary));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// A QR code's modules scaled, without smoothing, into the largest square that fits.
class QrImageView final : public QWidget
{
public:
    QrImageView(QImage code, QWidget *parent)
        : QWidget(parent)
        , m_code(std::move(code))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The background covers the whole widget before the null test, so a missing code leaves a
        // blank area, and a code in a non-square widget has its spare strips in the quiet zone's
        // colour.
        painter.fillRect(rect(), QColor(AppTheme::kQrQuietZone));
        if (m_code.isNull())
            return;
        const int side = std::min(width(), height());
        // The smaller side decides and the rest is split evenly: in 400 by 300 the code is 300
        // wide and starts at x = 50, y = 0. With no smooth-transform hint set, the modules keep
        // hard edges when scaled up.
        painter.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), m_code);
    }

private:
    QImage m_code;
};

// The right-hand panel of both QR pages: the QR box, sized from the panel's height, and the
// amount under it.
class QrPanel final : public QWidget
{
public:
    QrPanel(QWidget *code, const QString &amountText, QRgb amountColor, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("displayQrPanel"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(
            AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
        layout->addStretch();
        m_box = new Fill(AppTheme::kSurface, this, AppTheme::kCardRadius, AppTheme::kDivider);
        m_box->setObjectName(QStringLiteral("displayQrBox"));
        auto *boxLayout = new QVBoxLayout(m_box);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        // The panel takes the code widget over from whatever parent it was made with; from here it
        // lives and dies with the box.
        code->setParent(m_box);
        boxLayout->addWidget(code);
        layout->addWidget(m_box, 0, Qt::AlignHCenter);
        m_amount = new QLabel(amountText, this);
        m_amount->setObjectName(QStringLiteral("displayQrAmount"));
        m_amount->setTextFormat(Qt::PlainText);
        m_amount->setAlignment(Qt::AlignCenter);
        QFont font = m_amount->font();
        font.setPixelSize(AppTheme::kDisplayAmountPx);
        font.setBold(true);
        m_amount->setFont(font);
        AppTheme::setTextColor(m_amount, QColor(amountColor));
        layout->addWidget(m_amount);
        layout->addStretch();
        // A starting size at the lower limit, held until the first resize event gives a height to
        // work from.
        m_box->setFixedSize(AppTheme::kDisplayQrMin, AppTheme::kDisplayQrMin);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // What is left for the box once the top and bottom margins and the amount's own height are
        // taken off. It depends on the panel's height and not on the box, so the relayout caused
        // by resizing the box leads to the same side again.
        const int available = height() - 2 * AppTheme::kGapXLarge - m_amount->sizeHint().height();
        const int side = CustomerDisplayScreen::qrBoxSide(available);
        m_box->setFixedSize(side, side);
    }

private:
    Fill *m_box = nullptr;
    QLabel *m_amount = nullptr;
};

QLabel *textLabel(const QString &text, int px, bool bold, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Product and discount names come from the cart data. Left to guess, QLabel would treat a name
    // holding tags as rich text instead of showing it as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(bold);
    label->setFont(font);
    AppTheme::setTextColor(label, QColor(color));
    return label;
}

QLabel *iconLabel(const QString &name, int px, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, px, QColor(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new Fill(AppTheme::kDivider, parent);
    line->setFixedHeight(1);
    return line;
}

double number(const QJsonObject &object, const QString &key)
{
    // A missing key and a value that is not a JSON number both give 0; a number sent as a string,
    // such as "12", counts as not a number.
    return object.value(key).toDouble(0);
}

// A real number as its plain text: a quantity of 2 sent as a real shows as 2.0.
QString plainNumber(double value)
{
    return numfmt::formatShortest(value);
}

QString money(double value)
{
    return numfmt::formatGrouped(value, 2);
}

QWidget *lineCard(const QJsonObject &line, QWidget *parent)
{
    auto *card = new Fill(AppTheme::kSurfaceMuted, parent, AppTheme::kCardRadius, AppTheme::kDivider);
    card->setObjectName(QStringLiteral("displayLine"));
    // The Maximum policy stops a card from growing past its size hint, so with few lines the spare
    // height goes to the stretch at the end of the list and not into the cards.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapLarge);
    const QJsonObject product = line.value(QStringLiteral("product")).toObject();
    const QJsonValue nameValue = product.value(QStringLiteral("name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("สินค้า");
    const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    auto *picture = new QWidget(card);
    picture->setFixedSize(AppTheme::kDisplayPicturePx, AppTheme::kDisplayPicturePx);
    auto *pictureStack = new QStackedLayout(picture);
    auto *placeholder = new Placeholder(letter, picture);
    placeholder->setObjectName(QStringLiteral("displayLinePlaceholder"));
    pictureStack->addWidget(placeholder);
    const QString imageUrl = product.value(QStringLiteral("imageUrl")).toString();
    if (!imageUrl.isEmpty()) {
        auto *view = new SettingsPictureView(picture);
        view->setFrame(QSize(AppTheme::kDisplayPicturePx, AppTheme::kDisplayPicturePx));
        pictureStack->addWidget(view);
        // The first widget added to a stacked layout is its current one, so without an address the
        // placeholder shows by itself. With one, the picture view has to be brought forward here.
        pictureStack->setCurrentWidget(view);
        // Connected before the address is set, so a failure reported during that call is not
        // missed. The holder is the context object and the parent of both captured widgets, so the
        // connection ends with them.
        QObject::connect(view, &SettingsPictureView::stateChanged, picture,
            [pictureStack, placeholder](SettingsPictureView::State state) {
                if (state == SettingsPictureView::State::Failed)
                    pictureStack->setCurrentWidget(placeholder);
            });
        view->showAddress(ImageUrlHelper::getFullImageUrl(imageUrl));
    }
    row->addWidget(picture);

    auto *texts = new QVBoxLayout;
    QLabel *nameLabel = textLabel(name, AppTheme::kSubtitlePx, true, AppTheme::kText, card);
    nameLabel->setObjectName(QStringLiteral("displayLineName"));
    nameLabel->setWordWrap(true);
    // Room for two lines of text plus 2 pixels: at a line spacing of 20 the limit is 42. A longer
    // name is cut there, so one line cannot push the others off the screen.
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(nameLabel);
    const QString sku = product.value(QStringLiteral("sku")).toString();
    if (!sku.isEmpty())
        texts->addWidget(
            textLabel(QStringLiteral("SKU: ") + sku, AppTheme::kSmallPx, false, AppTheme::kTextSecondary, card));
    QLabel *price = textLabel(money(number(line, QStringLiteral("price"))) + QStringLiteral(" ฿ × ")
            + plainNumber(number(line, QStringLiteral("quantity"))),
        AppTheme::kBodyPx, false, AppTheme::kTextSecondary, card);
    price->setObjectName(QStringLiteral("displayLinePrice"));
    texts->addWidget(price);
    texts->addStretch();
    row->addLayout(texts, 1);

    auto *totals = new QVBoxLayout;
    // The total is shown as the cart sent it and not worked out from price times quantity, so this
    // screen cannot disagree with the cart over rounding.
    QLabel *total = textLabel(money(number(line, QStringLiteral("total"))), AppTheme::kDisplayLineTotalPx, true,
        AppTheme::kSuccessText, card);
    total->setObjectName(QStringLiteral("displayLineTotal"));
    total->setAlignment(Qt::AlignRight);
    totals->addWidget(total);
    QLabel *baht = textLabel(QStringLiteral("บาท"), AppTheme::kSmallPx, false, AppTheme::kTextSecondary, card);
    baht->setAlignment(Qt::AlignRight);
    totals->addWidget(baht);
    totals->addStretch();
    row->addLayout(totals);
    return card;
}

QWidget *summaryRow(const QString &label, double amount, QRgb amountColor, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textLabel(label, AppTheme::kSubtitlePx, false, AppTheme::kText, row));
    layout->addStretch();
    // The sign is dropped, so an amount of -20 reads the same as 20; the label and the colour have
    // to tell the customer which way it counts. The amount's label is named after the row, as in
    // "displayTaxAmount" for "displayTax".
    QLabel *value = textLabel(money(std::abs(amount)), AppTheme::kSubtitlePx, true, amountColor, row);
    value->setObjectName(name + QStringLiteral("Amount"));
    layout->addWidget(value);
    return row;
}

// The left-hand panel of the QR pages: "ชำระเงิน" and the lines under it.
QWidget *payPanel(const QList<std::pair<QString, QRgb>> &lines, QWidget *parent)
{
    auto *panel = new Fill(AppTheme::kBackground, parent);
    auto *layout = new QVBoxLayout(panel);
    // This stretch and the one after the last line share the spare height, which keeps the text
    // centred however many lines are passed in.
    layout->addStretch();
    QLabel *title = textLabel(QStringLiteral("ชำระเงิน"), AppTheme::kDisplayAmountPx, true, AppTheme::kText, panel);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    for (const auto &[text, color] : lines) {
        QLabel *label = textLabel(text, AppTheme::kHeadlinePx, false, color, panel);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return panel;
}

} // namespace

int CustomerDisplayScreen::qrBoxSide(int availableHeight)
{
    // The box takes 70 percent of the free height, rounded and then held between the two theme
    // limits: 500 gives 350 where the limits allow it. A height too small, or even negative before
    // the panel has its real size, gives the minimum.
    return std::clamp(int(std::lround(availableHeight * 0.7)), AppTheme::kDisplayQrMin, AppTheme::kDisplayQrMax);
}

// Builds every page once and leaves the filling to rebuild(). The state is kept by reference and
// must outlive this widget; the beam provider is only stored here, to be passed on when a
// PromptPay code is made.
CustomerDisplayScreen::CustomerDisplayScreen(CustomerDisplayState &state, BeamQRProvider *beam, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_beam(beam)
{
    setObjectName(QStringLiteral("customerDisplayScreen"));
    m_pages = new QStackedLayout(this);

    m_loading = new Fill(AppTheme::kBackground, this);
    m_loading->setObjectName(QStringLiteral("displayLoading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 48, m_loading), 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);

    m_idle = new Fill(AppTheme::kPictureBackdrop, this);
    m_idle->setObjectName(QStringLiteral("displayIdle"));
    auto *idleLayout = new QVBoxLayout(m_idle);
    idleLayout->setContentsMargins(0, 0, 0, 0);
    m_idlePicture = new SettingsPictureView(m_idle);
    m_idlePicture->setObjectName(QStringLiteral("displayIdlePicture"));
    m_idlePicture->setFallback(QStringLiteral("broken_image"), QStringLiteral("ไม่สามารถโหลดรูปภาพได้"));
    idleLayout->addWidget(m_idlePicture, 1);
    QLabel *idleLoading
        = textLabel(QStringLiteral("กำลังโหลดรูปภาพ..."), AppTheme::kSubtitlePx, false, AppTheme::kOnPrimary, m_idle);
    idleLoading->setObjectName(QStringLiteral("displayIdleLoading"));
    idleLoading->setAlignment(Qt::AlignCenter);
    // Hidden until the picture view reports Loading, then hidden again on any other state, so the
    // text never stays beside a finished or failed picture.
    idleLoading->hide();
    idleLayout->addWidget(idleLoading);
    connect(m_idlePicture, &SettingsPictureView::stateChanged, idleLoading,
        [idleLoading](SettingsPictureView::State state) {
            idleLoading->setVisible(state == SettingsPictureView::State::Loading);
        });
    m_pages->addWidget(m_idle);

    m_framed = new Fill(AppTheme::kBackground, this);
    auto *framedLayout = new QVBoxLayout(m_framed);
    framedLayout->setContentsMargins(0, 0, 0, 0);
    framedLayout->setSpacing(0);
    auto *bar = new Fill(AppTheme::kPrimary, m_framed);
    bar->setObjectName(QStringLiteral("displayTitleBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge);
    barLayout->addStretch();
    barLayout->addWidget(iconLabel(QStringLiteral("store"), AppTheme::kDisplayAmountPx, AppTheme::kOnPrimary, bar));
    auto *barTexts = new QVBoxLayout;
    m_shopName = textLabel(QString(), AppTheme::kHeadlinePx + 8, true, AppTheme::kOnPrimary, bar);
    m_shopName->setObjectName(QStringLiteral("displayShopName"));
    barTexts->addWidget(m_shopName);
    barTexts->addWidget(
        textLabel(QStringLiteral("Customer Display"), AppTheme::kSmallPx, false, AppTheme::kPrimaryTintBorder, bar));
    barLayout->addLayout(barTexts);
    barLayout->addStretch();
    framedLayout->addWidget(bar);
    auto *contentHolder = new QWidget(m_framed);
    // The inner stack sits under the title bar, so switching the content pages leaves the bar and
    // the shop name in place.
    m_content = new QStackedLayout(contentHolder);
    framedLayout->addWidget(contentHolder, 1);
    m_pages->addWidget(m_framed);

    m_empty = new QWidget(contentHolder);
    m_empty->setObjectName(QStringLiteral("displayEmpty"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(
        iconLabel(QStringLiteral("shopping_cart"), AppTheme::kDisplayIconPx, AppTheme::kTextHint, m_empty));
    QLabel *emptyText
        = textLabel(QStringLiteral("ยังไม่มีสินค้าในตะกร้า"), AppTheme::kHeadlinePx, false, AppTheme::kTextHint, m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    m_content->addWidget(m_empty);

    m_cart = new QWidget(contentHolder);
    m_cart->setObjectName(QStringLiteral("displayCart"));
    auto *cartLayout = new QHBoxLayout(m_cart);
    cartLayout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge);
    cartLayout->setSpacing(AppTheme::kGapLarge);
    auto *linesPanel = new Fill(AppTheme::kSurface, m_cart, AppTheme::kCardRadius);
    auto *linesLayout = new QVBoxLayout(linesPanel);
    m_linesHeading = textLabel(QString(), AppTheme::kTitlePx, true, AppTheme::kText, linesPanel);
    m_linesHeading->setObjectName(QStringLiteral("displayLinesHeading"));
    linesLayout->addWidget(m_linesHeading);
    linesLayout->addWidget(divider(linesPanel));
    m_lines = new QScrollArea(linesPanel);
    m_lines->setObjectName(QStringLiteral("displayLines"));
    m_lines->setWidgetResizable(true);
    m_lines->setFrameShape(QFrame::NoFrame);
    auto *linesBody = new QWidget;
    auto *linesBodyLayout = new QVBoxLayout(linesBody);
    linesBodyLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the layout. It keeps a short list at the top, and since
    // the cards all come before it, a card's layout index equals its line index, which _fillCart()
    // relies on.
    linesBodyLayout->addStretch();
    // The body was made without a parent because the scroll area takes ownership of it here.
    m_lines->setWidget(linesBody);
    linesLayout->addWidget(m_lines, 1);
    cartLayout->addWidget(linesPanel, 65);
    auto *summaryPanel = new Fill(AppTheme::kSurfaceSunken, m_cart, AppTheme::kCardRadius);
    summaryPanel->setObjectName(QStringLiteral("displaySummary"));
    m_summary = new QVBoxLayout(summaryPanel);
    cartLayout->addWidget(summaryPanel, 35);
    m_content->addWidget(m_cart);

    m_qrPage = new QWidget(contentHolder);
    // The page keeps this one layout for good. _fillPromptPay() and _fillGateway() clear and
    // refill it, and each gives the page its own object name.
    new QHBoxLayout(m_qrPage);
    m_qrPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_qrPage);

    m_waiting = new Fill(AppTheme::kSurface, contentHolder);
    m_waiting->setObjectName(QStringLiteral("displayBeamWaiting"));
    auto *waitingLayout = new QVBoxLayout(m_waiting);
    waitingLayout->addStretch();
    waitingLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 48, m_waiting), 0, Qt::AlignCenter);
    QLabel *waitingText = textLabel(
        QStringLiteral("กำลังสร้าง Beam QR Code..."), AppTheme::kTitlePx, false, AppTheme::kTextSecondary, m_waiting);
    waitingText->setAlignment(Qt::AlignCenter);
    waitingLayout->addWidget(waitingText);
    waitingLayout->addStretch();
    m_content->addWidget(m_waiting);

    m_error = new QWidget(contentHolder);
    m_error->setObjectName(QStringLiteral("displayError"));
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    errorLayout->addWidget(iconLabel(QStringLiteral("error"), AppTheme::kDisplayIconPx, AppTheme::kDanger, m_error));
    m_errorText = textLabel(QString(), AppTheme::kTitlePx, false, AppTheme::kErrorText, m_error);
    m_errorText->setObjectName(QStringLiteral("displayErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addStretch();
    m_content->addWidget(m_error);

    // Starting a running single-shot timer begins its wait anew, so a burst of scroll requests
    // ends in one scroll, kScrollPauseMs after the last of them.
    m_scrollPause.setSingleShot(true);
    m_scrollPause.setInterval(kScrollPauseMs);
    connect(&m_scrollPause, &QTimer::timeout, this, &CustomerDisplayScreen::_scrollToBottom);
    connect(&m_state, &CustomerDisplayState::changed, this, &CustomerDisplayScreen::rebuild);
    connect(&m_state, &CustomerDisplayState::scrollToEndRequested, this, [this] {
        // A request that arrives while another page is shown is dropped, not kept for when the
        // cart returns.
        if (m_content->currentWidget() == m_cart)
            m_scrollPause.start();
    });
    // The first fill comes last because it needs the pages, stacks and labels made above. It also
    // picks up a state that was set before this screen existed and will send no signal for it.
    rebuild();
}

CustomerDisplayScreen::~CustomerDisplayScreen() = default;

QString CustomerDisplayScreen::currentPage() const
{
    QWidget *page = m_pages->currentWidget();
    // The framed page has no name of its own, so the answer is the page inside it. For the QR page
    // that is the name given by the latest fill, "displayPromptPay" or "displayGatewayQr".
    if (page == m_framed)
        page = m_content->currentWidget();
    return page ? page->objectName() : QString();
}

void CustomerDisplayScreen::rebuild()
{
    using Mode = CustomerDisplayState::Mode;
    const Mode mode = m_state.mode();
    // This mode and the idle picture take the whole window, so they return before the title bar
    // and the inner stack are touched; the inner stack keeps its last page meanwhile.
    if (mode == Mode::Loading) {
        m_pages->setCurrentWidget(m_loading);
        return;
    }
    if (mode == Mode::IdlePicture) {
        // The whole window: no frame width of its own (0 takes the view's width).
        m_idlePicture->setFrame(QSize(0, std::max(height(), 1)));
        m_idlePicture->setMaximumWidth(QWIDGETSIZE_MAX);
        // IdlePicture must come with an idle configuration, as it is dereferenced here.
        m_idlePicture->showAddress(ImageUrlHelper::getFullImageUrl(m_state.idleConfig()->url()));
        m_pages->setCurrentWidget(m_idle);
        return;
    }
    m_pages->setCurrentWidget(m_framed);
    // Read again on each rebuild, so a changed shop name appears with the next change of the
    // state.
    const QString shopName = m_state.settings().shopName();
    m_shopName->setText(shopName.isEmpty() ? QStringLiteral("ร้านค้า") : shopName);
    switch (mode) {
    case Mode::GatewayQr:
        _fillGateway();
        break;
    case Mode::PromptPayQr:
        _fillPromptPay();
        break;
    case Mode::Empty:
        _showContent(m_empty);
        break;
    default:
        // Modes not named above show the cart. Without cart data an empty object is passed, which
        // clears the cards and puts 0 in the heading.
        _fillCart(m_state.cartData().value_or(QJsonObject()));
        break;
    }
}

void CustomerDisplayScreen::_showContent(QWidget *page)
{
    m_content->setCurrentWidget(page);
}

void CustomerDisplayScreen::_fillCart(const QJsonObject &cart)
{
    const QJsonArray items = cart.value(QStringLiteral("items")).toArray();
    m_linesHeading->setText(QStringLiteral("รายการสินค้า (") + QString::number(items.size()) + QStringLiteral(")"));
    QWidget *body = m_lines->widget();
    auto *bodyLayout = static_cast<QVBoxLayout *>(body->layout());
    // The lines follow the cart by change: only the cards of lines that differ are made again.
    QList<QJsonObject> lines;
    lines.reserve(items.size());
    for (const QJsonValue &line : items)
        lines.append(line.toObject());
    // The span is one run of lines: oldCount cards from start on are replaced by newCount new
    // ones. With start 1, oldCount 1 and newCount 2, card 1 goes, new cards come in at 1 and 2,
    // and the cards that followed move down by one without being rebuilt.
    const changedspan::Span span
        = changedspan::between(m_shownLines, lines, [](const QJsonObject &a, const QJsonObject &b) { return a == b; });
    // Going from the back keeps the lower indexes valid while cards are taken out: start 2 with
    // oldCount 3 removes 4, 3 and 2.
    for (qsizetype i = span.oldCount - 1; i >= 0; --i) {
        QWidget *gone = m_lineCards.takeAt(span.start + i);
        bodyLayout->removeWidget(gone);
        // deleteLater() frees the card only once control is back in the event loop. Until then it
        // is still a child of the body but outside the layout, so without hiding it would stay
        // painted over the new cards.
        gone->hide();
        gone->deleteLater();
    }
    // Going forward, each card lands directly after the one before it, so the card list and the
    // layout keep the order of the lines.
    for (qsizetype i = 0; i < span.newCount; ++i) {
        QWidget *card = lineCard(lines.at(span.start + i), body);
        m_lineCards.insert(span.start + i, card);
        bodyLayout->insertWidget(int(span.start + i), card);
    }
    // m_shownLines and m_lineCards must match index for index, since the next comparison turns
    // line positions straight into card positions. Both are therefore brought up to date before
    // the early return below.
    m_shownLines = lines;

    // Only these two parts feed the summary panel, so a change elsewhere in the cart, such as a
    // line's name, leaves the panel's widgets alone.
    const QJsonObject totals { { QStringLiteral("discounts"), cart.value(QStringLiteral("discounts")) },
        { QStringLiteral("summary"), cart.value(QStringLiteral("summary")) } };
    if (m_shownTotals == totals) {
        _showContent(m_cart);
        return;
    }
    m_shownTotals = totals;
    listpage::clearLayout(m_summary);
    // The panel is the parent of the widgets made below. The rows added as bare layouts are not
    // widgets, so their labels need it named explicitly.
    QWidget *panel = m_summary->parentWidget();
    const QJsonArray discounts = cart.value(QStringLiteral("discounts")).toArray();
    // With no discounts the heading and the divider are left out along with the rows.
    if (!discounts.isEmpty()) {
        m_summary->addWidget(textLabel(QStringLiteral("ส่วนลด"), AppTheme::kTitlePx, true, AppTheme::kText, panel));
        for (const QJsonValue &value : discounts) {
            const QJsonObject discount = value.toObject();
            auto *row = new QHBoxLayout;
            row->addWidget(
                iconLabel(QStringLiteral("local_offer"), AppTheme::kIconSize, AppTheme::kAccentOrange, panel));
            const QJsonValue name = discount.value(QStringLiteral("name"));
            row->addWidget(textLabel(name.isString() ? name.toString() : QStringLiteral("ส่วนลด"), AppTheme::kBodyPx,
                               false, AppTheme::kText, panel),
                1);
            // The minus sign is added as text in front of the amount, unlike the total further
            // down, which shows the bare figure in the same colour.
            QLabel *amount = textLabel(
                QStringLiteral("-") + money(number(discount, QStringLiteral("amount"))) + QStringLiteral(" ฿"),
                AppTheme::kBodyPx, true, AppTheme::kDanger, panel);
            amount->setObjectName(QStringLiteral("displayDiscountAmount"));
            row->addWidget(amount);
            m_summary->addLayout(row);
        }
        m_summary->addWidget(divider(panel));
    }
    const QJsonObject summary = cart.value(QStringLiteral("summary")).toObject();
    m_summary->addWidget(textLabel(QStringLiteral("สรุปยอดบิล"), AppTheme::kTitlePx, true, AppTheme::kText, panel));
    m_summary->addWidget(summaryRow(QStringLiteral("ยอดรวม"), number(summary, QStringLiteral("subtotal")),
        AppTheme::kText, QStringLiteral("displaySubtotal"), panel));
    m_summary->addWidget(summaryRow(QStringLiteral("ภาษี"), number(summary, QStringLiteral("tax")), AppTheme::kText,
        QStringLiteral("displayTax"), panel));
    // Subtotal and tax always have a row, at 0 when the cart sends none; the discount row appears
    // only for an amount above 0.
    const double totalDiscount = number(summary, QStringLiteral("totalDiscount"));
    if (totalDiscount > 0)
        m_summary->addWidget(summaryRow(QStringLiteral("ส่วนลดรวม"), totalDiscount, AppTheme::kDanger,
            QStringLiteral("displayTotalDiscount"), panel));
    m_summary->addWidget(divider(panel));
    auto *band = new Fill(AppTheme::kSuccess, panel, AppTheme::kCardRadius);
    band->setObjectName(QStringLiteral("displayGrandTotal"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge);
    bandLayout->addWidget(textLabel(QStringLiteral("ยอดรวมสุทธิ"), AppTheme::kTitlePx, true, AppTheme::kOnPrimary, band));
    bandLayout->addStretch();
    // The figure comes straight from the cart's summary. Nothing is added up from the rows above,
    // so those rows explain the total but do not produce it.
    QLabel *grand = textLabel(money(number(summary, QStringLiteral("grandTotal"))), AppTheme::kDisplayGrandTotalPx,
        true, AppTheme::kOnPrimary, band);
    grand->setObjectName(QStringLiteral("displayGrandTotalAmount"));
    bandLayout->addWidget(grand);
    m_summary->addWidget(band);
    m_summary->addStretch();
    _showContent(m_cart);
}

void CustomerDisplayScreen::_showError(const QString &text)
{
    m_errorText->setText(text);
    _showContent(m_error);
}

void CustomerDisplayScreen::_fillPromptPay()
{
    SettingsProvider &settings = m_state.settings();
    const QString mode = settings.qrCodeMode();
    // Tested before the PromptPay configuration, which beam mode does not need here. The waiting
    // page stays until a later change brings another mode, such as GatewayQr with the finished
    // code.
    if (mode == u"beam") {
        _showContent(m_waiting);
        return;
    }
    // A setting never made and one saved as empty text are treated alike and send the customer to
    // the staff. Text that is present but does not hold up gets the other message below, which
    // points at the settings.
    const QString config = settings.promptPayConfig().value_or(QString());
    if (config.isEmpty()) {
        _showError(QStringLiteral("ยังไม่ได้ตั้งค่า PromptPay\nกรุณาติดต่อเจ้าหน้าที่"));
        return;
    }
    const PromptPayConfig promptPay = PromptPayConfig::fromJsonString(config);
    if (!promptPay.isValid()) {
        _showError(QStringLiteral("ข้อมูล PromptPay ไม่ถูกต้อง\nกรุณาตรวจสอบการตั้งค่า"));
        return;
    }
    // The page is brought forward only as the last step. If reading the amount or making the code
    // throws, the half-filled page is left behind for the error page, and the next fill clears it.
    try {
        const double amount = m_state.grandTotal();
        // Each rebuild in this mode makes the code anew, even when neither the amount nor the
        // settings have changed.
        listpage::clearLayout(m_qrPage->layout());
        m_qrPage->setObjectName(QStringLiteral("displayPromptPay"));
        auto *layout = static_cast<QHBoxLayout *>(m_qrPage->layout());
        layout->addWidget(payPanel({ { QStringLiteral("PromptPay QR Code"), AppTheme::kPrimaryDark } }, m_qrPage), 40);
        // The QR page is only a first parent: QrPanel moves the code into its box. The mode and
        // the providers go along because the code widget does the rendering, unlike the gateway
        // page, which draws its picture itself.
        auto *code = new UniversalQRCode(mode, promptPay.value(), amount, &settings, m_beam, m_qrPage);
        code->setObjectName(QStringLiteral("displayUniversalQr"));
        auto *right = new Fill(AppTheme::kSurface, m_qrPage);
        auto *rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->addWidget(new QrPanel(code, money(amount) + QStringLiteral(" ฿"), AppTheme::kSuccessText, right));
        layout->addWidget(right, 60);
        _showContent(m_qrPage);
    } catch (const std::exception &error) {
        _showError(
            QStringLiteral("เกิดข้อผิดพลาดในการสร้าง QR Code\n") + userdisplay::failureText(std::current_exception()));
    }
}

void CustomerDisplayScreen::_fillGateway()
{
    listpage::clearLayout(m_qrPage->layout());
    m_qrPage->setObjectName(QStringLiteral("displayGatewayQr"));
    auto *layout = static_cast<QHBoxLayout *>(m_qrPage->layout());
    layout->addWidget(payPanel({ { QStringLiteral("Beam Payment"), AppTheme::kAccentPurple },
                                   { QStringLiteral("สแกนเพื่อชำระเงิน"), AppTheme::kTextSecondary } },
                          m_qrPage),
        40);
    // The text supplied by the payment gateway is rendered as it is. Missing text is passed on as
    // an empty string, and a null picture would show as a blank box.
    auto *code = new QrImageView(
        QrCodeImage::render(m_state.beamQrCodeData().value_or(QString()), QrCodeImage::ErrorCorrection::M), m_qrPage);
    code->setObjectName(QStringLiteral("displayGatewayCode"));
    auto *right = new Fill(AppTheme::kSurface, m_qrPage);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The amount is the one stored with the gateway's code and not the cart's grand total, so the
    // figure belongs to the code beside it; without one it reads as 0.
    rightLayout->addWidget(new QrPanel(
        code, money(m_state.beamQrAmount().value_or(0)) + QStringLiteral(" ฿"), AppTheme::kAccentPurple, right));
    layout->addWidget(right, 60);
    _showContent(m_qrPage);
}

void CustomerDisplayScreen::_scrollToBottom()
{
    // The pause gives the page time to change, so visibility is tested again here; with the lines
    // hidden there is nothing to scroll.
    if (!m_lines->isVisible())
        return;
    QScrollBar *bar = m_lines->verticalScrollBar();
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The maximum is read now and not at the time of the request, because the scroll range grows
    // only once the new cards have been laid out. With no start value set, the animation begins at
    // the bar's present position.
    animation->setEndValue(bar->maximum());
    // Each scroll has its own animation, which deletes itself when done; as a child of this screen
    // it also goes if the screen closes first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
