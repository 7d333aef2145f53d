/*
 * Builds the detail and filter dialogs for customer packages and the uses of their rights. The
 * detail functions turn a loaded record into rows and cards and return the dialog unshown. The
 * filter dialogs start from the filter they are given and hold the edits themselves; their apply
 * button merely accepts, and the caller then reads the result from chosen(). Both filters share a
 * customer picker that refills whenever the customer provider changes yet keeps the chosen id
 * apart from the box, so reloading the list does not lose the choice.
 */
#include "screens/customers/package_report_dialogs.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/customers/customer_provider.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using detailkit::iconLabel;
using detailkit::plain;

namespace {

// The owner name given to the detached tasks started here.
const QString kOwner = QStringLiteral("CustomerPackageReportScreen");
// Passed to the detail rows of both detail dialogs, so their label columns match.
constexpr int kLabelColumn = 110;

// A light card of one right or one product: an icon, the name over small grey lines, a badge.
QFrame *packageReportLineCard(QWidget *parent, const QString &tone, const QString &iconName, QRgb iconColor,
    const QString &name, const QStringList &smallLines, const QString &badge, const QString &badgeTone)
{
    auto *card = new QFrame(parent);
    AppTheme::setVariant(card, QStringLiteral("panel"), tone);
    auto *row = new QHBoxLayout(card);
    row->addWidget(iconLabel(iconName, AppTheme::kBarIconSize, iconColor, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *title = plain(name, QStringLiteral("strong"), card);
    title->setObjectName(QStringLiteral("lineCardName"));
    texts->addWidget(title);
    // One caption per line given; an empty list leaves the name alone beside the badge.
    for (const QString &line : smallLines)
        texts->addWidget(plain(line, QStringLiteral("caption"), card));
    // The stretch gives the spare width to the texts, while the badge keeps to one line at the end
    // of the row.
    row->addLayout(texts, 1);
    QLabel *chip = plain(badge, QString(), card);
    chip->setWordWrap(false);
    chip->setObjectName(QStringLiteral("lineCardBadge"));
    AppTheme::setVariant(chip, QStringLiteral("badge"), badgeTone);
    row->addWidget(chip);
    return card;
}

QLabel *packageReportHeading(const QString &text, QWidget *parent)
{
    QLabel *label = plain(text, QStringLiteral("subtitle"), parent);
    // The top margin sets a heading off from the rows above it.
    label->setContentsMargins(0, AppTheme::kGap, 0, 0);
    return label;
}

// The centred grey line that stands in for a list without entries; the object name tells one such
// line from another.
QLabel *none(const QString &text, const QString &objectName, QWidget *parent)
{
    QLabel *label = plain(text, QStringLiteral("muted"), parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The filter dialogs' frame: the title, then labelled fields, then "ยกเลิก" and "ใช้งาน".
core::DialogFrame filterFrame(QDialog *dialog, const QString &objectName)
{
    // First step of both filter dialogs: the caller adds its fields to the returned frame's column
    // and calls addButtons() with the same frame at the end.
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(QStringLiteral("ตัวกรองข้อมูล"));
    dialog->setModal(true);
    dialog->setMinimumWidth(420);
    return core::DialogFrame(dialog, QStringLiteral("ตัวกรองข้อมูล"), QStringLiteral("dialogTitle"));
}

QPushButton *addButtons(QDialog *dialog, core::DialogFrame &frame)
{
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("filterCancel"), QStringLiteral("secondary"));
    QPushButton *apply = frame.addAction(QStringLiteral("ใช้งาน"), QStringLiteral("filterApply"));
    // Applying just accepts the dialog. Nothing is sent or stored here; the values stay in the
    // widgets and members until chosen() collects them.
    QObject::connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
    return apply;
}

void addField(QVBoxLayout *column, const QString &label, QWidget *field, QWidget *parent)
{
    column->addWidget(plain(label, QStringLiteral("fieldLabel"), parent));
    column->addWidget(field);
}

// Each entry carries its value as item data, so callers read currentData() and do not depend on
// the entry's text or position.
QComboBox *choiceBox(const QList<std::pair<QString, QVariant>> &choices, const QVariant &current, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const auto &[text, value] : choices)
        box->addItem(text, value);
    // A value that is not among the choices falls back to the first entry: a window of 45 days is
    // not offered, findData gives -1, and the box shows the first choice, 7 days.
    const int at = box->findData(current);
    box->setCurrentIndex(at < 0 ? 0 : at);
    return box;
}

} // namespace

namespace packagereport {

// The present time comes in as an argument, so expiry is judged against the caller's moment and
// not a clock read here.
QDialog *packageDetailDialog(const CustomerPackage &package, const QDateTime &now, QWidget *parent)
{
    const detailkit::DetailFrame frame
        = detailkit::detailDialog(parent, QStringLiteral("packageReportDetail"), 500, 600, QStringLiteral("purple"),
            QStringLiteral("card_giftcard"), package.promotionName.value_or(QStringLiteral("รายละเอียดแพคเกจ")));
    // The rows are children of the widget that holds the rows layout, not of the dialog itself.
    QWidget *body = frame.rows->parentWidget();
    if (package.customerName)
        frame.rows->addWidget(detailkit::detailRow(
            QStringLiteral("ลูกค้า"), *package.customerName, QStringLiteral("person"), std::nullopt, body, kLabelColumn));
    const bool active = package.isActive();
    frame.rows->addWidget(detailkit::detailRow(QStringLiteral("สถานะ"),
        active ? QStringLiteral("ใช้งานได้") : QStringLiteral("ไม่สามารถใช้งาน"), QStringLiteral("info"),
        active ? AppTheme::kSuccessText : AppTheme::kDanger, body, kLabelColumn));
    // A package without a valid expiry date does not count as expired, and neither does one that
    // expires exactly at `now`, since the comparison is strict.
    const bool expired = package.expireDate.isValid() && package.expireDate < now;
    frame.rows->addWidget(detailkit::detailRow(QStringLiteral("วันหมดอายุ"), packagerow::formatDate(package.expireDate),
        QStringLiteral("event"), expired ? AppTheme::kDanger : AppTheme::kPrimary, body, kLabelColumn));
    frame.rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่สร้าง"), packagerow::formatDate(package.createdAt),
        QStringLiteral("calendar_today"), std::nullopt, body, kLabelColumn));
    frame.rows->addWidget(packageReportHeading(QStringLiteral("สิทธิ์ที่เหลือ"), body));
    if (!package.items || package.items->isEmpty())
        frame.rows->addWidget(none(QStringLiteral("ไม่มีข้อมูลสิทธิ์"), QStringLiteral("packageReportNoItems"), body));
    else
        for (const CustomerPackageItem &item : *package.items) {
            // One test sets the card's tone, icon and badge together: 2 left gives a check mark in
            // the success tone, 0 left a cancel icon in the neutral one.
            const bool left = item.qty > 0;
            QStringList lines;
            if (item.barcode)
                lines << *item.barcode;
            // A right without a product name is still identifiable, by its product id: product 15
            // reads "สินค้า ID: 15".
            frame.rows->addWidget(
                packageReportLineCard(body, left ? QStringLiteral("success") : QStringLiteral("neutral"),
                    left ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                    left ? AppTheme::kSuccess : AppTheme::kTextHint,
                    item.productName.value_or(QStringLiteral("สินค้า ID: ") + QString::number(item.productId)), lines,
                    QStringLiteral("เหลือ ") + packagerow::wholeQuantity(item.qty),
                    left ? QStringLiteral("success") : QStringLiteral("neutral")));
        }
    frame.rows->addStretch(1);
    return frame.dialog;
}

QDialog *usageLogDetailDialog(const CustomerPackageUsageLogDetail &detail, QWidget *parent)
{
    const CustomerPackageUsageLog &log = detail.log;
    // The title is the bill number, or the sale's id when the log has none: sale 57 then reads
    // "Sale #57".
    const detailkit::DetailFrame frame
        = detailkit::detailDialog(parent, QStringLiteral("usageLogDetail"), 600, 700, QStringLiteral("info"),
            QStringLiteral("receipt"), log.billNumber.value_or(QStringLiteral("Sale #") + QString::number(log.saleId)),
            QStringLiteral("รายละเอียดการใช้สิทธิ์"));
    QWidget *body = frame.rows->parentWidget();
    // A QString, not the concatenation itself: that would refer to this call's dead temporaries.
    const auto idText = [](qint64 id) -> QString { return QStringLiteral("ID: ") + QString::number(id); };
    // Customer and package fall back to their ids when the log has no name for them, so these two
    // rows are always there; the phone row appears only when there is a number.
    frame.rows->addWidget(detailkit::detailRow(QStringLiteral("ลูกค้า"),
        log.customerName.value_or(idText(log.customerId)), QStringLiteral("person"), std::nullopt, body, kLabelColumn));
    if (log.customerPhone)
        frame.rows->addWidget(detailkit::detailRow(
            QStringLiteral("เบอร์โทร"), *log.customerPhone, QStringLiteral("phone"), std::nullopt, body, kLabelColumn));
    frame.rows->addWidget(
        detailkit::detailRow(QStringLiteral("แพ็คเกจ"), log.promotionName.value_or(idText(log.promotionId)),
            QStringLiteral("card_giftcard"), AppTheme::kAccentPurple, body, kLabelColumn));
    frame.rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่ใช้สิทธิ์"), packagerow::formatDateTime(log.createdAt),
        QStringLiteral("event"), std::nullopt, body, kLabelColumn));
    frame.rows->addWidget(packageReportHeading(QStringLiteral("สินค้าที่ใช้สิทธิ์"), body));
    // No else is needed: with an empty list the loop below adds nothing and this line stands
    // alone.
    if (detail.productsUsed.isEmpty())
        frame.rows->addWidget(none(QStringLiteral("ไม่มีข้อมูลสินค้า"), QStringLiteral("usageLogNoProducts"), body));
    for (const UsageLogProductDetail &product : detail.productsUsed) {
        // Barcode and unit are both optional, so a card has from zero to two small lines under its
        // name.
        QStringList lines;
        if (product.barcode)
            lines << *product.barcode;
        if (product.unit)
            lines << QStringLiteral("หน่วย: ") + *product.unit;
        frame.rows->addWidget(packageReportLineCard(body, QStringLiteral("info"), QStringLiteral("shopping_basket"),
            AppTheme::kPrimary, product.productName.value_or(QStringLiteral("Unknown Product")), lines,
            QStringLiteral("ใช้ ") + packagerow::wholeQuantity(product.qty), QString()));
    }
    frame.rows->addStretch(1);
    return frame.dialog;
}

