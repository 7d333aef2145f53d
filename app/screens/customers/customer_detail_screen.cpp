/*
 * Shows one customer in tabs: profile, points history, credit history and, when a shop setting
 * allows it, promotion packages. Profile and points come from the shared CustomerProvider, credit
 * from this screen's own CustomerDetailState. Loads run as detached coroutines, and change signals
 * from the provider, the state, the settings and the pending-write store all end in rebuild(),
 * which redraws from what those objects hold at that moment. Scrolling near the end of a history
 * asks for its next page, while editing, adjusting points or resending a kept adjustment reloads
 * customer data after success.
 */
#include "screens/customers/customer_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/customers/customer_form_rules.h"
#include "providers/customers/customer_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/kept_write_text.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_list_model.h"
#include "screens/customers/customer_packages_tab.h"
#include "screens/customers/manual_points_dialog.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/kept_write_banner.h"
#include "widgets/list_page_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "widgets/page_scaffold.h"

using detailkit::iconLabel;
using detailkit::plain;

namespace {
const QString kOwner = QStringLiteral("CustomerDetailScreen");
// Page numbers inside m_pointsArea; they must match the order in which the constructor adds the
// empty page and the list.
enum PointsArea { PointsEmpty, PointsList };

// One labelled row: the icon on a tinted square, the label small and grey, the value under it.
QWidget *customerDetailInfoRow(QRgb accent, const QString &icon, const QString &label, const QString &value,
    QWidget *parent, bool isMultiline = false)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::kGapSmall, 0, AppTheme::kGapSmall);
    auto *tile = new QFrame(row);
    AppTheme::setVariant(tile, QStringLiteral("tile"));
    tile->setFixedSize(36, 36);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(iconLabel(icon, AppTheme::kIconSize, accent, tile), 0, Qt::AlignCenter);
    // A long value such as an address wraps over several lines, so its icon stays beside the first
    // line instead of drifting to the middle.
    layout->addWidget(tile, 0, isMultiline ? Qt::AlignTop : Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plain(label, QStringLiteral("caption"), row));
    QLabel *valueLabel = plain(value, QStringLiteral("value"), row);
    valueLabel->setObjectName(QStringLiteral("infoValue"));
    valueLabel->setAccessibleName(label);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    return row;
}

// The frame comes with a vertical layout that callers fetch again through layout() to add their
// rows; a heading, when given, takes the first place in it.
QFrame *customerDetailCard(QWidget *parent, const QString &heading = QString())
{
    auto *frame = new QFrame(parent);
    QVBoxLayout *column = cardkit::column(frame, -1, cardkit::Padding::style);
    if (!heading.isEmpty())
        column->addWidget(plain(heading, QStringLiteral("strong"), frame));
    return frame;
}

// How a history entry is presented. Both the points and the credit list use it, so an entry's
// wording, icon and colour are decided in one place.
struct PointKind
{
    QString text;
    QString icon;
    QRgb color;
};

// Takes the raw JSON value because a missing or non-text type turns into an empty string and so
// ends in the last, general kind. The amount matters for an adjustment alone: 50 gets the success
// colour, while 0 and -50 get the danger colour. That colour goes to the icon; rebuildCredit picks
// the text colour itself.
PointKind creditKind(const QJsonValue &type, double amount)
{
    const QString name = type.toString();
    if (name == u"top_up")
        return { QStringLiteral("เติมเงิน"), QStringLiteral("arrow_circle_up"), AppTheme::kSuccess };
    if (name == u"payment")
        return { QStringLiteral("ชำระค่าสินค้า"), QStringLiteral("shopping_cart"), AppTheme::kWarning };
    if (name == u"refund")
        return { QStringLiteral("คืนเงิน"), QStringLiteral("refresh"), AppTheme::kPrimary };
    if (name == u"adjustment")
        return { QStringLiteral("ปรับยอด"), QStringLiteral("edit"),
            amount > 0 ? AppTheme::kSuccess : AppTheme::kDanger };
    return { QStringLiteral("อื่นๆ"), QStringLiteral("receipt"), AppTheme::kTextHint };
}

// A number as it comes, a text that holds one as that number, anything else 0.
double leniently(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // For a value that is not text toString() is empty, the parse fails and the result is 0. "
    // 12.50 " gives 12.5; "1,250" gives 0, because the parse takes no group separators.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    // "nan" and "inf" parse successfully, so finiteness is tested as well to keep them out of the
    // shown amounts.
    return ok && std::isfinite(number) ? number : 0;
}

// The fallback stands in for a missing value, a value of another type and an empty text. A text
// made of spaces counts as present.
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() && !value.toString().isEmpty() ? value.toString() : fallback;
}

