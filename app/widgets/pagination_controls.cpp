/*
 * Shows the state of a paged list and asks for changes without making them. setValues is the way
 * in: it stores the numbers, rewrites the info text, selects the page size and rebuilds the row of
 * buttons from nothing. Clicks and a chosen size only emit pageChanged or itemsPerPageChanged with
 * the wanted value; the highlighted page stays as it was until setValues is called again. The
 * numbers passed in may disagree with one another, so the info text and the page window are
 * clamped to the totals.
 */
#include "widgets/pagination_controls.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kButtonSize = AppTheme::kTouchTarget;
constexpr int kIconOnlySize = 18;
constexpr int kLabelledIconSize = 16;
constexpr int kButtonGap = AppTheme::kGapSmall;
constexpr int kRowGap = AppTheme::kGapLarge;
constexpr int kPageSizeWidth = 80;
constexpr int kVisiblePages = 5;

const QColor kDisabledGrey(AppTheme::kBorder);

// The button's enabled state picks the pixmap, so a disabled arrow gets this grey rather than one
// the style would derive from the normal icon.
QIcon navigationIcon(const QString &name, int px)
{
    QIcon icon;
    icon.addPixmap(CustomIcons::materialIcon(name, px, QColor(AppTheme::kPrimary)), QIcon::Normal);
    icon.addPixmap(CustomIcons::materialIcon(name, px, kDisabledGrey), QIcon::Disabled);
    return icon;
}

} // namespace

PaginationControls::PaginationControls(QWidget *parent)
    : PaginationControls(Options(), parent)
{
}

PaginationControls::PaginationControls(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("PaginationControls"));
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_options.barInsets);
    column->setSpacing(kRowGap);

    auto *infoRow = new QHBoxLayout;
    infoRow->setContentsMargins(0, 0, 0, 0);
    m_infoLabel = new QLabel;
    m_infoLabel->setObjectName(QStringLiteral("pagination_info"));
    infoRow->addWidget(m_infoLabel);
    infoRow->addStretch();

    auto *sizeLabel = new QLabel(QStringLiteral("รายการต่อหน้า"));
    infoRow->addWidget(sizeLabel);
    m_pageSize = new QComboBox;
    m_pageSize->setObjectName(QStringLiteral("pagination_page_size"));
    m_pageSize->setFixedWidth(kPageSizeWidth);
    for (const int size : std::as_const(m_options.itemsPerPageOptions))
        m_pageSize->addItem(QString::number(size), size);
    // activated fires for a user's choice only, so the setCurrentIndex in setValues does not send
    // the size back as a new request.
    connect(m_pageSize, &QComboBox::activated, this, &PaginationControls::onPageSizeActivated);
    infoRow->addWidget(m_pageSize);
    column->addLayout(infoRow);

    m_navigation = new QWidget;
    m_navigation->setObjectName(QStringLiteral("pagination_navigation"));
    m_navigationRow = new QHBoxLayout(m_navigation);
    m_navigationRow->setContentsMargins(0, 0, 0, 0);
    m_navigationRow->setSpacing(kButtonGap);
    column->addWidget(m_navigation);

    // Runs last because it needs the label, the size box and the navigation row; with no items and
    // no pages the bar starts with the empty text and a hidden row.
    setValues(1, 0, 0, m_itemsPerPage);
}

PaginationControls::~PaginationControls() = default;

void PaginationControls::setValues(int currentPage, int totalPages, int totalItems, int itemsPerPage)
{
    m_currentPage = currentPage;
    m_totalPages = totalPages;
    m_totalItems = totalItems;
    m_itemsPerPage = itemsPerPage;

    m_infoLabel->setText(_buildInfoText(currentPage, totalItems, itemsPerPage));
    // A size that is not among the choices leaves the list without a selection.
    m_pageSize->setCurrentIndex(m_pageSize->findData(itemsPerPage));
    rebuildNavigation();
}

QString PaginationControls::_buildInfoText(int currentPage, int totalItems, int itemsPerPage)
{
    if (totalItems <= 0)
        return QStringLiteral("ไม่มีรายการ");
    // In 64 bits: no page number or size from a server can overflow these.
    const qint64 start = (qint64(currentPage) - 1) * itemsPerPage + 1;
    const qint64 end = qint64(currentPage) * itemsPerPage;
    // Page 3 of 45 items at 20 each gives 41 and 60, shown as 41-45; page 0 gives -19 and 0, shown
    // as 1-1. The early return keeps the upper bound at 1 or more, which std::clamp needs.
    const auto clamp = [totalItems](qint64 value) { return std::clamp<qint64>(value, 1, totalItems); };
    return QStringLiteral("แสดง %1-%2 จาก %3 รายการ")
        .arg(QString::number(clamp(start)), QString::number(clamp(end)), QString::number(totalItems));
}

