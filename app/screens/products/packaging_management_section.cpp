/*
 * Lists a product's packaging units and runs the flows that load, add, edit, delete and print
 * them. Without a product id the flows change m_packagings through keepLocally(), which redraws
 * and calls m_onChange; with one they go through packagingunits and end in finishChange(), which
 * reloads on success. m_isLoading is shared by the flows: while it is set the rows are gone, the
 * add button is disabled and a new edit or delete returns at once. The flows are coroutines that
 * can outlive the widget, so they check a QPointer after each wait before touching members.
 */
#include "screens/products/packaging_management_section.h"

#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/packaging_form_rules.h"
#include "providers/products/packaging_units.h"
#include "screens/labels/label_dialogs.h"
#include "screens/products/packaging_form_dialog.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/question_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("PackagingManagementSection");
// Side of the badge in pixels; the elliptical mask cut from this square makes it a circle 40 wide.
constexpr int kBadge = 40;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

// The button shows an icon and no text, so the tooltip doubles as the name that screen readers
// announce.
QToolButton *rowAction(const QString &name, const QString &icon, QRgb color, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    AppTheme::setVariant(button, QStringLiteral("icon"));
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(color)));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

PackagingManagementSection::PackagingManagementSection(LabelPrinterProvider &printers, std::optional<Product> product,
    std::optional<qint64> productId, QList<ProductPackaging> formUnits, ChangeCallback onChange, QWidget *parent)
    : QFrame(parent)
    , m_printers(printers)
    , m_product(std::move(product))
    , m_productId(productId)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("packagingSection"));
    QVBoxLayout *column = cardkit::column(this, AppTheme::kGap);

    auto *header = new QHBoxLayout;
    header->addWidget(
        detailkit::bigIcon(QStringLiteral("inventory_2"), AppTheme::kPrimary, this, AppTheme::kBarIconSize));
    auto *title = detailkit::plain(QStringLiteral("การตั้งค่าหน่วยนับ"), QStringLiteral("section"), this);
    header->addWidget(title, 1);
    m_add = new QPushButton(QStringLiteral("เพิ่มหน่วยนับ"), this);
    m_add->setObjectName(QStringLiteral("packagingAddButton"));
    m_add->setIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    // A click handler cannot await a coroutine, so the flow is started detached; kOwner names the
    // section to runDetached.
    connect(
        m_add, &QPushButton::clicked, this, [this] { core::runDetached(showPackagingDialog(std::nullopt), kOwner); });
    header->addWidget(m_add);
    column->addLayout(header);
    column->addWidget(
        detailkit::plain(QStringLiteral("จัดการหน่วยนับ เช่น แพ็ค, ลัง, โหล สำหรับสินค้านี้"), QStringLiteral("caption"), this));
    column->addWidget(divider(this));

    m_progress = new BusyIndicator(QColor(AppTheme::kPrimary), 32, this);
    m_progress->setObjectName(QStringLiteral("packagingProgress"));
    m_progress->hide();
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(AppTheme::kGap);
    column->addLayout(m_rows);

    // For a saved product `formUnits` is ignored: its list comes from loadPackagings().
    if (isCreateMode())
        m_packagings = std::move(formUnits);
    // Draws the form's units at once; for a saved product the list is still empty, so the empty
    // text stands here until the load begins.
    refreshRows();
    if (!isCreateMode())
        core::afterFrame(this, [this] { core::runDetached(loadPackagings(), kOwner); });
}

PackagingManagementSection::~PackagingManagementSection() = default;

// Both changes of the flag redraw the section: setting it swaps the rows for the progress sign,
// clearing it builds them again from m_packagings.
void PackagingManagementSection::setLoading(bool loading)
{
    m_isLoading = loading;
    refreshRows();
}

// Rebuilds the rows from nothing. The row buttons remember positions in m_packagings, so each
// change of that list must be followed by a redraw, or an old button would act on another unit.
void PackagingManagementSection::refreshRows()
{
    m_add->setEnabled(!m_isLoading);
    listpage::clearLayout(m_rows);
    m_progress->setVisible(m_isLoading);
    // No rows are built during a load, which also takes away their edit, delete and print buttons.
    if (m_isLoading)
        return;
    if (m_packagings.isEmpty()) {
        auto *none = detailkit::plain(QStringLiteral("ยังไม่มีหน่วยนับ"), QStringLiteral("muted"), this);
        none->setObjectName(QStringLiteral("packagingEmpty"));
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
        auto *hint = detailkit::plain(QStringLiteral("คลิก \"เพิ่มหน่วยนับ\" เพื่อเริ่มต้น"), QStringLiteral("caption"), this);
        hint->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(hint);
        return;
    }
    for (qsizetype i = 0; i < m_packagings.size(); ++i) {
        // Dividers go between rows only: three units get two.
        if (i > 0)
            m_rows->addWidget(divider(this));
        QWidget *row = buildRow(i, m_packagings[i]);
        m_rows->addWidget(row);
    }
}

