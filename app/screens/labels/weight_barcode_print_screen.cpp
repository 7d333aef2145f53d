/*
 * Splits the page into tiles of weighed products on the left and the current weight with a barcode
 * preview on the right, all drawn from one WeightLabelState. A click on a tile hands its product
 * to the state, whose changed signal runs redraw(); that fills the labels, picks the page of each
 * stack and lets fillGrid() rebuild the tiles when needed. Tile pictures arrive later through
 * loadTilePicture() and go straight into the tile's label. The state is started after the first
 * redraw(), and the destructor stops the weight reading.
 */
#include "screens/labels/weight_barcode_print_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/weight_label_state.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/picture_fetch.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"
#include "utils/number_format.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/full_menu_button.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// Names the screen object and is passed along with the detached picture loads and print runs.
const QString kOwner = QStringLiteral("WeightBarcodePrintScreen");

// A centred box icon, px pixels in size. The label doubles as the place for the real picture,
// which replaces the icon's pixmap.
QLabel *greyBox(int px, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(CustomIcons::materialIcon(QStringLiteral("inventory_2"), px, QColor(AppTheme::kTextHint)));
    return label;
}

// Puts the product's picture into `picture` once it arrives; the grey box stays otherwise.
QCoro::Task<void> loadTilePicture(QString url, QPointer<QLabel> picture)
{
    // The address and the pointer are taken by value, so they live in the coroutine's own frame
    // during the wait; a reference to the caller's temporary would no longer be valid afterwards.
    QCoro::Task<std::optional<QByteArray>> fetching = PictureFetch::fetch(url, picture.data());
    const std::optional<QByteArray> bytes = co_await std::move(fetching);
    // The QPointer turns null if the label is deleted during the wait, as happens when fillGrid()
    // replaces the tiles, so it is tested before use. A fetch without a result ends here too.
    if (!picture || !bytes)
        co_return;
    QPixmap pixmap;
    // Bytes that are no readable image leave the icon in place. Otherwise the picture is scaled to
    // cover the label: 400 by 200 in a label of 100 by 100 becomes 200 by 100, and the centred
    // alignment shows its middle. The label's size is read at this moment; a later resize does not
    // scale it again.
    if (pixmap.loadFromData(*bytes))
        picture->setPixmap(pixmap.scaled(picture->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

// A product tile: clicking anywhere selects the product.
class WeightProductTile final : public QFrame
{
public:
    // The product and the selected look are read once, here. A tile has no way to change them
    // later, so a new selection needs new tiles from fillGrid().
    WeightProductTile(const Product &product, bool selected, std::function<void()> onClick, QWidget *parent)
        : QFrame(parent)
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("weightTile"));
        setCursor(Qt::PointingHandCursor);
        // The chosen tile stands out: teal, and raised deeper than the others.
        AppTheme::setVariant(this, QStringLiteral("choiceTile"), selected ? QStringLiteral("selected") : QString());
        AppTheme::setRaised(this, selected);
        setMinimumSize(120, 150);
        auto *layout = new QVBoxLayout(this);
        layout->setSpacing(4);
        QLabel *picture = greyBox(48, this);
        picture->setMinimumHeight(70);
        // The picture takes the height that the text lines leave over, with the minimum of 70
        // pixels set above.
        picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(picture, 1);
        // A missing and an empty address both keep the icon and start no fetch.
        if (product.imageUrl && !product.imageUrl->isEmpty())
            core::runDetached(
                loadTilePicture(ImageUrlHelper::getFullImageUrl(product.imageUrl), QPointer<QLabel>(picture)), kOwner);
        QLabel *name
            = detailkit::line(product.name, selected ? QStringLiteral("strong") : QStringLiteral("text"), this);
        name->setWordWrap(true);
        // Limits a long name to two lines: with a line spacing of 18 the label may be 2 * 18 + 2 =
        // 38 pixels high.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(name);
        // A dash stands in for a missing or empty barcode, so each tile has the same lines.
        layout->addWidget(
            detailkit::line(product.barcode && !product.barcode->isEmpty() ? *product.barcode : QStringLiteral("-"),
                QStringLiteral("caption"), this));
        layout->addWidget(
            detailkit::line(QStringLiteral("฿") + numfmt::formatFixed(product.price, 2) + QStringLiteral("/kg"),
                QStringLiteral("success"), this));
    }

protected:
    // The labels inside the tile ignore mouse events, which then pass up to the tile, so this one
    // handler covers its whole area.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only the left button counts, and only when it is let go inside the tile; dragging off
        // before the release calls the choice off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// A thin dividing line. Only its thickness is fixed, at one pixel; the length is left to the
// layout it is put in.
QFrame *rule(QWidget *parent, bool vertical)
{
    auto *line = new QFrame(parent);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

// The state gets its four providers from the scope and the screen as its parent. Both halves of
// the page must be built before redraw() runs, because it writes to widgets in each of them.
WeightBarcodePrintScreen::WeightBarcodePrintScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new WeightLabelState(scope.get<ProductProvider>(), scope.get<WeightScaleProvider>(),
          scope.get<SettingsProvider>(), scope.get<LabelPrinterProvider>(), this))
{
    setObjectName(kOwner);
    PageScaffold *scaffold
        = PageScaffold::fill(this, QStringLiteral("พิมพ์บาร์โค้ดสินค้าชั่งน้ำหนัก"), PageScaffold::Options { false, false });
    fullmenu::addLeadingMenuButton(scaffold, this, QStringLiteral("weightMenuButton"), 100);

    auto *body = new QWidget(scaffold->body());
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width 40 to 60 after the one-pixel line is taken off: 1001
    // pixels give 400 for the list and 600 for the panel, as long as the minimum widths allow it.
    row->addWidget(_buildProductList(body), 40);
    row->addWidget(rule(body, true));
    row->addWidget(_buildRightPanel(body), 60);
    scaffold->bodyLayout()->addWidget(body, 1);
    new AppDrawer(this);

    // Connected before start() can run, so no change or message it causes is missed.
    connect(m_state, &core::ChangeNotifier::changed, this, &WeightBarcodePrintScreen::redraw);
    connect(m_state, &WeightLabelState::message, this, [this](const QString &text, bool success) {
        core::showSnack(this, text, success ? Kind::Success : Kind::Error, success ? 2000 : 3000);
    });
    redraw();
    // start() is handed to core::afterFrame once the widgets are built and filled for the first
    // time; passing the screen ties the call to it.
    core::afterFrame(this, [this] { m_state->start(); });
}

WeightBarcodePrintScreen::~WeightBarcodePrintScreen()
{
    // This body runs before QObject deletes the children, so m_state still exists and can be told
    // to stop. In the base class destructor it would be too late.
    m_state->_stopWeightReading();
}

// The order in which pages are added is a contract with redraw(), which selects them by number: 0
// is the spinner, 1 the text for an empty list, 2 the grid of tiles.
QWidget *WeightBarcodePrintScreen::_buildProductList(QWidget *parent)
{
    m_listStack = new QStackedWidget(parent);
    m_listStack->setObjectName(QStringLiteral("weightProductList"));
    listpage::addSpinnerPage(m_listStack);

    QLabel *empty = detailkit::line(QStringLiteral("ไม่มีสินค้าที่เปิดใช้งานการชั่งน้ำหนัก"), QStringLiteral("hint"), m_listStack);
    empty->setObjectName(QStringLiteral("weightNoProducts"));
    empty->setAlignment(Qt::AlignCenter);
    m_listStack->addWidget(empty);

    auto *listPage = new QWidget(m_listStack);
    auto *listLayout = new QVBoxLayout(listPage);
    auto *header = new QHBoxLayout;
    auto *scaleIcon = new QLabel(listPage);
    scaleIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("scale"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    header->addWidget(scaleIcon);
    // Left empty here; redraw() writes the heading with the number of products.
    m_listHeader = detailkit::line(QString(), QStringLiteral("subtitle"), listPage);
    m_listHeader->setObjectName(QStringLiteral("weightListHeader"));
    header->addWidget(m_listHeader, 1);
    listLayout->addLayout(header);
    auto *scroll = new QScrollArea(listPage);
    // Lets the grid's host follow the width of the scroll area, so the three columns widen with
    // the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Parent of the tiles. It is kept as a member because fillGrid() creates new ones long after
    // this method has returned.
    m_gridHost = new QWidget(scroll);
    m_gridHost->setObjectName(QStringLiteral("weightProductGrid"));
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setSpacing(8);
    scroll->setWidget(m_gridHost);
    listLayout->addWidget(scroll, 1);
    m_listStack->addWidget(listPage);
    return m_listStack;
}

// Stacks the weight section over the preview, with the height shared 40 to 60 around a one-pixel
// line. Margins and spacing are zero so that this line meets the vertical one.
QWidget *WeightBarcodePrintScreen::_buildRightPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildInfoSection(panel), 40);
    column->addWidget(rule(panel, false));
    column->addWidget(_buildPreviewSection(panel), 60);
    return panel;
}

// The product card, the weight card and the message card sit in a scroll area, so they stay
// reachable when this part of the page is low. The texts that change are left empty for redraw().
QWidget *WeightBarcodePrintScreen::_buildInfoSection(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("weightInfoSection"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *layout = new QVBoxLayout(inner);
    layout->setSpacing(AppTheme::kGap);

    QVBoxLayout *productLayout = nullptr;
    QFrame *productCard = settingsui::makeCard(inner, productLayout, QStringLiteral("weightProductCard"));
    auto *productRow = new QHBoxLayout;
    productRow->addWidget(settingsui::iconLabel(
        QStringLiteral("inventory_2"), AppTheme::kBarIconSize, QColor(AppTheme::kPrimary), productCard));
    auto *productText = new QVBoxLayout;
    m_productName = detailkit::line(QString(), QStringLiteral("strong"), productCard);
    m_productName->setObjectName(QStringLiteral("weightProductName"));
    m_productBarcode = detailkit::line(QString(), QStringLiteral("muted"), productCard);
    productText->addWidget(m_productName);
    productText->addWidget(m_productBarcode);
    productRow->addLayout(productText, 1);
    productLayout->addLayout(productRow);
    layout->addWidget(productCard);

    auto *weightCard = new QFrame(inner);
    weightCard->setObjectName(QStringLiteral("weightCard"));
    AppTheme::setVariant(weightCard, QStringLiteral("panel"), QStringLiteral("info"));
    auto *weightLayout = new QVBoxLayout(weightCard);
    auto *weightHead = new QHBoxLayout;
    weightHead->addWidget(
        settingsui::iconLabel(QStringLiteral("scale"), AppTheme::kIconSize, QColor(AppTheme::kPrimary), weightCard));
    weightHead->addWidget(detailkit::line(QStringLiteral("น้ำหนักปัจจุบัน"), QStringLiteral("text"), weightCard), 1);
    weightLayout->addLayout(weightHead);
    m_weight = detailkit::line(QString(), QStringLiteral("weightFigure"), weightCard);
    m_weight->setObjectName(QStringLiteral("weightFigure"));
    m_weight->setAlignment(Qt::AlignCenter);
    weightLayout->addWidget(m_weight);
    // The indicator and its text share one widget, so redraw() shows or hides both with a single
    // call.
    m_readingRow = new QWidget(weightCard);
    auto *readingLayout = new QHBoxLayout(m_readingRow);
    readingLayout->addStretch(1);
    readingLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 16, m_readingRow));
    readingLayout->addWidget(detailkit::line(QStringLiteral("กำลังอ่าน..."), QStringLiteral("muted"), m_readingRow));
    readingLayout->addStretch(1);
    weightLayout->addWidget(m_readingRow);
    layout->addWidget(weightCard);

    // Holds the icon and the message together; redraw() hides the whole card when the state has no
    // message, and the cards above keep their places.
    m_messageCard = new QFrame(inner);
    m_messageCard->setObjectName(QStringLiteral("weightMessageCard"));
    AppTheme::setVariant(m_messageCard, QStringLiteral("panel"), QStringLiteral("error"));
    auto *messageRow = new QHBoxLayout(m_messageCard);
    messageRow->addWidget(settingsui::iconLabel(
        QStringLiteral("warning"), AppTheme::kIconSize, QColor(AppTheme::kDanger), m_messageCard));
    m_message = detailkit::line(QString(), QStringLiteral("error"), m_messageCard);
    m_message->setObjectName(QStringLiteral("weightMessage"));
    m_message->setWordWrap(true);
    messageRow->addWidget(m_message, 1);
    layout->addWidget(m_messageCard);
    // Takes the spare height, so the cards keep to the top instead of spreading out.
    layout->addStretch(1);
    // The scroll area takes ownership of the inner widget. Its layout is already in place, which
    // QScrollArea asks for before setWidget().
    scroll->setWidget(inner);
    return scroll;
}