// The box and this object are both children of `parent`, which must therefore be given and owns
// them; the dialog places the box through comboBox(). `chosen` is the starting choice and may name
// a customer the provider has not loaded.
CustomerChoice::CustomerChoice(CustomerProvider &customers, std::optional<qint64> chosen, QWidget *parent)
    : QObject(parent)
    , m_customers(customers)
    , m_box(new QComboBox(parent))
    , m_chosen(chosen)
{
    m_box->setObjectName(QStringLiteral("filterCustomer"));
    m_box->setPlaceholderText(QStringLiteral("ทั้งหมด"));
    // Fills the box from the customers the provider already holds, before any load has answered.
    refill();
    // activated fires on a choice by the user, not on index changes made in code, so refill()
    // cannot overwrite m_chosen through it. The first entry has no data; its invalid id means all
    // customers.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_box->itemData(index);
        m_chosen = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    // With `this` as the receiver, the connection ends when the picker is deleted, though the
    // provider lives on.
    connect(&m_customers, &CustomerProvider::changed, this, &CustomerChoice::refill);
    // After the dialog's first frame: the holder's first page of customers.
    const QPointer<CustomerProvider> holder(&m_customers);
    // The timer is dropped if this object dies first, and the guarded pointer covers the provider.
    // The load works on the provider, not on the dialog, so closing the dialog while it runs
    // leaves it no dead widget to touch.
    QTimer::singleShot(0, this, [holder] {
        if (holder)
            core::runDetached(holder->loadCustomers(), kOwner);
    });
}

