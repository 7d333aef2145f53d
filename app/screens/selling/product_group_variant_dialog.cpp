/*
 * Narrows the products of one group by at most one value per attribute and passes the tapped
 * product to a callback. The constructor builds the filter chips and the product grid, then calls
 * arrange() and refresh() once. A chip click goes through choose(), which changes m_choices, and
 * refresh() then derives the checked chips, the count, m_shown and the grid's model from it. A
 * tile tap is looked up in m_shown and ends in tapVariant(), which closes the dialog before
 * calling back.
 */
#include "screens/selling/product_group_variant_dialog.h"

#include "core/ui/dialog_frame.h"
#include "providers/products/product_provider.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ProductGroupVariantDialog::ProductGroupVariantDialog(ProductGroup group, QList<Product> products,
    std::function<void(const Product &)> onTap, const ProductGridModel &tiles, QWidget *parent)
    : QDialog(parent)
    , m_group(std::move(group))
    , m_products(std::move(products))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("productGroupVariantDialog"));
    setWindowTitle(m_group.name);
    const QRect screen = parent ? parent->window()->geometry() : QApplication::primaryScreen()->availableGeometry();
    // 85 % of the parent's window, or of the primary screen without a parent: 1280 x 800 gives
    // 1088 x 680. The dialog isn't visible yet, so Qt holds the resize event back until it is
    // shown, and arrange() doesn't meet the still null m_body.
    resize(int(screen.width() * 0.85), int(screen.height() * 0.85));
    core::DialogFrame frame(this, m_group.name, QString());
    QLabel *title = frame.title();
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The header's close is a worded button rather than the frame's icon.
    auto *close = new QPushButton(QStringLiteral("ปิด"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    frame.header()->addWidget(close);
    QVBoxLayout *layout = frame.column();

    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *filters = new QWidget(this);
    m_filters = filters;
    filters->setObjectName(QStringLiteral("variantFilters"));
    AppTheme::setVariant(filters, QStringLiteral("quietBox"));
    auto *filterLayout = new QVBoxLayout(filters);
    const QList<GroupAttribute> attributes = ProductGroupVariants::attributes(m_group);
    if (attributes.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("ไม่มีตัวกรอง"), filters);
        none->setAlignment(Qt::AlignCenter);
        filterLayout->addWidget(none);
    } else {
        filterLayout->addWidget(new QLabel(QStringLiteral("ตัวกรอง"), filters));
        for (const GroupAttribute &a : attributes) {
            // An attribute gets its entry even when it has no values to offer; nullopt stands for
            // no restriction.
            m_choices.insert(a.name, std::nullopt);
            auto *name = new QLabel(a.name, filters);
            name->setTextFormat(Qt::PlainText);
            filterLayout->addWidget(name);
            if (a.values.isEmpty()) {
                filterLayout->addWidget(new QLabel(QStringLiteral("ไม่มีตัวเลือก"), filters));
                continue;
            }
            auto *row = new QHBoxLayout;
            // The leading nullopt becomes the "ทั้งหมด" chip, so the values Red and Blue make
            // three chips.
            QList<std::optional<QString>> values { std::nullopt };
            for (const QString &v : a.values)
                values.append(v);
            for (const std::optional<QString> &v : values) {
                auto *chip = new QPushButton(v.value_or(QStringLiteral("ทั้งหมด")), filters);
                // Named by its attribute and value ("variantChip:Colour" for all, "variantChip:Colour=Red").
                chip->setObjectName(
                    QStringLiteral("variantChip:") + a.name + (v ? QStringLiteral("=") + *v : QString()));
                chip->setCheckable(true);
                // The attribute name and value are captured by copy, because the list they come
                // from ends with the constructor.
                connect(chip, &QPushButton::clicked, this, [this, attribute = a.name, v] { choose(attribute, v); });
                m_chips.append({ a.name, { v, chip } });
                row->addWidget(chip);
            }
            row->addStretch();
            filterLayout->addLayout(row);
        }
    }
    filterLayout->addStretch();
    auto *variants = new QWidget(this);
    m_variants = variants;
    auto *variantLayout = new QVBoxLayout(variants);
    m_count = new QLabel(variants);
    m_count->setObjectName(QStringLiteral("variantCount"));
    // Starts empty; refresh() at the end of the constructor puts in the first products.
    m_model = tiles.fixedCopy({}, this);
    // The grid shows the model's empty text ("ไม่พบสินค้าที่ตรงกับเงื่อนไข") when nothing is left.
    m_grid = new ProductGrid(
        m_model,
        [this](const Product &p) {
            // The grid reports a product, not a row, so the row is found again by id.
            for (qsizetype row = 0; row < m_shown.size(); ++row)
                if (m_shown.at(row).id == p.id) {
                    tapVariant(int(row));
                    return;
                }
        },
        variants);
    m_grid->setObjectName(QStringLiteral("variantGrid"));
    variantLayout->addWidget(m_count);
    variantLayout->addWidget(m_grid, 1);
    m_body->addWidget(filters);
    m_body->addWidget(variants);
    layout->addLayout(m_body, 1);
    // Comes after both panes are in m_body, since setStretchFactor() only works on widgets already
    // in the layout, and after m_grid is made.
    arrange();
    refresh();
}

