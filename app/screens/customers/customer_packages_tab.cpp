/*
 * Lists one customer's promotion packages as rows of text and opens a dialog with a package's
 * rights on a tap. A state object holds the data; the tab keeps no copy and redraws from it
 * whenever the state reports a change. The redraw picks one of four stacked faces: loading, error,
 * empty or list. A tap takes the package id stored in the row, fetches that package again through
 * the state behind a progress dialog, and builds the detail from the answer. The tab's constructor
 * does not call the load itself; _loadCustomerPackages does, and the retry button runs it too.
 */
#include "screens/customers/customer_packages_tab.h"

#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/customers/customer_packages_state.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using detailkit::iconLabel;
using detailkit::plain;

namespace {
// The values are page indexes of m_area, from 0 for LoadingArea to 3 for ListArea, and rebuild()
// passes them to setCurrentIndex. Changing their order without changing the stack's would show the
// wrong face.
enum CustomerPackagesArea { LoadingArea, ErrorArea, EmptyArea, ListArea };

} // namespace

// The state is created as a child of the tab, so Qt deletes it with the tab and m_state stays
// usable for the tab's whole life.
CustomerPackagesTab::CustomerPackagesTab(qint64 customerId, QWidget *parent)
    : QWidget(parent)
    , m_state(new CustomerPackagesState(customerId, this))
{
    setObjectName(QStringLiteral("CustomerPackagesTab"));
    auto *column = new QVBoxLayout(this);
    auto *header = new QFrame(this);
    AppTheme::setVariant(header, QStringLiteral("panel"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->addWidget(
        iconLabel(QStringLiteral("card_giftcard"), AppTheme::kBarIconSize, AppTheme::kAccentPurple, header));
    headerRow->addWidget(plain(QStringLiteral("แพคเกจโปรโมชั่น"), QStringLiteral("strong"), header), 1);
    column->addWidget(header);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("packagesList"));
    m_list->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    m_list->setSpacing(AppTheme::kGapSmall);
    // Rows act as buttons: itemClicked still fires without selection, and no row stays highlighted
    // after a tap.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The package id travels in the row's UserRole data, which rebuild() sets. The slot cannot
    // await the coroutine, so it is started detached.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        core::runDetached(
            _showPackageDetailDialog(item->data(Qt::UserRole).toLongLong()), QStringLiteral("CustomerPackagesTab"));
    });
    // The faces' order is this tab's CustomerPackagesArea order.
    const listpage::StateFaces faces = listpage::makeStateFaces(this, m_list,
        { QStringLiteral("packages"), QString(), QStringLiteral("ลองใหม่"), QStringLiteral("inbox"),
            QStringLiteral("ไม่มีแพคเกจโปรโมชั่น") });
    m_area = faces.stack;
    m_errorLabel = faces.errorText;
    connect(faces.retry, &QPushButton::clicked, this,
        [this] { core::runDetached(_loadCustomerPackages(), QStringLiteral("CustomerPackagesTab")); });
    column->addWidget(m_area, 1);
    // The signal reports later changes, so the direct rebuild() that follows is needed to draw the
    // state as it stands now.
    connect(m_state, &core::ChangeNotifier::changed, this, &CustomerPackagesTab::rebuild);
    rebuild();
}

CustomerPackagesTab::~CustomerPackagesTab() = default;

const QList<CustomerPackage> &CustomerPackagesTab::packages() const
{
    return m_state->packages();
}

bool CustomerPackagesTab::isLoading() const
{
    return m_state->isLoading();
}

const std::optional<QString> &CustomerPackagesTab::error() const
{
    return m_state->error();
}

QString CustomerPackagesTab::packageDate(const QDateTime &date)
{
    return CustomerPackagesState::packageDate(date);
}

bool CustomerPackagesTab::isExpired(const CustomerPackage &package)
{
    return CustomerPackagesState::isExpired(package);
}

// Touches no widget itself: what the load changes reaches the screen through the state's changed
// signal and rebuild().
QCoro::Task<void> CustomerPackagesTab::_loadCustomerPackages()
{
    co_await m_state->load();
}

