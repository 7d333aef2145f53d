// The title-bar actions of an existing product's form: its stock per location, its labels and its
// deletion.
#include "core/ui/snack_bar_host.h"
#include "screens/products/product_form_screen.h"

#include "core/app_scope.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/products/product_form_rules.h"
#include "providers/products/product_form_state.h"
#include "providers/products/product_provider.h"
#include "screens/labels/label_dialogs.h"
#include "screens/products/product_screen_kit.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/question_dialog.h"

#include <QCoroTimer>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

QString pieces(double value)
{
    return numfmt::formatGrouped(std::round(value), 0) + QStringLiteral(" ชิ้น");
}

// Builds the wait box without opening it; showStockLevels opens it and deletes it. Its parent is
// the form's window, not the form, so it can outlast the form and has to be removed even when the
// form has gone.
QDialog *loadingBox(QWidget *parent)
{
    auto *box = new QDialog(parent->window());
    box->setObjectName(QStringLiteral("stockLoadingDialog"));
    box->setModal(true);
    auto *row = new QHBoxLayout(box);
    auto *bar = new QLabel(QStringLiteral("กำลังโหลดข้อมูลสต็อก..."), box);
    row->addWidget(bar);
    return box;
}

// Builds the result dialog from the server's answer and leaves opening and clean-up to the caller.
// An answer without entries gives the header and a short notice; otherwise there is one card per
// location in a scroll area, then the total below it. The maximum size makes a long list scroll
// instead of growing the dialog.
QDialog *stockDialog(QWidget *parent, const QString &productName, const QJsonObject &answer)
{
    const QList<productform::StockEntry> entries = productform::stockEntries(answer);
    auto *dialog = new QDialog(parent->window());
    dialog->setObjectName(QStringLiteral("stockLevelsDialog"));
    dialog->setWindowTitle(QStringLiteral("จำนวนสต็อกในคลังต่าง ๆ"));
    dialog->setMaximumSize(500, 600);
    auto *column = new QVBoxLayout(dialog);
    auto *header = new QFrame(dialog);
    AppTheme::setVariant(header, QStringLiteral("panel"), QStringLiteral("info"));
    auto *headerRow = new QHBoxLayout(header);
    auto *icon = new QLabel(header);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("inventory"), 28, QColor(AppTheme::kPrimary)));
    headerRow->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("จำนวนสต็อกในคลังต่าง ๆ"), header);
    AppTheme::setVariant(title, QStringLiteral("dialogTitle"));
    titles->addWidget(title);
    auto *name = new QLabel(header);
    name->setObjectName(QStringLiteral("stockProductName"));
    // The label does not shorten text by itself, so a long name is cut to 380 pixels with its own
    // font metrics, which leaves room for the icon and the close button within the 500-pixel
    // maximum.
    name->setText(name->fontMetrics().elidedText(productName, Qt::ElideRight, 380));
    titles->addWidget(name);
    headerRow->addLayout(titles, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("stockCloseButton"));
    AppTheme::setVariant(close, QStringLiteral("icon"));
    close->setIcon(CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kText)));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);

    // Returning here leaves out the total row as well, so an empty answer never reads as a stock
    // of zero.
    if (entries.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("ไม่พบข้อมูลสต็อก"), dialog);
        none->setObjectName(QStringLiteral("stockEmpty"));
        none->setAlignment(Qt::AlignCenter);
        AppTheme::setVariant(none, QStringLiteral("muted"));
        column->addWidget(none);
        return dialog;
    }
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    for (const productform::StockEntry &entry : entries) {
        auto *card = new QFrame(list);
        card->setObjectName(QStringLiteral("stockRow"));
        AppTheme::setVariant(card, QStringLiteral("card"));
        auto *row = new QHBoxLayout(card);
        auto *place = new QLabel(card);
        place->setPixmap(CustomIcons::materialIcon(QStringLiteral("place"), AppTheme::kBarIconSize,
            QColor(entry.isActive ? AppTheme::kPrimary : AppTheme::kTextHint)));
        row->addWidget(place);
        auto *texts = new QVBoxLayout;
        auto *location = new QLabel(entry.locationName, card);
        location->setObjectName(QStringLiteral("stockLocation"));
        AppTheme::setVariant(location, QStringLiteral("strong"));
        texts->addWidget(location);
        auto *state = new QLabel(entry.isActive ? QStringLiteral("ใช้งาน") : QStringLiteral("ไม่ได้ใช้งาน"), card);
        state->setObjectName(QStringLiteral("stockLocationState"));
        AppTheme::setVariant(state, entry.isActive ? QStringLiteral("success") : QStringLiteral("muted"));
        texts->addWidget(state);
        row->addLayout(texts, 1);
        auto *quantity = new QLabel(pieces(entry.quantity), card);
        quantity->setObjectName(QStringLiteral("stockQuantity"));
        // Zero and negative quantities take the error look. The test uses the exact quantity, not
        // the rounded one on the label.
        AppTheme::setVariant(quantity, entry.quantity > 0 ? QStringLiteral("success") : QStringLiteral("errorBody"));
        row->addWidget(quantity);
        rows->addWidget(card);
    }
    // The stretch takes the spare height, so a few cards stay at the top instead of spreading over
    // the scroll area.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto *footer = new QHBoxLayout;
    auto *totalLabel = new QLabel(QStringLiteral("รวมทั้งหมด"), dialog);
    AppTheme::setVariant(totalLabel, QStringLiteral("strong"));
    footer->addWidget(totalLabel, 1);
    auto *total = new QLabel(
        numfmt::formatGrouped(double(productform::totalStock(entries)), 0) + QStringLiteral(" ชิ้น"), dialog);
    total->setObjectName(QStringLiteral("stockTotal"));
    AppTheme::setVariant(total, QStringLiteral("valueStrong"));
    footer->addWidget(total);
    column->addLayout(footer);
    return dialog;
}

} // namespace

