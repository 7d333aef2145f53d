#include "screens/selling/cart_panel.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_line_edit.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/cart_totals_rows.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/selling/cart_line_editor.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

} // namespace

// ---- CartItemCard ----

CartItemCard::CartItemCard(const CartItem &item, qsizetype index, std::function<void()> onRemove,
    std::function<void(double)> onQuantityChanged, std::function<void(CartItemCard *)> onTap, QWidget *parent)
    : QFrame(parent)
    , m_item(item)
    , m_index(index)
    , m_onRemove(std::move(onRemove))
    , m_onQuantityChanged(std::move(onQuantityChanged))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("cartItemCard"));
    AppTheme::setVariant(this, QStringLiteral("card"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap);
    layout->setSpacing(AppTheme::kGapSmall);
    auto *top = new QHBoxLayout;
    auto *name = detailkit::line(item.productName, QString(), this);
    name->setObjectName(QStringLiteral("cartItemName"));
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    top->addWidget(name, 1);
    auto *edit = new QLabel(this);
    edit->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)));
    top->addWidget(edit, 0, Qt::AlignTop);
    layout->addLayout(top);
    if (!item.serialNumbers.isEmpty()) {
        auto *serials
            = detailkit::line(QString::number(item.serialNumbers.size()) + QStringLiteral(" Serial"), QString(), this);
        AppTheme::setTextColor(serials, QColor(AppTheme::kPrimaryDark));
        layout->addWidget(serials);
    }
    auto *bottom = new QHBoxLayout;
    auto *chip = detailkit::line(quantityChipText(), QString(), this);
    chip->setObjectName(QStringLiteral("cartItemQuantity"));
    AppTheme::setVariant(chip, QStringLiteral("chip"), QStringLiteral("info"));
    bottom->addWidget(chip, 0, Qt::AlignBottom);
    bottom->addStretch();
    auto *amounts = new QVBoxLayout;
    auto *unit = new QLabel(this);
    unit->setObjectName(QStringLiteral("cartItemUnitPrice"));
    unit->setAlignment(Qt::AlignRight);
    if (item.isSpecialPrice()) {
        // The struck-through normal price comes from our own numbers only, so rich text is safe;
        // the unit name is escaped.
        unit->setTextFormat(Qt::RichText);
        unit->setText(QStringLiteral("<s>") + numfmt::formatCounterBaht(*item.originalPrice) + QStringLiteral("</s> ")
            + unitPriceText().toHtmlEscaped());
        AppTheme::setTextColor(unit, QColor(AppTheme::kPrimaryDark));
    } else {
        unit->setTextFormat(Qt::PlainText);
        unit->setText(unitPriceText());
        AppTheme::setTextColor(unit, QColor(AppTheme::kTextSecondary));
    }
    auto *total = detailkit::line(totalText(), QString(), this);
    total->setObjectName(QStringLiteral("cartItemTotal"));
    total->setAlignment(Qt::AlignRight);
    QFont big = total->font();
    big.setBold(true);
    big.setPixelSize(AppTheme::kSubtitlePx);
    total->setFont(big);
    AppTheme::setTextColor(total, QColor(AppTheme::kPrimaryDark));
    amounts->addWidget(unit);
    amounts->addWidget(total);
    bottom->addLayout(amounts);
    layout->addLayout(bottom);
}

QString CartItemCard::quantityChipText() const
{
    QString text
        = TranslationExtension::tr(QStringLiteral("qty")) + QStringLiteral(": ") + CartLineEdit::quantityLabel(m_item);
    if (m_item.packagingId >= 1 && m_item.packagingName)
        text += u' ' + *m_item.packagingName;
    return text;
}

QString CartItemCard::unitPriceText() const
{
    const QString unit = m_item.packagingId <= 0 ? QStringLiteral("ชิ้น") : m_item.packagingName.value_or(QString());
    return numfmt::formatCounterBaht(m_item.price) + QStringLiteral(" ต่อ") + unit;
}

