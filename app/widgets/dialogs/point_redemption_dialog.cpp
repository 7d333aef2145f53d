/*
 * Shows the customer's points and package rights in tabs and passes each choice on to a
 * PointRedemptionState, which holds the data and carries out the redemption. Control runs in a
 * loop: a widget calls the state, the state emits changed, and refresh() has each tab compare a
 * text key of what it shows with the last one, rebuilding its page only on a difference. Closing
 * after a redemption and user messages also arrive as signals from the state. The package tab
 * exists only if the state asks for it once opened.
 */
#include "widgets/dialogs/point_redemption_dialog.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/point_redemption_state.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The owner name handed to core::runDetached() with each coroutine started here, since a button
// click cannot await one.
const QString kOwner = QStringLiteral("PointRedemptionDialog");

// A tab's layout emptied for new contents.
QVBoxLayout *emptied(QWidget *tab)
{
    // The unchecked cast relies on the constructor giving each tab page a QVBoxLayout; a page with
    // another layout, or none, must not be passed in.
    auto *layout = static_cast<QVBoxLayout *>(tab->layout());
    listpage::clearLayout(layout);
    return layout;
}

// Loading or a message instead of the contents; true when one of them was shown.
bool showLoadingOrMessage(QVBoxLayout *layout, QWidget *tab, bool loading, const std::optional<QString> &message)
{
    // Loading is tested first, so a message left from an earlier load stays hidden while a new one
    // runs.
    if (loading) {
        layout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, tab), 0, Qt::AlignCenter);
        return true;
    }
    if (message) {
        auto *text = detailkit::plain(*message, QStringLiteral("empty"), tab);
        text->setAlignment(Qt::AlignCenter);
        layout->addStretch();
        layout->addWidget(detailkit::plain(QStringLiteral("ⓘ"), QStringLiteral("headline"), tab), 0, Qt::AlignCenter);
        layout->addWidget(text);
        layout->addStretch();
        return true;
    }
    return false;
}

// Cuts the fraction off instead of rounding, so a balance of 12.9 shows as 12 and never as more
// points than there are.
QString pointRedemptionWhole(double value)
{
    return QString::number(qint64(std::trunc(value)));
}

// Info leaves the switch by break and shares the final return, which also gives a value outside
// the enumeration a defined result.
core::SnackBarHost::Kind snackKind(CheckoutState::MessageKind kind)
{
    switch (kind) {
    case CheckoutState::MessageKind::Success:
        return core::SnackBarHost::Kind::Success;
    case CheckoutState::MessageKind::Error:
        return core::SnackBarHost::Kind::Error;
    case CheckoutState::MessageKind::Warning:
        return core::SnackBarHost::Kind::Warning;
    case CheckoutState::MessageKind::Info:
        break;
    }
    return core::SnackBarHost::Kind::Info;
}

} // namespace