// Every title-bar flow in this file awaits this first and stops on false. The guard lives in the
// coroutine's frame, not in the form, so it can still be read after the pause when the form has
// been destroyed meanwhile; no member may be touched before that check.
QCoro::Task<bool> ProductFormScreen::settleBeforeAction()
{
    const QPointer<ProductFormScreen> alive(this);
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    co_return !alive.isNull();
}

// Needs an existing product, since m_product is dereferenced without a test. Pauses, shows the
// wait box, fetches the stock and replaces the box with the result or an error message. Dismissing
// the wait box with Esc just hides it: the request goes on and its result still opens.
QCoro::Task<void> ProductFormScreen::showStockLevels()
{
    const QPointer<ProductFormScreen> alive(this);
    const bool stillOpen = co_await settleBeforeAction();
    if (!stillOpen)
        co_return;
    // Held weakly because the window owns the box and may destroy it while the request is pending.
    const QPointer<QDialog> loading = loadingBox(this);
    loading->open();
    try {
        const QJsonObject answer = co_await ProductFormState::stockLevels(m_product->id);
        // The box goes before the check on the form, because the window that holds it may still be
        // there when the form is not.
        if (loading)
            loading->deleteLater();
        if (!alive)
            co_return;
        QDialog *dialog = stockDialog(this, m_product->name, answer);
        // Nobody keeps a pointer to this dialog, so it deletes itself on closing; otherwise each
        // look at the stock would leave one more hidden dialog on the window.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } catch (...) {
        if (loading)
            loading->deleteLater();
        if (alive)
            showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + userdisplay::failureText(std::current_exception()),
                Kind::Error);
    }
}

// Needs an existing product. One check is enough here, as nothing suspends between it and the use
// of the members.
QCoro::Task<void> ProductFormScreen::showPrintDialog()
{
    const bool stillOpen = co_await settleBeforeAction();
    if (stillOpen)
        showPrintBarcodeDialog(this, m_scope.get<LabelPrinterProvider>(), *m_product);
}

// Needs an existing product. Asks first, then marks the form busy for the length of the request.
// Success closes the page with true, which tells the opener that something changed; failure keeps
// the form open with an error message.
QCoro::Task<void> ProductFormScreen::deleteProduct()
{
    const QPointer<ProductFormScreen> alive(this);
    const bool stillOpen = co_await settleBeforeAction();
    if (!stillOpen)
        co_return;
    const questionkit::Question question = questionkit::deleteQuestion(
        QStringLiteral("productDeleteDialog"), QStringLiteral("Delete Product"), m_product->name);
    const bool yes = co_await questionkit::ask(this, question);
    // The form can go while the question is open, so a yes alone does not allow touching the
    // members.
    if (!yes || !alive)
        co_return;
    m_isLoading = true;
    refreshBusy();
    try {
        co_await m_state.deleteProduct(m_product->id);
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("Product deleted successfully!"), Kind::Success);
        m_isLoading = false;
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    } catch (...) {
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("Error deleting product: ") + userdisplay::failureText(std::current_exception()),
            Kind::Error);
    }
    // Reached after a failed deletion, as success has returned above. The busy state is lifted so
    // that the user can try again or go on editing.
    m_isLoading = false;
    refreshBusy();
}
