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
#include "utils/changed_span.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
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

// ---- CartItemCard ----

CartItemCard::CartItemCard(const CartItem &item, qsizetype index, std::function<void(qsizetype)> onRemove,
    std::function<void(qsizetype, double)> onQuantityChanged, std::function<void(CartItemCard *)> onTap,
    QWidget *parent)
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
    m_name = detailkit::line(QString(), QString(), this);
    m_name->setObjectName(QStringLiteral("cartItemName"));
    m_name->setWordWrap(true);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    top->addWidget(m_name, 1);
    auto *edit = new QLabel(this);
    edit->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)));
    top->addWidget(edit, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_serials = detailkit::line(QString(), QString(), this);
    AppTheme::setTextColor(m_serials, QColor(AppTheme::kPrimaryDark));
    layout->addWidget(m_serials);
    auto *bottom = new QHBoxLayout;
    m_chip = detailkit::line(QString(), QString(), this);
    m_chip->setObjectName(QStringLiteral("cartItemQuantity"));
    AppTheme::setVariant(m_chip, QStringLiteral("chip"), QStringLiteral("info"));
    bottom->addWidget(m_chip, 0, Qt::AlignBottom);
    bottom->addStretch();
    auto *amounts = new QVBoxLayout;
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("cartItemUnitPrice"));
    m_unit->setAlignment(Qt::AlignRight);
    m_total = detailkit::line(QString(), QString(), this);
    m_total->setObjectName(QStringLiteral("cartItemTotal"));
    m_total->setAlignment(Qt::AlignRight);
    QFont big = m_total->font();
    big.setBold(true);
    big.setPixelSize(AppTheme::kSubtitlePx);
    m_total->setFont(big);
    AppTheme::setTextColor(m_total, QColor(AppTheme::kPrimaryDark));
    amounts->addWidget(m_unit);
    amounts->addWidget(m_total);
    bottom->addLayout(amounts);
    layout->addLayout(bottom);
    _showItem();
}

bool CartItemCard::showsAlike(const CartItem &a, const CartItem &b)
{
    return a.productId == b.productId && a.productName == b.productName && a.price == b.price
        && a.quantity == b.quantity && a.isWeight == b.isWeight && a.productType == b.productType
        && a.packagingId == b.packagingId && a.packagingName == b.packagingName && a.originalPrice == b.originalPrice
        && a.serialNumbers == b.serialNumbers;
}

void CartItemCard::setItem(const CartItem &item)
{
    m_item = item;
    _showItem();
}

void CartItemCard::_showItem()
{
    const CartItem &item = m_item;
    m_name->setText(item.productName);
    m_serials->setVisible(!item.serialNumbers.isEmpty());
    if (!item.serialNumbers.isEmpty())
        m_serials->setText(QString::number(item.serialNumbers.size()) + QStringLiteral(" Serial"));
    m_chip->setText(quantityChipText());
    const bool special = item.isSpecialPrice();
    if (special) {
        // The struck-through normal price comes from our own numbers only, so rich text is safe;
        // the unit name is escaped.
        m_unit->setTextFormat(Qt::RichText);
        m_unit->setText(QStringLiteral("<s>") + numfmt::formatCounterBaht(*item.originalPrice) + QStringLiteral("</s> ")
            + unitPriceText().toHtmlEscaped());
    } else {
        m_unit->setTextFormat(Qt::PlainText);
        m_unit->setText(unitPriceText());
    }
    if (m_shownSpecial != special) {
        AppTheme::setTextColor(m_unit, QColor(special ? AppTheme::kPrimaryDark : AppTheme::kTextSecondary));
        m_shownSpecial = special;
    }
    m_total->setText(totalText());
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

    m_linesLayout->addStretch();
    connect(&m_cart, &core::ChangeNotifier::changed, this, &CartPanel::follow);
    connect(&m_settings, &core::ChangeNotifier::changed, this, &CartPanel::rebuildTotals);
    follow();
}