QString CartItemCard::totalText() const
{
    return numfmt::formatCounterBaht(m_item.price * m_item.quantity);
}

void CartItemCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap(this);
}

// ---- CartPanel ----

CartPanel::CartPanel(core::AppScope &scope, std::function<void()> onCheckout, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_cart(scope.get<CartProvider>())
    , m_products(scope.get<ProductProvider>())
    , m_settings(scope.get<SettingsProvider>())
    , m_onCheckout(std::move(onCheckout))
{
    setObjectName(QStringLiteral("cartPanel"));
    auto *layout = new QVBoxLayout(this);
    // The pay button stands clear of the window's bottom edge.
    layout->setContentsMargins(0, 0, 0, AppTheme::kGap);
    layout->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_lines = new QWidget(m_scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
    m_linesLayout->setSpacing(AppTheme::kGap);
    m_scroll->setWidget(m_lines);
    layout->addWidget(m_scroll, 1);

    m_emptyState = new QWidget(this);
    m_emptyState->setObjectName(QStringLiteral("cartEmptyState"));
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->addStretch();
    auto *icon = new QLabel(m_emptyState);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("remove_shopping_cart"), 64, QColor(AppTheme::kTextHint)));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    for (const QString &key : { QStringLiteral("cart_is_empty_message"), QStringLiteral("add_products_to_start") }) {
        auto *text = detailkit::line(TranslationExtension::tr(key), QString(), m_emptyState);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setTextColor(text, QColor(AppTheme::kTextHint));
        emptyLayout->addWidget(text);
    }
    emptyLayout->addStretch();
    layout->addWidget(m_emptyState, 1);

    m_totals = new QFrame(this);
    m_totals->setObjectName(QStringLiteral("cartTotals"));
    AppTheme::setVariant(m_totals, QStringLiteral("quietBox"));
    m_totalsLayout = new QVBoxLayout(m_totals);
    m_totalsLayout->setContentsMargins(
        AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    layout->addWidget(m_totals);

    m_checkout = new QPushButton(this);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("payment"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    m_checkout->setMinimumHeight(AppTheme::kProminentButtonHeight);
    AppTheme::setVariant(m_checkout, QStringLiteral("primary"));
    connect(m_checkout, &QPushButton::clicked, this, [this] {
        if (m_onCheckout)
            m_onCheckout();
    });
    layout->addWidget(m_checkout);

    connect(&m_cart, &core::ChangeNotifier::changed, this, &CartPanel::rebuild);
    connect(&m_settings, &core::ChangeNotifier::changed, this, &CartPanel::rebuildTotals);
    rebuild();
}

QList<CartItemCard *> CartPanel::cards() const
{
    return m_lines->findChildren<CartItemCard *>(Qt::FindDirectChildrenOnly);
}

void CartPanel::rebuild()
{
    const QList<CartItemCard *> old = cards();
    for (CartItemCard *card : old)
        card->deleteLater();
    while (QLayoutItem *item = m_linesLayout->takeAt(0))
        delete item;
    const QList<CartItem> &items = m_cart.items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *card = new CartItemCard(
            items.at(i), i, [this, i] { confirmRemove(i); },
            [this, i](double quantity) { m_cart.updateItemQuantityAt(i, quantity); },
            [this](CartItemCard *c) { openEditor(c); }, m_lines);
        m_linesLayout->addWidget(card);
    }
    m_linesLayout->addStretch();
    m_scroll->setVisible(!items.isEmpty());
    m_emptyState->setVisible(items.isEmpty());
    m_checkout->setText(
        CartTotalsRows::checkoutLabel(TranslationExtension::tr(QStringLiteral("checkout")), items.size()));
    m_checkout->setEnabled(!items.isEmpty());
    rebuildTotals();
    if (!items.isEmpty())
        QTimer::singleShot(0, this, &CartPanel::scrollToEnd);
}

void CartPanel::scrollToEnd()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CartPanel::rebuildTotals()
{
    while (QLayoutItem *item = m_totalsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                if (inner->widget())
                    inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    m_rows.clear();
    if (m_cart.isCalculating()) {
        m_totalsLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 20, m_totals), 0, Qt::AlignCenter);
        return;
    }
    using K = CartTotalsRow::Kind;
    for (const CartTotalsRow &row : CartTotalsRows::rows(m_cart, m_settings.vatRate(), m_settings.pointsPerUnit())) {
        if (row.kind == K::Divider) {
            auto *line = new QFrame(m_totals);
            line->setFrameShape(QFrame::HLine);
            m_totalsLayout->addWidget(line);
            continue;
        }
        const bool keyed = row.kind == K::Subtotal || row.kind == K::Vat || row.kind == K::Total;
        const QString label = (keyed ? TranslationExtension::tr(row.label) : row.label) + row.suffix;
        m_rows.append(label + u'|' + row.amount);
        auto *line = new QHBoxLayout;
        auto *left = detailkit::line(label, QString(), m_totals);
        auto *right = detailkit::line(row.amount, QString(), m_totals);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (row.kind == K::Total) {
            QFont f = right->font();
            f.setBold(true);
            f.setPixelSize(AppTheme::kTitlePx);
            right->setFont(f);
            right->setObjectName(QStringLiteral("cartGrandTotal"));
            AppTheme::setTextColor(right, QColor(AppTheme::kPrimaryDark));
            QFont lf = left->font();
            lf.setPixelSize(AppTheme::kSubtitlePx);
            left->setFont(lf);
        } else if (row.kind == K::Discount) {
            QFont f = right->font();
            f.setBold(true);
            right->setFont(f);
            AppTheme::setTextColor(right, QColor(AppTheme::kSuccessText));
        } else if (row.kind == K::Points) {
            AppTheme::setTextColor(right, QColor(AppTheme::kWarning));
        }
        line->addWidget(left);
        line->addStretch();
        line->addWidget(right);
        m_totalsLayout->addLayout(line);
    }
}

