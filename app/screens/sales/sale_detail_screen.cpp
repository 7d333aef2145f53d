/*
 * Draws one recorded sale and runs the actions on it. SaleDetailState holds the sale, the loading
 * flag and the error; its change signal leads to rebuild(), which sets the title and the bar
 * buttons from that state and replaces the whole body with a new one. Printing, PDF making and
 * customer assignment are coroutines started detached, so they can outlast the page and check a
 * QPointer to it after a wait, before touching a member. The customer dialog hands back its choice
 * through its accepted signal, and a refund pushes a new screen with a copy of the sale.
 */
#include "screens/sales/sale_detail_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/customers/customer_search.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sale_reprint.h"
#include "providers/sales/sales_history.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_sections.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// Names this screen to the logger and to the detached tasks. It has to stay above kLog, which is
// built from it: objects of one source file are initialised in the order they are defined.
const QString kOwner = QStringLiteral("SaleDetailScreen");
const core::Logger kLog { kOwner };

// Maps the reprint's outcome to a snack bar colour. What is neither success nor warning becomes an
// error, and that would include `none`, so _printReceipt() filters `none` out before it calls
// this.
Kind saleDetailKindOf(SaleReprint::Notice::Kind kind)
{
    switch (kind) {
    case SaleReprint::Notice::Kind::success:
        return Kind::Success;
    case SaleReprint::Notice::Kind::warning:
        return Kind::Warning;
    default:
        return Kind::Error;
    }
}

// The customer search of the assign dialog: two characters at least; answers are applied in the
// order they arrive.
class AssignCustomerDialog final : public QDialog
{
public:
    explicit AssignCustomerDialog(QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("assignCustomerDialog"));
        setWindowTitle(QStringLiteral("ระบุลูกค้า"));
        resize(500, 600);
        auto *layout = new QVBoxLayout(this);
        auto *title = new QLabel(QStringLiteral("ระบุลูกค้า"), this);
        AppTheme::setVariant(title, QStringLiteral("dialogTitle"));
        layout->addWidget(title);
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("assignCustomerSearch"));
        m_search->setPlaceholderText(QStringLiteral("ค้นหาลูกค้า (ชื่อ, เบอร์โทร)"));
        layout->addWidget(m_search);
        m_busy = new QProgressBar(this);
        // An equal minimum and maximum turn the bar into a moving busy indicator, since the search
        // has no measurable progress.
        m_busy->setRange(0, 0);
        m_busy->setTextVisible(false);
        layout->addWidget(m_busy);
        m_hint = new QLabel(QStringLiteral("กรุณาค้นหาลูกค้า\n(พิมพ์อย่างน้อย 2 ตัวอักษร)"), this);
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setAlignment(Qt::AlignCenter);
        AppTheme::setVariant(m_hint, QStringLiteral("hint"));
        // The hint and the list have the same stretch and are not shown together, so whichever is
        // visible fills the same part of the dialog.
        layout->addWidget(m_hint, 1);
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("assignCustomerList"));
        layout->addWidget(m_list, 1);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            // size() counts UTF-16 units, not letters as the eye sees them: a Thai consonant with
            // one vowel sign above it already has size 2 and starts a search. Below two, the
            // earlier results are dropped, which brings the hint back.
            if (text.size() < 2) {
                m_found.clear();
                m_searching = false;
                redraw();
                return;
            }
            // Set before redraw() so that the old results are hidden while the new search runs;
            // search() clears it again when its answer is in.
            m_searching = true;
            redraw();
            core::runDetached(search(QPointer<AssignCustomerDialog>(this), text), kOwner);
        });
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            const int row = m_list->row(item);
            // A row number is also the index into m_found, because redraw() fills the list from
            // m_found in order. Whoever changes m_found must call redraw() before control returns
            // to the event loop, or a click would pick another customer.
            if (row >= 0 && row < m_found.size()) {
                m_chosen = m_found.at(row);
                accept();
            }
        });
        redraw();
    }

    // Empty until a row is clicked; closing the dialog in another way leaves it empty.
    const std::optional<Customer> &chosen() const { return m_chosen; }
    QLineEdit *searchField() const { return m_search; }

