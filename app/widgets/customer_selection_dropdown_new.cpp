/*
 * Mirrors the cart's selected customer in one compact row and opens the selection dialog when
 * tapped. The clear button acts on the cart rather than on the labels, and the cart's changed
 * signal brings every update back through refresh. A resize runs refresh too, because the name is
 * cut to the label's width.
 */
#include "widgets/customer_selection_dropdown_new.h"

#include "core/app_scope.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "theme/app_theme.h"
#include "widgets/customer_selection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

CustomerSelectionDropdownNew::CustomerSelectionDropdownNew(core::AppScope &scope, QWidget *parent)
    : QFrame(parent)
    , m_scope(scope)
    , m_cart(scope.get<CartProvider>())
{
    setObjectName(QStringLiteral("CustomerSelectionDropdownNew"));
    AppTheme::setVariant(this, QStringLiteral("card"));
    setFixedHeight(AppTheme::kTouchTarget);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::kGap, 0, AppTheme::kGapSmall, 0);
    row->setSpacing(AppTheme::kGapSmall);
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("customerDropdownName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(1);
    // The label ignores its text's width and takes what the row leaves, so a long name can't push
    // the arrow and clear button out.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_name, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("arrow_drop_down"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium)));
    row->addWidget(arrow);
    m_divider = new QFrame(this);
    m_divider->setFixedSize(1, AppTheme::kBarIconSize);
    AppTheme::setVariant(m_divider, QStringLiteral("divider"));
    row->addWidget(m_divider);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("customerDropdownClear"));
    m_clear->setAutoRaise(true);
    m_clear->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_clear->setIcon(CustomIcons::materialIcon(QStringLiteral("close"), 16, QColor(AppTheme::kTextMedium)));
    connect(m_clear, &QToolButton::clicked, &m_cart, &CartProvider::clearCustomer);
    row->addWidget(m_clear);
    connect(&m_cart, &core::ChangeNotifier::changed, this, &CustomerSelectionDropdownNew::refresh);
    refresh();
}

void CustomerSelectionDropdownNew::refresh()
{
    const std::optional<Customer> &customer = m_cart.selectedCustomer();
    m_icon->setPixmap(CustomIcons::materialIcon(customer ? QStringLiteral("person") : QStringLiteral("person_outline"),
        AppTheme::kIconSize, QColor(customer ? AppTheme::kPrimary : AppTheme::kTextHint)));
    // Without a customer the prompt is shown; a customer with an empty name is shown by phone.
    const QString text = !customer ? QStringLiteral("เลือกลูกค้า")
        : customer->name.isEmpty() ? customer->phone
                                   : customer->name;
    // The floor of 40 pixels covers a label that has little or no width yet: a width of 1 is
    // treated as 40.
    m_name->setText(fontMetrics().elidedText(text, Qt::ElideRight, qMax(m_name->width(), 40)));
    // The tooltip carries the uncut text, and is emptied when only the prompt is shown.
    m_name->setToolTip(customer ? text : QString());
    AppTheme::setVariant(m_name, customer ? QStringLiteral("text") : QStringLiteral("muted"));
    m_divider->setVisible(customer.has_value());
    m_clear->setVisible(customer.has_value());
}

void CustomerSelectionDropdownNew::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    refresh();
}

void CustomerSelectionDropdownNew::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the frame cancels the tap. Taps on the icon and name labels arrive here
    // because QLabel leaves them unhandled, while the clear button keeps its own clicks.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        CustomerSelectionDialog::open(m_scope, this);
    QFrame::mouseReleaseEvent(event);
}
