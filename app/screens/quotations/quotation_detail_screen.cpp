/*
 * Shows one quotation as a column of cards and lets the user print it or load it into the cart.
 * The state object holds the quotation and the loading and printing flags; refresh copies those
 * onto the title, the buttons and the visible page, and rebuildBody makes the cards anew after a
 * successful load. Both print actions fill in a QuotationPrint and run through printDocument, from
 * building the PDF to the save dialog. The asynchronous methods are coroutines started detached
 * from the buttons, so each checks after its wait that the screen still exists before touching it.
 * A change of state has to be followed by refresh to become visible.
 */
#include "screens/quotations/quotation_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/quotations/quotation_documents.h"
#include "providers/quotations/quotation_to_cart.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/quotations/quotation_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using core::SnackBarHost;

namespace {

const QString kOwner = QStringLiteral("QuotationDetailScreen");

// The detail's texts wrap.
QLabel *quotationDetailPlain(const QString &text, const QString &variant, QWidget *parent)
{
    QLabel *label = quotationlook::plainLabel(text, variant, parent);
    label->setWordWrap(true);
    return label;
}

QString quotationDetailBaht(double value)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(value, 2);
}

// Makes an empty card and hands back its column through the out parameter, so one column variable
// can serve card after card in rebuildBody. The caller still has to add the returned frame to the
// page's layout. An empty title adds no heading.
QFrame *quotationDetailCard(const QString &title, QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    *column = cardkit::column(frame, -1);
    if (!title.isEmpty())
        (*column)->addWidget(quotationDetailPlain(title, QStringLiteral("title"), frame));
    return frame;
}

// A grey label of fixed width and its value, in the theme's variant for values unless given one.
void quotationDetailInfoRow(QVBoxLayout *column, const QString &label, const QString &value, const QString &name = {},
    const QString &variant = QStringLiteral("value"))
{
    // The labels take the column's parent widget as their parent, so the column must already be
    // installed on its card, as quotationDetailCard leaves it.
    auto *row = new QHBoxLayout();
    QLabel *key = quotationDetailPlain(label, QStringLiteral("muted"), column->parentWidget());
    // A fixed width lines up the values of all rows in a card.
    key->setFixedWidth(120);
    row->addWidget(key);
    QLabel *shown = quotationDetailPlain(value, variant, column->parentWidget());
    shown->setObjectName(name);
    row->addWidget(shown, 1);
    column->addLayout(row);
}

// One line of the totals: the label takes the spare width and pushes the amount to the right edge.
// Bold marks the grand total, which gets the stronger variants for both label and amount.
void quotationDetailSummaryRow(
    QVBoxLayout *column, const QString &label, const QString &amount, bool bold, const QString &name)
{
    auto *row = new QHBoxLayout();
    row->addWidget(
        quotationDetailPlain(label, bold ? QStringLiteral("strong") : QStringLiteral("text"), column->parentWidget()),
        1);
    QLabel *value = quotationDetailPlain(
        amount, bold ? QStringLiteral("accentTitle") : QStringLiteral("value"), column->parentWidget());
    value->setObjectName(name);
    row->addWidget(value);
    column->addLayout(row);
}

} // namespace