PointRedemptionDialog::PointRedemptionDialog(core::AppScope &scope, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pointRedemptionDialog"));
    setWindowTitle(QStringLiteral("ใช้แต้มแลกส่วนลด"));
    setFixedWidth(500);
    // Parented to the dialog, so the state lives as long as the lambdas that reach it through
    // m_state.
    m_state = new PointRedemptionState(
        scope.get<CartProvider>(), &scope.get<SettingsProvider>(), &scope.get<ProductProvider>(), nullptr, this);

    core::DialogFrame frame(this, QStringLiteral("ใช้แต้มแลกส่วนลด"));
    frame.setIcon(QStringLiteral("card_giftcard"), QColor(AppTheme::kPrimary), 24);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("pointRedemptionClose"));
    AppTheme::setVariant(close, QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    frame.header()->addWidget(close);
    QVBoxLayout *outer = frame.column();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pointRedemptionTabs"));
    m_productTab = new QWidget(m_tabs);
    // Installed on the page through its constructor argument; emptied() later fetches this layout
    // and reuses it for each rebuild.
    new QVBoxLayout(m_productTab);
    m_discountTab = new QWidget(m_tabs);
    new QVBoxLayout(m_discountTab);
    m_tabs->addTab(m_productTab, QStringLiteral("แต้มแลกสินค้า"));
    m_tabs->addTab(m_discountTab, QStringLiteral("แต้มแลกส่วนลด"));
    outer->addWidget(m_tabs, 1);
    setMinimumHeight(460);

    // The signals are connected before open() below, so a change, message or close request emitted
    // during opening is not lost.
    connect(m_state, &PointRedemptionState::changed, this, &PointRedemptionDialog::refresh);
    connect(m_state, &PointRedemptionState::closeRequested, this, &QDialog::accept);
    connect(m_state, &PointRedemptionState::message, this,
        [this](const QString &text, PointRedemptionState::MessageKind kind, int durationMs) {
            // Messages go to the host of the parent when there is one, so a message sent together
            // with a close request does not depend on this dialog staying on screen.
            if (auto *host = core::SnackBarHost::of(parentWidget() ? parentWidget() : this))
                host->show(text, snackKind(kind), durationMs);
        });
    m_state->open();
    // Asked once, after open(). The tab is neither added nor removed later, and m_packageTab stays
    // null when it is not wanted.
    if (m_state->packageTabShown()) {
        m_packageTab = new QWidget(m_tabs);
        m_packageTab->setObjectName(QStringLiteral("packageTab"));
        new QVBoxLayout(m_packageTab);
        m_tabs->addTab(m_packageTab, QStringLiteral("ใช้สิทธิ์จากแพ็คเกจ"));
    }
    // Draws the first contents explicitly, whether or not open() emitted changed, and gives a
    // package tab created just above its first fill.
    refresh();
}

