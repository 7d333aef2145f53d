/*
 * Shows the customers held by a CustomerSelection and hands the chosen one back to it. Search text
 * and scrolling go straight into that object; its changed signal leads to refresh, which rebuilds
 * the list and picks the loading, empty or list page. Choosing is a coroutine that waits for the
 * selection, then closes the dialog and reports in a snack bar. Since the dialog can disappear
 * during that wait, the code after it depends on a guard and on values copied beforehand.
 */
#include "widgets/customer_selection_dialog.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("CustomerSelectionDialog");
// The values are page indexes of m_area, so their order must match the addWidget calls in the
// constructor: loading 0, empty 1, list 2.
enum Area { LoadingArea, EmptyArea, ListArea };
constexpr int kCustomerSelectionAvatar = 40;

// Draws a tinted circle with the first character of the name in upper case; an empty name leaves
// the bare circle.
QIcon avatar(const QString &name)
{
    QPixmap picture(kCustomerSelectionAvatar, kCustomerSelectionAvatar);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppTheme::kPrimaryTint));
    painter.drawEllipse(0, 0, kCustomerSelectionAvatar, kCustomerSelectionAvatar);
    painter.setPen(QColor(AppTheme::kPrimaryDark));
    QFont font = painter.font();
    font.setPixelSize(AppTheme::kSubtitlePx);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(
        QRect(0, 0, kCustomerSelectionAvatar, kCustomerSelectionAvatar), Qt::AlignCenter, name.left(1).toUpper());
    return QIcon(picture);
}

QPushButton *addCustomerButton(QWidget *parent, const QString &variant)
{
    auto *button = new QPushButton(TranslationExtension::tr(QStringLiteral("add_new_customer")), parent);
    // An empty variant means the button's default look, whose icon takes the on-primary colour;
    // with a variant the icon is drawn in the primary colour instead.
    button->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("person_add"), AppTheme::kIconSize,
        QColor(variant.isEmpty() ? AppTheme::kOnPrimary : AppTheme::kPrimary))));
    if (!variant.isEmpty())
        AppTheme::setVariant(button, variant);
    return button;
}
} // namespace

CustomerSelectionDialog::CustomerSelectionDialog(core::AppScope &scope, QWidget *parent)
    : QDialog(parent)
    , m_scope(scope)
    , m_selection(scope.get<CartProvider>(), scope.get<ProductProvider>())
{
    setObjectName(QStringLiteral("CustomerSelectionDialog"));
    setModal(true);
    resize(500, 600);
    core::DialogFrame frame(this, TranslationExtension::tr(QStringLiteral("select_customer")));
    frame.addCloseButton(QStringLiteral("customerSelectionClose"));
    QVBoxLayout *column = frame.column();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customerSelectionSearch"));
    m_search->setPlaceholderText(TranslationExtension::tr(QStringLiteral("search_customer")));
    m_search->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // Each edit of the text goes to the selection, with no delay added here.
    connect(m_search, &QLineEdit::textChanged, &m_selection, &CustomerSelection::onSearchChanged);
    column->addWidget(m_search);

    m_area = new QStackedWidget(this);
    auto *loading = new QWidget(m_area);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, loading), 0, Qt::AlignCenter);
    m_area->addWidget(loading);
    auto *empty = new QWidget(m_area);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("person_off"), 64, QColor(AppTheme::kTextHint)));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignCenter);
    auto *emptyText = new QLabel(TranslationExtension::tr(QStringLiteral("no_customers_found")), empty);
    emptyText->setObjectName(QStringLiteral("customerSelectionEmpty"));
    emptyText->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(emptyText, QStringLiteral("muted"));
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    QPushButton *emptyAdd = addCustomerButton(empty, QString());
    emptyAdd->setObjectName(QStringLiteral("customerSelectionEmptyAdd"));
    connect(emptyAdd, &QPushButton::clicked, this, &CustomerSelectionDialog::openCustomerList);
    emptyColumn->addWidget(emptyAdd, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);
    m_area->addWidget(empty);
    m_list = new QListWidget(m_area);
    m_list->setObjectName(QStringLiteral("customerSelectionList"));
    m_list->setIconSize(QSize(kCustomerSelectionAvatar, kCustomerSelectionAvatar));
    m_list->setSpacing(AppTheme::kGapSmall);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list row serves directly as the index into customers(), so refresh must add the rows in
    // that same order. The task is detached because a signal handler can't wait for it.
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { core::runDetached(chooseRow(m_list->row(item)), kOwner); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomerSelectionDialog::onScrolled);
    m_area->addWidget(m_list);
    column->addWidget(m_area, 1);

    // The two buttons share the row.
    QHBoxLayout *buttons = frame.footer(false);
    m_add = addCustomerButton(this, QStringLiteral("secondary"));
    m_add->setObjectName(QStringLiteral("customerSelectionAdd"));
    connect(m_add, &QPushButton::clicked, this, &CustomerSelectionDialog::openCustomerList);
    buttons->addWidget(m_add, 1);
    QPushButton *cancel = frame.addCancel(
        TranslationExtension::tr(QStringLiteral("cancel")), QStringLiteral("customerSelectionCancel"), QString());
    buttons->setStretchFactor(cancel, 1);

    // Connected before any load begins, as open() calls loadRecent only after construction, so no
    // change is missed.
    connect(&m_selection, &core::ChangeNotifier::changed, this, &CustomerSelectionDialog::refresh);
    connect(&m_selection, &CustomerSelection::failed, this,
        [this](const QString &message) { core::showSnack(this, message, core::SnackBarHost::Kind::Error); });
    // Chooses the first page to show, since no signal has arrived yet.
    refresh();
}

