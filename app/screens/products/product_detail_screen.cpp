/*
 * Shows the product found by a barcode scan: picture, basic data, packaging units and stock by
 * location. The BarcodeKeyboardWidget around the page passes each code to ProductDetailLookup,
 * which holds the state; its changed signal leads to refresh(), which picks the loading, prompt or
 * detail page. The detail page is not updated in place: rebuildDetails() builds a new one from the
 * lookup and hands it to the scroll area, which deletes the old. Pictures may arrive later through
 * ThumbnailCache, so m_image and m_imageUrl record which label and address the present page is
 * waiting for.
 */
#include "screens/products/product_detail_screen.h"

#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_detail_lookup.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"
#include "utils/number_format.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/page_scaffold.h"
#include "widgets/tag_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using cardkit::card;

namespace {

// Edge of the square picture in pixels, used for both the cache's thumbnails and the label, so
// that they match.
constexpr int kImageEdge = 200;

// A centred column for the loading and scan-prompt pages.
constexpr int kMessageWidth = 480; // the warning box under the scan prompt, at most

// Adds only the stretch above the content. The caller must add a second one after its last widget,
// or the content sinks to the bottom instead of standing in the middle.
QVBoxLayout *centredColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setSpacing(AppTheme::kGapLarge);
    column->addStretch(1);
    return column;
}

// `box` must have a QVBoxLayout, as the cards made here do: the cast at the end is not checked.
// The fixed caption width lines up the values of successive rows.
void addLabelledRow(QFrame *box, const QString &label, const QString &value, const QString &name)
{
    auto *row = new QHBoxLayout;
    QLabel *caption = detailkit::plain(label, QStringLiteral("muted"), box);
    caption->setFixedWidth(120);
    row->addWidget(caption);
    QLabel *shown = detailkit::plain(value, QStringLiteral("strong"), box);
    shown->setObjectName(name);
    row->addWidget(shown, 1);
    static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
}

// Error leaves the switch and shares the last return, so a value outside the three tones is also
// shown as an error. With no default label, compilers can warn when a new tone is not handled.
core::SnackKind kindOf(ProductDetailLookup::Tone tone)
{
    switch (tone) {
    case ProductDetailLookup::Tone::Success:
        return core::SnackKind::Success;
    case ProductDetailLookup::Tone::Warning:
        return core::SnackKind::Warning;
    case ProductDetailLookup::Tone::Error:
        break;
    }
    return core::SnackKind::Error;
}

} // namespace