// Builds the parts that last as long as the screen: the bar actions and the stack of loading,
// error, empty and content faces. The cards are left to rebuildBody, since they depend on the
// quotation, and the first load starts here. The state is a child of the screen and goes away with
// it.
QuotationDetailScreen::QuotationDetailScreen(core::AppScope &scope, qint64 quotationId, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new QuotationDetailState(quotationId, this))
{
    setObjectName(QStringLiteral("QuotationDetailScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดใบเสนอราคา"));
    m_scaffold->setObjectName(QStringLiteral("quotationDetailScaffold"));

    m_barPrint = m_scaffold->addAction(QStringLiteral("print"), QStringLiteral("พิมพ์ PDF"));
    m_barPrint->setObjectName(QStringLiteral("quotationBarPrint"));
    connect(m_barPrint, &QToolButton::clicked, this, [this] { core::runDetached(printPdf(), kOwner); });
    m_barDotMatrix = m_scaffold->addAction(QStringLiteral("receipt"), QStringLiteral("พิมพ์ Dotmatrix"));
    m_barDotMatrix->setObjectName(QStringLiteral("quotationBarDotMatrix"));
    connect(m_barDotMatrix, &QToolButton::clicked, this, [this] { core::runDetached(printDotmatrix(), kOwner); });

    QWidget *body = m_scaffold->body();
    auto *nothing = quotationDetailPlain(QStringLiteral("ไม่พบข้อมูล"), QStringLiteral("subtitle"), body);
    nothing->setAlignment(Qt::AlignCenter);
    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(body);
    QScrollArea *scroll = formColumn.scroll;
    m_cards = formColumn.content;
    m_cardsLayout = formColumn.layout;
    m_pages = listpage::makeStateFaces(body, scroll,
        listpage::StateTexts { QStringLiteral("quotationDetail"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} }, nothing);
    // Retry runs the same path as the first load, including the switch to the loading face.
    connect(m_pages.retry, &QPushButton::clicked, this, [this] { core::runDetached(loadQuotation(), kOwner); });
    m_scaffold->bodyLayout()->addWidget(m_pages.stack, 1);

    refresh();
    core::runDetached(loadQuotation(), kOwner);
}

QuotationDetailScreen::~QuotationDetailScreen() = default;

// Loads the quotation and shows the result; used for the first load and for retry. On failure the
// cards are left alone and refresh brings up the error.
QCoro::Task<void> QuotationDetailScreen::loadQuotation()
{
    // The screen can be destroyed while the request is under way. The pointer lives in the
    // coroutine's own frame, so it can still be asked afterwards, when the members may be gone.
    const QPointer<QuotationDetailScreen> alive(this);
    // Runs up to its request at once: the page shows it loading.
    QCoro::Task<bool> loading = m_state->load();
    refresh();
    const bool loaded = co_await std::move(loading);
    if (!alive)
        co_return;
    // Rebuild comes before refresh because the new print buttons start out enabled, and refresh
    // then sets them to match the printing flag.
    if (loaded)
        rebuildBody();
    refresh();
}

// Brings the permanent widgets, and the body's print buttons where they exist, in line with the
// state. It changes no state itself, so it can be called at any time after the constructor has set
// up the scaffold and the pages.
void QuotationDetailScreen::refresh()
{
    m_pages.show(m_state->isLoading(), m_state->errorMessage(), !m_state->quotation());
    m_scaffold->setTitle(m_state->quotation() ? quotationlook::numberText(*m_state->quotation())
                                              : QStringLiteral("รายละเอียดใบเสนอราคา"));
    // The bar actions appear only with a quotation, as printDocument reads one without asking
    // whether it is there.
    m_barPrint->setVisible(m_state->quotation().has_value());
    m_barPrint->setEnabled(!m_state->isPrinting());
    m_barDotMatrix->setVisible(m_state->quotation().has_value());
    m_barDotMatrix->setEnabled(!m_state->isPrinting());
    if (m_dotMatrix)
        m_dotMatrix->setEnabled(!m_state->isPrinting());
    // The body's print buttons are null until rebuildBody has made them, unlike the bar's.
    if (m_print) {
        m_print->setEnabled(!m_state->isPrinting());
        m_print->setText(m_state->isPrinting() ? QStringLiteral("กำลังสร้าง PDF...") : QStringLiteral("พิมพ์ PDF"));
    }
}