CustomerSelectionDialog *CustomerSelectionDialog::open(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new CustomerSelectionDialog(scope, parent);
    // The dialog deletes itself on closing, so a caller that keeps the returned pointer needs a
    // QPointer or must drop it then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open of this class hides QDialog's.
    dialog->QDialog::open();
    core::runDetached(dialog->m_selection.loadRecent(), kOwner);
    return dialog;
}

void CustomerSelectionDialog::refresh()
{
    const QList<Customer> &customers = m_selection.customers();
    if (customers.isEmpty()) {
        m_list->clear();
        // The loading page appears only while there are no customers; during a later load, rows
        // already present stay on screen.
        m_area->setCurrentIndex(m_selection.isLoading() ? LoadingArea : EmptyArea);
        return;
    }
    // Read before clear(), which empties the range, and given back to the bar once the rows are
    // in.
    const int scrolled = m_list->verticalScrollBar()->value();
    // Holds back the bar's signals until the function returns. Otherwise a value change made by
    // the rebuild would reach onScrolled, which could call onScrolledToEnd from inside this
    // refresh.
    const QSignalBlocker quiet(m_list->verticalScrollBar());
    m_list->clear();
    for (const Customer &customer : customers) {
        const QString points = TranslationExtension::tr(QStringLiteral("total_points"))
                                   .replace(QStringLiteral("{points}"), numfmt::formatShortest(customer.totalPoints));
        // Passing m_list as the parent appends the item. The name stands on the first line, the
        // phone and points on the second.
        auto *item = new QListWidgetItem(
            avatar(customer.name), customer.name + u'\n' + customer.phone + QStringLiteral(" • ") + points, m_list);
        item->setData(Qt::UserRole, customer.id);
        // The height fits the avatar plus one kGap above and one below it.
        item->setSizeHint(QSize(0, kCustomerSelectionAvatar + 2 * AppTheme::kGap));
    }
    // The loading row comes after the last customer, so its number equals customers().size(). With
    // 20 customers it is row 20, which the range check in chooseRow turns away.
    if (m_selection.hasMorePages()) {
        auto *more = new QListWidgetItem(QStringLiteral("กำลังโหลด..."), m_list);
        more->setFlags(Qt::NoItemFlags);
        more->setTextAlignment(Qt::AlignCenter);
        // A marker that customer rows don't carry, set beside the role that holds their id.
        more->setData(Qt::UserRole + 1, true);
    }
    m_list->verticalScrollBar()->setValue(scrolled);
    m_area->setCurrentIndex(ListArea);
}

void CustomerSelectionDialog::onScrolled(int value)
{
    // Only the very end counts: with a maximum of 900, a value of 899 asks for nothing.
    if (value == m_list->verticalScrollBar()->maximum())
        m_selection.onScrolledToEnd();
}

QCoro::Task<void> CustomerSelectionDialog::chooseRow(int row)
{
    // A second tap while the first choice is still being made is dropped, as is a row outside the
    // customers.
    if (m_choosing || row < 0 || row >= m_selection.customers().size())
        co_return;
    // Everything needed after the wait is taken now. The customer is copied because the list may
    // be replaced meanwhile, and the pointer tells whether the dialog still exists.
    const QPointer<CustomerSelectionDialog> alive(this);
    const Customer customer = m_selection.customers().at(row);
    QWidget *owner = parentWidget();
    // Stays set, since the dialog closes once the choice has been made.
    m_choosing = true;
    co_await m_selection.choose(customer);
    // If the dialog has gone, no member may be touched, and `owner` may have gone with it.
    if (!alive)
        co_return;
    const QString text = TranslationExtension::tr(QStringLiteral("customer_selected"))
                             .replace(QStringLiteral("{name}"), customer.name)
                             .replace(QStringLiteral("{phone}"), customer.phone);
    // Looked up while the dialog is still open; when it finds no host, the parent's is tried.
    // After accept() only locals are used, because closing may delete the dialog.
    core::SnackBarHost *host = core::SnackBarHost::of(this);
    accept();
    if (host || (owner && (host = core::SnackBarHost::of(owner))))
        host->show(text, core::SnackBarHost::Kind::Success);
}

void CustomerSelectionDialog::openCustomerList()
{
    // Found before reject() closes the dialog, starting from the parent when there is one. Without
    // a navigator the dialog just closes.
    core::Navigator *nav = core::Navigator::of(parentWidget() ? parentWidget() : this);
    reject();
    if (nav)
        nav->pushNamed(QStringLiteral("/customers"));
}