ProductDetailScreen::ProductDetailScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
    , m_lookup(new ProductDetailLookup(this))
    , m_pictures(new productkit::ThumbnailCache(kImageEdge, this))
{
    setObjectName(QStringLiteral("ProductDetailScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("รายละเอียดสินค้า"), PageScaffold::Options { false, false });
    // The wedge wraps the whole scaffold. Its callback holds the lookup itself rather than the
    // screen, and the lookup then reports back through its signals.
    m_wedge = new BarcodeKeyboardWidget(
        scaffold,
        [lookup = m_lookup](const QString &code) {
            core::runDetached(lookup->handleBarcodeScanned(code), QStringLiteral("ProductDetailScreen"));
        },
        this);
    m_wedge->setObjectName(QStringLiteral("wedge"));
    outer->addWidget(m_wedge);

    QToolButton *menu = scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"));
    menu->setObjectName(QStringLiteral("productDetailMenuButton"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    m_clear = scaffold->addAction(QStringLiteral("clear"), QStringLiteral("ล้างข้อมูล"));
    m_clear->setObjectName(QStringLiteral("productDetailClearButton"));
    // Clearing acts on the lookup alone; the screen follows through the changed signal.
    connect(m_clear, &QToolButton::clicked, m_lookup, &ProductDetailLookup::clearData);

    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages, 1);

    m_loadingPage = new QWidget(m_pages);
    QVBoxLayout *loading = centredColumn(m_loadingPage);
    loading->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 36, m_loadingPage), 0, Qt::AlignCenter);
    QLabel *loadingText = detailkit::plain(QStringLiteral("กำลังโหลดข้อมูล..."), QStringLiteral("muted"), m_loadingPage);
    loadingText->setAlignment(Qt::AlignCenter);
    loading->addWidget(loadingText);
    loading->addStretch(1);
    m_pages->addWidget(m_loadingPage);

    m_promptPage = new QWidget(m_pages);
    m_promptPage->setObjectName(QStringLiteral("productDetailPrompt"));
    QVBoxLayout *prompt = centredColumn(m_promptPage);
    prompt->addWidget(detailkit::bigIcon(QStringLiteral("qr_code_scanner"), AppTheme::kTextHint, m_promptPage, 96));
    for (const auto &[line, variant] : { std::pair { QStringLiteral("สแกนบาร์โค้ดสินค้า"), QStringLiteral("title") },
             std::pair { QStringLiteral("ใช้เครื่องสแกนบาร์โค้ดเพื่อดูรายละเอียดสินค้า"), QStringLiteral("muted") } }) {
        QLabel *label = detailkit::plain(line, variant, m_promptPage);
        label->setAlignment(Qt::AlignCenter);
        prompt->addWidget(label);
    }
    // Created empty; refresh() sets the text and shows the label only when the lookup has a
    // message.
    m_message = detailkit::plain(QString(), QStringLiteral("warning"), m_promptPage);
    m_message->setObjectName(QStringLiteral("productDetailMessage"));
    AppTheme::setVariant(m_message, QStringLiteral("panel"), QStringLiteral("warning"));
    m_message->setAlignment(Qt::AlignCenter);
    // Placed without an alignment of its own, so the layout gives the wrapped text the height its
    // width needs: a long barcode's message takes two lines and shows both.
    m_message->setMaximumWidth(kMessageWidth);
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    // The weights 1, 8 and 1 give the message four fifths of the row, spacing aside, until the
    // maximum width applies. A row 500 wide gives it 400; in one 1000 wide its share of 800 is cut
    // to 480 and the sides take the rest.
    messageRow->addWidget(m_message, 8);
    messageRow->addStretch(1);
    prompt->addLayout(messageRow);
    prompt->addStretch(1);
    m_pages->addWidget(m_promptPage);

    m_detailPage = new QScrollArea(m_pages);
    m_detailPage->setObjectName(QStringLiteral("productDetailPage"));
    // The page takes the width of the viewport, and at least its height, instead of keeping its
    // own size.
    m_detailPage->setWidgetResizable(true);
    m_detailPage->setFrameShape(QFrame::NoFrame);
    m_pages->addWidget(m_detailPage);

    connect(m_lookup, &ProductDetailLookup::changed, this, &ProductDetailScreen::refresh);
    connect(m_lookup, &ProductDetailLookup::snack, this,
        [this](const QString &message, ProductDetailLookup::Tone tone, int durationMs) {
            core::showSnack(this, message, kindOf(tone), durationMs);
        });
    // A picture can arrive after another product has been scanned, so it is used only if its
    // address is the one the present page asked for. m_image is null when that page has no
    // picture.
    connect(m_pictures, &productkit::ThumbnailCache::loaded, this, [this](const QString &url) {
        if (m_image && url == m_imageUrl)
            m_image->setPixmap(m_pictures->picture(url));
    });
    // No signal has come yet, so this first call chooses the starting page.
    refresh();
}

ProductDetailScreen::~ProductDetailScreen()
{
    // The destructor's body runs before the child objects are deleted. The listener is disposed of
    // here, while the wedge and the lookup that its callback points to both still exist.
    m_wedge->listener().dispose();
}

// Loading comes before the product: while a lookup runs, the loading page is shown even if an
// earlier product is still held. Without a product the prompt appears, together with any message.
void ProductDetailScreen::refresh()
{
    const bool shown = m_lookup->product().has_value();
    m_clear->setVisible(shown);
    // The label sits on the prompt page, so a message set while a product is shown stays out of
    // sight.
    m_message->setVisible(m_lookup->message().has_value());
    m_message->setText(m_lookup->message().value_or(QString()));
    if (m_lookup->isLoading()) {
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    if (!shown) {
        m_pages->setCurrentWidget(m_promptPage);
        return;
    }
    // Built before the switch, so the detail page does not come up with the previous product on
    // it.
    rebuildDetails();
    m_pages->setCurrentWidget(m_detailPage);
}

// Sections are appended to m_details, so rebuildDetails() must have created that layout first; its
// parent widget is the page under construction.
void ProductDetailScreen::addSection(const QString &title)
{
    m_details->addWidget(detailkit::plain(title, QStringLiteral("subtitle"), m_details->parentWidget()));
}

void ProductDetailScreen::addImage(const QString &url)
{
    QWidget *page = m_details->parentWidget();
    // The address and the label are set before the cache is asked, so that the loaded handler can
    // match the answer to this page.
    m_imageUrl = url;
    m_image = new QLabel(page);
    m_image->setObjectName(QStringLiteral("productDetailImage"));
    m_image->setFixedSize(kImageEdge, kImageEdge);
    m_image->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_image, QStringLiteral("pictureFrame"));
    // A null picture means there is none to show yet; the loaded handler replaces the sign if one
    // arrives.
    const QPixmap picture = m_pictures->picture(url);
    // Until the picture arrives, and for one that cannot be loaded, the missing-image sign.
    m_image->setPixmap(picture.isNull()
            ? CustomIcons::materialIcon(QStringLiteral("broken_image"), 64, QColor(AppTheme::kTextHint))
            : picture);
    m_details->addWidget(m_image, 0, Qt::AlignHCenter);
}

// Requires a product, which refresh() has checked. The order of the sections on the page is the
// order of the calls here.
void ProductDetailScreen::rebuildDetails()
{
    const Product &product = *m_lookup->product();
    // Created without a parent, since the scroll area takes ownership at the end. Until then the
    // old page remains in place.
    auto *page = new QWidget;
    m_details = new QVBoxLayout(page);
    m_details->setContentsMargins(0, 0, 0, 0);
    m_details->setSpacing(AppTheme::kGapMedium);
    // The old label is deleted with its page. Without this reset, a product without a picture
    // would leave m_image pointing at the deleted label, and a late picture would be written to
    // it.
    m_image = nullptr;
    // The full address, not the stored one, goes to addImage(), and so it is also the one compared
    // when a picture arrives.
    if (product.imageUrl && !product.imageUrl->isEmpty())
        addImage(ImageUrlHelper::getFullImageUrl(product.imageUrl));

    addSection(QStringLiteral("ข้อมูลพื้นฐาน"));
    QFrame *basics = card(page);
    addLabelledRow(basics, QStringLiteral("ชื่อสินค้า"), product.name, QStringLiteral("detailName"));
    addLabelledRow(basics, QStringLiteral("บาร์โค้ด"), product.barcode.value_or(QStringLiteral("-")),
        QStringLiteral("detailBarcode"));
    addLabelledRow(basics, QStringLiteral("ราคาขาย"), ProductDetailLookup::amount(product.price, QStringLiteral("บาท")),
        QStringLiteral("detailPrice"));
    addLabelledRow(basics, QStringLiteral("ต้นทุน"), ProductDetailLookup::amount(product.cost, QStringLiteral("บาท")),
        QStringLiteral("detailCost"));
    addLabelledRow(basics, QStringLiteral("หมวดหมู่"), product.categoryName, QStringLiteral("detailCategory"));
    addLabelledRow(basics, QStringLiteral("ประเภทสินค้า"), ProductDetailLookup::typeLabel(product.productType),
        QStringLiteral("detailType"));
    m_details->addWidget(basics);

    // Without packaging units the heading is left out as well, unlike the stock section, which
    // says so when it has no data.
    if (!m_lookup->packagings().isEmpty()) {
        addSection(QStringLiteral("บรรจุภัณฑ์ (Packaging)"));
        QFrame *units = card(page);
        units->setObjectName(QStringLiteral("detailPackagings"));
        for (const ProductPackaging &unit : m_lookup->packagings()) {
            auto *row = new QHBoxLayout;
            auto *names = new QVBoxLayout;
            names->addWidget(detailkit::plain(unit.name, QStringLiteral("strong"), units));
            names->addWidget(detailkit::plain(numfmt::formatShortest(unit.quantityPerPackage) + QStringLiteral(" หน่วย"),
                QStringLiteral("muted"), units));
            row->addLayout(names, 1);
            if (unit.barcode)
                row->addWidget(tagkit::tag(*unit.barcode, QStringLiteral("primary"), units));
            static_cast<QVBoxLayout *>(units->layout())->addLayout(row);
        }
        m_details->addWidget(units);
    }

    addSection(QStringLiteral("จำนวนคงเหลือ"));
    const std::optional<ProductStockLevels> &levels = m_lookup->stockLevels();
    // No stock data differs from an empty list of locations: the first shows this note, the second
    // the total with no cards below it.
    if (!levels) {
        QFrame *none = card(page);
        none->layout()->addWidget(detailkit::plain(QStringLiteral("ไม่มีข้อมูลสต็อก"), QStringLiteral("muted"), none));
        m_details->addWidget(none);
    } else {
        auto *total = new QFrame(page);
        AppTheme::setVariant(total, QStringLiteral("panel"), QStringLiteral("info"));
        auto *totalRow = new QHBoxLayout(total);
        totalRow->addWidget(detailkit::plain(QStringLiteral("จำนวนรวมทั้งหมด"), QStringLiteral("strong"), total), 1);
        // The total is shown as the lookup delivers it and is not added up from the locations
        // below.
        QLabel *sum = detailkit::plain(
            ProductDetailLookup::amount(levels->totalStock, QStringLiteral("หน่วย")), QStringLiteral("headline"), total);
        sum->setObjectName(QStringLiteral("detailTotalStock"));
        totalRow->addWidget(sum);
        m_details->addWidget(total);
        for (const ProductStockLevel &level : levels->stockLevels) {
            QFrame *row = card(page);
            row->setObjectName(QStringLiteral("detailLocation"));
            // Zero and negative quantities both count as out of stock: 1 gets the success colours,
            // while 0 and -2 get the faint ones. The icon and the amount follow the same test.
            const bool inStock = level.quantity > 0;
            const QRgb tone = inStock ? AppTheme::kSuccess : AppTheme::kTextHint;
            auto *line = new QHBoxLayout;
            line->addWidget(detailkit::bigIcon(QStringLiteral("warehouse"), tone, row, AppTheme::kBarIconSize));
            auto *where = new QVBoxLayout;
            where->addWidget(detailkit::plain(level.locationName, QStringLiteral("strong"), row));
            if (level.locationDescription && !level.locationDescription->isEmpty())
                where->addWidget(detailkit::plain(*level.locationDescription, QStringLiteral("muted"), row));
            line->addLayout(where, 1);
            auto *amounts = new QVBoxLayout;
            QLabel *quantity = detailkit::plain(ProductDetailLookup::amount(level.quantity, QStringLiteral("หน่วย")),
                inStock ? QStringLiteral("success") : QStringLiteral("hint"), row);
            quantity->setObjectName(QStringLiteral("detailQuantity"));
            quantity->setAlignment(Qt::AlignRight);
            amounts->addWidget(quantity);
            // The update time is optional; without it the quantity stands alone in its column.
            if (level.lastUpdated) {
                QLabel *updated
                    = detailkit::plain(QStringLiteral("อัพเดท: ") + ProductDetailLookup::formatDate(*level.lastUpdated),
                        QStringLiteral("caption"), row);
                updated->setObjectName(QStringLiteral("detailUpdated"));
                updated->setAlignment(Qt::AlignRight);
                amounts->addWidget(updated);
            }
            line->addLayout(amounts);
            // QLayout itself has no addLayout(), hence the cast to the card's column, as in
            // addLabelledRow().
            static_cast<QVBoxLayout *>(row->layout())->addLayout(line);
            m_details->addWidget(row);
        }
    }
    // The page is stretched to at least the viewport's height; this takes up the surplus, so a
    // short page keeps its cards together at the top.
    m_details->addStretch(1);
    // setWidget deletes the page shown before.
    m_detailPage->setWidget(page);
}
