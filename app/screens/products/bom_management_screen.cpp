/*
 * Edits the bill of materials of one product, with the lines, the error and the loading and saving
 * flags all held by BomProvider. Buttons and quantity fields call the holder; its changed signal
 * runs refresh, which brings the page in line with it. The screen remembers only the keys of the
 * lines last drawn, and rebuilds the cards when those differ. Loading, saving, adding and deleting
 * are coroutines started with runDetached, and those that use the screen after an await first
 * check that it still exists.
 */
#include "screens/products/bom_management_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/bom_provider.h"
#include "screens/products/bom_material_picker.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("BomManagementScreen");

// Reduces the lines to what decides whether the cards must be rebuilt: material, line id and
// order. A line without an id counts as 0, so material 7 gives (7, 0), and (7, 42) once it has id
// 42. The quantity is left out on purpose: with it, each typed digit would rebuild the cards and
// take the focus from the field.
QList<QPair<qint64, qint64>> lineKeys(const QList<BomItem> &items)
{
    QList<QPair<qint64, qint64>> keys;
    for (const BomItem &item : items)
        keys.append({ item.materialProductId, item.id.value_or(0) });
    return keys;
}

} // namespace

// Builds both pages once; later changes go through refresh. The loading page is added first and
// the content second, which gives them the indexes 0 and 1 that refresh uses.
BomManagementScreen::BomManagementScreen(core::AppScope &scope, Product product, QWidget *parent)
    : QWidget(parent)
    , m_holder(scope.get<BomProvider>())
    , m_product(std::move(product))
{
    setObjectName(QStringLiteral("bomManagementScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการสูตรการผลิต (BOM)"));

    m_save = new QPushButton(scaffold);
    m_save->setObjectName(QStringLiteral("bomSaveButton"));
    AppTheme::setVariant(m_save, QStringLiteral("success"));
    scaffold->addActionWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(_saveBom(), kOwner); });

    QVBoxLayout *body = scaffold->bodyLayout();
    m_pages = new QStackedWidget(scaffold->body());
    body->addWidget(m_pages, 1);

    auto *loading = new QWidget(m_pages);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 36, loading);
    spinner->setObjectName(QStringLiteral("bomLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_pages->addWidget(loading);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapMedium);
    column->addWidget(_buildProductHeader(content));

    auto *banner = new QFrame(content);
    banner->setObjectName(QStringLiteral("bomErrorBanner"));
    AppTheme::setVariant(banner, QStringLiteral("panel"), QStringLiteral("error"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(detailkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, banner, 24));
    m_bannerText = detailkit::plain(QString(), QStringLiteral("errorBody"), banner);
    m_bannerText->setObjectName(QStringLiteral("bomErrorText"));
    bannerRow->addWidget(m_bannerText, 1);
    auto *closeBanner = new QToolButton(banner);
    closeBanner->setObjectName(QStringLiteral("bomErrorClose"));
    closeBanner->setText(QStringLiteral("✕"));
    AppTheme::setVariant(closeBanner, QStringLiteral("icon"));
    // The button does not hide the banner itself: refresh shows or hides it by the holder's error,
    // so the error is what has to go.
    connect(closeBanner, &QToolButton::clicked, this, [this] { m_holder.clearError(); });
    bannerRow->addWidget(closeBanner);
    m_banner = banner;
    column->addWidget(banner);

    // The area's scroll and layout are kept, since rebuildLines empties and refills this layout
    // while the rest of the page stays.
    const listpage::RowsArea lines = listpage::makeRowsArea(content);
    m_scroll = lines.scroll;
    m_scroll->setObjectName(QStringLiteral("bomLines"));
    m_lines = lines.layout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(AppTheme::kGapMedium);
    column->addWidget(m_scroll, 1);

    auto *bottom = new QWidget(content);
    bottom->setObjectName(QStringLiteral("BottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    auto *bottomRow = new QHBoxLayout(bottom);
    m_add = new QPushButton(QStringLiteral("เพิ่มวัตถุดิบ"), bottom);
    m_add->setObjectName(QStringLiteral("bomAddButton"));
    bottomRow->addWidget(m_add, 1);
    connect(m_add, &QPushButton::clicked, this, [this] { core::runDetached(_showAddMaterialDialog(), kOwner); });
    column->addWidget(bottom);
    m_pages->addWidget(content);

    // The screen is the receiver, so the connection ends with it, even if the holder lives on.
    connect(&m_holder, &core::ChangeNotifier::changed, this, &BomManagementScreen::refresh);
    // Has to come after all widgets are made, because refresh writes to the save button, the
    // pages, the banner and the lines.
    refresh();
    // After the first frame: the load replaces whatever bill the holder held before.
    QTimer::singleShot(0, this, [this] { core::runDetached(_loadBomItems(), kOwner); });
}

// Filled once from m_product, which nothing in this code changes afterwards, so refresh leaves the
// header alone.
QWidget *BomManagementScreen::_buildProductHeader(QWidget *parent)
{
    QFrame *header = cardkit::card(parent);
    header->setObjectName(QStringLiteral("bomProductHeader"));
    // Relies on the card having a vertical box layout; the rows are added to it directly.
    auto *rows = qobject_cast<QVBoxLayout *>(header->layout());
    rows->addWidget(detailkit::plain(QStringLiteral("สินค้าผลิตผล"), QStringLiteral("caption"), header));
    QLabel *name = detailkit::plain(m_product.name, QStringLiteral("title"), header);
    name->setObjectName(QStringLiteral("bomProductName"));
    rows->addWidget(name);
    // A missing and an empty barcode are treated alike: no line is added.
    if (m_product.barcode && !m_product.barcode->isEmpty()) {
        QLabel *barcode
            = detailkit::plain(QStringLiteral("บาร์โค้ด: ") + *m_product.barcode, QStringLiteral("muted"), header);
        barcode->setObjectName(QStringLiteral("bomProductBarcode"));
        rows->addWidget(barcode);
    }
    return header;
}

QWidget *BomManagementScreen::_buildEmptyState(QWidget *parent)
{
    return emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ยังไม่มีวัตถุดิบใน BOM"),
        QStringLiteral("กดปุ่ม \"เพิ่มวัตถุดิบ\" เพื่อเริ่มต้น"), QStringLiteral("bomEmptyTitle"), parent)
        .page;
}

// Builds the card for the line at the given position. The delete button and the quantity field
// capture that position by value, so a card is right only while the holder's order matches.
// refresh keeps to this by rebuilding the cards when the keys or their order differ: after the
// first of three lines is removed, the other two get new cards with positions 0 and 1.
QWidget *BomManagementScreen::_buildBomItemCard(const BomItem &item, int index, QWidget *parent)
{
    QFrame *card = cardkit::card(parent);
    card->setObjectName(QStringLiteral("bomItemCard"));
    auto *rows = qobject_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    QLabel *name
        = detailkit::plain(item.materialName.value_or(QStringLiteral("ไม่ระบุชื่อ")), QStringLiteral("strong"), card);
    name->setObjectName(QStringLiteral("bomItemName"));
    texts->addWidget(name);
    if (item.materialBarcode && !item.materialBarcode->isEmpty())
        texts->addWidget(
            detailkit::plain(QStringLiteral("บาร์โค้ด: ") + *item.materialBarcode, QStringLiteral("muted"), card));
    auto *tags = new QHBoxLayout;
    // Only two labels exist: a material that is not of the raw kind is shown as a general product.
    const bool raw = item.materialType == Product::kRawMaterial;
    tags->addWidget(tagkit::tag(raw ? QStringLiteral("วัตถุดิบ") : QStringLiteral("สินค้าทั่วไป"),
        raw ? QStringLiteral("warning") : QStringLiteral("primary"), card));
    // An unknown cost leaves the text out, so it cannot be mistaken for a cost of 0.
    if (item.materialCost)
        tags->addWidget(detailkit::plain(
            QStringLiteral("ต้นทุน: ฿") + numfmt::formatFixed(*item.materialCost, 2), QStringLiteral("muted"), card));
    tags->addStretch(1);
    texts->addLayout(tags);
    top->addLayout(texts, 1);
    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("bomItemDelete"));
    remove->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kDanger))));
    remove->setToolTip(QStringLiteral("ลบ"));
    AppTheme::setVariant(remove, QStringLiteral("icon"));
    connect(remove, &QToolButton::clicked, this, [this, index] { core::runDetached(_confirmDelete(index), kOwner); });
    top->addWidget(remove, 0, Qt::AlignTop);
    rows->addLayout(top);

    auto *divider = new QFrame(card);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    rows->addWidget(divider);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(detailkit::plain(QStringLiteral("ปริมาณต่อหน่วย:"), QStringLiteral("fieldLabel"), card));
    auto *quantity = new QLineEdit(BomProvider::quantityText(item.quantity), card);
    quantity->setObjectName(QStringLiteral("bomItemQuantity"));
    quantity->setPlaceholderText(QStringLiteral("0.000"));
    quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pattern comes from BomProvider, as do the starting text and the parsing below, so the
    // rules for a quantity are kept in one place.
    quantity->setValidator(
        new QRegularExpressionValidator(QRegularExpression(BomProvider::quantityPattern()), quantity));
    // textEdited fires for the user's typing but not for texts set by code. A readable text goes
    // to the holder at once, without waiting for the field to lose focus. The refresh that a
    // change brings finds the same keys, so the field and its cursor stay. Replacing "2" with "5"
    // by way of an empty field leaves 2 in the holder until the "5" is typed.
    connect(quantity, &QLineEdit::textEdited, this, [this, index](const QString &text) {
        // An empty, unreadable or zero text keeps the line's quantity, without a message.
        if (const std::optional<double> value = BomProvider::parseQuantity(text))
            m_holder.updateQuantity(index, *value);
    });
    quantityRow->addWidget(quantity, 1);
    quantityRow->addWidget(detailkit::plain(QStringLiteral("หน่วย"), QString(), card));
    rows->addLayout(quantityRow);
    return card;
}