// `index` is the unit's position in m_packagings at the time of the redraw. The buttons capture it
// by value, while `unit` is read only during this call and must not be captured by reference.
QWidget *PackagingManagementSection::buildRow(qsizetype index, const ProductPackaging &unit)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("packagingRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::kGapMedium);
    auto *badge = new QLabel(packagingform::badgeText(unit), row);
    badge->setObjectName(QStringLiteral("packagingBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(kBadge, kBadge);
    badge->setMask(QRegion(0, 0, kBadge, kBadge, QRegion::Ellipse));
    AppTheme::setVariant(badge, QStringLiteral("avatar"), unit.isActive ? QStringLiteral("primary") : QString());
    line->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::kGapSmall);
    auto *name = detailkit::plain(unit.name, QStringLiteral("strong"), row);
    name->setObjectName(QStringLiteral("packagingName"));
    texts->addWidget(name);
    auto *price = detailkit::plain(packagingform::priceLine(unit), QString(), row);
    price->setObjectName(QStringLiteral("packagingPrice"));
    texts->addWidget(price);
    // A barcode can be missing or present but empty; neither gets a line.
    if (unit.barcode && !unit.barcode->isEmpty()) {
        auto *barcode = detailkit::plain(QStringLiteral("บาร์โค้ด: ") + *unit.barcode, QStringLiteral("caption"), row);
        barcode->setObjectName(QStringLiteral("packagingBarcode"));
        texts->addWidget(barcode);
    }
    if (!unit.isActive) {
        auto *off = detailkit::plain(QStringLiteral("ปิดใช้งาน"), QStringLiteral("errorStrong"), row);
        off->setObjectName(QStringLiteral("packagingInactive"));
        texts->addWidget(off);
    }
    line->addLayout(texts, 1);

    // A unit's label carries its own barcode, and the unit must exist on the server.
    if (!isCreateMode() && unit.barcode && !unit.barcode->isEmpty()) {
        auto *print = rowAction(QStringLiteral("packaging_print"), QStringLiteral("print"), AppTheme::kTextSecondary,
            QStringLiteral("พิมพ์บาร์โค้ด"), row);
        connect(print, &QToolButton::clicked, this, [this, index] { showPrintBarcodeDialog(index); });
        line->addWidget(print);
    }
    auto *edit = rowAction(
        QStringLiteral("packaging_edit"), QStringLiteral("edit"), AppTheme::kPrimary, QStringLiteral("แก้ไข"), row);
    edit->setEnabled(!m_isLoading);
    // The position is checked again when the flow starts, since a click only carries the number.
    connect(
        edit, &QToolButton::clicked, this, [this, index] { core::runDetached(showPackagingDialog(index), kOwner); });
    line->addWidget(edit);
    auto *remove = rowAction(
        QStringLiteral("packaging_delete"), QStringLiteral("delete"), AppTheme::kDanger, QStringLiteral("ลบ"), row);
    remove->setEnabled(!m_isLoading);
    connect(remove, &QToolButton::clicked, this, [this, index] { core::runDetached(deletePackaging(index), kOwner); });
    line->addWidget(remove);
    return row;
}

QCoro::Task<void> PackagingManagementSection::loadPackagings()
{
    if (isCreateMode())
        co_return;
    // The section may be deleted while the request runs. The coroutine's frame lives on, and this
    // pointer turns null to show that `this` can no longer be used.
    const QPointer<PackagingManagementSection> alive(this);
    setLoading(true);
    try {
        // The answer lands in a local first, so m_packagings is not touched before the check that
        // the section still exists.
        QList<ProductPackaging> units = co_await packagingunits::load(*m_productId);
        if (!alive)
            co_return;
        m_packagings = std::move(units);
    } catch (...) {
        if (!alive)
            co_return;
        // After a failure the units shown before stay in the list and come back with the redraw
        // below.
        showSnack(this, packagingunits::failureText(), Kind::Info);
    }
    // Counts finished loads, failed ones included; a load whose section went away is not counted.
    ++m_loadCount;
    setLoading(false);
}

QCoro::Task<void> PackagingManagementSection::showPackagingDialog(std::optional<qsizetype> index)
{
    // With three units the positions 0 to 2 pass and 3 returns without a dialog; no index at all
    // means adding.
    if (m_isLoading || (index && (*index < 0 || *index >= m_packagings.size())))
        co_return;
    const QPointer<PackagingManagementSection> alive(this);
    // No conditional expressions for class values here: GCC 12 may destroy their temporaries
    // twice inside a coroutine.
    std::optional<ProductPackaging> edited;
    if (index)
        edited = m_packagings[*index];
    // The index is passed so that the edited unit's own barcode is not counted among those of the
    // others.
    const QStringList used = packagingform::usedBarcodes(m_packagings, index);
    // `edited` is a copy, so the unit the user started from stays the same for save() even if
    // m_packagings is replaced while the dialog is open.
    const std::optional<ProductPackaging> unit = co_await PackagingFormDialog::ask(this, edited, used);
    if (!alive || !unit)
        co_return;
    if (isCreateMode()) {
        keepLocally(packagingform::withUnit(m_packagings, index, *unit));
        co_return;
    }
    // Set only after the dialog has been answered; from here until the reload ends, no other edit
    // or delete can start.
    setLoading(true);
    // The optional holds the failure text; an empty one means success.
    const std::optional<QString> failure = co_await packagingunits::save(*m_productId, edited, *unit);
    QString success = QStringLiteral("เพิ่มหน่วยนับสำเร็จ");
    if (edited)
        success = QStringLiteral("อัปเดตหน่วยนับสำเร็จ");
    // If the section is gone, the request has still been carried through; only the message and the
    // reload are dropped.
    if (alive)
        finishChange(failure, success);
}

QCoro::Task<void> PackagingManagementSection::deletePackaging(qsizetype index)
{
    if (m_isLoading || index < 0 || index >= m_packagings.size())
        co_return;
    const QPointer<PackagingManagementSection> alive(this);
    // A copy, because the question below waits for the user and the list may be replaced
    // meanwhile. The server is later asked to remove this unit's id, not whatever then stands at
    // `index`.
    const ProductPackaging unit = m_packagings[index];
    const questionkit::Question question = questionkit::confirmDelete(QStringLiteral("packagingDeleteDialog"),
        QStringLiteral("ต้องการลบหน่วยนับ \"") + unit.name + QStringLiteral("\" หรือไม่?"));
    const bool yes = co_await questionkit::ask(this, question);
    if (!alive || !yes)
        co_return;
    if (isCreateMode()) {
        // The list may have changed while the question was open: the entry must still be there.
        if (index >= m_packagings.size())
            co_return;
        keepLocally(packagingform::withoutUnit(m_packagings, index));
        co_return;
    }
    setLoading(true);
    const std::optional<QString> failure = co_await packagingunits::remove(*m_productId, unit.id);
    if (alive)
        finishChange(failure, QStringLiteral("ลบหน่วยนับสำเร็จ"));
}

// Stores and redraws before calling m_onChange, so the owner is told once the section already
// shows the new list. The callback is optional, and calling an empty std::function would throw.
void PackagingManagementSection::keepLocally(QList<ProductPackaging> units)
{
    m_packagings = std::move(units);
    refreshRows();
    if (m_onChange)
        m_onChange(m_packagings);
}

void PackagingManagementSection::finishChange(const std::optional<QString> &failure, const QString &success)
{
    if (failure) {
        // The list stays as it was: the server refused the change and the cache was not touched.
        showSnack(this, *failure, Kind::Error);
        // Needed on this path because no reload follows: it brings back the rows and the add
        // button.
        setLoading(false);
        return;
    }
    showSnack(this, success, Kind::Success);
    // The flag is cleared without a redraw, so the outdated rows do not come back for a moment.
    // loadPackagings() sets it again itself and redraws when the new list is there.
    m_isLoading = false;
    core::runDetached(loadPackagings(), kOwner);
}

void PackagingManagementSection::showPrintBarcodeDialog(qsizetype index)
{
    // Printing needs the product as well as the unit, so without m_product the call does nothing.
    if (!m_product || index < 0 || index >= m_packagings.size())
        return;
    showPrintPackagingBarcodeDialog(this, m_printers, *m_product, m_packagings[index]);
}