void CartPanel::confirmRemove(qsizetype index)
{
    core::runDetached(askRemove(index), QStringLiteral("CartPanel"));
}

QCoro::Task<void> CartPanel::askRemove(qsizetype index)
{
    if (index < 0 || index >= m_cart.items().size())
        co_return;
    questionkit::Question question = questionkit::confirmQuestion(QStringLiteral("removeItemDialog"),
        TranslationExtension::tr(QStringLiteral("remove_item_title")),
        TranslationExtension::tr(QStringLiteral("remove")) + u' ' + m_cart.items().at(index).productName + u' '
            + TranslationExtension::tr(QStringLiteral("from_cart")) + u'?',
        TranslationExtension::tr(QStringLiteral("remove")));
    question.cancelLabel = TranslationExtension::tr(QStringLiteral("cancel"));
    question.confirmObjectName = QStringLiteral("confirmRemoveButton");
    const QPointer<CartPanel> self(this);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (self && yes)
        removeLine(index);
}

void CartPanel::removeLine(qsizetype index)
{
    const qsizetype before = m_cart.items().size();
    m_cart.removeItemAt(index);
    if (before != 1)
        return;
    // The provider lives in the application's tree and outlasts this panel, so the write may finish
    // after the panel is gone.
    const std::optional<Shift> &shift = m_scope.get<ShiftProvider>().currentShift();
    core::runDetached(m_scope.get<DubiousLogProvider>().logIfEnabled(&m_settings, QStringLiteral("ลบรายการสุดท้ายในบิล"),
                          QStringLiteral("clear_bill_items"), shift ? std::optional<qint64>(shift->id) : std::nullopt,
                          std::nullopt, std::nullopt, QStringLiteral("Failed to log remove last item: ")),
        QStringLiteral("CartPanel"));
}

void CartPanel::openEditor(CartItemCard *card)
{
    CartLineEditor::openFor(
        m_scope, card->item(), card->index(),
        [this, index = card->index()](double quantity) { m_cart.updateItemQuantityAt(index, quantity); },
        [this, index = card->index()] { confirmRemove(index); }, this);
}
