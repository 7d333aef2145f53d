/*
 * Shows customers' promotion packages and the log of their use in two tabs built from the same
 * parts. User actions call m_state, whose changed signal triggers rebuild(), and that redraws both
 * tabs from the state; the widgets keep no report data of their own. The packages tab loads once
 * the event loop runs, the usage log when its tab is first shown and wants data. Tapping a card
 * fetches its detail through showDetail(), with a progress dialog in between. The tab index links
 * the state, the TabView and the handlers throughout.
 */
#include "screens/customers/customer_package_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/customers/customer_provider.h"
#include "screens/customers/package_report_dialogs.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using detailkit::iconLabel;
using detailkit::plain;

namespace {

const QString kOwner = QStringLiteral("CustomerPackageReportScreen");
// The values serve as indexes into m_views and as positions in the tab widget, so the addTab()
// calls have to follow this order.
enum Tab { PackagesTab, UsageLogsTab };

// An icon with a small grey label over a coloured value.
QWidget *infoItem(const QString &iconName, const QString &label, const QString &value, QRgb color,
    const QString &objectName, QWidget *parent)
{
    // The stretch given to the text column below lets the value use the remaining width while the
    // icon stays at the top left.
    auto *item = new QWidget(parent);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel(iconName, AppTheme::kIconSize, color, item), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plain(label, QStringLiteral("caption"), item));
    QLabel *shown = detailkit::strong(value, color, item);
    shown->setObjectName(objectName);
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    return item;
}

} // namespace

// What one tab shows: the filter summary, the faces of its list, the cards and the paging bar.
struct CustomerPackageReportScreen::TabView
{
    // These pointers do not own anything: the widgets belong to their Qt parents, and m_views owns
    // only the struct around them.
    QWidget *page = nullptr;
    QFrame *summary = nullptr;
    QLabel *summaryText = nullptr;
    listpage::StateFaces faces;
    QVBoxLayout *cards = nullptr;
    QWidget *paging = nullptr;
    QLabel *total = nullptr;
    QLabel *pageText = nullptr;
    QToolButton *previous = nullptr;
    QToolButton *next = nullptr;
};

CustomerPackageReportScreen::CustomerPackageReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("CustomerPackageReportScreen"));
    PageScaffold::Options options;
    options.showBack = false;
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานแพ็คเกจโปรโมชั่น"), options);
    listpage::addMenus(scaffold, this);
    m_filterButton = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("ตัวกรอง"));
    m_filterButton->setObjectName(QStringLiteral("packageReportFilter"));
    connect(m_filterButton, &QToolButton::clicked, this, &CustomerPackageReportScreen::_showFilterDialog);
    m_refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    m_refreshButton->setObjectName(QStringLiteral("packageReportRefresh"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(_onRefresh()); });

    m_tabs = new QTabWidget(scaffold->body());
    m_tabs->setObjectName(QStringLiteral("packageReportTabs"));
    // m_tabs must exist by now because buildTab() uses it as parent, and both views must be built
    // before rebuild() runs, since that fills both.
    m_views[PackagesTab].reset(buildTab(PackagesTab, QStringLiteral("packages"), QStringLiteral("ไม่พบข้อมูลแพ็คเกจ")));
    m_views[UsageLogsTab].reset(
        buildTab(UsageLogsTab, QStringLiteral("usageLogs"), QStringLiteral("ไม่พบข้อมูลประวัติการใช้สิทธิ์")));
    m_tabs->addTab(m_views[PackagesTab]->page, QStringLiteral("รายการแพ็คเกจ"));
    m_tabs->addTab(m_views[UsageLogsTab]->page, QStringLiteral("ประวัติการใช้สิทธิ์"));
    scaffold->bodyLayout()->addWidget(m_tabs, 1);

    connect(&m_state, &CustomerPackageReportState::changed, this, &CustomerPackageReportScreen::rebuild);
    rebuild();
    // Connected only after the tabs were added, because adding the first tab to an empty
    // QTabWidget changes the current index and would call _onTabChanged() during construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CustomerPackageReportScreen::_onTabChanged);
    // After the first frame only the packages tab loads; the usage log waits to be shown.
    QTimer::singleShot(0, this, [this] { run(m_state._loadPackagesData()); });
}