// Throws away all cards and builds them anew from the holder's lines, so the positions captured by
// the cards start from 0 again.
void BomManagementScreen::rebuildLines()
{
    // takeAt hands over the layout item, which must be deleted here, and returns null once the
    // layout is empty. Deleting the item does not delete its widget, hence the separate step; a
    // stretch has no widget.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        // deleteLater waits for the event loop, so a card whose own signal led here still exists
        // while its handler returns.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget *host = m_scroll->widget();
    const QList<BomItem> &items = m_holder.bomItems();
    if (items.isEmpty()) {
        // The stretch factor lets the empty page fill the area.
        m_lines->addWidget(_buildEmptyState(host), 1);
    } else {
        for (int i = 0; i < items.size(); ++i)
            m_lines->addWidget(_buildBomItemCard(items.at(i), i, host));
        // The closing stretch takes up the spare height, so a few cards stay at the top at their
        // own size.
        m_lines->addStretch(1);
    }
}

// Brings the page in line with the holder. It can run as often as the holder reports a change,
// because the cheap parts are simply set again and the costly cards are rebuilt only when needed.
void BomManagementScreen::refresh()
{
    const bool saving = m_holder.isSaving();
    // The save button shows only while there are unsaved changes, and it is disabled during a save
    // so that a second click cannot start another.
    m_save->setVisible(m_holder.hasChanges());
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("กำลังบันทึก...") : QStringLiteral("บันทึก"));
    m_save->setIcon(saving ? QIcon()
                           : QIcon(CustomIcons::materialIcon(
                               QStringLiteral("save"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kOnPrimary))));
    m_pages->setCurrentIndex(m_holder.isLoading() ? 0 : 1);
    const std::optional<QString> &error = m_holder.error();
    m_banner->setVisible(error.has_value());
    m_bannerText->setText(error.value_or(QString()));
    const auto keys = lineKeys(m_holder.bomItems());
    // The flag covers the first run: an empty bill has no keys, which equals the initially empty
    // m_shownLines, and without the flag the empty page would not be built.
    if (!m_linesShown || keys != m_shownLines) {
        m_shownLines = keys;
        m_linesShown = true;
        rebuildLines();
    }
}