// Page 0 asks for a product and page 1 shows the preview; redraw() switches between them by
// number, so the order of the two addWidget() calls on the stack must stay.
QWidget *WeightBarcodePrintScreen::_buildPreviewSection(QWidget *parent)
{
    m_previewStack = new QStackedWidget(parent);
    m_previewStack->setObjectName(QStringLiteral("weightPreviewSection"));
    auto *none = new QWidget(m_previewStack);
    auto *noneLayout = new QVBoxLayout(none);
    noneLayout->addStretch(1);
    auto *qr = new QLabel(none);
    qr->setPixmap(CustomIcons::materialIcon(QStringLiteral("qr_code"), 80, QColor(AppTheme::kTextHint)));
    noneLayout->addWidget(qr, 0, Qt::AlignCenter);
    QLabel *ask = detailkit::line(QStringLiteral("เลือกสินค้าเพื่อดูตัวอย่างบาร์โค้ด"), QStringLiteral("hint"), none);
    ask->setObjectName(QStringLiteral("weightPreviewAsk"));
    noneLayout->addWidget(ask, 0, Qt::AlignCenter);
    noneLayout->addStretch(1);
    m_previewStack->addWidget(none);

    auto *shown = new QWidget(m_previewStack);
    auto *layout = new QVBoxLayout(shown);
    layout->setSpacing(AppTheme::kGap);
    layout->addStretch(1);
    m_previewName = detailkit::line(QString(), QStringLiteral("title"), shown);
    m_previewName->setWordWrap(true);
    m_previewName->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_previewName);
    // Carries either the barcode text or the reason why there is none; redraw() changes the
    // variant to match.
    m_barcode = detailkit::line(QString(), QStringLiteral("barcodeText"), shown);
    m_barcode->setObjectName(QStringLiteral("weightPreviewBarcode"));
    m_barcode->setAlignment(Qt::AlignCenter);
    m_barcode->setWordWrap(true);
    layout->addWidget(m_barcode, 0, Qt::AlignCenter);
    m_previewWeight = detailkit::line(QString(), QStringLiteral("text"), shown);
    m_previewWeight->setObjectName(QStringLiteral("weightPreviewWeight"));
    m_previewWeight->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_previewWeight);
    m_previewPrice = detailkit::line(QString(), QStringLiteral("valueStrong"), shown);
    m_previewPrice->setObjectName(QStringLiteral("weightPreviewPrice"));
    m_previewPrice->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_previewPrice);
    // Sits on page 1 just above the print button, so a refusal is seen only while a product is
    // chosen.
    m_refusal = detailkit::line(QString(), QStringLiteral("error"), shown);
    m_refusal->setObjectName(QStringLiteral("weightRefusal"));
    m_refusal->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_refusal);
    m_print = settingsui::wideButton(
        QStringLiteral("พิมพ์บาร์โค้ด"), QStringLiteral("print"), shown, QStringLiteral("weightPrintButton"));
    // The click only starts the coroutine and does not wait for it. The caption and the enabled
    // state of the button are set in redraw().
    connect(m_print, &QPushButton::clicked, this, [this] { core::runDetached(m_state->_printBarcode(), kOwner); });
    layout->addWidget(m_print, 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_previewStack->addWidget(shown);
    return m_previewStack;
}