// Defaulted here and not in the header because TabView is complete only in this file, and
// destroying m_views has to delete those structs.
CustomerPackageReportScreen::~CustomerPackageReportScreen() = default;

// Common way out for the tasks started from clicks, tab changes and the first load; it takes the
// task by value and hands it on under this screen's name.
void CustomerPackageReportScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Builds the widgets of one tab with their texts still blank; showTab() fills them in later. The
// name prefixes the object names, so "packages" gives "packagesSummary" and "packagesPrevious".
// The caller takes over the returned struct.
CustomerPackageReportScreen::TabView *CustomerPackageReportScreen::buildTab(
    int index, const QString &name, const QString &emptyText)
{
    auto *view = new TabView;
    view->page = new QWidget(m_tabs);
    view->page->setObjectName(name + QStringLiteral("Tab"));
    auto *column = new QVBoxLayout(view->page);

    view->summary = new QFrame(view->page);
    view->summary->setObjectName(name + QStringLiteral("Summary"));
    AppTheme::setVariant(view->summary, QStringLiteral("panel"), QStringLiteral("info"));
    auto *summaryRow = new QHBoxLayout(view->summary);
    summaryRow->addWidget(
        iconLabel(QStringLiteral("filter_list"), AppTheme::kIconSize, AppTheme::kPrimaryDark, view->summary));
    view->summaryText = plain(QString(), QString(), view->summary);
    view->summaryText->setObjectName(name + QStringLiteral("SummaryText"));
    summaryRow->addWidget(view->summaryText, 1);
    auto *clear = new QToolButton(view->summary);
    clear->setObjectName(name + QStringLiteral("ClearFilter"));
    clear->setToolTip(QStringLiteral("ล้างตัวกรอง"));
    AppTheme::setVariant(clear, QStringLiteral("icon"));
    clear->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    clear->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // The index is captured by value because the handler runs long after buildTab() has returned;
    // it selects which half of the state to clear.
    connect(clear, &QToolButton::clicked, this, [this, index] {
        run(index == PackagesTab ? m_state._clearPackagesFilters() : m_state._clearUsageLogsFilters());
    });
    summaryRow->addWidget(clear);
    column->addWidget(view->summary);

    auto *scroll = new QScrollArea;
    // Lets the card column follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    // The layout's parent widget is the scrolled list, which showTab() finds again through
    // parentWidget() and uses as parent for new cards.
    view->cards = new QVBoxLayout(list);
    view->cards->setContentsMargins(0, 0, 0, 0);
    view->cards->setSpacing(AppTheme::kGap);
    scroll->setWidget(list);
    view->faces = listpage::makeStateFaces(
        view->page, scroll, { name, QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("ลองใหม่"), QString(), emptyText });
    // Retry repeats the load of its own tab, whichever tab is current at that time.
    connect(view->faces.retry, &QPushButton::clicked, this,
        [this, index] { run(index == PackagesTab ? m_state._loadPackagesData() : m_state._loadUsageLogsData()); });
    column->addWidget(view->faces.stack, 1);

    view->paging = new QFrame(view->page);
    view->paging->setObjectName(name + QStringLiteral("Paging"));
    auto *pagingRow = new QHBoxLayout(view->paging);
    view->total = plain(QString(), QStringLiteral("muted"), view->paging);
    view->total->setObjectName(name + QStringLiteral("Total"));
    pagingRow->addWidget(view->total, 1);
    // Creates a paging button and adds it to the row at once, so the order of the calls below is
    // the order on screen: previous, page text, next. The step is -1 or +1 and goes to the state,
    // which does the turning.
    const auto turn = [this, index, view, pagingRow, name](const QString &icon, const QString &suffix, int step) {
        auto *button = new QToolButton(view->paging);
        button->setObjectName(name + suffix);
        AppTheme::setVariant(button, QStringLiteral("icon"));
        button->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        connect(button, &QToolButton::clicked, this, [this, index, step] {
            run(index == PackagesTab ? m_state.turnPackagesPage(step) : m_state.turnUsageLogsPage(step));
        });
        pagingRow->addWidget(button);
        return button;
    };
    view->previous = turn(QStringLiteral("chevron_left"), QStringLiteral("Previous"), -1);
    view->pageText = plain(QString(), QString(), view->paging);
    // Keeps a text such as "3 / 12" on one line when the bar gets narrow.
    view->pageText->setWordWrap(false);
    view->pageText->setObjectName(name + QStringLiteral("PageText"));
    pagingRow->addWidget(view->pageText);
    view->next = turn(QStringLiteral("chevron_right"), QStringLiteral("Next"), 1);
    column->addWidget(view->paging);
    return view;
}