// Draws the state from scratch. The order of the checks is a priority: loading hides an error, and
// an error hides the packages. Both return before the list is cleared, so old rows stay in the
// hidden list until a later rebuild gets past them.
void CustomerPackagesTab::rebuild()
{
    if (m_state->isLoading()) {
        m_area->setCurrentIndex(LoadingArea);
        return;
    }
    if (const std::optional<QString> &error = m_state->error()) {
        m_errorLabel->setText(QStringLiteral("เกิดข้อผิดพลาด: ") + *error);
        m_area->setCurrentIndex(ErrorArea);
        return;
    }
    // clear() also deletes the items. Without it each change would append the packages again below
    // the old rows.
    m_list->clear();
    if (m_state->packages().isEmpty()) {
        m_area->setCurrentIndex(EmptyArea);
        return;
    }
    for (const CustomerPackage &package : m_state->packages()) {
        // Usable and expired are two separate tests. The words in brackets follow isActive(),
        // while the icon and colour follow expiry, so a package that is not usable but has not
        // expired reads as unusable in the normal text colour.
        const bool usable = package.isActive();
        const bool expired = isExpired(package);
        QString text = package.promotionName.value_or(QStringLiteral("ไม่มีชื่อโปรโมชั่น")) + QStringLiteral("    [")
            + (usable ? QStringLiteral("ใช้งานได้") : QStringLiteral("ไม่สามารถใช้งาน")) + QStringLiteral("]\n")
            + QStringLiteral("หมดอายุ: ") + packageDate(package.expireDate);
        // The line is left out both when the package has no item list and when the list is empty.
        // It counts entries, not quantities: two products with 5 and 3 left give 2.
        if (package.items && !package.items->isEmpty())
            text += QStringLiteral("\nสิทธิ์ที่มี: ") + QString::number(package.items->size()) + QStringLiteral(" รายการ");
        text += QStringLiteral("\nแตะเพื่อดูรายละเอียด");
        // Passing m_list to the constructor appends the item to the list, which then owns it; no
        // addItem call is needed.
        auto *item = new QListWidgetItem(
            QIcon(CustomIcons::materialIcon(expired ? QStringLiteral("event_busy") : QStringLiteral("event"),
                AppTheme::kBarIconSize, QColor(expired ? AppTheme::kDanger : AppTheme::kPrimary))),
            text, m_list);
        item->setData(Qt::UserRole, package.id);
        item->setForeground(QColor(expired ? AppTheme::kDanger : AppTheme::kText));
    }
    m_area->setCurrentIndex(ListArea);
}

// Runs detached from a tap. The tab may be destroyed while the request is out, so after the await
// nothing of this object is touched until the guard has been checked, on success and on failure
// alike.
QCoro::Task<void> CustomerPackagesTab::_showPackageDetailDialog(qint64 packageId)
{
    const QPointer<CustomerPackagesTab> alive(this);
    // Held by a QPointer because the progress dialog may be gone before the answer comes; deleting
    // the null pointer it then gives does nothing.
    const QPointer<QDialog> progressAlive = detailkit::openProgress(this, QStringLiteral("packageDetailProgress"));
    try {
        const CustomerPackage package = co_await m_state->detail(packageId);
        if (!alive)
            co_return;
        delete progressAlive.data();
        // At most one detail is kept: an earlier one still open is dropped before the new one
        // takes its place. m_detail turns null by itself when its dialog is deleted.
        if (m_detail)
            m_detail->deleteLater();
        QDialog *detail = buildDetail(package);
        m_detail = detail;
        // open() returns at once, so the coroutine ends here while the dialog is still on screen.
        detail->open();
    } catch (...) {
        if (!alive)
            co_return;
        delete progressAlive.data();
        // The tab may have no snack bar host, in which case the failure passes without a message.
        if (core::SnackBarHost *host = core::SnackBarHost::of(this))
            host->show(
                QStringLiteral("ไม่สามารถโหลดรายละเอียดแพคเกจได้: ") + userdisplay::failureText(std::current_exception()),
                core::SnackBarHost::Kind::Error, 4000, QStringLiteral("ปิด"), [] {});
    }
}