std::optional<qint64> CustomerChoice::chosen() const
{
    return m_chosen;
}

// Rebuilds the entries from the provider's customers and then selects m_chosen again. It reads the
// choice but never changes it.
void CustomerChoice::refill()
{
    // Clearing and adding entries move the box's current index; blocking its signals keeps those
    // passing states from any listener.
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    m_box->addItem(QStringLiteral("ทั้งหมด"));
    bool listed = false;
    for (const Customer &customer : m_customers.customers()) {
        m_box->addItem(customer.name, customer.id);
        listed = listed || (m_chosen && customer.id == *m_chosen);
    }
    // A chosen customer outside the loaded ones gets an entry of its own. With 42 chosen and not
    // loaded, the box shows "ลูกค้า ID: 42"; once a refill finds 42 in the provider's list, the
    // name takes its place.
    if (m_chosen && !listed)
        m_box->addItem(QStringLiteral("ลูกค้า ID: ") + QString::number(*m_chosen), *m_chosen);
    // Entry 0 is the one for all customers, so no choice selects it directly.
    const int at = m_chosen ? m_box->findData(*m_chosen) : 0;
    m_box->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace packagereport

PackagesFilterDialog::PackagesFilterDialog(CustomerProvider &customers, PackagesFilter filter, QWidget *parent)
    : QDialog(parent)
{
    core::DialogFrame frame = filterFrame(this, QStringLiteral("packagesFilterDialog"));
    QVBoxLayout *column = frame.column();
    m_customer = new packagereport::CustomerChoice(customers, filter.customerId, this);
    addField(column, QStringLiteral("ลูกค้า"), m_customer->comboBox(), this);
    // The optional flag becomes a three-way value: an invalid QVariant for no condition, or true
    // or false. chosen() turns it back by testing isValid() before toBool().
    const QVariant status = filter.useableStatus ? QVariant(*filter.useableStatus) : QVariant();
    m_status = choiceBox({ { QStringLiteral("ทั้งหมด"), QVariant() }, { QStringLiteral("ใช้งานได้"), QVariant(true) },
                             { QStringLiteral("ใช้งานไม่ได้"), QVariant(false) } },
        status, this);
    m_status->setObjectName(QStringLiteral("filterStatus"));
    addField(column, QStringLiteral("สถานะการใช้งาน"), m_status, this);
    // Unlike the other two fields this one has no entry for "all": a window of days is always part
    // of the result.
    m_window = choiceBox({ { QStringLiteral("7 วัน"), 7 }, { QStringLiteral("30 วัน"), 30 },
                             { QStringLiteral("60 วัน"), 60 }, { QStringLiteral("90 วัน"), 90 },
                             { QStringLiteral("180 วัน"), 180 }, { QStringLiteral("365 วัน (1 ปี)"), 365 } },
        filter.comingExpire, this);
    m_window->setObjectName(QStringLiteral("filterWindow"));
    addField(column, QStringLiteral("หมดอายุภายใน (วัน)"), m_window, this);
    m_apply = addButtons(this, frame);
}

// Puts together a fresh filter from the widgets each time. It does not look at whether the dialog
// was accepted, so the caller must check that before using it.
PackagesFilter PackagesFilterDialog::chosen() const
{
    PackagesFilter filter;
    filter.customerId = m_customer->chosen();
    const QVariant status = m_status->currentData();
    if (status.isValid())
        filter.useableStatus = status.toBool();
    filter.comingExpire = m_window->currentData().toInt();
    return filter;
}

// The dates are copied into members and edited there, so cancelling leaves the caller's filter as
// it was. The buttons merely display them.
UsageLogsFilterDialog::UsageLogsFilterDialog(CustomerProvider &customers, UsageLogsFilter filter, QWidget *parent)
    : QDialog(parent)
    , m_startDate(filter.startDate)
    , m_endDate(filter.endDate)
{
    core::DialogFrame frame = filterFrame(this, QStringLiteral("usageLogsFilterDialog"));
    QVBoxLayout *column = frame.column();
    m_customer = new packagereport::CustomerChoice(customers, filter.customerId, this);
    addField(column, QStringLiteral("ลูกค้า"), m_customer->comboBox(), this);
    // Makes one date field: a button that opens the picker and a clear button under it. The button
    // members are filled through references, while the click handlers capture `this` and `start`
    // by value, because they run long after this call has returned.
    const auto dateField = [this, column](const QString &label, const QString &name, QPushButton *&button,
                               QPushButton *&clear, bool start) {
        button = new QPushButton(this);
        button->setObjectName(name);
        AppTheme::setVariant(button, QStringLiteral("secondary"));
        button->setIcon(CustomIcons::materialIcon(
            QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        connect(button, &QPushButton::clicked, this,
            [this, start] { core::runDetached(start ? _selectStartDate() : _selectEndDate(), kOwner); });
        addField(column, label, button, this);
        clear = new QPushButton(QStringLiteral("ล้างวันที่"), this);
        // The name is derived from the field's, for example "filterStartDateClear".
        clear->setObjectName(name + QStringLiteral("Clear"));
        AppTheme::setVariant(clear, QStringLiteral("text"));
        connect(clear, &QPushButton::clicked, this, [this, start] {
            (start ? m_startDate : m_endDate).reset();
            refresh();
        });
        column->addWidget(clear, 0, Qt::AlignLeft);
    };
    dateField(QStringLiteral("จากวันที่"), QStringLiteral("filterStartDate"), m_startButton, m_clearStart, true);
    dateField(QStringLiteral("ถึงวันที่"), QStringLiteral("filterEndDate"), m_endButton, m_clearEnd, false);
    m_apply = addButtons(this, frame);
    // Must follow both dateField calls, since it writes to all four date buttons.
    refresh();
}

UsageLogsFilter UsageLogsFilterDialog::chosen() const
{
    return UsageLogsFilter { m_customer->chosen(), m_startDate, m_endDate };
}

// Not a coroutine itself: it hands on the task of selectDate(), as _selectEndDate() does.
QCoro::Task<void> UsageLogsFilterDialog::_selectStartDate()
{
    return selectDate(true);
}

QCoro::Task<void> UsageLogsFilterDialog::_selectEndDate()
{
    return selectDate(false);
}

// Lets the user pick one of the two dates; `start` says which. The member is written after the
// picker has answered, so until then the dialog shows the old date.
QCoro::Task<void> UsageLogsFilterDialog::selectDate(bool start)
{
    auto alive = core::aliveGuard(this);
    const QDate today = core::Clock::now().date();
    const std::optional<QDate> current = start ? m_startDate : m_endDate;
    // The picker opens on the date already set, or on today. It allows 1 January 2020 up to 365
    // days ahead: on 10 March 2025 the last day offered is 10 March 2026.
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, current.value_or(today), QDate(2020, 1, 1), today.addDays(365));
    // The guard is tested first, because the dialog may have been destroyed while the picker was
    // open. A picker closed without a date leaves the earlier date in place; removing one is the
    // clear button's job.
    if (!alive || !picked)
        co_return;
    (start ? m_startDate : m_endDate) = *picked;
    refresh();
}

// Brings the buttons in line with the two dates and must run after either of them changes. A
// missing date shows the prompt to choose one and hides its clear button.
void UsageLogsFilterDialog::refresh()
{
    // formatDate is given a date with a time, as for the package dates, so the plain date is set
    // to midnight first.
    const auto shown = [](const std::optional<QDate> &date) {
        return date ? packagerow::formatDate(core::Clock::at(*date, QTime(0, 0))) : QStringLiteral("เลือกวันที่");
    };
    m_startButton->setText(shown(m_startDate));
    m_endButton->setText(shown(m_endDate));
    m_clearStart->setVisible(m_startDate.has_value());
    m_clearEnd->setVisible(m_endDate.has_value());
}
