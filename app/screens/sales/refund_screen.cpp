/*
 * Shows a sale next to the refund being made from it, or above it when the window is narrow.
 * Tapping a line of the original bill asks for a quantity, and tapping a line of the refund bill
 * takes it out; both change RefundState and start a new calculation. The state's changed signal
 * runs rebuild(), which replaces the whole page body, so rows are short-lived while the state, the
 * scroll area and the confirm button last as long as the screen. Confirming goes through
 * _submitRefund(), which settles the pricing before the payment dialog opens.
 */
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_sections.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/login/auth_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("RefundScreen");

using saledetail::text;

// A row of a bill that runs `onTap` when clicked (none: the row ignores taps).
class TapLine final : public QFrame
{
public:
    TapLine(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        // A row without an action keeps the normal cursor, so it doesn't look clickable.
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not on press: a left button let go outside the row does nothing, so the
    // user can still back out by dragging away. The action comes last, since it may cause the page
    // to be rebuilt.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget *amountRow(const QString &label, const QString &amount, QWidget *parent, const QString &variant = QString())
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label takes the spare width, which pushes the amount to the right edge and lines up the
    // amounts of successive rows.
    layout->addWidget(text(label, line, variant), 1);
    QLabel *value = text(amount, line, variant);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return line;
}

// `_buildSummaryRow`: two decimals; a negative row shows "-" and red.
QWidget *refundSummaryRow(
    const QString &label, double amount, QWidget *parent, bool bold = false, bool negative = false)
{
    // The minus is text put before the number, so callers pass a positive amount and set
    // `negative`: 107 becomes "-107.00". A negative amount passed with the flag would get two
    // signs.
    const QString value = (negative ? QStringLiteral("-") : QString()) + numfmt::formatFixed(amount, 2);
    return amountRow(label, value, parent,
        negative ? (bold ? QStringLiteral("errorStrong") : QStringLiteral("error"))
                 : (bold ? QStringLiteral("valueStrong") : QString()));
}

// Empty for a sale without a date. The month name follows the default locale, while the time is
// plain 24-hour digits.
QString dateText(const Sale &sale)
{
    if (!sale.createdAt)
        return QString();
    const QLocale locale;
    return locale.toString(*sale.createdAt, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" ")
        + sale.createdAt->toString(QStringLiteral("HH:mm"));
}

} // namespace

// Takes the sale by value and moves it into the state, which holds it from then on; the rest of
// the screen reads it through m_state->sale().
RefundScreen::RefundScreen(core::AppScope &scope, Sale sale, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("RefundScreen"));
    RefundState::Links links { &scope.get<CartProvider>(), &scope.get<SettingsProvider>(), &scope.get<ShiftProvider>(),
        &scope.get<DubiousLogProvider>() };
    m_state = new RefundState(std::move(sale), links, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Read back from the state because `sale` has just been moved from and no longer holds the
    // bill.
    const Sale &s = m_state->sale();
    // The title has the bill number, or the sale's id when there is none, or 0 when both are
    // missing.
    auto *scaffold = new PageScaffold(TranslationExtension::tr(QStringLiteral("refund")) + QStringLiteral(" #")
            + (s.billNumber ? *s.billNumber : QString::number(s.id.value_or(0))),
        this);
    scaffold->setBarTone(QStringLiteral("warning"));
    outer->addWidget(scaffold);
    m_scroll = new QScrollArea(scaffold->body());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    scaffold->bodyLayout()->addWidget(m_scroll, 1);

    // A child of the screen, not of the page body, so it survives each rebuild().
    m_confirm = new QPushButton(TranslationExtension::tr(QStringLiteral("refund_confirm")), this);
    m_confirm->setObjectName(QStringLiteral("refundConfirm"));
    m_confirm->setIcon(
        CustomIcons::materialIcon(QStringLiteral("check"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_confirm, QStringLiteral("warning"));
    // Wide enough for its text: the floating anchor keeps the size it is given.
    m_confirm->setMinimumSize(m_confirm->sizeHint().width() + AppTheme::kGapXLarge, AppTheme::kControlHeight);
    connect(m_confirm, &QPushButton::clicked, this, [this] { core::runDetached(_submitRefund(), kOwner); });
    FloatingButtonAnchor::attach(m_confirm, m_scroll);

    // Connected after m_scroll and m_confirm exist, because rebuild() uses both without a check.
    connect(m_state, &RefundState::changed, this, &RefundScreen::rebuild);
    // Set before the first drawing, which asks isWeighed() for each line to format its quantities.
    m_state->setWeighedProducts(RefundState::loadWeighedProducts());
    rebuild();
}

RefundScreen::~RefundScreen() = default;

// A missing setting and an empty one are treated alike: both bills then show the translated label
// in place of the name.
QString RefundScreen::shopName() const
{
    const QString name
        = m_scope.get<SettingsProvider>().getSettingValue(QStringLiteral("shop_name")).value_or(QString());
    return name.isEmpty() ? TranslationExtension::tr(QStringLiteral("shop_name")) : name;
}

// Rebuilds when the width crosses kTwoColumnWidth, not on each resize, so dragging the window's
// edge doesn't keep recreating the rows. A width exactly equal to the limit still gives one
// column.
void RefundScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool two = event->size().width() > kTwoColumnWidth;
    if (two != m_twoColumn) {
        m_twoColumn = two;
        rebuild();
    }
}

// Builds a complete new body from the state and swaps it in. Pointers to widgets inside the body
// must not be kept between calls, as they belong to the body that is thrown away.
void RefundScreen::rebuild()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("refundBody"));
    // The two layouts are different types, so one is cast to let the conditional yield a common
    // QBoxLayout pointer.
    QBoxLayout *layout = m_twoColumn ? static_cast<QBoxLayout *>(new QHBoxLayout(body)) : new QVBoxLayout(body);
    // Leaves room at the bottom so that the last rows can be scrolled clear of the floating
    // confirm button.
    layout->setContentsMargins(0, 0, 0, AppTheme::kFabSize + AppTheme::kGapLarge);
    // Both builders return a box without a parent; setParent() hands it to the body, which then
    // owns it.
    QWidget *original = _buildOriginalReceipt();
    original->setParent(body);
    QWidget *refund = _buildRefundReceipt();
    refund->setParent(body);
    layout->addWidget(original, 1);
    auto *divider = new QFrame(body);
    divider->setFrameShape(m_twoColumn ? QFrame::VLine : QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(refund, 1);
    if (!m_twoColumn)
        static_cast<QVBoxLayout *>(layout)->addStretch(1);
    // Taken out first because setWidget() would delete the old body on the spot. A rebuild can
    // start from a tap on one of its rows, and that row must outlive its own mouse handler, so the
    // deletion waits for the event loop.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(body);
    // Appears as soon as a line is chosen, even before it is priced; _submitRefund() deals with a
    // calculation that isn't finished.
    m_confirm->setVisible(!m_state->quantities().isEmpty());
}

