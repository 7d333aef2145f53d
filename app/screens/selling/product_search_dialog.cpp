/*
 * Shows a search field over a list of stored products and keeps the one the user picks. The
 * constructor builds the widgets and loads the offered products into m_all once; after that each
 * text change runs _search(), which filters m_all into m_shown and rebuilds the list from it. List
 * rows and m_shown share the same index, which choose() relies on to turn a clicked row into
 * m_chosen before accepting.
 */
#include "screens/selling/product_search_dialog.h"

#include "icons/custom_icons.h"
#include "providers/selling/stored_product_search.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ProductSearchDialog::ProductSearchDialog(Offer offer, QWidget *parent)
    : QDialog(parent)
    , m_offer(offer)
{
    setObjectName(QStringLiteral("productSearchDialog"));
    setWindowTitle(QStringLiteral("ค้นหาสินค้า"));
    const QRect screen = (parent ? parent->window()->geometry() : QApplication::primaryScreen()->availableGeometry());
    const bool portrait = screen.height() > screen.width();
    // A portrait 800 x 1280 window gives 768 x 1024; a landscape 1280 x 800 one gives 600 x 640,
    // as the width is capped at 600.
    resize(portrait ? screen.width() - 32 : std::min(600, screen.width() - 80), int(screen.height() * 0.8));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, AppTheme::kGapLarge);

    auto *header = new QWidget(this);
    // The house's blue bar (styled by its object name), with white text.
    header->setObjectName(QStringLiteral("AppBar"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headerLayout = new QHBoxLayout(header);
    auto *icon = new QLabel(header);
    icon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    auto *title = new QLabel(QStringLiteral("ค้นหาสินค้า"), header);
    title->setTextFormat(Qt::PlainText);
    AppTheme::setTextColor(title, QColor(AppTheme::kOnPrimary));
    auto *close = new QPushButton(header);
    close->setObjectName(QStringLiteral("closeSearchButton"));
    close->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary))));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(icon);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(close);
    layout->addWidget(header);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("productSearchField"));
    m_field->setPlaceholderText(QStringLiteral("ค้นหาชื่อสินค้าหรือบาร์โค้ด..."));
    m_field->setClearButtonEnabled(true);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(AppTheme::kGapLarge, 0, AppTheme::kGapLarge, 0);
    fieldRow->addWidget(m_field);
    layout->addLayout(fieldRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("productSearchList"));
    m_list->setUniformItemSizes(true);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("productSearchEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    // The list and the empty text have the same stretch, and _search() shows just one of them, so
    // the visible one takes the whole space.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty, 1);
    connect(m_field, &QLineEdit::textChanged, this, &ProductSearchDialog::_search);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Must follow the creation of m_list and m_empty, since the first _search() fills them.
    _loadProducts();
    m_field->setFocus();
}

void ProductSearchDialog::_loadProducts()
{
    // Read once per dialog, so products stored while it is open don't appear until it is opened
    // again.
    m_all = storedsearch::loadOffered(m_offer);
    _search(m_field->text());
}

void ProductSearchDialog::_search(const QString &text)
{
    m_shown = storedsearch::search(m_all, text, m_offer);
    // clear() deletes the old items, so no QListWidgetItem pointer may be kept across searches.
    m_list->clear();
    for (const Product &p : std::as_const(m_shown)) {
        QString line = p.name;
        // A missing barcode and an empty one are treated alike: the line is left out, and the
        // entry shows just the name and the price.
        if (p.barcode && !p.barcode->isEmpty())
            line += QStringLiteral("\nบาร์โค้ด: ") + *p.barcode;
        line += QStringLiteral("\nราคา: ") + numfmt::formatCounterBaht(p.price);
        // Passing m_list to the constructor appends the item and hands over its ownership. Adding
        // in the order of m_shown keeps row and index equal.
        auto *item = new QListWidgetItem(line, m_list);
        item->setIcon(QIcon(CustomIcons::materialIcon(
            QStringLiteral("arrow_forward_ios"), AppTheme::kIconSize, QColor(AppTheme::kTextHint))));
    }
    const bool none = m_shown.isEmpty();
    m_list->setVisible(!none);
    m_empty->setVisible(none);
    m_empty->setText(storedsearch::emptyText(text));
}

void ProductSearchDialog::choose(int row)
{
    // Also covers the -1 that QListWidget::row() returns for an item it doesn't hold.
    if (row < 0 || row >= m_shown.size())
        return;
    // Set before accept(), so that chosen() is already filled when the accepted signal goes out.
    // After a rejection it stays empty.
    m_chosen = m_shown.at(row);
    accept();
}