// Types are compared exactly, including case, and an unknown one still gets a usable label and
// icon, so a new type from the server shows up as a general entry instead of vanishing.
PointKind pointKind(const QString &type)
{
    if (type == u"earned")
        return { QStringLiteral("ได้รับแต้ม"), QStringLiteral("add_circle"), AppTheme::kSuccess };
    if (type == u"used")
        return { QStringLiteral("ใช้แต้ม"), QStringLiteral("remove_circle"), AppTheme::kDanger };
    if (type == u"manual")
        return { QStringLiteral("ปรับแต้มโดยผู้ดูแล"), QStringLiteral("edit"), AppTheme::kPrimary };
    if (type == u"expired")
        return { QStringLiteral("แต้มหมดอายุ"), QStringLiteral("schedule"), AppTheme::kWarning };
    return { QStringLiteral("อื่นๆ"), QStringLiteral("help"), AppTheme::kTextHint };
}

QString signedPoints(double points)
{
    const QString text = numfmt::formatFixed(points, 2);
    // The rounded text decides along with the number: 12.5 becomes "+12.50", but 0.004 rounds to
    // "0.00" and gets no plus. A negative number keeps the sign that formatFixed gives it.
    return points > 0 && text != u"0.00" ? QString(u'+' + text) : text;
}

// A history tab's heading panel in `tone`: the icon, then the heading in bold over a value line
// (named `valueName`); the caller may add more to `row`.
struct CustomerHistoryHeader
{
    // Owned by the parent widget, as the other two are by this frame; the struct just passes the
    // pointers on. The caller still has to place the frame in its own layout.
    QFrame *frame = nullptr;
    QHBoxLayout *row = nullptr;
    QLabel *value = nullptr;
};
CustomerHistoryHeader customerHistoryHeader(const QString &tone, const QString &icon, QRgb iconColor,
    const QString &heading, const QString &valueVariant, const QString &valueName, QWidget *parent)
{
    CustomerHistoryHeader header;
    header.frame = new QFrame(parent);
    AppTheme::setVariant(header.frame, QStringLiteral("panel"), tone);
    header.row = new QHBoxLayout(header.frame);
    header.row->addWidget(iconLabel(icon, AppTheme::kBarIconSize, iconColor, header.frame));
    auto *texts = new QVBoxLayout;
    texts->addWidget(plain(heading, QStringLiteral("strong"), header.frame));
    // Starts empty; rebuildPoints and rebuildCredit write the text on each redraw.
    header.value = plain(QString(), valueVariant, header.frame);
    header.value->setObjectName(valueName);
    texts->addWidget(header.value);
    header.row->addLayout(texts, 1);
    return header;
}

// A history tab's list of entries: not selectable, scrolled by pixels.
QListWidget *customerHistoryList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    list->setSpacing(AppTheme::kGapSmall);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // With pixel scrolling the scroll bar's value is a pixel offset, which the rebuild methods
    // save and the scroll handlers compare with 80 % of the maximum. Item-wise scrolling would
    // give that threshold much coarser steps.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

// The greyed last line of a history list while its next page loads.
void addCustomerLoadingLine(QListWidget *list)
{
    // Passing the list to the constructor already appends the item, so it must be created after
    // the real entries to end up last.
    auto *more = new QListWidgetItem(QStringLiteral("กำลังโหลด..."), list);
    more->setFlags(Qt::NoItemFlags);
    more->setTextAlignment(Qt::AlignCenter);
}
} // namespace