// Builds the dialog without showing it; the caller opens it. It deletes itself when closed, by the
// cross or by the button at the bottom, so pointers to it must be guarded as m_detail is.
QDialog *CustomerPackagesTab::buildDetail(const CustomerPackage &package)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("packageDetailDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setMaximumSize(500, 600);
    dialog->resize(500, 600);
    auto *column = new QVBoxLayout(dialog);
    auto *header = new QHBoxLayout;
    header->addWidget(
        iconLabel(QStringLiteral("card_giftcard"), AppTheme::kBarIconSize, AppTheme::kAccentPurple, dialog));
    QLabel *title
        = plain(package.promotionName.value_or(QStringLiteral("รายละเอียดแพคเกจ")), QStringLiteral("title"), dialog);
    title->setObjectName(QStringLiteral("packageDetailTitle"));
    header->addWidget(title, 1);
    auto *close = new QToolButton(dialog);
    close->setAutoRaise(true);
    close->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    close->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium)));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    const bool usable = package.isActive();
    const bool expired = isExpired(package);
    rows->addWidget(detailkit::detailRow(QStringLiteral("สถานะ"),
        usable ? QStringLiteral("ใช้งานได้") : QStringLiteral("ไม่สามารถใช้งาน"), QStringLiteral("info"),
        usable ? AppTheme::kSuccessText : AppTheme::kDanger, body));
    rows->addWidget(detailkit::detailRow(QStringLiteral("วันหมดอายุ"), packageDate(package.expireDate),
        QStringLiteral("event"), expired ? AppTheme::kDanger : AppTheme::kPrimary, body));
    rows->addWidget(detailkit::detailRow(
        QStringLiteral("วันที่สร้าง"), packageDate(package.createdAt), QStringLiteral("event"), std::nullopt, body));
    QLabel *heading = detailkit::strong(QStringLiteral("สิทธิ์ที่เหลือ"), AppTheme::kAccentPurple, body);
    rows->addWidget(heading);
    // The list is optional, so its presence is tested before it is read; missing and empty give
    // the same line.
    if (!package.items || package.items->isEmpty()) {
        QLabel *none = plain(QStringLiteral("ไม่มีข้อมูลสิทธิ์"), QStringLiteral("muted"), body);
        none->setObjectName(QStringLiteral("packageDetailNoItems"));
        none->setAlignment(Qt::AlignCenter);
        rows->addWidget(none);
    } else {
        for (const CustomerPackageItem &item : *package.items) {
            auto *card = new QFrame(body);
            AppTheme::setVariant(card, QStringLiteral("card"));
            auto *cardRow = new QHBoxLayout(card);
            cardRow->addWidget(
                iconLabel(QStringLiteral("inventory_2"), AppTheme::kIconSize, AppTheme::kAccentPurple, card));
            auto *texts = new QVBoxLayout;
            texts->addWidget(
                plain(item.productName.value_or(QStringLiteral("ไม่มีชื่อสินค้า")), QStringLiteral("strong"), card));
            if (item.barcode && !item.barcode->isEmpty())
                texts->addWidget(plain(QStringLiteral("บาร์โค้ด: ") + *item.barcode, QStringLiteral("muted"), card));
            cardRow->addLayout(texts, 1);
            // The quantity is shown without decimals and colours the chip: 3 left gives a success
            // chip, 0 left a neutral one.
            QLabel *left = plain(
                QStringLiteral("เหลือ ") + numfmt::formatFixed(item.qty, 0) + QStringLiteral(" ชิ้น"), QString(), card);
            left->setObjectName(QStringLiteral("packageItemLeft"));
            AppTheme::setVariant(
                left, QStringLiteral("chip"), item.qty > 0 ? QStringLiteral("success") : QStringLiteral("neutral"));
            cardRow->addWidget(left);
            rows->addWidget(card);
        }
    }
    // Takes the spare height, so that a few rows stay at the top instead of spreading over the
    // scroll area.
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto *rule = new QFrame(dialog);
    rule->setFixedHeight(1);
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    column->addWidget(rule);
    auto *done = new QPushButton(QStringLiteral("ปิด"), dialog);
    done->setObjectName(QStringLiteral("packageDetailClose"));
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(done);
    return dialog;
}