// Brings the tiles in line with the weighed products and the selection, three to a row. It is
// called by every redraw(), so it first checks whether there is anything to rebuild.
void WeightBarcodePrintScreen::fillGrid()
{
    const QList<Product> products = m_state->weighedProducts();
    QList<qint64> ids;
    for (const Product &p : products)
        ids.append(p.id);
    // Reduced to the id, with no value when nothing is selected, so that it can be compared with
    // the remembered one.
    const std::optional<qint64> selected = m_state->selected() ? std::optional(m_state->selected()->id) : std::nullopt;
    // The ids are compared in order, so a reordered list counts as a change. Without this return
    // each redraw(), even one for a new weight, would replace all tiles and fetch their pictures
    // again.
    if (ids == m_tileIds && selected == m_tileSelected)
        return;
    // Remembers what the grid is about to show, for the comparison at the next call.
    m_tileIds = ids;
    m_tileSelected = selected;
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < products.size(); ++i) {
        // A copy, because the click handler captures it and outlives the local list.
        const Product product = products[i];
        // An empty selection equals no id, so without a chosen product no tile gets the selected
        // look.
        auto *tile = new WeightProductTile(
            product, selected == product.id, [this, product] { m_state->_selectProduct(product); }, m_gridHost);
        // Fills row by row: tile 7 goes to row 7 / 3 = 2 and column 7 % 3 = 1.
        m_grid->addWidget(tile, i / 3, i % 3);
    }
    // Equal stretch gives each column a third of the width, even when a single product leaves two
    // of them empty.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 1);
    // Adding 2 before the division rounds the number of rows up, which is also the index of the
    // first row below the tiles: 6 products give 2, and 7 give 3.
    m_grid->setRowStretch(int((products.size() + 2) / 3), 1);
}