// Throws away the old cards and builds new ones from the state's quotation. It sets no enabled
// state on the print buttons, so a refresh should follow.
void QuotationDetailScreen::rebuildBody()
{
    // takeAt passes ownership of the layout item to the caller, hence the delete, but not of the
    // widget, which is removed separately. deleteLater keeps a widget alive until control is back
    // in the event loop, in case one of its signals is still being handled. The column holds only
    // widgets and a stretch, so nested layouts need no handling.
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so refresh cannot reach buttons that are waiting to
    // be deleted.
    m_print = nullptr;
    m_dotMatrix = nullptr;
    m_load = nullptr;
    if (!m_state->quotation())
        return;
    // A reference is enough here because this function never suspends; the coroutines below take a
    // copy instead.
    const Quotation &q = *m_state->quotation();
    QVBoxLayout *column = nullptr;

    QFrame *header = quotationDetailCard(QString(), m_cards, &column);
    header->setObjectName(QStringLiteral("quotationHeaderCard"));
    auto *titleRow = new QHBoxLayout();
    titleRow->addWidget(quotationDetailPlain(QStringLiteral("ใบเสนอราคา"), QStringLiteral("headline"), header), 1);
    titleRow->addWidget(quotationlook::statusBadge(q.status, header));
    column->addLayout(titleRow);
    quotationDetailInfoRow(
        column, QStringLiteral("เลขที่"), quotationlook::numberText(q), QStringLiteral("quotationNumber"));
    quotationDetailInfoRow(column, QStringLiteral("วันที่สร้าง"), quotationlook::createdText(q));
    // An expired quotation shows its date in the error variant, one still valid in the success
    // variant.
    if (q.validUntil)
        quotationDetailInfoRow(column, QStringLiteral("ยืนราคาถึง"), datetime::formatDate(*q.validUntil),
            QStringLiteral("quotationValidUntil"), q.isExpired() ? QStringLiteral("error") : QStringLiteral("success"));
    if (q.userName)
        quotationDetailInfoRow(column, QStringLiteral("ผู้สร้าง"), *q.userName);
    if (q.worker)
        quotationDetailInfoRow(column, QStringLiteral("ผู้รับผิดชอบ"), q.worker->name);
    m_cardsLayout->addWidget(header);

    if (q.customer) {
        QFrame *customer = quotationDetailCard(QStringLiteral("ข้อมูลลูกค้า"), m_cards, &column);
        customer->setObjectName(QStringLiteral("quotationCustomerCard"));
        quotationDetailInfoRow(column, QStringLiteral("ชื่อ"), q.customer->name);
        if (!q.customer->phone.isEmpty())
            quotationDetailInfoRow(column, QStringLiteral("เบอร์โทร"), q.customer->phone);
        // Address and tax id are optional strings, so both an unset and an empty one leave the row
        // out; the phone is a plain string and needs only the second test.
        if (q.customer->address && !q.customer->address->isEmpty())
            quotationDetailInfoRow(column, QStringLiteral("ที่อยู่"), *q.customer->address);
        if (q.customer->taxId && !q.customer->taxId->isEmpty())
            quotationDetailInfoRow(column, QStringLiteral("Tax ID"), *q.customer->taxId);
        m_cardsLayout->addWidget(customer);
    }

    QFrame *lines = quotationDetailCard(QStringLiteral("รายการสินค้า"), m_cards, &column);
    lines->setObjectName(QStringLiteral("quotationLinesCard"));
    for (qsizetype i = 0; i < q.items.size(); ++i) {
        const QuotationItem &item = q.items.at(i);
        // Rules go between lines only: three items get two rules, and a single item gets none.
        if (i > 0) {
            auto *rule = new QFrame(lines);
            AppTheme::setVariant(rule, QStringLiteral("divider"));
            rule->setFixedHeight(1);
            column->addWidget(rule);
        }
        auto *row = new QHBoxLayout();
        // Positions count from 1 for the reader, while the index starts at 0.
        QLabel *position = quotationDetailPlain(QString::number(i + 1), QStringLiteral("chip"), lines);
        position->setAlignment(Qt::AlignCenter);
        position->setFixedWidth(32);
        row->addWidget(position, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->addWidget(quotationDetailPlain(item.productName, QStringLiteral("strong"), lines));
        auto *detail = new QHBoxLayout();
        // Quantity and unit price are shown for information; the line total further down is the
        // item's own stored figure and is not multiplied out here.
        detail->addWidget(quotationDetailPlain(
            numfmt::formatGrouped(item.quantity, 2) + QStringLiteral(" × ฿") + numfmt::formatGrouped(item.price, 2),
            QStringLiteral("muted"), lines));
        // Only a line with a positive packaging id gets the packaging chip.
        if (item.packagingId > 0)
            detail->addWidget(
                quotationDetailPlain(item.packagingName.value_or(QString()), QStringLiteral("chip"), lines));
        detail->addStretch(1);
        texts->addLayout(detail);
        row->addLayout(texts, 1);
        QLabel *total = quotationDetailPlain(quotationDetailBaht(item.total), QStringLiteral("valueStrong"), lines);
        total->setObjectName(QStringLiteral("quotationLineTotal"));
        row->addWidget(total, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    m_cardsLayout->addWidget(lines);

    QFrame *summary = quotationDetailCard(QString(), m_cards, &column);
    summary->setObjectName(QStringLiteral("quotationSummaryCard"));
    // Subtotal, tax and total are shown as the quotation carries them, with no sum done on this
    // page.
    quotationDetailSummaryRow(column, QStringLiteral("ยอดรวมสินค้า"), quotationDetailBaht(q.subtotal), false,
        QStringLiteral("quotationSubtotal"));
    quotationDetailSummaryRow(
        column, QStringLiteral("ภาษี"), quotationDetailBaht(q.tax), false, QStringLiteral("quotationTax"));
    auto *rule = new QFrame(summary);
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    rule->setFixedHeight(1);
    column->addWidget(rule);
    quotationDetailSummaryRow(
        column, QStringLiteral("ยอดรวมทั้งสิ้น"), quotationDetailBaht(q.total), true, QStringLiteral("quotationTotal"));
    m_cardsLayout->addWidget(summary);

    if (q.notes && !q.notes->isEmpty()) {
        QFrame *notes = quotationDetailCard(QStringLiteral("หมายเหตุ"), m_cards, &column);
        notes->setObjectName(QStringLiteral("quotationNotesCard"));
        column->addWidget(quotationDetailPlain(*q.notes, QStringLiteral("text"), notes));
        m_cardsLayout->addWidget(notes);
    }

    // Made anew with each rebuild, like the two print buttons after it, so the click connections
    // are made again here too.
    m_load = new QPushButton(QStringLiteral("โหลดเข้า POS"), m_cards);
    m_load->setObjectName(QStringLiteral("quotationLoadToPos"));
    AppTheme::setVariant(m_load, QStringLiteral("success"));
    m_load->setIcon(
        CustomIcons::materialIcon(QStringLiteral("shopping_cart"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_load, &QPushButton::clicked, this, [this] { core::runDetached(loadToPos(), kOwner); });
    m_cardsLayout->addWidget(m_load);
    // The two print buttons side by side.
    auto *printRow = new QWidget(m_cards);
    auto *printRowLayout = new QHBoxLayout(printRow);
    printRowLayout->setContentsMargins(0, 0, 0, 0);
    // refresh swaps this text for a busy one while printing and puts it back afterwards, so the
    // two places must use the same wording.
    m_print = new QPushButton(QStringLiteral("พิมพ์ PDF"), printRow);
    m_print->setObjectName(QStringLiteral("quotationPrintPdf"));
    AppTheme::setVariant(m_print, QStringLiteral("secondary"));
    m_print->setIcon(
        CustomIcons::materialIcon(QStringLiteral("picture_as_pdf"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_print, &QPushButton::clicked, this, [this] { core::runDetached(printPdf(), kOwner); });
    m_dotMatrix = new QPushButton(QStringLiteral("พิมพ์ Dotmatrix"), printRow);
    m_dotMatrix->setObjectName(QStringLiteral("quotationPrintDotMatrix"));
    AppTheme::setVariant(m_dotMatrix, QStringLiteral("secondary"));
    m_dotMatrix->setIcon(
        CustomIcons::materialIcon(QStringLiteral("receipt"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_dotMatrix, &QPushButton::clicked, this, [this] { core::runDetached(printDotmatrix(), kOwner); });
    printRowLayout->addWidget(m_dotMatrix, 1);
    printRowLayout->addWidget(m_print, 1);
    m_cardsLayout->addWidget(printRow);
    // The stretch takes up spare height, so a short quotation keeps its cards at the top instead
    // of spreading them out.
    m_cardsLayout->addStretch(1);
}

// One of the two documents a quotation prints as, and what the page says along the way.
struct QuotationPrint
{
    // Shown in an information message while the document is being built.
    QString busyText;
    // Put before the reason for the user, both when building fails and when saving fails; the log
    // has its own prefix.
    QString failurePrefix;
    QString logPrefix;
    // Shown only once the save dialog reports a path, not when the PDF has merely been built.
    QString doneText;
    // The dot-matrix run takes its busy message away before it tells a failure as well.
    bool dismissBeforeFailure = false;
    // Builds the PDF from a quotation, the VAT rate and the asset folder. They are passed by
    // value, so a suspended coroutine owns its arguments.
    QCoro::Task<QByteArray> (*make)(Quotation, double, QString) = nullptr;
    QString (*fileName)(const Quotation &) = nullptr;
};

// Not a coroutine itself: it hands on printDocument's task. The temporary description is taken by
// value there and so lives on in that coroutine's frame.
QCoro::Task<void> QuotationDetailScreen::printPdf()
{
    return printDocument({ QStringLiteral("กำลังสร้าง PDF..."), QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: "),
        QStringLiteral("Error printing PDF: "), QStringLiteral("✅ สร้าง PDF สำเร็จ"), false, &quotationdocs::a4Pdf,
        &quotationdocs::a4FileName });
}

// Same path as printPdf, with its own texts, maker and file name, and with the busy message taken
// away before a failure is shown.
QCoro::Task<void> QuotationDetailScreen::printDotmatrix()
{
    return printDocument(
        { QStringLiteral("กำลังสร้าง Dot Matrix PDF..."), QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง Dot Matrix PDF: "),
            QStringLiteral("Error printing Dot Matrix: "), QStringLiteral("✅ สร้าง Dot Matrix PDF สำเร็จ"), true,
            &quotationdocs::dotMatrixPdf, &quotationdocs::dotMatrixFileName });
}

// Runs one print from start to finish: claim the printing flag, build the PDF, then offer it for
// saving. Once the flag is claimed, each way out with the screen still alive has to call
// endPrinting and then refresh, or the print buttons stay disabled.
QCoro::Task<void> QuotationDetailScreen::printDocument(QuotationPrint print)
{
    // A refused start ends here without a message, before anything has been changed on the page.
    if (!m_state->startPrinting())
        co_return;
    const QPointer<QuotationDetailScreen> alive(this);
    refresh();
    core::showSnack(this, print.busyText, SnackBarHost::Kind::Info, 5000);
    // A copy, so that the document and its file name come from the same quotation whatever happens
    // to the state during the wait.
    const Quotation quotation = *m_state->quotation();
    QByteArray pdf;
    QString failure;
    // A failure is kept as text and dealt with after the block, so the check for a living screen
    // comes first on both outcomes. An empty text counts as success from here on.
    try {
        pdf = co_await print.make(quotation, m_scope.get<SettingsProvider>().vatRate(), CustomIcons::assetRoot());
    } catch (...) {
        failure = userdisplay::failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    SnackBarHost *host = SnackBarHost::of(this);
    // There may be no snack bar host, hence the test. The A4 run skips this step and shows its
    // failure while the busy message may still be up.
    if (host && print.dismissBeforeFailure)
        host->dismiss();
    if (!failure.isEmpty()) {
        core::Logger(kOwner).failure(print.logPrefix + failure);
        core::showSnack(this, print.failurePrefix + failure, SnackBarHost::Kind::Error, 3000);
        // The flag is dropped before refresh because refresh reads it to enable the buttons.
        m_state->endPrinting();
        refresh();
        co_return;
    }
    // On success the busy message goes before the save dialog comes up; the dot-matrix run has
    // already dismissed it above.
    if (host && !print.dismissBeforeFailure)
        host->dismiss();
    // Printing counts as going on until this callback runs, so the buttons stay disabled while the
    // user picks a file. The callback captures copies of the two texts because the print
    // description ends with the coroutine's frame, and the guarded pointer because the screen may
    // be closed by then.
    PdfSaveDialog::save(this, pdf, print.fileName(quotation),
        [alive, failurePrefix = print.failurePrefix, doneText = print.doneText](
            std::optional<QString> path, QString error) {
            if (!alive)
                return;
            alive->m_state->endPrinting();
            alive->refresh();
            // Three outcomes: a path means saved, an error text means saving failed, and neither
            // of them ends the run without a message.
            if (path)
                core::showSnack(alive, doneText, SnackBarHost::Kind::Success, 2000);
            else if (!error.isEmpty())
                core::showSnack(alive, failurePrefix + error, SnackBarHost::Kind::Error, 3000);
        });
}

// Puts the quotation's lines into the cart behind a modal busy dialog and then moves on to the
// selling page. If it fails, the user stays here with an error message and can try again.
QCoro::Task<void> QuotationDetailScreen::loadToPos()
{
    if (!m_state->quotation())
        co_return;
    const QPointer<QuotationDetailScreen> alive(this);
    auto *modal = new QDialog(this);
    modal->setObjectName(QStringLiteral("quotationLoadingModal"));
    modal->setModal(true);
    modal->setWindowFlag(Qt::FramelessWindowHint);
    auto *modalColumn = new QVBoxLayout(modal);
    modalColumn->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, modal), 0, Qt::AlignCenter);
    modalColumn->addWidget(
        quotationDetailPlain(QStringLiteral("กำลังโหลดรายการสินค้า..."), QStringLiteral("text"), modal));
    // open returns at once, unlike exec, so the coroutine goes on to the loading while the dialog
    // blocks input to the page.
    modal->open();
    // The dialog is a child of the screen and is destroyed with it; the guard turns null in that
    // case and the clean-up below is skipped.
    const QPointer<QDialog> modalGuard(modal);
    // Copied because the lines are read during the wait and counted again for the message after
    // it.
    const Quotation quotation = *m_state->quotation();
    QString failure;
    try {
        co_await quotationcart::loadIntoCart(m_scope.get<CartProvider>(), quotation);
    } catch (...) {
        failure = userdisplay::failureText(std::current_exception());
    }
    // Closed before the outcome is looked at, so neither message appears behind a dialog that
    // still blocks the page.
    if (modalGuard)
        modalGuard->deleteLater();
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        core::showSnack(
            this, QStringLiteral("❌ ไม่สามารถโหลดรายการสินค้าได้: ") + failure, SnackBarHost::Kind::Error, 3000);
        co_return;
    }
    // The message is shown before the page changes, while this screen is still in place to show it
    // from.
    core::showSnack(this,
        QStringLiteral("✅ โหลดรายการสินค้า ") + QString::number(quotation.items.size())
            + QStringLiteral(" รายการเข้า POS แล้ว"),
        SnackBarHost::Kind::Success, 2000);
    // Replacing the route can take this screen away, so it stays the last step and nothing after
    // it may use a member. Without a navigator the cart is filled but the page stays.
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pushReplacementNamed(QStringLiteral("/pos"));
}