private:
    // Static, with a guarded pointer instead of `this`, because the dialog may be closed and
    // deleted while the server is still answering. The text is taken by value, since the signal's
    // reference does not last beyond the first suspension.
    static QCoro::Task<void> search(QPointer<AssignCustomerDialog> dialog, QString text)
    {
        std::optional<QList<Customer>> found = co_await customersearch::serverSearch(text, kOwner);
        if (!dialog)
            co_return;
        // No value means the search gave no result list, and the earlier customers stay; an empty
        // list is an answer of its own and replaces them.
        if (found)
            dialog->m_found = std::move(*found);
        dialog->m_searching = false;
        dialog->redraw();
    }

    // Shows one of three states from m_searching and m_found: the busy bar, the hint, or the list.
    // An empty answer therefore ends at the hint as well. The list is refilled from scratch, so it
    // keeps no selection from before.
    void redraw()
    {
        m_busy->setVisible(m_searching);
        m_hint->setVisible(!m_searching && m_found.isEmpty());
        m_list->setVisible(!m_searching && !m_found.isEmpty());
        m_list->clear();
        for (const Customer &customer : m_found)
            m_list->addItem(customer.name + QStringLiteral("\n") + customer.phone);
    }

    QLineEdit *m_search = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_hint = nullptr;
    QListWidget *m_list = nullptr;
    QList<Customer> m_found;
    bool m_searching = false;
    std::optional<Customer> m_chosen;
};

} // namespace

// The state is a child of the screen and goes with it. The order below matters: rebuild() uses the
// scaffold, the bar buttons and the scroll area without null checks, so all of them must exist
// before the first call.
SaleDetailScreen::SaleDetailScreen(core::AppScope &scope, qint64 saleId, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new SaleDetailState(scope.get<SalesProvider>(), saleId, this))
{
    setObjectName(QStringLiteral("SaleDetailScreen"));
    m_scaffold = PageScaffold::fill(this, TranslationExtension::tr(QStringLiteral("sale_details")));
    m_assign = listpage::addBarButton(m_scaffold, QStringLiteral("person_add"), QStringLiteral("ระบุลูกค้า"),
        QStringLiteral("saleAssignCustomer"), this, [this] { _showAssignCustomerDialog(); });
    m_print = listpage::addBarButton(m_scaffold, QStringLiteral("print"),
        TranslationExtension::tr(QStringLiteral("print_receipt")), QStringLiteral("salePrintReceipt"), this,
        [this] { core::runDetached(_printReceipt(), kOwner); });
    m_pdf = listpage::addBarButton(m_scaffold, QStringLiteral("picture_as_pdf"), QStringLiteral("พิมพ์ PDF"),
        QStringLiteral("salePrintPdf"), this, [this] { core::runDetached(_savePdf(false), kOwner); });
    m_dotMatrix
        = listpage::addBarButton(m_scaffold, QStringLiteral("local_printshop"), QStringLiteral("พิมพ์ Dot Matrix"),
            QStringLiteral("salePrintDotMatrix"), this, [this] { core::runDetached(_savePdf(true), kOwner); });
    m_refund
        = listpage::addBarButton(m_scaffold, QStringLiteral("undo"), TranslationExtension::tr(QStringLiteral("refund")),
            QStringLiteral("saleRefund"), this, [this] { _handleRefund(); });
    m_refund->setText(TranslationExtension::tr(QStringLiteral("refund")));
    m_refund->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AppTheme::setVariant(m_refund, QStringLiteral("warning"));

    m_scroll = new QScrollArea(m_scaffold->body());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scaffold->bodyLayout()->addWidget(m_scroll, 1);

    // Connected before the load starts, so that changes the load reports reach the page. The
    // direct rebuild() gives the page a first body without waiting for a signal.
    connect(m_state, &core::ChangeNotifier::changed, this, &SaleDetailScreen::rebuild);
    rebuild();
    core::runDetached(m_state->_loadSaleDetails(), kOwner);
}

SaleDetailScreen::~SaleDetailScreen() = default;