// Draws the bill as it was sold, with the refundable lines open to tapping. A line is known by its
// position, not its product, so the same product on two lines can be refunded separately.
QWidget *RefundScreen::_buildOriginalReceipt()
{
    const Sale &sale = m_state->sale();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("refundOriginal"));
    AppTheme::setVariant(box, QStringLiteral("card"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(
        text(TranslationExtension::tr(QStringLiteral("refund_original_bill")), box, QStringLiteral("title")));
    layout->addWidget(text(shopName(), box, QStringLiteral("strong")));
    if (sale.createdAt)
        layout->addWidget(text(dateText(sale), box, QStringLiteral("muted")));
    layout->addWidget(text(QStringLiteral("พนักงาน: Admin"), box, QStringLiteral("muted")));
    layout->addWidget(text(QStringLiteral("รายการสินค้า:"), box, QStringLiteral("strong")));
    for (qsizetype position = 0; position < sale.items.size(); ++position) {
        const CartItem &line = sale.items.at(position);
        const double left = RefundState::refundableQuantity(line);
        const bool fully = RefundState::isFullyRefunded(line);
        const bool weighed = m_state->isWeighed(line.productId);
        // Stays empty for a fully refunded line, and TapLine then ignores clicks. The row is
        // disabled and its title struck through as well.
        std::function<void()> tap;
        if (!fully) {
            // Captures the position and the remaining quantity by value, as the tap comes after
            // this loop has ended. The remainder becomes the dialog's maximum, so earlier refunds
            // of the line are taken into account.
            tap = [this, position, left] { _showRefundQuantityDialog(position, left); };
        }
        auto *row = new TapLine(tap, box);
        row->setObjectName(QStringLiteral("refundOriginalLine"));
        row->setEnabled(!fully);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, AppTheme::kGapSmall, 0, AppTheme::kGapSmall);
        auto *name = new QVBoxLayout;
        QLabel *title = text(RefundState::lineTitle(line), row, fully ? QStringLiteral("faint") : QString());
        if (fully) {
            QFont struck = title->font();
            struck.setStrikeOut(true);
            title->setFont(struck);
        }
        name->addWidget(title);
        // Appears on lines with an earlier refund and gives the bought, returned and remaining
        // quantities; red marks a line with nothing left.
        if (line.refundedQuantity > 0)
            name->addWidget(text(QStringLiteral("ซื้อ ") + numfmt::formatQuantity(line.quantity, weighed)
                    + QStringLiteral(" | คืนแล้ว ") + numfmt::formatQuantity(line.refundedQuantity, weighed)
                    + QStringLiteral(" | คงเหลือ ") + numfmt::formatQuantity(left, weighed),
                row, fully ? QStringLiteral("error") : QStringLiteral("warning")));
        rowLayout->addLayout(name, 1);
        rowLayout->addWidget(text(QStringLiteral("x") + numfmt::formatQuantity(line.quantity, weighed), row));
        // Uses the quantity sold, not what is left, so that the line still agrees with the totals
        // of the original bill.
        QLabel *total = text(numfmt::formatFixed(line.price * line.quantity, 2), row);
        total->setAlignment(Qt::AlignRight);
        rowLayout->addWidget(total);
        layout->addWidget(row);
    }
    // The rows read subtotal + VAT − discounts = total.
    layout->addWidget(refundSummaryRow(
        TranslationExtension::tr(QStringLiteral("subtotal")), sale.amountBeforeVatAndDiscounts(), box));
    // No percentage can be worked out of a subtotal of 0.
    const double net = sale.amountBeforeVat();
    // The rate is worked back from the amounts and rounded to a whole per cent: tax of 14 on 200
    // gives 14 / 200 * 100 = 7, shown as " 7%". With a net of 0 the label has no rate, which also
    // avoids dividing by zero.
    const QString rate = net != 0
        ? QStringLiteral(" ") + QString::number(std::llround(sale.tax / net * 100)) + QStringLiteral("%")
        : QString();
    layout->addWidget(refundSummaryRow(TranslationExtension::tr(QStringLiteral("tax")) + rate, sale.tax, box));
    if (sale.hasDiscount) {
        // Each discount goes back in its share for the lines chosen: ticked and not for tapping.
        // The row keeps the bill's own discount, so the original bill still adds up, and once
        // lines are chosen it shows the share of it that goes with them.
        const bool chosen = !m_state->quantities().isEmpty();
        // Matched to sale.discounts by index, so the two lists must be in the same order.
        const QList<double> shares = m_state->discountShares();
        for (qsizetype i = 0; i < sale.discounts.size(); ++i) {
            const Discount &discount = sale.discounts.at(i);
            const bool selected = m_state->isDiscountSelected(discount);
            auto *row = new QFrame(box);
            row->setObjectName(QStringLiteral("refundDiscount"));
            AppTheme::setVariant(row, QStringLiteral("panel"), selected ? QStringLiteral("success") : QString());
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->addWidget(text(selected ? QStringLiteral("☑") : QStringLiteral("☐"), row,
                selected ? QStringLiteral("success") : QStringLiteral("hint")));
            rowLayout->addWidget(text(discount.description, row, QStringLiteral("success")), 1);
            // The size check keeps a shorter list of shares from being read past its end; such a
            // discount simply shows no share.
            if (chosen && i < shares.size()) {
                QLabel *share = text(QStringLiteral("ส่วนของรายการที่คืน -") + numfmt::formatFixed(shares.at(i), 2), row,
                    QStringLiteral("success"));
                share->setObjectName(QStringLiteral("refundDiscountShare"));
                rowLayout->addWidget(share);
            }
            rowLayout->addWidget(
                text(QStringLiteral("-") + numfmt::formatFixed(discount.amount, 2), row, QStringLiteral("success")));
            layout->addWidget(row);
        }
    }
    layout->addWidget(refundSummaryRow(TranslationExtension::tr(QStringLiteral("total")), sale.total, box, true));
    layout->addStretch(1);
    return box;
}