// Collects the card widgets in display order. The stretch that showTab() adds last is a layout
// item without a widget, so the null check leaves it out; a tab that is loading or failed gives an
// empty list.
QList<QWidget *> CustomerPackageReportScreen::cards(int tab) const
{
    QList<QWidget *> found;
    QVBoxLayout *layout = m_views[tab]->cards;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            found.append(widget);
    return found;
}

void CustomerPackageReportScreen::_onTabChanged(int index)
{
    // The tab's wantsLoad() decides, so switching back and forth does not by itself fetch again.
    // An index that matches neither tab does nothing.
    if (index == PackagesTab && m_state.packagesTab().wantsLoad())
        run(m_state._loadPackagesData());
    else if (index == UsageLogsTab && m_state.usageLogsTab().wantsLoad())
        run(m_state._loadUsageLogsData());
}

// Not a coroutine itself: it picks the load of the current tab and returns that task for run() to
// carry.
QCoro::Task<void> CustomerPackageReportScreen::_onRefresh()
{
    return m_tabs->currentIndex() == PackagesTab ? m_state._loadPackagesData() : m_state._loadUsageLogsData();
}

void CustomerPackageReportScreen::_showFilterDialog()
{
    // Keeps one dialog at a time. deleteLater() leaves the deletion to the event loop, so a dialog
    // that is still inside one of its own handlers is not destroyed under it.
    if (m_dialog)
        m_dialog->deleteLater();
    auto &customers = m_scope.get<CustomerProvider>();
    QDialog *dialog = nullptr;
    if (m_tabs->currentIndex() == PackagesTab) {
        // The dialog starts from the filter now in force. Its result is read in the accepted
        // handler, where it still exists because Qt's delete-on-close also defers the deletion to
        // the event loop.
        auto *filter = new PackagesFilterDialog(customers, m_state.packagesTab().filter, this);
        connect(
            filter, &QDialog::accepted, this, [this, filter] { run(m_state.applyPackagesFilter(filter->chosen())); });
        dialog = filter;
    } else {
        // Same course as above with the usage log's own dialog and filter type; the branches share
        // only the handling of the QDialog pointer below.
        auto *filter = new UsageLogsFilterDialog(customers, m_state.usageLogsTab().filter, this);
        connect(
            filter, &QDialog::accepted, this, [this, filter] { run(m_state.applyUsageLogsFilter(filter->chosen())); });
        dialog = filter;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    // open() shows the dialog modal to its window and returns at once, so the choice arrives
    // through the accepted signal and not as a return value.
    dialog->open();
}

void CustomerPackageReportScreen::showFailure(const QString &text)
{
    core::showSnack(this, QStringLiteral("ไม่สามารถโหลดรายละเอียดได้: ") + text, core::SnackBarHost::Kind::Error);
}

template <class Detail>
QCoro::Task<void> CustomerPackageReportScreen::showDetail(
    std::function<QCoro::Task<Detail>()> fetch, std::function<QDialog *(const Detail &)> make)
{
    // Both functions are parameters by value and so live in the coroutine frame across the wait,
    // even though the callers return right after creating the task. The guard tells after the wait
    // whether the screen still exists.
    auto alive = core::aliveGuard(this);
    // A QPointer because the progress dialog can disappear during the wait; it then reads as null,
    // and deleting null does nothing.
    const QPointer<QDialog> progress = detailkit::openProgress(this, QStringLiteral("packageReportProgress"));
    try {
        const Detail detail = co_await fetch();
        // Leaves before m_dialog or any other member is touched, since they are gone with the
        // screen.
        if (!alive)
            co_return;
        // The progress dialog goes before the detail is built, so the two are not on screen
        // together. If make() then throws, the catch block deletes a pointer that has already
        // become null.
        delete progress.data();
        m_dialog = make(detail);
        detailkit::showCentred(m_dialog);
    } catch (...) {
        // Read first because std::current_exception() refers to the exception only inside this
        // handler. It needs no member, so it may come before the check of the screen.
        const QString text = userdisplay::failureText(std::current_exception());
        if (!alive)
            co_return;
        delete progress.data();
        showFailure(text);
    }
}

QCoro::Task<void> CustomerPackageReportScreen::_showPackageDetailDialog(qint64 packageId)
{
    // Only the id travels with the request, so the tapped card may be cleared by a rebuild while
    // the reply is pending.
    return showDetail<CustomerPackage>(
        [this, packageId] { return m_state.service().getCustomerPackageDetail(packageId); },
        [this](const CustomerPackage &package) {
            // The clock is read when the detail has arrived, so the dialog judges the package by
            // that moment and not by the time of the tap.
            return packagereport::packageDetailDialog(package, core::Clock::now(), this);
        });
}

QCoro::Task<void> CustomerPackageReportScreen::_showUsageLogDetailDialog(qint64 usageLogId)
{
    // Follows the same path as the package detail, but its dialog takes no current time.
    return showDetail<CustomerPackageUsageLogDetail>(
        [this, usageLogId] { return m_state.service().getUsageLogDetail(usageLogId); },
        [this](
            const CustomerPackageUsageLogDetail &detail) { return packagereport::usageLogDetailDialog(detail, this); });
}

template <class Tab, class Card>
void CustomerPackageReportScreen::showRows(int index, const Tab &tab, const QString &summary, Card card)
{
    // Reduces either tab type to the plain facts showTab() needs, so that function stays free of
    // the row types. The facts are given by position and must keep the order of TabFacts. The
    // lambda may capture by reference because showTab() calls it before returning.
    TabView &view = *m_views[index];
    showTab(view, { tab.loading, tab.error, summary, tab.rows.isEmpty(), tab.pagination, tab.page },
        [&view, &tab, &card](QWidget *list) {
            for (const auto &row : tab.rows)
                view.cards->addWidget(card(row, list));
        });
}

void CustomerPackageReportScreen::rebuild()
{
    // Both tabs are redrawn on each change, the hidden one too, so switching tabs needs no redraw.
    // The cards are made anew each time, and pointers to earlier ones must not be kept.
    const PackagesReportTab &packages = m_state.packagesTab();
    showRows(PackagesTab, packages, CustomerPackageReportState::packagesSummary(packages.filter),
        [this](const QJsonObject &row, QWidget *list) { return packageCard(row, list); });
    const UsageLogsReportTab &logs = m_state.usageLogsTab();
    showRows(UsageLogsTab, logs, CustomerPackageReportState::usageLogsSummary(logs.filter),
        [this](const CustomerPackageUsageLog &log, QWidget *list) { return usageLogCard(log, list); });
}

void CustomerPackageReportScreen::showTab(
    TabView &view, const TabFacts &facts, const std::function<void(QWidget *)> &fill)
{
    // True when there is neither a load nor an error, which includes an empty result: an empty tab
    // still shows its filter summary, so the user can see and clear what narrowed the list.
    const bool plainFace = !facts.loading && !facts.error;
    view.summary->setVisible(plainFace && !facts.summary.isEmpty());
    view.summaryText->setText(facts.summary);
    view.faces.show(facts.loading, facts.error, facts.empty);
    // Runs in every state, so rows from an earlier result do not linger behind the loading or
    // error face, and the fill below starts from an empty layout.
    listpage::clearLayout(view.cards);
    if (plainFace) {
        fill(view.cards->parentWidget());
        // Takes up the spare height, so a few cards stay at the top instead of spreading over the
        // page.
        view.cards->addStretch(1);
    }
    view.paging->setVisible(plainFace && facts.pagination.has_value());
    // Without pagination data the default values only fill labels of a bar that was hidden just
    // above.
    const ReportPaging paging = facts.pagination ? ReportPaging::fromJson(*facts.pagination) : ReportPaging();
    view.total->setText(QStringLiteral("ทั้งหมด ") + QString::number(paging.total) + QStringLiteral(" รายการ"));
    view.pageText->setText(QString::number(facts.page) + QStringLiteral(" / ") + QString::number(paging.totalPages));
    // On page 1 of 3 only next is enabled, on page 3 only previous. If there are 0 pages in total,
    // page 1 leaves both disabled, as 1 < 0 is false.
    view.previous->setEnabled(facts.page > 1);
    view.next->setEnabled(facts.page < paging.totalPages);
}

QWidget *CustomerPackageReportScreen::packageCard(const QJsonObject &row, QWidget *parent)
{
    // toInteger() gives 0 when the field is missing or not a whole number. The handler keeps just
    // this id and not the row, which belongs to the state and may be replaced.
    const qint64 id = row.value(u"id").toInteger();
    auto *card = new TapRow([this, id] { run(_showPackageDetailDialog(id)); }, parent);
    card->setObjectName(QStringLiteral("packageCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    // Decides the colour of the icon and both the text and the variant of the badge, so the three
    // cannot disagree.
    const bool usable = packagerow::isUsable(row);

    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(QStringLiteral("card_giftcard"), AppTheme::kBarIconSize,
                          usable ? AppTheme::kAccentPurple : AppTheme::kTextHint, card),
        0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    QLabel *title = plain(packagerow::title(row), QStringLiteral("strong"), card);
    title->setObjectName(QStringLiteral("packageCardTitle"));
    titles->addWidget(title);
    QLabel *subtitle = plain(packagerow::subtitle(row), QStringLiteral("muted"), card);
    subtitle->setObjectName(QStringLiteral("packageCardSubtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    QLabel *badge = plain(usable ? QStringLiteral("ใช้งานได้") : QStringLiteral("ไม่สามารถใช้"), QString(), card);
    // Keeps the badge on one line; the title column beside it has the stretch and gives way
    // instead.
    badge->setWordWrap(false);
    badge->setObjectName(QStringLiteral("packageCardBadge"));
    AppTheme::setVariant(badge, QStringLiteral("badge"), usable ? QStringLiteral("success") : QStringLiteral("error"));
    header->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(header);

    const QString expiryText = row.value(u"expire_date").toString();
    // Expiry is judged against the current clock and colours the date, while the days left are
    // taken from the row without a clock and colour the second item. The two colours are therefore
    // decided independently.
    const bool expired = packagerow::isExpired(row, core::Clock::now());
    const int days = packagerow::daysLeft(row);
    auto *first = new QHBoxLayout;
    // Equal stretch factors here and in the second row let the items share the width evenly, so
    // the two rows line up as columns.
    first->addWidget(infoItem(QStringLiteral("event"), QStringLiteral("หมดอายุ"), packagerow::_formatDate(expiryText),
                         expired ? AppTheme::kDanger : AppTheme::kPrimary, QStringLiteral("packageCardExpiry"), card),
        1);
    first->addWidget(infoItem(QStringLiteral("timer"), QStringLiteral("เหลือเวลา"), packagerow::daysLeftText(days),
                         packagerow::daysLeftUrgent(days) ? AppTheme::kWarning : AppTheme::kSuccess,
                         QStringLiteral("packageCardDays"), card),
        1);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addWidget(infoItem(QStringLiteral("inventory_2"), QStringLiteral("รายการทั้งหมด"),
                          packagerow::numberText(row.value(u"total_items"), QStringLiteral("0")),
                          AppTheme::kTextSecondary, QStringLiteral("packageCardItems"), card),
        1);
    second->addWidget(infoItem(QStringLiteral("check_circle"), QStringLiteral("มีสิทธิ์เหลือ"),
                          packagerow::numberText(row.value(u"items_with_qty"), QStringLiteral("0")), AppTheme::kSuccess,
                          QStringLiteral("packageCardItemsLeft"), card),
        1);
    column->addLayout(second);

    auto *footer = new QFrame(card);
    AppTheme::setVariant(footer, QStringLiteral("panel"), QStringLiteral("purple"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->addWidget(
        iconLabel(QStringLiteral("shopping_basket"), AppTheme::kIconSize, AppTheme::kAccentPurple, footer));
    QLabel *left = detailkit::strong(packagerow::remainingText(row), AppTheme::kAccentPurple, footer);
    left->setObjectName(QStringLiteral("packageCardRemaining"));
    footerRow->addWidget(left, 1);
    column->addWidget(footer);
    return card;
}

QWidget *CustomerPackageReportScreen::usageLogCard(const CustomerPackageUsageLog &log, QWidget *parent)
{
    // Copied out because the log is a reference into the state's rows, which a reload may replace
    // before the card is tapped.
    const qint64 id = log.id;
    auto *card = new TapRow([this, id] { run(_showUsageLogDetailDialog(id)); }, parent);
    card->setObjectName(QStringLiteral("usageLogCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    top->addWidget(
        iconLabel(QStringLiteral("receipt"), AppTheme::kBarIconSize, AppTheme::kPrimary, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // Without a bill number the sale's id stands in, so a log of sale 57 reads "Sale #57" and the
    // card always has a heading.
    QLabel *bill = plain(log.billNumber.value_or(QStringLiteral("Sale #") + QString::number(log.saleId)),
        QStringLiteral("strong"), card);
    bill->setObjectName(QStringLiteral("usageLogCardBill"));
    titles->addWidget(bill);
    // Falls back to the customer's id in the same way when the log carries no name.
    QLabel *who = plain(log.customerName.value_or(QStringLiteral("ลูกค้า ID: ") + QString::number(log.customerId)),
        QStringLiteral("muted"), card);
    who->setObjectName(QStringLiteral("usageLogCardCustomer"));
    titles->addWidget(who);
    top->addLayout(titles, 1);
    auto *when = new QVBoxLayout;
    when->setSpacing(0);
    // Date and time are two labels made from the same createdAt value, stacked and right-aligned
    // so they form a column at the card's edge.
    QLabel *date = plain(packagerow::formatDate(log.createdAt), QString(), card);
    date->setObjectName(QStringLiteral("usageLogCardDate"));
    date->setAlignment(Qt::AlignRight);
    when->addWidget(date);
    QLabel *time = plain(packagerow::formatTime(log.createdAt), QStringLiteral("muted"), card);
    time->setObjectName(QStringLiteral("usageLogCardTime"));
    time->setAlignment(Qt::AlignRight);
    when->addWidget(time);
    top->addLayout(when);
    column->addLayout(top);
    auto *strip = new QFrame(card);
    AppTheme::setVariant(strip, QStringLiteral("panel"), QStringLiteral("purple"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->addWidget(
        iconLabel(QStringLiteral("card_giftcard"), AppTheme::kIconSize, AppTheme::kAccentPurple, strip));
    // The promotion's id replaces a missing name. The stretch lets the text take the rest of the
    // strip beside the icon.
    QLabel *promotion = plain(
        log.promotionName.value_or(QStringLiteral("แพ็คเกจ ID: ") + QString::number(log.promotionId)), QString(), strip);
    promotion->setObjectName(QStringLiteral("usageLogCardPromotion"));
    stripRow->addWidget(promotion, 1);
    column->addWidget(strip);
    return card;
}
