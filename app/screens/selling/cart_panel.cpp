/*
 * Shows the cart with its totals and pay button and carries the cashier's taps back to the cart.
 * Redrawing starts from a change notice: the cart's runs follow, which refreshes list, empty
 * state, button and totals, while the settings' runs rebuildTotals alone. A tap on a card opens
 * the line editor, whose callbacks change a quantity or lead through confirmRemove, askRemove and
 * removeLine. Those act on the cart and leave the redraw to its notice. Lines are addressed by
 * their index in the cart throughout.
 */
#include "screens/selling/cart_panel.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/cart_totals_rows.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_line_model.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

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

    m_model = new CartLineModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("cartLines"));
    m_view->setModel(m_model);
    // setItemDelegate does not take ownership; the view, as parent, deletes the delegate.
    m_view->setItemDelegate(new CartLineDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSpacing(AppTheme::kGap);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards are as wide as the list: laid out again when its scroll bar comes or goes.
    m_view->setResizeMode(QListView::Adjust);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse moves must arrive without a button held for the delegate to get its hover state.
    m_view->setMouseTracking(true);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    // The row equals the index in the cart, since follow gives the model the lines in the cart's
    // order.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { openEditor(index.row()); });
    // The list eases to its end when the lines change. It lays out its rows later than the change
    // that brought them, and the totals box below can grow or shrink after it: the end stays in
    // view through those, the scroll carried on from where it is to the new end, until the
    // cashier scrolls the list, which stops it where the cashier put it.
    QScrollBar *bar = m_view->verticalScrollBar();
    m_scroll = new QPropertyAnimation(bar, "value", this);
    m_scroll->setObjectName(QStringLiteral("cartScroll"));
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_keepEnd)
            scrollToEnd();
    });
    // actionTriggered comes from the user's own scrolling, not from setValue, so the animation
    // does not switch itself off.
    connect(bar, &QScrollBar::actionTriggered, this, [this] {
        m_keepEnd = false;
        m_scroll->stop();
    });
    layout->addWidget(m_view, 1);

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
    // The list and this notice have the same stretch, and follow shows one of them at a time, so
    // each fills the same space.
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

    connect(&m_cart, &core::ChangeNotifier::changed, this, &CartPanel::follow);
    // The tax rate and the points rate come from the settings and affect only the totals box.
    connect(&m_settings, &core::ChangeNotifier::changed, this, &CartPanel::rebuildTotals);
    follow();
}

// Runs on each notice of the cart, whatever changed. m_keepEnd is set again each time, so a change
// to a cart with lines takes the list to its end even after the cashier has scrolled.
void CartPanel::follow()
{
    const QList<CartItem> &items = m_cart.items();
    m_model->follow(items);
    m_view->setVisible(!items.isEmpty());
    m_emptyState->setVisible(items.isEmpty());
    m_checkout->setText(
        CartTotalsRows::checkoutLabel(TranslationExtension::tr(QStringLiteral("checkout")), items.size()));
    m_checkout->setEnabled(!items.isEmpty());
    rebuildTotals();
    // The end of the list, where a new line comes.
    if (!items.isEmpty()) {
        m_keepEnd = true;
        // Put off until the event loop runs again, as the scroll bar's range may still be the old
        // one here; later range changes are picked up by the handler in the constructor.
        QTimer::singleShot(0, this, &CartPanel::scrollToEnd);
    }
}

// Carries on from the bar's present value, so a restart does not jump: at 120 on the way to 300,
// with the range grown to 380, it runs from 120 to 380. A deferred call that arrives after the
// cashier has scrolled finds m_keepEnd unset and starts nothing.
void CartPanel::scrollToEnd()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    m_scroll->stop();
    if (!m_keepEnd || bar->value() == bar->maximum())
        return;
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

// Makes each row once and hidden, so later updates only set texts and visibility. The order of
// kinds must be that of CartTotalsRows::rows, because rebuildTotals looks for a match forwards
// only; a row whose slot has already been passed would end the search and drop the rows after it.
void CartPanel::_buildTotals()
{
    using K = CartTotalsRow::Kind;
    m_totalsBusy = new BusyIndicator(QColor(AppTheme::kPrimary), 20, m_totals);
    m_totalsLayout->addWidget(m_totalsBusy, 0, Qt::AlignCenter);
    m_totalsBusy->hide();
    // Every row the box can show, in the order the rows come; a divider stands before the total
    // and another before the points.
    for (const K kind :
        { K::Subtotal, K::Discount, K::AfterDiscount, K::Vat, K::Divider, K::Total, K::Divider, K::Points }) {
        TotalsSlot slot;
        slot.kind = int(kind);
        if (kind == K::Divider) {
            auto *line = new QFrame(m_totals);
            line->setFrameShape(QFrame::HLine);
            slot.row = line;
        } else {
            slot.row = new QWidget(m_totals);
            auto *line = new QHBoxLayout(slot.row);
            line->setContentsMargins(0, 0, 0, 0);
            slot.label = detailkit::line(QString(), QString(), slot.row);
            slot.amount = detailkit::line(QString(), QString(), slot.row);
            slot.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (kind == K::Total) {
                QFont f = slot.amount->font();
                f.setBold(true);
                f.setPixelSize(AppTheme::kTitlePx);
                slot.amount->setFont(f);
                slot.amount->setObjectName(QStringLiteral("cartGrandTotal"));
                AppTheme::setTextColor(slot.amount, QColor(AppTheme::kPrimaryDark));
                QFont lf = slot.label->font();
                lf.setPixelSize(AppTheme::kSubtitlePx);
                slot.label->setFont(lf);
            } else if (kind == K::Discount) {
                QFont f = slot.amount->font();
                f.setBold(true);
                slot.amount->setFont(f);
                AppTheme::setTextColor(slot.amount, QColor(AppTheme::kSuccessText));
            } else if (kind == K::Points) {
                AppTheme::setTextColor(slot.amount, QColor(AppTheme::kWarning));
            }
            line->addWidget(slot.label);
            line->addStretch();
            line->addWidget(slot.amount);
        }
        slot.row->hide();
        m_totalsLayout->addWidget(slot.row);
        m_totalsSlots.append(slot);
    }
}