// m_state is built from m_provider and m_customer, so those two must stay declared ahead of it in
// the class. Whether there is a packages tab is settled here once; a later settings change redraws
// the screen but does not add or remove the tab.
CustomerDetailScreen::CustomerDetailScreen(core::AppScope &scope, Customer customer, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<CustomerProvider>())
    , m_customer(std::move(customer))
    , m_state(new CustomerDetailState(m_provider, m_customer.id, this))
    , m_hasPackagesTab(packagesEnabled(scope.get<SettingsProvider>()))
{
    setObjectName(QStringLiteral("CustomerDetailScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดลูกค้า"));
    QToolButton *edit = scaffold->addAction(QStringLiteral("edit"), QStringLiteral("แก้ไขข้อมูล"));
    edit->setObjectName(QStringLiteral("customerDetailEdit"));
    // A slot cannot await a coroutine, so the buttons hand theirs to runDetached; kOwner goes
    // along as the name of this screen.
    connect(edit, &QToolButton::clicked, this, [this] { core::runDetached(_navigateToEdit(), kOwner); });

    m_tabs = new QTabWidget(scaffold->body());
    m_tabs->setObjectName(QStringLiteral("customerDetailTabs"));
    auto *infoScroll = new QScrollArea(m_tabs);
    infoScroll->setWidgetResizable(true);
    infoScroll->setFrameShape(QFrame::NoFrame);
    m_info = new QWidget(infoScroll);
    m_infoLayout = new QVBoxLayout(m_info);
    m_infoLayout->setSpacing(AppTheme::kGapMedium);
    // The layout has to be set on m_info before this call, since QScrollArea does not show a
    // widget whose layout is added afterwards. rebuildInfo later empties and refills that same
    // layout.
    infoScroll->setWidget(m_info);
    const QColor tabIcon(AppTheme::kTextMedium);
    m_tabs->addTab(infoScroll, QIcon(CustomIcons::materialIcon(QStringLiteral("person"), AppTheme::kIconSize, tabIcon)),
        QStringLiteral("ข้อมูลส่วนตัว"));

    auto *points = new QWidget(m_tabs);
    auto *pointsColumn = new QVBoxLayout(points);
    const CustomerHistoryHeader header
        = customerHistoryHeader(QStringLiteral("warning"), QStringLiteral("star"), AppTheme::kAccentOrange,
            QStringLiteral("ประวัติแต้มสะสม"), QStringLiteral("muted"), QStringLiteral("pointsHeaderTotal"), points);
    m_pointsTotal = header.value;
    m_pointsCount = plain(QString(), QStringLiteral("caption"), header.frame);
    m_pointsCount->setObjectName(QStringLiteral("pointsHeaderCount"));
    header.row->addWidget(m_pointsCount);
    pointsColumn->addWidget(header.frame);
    // Filled by rebuildPoints, which passes the text of an adjustment still awaiting its outcome,
    // or an empty text when none is kept.
    m_pointsKept = new KeptWriteBanner(QStringLiteral("points"), points);
    connect(m_pointsKept, &KeptWriteBanner::resendRequested, this,
        [this] { core::runDetached(_resendKeptPoints(), kOwner); });
    pointsColumn->addWidget(m_pointsKept);
    m_pointsArea = new QStackedWidget(points);
    // Added first, so it becomes page PointsEmpty; the list added below it becomes PointsList.
    m_pointsArea->addWidget(emptypage::make(QStringLiteral("star_border"), QStringLiteral("ยังไม่มีประวัติการใช้แต้ม"),
        QStringLiteral("แต้มจะถูกเพิ่มเมื่อลูกค้าซื้อสินค้า"), QStringLiteral("pointsEmpty"), m_pointsArea)
                                .page);
    m_pointsList = customerHistoryList(QStringLiteral("pointsList"), m_pointsArea);
    connect(m_pointsList->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomerDetailScreen::_onPointsScroll);
    m_pointsArea->addWidget(m_pointsList);
    pointsColumn->addWidget(m_pointsArea, 1);
    m_tabs->addTab(points, QIcon(CustomIcons::materialIcon(QStringLiteral("star"), AppTheme::kIconSize, tabIcon)),
        QStringLiteral("ประวัติแต้ม"));

    auto *credit = new QWidget(m_tabs);
    auto *creditColumn = new QVBoxLayout(credit);
    const CustomerHistoryHeader creditHeader = customerHistoryHeader(QStringLiteral("success"),
        QStringLiteral("account_balance_wallet"), AppTheme::kSuccess, QStringLiteral("ประวัติ Credit Balance"),
        QStringLiteral("success"), QStringLiteral("creditHeaderBalance"), credit);
    m_creditBalance = creditHeader.value;
    creditColumn->addWidget(creditHeader.frame);
    m_creditArea = new QStackedWidget(credit);
    // rebuildCredit selects the pages of m_creditArea by plain number: 0 is this error page, 1 the
    // empty page and 2 the list. Changing the order of the addWidget calls means changing those
    // numbers too.
    auto *creditError = new QWidget(m_creditArea);
    auto *creditErrorColumn = new QVBoxLayout(creditError);
    creditErrorColumn->addStretch(1);
    creditErrorColumn->addWidget(
        iconLabel(QStringLiteral("error_outline"), 64, AppTheme::kDanger, creditError), 0, Qt::AlignCenter);
    m_creditErrorLabel = plain(QString(), QStringLiteral("errorBody"), creditError);
    m_creditErrorLabel->setObjectName(QStringLiteral("creditError"));
    m_creditErrorLabel->setAlignment(Qt::AlignCenter);
    creditErrorColumn->addWidget(m_creditErrorLabel);
    auto *creditRetry = new QPushButton(QStringLiteral("ลองอีกครั้ง"), creditError);
    creditRetry->setObjectName(QStringLiteral("creditRetry"));
    // A retry starts again at page 1, whichever page had failed.
    connect(creditRetry, &QPushButton::clicked, this,
        [this] { core::runDetached(m_state->_loadCreditTransactions(1), kOwner); });
    creditErrorColumn->addWidget(creditRetry, 0, Qt::AlignCenter);
    creditErrorColumn->addStretch(1);
    m_creditArea->addWidget(creditError);
    m_creditArea->addWidget(emptypage::make(QStringLiteral("receipt_long"), QStringLiteral("ยังไม่มีประวัติการทำรายการ"),
        QStringLiteral("ประวัติจะแสดงเมื่อมีการเติมหรือตัดเครดิต"), QStringLiteral("creditEmpty"), m_creditArea)
                                .page);
    m_creditList = customerHistoryList(QStringLiteral("creditList"), m_creditArea);
    connect(m_creditList->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomerDetailScreen::_onCreditScroll);
    m_creditArea->addWidget(m_creditList);
    creditColumn->addWidget(m_creditArea, 1);
    m_tabs->addTab(credit,
        QIcon(CustomIcons::materialIcon(QStringLiteral("account_balance_wallet"), AppTheme::kIconSize, tabIcon)),
        QStringLiteral("Credit Balance"));
    if (m_hasPackagesTab) {
        // The pointer stays null when the tab is switched off, so code that uses it must test it
        // first.
        m_packagesTab = new CustomerPackagesTab(m_customer.id, m_tabs);
        m_tabs->addTab(m_packagesTab,
            QIcon(CustomIcons::materialIcon(QStringLiteral("card_giftcard"), AppTheme::kIconSize, tabIcon)),
            QStringLiteral("แพคเกจโปรโมชั่น"));
    }
    scaffold->bodyLayout()->addWidget(m_tabs, 1);

    m_adjust = new QPushButton(QStringLiteral("ปรับแต้ม"), this);
    m_adjust->setObjectName(QStringLiteral("customerAdjustPoints"));
    m_adjust->setToolTip(QStringLiteral("ปรับแต้มแบบ Manual"));
    m_adjust->setIcon(
        CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_adjust, &QPushButton::clicked, this, [this] { core::runDetached(_showManualPointsDialog(), kOwner); });
    // The button sits below the tab widget rather than inside a tab, so it stays in place
    // whichever tab is open. The stretch pushes it to the right.
    auto *fabRow = new QHBoxLayout;
    fabRow->addStretch(1);
    fabRow->addWidget(m_adjust);
    scaffold->bodyLayout()->addLayout(fabRow);

    // Connected after the widgets are built, because rebuild() writes to the labels, lists and
    // stacks of the info, points and credit tabs without testing them for null.
    connect(&m_provider, &core::ChangeNotifier::changed, this, &CustomerDetailScreen::rebuild);
    connect(&PendingWriteStore::changes(), &core::ChangeNotifier::changed, this, &CustomerDetailScreen::rebuild);
    connect(m_state, &core::ChangeNotifier::changed, this, &CustomerDetailScreen::rebuild);
    connect(&m_scope.get<SettingsProvider>(), &core::ChangeNotifier::changed, this, &CustomerDetailScreen::rebuild);
    // The first draw uses data already at hand: the customer passed in, or the provider's selected
    // copy if it has the same id.
    rebuild();
    // The loads are left to afterFrame, once the widgets stand and the first rebuild has filled
    // them, so the screen has content before the server answers.
    core::afterFrame(this, [this] {
        _loadCustomerData();
        core::runDetached(m_state->_loadCreditTransactions(1), kOwner);
        if (m_packagesTab)
            core::runDetached(m_packagesTab->_loadCustomerPackages(), kOwner);
    });
}