CartItemCard *CartPanel::_makeCard(const CartItem &item, qsizetype index)
{
    return new CartItemCard(
        item, index, [this](qsizetype at) { confirmRemove(at); },
        [this](qsizetype at, double quantity) { m_cart.updateItemQuantityAt(at, quantity); },
        [this](CartItemCard *c) { openEditor(c); }, m_lines);
}

void CartPanel::follow()
{
    const QList<CartItem> &items = m_cart.items();
    QList<CartItem> shown;
    shown.reserve(m_cards.size());
    for (const CartItemCard *card : std::as_const(m_cards))
        shown.append(card->item());
    const changedspan::Span span = changedspan::between(shown, items, &CartItemCard::showsAlike);
    const qsizetype kept = std::min(span.oldCount, span.newCount);
    for (qsizetype i = 0; i < kept; ++i)
        m_cards.at(span.start + i)->setItem(items.at(span.start + i));
    for (qsizetype i = span.oldCount - 1; i >= kept; --i) {
        CartItemCard *gone = m_cards.takeAt(span.start + i);
        m_linesLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = kept; i < span.newCount; ++i) {
        const qsizetype at = span.start + i;
        CartItemCard *card = _makeCard(items.at(at), at);
        m_cards.insert(at, card);
        m_linesLayout->insertWidget(int(at), card);
    }
    // The lines after the stretch keep their cards; only their places in the cart may move.
    for (qsizetype i = span.start + span.newCount; i < m_cards.size(); ++i)
        m_cards.at(i)->setIndex(i);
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
    using K = CartTotalsRow::Kind;
    QList<CartTotalsRow> rows;
    QList<int> kinds;
    if (m_cart.isCalculating())
        kinds.append(-1);
    else
        rows = CartTotalsRows::rows(m_cart, m_settings.vatRate(), m_settings.pointsPerUnit());
    for (const CartTotalsRow &row : rows)
        kinds.append(int(row.kind));
    m_rows.clear();
    QStringList labels;
    for (const CartTotalsRow &row : rows) {
        if (row.kind == K::Divider) {
            labels.append(QString());
            continue;
        }
        const bool keyed = row.kind == K::Subtotal || row.kind == K::Vat || row.kind == K::Total;
        labels.append((keyed ? TranslationExtension::tr(row.label) : row.label) + row.suffix);
        m_rows.append(labels.last() + u'|' + row.amount);
    }
    if (kinds == m_rowKinds) {
        // The same rows: only their figures and labels can have changed.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!m_rowAmounts.at(i))
                continue;
            m_rowLabels.at(i)->setText(labels.at(i));
            m_rowAmounts.at(i)->setText(rows.at(i).amount);
        }
        return;
    }
    m_rowKinds = kinds;
    m_rowLabels.clear();
    m_rowAmounts.clear();
    listpage::clearLayout(m_totalsLayout);
    if (m_cart.isCalculating()) {
        m_totalsLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 20, m_totals), 0, Qt::AlignCenter);
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CartTotalsRow &row = rows.at(i);
        if (row.kind == K::Divider) {
            auto *line = new QFrame(m_totals);
            line->setFrameShape(QFrame::HLine);
            m_totalsLayout->addWidget(line);
            m_rowLabels.append(nullptr);
            m_rowAmounts.append(nullptr);
            continue;
        }
        auto *line = new QHBoxLayout;
        auto *left = detailkit::line(labels.at(i), QString(), m_totals);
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
        m_rowLabels.append(left);
        m_rowAmounts.append(right);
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
    // The card shows what the cart holds; the editor starts from the cart's own line, with the
    // parts a card does not show.
    const qsizetype index = card->index();
    if (index < 0 || index >= m_cart.items().size())
        return;
    CartLineEditor::openFor(
        m_scope, m_cart.items().at(index), index,
        [this, index](double quantity) { m_cart.updateItemQuantityAt(index, quantity); },
        [this, index] { confirmRemove(index); }, this);
}