// Draws what goes back: the chosen lines, then the totals once there is a calculation. Lines,
// subtotal, tax and total carry a minus. Discounts carry a plus, because they were taken off the
// bill and so work against the money returned.
QWidget *RefundScreen::_buildRefundReceipt()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("refundBill"));
    AppTheme::setVariant(box, QStringLiteral("card"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(
        text(TranslationExtension::tr(QStringLiteral("refund_bill")), box, QStringLiteral("title"), QString()));
    // Restyles the title by its place in the layout, so nothing may be added to the layout before
    // it.
    AppTheme::setVariant(layout->itemAt(0)->widget(), QStringLiteral("warningStrong"));
    layout->addWidget(text(shopName(), box, QStringLiteral("strong")));
    if (m_state->sale().createdAt)
        layout->addWidget(text(dateText(m_state->sale()), box, QStringLiteral("muted")));
    // The signed-in user is the one making the refund; with no one signed in the row says
    // "Unknown".
    const auto &user = m_scope.get<AuthProvider>().currentUser();
    layout->addWidget(text(QStringLiteral("พนักงาน: ") + (user ? user->username() : QStringLiteral("Unknown")), box,
        QStringLiteral("muted")));
    layout->addWidget(text(TranslationExtension::tr(QStringLiteral("refund_items")) + QStringLiteral(":"), box,
        QStringLiteral("warningStrong")));
    // With nothing chosen the loop below adds no rows and the totals are left out, so this hint
    // fills the space.
    if (m_state->quantities().isEmpty()) {
        QLabel *hint
            = text(TranslationExtension::tr(QStringLiteral("refund_click_to_select")), box, QStringLiteral("hint"));
        hint->setObjectName(QStringLiteral("refundEmptyHint"));
        hint->setAlignment(Qt::AlignCenter);
        layout->addWidget(hint);
    }
    for (const auto &[position, quantity] : m_state->quantities()) {
        const CartItem *line = m_state->lineAt(position);
        // A position that matches no line of the bill is skipped rather than dereferenced.
        if (!line)
            continue;
        // `at` is a copy of the position, since the tap comes when the loop variable no longer
        // exists.
        auto *row = new TapLine([this, at = position] { _removeRefundItem(at); }, box);
        row->setObjectName(QStringLiteral("refundLine"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, AppTheme::kGapSmall, 0, AppTheme::kGapSmall);
        rowLayout->addWidget(text(RefundState::lineTitle(*line), row), 1);
        // Written as short as possible but with at least one decimal: 2 is shown as x2.0 and 0.25
        // as x0.25.
        QString shortest = numfmt::formatShortest(quantity);
        if (!shortest.contains(u'.'))
            shortest += QStringLiteral(".0");
        rowLayout->addWidget(text(QStringLiteral("x") + shortest, row));
        rowLayout->addWidget(
            text(QStringLiteral("-") + numfmt::formatFixed(line->price * quantity, 2), row, QStringLiteral("error")));
        layout->addWidget(row);
    }
    // Both conditions are needed: lines can be chosen while no calculation is there yet, and then
    // they are listed without totals.
    if (!m_state->quantities().isEmpty() && m_state->calculation()) {
        layout->addWidget(refundSummaryRow(
            TranslationExtension::tr(QStringLiteral("subtotal")), m_state->refundSubtotal(), box, false, true));
        layout->addWidget(
            refundSummaryRow(TranslationExtension::tr(QStringLiteral("tax")), m_state->refundTax(), box, false, true));
        for (const Discount &discount : m_state->selectedDiscounts())
            layout->addWidget(amountRow(discount.description,
                QStringLiteral("+") + numfmt::formatFixed(discount.amount, 2), box, QStringLiteral("success")));
        QWidget *total = refundSummaryRow(
            TranslationExtension::tr(QStringLiteral("total")), m_state->refundAmount(), box, true, true);
        total->setObjectName(QStringLiteral("refundTotal"));
        layout->addWidget(total);
    }
    layout->addStretch(1);
    return box;
}

// Counterpart of Save in the quantity dialog, in the same order: the state changes first, then the
// remaining lines are priced again.
void RefundScreen::_removeRefundItem(qsizetype line)
{
    m_state->removeItem(line);
    core::runDetached(_calculateRefund(), kOwner);
}

// Prices the chosen lines through the state and speaks up only on failure. Its callers start it
// detached, so it can finish after the screen has closed; the guard then drops the message.
QCoro::Task<void> RefundScreen::_calculateRefund()
{
    const QPointer<RefundScreen> alive(this);
    const std::optional<QString> failure = co_await m_state->calculate();
    if (alive && failure)
        core::showSnack(this, QStringLiteral("ไม่สามารถคำนวณภาษีได้: ") + *failure, Kind::Error);
}

// Runs in three steps: settle an unfinished calculation, check for anything that still blocks the
// refund, then open the confirmation. A failure or a blocker stops it with a message, and the
// chosen lines are left as they are.
QCoro::Task<void> RefundScreen::_submitRefund()
{
    const QPointer<RefundScreen> alive(this);
    // Confirming waits for the pricing of the quantities it will post, never an earlier one.
    if (m_state->blocker() == RefundState::Blocker::notCalculated) {
        const std::optional<QString> failure = co_await m_state->settleCalculation();
        if (!alive)
            co_return;
        if (failure) {
            core::showSnack(this, QStringLiteral("ไม่สามารถคำนวณภาษีได้: ") + *failure, Kind::Error);
            co_return;
        }
    }
    // Asked again rather than reused from above, because the wait may have changed the answer.
    // Blockers other than a missing calculation skip the wait and are reported here.
    const RefundState::Blocker blocker = m_state->blocker();
    if (blocker != RefundState::Blocker::none) {
        core::showSnack(this, m_state->blockerText(blocker), Kind::Warning);
        co_return;
    }
    co_await _showRefundConfirmationDialog();
}
