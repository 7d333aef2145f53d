/*
 * Draws one purchase order as a card that can be tapped, with an optional cancel button. The
 * constructor lays out everything from the order and stores only the tap action; the cancel action
 * is moved into the button's connection. Nothing updates the card afterwards, so a changed order
 * needs a new one. A left click released inside the card ends in mouseReleaseEvent(), which runs
 * the tap action.
 */
#include "screens/purchasing/purchase_order_card.h"

#include "icons/custom_icons.h"
#include "providers/purchasing/purchase_order_list_state.h"
#include "screens/purchasing/purchasing_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/tag_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kOrderBadge = 44;
} // namespace

PurchaseOrderCard::PurchaseOrderCard(
    const PurchaseOrder &order, std::function<void()> onTap, std::function<void()> onCancel, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("purchaseOrderCard"));
    setCursor(Qt::PointingHandCursor);
    AppTheme::setVariant(this, QStringLiteral("card"));
    // One tone, derived from the status, feeds the badge's colour, its tint and the status chip,
    // which keeps the three in agreement.
    const PurchaseOrderListState::Tone tone = PurchaseOrderListState::statusTone(order.status);
    const QRgb color = purchasinglook::statusColor(tone);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);
    QLabel *badge = purchasinglook::iconBadge(
        QStringLiteral("shopping_cart"), color, purchasinglook::statusTint(tone), kOrderBadge, this);
    badge->setObjectName(QStringLiteral("purchaseOrderBadge"));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::kGapSmall);
    auto *top = new QHBoxLayout;
    QLabel *number = detailkit::line(order.orderNumber, QStringLiteral("strong"), this);
    number->setObjectName(QStringLiteral("purchaseOrderNumber"));
    top->addWidget(number, 1);
    QLabel *status
        = tagkit::tag(PurchaseOrderListState::statusText(order.status), purchasinglook::statusTone(tone), this);
    status->setObjectName(QStringLiteral("purchaseOrderStatus"));
    top->addWidget(status);
    texts->addLayout(top);
    QLabel *date = detailkit::line(
        QStringLiteral("วันที่: ") + datetime::formatDate(order.orderDate), QStringLiteral("muted"), this);
    date->setObjectName(QStringLiteral("purchaseOrderDate"));
    texts->addWidget(date);
    // Without a supplier name the row is left out altogether, so such a card is one line shorter.
    if (order.supplierName) {
        QLabel *supplier
            = detailkit::line(QStringLiteral("ซัพพลายเออร์: ") + *order.supplierName, QStringLiteral("muted"), this);
        supplier->setObjectName(QStringLiteral("purchaseOrderSupplier"));
        texts->addWidget(supplier);
    }
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(detailkit::line(QStringLiteral("ยอดรวม: "), QStringLiteral("muted"), this));
    QLabel *total = detailkit::strong(numfmt::formatBaht(order.total), AppTheme::kPrimary, this);
    total->setObjectName(QStringLiteral("purchaseOrderTotal"));
    totalRow->addWidget(total);
    totalRow->addStretch(1);
    texts->addLayout(totalRow);
    row->addLayout(texts, 1);

    // Tested before the function is moved away below. When it is empty no button is made and
    // m_cancel stays null.
    if (onCancel) {
        m_cancel = new QToolButton(this);
        m_cancel->setObjectName(QStringLiteral("purchaseOrderCancel"));
        m_cancel->setToolTip(QStringLiteral("ยกเลิกใบสั่งซื้อ"));
        m_cancel->setAutoRaise(true);
        AppTheme::setVariant(m_cancel, QStringLiteral("icon"));
        m_cancel->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        // A click on the button is handled by the button and does not go on to the card, so
        // cancelling does not also run the tap action. The moved function lives as long as this
        // connection.
        connect(m_cancel, &QToolButton::clicked, this, std::move(onCancel));
        row->addWidget(m_cancel);
    }
    // This one answer chooses the icon, its colour and its object name together: an amber bell for
    // an order whose goods can be received, otherwise a grey chevron.
    const bool awaitingGoods = order.canConfirmReceived();
    QLabel *end = detailkit::iconLabel(
        awaitingGoods ? QStringLiteral("notification_important") : QStringLiteral("chevron_right"),
        AppTheme::kBarIconSize, awaitingGoods ? AppTheme::kAccentAmber : AppTheme::kTextHint, this);
    end->setObjectName(
        awaitingGoods ? QStringLiteral("purchaseOrderAwaiting") : QStringLiteral("purchaseOrderChevron"));
    row->addWidget(end);
}

// Pressing on the card and releasing outside it does nothing: on a card 300 wide, a release at x =
// 310 fails the rect() test. An empty tap action is skipped. The action runs last because it may
// lead to this card being removed, so nothing here should touch the card after it.
void PurchaseOrderCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
