/*
 * Edits a private copy of the list's filters in a modal form, where the widgets are a view of that
 * copy. The two combo boxes write into m_filters as soon as the user chooses. The two date buttons
 * start coroutines that wait for a day picker and then update the same copy. showFilters carries
 * values the other way, from m_filters to the widgets, and runs after construction, after a clear
 * and after a picked date.
 */
#include "screens/purchasing/purchase_order_filter_dialog.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kFilterOwner = QStringLiteral("PurchaseOrderFilterDialog");

// Returns the button without a caption: showFilters writes either the chosen date or the prompt,
// so it has to run before the dialog is shown.
QPushButton *orderDateButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    AppTheme::setVariant(button, QStringLiteral("secondary"));
    button->setIcon(CustomIcons::materialIcon(
        QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)));
    return button;
}

// The day picked in `range` over `dialog`; nothing when cancelled or when the dialog went meanwhile.
QCoro::Task<std::optional<QDate>> askOrderDate(QWidget *dialog, PurchaseOrderListState::PickRange range)
{
    // The dialog can be destroyed while the picker is open. Returning nothing in that case matters
    // to pickStart and pickEnd, which go on to use their own members as soon as they get a day.
    const QPointer<QWidget> alive(dialog);
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(dialog, range.initial, range.first, range.last);
    if (!alive)
        co_return std::nullopt;
    co_return picked;
}

} // namespace

PurchaseOrderFilterDialog::PurchaseOrderFilterDialog(
    const PurchaseOrderListState::Filters &filters, const QList<Supplier> &suppliers, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("purchaseOrderFilterDialog"));
    setModal(true);
    setFixedWidth(300);
    core::DialogFrame frame(this, QStringLiteral("กรองข้อมูลใบสั่งซื้อ"));
    QVBoxLayout *column = frame.column();

    column->addWidget(detailkit::plain(QStringLiteral("สถานะ"), QStringLiteral("fieldLabel"), this));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("purchaseOrderFilterStatus"));
    // The first item carries no data, which is how the handler below tells "no status filter" from
    // a real status. It must stay at index 0, because showFilters selects that index when the
    // filter is unset.
    m_status->addItem(QStringLiteral("ทั้งหมด"));
    m_status->addItem(QStringLiteral("ร่าง"), QStringLiteral("draft"));
    m_status->addItem(QStringLiteral("ยืนยันแล้ว"), QStringLiteral("confirmed"));
    m_status->addItem(QStringLiteral("รับสินค้าแล้ว"), QStringLiteral("received"));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so showFilters
    // can move the selection without writing back here. Choosing index 2 stores "confirmed";
    // choosing index 0 gives an invalid QVariant and clears the status.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant wire = m_status->itemData(index);
        m_filters.status = wire.isValid() ? std::optional<QString>(wire.toString()) : std::nullopt;
    });
    column->addWidget(m_status);

    column->addWidget(detailkit::plain(QStringLiteral("ซัพพลายเออร์"), QStringLiteral("fieldLabel"), this));
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("purchaseOrderFilterSupplier"));
    m_supplier->addItem(QStringLiteral("ทั้งหมด"));
    // The id travels as item data, so the filter does not depend on the name and two suppliers
    // with the same name stay distinct.
    for (const Supplier &supplier : suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    connect(m_supplier, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_supplier->itemData(index);
        m_filters.supplierId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    column->addWidget(m_supplier);

    column->addWidget(detailkit::plain(QStringLiteral("วันที่เริ่มต้น"), QStringLiteral("fieldLabel"), this));
    m_start = orderDateButton(QStringLiteral("purchaseOrderFilterStart"), this);
    // A clicked handler cannot await, so the coroutine is started detached and reports back
    // through m_filters and showFilters.
    connect(m_start, &QPushButton::clicked, this, [this] { core::runDetached(pickStart(), kFilterOwner); });
    column->addWidget(m_start);
    column->addWidget(detailkit::plain(QStringLiteral("วันที่สิ้นสุด"), QStringLiteral("fieldLabel"), this));
    m_end = orderDateButton(QStringLiteral("purchaseOrderFilterEnd"), this);
    connect(m_end, &QPushButton::clicked, this, [this] { core::runDetached(pickEnd(), kFilterOwner); });
    column->addWidget(m_end);

    m_clear = frame.addAction(
        QStringLiteral("ล้างตัวกรอง"), QStringLiteral("purchaseOrderFilterClear"), QStringLiteral("text"));
    m_clear->setIcon(
        CustomIcons::materialIcon(QStringLiteral("clear"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kPrimary)));
    // Clearing leaves the dialog open. The widgets do not follow m_filters by themselves, so
    // without showFilters they would still show the old choices.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_filters = PurchaseOrderListState::Filters {};
        showFilters();
    });
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("purchaseOrderFilterCancel"));
    m_apply = frame.addAction(QStringLiteral("ใช้งาน"), QStringLiteral("purchaseOrderFilterApply"));
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    showFilters();
}

// Reads m_filters and writes only to the widgets. It uses both combo boxes and both date buttons,
// so it can run only once the constructor has made them.
void PurchaseOrderFilterDialog::showFilters()
{
    // findData returns -1 for a value that is not in the list, and qMax turns that into 0, so the
    // box shows its first item instead of going blank.
    m_status->setCurrentIndex(m_filters.status ? qMax(0, m_status->findData(*m_filters.status)) : 0);
    m_supplier->setCurrentIndex(m_filters.supplierId ? qMax(0, m_supplier->findData(*m_filters.supplierId)) : 0);
    m_start->setText(m_filters.startDate ? datetime::formatDate(*m_filters.startDate) : QStringLiteral("เลือกวันที่เริ่มต้น"));
    m_end->setText(m_filters.endDate ? datetime::formatDate(*m_filters.endDate) : QStringLiteral("เลือกวันที่สิ้นสุด"));
}

QCoro::Task<void> PurchaseOrderFilterDialog::pickStart()
{
    // The range is worked out again at each click, from the filters as they stand in the dialog
    // and the current date.
    const PurchaseOrderListState::PickRange range
        = PurchaseOrderListState::startPickRange(m_filters, core::Clock::now().date());
    const std::optional<QDate> picked = co_await askOrderDate(this, range);
    // Leaves before touching a member: no day means either a cancelled picker, where the filters
    // stay as they were, or a dialog that is gone.
    if (!picked)
        co_return;
    m_filters.pickStart(*picked);
    showFilters();
}

QCoro::Task<void> PurchaseOrderFilterDialog::pickEnd()
{
    const PurchaseOrderListState::PickRange range
        = PurchaseOrderListState::endPickRange(m_filters, core::Clock::now().date());
    const std::optional<QDate> picked = co_await askOrderDate(this, range);
    if (!picked)
        co_return;
    m_filters.pickEnd(*picked);
    showFilters();
}