// Copies the state into every part of the page. It runs once at construction, before start(), so
// it has to cope with no products and no selection.
void WeightBarcodePrintScreen::redraw()
{
    const WeightLabelState &s = *m_state;
    const QList<Product> weighed = s.weighedProducts();
    // Loading goes first: an empty list shows the spinner while products are still on their way,
    // and the text for no products only afterwards.
    m_listStack->setCurrentIndex(s.isLoadingProducts() ? 0 : weighed.isEmpty() ? 1 : 2);
    m_listHeader->setText(
        QStringLiteral("สินค้าชั่งน้ำหนัก (") + QString::number(weighed.size()) + QStringLiteral(" รายการ)"));
    fillGrid();

    // The product card stays visible without a selection and then shows a request to choose one,
    // with a dash for the barcode.
    const std::optional<Product> &p = s.selected();
    m_productName->setText(p ? p->name : QStringLiteral("กรุณาเลือกสินค้า"));
    m_productBarcode->setText(p && p->barcode && !p->barcode->isEmpty() ? *p->barcode : QStringLiteral("-"));
    m_weight->setText(s.weightText() + QStringLiteral(" kg"));
    m_readingRow->setVisible(s.isReading());
    m_messageCard->setVisible(s.messageText().has_value());
    // Without a message the text is emptied as well, so no old message remains in the hidden card.
    m_message->setText(s.messageText().value_or(QString()));

    m_previewStack->setCurrentIndex(p ? 1 : 0);
    // The preview is asked for only when a product is chosen. Otherwise the labels keep their old
    // texts on page 1, which is not showing.
    if (p) {
        m_previewName->setText(p->name);
        const WeightLabelState::Preview preview = s.previewBarcode();
        m_barcode->setText(preview.text);
        // The variant is set on each pass and in both directions, so a good preview after a failed
        // one loses the error look.
        AppTheme::setVariant(m_barcode, preview.failed ? QStringLiteral("error") : QStringLiteral("barcodeText"));
        m_previewWeight->setText(QStringLiteral("น้ำหนัก: ") + s.weightText() + QStringLiteral(" kg"));
        m_previewPrice->setText(QStringLiteral("ราคา: ฿") + s.priceText());
    }
    // The label takes no room while there is no refusal.
    m_refusal->setText(s.weightRefusal());
    m_refusal->setVisible(!s.weightRefusal().isEmpty());
    m_print->setText(s.isPrinting() ? QStringLiteral("กำลังพิมพ์...") : QStringLiteral("พิมพ์บาร์โค้ด"));
    // The state alone decides whether printing is possible; the click handler does not disable the
    // button itself.
    m_print->setEnabled(s.canPrint());
}