void SaleDetailScreen::rebuild()
{
    const std::optional<Sale> &sale = m_state->sale();
    // False while there is no sale. The visibility tests below dereference `sale` only behind
    // `actions &&`, so that operand has to stay first.
    const bool actions = sale && saleshistory::hasActionStatus(*sale);
    m_scaffold->setTitle(sale && sale->billNumber && !sale->billNumber->isEmpty()
            ? *sale->billNumber
            : TranslationExtension::tr(QStringLiteral("sale_details")));
    m_assign->setVisible(actions && !saleshistory::hasCustomer(*sale));
    m_print->setVisible(actions);
    m_print->setEnabled(!m_state->isPrinting());
    m_pdf->setVisible(actions);
    m_dotMatrix->setVisible(actions);
    m_refund->setVisible(actions && saleshistory::canRefund(*sale));
    // setWidget() would delete the previous body on the spot. Taking it out first and deleting it
    // later lets a button inside it, such as retry, finish its click signal when that click leads
    // to a rebuild.
    QWidget *old = m_scroll->takeWidget();
    if (old)
        old->deleteLater();
    m_content = _buildBody();
    m_scroll->setWidget(m_content);
}

// Returns a body without a parent; the scroll area takes ownership in rebuild(). The state is
// tested in a fixed order: loading wins over an error, and an error wins over a sale that is still
// held. With none of the three the body stays empty.
QWidget *SaleDetailScreen::_buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("saleDetailBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(AppTheme::kGapXLarge);
    if (m_state->isLoading()) {
        auto *busy = new QProgressBar(body);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        layout->addWidget(busy, 0, Qt::AlignCenter);
        return body;
    }
    if (const std::optional<QString> &error = m_state->error()) {
        auto *text = new QLabel(*error, body);
        // Error texts can contain characters such as `<`, which automatic format detection could
        // take for markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setVariant(text, QStringLiteral("error"));
        layout->addStretch(1);
        layout->addWidget(text);
        auto *retry = new QPushButton(TranslationExtension::tr(QStringLiteral("retry")), body);
        retry->setObjectName(QStringLiteral("saleRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { core::runDetached(m_state->_loadSaleDetails(), kOwner); });
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch(1);
        return body;
    }
    const std::optional<Sale> &sale = m_state->sale();
    if (!sale)
        return body;
    layout->addWidget(saledetail::header(*sale, body));
    if (saleshistory::hasCustomer(*sale))
        layout->addWidget(saledetail::customer(*sale, body));
    layout->addWidget(saledetail::items(*sale, m_state->weighedProducts(), body));
    layout->addWidget(saledetail::payments(*sale, body));
    // Read anew at each rebuild, and used by the summary to name the tax row.
    const double vatRate = m_scope.get<SettingsProvider>().vatRate();
    layout->addWidget(saledetail::summary(*sale, vatRate, body));
    layout->addStretch(1);
    return body;
}

// Walks the QLabel children of the current body at any depth. Button captions are not labels and
// do not appear, nor do labels with empty text.
QStringList SaleDetailScreen::shownTexts() const
{
    QStringList texts;
    if (m_content)
        for (const QLabel *label : m_content->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
    return texts;
}

QCoro::Task<void> SaleDetailScreen::_printReceipt()
{
    // Refuses a second print while one is running; the disabled button in rebuild() shows the same
    // rule to the user.
    if (!m_state->sale() || m_state->isPrinting())
        co_return;
    // The screen may be popped during the print. After the co_await, `this` may be used only once
    // this pointer has been found non-null.
    const QPointer<SaleDetailScreen> alive(this);
    core::showSnack(this, TranslationExtension::tr(QStringLiteral("printing_historical_receipt")), Kind::Info, 10000);
    // Guarded pointers, because these providers are handed to a task that may still be running
    // when they are gone.
    const QPointer<PrintSettingsProvider> printSettings = &m_scope.get<PrintSettingsProvider>();
    const QPointer<PrinterProvider> printers = &m_scope.get<PrinterProvider>();
    const QPointer<SettingsProvider> settings = &m_scope.get<SettingsProvider>();
    const SaleReprint::Notice notice = co_await m_state->_printReceipt(printSettings, printers, settings);
    if (!alive)
        co_return;
    core::dismissSnack(this);
    if (notice.kind != SaleReprint::Notice::Kind::none)
        core::showSnack(this, notice.text, saleDetailKindOf(notice.kind));
}

QCoro::Task<void> SaleDetailScreen::_savePdf(bool dotMatrix)
{
    if (!m_state->sale())
        co_return;
    const QPointer<SaleDetailScreen> alive(this);
    // A copy held by the coroutine: the state may reload or replace its sale during the wait, and
    // the file name further down must belong to the same sale as the PDF.
    const Sale sale = *m_state->sale();
    core::showSnack(this, dotMatrix ? QStringLiteral("กำลังสร้าง Dot Matrix PDF...") : QStringLiteral("กำลังสร้าง PDF..."),
        Kind::Info, 5000);
    const QString failurePrefix = dotMatrix ? QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง Dot Matrix PDF: ")
                                            : QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ");
    const QString madeText
        = dotMatrix ? QStringLiteral("✅ สร้าง Dot Matrix PDF สำเร็จ") : QStringLiteral("✅ สร้าง PDF สำเร็จ");
    // Both makers must keep the same signature, since one function pointer stands for either of
    // them in the call below.
    const auto makePdf = dotMatrix ? &SaleReprint::dotMatrixPdf : &SaleReprint::receiptPdf;
    try {
        const QByteArray pdf = co_await makePdf(sale, &m_scope.get<SettingsProvider>(), CustomIcons::assetRoot());
        if (!alive)
            co_return;
        core::dismissSnack(this);
        PdfSaveDialog::save(this, pdf,
            dotMatrix ? SaleReprint::dotMatrixPdfName(sale) : SaleReprint::receiptPdfName(sale),
            [alive, failurePrefix, madeText](std::optional<QString> path, QString error) {
                if (!alive)
                    return;
                if (path)
                    core::showSnack(alive, madeText, Kind::Success, 2000);
                else if (!error.isEmpty())
                    core::showSnack(alive, failurePrefix + error, Kind::Error, 3000);
            });
    } catch (...) {
        // Described and logged before the check on the page, so a failure is recorded even if the
        // user has already left. The texts used here are locals of the coroutine and do not depend
        // on the screen.
        const QString text = describeCurrentFailure();
        kLog.failure(
            (dotMatrix ? QStringLiteral("Error printing Dot Matrix PDF: ") : QStringLiteral("Error printing PDF: "))
            + text);
        if (!alive)
            co_return;
        core::dismissSnack(this);
        core::showSnack(this, failurePrefix + text, Kind::Error, 3000);
    }
}

void SaleDetailScreen::_handleRefund()
{
    if (!m_state->sale())
        return;
    // The refund screen is created only once a navigator is found, because the navigator is what
    // receives it. It takes the sale by value and works on its own copy.
    if (auto *navigator = core::Navigator::of(this))
        navigator->push(new RefundScreen(m_scope, *m_state->sale()));
}

void SaleDetailScreen::_showAssignCustomerDialog()
{
    if (!m_state->sale())
        return;
    auto *dialog = new AssignCustomerDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself after closing, but still exists while its accepted signal is
    // handled. The customer is passed by value, so the coroutine does not refer to the dialog's
    // member later.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog->chosen())
            core::runDetached(_assignCustomerToSale(*dialog->chosen()), kOwner);
    });
    dialog->open();
}

QCoro::Task<void> SaleDetailScreen::_assignCustomerToSale(Customer customer)
{
    const QPointer<SaleDetailScreen> alive(this);
    const Outcome outcome = co_await m_state->_assignCustomerToSale(std::move(customer));
    // An empty message means there is nothing to tell the user, whether the assignment succeeded
    // or not.
    if (!alive || outcome.message.isEmpty())
        co_return;
    if (outcome.ok)
        core::showSnack(this, outcome.message, Kind::Success, 3000);
    else
        core::showSnack(this, outcome.message, Kind::Error);
}