// Matches the rows that apply now to the fixed slots, walking both in order. For Subtotal, Vat,
// Divider, Total the search passes over Discount and AfterDiscount, so slots 0, 3, 4 and 5 are
// shown and 1, 2, 6 and 7 hidden.
void CartPanel::rebuildTotals()
{
    using K = CartTotalsRow::Kind;
    if (m_totalsSlots.isEmpty())
        _buildTotals();
    // While the cart is calculating the row list stays empty, which hides all slots and leaves the
    // busy mark alone in the box.
    const bool calculating = m_cart.isCalculating();
    QList<CartTotalsRow> rows;
    if (!calculating)
        rows = CartTotalsRows::rows(m_cart, m_settings.vatRate(), m_settings.pointsPerUnit());
    m_rows.clear();
    QList<bool> shown(m_totalsSlots.size(), false);
    qsizetype next = 0;
    for (const CartTotalsRow &row : std::as_const(rows)) {
        while (next < m_totalsSlots.size() && m_totalsSlots.at(next).kind != int(row.kind))
            ++next;
        if (next == m_totalsSlots.size())
            break;
        const TotalsSlot &slot = m_totalsSlots.at(next);
        // Stepping past the slot just used lets the second divider find its own slot instead of
        // the first one's.
        shown[next++] = true;
        if (row.kind == K::Divider)
            continue;
        // Labels of these three kinds are translation keys; the others are used as they come.
        const bool keyed = row.kind == K::Subtotal || row.kind == K::Vat || row.kind == K::Total;
        const QString label = (keyed ? TranslationExtension::tr(row.label) : row.label) + row.suffix;
        slot.label->setText(label);
        slot.amount->setText(row.amount);
        m_rows.append(label + u'|' + row.amount);
    }
    // Shown and hidden only where it changes, so an unchanged box asks for no new layout.
    if (m_totalsBusy->isHidden() == calculating)
        m_totalsBusy->setVisible(calculating);
    // isHidden is the row's own flag and does not depend on the panel being on screen. When it
    // equals shown, the row is in the wrong state: hidden though wanted, or visible though not.
    for (qsizetype i = 0; i < m_totalsSlots.size(); ++i)
        if (m_totalsSlots.at(i).row->isHidden() == shown.at(i))
            m_totalsSlots.at(i).row->setVisible(shown.at(i));
}

// Returns without waiting for the answer; the question and the removal go on in the detached
// coroutine.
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
    // The panel may be destroyed while the coroutine waits for the answer. The QPointer is then
    // null, and no member is touched afterwards.
    const QPointer<CartPanel> self(this);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (self && yes)
        removeLine(index);
}

void CartPanel::removeLine(qsizetype index)
{
    // The size is taken before the removal, since only taking out the last remaining line goes to
    // the log: from three lines to two nothing is sent, from one to none it is.
    const qsizetype before = m_cart.items().size();
    m_cart.removeItemAt(index);
    if (before != 1)
        return;
    // The provider lives in the application's tree and outlasts this panel, so the write may finish
    // after the panel is gone.
    const std::optional<Shift> &shift = m_scope.get<ShiftProvider>().currentShift();
    // &m_settings is the address of the provider the reference stands for, not of a panel member,
    // so the detached write does not point into the panel. Without a current shift an empty id is
    // passed.
    core::runDetached(m_scope.get<DubiousLogProvider>().logIfEnabled(&m_settings, QStringLiteral("ลบรายการสุดท้ายในบิล"),
                          QStringLiteral("clear_bill_items"), shift ? std::optional<qint64>(shift->id) : std::nullopt,
                          std::nullopt, std::nullopt, QStringLiteral("Failed to log remove last item: ")),
        QStringLiteral("CartPanel"));
}

void CartPanel::openEditor(qsizetype index)
{
    // The editor starts from the cart's own line, with the parts a card does not show.
    if (index < 0 || index >= m_cart.items().size())
        return;
    // The dialog is a child of this panel, so its callbacks do not outlive the panel they call.
    // Delete does not remove the line itself but asks first.
    CartLineEditor::openFor(
        m_scope, m_cart.items().at(index), index,
        [this, index](double quantity) { m_cart.updateItemQuantityAt(index, quantity); },
        [this, index] { confirmRemove(index); }, this);
}