// Nothing of the screen is used after the await, so no check is needed; what the load changes in
// the holder reaches the page through refresh.
QCoro::Task<void> BomManagementScreen::_loadBomItems()
{
    co_await m_holder.loadBomItems(m_product.id);
}

// Reports the outcome of the holder's save. On failure the message is the holder's error, or a
// general text when it has none.
QCoro::Task<void> BomManagementScreen::_saveBom()
{
    // The screen may be closed while the save runs; the pointer then turns null and no message is
    // shown.
    const QPointer<BomManagementScreen> alive(this);
    const bool saved = co_await m_holder.saveBomItems(m_product.id);
    if (!alive)
        co_return;
    if (saved)
        core::showSnack(this, QStringLiteral("✅ บันทึก BOM สำเร็จ"), core::SnackKind::Success);
    else
        core::showSnack(this, QStringLiteral("❌ ") + m_holder.error().value_or(QStringLiteral("บันทึกไม่สำเร็จ")),
            core::SnackKind::Error);
}

// Loads the materials before opening the picker, which works on the same holder. The screen is
// checked after each of the two awaits, since it can be closed during either one.
QCoro::Task<void> BomManagementScreen::_showAddMaterialDialog()
{
    const QPointer<BomManagementScreen> alive(this);
    co_await m_holder.loadAvailableMaterials();
    if (!alive)
        co_return;
    const std::optional<BomMaterialPicker::Answer> chosen
        = co_await core::askDialog(new BomMaterialPicker(m_holder, window()));
    // No answer from the picker means that nothing is added.
    if (!alive || !chosen)
        co_return;
    // A material already in the bill is refused by the holder; its banner says so.
    m_holder.addBomItem(chosen->first, chosen->second);
}

// Asks before removing a line, then finds the line again by its material, because the position may
// no longer be right after the answer.
QCoro::Task<void> BomManagementScreen::_confirmDelete(int index)
{
    const QPointer<BomManagementScreen> alive(this);
    // The position comes from a card and is checked against the holder's present list before it is
    // used.
    if (index < 0 || index >= m_holder.bomItems().size())
        co_return;
    // A copy, not a reference: the holder's list can change during the question, and the material
    // id is needed afterwards.
    const BomItem item = m_holder.bomItems().at(index);
    const questionkit::Question question = questionkit::confirmDelete(QStringLiteral("bomDeleteQuestion"),
        QStringLiteral("คุณต้องการลบ \"") + item.materialName.value_or(QString())
            + QStringLiteral("\" ออกจาก BOM หรือไม่?"));
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    // The line may have moved while the question was open.
    const QList<BomItem> &items = m_holder.bomItems();
    for (int i = 0; i < items.size(); ++i) {
        // Compares the material and not the line's id, since a line may have no id.
        if (items.at(i).materialProductId == item.materialProductId) {
            // The removal changes the list being walked, so the coroutine returns right after it.
            m_holder.removeBomItem(i);
            co_return;
        }
    }
}