CustomerDetailScreen::~CustomerDetailScreen() = default;

// The first setting with this name decides. Its value is compared without regard to case, so
// "Enabled" counts as on; another value, or no such setting, means off.
bool CustomerDetailScreen::packagesEnabled(const SettingsProvider &settings)
{
    for (const ShopSettings &setting : settings.settings()) {
        if (setting.variableName() == u"cart_check_promotion_product")
            return setting.variableValue().toLower() == u"enabled";
    }
    return false;
}

// Pads with zeros to six digits: 42 becomes "#000042". A longer id is not cut, so 1234567 becomes
// "#1234567".
QString CustomerDetailScreen::memberCode(qint64 id)
{
    return u'#' + QString::number(id).rightJustified(6, u'0');
}

// Prints the time in the zone it carries, without converting it. An invalid time gives an empty
// text, not an error.
QString CustomerDetailScreen::_formatDateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A text that parseDate cannot read is shown unchanged, so the stored value stays visible to the
// user.
QString CustomerDetailScreen::_formatDateFromString(const QString &text)
{
    const std::optional<QDate> date = customerform::parseDate(text);
    return date ? customerform::formatDate(*date) : text;
}

// Returns a copy that no longer depends on the provider. Until the provider holds a customer with
// this id, the one given to the constructor is shown.
Customer CustomerDetailScreen::shownCustomer() const
{
    // The holder keeps the last customer of any visit: only this customer's fresh copy counts.
    const std::optional<Customer> &selected = m_provider.selectedCustomer();
    return selected && selected->id == m_customer.id ? *selected : m_customer;
}