// Returns the numbers to show in order, with kEllipsis marking a gap; a single page or none gives
// an empty list. Up to five pages are all listed; beyond that a window of five around the current
// page is joined by the first and last page where it leaves them out. Page 5 of 10 gives 1, gap, 3
// to 7, gap, 10.
QList<int> PaginationControls::pageNumberLayout(int currentPage, int totalPages)
{
    QList<int> layout;
    if (totalPages <= 1)
        return layout;
    // In 64 bits: pages near the ends of the int range must not overflow.
    const qint64 last = totalPages;
    qint64 start = 1;
    qint64 end = last;
    if (totalPages > kVisiblePages) {
        start = std::clamp<qint64>(qint64(currentPage) - 2, 1, last);
        end = std::clamp<qint64>(start + kVisiblePages - 1, 1, last);
        // Near the end the window is cut short and its start is moved back: page 10 of 10 begins
        // as 8 to 10 and becomes 6 to 10.
        if (end - start + 1 < kVisiblePages)
            start = std::clamp<qint64>(end - kVisiblePages + 1, 1, last);
    }
    if (start > 1) {
        layout.append(1);
        // A marker stands only where a number is left out: with start 2, page 1 is followed
        // directly by 2.
        if (start > 2)
            layout.append(kEllipsis);
    }
    for (qint64 page = start; page <= end; ++page)
        layout.append(int(page));
    if (end < last) {
        if (end < last - 1)
            layout.append(kEllipsis);
        layout.append(totalPages);
    }
    return layout;
}

void PaginationControls::rebuildNavigation()
{
    // takeAt hands the item over, but a widget in it still belongs to m_navigation, so both must
    // be disposed of; the stretches have no widget.
    while (QLayoutItem *item = m_navigationRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Later: the button being clicked may be what asked for the new values.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_navigation->setVisible(m_totalPages > 1);
    if (m_totalPages <= 1)
        return;

    // Compared with 2 rather than tested against 1, so a page of 0 or below does not enable the
    // way back.
    const bool hasPrevious = m_currentPage >= 2;
    const bool hasNext = m_currentPage < m_totalPages;
    m_navigationRow->addStretch();
    m_navigationRow->addWidget(_buildNavigationButton(
        QStringLiteral("pagination_first"), QStringLiteral("first_page"), QStringLiteral("หน้าแรก"), hasPrevious, 1));
    m_navigationRow->addWidget(_buildNavigationButton(QStringLiteral("pagination_previous"),
        QStringLiteral("chevron_left"), QStringLiteral("ก่อนหน้า"), hasPrevious, hasPrevious ? m_currentPage - 1 : 1));
    for (const int page : pageNumberLayout(m_currentPage, m_totalPages)) {
        if (page == kEllipsis) {
            auto *marker = new QLabel(QStringLiteral("..."));
            marker->setObjectName(QStringLiteral("pagination_ellipsis"));
            marker->setAlignment(Qt::AlignCenter);
            m_navigationRow->addWidget(marker);
        } else {
            m_navigationRow->addWidget(_buildPageButton(page));
        }
    }
    // A page below 0 counts as 0, so the next page is then 1; the addition cannot overflow, since
    // hasNext means the current page is below the total.
    m_navigationRow->addWidget(
        _buildNavigationButton(QStringLiteral("pagination_next"), QStringLiteral("chevron_right"),
            QStringLiteral("ถัดไป"), hasNext, hasNext ? std::max(m_currentPage, 0) + 1 : m_totalPages));
    m_navigationRow->addWidget(_buildNavigationButton(QStringLiteral("pagination_last"), QStringLiteral("last_page"),
        QStringLiteral("หน้าสุดท้าย"), hasNext, m_totalPages));
    m_navigationRow->addStretch();
    // Widgets added to a layout whose parent is already visible are shown only once the event loop
    // runs; showing them here completes the new row at once.
    for (int i = 0; i < m_navigationRow->count(); ++i) {
        if (QWidget *widget = m_navigationRow->itemAt(i)->widget())
            widget->show();
    }
}

QAbstractButton *PaginationControls::_buildNavigationButton(
    const QString &objectName, const QString &icon, const QString &text, bool enabled, int targetPage)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(text);
    AppTheme::setVariant(button, QStringLiteral("nav"));
    button->setFixedHeight(kButtonSize);
    if (m_options.showLabels) {
        button->setIcon(navigationIcon(icon, kLabelledIconSize));
        button->setIconSize(QSize(kLabelledIconSize, kLabelledIconSize));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        button->setIcon(navigationIcon(icon, kIconOnlySize));
        button->setIconSize(QSize(kIconOnlySize, kIconOnlySize));
        button->setFixedWidth(kButtonSize);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setEnabled(enabled);
    connect(button, &QToolButton::clicked, this, [this, targetPage] { Q_EMIT pageChanged(targetPage); });
    return button;
}

QAbstractButton *PaginationControls::_buildPageButton(int page)
{
    auto *button = new QPushButton(QString::number(page));
    button->setObjectName(QStringLiteral("pagination_page_%1").arg(page));
    button->setFixedSize(kButtonSize, kButtonSize);
    const bool current = page == m_currentPage;
    button->setProperty("current", current);
    AppTheme::setVariant(button, QStringLiteral("page"));
    if (current) {
        // The current page is raised.
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 2);
        QColor shade(AppTheme::kShadow);
        shade.setAlpha(70);
        shadow->setColor(shade);
        button->setGraphicsEffect(shadow);
    }
    // The current page's button is connected as well, so clicking it asks for the same page again.
    connect(button, &QPushButton::clicked, this, [this, page] { Q_EMIT pageChanged(page); });
    return button;
}

void PaginationControls::onPageSizeActivated(int index)
{
    // An index without an entry, such as -1, gives an invalid QVariant and sends nothing.
    const QVariant size = m_pageSize->itemData(index);
    if (!size.isValid())
        return;
    Q_EMIT itemsPerPageChanged(size.toInt());
}