void ProductGroupVariantDialog::openFor(const ProductGroup &group, const ProductGridModel &tiles,
    std::function<void(const Product &)> onTap, QWidget *parent)
{
    // open() returns at once, so the caller doesn't wait for a choice; the result arrives only
    // through onTap. The dialog must be on the heap because it deletes itself.
    auto *dialog = new ProductGroupVariantDialog(group, tiles.products().products(), std::move(onTap), tiles, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ProductGroupVariantDialog::choose(const QString &attribute, const std::optional<QString> &value)
{
    // A tap on the chosen value clears it; "ทั้งหมด" while selected changes nothing.
    if (value && m_choices.value(attribute) == value)
        m_choices[attribute] = std::nullopt;
    else
        m_choices[attribute] = value;
    refresh();
}

void ProductGroupVariantDialog::refresh()
{
    // A click has already toggled the checkable chip by itself, so each chip is set again from
    // m_choices. That also re-checks "ทั้งหมด" when it is tapped while selected. setChecked()
    // doesn't emit clicked, so this can't call choose() again.
    for (const auto &entry : m_chips)
        entry.second.second->setChecked(m_choices.value(entry.first) == entry.second.first);
    // Filters from the full m_products, not from the last m_shown, so clearing a choice brings
    // products back.
    m_shown = ProductGroupVariants::variants(m_products, m_group.id, m_choices);
    m_count->setText(QStringLiteral("พบ ") + QString::number(m_shown.size()) + QStringLiteral(" สินค้า"));
    m_model->setFixedProducts(m_shown);
}

void ProductGroupVariantDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void ProductGroupVariantDialog::arrange()
{
    // The dialog keeps the screen's proportions, so its own shape says how the screen stands.
    m_landscape = width() > height();
    // A square dialog counts as portrait, because m_landscape needs the width to be strictly
    // greater.
    m_body->setDirection(m_landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The stretch factors share the space 4:6 side by side and 3:7 stacked, so 1000 free pixels
    // split into about 400 and 600 in landscape, as far as the panes' minimum sizes allow.
    m_body->setStretchFactor(m_filters, m_landscape ? 4 : 3);
    m_body->setStretchFactor(m_variants, m_landscape ? 6 : 7);
    const int columns = m_landscape ? 3 : 2;
    m_grid->setColumns(columns, 4.0 / 3.0);
}

void ProductGroupVariantDialog::tapVariant(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // The product and the callback are copied before accept(), so the call below doesn't depend on
    // the dialog's members once it has closed. Closing first also keeps this dialog out of the way
    // of whatever the callback opens.
    const Product chosen = m_shown.at(row);
    const auto onTap = m_onTap;
    accept();
    if (onTap)
        onTap(chosen);
}