void CustomerDetailScreen::_loadCustomerData()
{
    // Selected first, so the provider already holds this customer's id while the requests below
    // are under way and shownCustomer() can take its copy.
    m_provider.setSelectedCustomer(m_customer);
    // This request and the next are started without waiting for each other, so either may finish
    // first. Nothing is returned here; the provider's change signal brings the results to
    // rebuild(). Points restart at page 1.
    core::runDetached(m_provider.loadCustomer(m_customer.id), kOwner);
    core::runDetached(m_provider.loadCustomerPoints(m_customer.id, 1), kOwner);
}

// Runs on each change signal from four sources, so it may be called often and must give the same
// picture for the same state. One customer copy feeds the three parts, which keeps the totals in
// the info and points tabs in agreement.
void CustomerDetailScreen::rebuild()
{
    const Customer customer = shownCustomer();
    rebuildInfo(customer);
    rebuildPoints(customer);
    rebuildCredit(customer);
    showProviderError();
}

void CustomerDetailScreen::showProviderError()
{
    // One snack bar per failure, not one per redraw while the same failure stands.
    const std::optional<QString> &error = m_provider.error();
    if (error == m_errorShown)
        return;
    // Recorded even when the error is gone, which arms the screen for the next failure: the
    // sequence "A", "A", none, "A" leads to two snack bars. Without the reset, a repeat of the
    // same message would stay silent.
    m_errorShown = error;
    if (!error)
        return;
    const QPointer<CustomerDetailScreen> alive(this);
    // Copied, because `error` refers to the provider's own value, which may have changed by the
    // time the deferred function runs.
    const QString text = *error;
    core::afterFrame(this, [this, alive, text] {
        if (!alive)
            return;
        core::SnackBarHost *host = core::SnackBarHost::of(this);
        if (!host)
            return;
        // Counts bars really handed to a host, not failures seen.
        ++m_errorSnackCount;
        // The bar belongs to the host and its action may be pressed after this screen has closed,
        // so the callback goes through the guarded pointer. Pressing it clears the error in the
        // provider, not just the bar.
        host->show(text, core::SnackBarHost::Kind::Error, 4000, QStringLiteral("ปิด"), [alive] {
            if (alive)
                alive->m_provider.clearError();
        });
    });
}