// Returns at once with the dialog showing. It deletes itself when closed, so a caller that keeps
// the pointer must guard it against that.
PointRedemptionDialog *PointRedemptionDialog::open(QWidget *over, core::AppScope &scope)
{
    auto *dialog = new PointRedemptionDialog(scope, over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

// Cheap to call on each change, because each fill function returns early when its key is
// unchanged. The null check covers both a dialog without package rights and a changed signal
// arriving before that tab was created.
void PointRedemptionDialog::refresh()
{
    fillProductTab();
    fillDiscountTab();
    if (m_packageTab)
        fillPackageTab();
}

void PointRedemptionDialog::fillProductTab()
{
    const auto &tab = m_state->productTab();
    QStringList labels;
    for (const PointRedemptionCondition &condition : tab.conditions)
        labels << PointRedemptionState::productConditionLabel(condition);
    // The labels keep the order of the conditions, so the drop-down's index is also the
    // condition's index that the state expects. The promotion is passed as a pointer that is read
    // only during this call; the callbacks do not keep it.
    fillPointsTab(
        m_productTab, m_productKey,
        { tab.loading, tab.message, tab.promotion ? &*tab.promotion : nullptr, labels, tab.chosen },
        QStringLiteral("pointProduct"), [this](int index) { m_state->chooseProductCondition(index); },
        [this] { core::runDetached(m_state->applyPromotion(), kOwner); });
}

void PointRedemptionDialog::fillDiscountTab()
{
    const auto &tab = m_state->discountTab();
    QStringList labels;
    for (const PointDiscountCondition &condition : tab.conditions)
        labels << PointRedemptionState::discountConditionLabel(condition);
    // Same page as the product tab, but with its own key, object names, condition setter and
    // redeem coroutine, so the two tabs are rebuilt independently.
    fillPointsTab(
        m_discountTab, m_discountKey,
        { tab.loading, tab.message, tab.promotion ? &*tab.promotion : nullptr, labels, tab.chosen },
        QStringLiteral("pointDiscount"), [this](int index) { m_state->chooseDiscountCondition(index); },
        [this] { core::runDetached(m_state->applyPointDiscount(), kOwner); });
}

// Builds either points tab from a view of its data; names prefixes the object names, giving for
// example pointProductChoice and pointProductApply.
void PointRedemptionDialog::fillPointsTab(QWidget *page, QString &key, const PointsView &view, const QString &names,
    const std::function<void(int)> &choose, const std::function<void()> &redeem)
{
    // Rebuilt only when what it shows changed, so an open drop-down is not torn down under the cashier.
    const QString now = QStringList { QString::number(view.loading), view.message.value_or(QString()),
        view.labels.join(u'\n'), QString::number(view.chosen.value_or(-1)), QString::number(m_state->customerPoints()) }
                            .join(u'|');
    // With nothing loading, no message, labels A and B, no choice and 120 points, the key is
    // "0||A\nB|-1|120" with a real line break between the labels. Picking B turns the -1 into 1,
    // which forces a rebuild.
    if (now == key)
        return;
    // Stored before the early return below, so a page showing only the spinner or a message is not
    // rebuilt on each signal either.
    key = now;
    QVBoxLayout *layout = emptied(page);
    // Without a promotion, a page that is neither loading nor holding a message is left empty, and
    // the pointer is not followed.
    if (showLoadingOrMessage(layout, page, view.loading, view.message) || !view.promotion)
        return;
    auto *card = new QFrame(page);
    AppTheme::setVariant(card, QStringLiteral("panel"), QStringLiteral("info"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(detailkit::plain(view.promotion->promotionName, QStringLiteral("strong"), card));
    cardLayout->addWidget(
        detailkit::plain(PointRedemptionState::period(*view.promotion), QStringLiteral("muted"), card));
    layout->addWidget(card);
    layout->addWidget(detailkit::plain(
        QStringLiteral("แต้มสะสมของคุณ: ") + pointRedemptionWhole(m_state->customerPoints()) + QStringLiteral(" แต้ม"),
        QStringLiteral("value"), page));
    layout->addWidget(detailkit::plain(QStringLiteral("เลือกรายการแลกแต้ม"), QStringLiteral("section"), page));
    auto *choice = new QComboBox(page);
    choice->setObjectName(names + QStringLiteral("Choice"));
    choice->setPlaceholderText(QStringLiteral("เลือกรายการ..."));
    choice->addItems(view.labels);
    // An index of -1 selects nothing, which is what makes the placeholder text appear.
    choice->setCurrentIndex(int(view.chosen.value_or(-1)));
    // activated fires only when the user picks an entry, so filling the list and setting the index
    // above do not report a choice back to the state.
    connect(choice, &QComboBox::activated, this, choose);
    layout->addWidget(choice);
    layout->addStretch();
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), page);
    AppTheme::setVariant(cancel, QStringLiteral("secondary"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *apply = new QPushButton(QStringLiteral("ใช้โปรโมชั่น"), page);
    apply->setObjectName(names + QStringLiteral("Apply"));
    // Stays disabled until a condition is chosen. The choice is part of the key, so the refresh
    // that follows it builds the button again, now enabled.
    apply->setEnabled(view.chosen.has_value());
    connect(apply, &QPushButton::clicked, this, redeem);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
}

void PointRedemptionDialog::fillPackageTab()
{
    const std::optional<CustomerPackage> &selected = m_state->selectedPackage();
    // The key holds the loading flag, message, package count and selected id (-1 for none), then
    // the cart amount of each row: three packages, id 42 selected and amounts 2 and 1 give
    // "0||3|42|2|1". Typed usage is left out on purpose to keep typing from rebuilding the page
    // and taking the focus from the field.
    QStringList parts { QString::number(m_state->packagesLoading()), m_state->packagesMessage().value_or(QString()),
        QString::number(m_state->packages().size()), QString::number(selected ? selected->id : -1) };
    for (const PointRedemptionState::UsageRow &row : m_state->usageRows())
        parts << QString::number(row.inCart);
    const QString key = parts.join(u'|');
    if (key == m_packageKey)
        return;
    m_packageKey = key;
    QVBoxLayout *layout = emptied(m_packageTab);
    if (showLoadingOrMessage(layout, m_packageTab, m_state->packagesLoading(), m_state->packagesMessage()))
        return;
    // Without a selection the tab lists the packages as buttons; with one it shows that package's
    // products. Selecting and going back both run through the state, and the changed id in the key
    // swaps the view.
    if (!selected) {
        for (const CustomerPackage &package : m_state->packages()) {
            auto *card = new QPushButton(PointRedemptionState::packageTitle(package) + QStringLiteral("\nหมดอายุ: ")
                    + PointRedemptionState::dateText(package.expireDate) + QStringLiteral("   ›"),
                m_packageTab);
            card->setObjectName(QStringLiteral("packageCard"));
            AppTheme::setVariant(card, QStringLiteral("secondary"));
            card->setMinimumHeight(AppTheme::kTouchTarget + 16);
            // The id is copied for the lambda, because the loop's reference to the package is not
            // valid by the time of a click.
            const qint64 id = package.id;
            connect(card, &QPushButton::clicked, this,
                [this, id] { core::runDetached(m_state->selectPackage(id), kOwner); });
            layout->addWidget(card);
        }
        layout->addStretch();
        return;
    }
    const QList<PointRedemptionState::UsageRow> rows = m_state->usageRows();
    if (rows.isEmpty()) {
        auto *empty = detailkit::plain(QStringLiteral("ไม่มีสินค้าในแพ็คเกจนี้"), QStringLiteral("empty"), m_packageTab);
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
        return;
    }
    auto *back = new QPushButton(QStringLiteral("กลับไปเลือกแพ็คเกจอื่น"), m_packageTab);
    AppTheme::setVariant(back, QStringLiteral("text"));
    connect(back, &QPushButton::clicked, this, [this] { m_state->clearSelection(); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(
        detailkit::plain(PointRedemptionState::packageTitle(*selected), QStringLiteral("title"), m_packageTab));
    auto *grid = new QGridLayout();
    const QStringList headers { QStringLiteral("ชื่อสินค้า"), QStringLiteral("ใน Cart"), QStringLiteral("สิทธิ์คงเหลือ"),
        QStringLiteral("ใช้สิทธิ์") };
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(detailkit::plain(headers[c], QStringLiteral("fieldLabel"), m_packageTab), 0, c);
    // Relative widths, one per header: the name column gets 6 of 16 parts of the space shared out
    // by stretch, the usage field 4.
    const int stretch[] = { 6, 3, 3, 4 };
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretch[c]);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const PointRedemptionState::UsageRow &row = rows[r];
        // Row 0 holds the headers, so product r goes into grid row r + 1.
        grid->addWidget(detailkit::plain(row.name, QString(), m_packageTab), int(r + 1), 0);
        grid->addWidget(detailkit::plain(pointRedemptionWhole(row.inCart), QString(), m_packageTab), int(r + 1), 1);
        grid->addWidget(detailkit::plain(pointRedemptionWhole(row.rights), QString(), m_packageTab), int(r + 1), 2);
        auto *field = new QLineEdit(pointRedemptionWhole(row.usage), m_packageTab);
        field->setObjectName(QStringLiteral("packageUsage%1").arg(row.productId));
        // Restricts input to whole numbers up to a fixed bound only; the limit for the particular
        // product comes from setUsageText().
        field->setValidator(new QIntValidator(0, 1'000'000, field));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        const qint64 productId = row.productId;
        // textEdited fires for typing but not for setText(), so writing the capped value back does
        // not call this handler again. A returned text replaces what was typed; nothing returned
        // leaves the field alone.
        connect(field, &QLineEdit::textEdited, this, [this, field, productId](const QString &text) {
            if (const std::optional<QString> capped = m_state->setUsageText(productId, text))
                field->setText(*capped);
        });
        grid->addWidget(field, int(r + 1), 3);
    }
    layout->addLayout(grid);
    layout->addStretch();
    auto *confirm = new QPushButton(QStringLiteral("ยืนยันการใช้สิทธิ์"), m_packageTab);
    confirm->setObjectName(QStringLiteral("confirmPackageUsage"));
    confirm->setMinimumHeight(AppTheme::kControlHeight);
    // Needs no values from the fields, since each edit has already passed its text to the state.
    // The button does not close the dialog itself; that happens only through closeRequested.
    connect(confirm, &QPushButton::clicked, this, [this] { m_state->confirmPackageUsage(); });
    layout->addWidget(confirm);
}