void CustomerDetailScreen::rebuildInfo(const Customer &customer)
{
    // takeAt() hands over the layout item, so it is deleted here, while its widget is a separate
    // object and goes through deleteLater(), which lets handlers still running on it finish. The
    // closing stretch has no widget, hence the test. This layout holds just widgets and that
    // stretch; a nested layout added directly would need its own clearing.
    while (QLayoutItem *item = m_infoLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Both parts are required because the name is dereferenced below; an id without a name falls
    // back to the normal-price text.
    const bool hasPricelist = customer.pricelistId && customer.pricelistName;

    QFrame *profile = customerDetailCard(m_info);
    // The cast relies on customerDetailCard giving its frame a QVBoxLayout; it is unchecked, so
    // that helper must keep doing so.
    auto *profileColumn = static_cast<QVBoxLayout *>(profile->layout());
    auto *avatar = new QLabel(profile);
    avatar->setObjectName(QStringLiteral("customerAvatar"));
    // The badge is drawn as a picture, so its text is repeated here for screen readers.
    avatar->setAccessibleName(CustomerListModel::badgeText(customer));
    avatar->setPixmap(CustomerListModel::badgePicture(CustomerListModel::badgeText(customer), 72));
    profileColumn->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel *name = plain(customer.name, QStringLiteral("title"), profile);
    name->setAlignment(Qt::AlignCenter);
    profileColumn->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->addStretch(1);
    QLabel *member
        = plain(customer.isActive ? QStringLiteral("สมาชิกใช้งาน") : QStringLiteral("สมาชิกปิดใช้งาน"), QString(), profile);
    member->setObjectName(QStringLiteral("customerMemberChip"));
    AppTheme::setVariant(
        member, QStringLiteral("chip"), customer.isActive ? QStringLiteral("success") : QStringLiteral("error"));
    chips->addWidget(member);
    if (hasPricelist) {
        QLabel *list = plain(QStringLiteral("🏷 ") + *customer.pricelistName, QString(), profile);
        list->setObjectName(QStringLiteral("customerPricelistChip"));
        AppTheme::setVariant(list, QStringLiteral("chip"), QStringLiteral("warning"));
        chips->addWidget(list);
    }
    chips->addStretch(1);
    profileColumn->addLayout(chips);
    m_infoLayout->addWidget(profile);

    auto *points = new QFrame(m_info);
    AppTheme::setVariant(points, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *pointsRow = new QHBoxLayout(points);
    pointsRow->addWidget(iconLabel(QStringLiteral("star"), 32, AppTheme::kAccentOrange, points));
    auto *pointsTexts = new QVBoxLayout;
    pointsTexts->addWidget(plain(QStringLiteral("แต้มสะสมทั้งหมด"), QStringLiteral("muted"), points));
    QLabel *total = plain(numfmt::formatFixed(customer.totalPoints, 2), QStringLiteral("warningStrong"), points);
    total->setObjectName(QStringLiteral("customerTotalPoints"));
    pointsTexts->addWidget(total);
    pointsRow->addLayout(pointsTexts, 1);
    m_infoLayout->addWidget(points);

    QFrame *contact = customerDetailCard(m_info, QStringLiteral("ข้อมูลติดต่อ"));
    contact->layout()->addWidget(customerDetailInfoRow(
        AppTheme::kPrimary, QStringLiteral("phone"), QStringLiteral("เบอร์โทรศัพท์"), customer.phone, contact));
    // Leaves out the whole row when the value is absent or empty. The phone row above does not go
    // through it and is shown even when empty. The captures are by reference, so the lambda must
    // not outlive this call.
    const auto optionalRow
        = [&](const std::optional<QString> &value, const QString &icon, const QString &label, bool multiline = false) {
              if (value && !value->isEmpty())
                  contact->layout()->addWidget(
                      customerDetailInfoRow(AppTheme::kPrimary, icon, label, *value, contact, multiline));
          };
    optionalRow(customer.email, QStringLiteral("email"), QStringLiteral("อีเมล"));
    optionalRow(customer.taxId, QStringLiteral("badge"), QStringLiteral("เลขผู้เสียภาษี"));
    optionalRow(customer.address, QStringLiteral("home"), QStringLiteral("ที่อยู่"), true);
    // Checked before the call because the text is dereferenced for formatting; optionalRow would
    // test it too late.
    if (customer.birthDate && !customer.birthDate->isEmpty())
        optionalRow(_formatDateFromString(*customer.birthDate), QStringLiteral("cake"), QStringLiteral("วันเกิด"));
    m_infoLayout->addWidget(contact);

    QFrame *membership = customerDetailCard(m_info, QStringLiteral("ข้อมูลสมาชิก"));
    QLayout *rows = membership->layout();
    rows->addWidget(customerDetailInfoRow(AppTheme::kPrimary, QStringLiteral("event"), QStringLiteral("สมาชิกตั้งแต่"),
        _formatDateTime(customer.createdAt), membership));
    rows->addWidget(customerDetailInfoRow(AppTheme::kPrimary, QStringLiteral("update"), QStringLiteral("อัปเดตล่าสุด"),
        _formatDateTime(customer.updatedAt), membership));
    rows->addWidget(customerDetailInfoRow(
        AppTheme::kPrimary, QStringLiteral("badge"), QStringLiteral("รหัสสมาชิก"), memberCode(customer.id), membership));
    // The icon's colour follows the id alone, while the text needs id and name. Unlike the
    // optional contact rows, the rows of this card stay visible without a value and show a default
    // text beside a grey icon.
    rows->addWidget(customerDetailInfoRow(customer.pricelistId ? AppTheme::kAccentOrange : AppTheme::kTextHint,
        QStringLiteral("local_offer"), QStringLiteral("รายการราคา"),
        hasPricelist ? QString(QStringLiteral("\U0001F3F7\uFE0F ") + *customer.pricelistName)
                     : QStringLiteral("ราคาปกติ"),
        membership));
    // Tests presence, not size: a limit of 0 is shown as an amount, and just an absent one reads
    // as unlimited. The payment term below follows the same rule, with 0 shown as 0 days.
    rows->addWidget(customerDetailInfoRow(customer.maxDebt ? AppTheme::kSuccess : AppTheme::kTextHint,
        QStringLiteral("account_balance_wallet"), QStringLiteral("วงเงินเครดิตสูงสุด"),
        customer.maxDebt ? QString(QStringLiteral("฿") + numfmt::formatGrouped(*customer.maxDebt, 2))
                         : QStringLiteral("ไม่จำกัด"),
        membership));
    rows->addWidget(customerDetailInfoRow(customer.defaultPaymentTerm ? AppTheme::kPrimary : AppTheme::kTextHint,
        QStringLiteral("timer"), QStringLiteral("ระยะเวลาค้างชำระ"),
        customer.defaultPaymentTerm ? QString(QString::number(*customer.defaultPaymentTerm) + QStringLiteral(" วัน"))
                                    : QStringLiteral("ไม่กำหนด"),
        membership));
    m_infoLayout->addWidget(membership);
    // Takes up the spare height, so the cards keep their natural size at the top.
    m_infoLayout->addStretch(1);
}

void CustomerDetailScreen::rebuildPoints(const Customer &customer)
{
    const std::optional<PendingWrite> kept = CustomerProvider::keptPoints(m_customer.id);
    // The banner is refreshed before the early return below, so a kept adjustment is shown even
    // when the history is empty.
    m_pointsKept->show(kept ? kept->awaitingText() : QString(), m_resendingPoints);
    m_pointsTotal->setText(
        QStringLiteral("แต้มรวม: ") + numfmt::formatFixed(customer.totalPoints, 2) + QStringLiteral(" แต้ม"));
    const std::optional<Pagination> &page = m_provider.pointsPagination();
    // Reads 0 until a first page has brought its pagination. The total comes from the server's
    // count, not from the number of rows loaded so far.
    m_pointsCount->setText(QStringLiteral("รายการทั้งหมด: ") + QString::number(page ? page->total() : 0));
    const QList<CustomerPoint> &history = m_provider.pointsHistory();
    const bool loading = m_provider.isLoadingPoints();
    // The empty page needs both conditions. While the first page is loading, the list is shown
    // with its loading line, so the user is not told that there is no history too early.
    if (history.isEmpty() && !loading) {
        m_pointsList->clear();
        m_pointsArea->setCurrentIndex(PointsEmpty);
        return;
    }
    // Read before clear(), which would lose the position; it is set again after the refill.
    const int scrolled = m_pointsList->verticalScrollBar()->value();
    // Clearing and refilling moves the scroll bar. With its signals on, those moves would reach
    // _onPointsScroll and could request another page in the middle of a redraw.
    const QSignalBlocker quiet(m_pointsList->verticalScrollBar());
    m_pointsList->clear();
    for (const CustomerPoint &entry : history) {
        const PointKind kind = pointKind(entry.type);
        // Kind and signed points share the first line and the time takes the second; description
        // and bill number add lines only when they are present and not empty.
        QString text = kind.text + QStringLiteral("    ") + signedPoints(entry.points) + u'\n'
            + _formatDateTime(entry.createdAt);
        if (entry.description && !entry.description->isEmpty())
            text += u'\n' + *entry.description;
        if (entry.billNumber && !entry.billNumber->isEmpty())
            text += QStringLiteral("\nบิลเลขที่: ") + *entry.billNumber;
        auto *item = new QListWidgetItem(
            QIcon(CustomIcons::materialIcon(kind.icon, AppTheme::kBarIconSize, QColor(kind.color))), text,
            m_pointsList);
        item->setForeground(QColor(kind.color));
    }
    if (loading)
        addCustomerLoadingLine(m_pointsList);
    m_pointsList->verticalScrollBar()->setValue(scrolled);
    m_pointsArea->setCurrentIndex(PointsList);
}

// Asks for the next page from 80 % of the way down: with a maximum of 1000, a value of 799 does
// nothing and 800 loads. A maximum of 0 means there is nothing to scroll. The loading test matters
// because dragging fires this many times, and without it the same page would be requested
// repeatedly.
void CustomerDetailScreen::_onPointsScroll(int value)
{
    const int maximum = m_pointsList->verticalScrollBar()->maximum();
    if (maximum <= 0 || value < 0.8 * maximum || m_provider.isLoadingPoints())
        return;
    const std::optional<Pagination> &page = m_provider.pointsPagination();
    if (page && page->hasNext())
        core::runDetached(m_provider.loadCustomerPoints(m_customer.id, page->currentPage() + 1), kOwner);
}

// Suspended while the form is open. A form left without a change causes no requests.
QCoro::Task<void> CustomerDetailScreen::_navigateToEdit()
{
    const bool changed = co_await listpage::openForChange(this, new CustomerFormScreen(m_scope, m_customer));
    if (changed)
        _loadCustomerData();
}

QCoro::Task<void> CustomerDetailScreen::_showManualPointsDialog()
{
    const QPointer<CustomerDetailScreen> alive(this);
    // The dialog gets the provider and the id, and of its answer just the presence counts here:
    // none means it was left without an adjustment.
    const std::optional<double> applied
        = co_await core::askDialog(new ManualPointsDialog(m_provider, m_customer.id, this));
    // The screen may be destroyed while the dialog is open, so this test must come before members
    // are used.
    if (!alive || !applied)
        co_return;
    core::showSnack(this, QStringLiteral("ปรับแต้มสำเร็จ"), core::SnackBarHost::Kind::Success);
    co_await m_provider.refreshCustomerPoints(m_customer.id);
}

QCoro::Task<void> CustomerDetailScreen::_resendKeptPoints()
{
    // A second request while one is running ends here, so the same adjustment is not sent twice
    // from this screen.
    if (m_resendingPoints)
        co_return;
    const QPointer<CustomerDetailScreen> alive(this);
    const qint64 id = m_customer.id;
    // Copied before the await, because its text is needed for the failure message afterwards, when
    // the store may have changed. With nothing kept, the method leaves before the flag is set, so
    // the flag cannot stick.
    const std::optional<PendingWrite> kept = CustomerProvider::keptPoints(id);
    if (!kept)
        co_return;
    m_resendingPoints = true;
    // The flag is set first, so this redraw passes it to the banner as a resend in progress.
    rebuild();
    // Carries the exception out of the handler, so the flag is reset and the banner redrawn on one
    // path for success and failure alike.
    std::exception_ptr failure;
    try {
        co_await m_provider.resendKeptPoints(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_resendingPoints = false;
    rebuild();
    if (failure) {
        const QString text = keptwrite::failureText(failure, kept->awaitingText());
        // A failure that leaves the outcome still open is shown as a warning, a definite one as an
        // error. Neither reaches the refresh below.
        core::showSnack(this, text,
            keptwrite::isAwaiting(text) ? core::SnackBarHost::Kind::Warning : core::SnackBarHost::Kind::Error);
        co_return;
    }
    core::showSnack(this, QStringLiteral("ปรับแต้มสำเร็จ"), core::SnackBarHost::Kind::Success);
    co_await m_provider.refreshCustomerPoints(id);
}

void CustomerDetailScreen::rebuildCredit(const Customer &customer)
{
    m_creditBalance->setText(
        QStringLiteral("ยอดคงเหลือปัจจุบัน: ") + numfmt::formatFixed(customer.creditBalance, 2) + QStringLiteral(" บาท"));
    // An error takes precedence over rows already loaded: the list is hidden, not cleared, and
    // returns on the first redraw without an error.
    if (const std::optional<QString> &error = m_state->creditError()) {
        m_creditErrorLabel->setText(*error);
        m_creditArea->setCurrentIndex(0);
        return;
    }
    const QJsonArray transactions = m_state->creditTransactions();
    if (transactions.isEmpty()) {
        m_creditList->clear();
        m_creditArea->setCurrentIndex(1);
        return;
    }
    const int scrolled = m_creditList->verticalScrollBar()->value();
    const QSignalBlocker quiet(m_creditList->verticalScrollBar());
    m_creditList->clear();
    for (const QJsonValue &value : transactions) {
        // An entry that is not an object becomes an empty one, and so appears as a general kind
        // with amount 0 instead of breaking the loop.
        const QJsonObject entry = value.toObject();
        const double amount = leniently(entry.value(u"amount"));
        const PointKind kind = creditKind(entry.value(u"transaction_type"), amount);
        // Zero counts as positive here, unlike in signedPoints, so it also gets a plus. A negative
        // amount brings its own sign.
        const QString shownAmount
            = (amount >= 0 ? QStringLiteral("+") : QString()) + numfmt::formatFixed(amount, 2) + QStringLiteral(" ฿");
        QString text = kind.text + QStringLiteral("    ") + shownAmount + u'\n'
            + _formatDateTime(datetime::parseIso(entry.value(u"created_at").toString()));
        // The dash doubles as the mark for "no description", so a description that is itself "-"
        // is left out too.
        const QString description = textOr(entry.value(u"description"), QStringLiteral("-"));
        if (description != u"-")
            text += u'\n' + description;
        QStringList footer;
        if (entry.value(u"payment_method_name").isString())
            footer.append(QStringLiteral("💳 ") + entry.value(u"payment_method_name").toString());
        if (entry.value(u"sale_bill_number").isString())
            footer.append(QStringLiteral("🧾 ") + entry.value(u"sale_bill_number").toString());
        // Added without a condition, with a dash for an unknown name, so the footer has at least
        // this part. Payment method and bill number come before it when they are texts.
        footer.append(QStringLiteral("👤 ") + textOr(entry.value(u"created_by_name"), QStringLiteral("-")));
        text += u'\n' + footer.join(QStringLiteral("   "));
        auto *item = new QListWidgetItem(
            QIcon(CustomIcons::materialIcon(kind.icon, AppTheme::kBarIconSize, QColor(kind.color))), text,
            m_creditList);
        // Follows the sign of the amount, not the kind, so a row's text and its icon may differ in
        // colour.
        item->setForeground(QColor(amount >= 0 ? AppTheme::kSuccessText : AppTheme::kDanger));
    }
    if (m_state->isLoadingCredit())
        addCustomerLoadingLine(m_creditList);
    m_creditList->verticalScrollBar()->setValue(scrolled);
    m_creditArea->setCurrentIndex(2);
}

// Uses the same 80 % threshold as the points list, but leaves the question of whether a further
// page may be fetched to the state: an empty nextCreditPage() ends it here.
void CustomerDetailScreen::_onCreditScroll(int value)
{
    const int maximum = m_creditList->verticalScrollBar()->maximum();
    if (maximum <= 0 || value < 0.8 * maximum)
        return;
    if (const std::optional<int> next = m_state->nextCreditPage())
        core::runDetached(m_state->_loadCreditTransactions(*next), kOwner);
}
