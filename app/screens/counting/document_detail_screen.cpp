/*
 * Shows one goods document and prints it when it is a delivery note. The data stays in the shared
 * DocumentProvider; the screen itself keeps only the wanted id and two flags, for a failed load
 * and a running print. Loading, the provider's change signal and printing all end in refresh(),
 * which picks the spinner, the failure page or the content from that state and rebuilds the
 * content from scratch. Loading and printing are coroutines that may outlive the screen, so after
 * a wait they check that it still exists before touching it.
 */
#include "screens/counting/document_detail_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/counting/document.h"
#include "providers/counting/delivery_note_print.h"
#include "providers/counting/document_provider.h"
#include "screens/counting/counting_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Handed to the detached tasks and the logger to say where they come from.
const QString kOwner = QStringLiteral("DocumentDetailScreen");

QFrame *documentDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    return divider;
}

// Colours a line's difference by its sign. It is first turned into a whole number, so tiny
// floating-point remainders do not make equal quantities look different. Counted 10 of 10 is
// green, 12 of 10 the warning colour and 8 of 10 red.
QRgb differenceColor(const DocumentItem &item)
{
    const qint64 hundredths = numfmt::toSatang(item.countQty.value_or(0.0) - item.preferQty);
    if (hundredths == 0)
        return AppTheme::kSuccessText;
    return hundredths > 0 ? AppTheme::kWarning : AppTheme::kDanger;
}

} // namespace

DocumentDetailScreen::DocumentDetailScreen(core::AppScope &scope, qint64 documentId, QWidget *parent)
    : QWidget(parent)
    , m_holder(scope.get<DocumentProvider>())
    , m_documentId(documentId)
{
    setObjectName(QStringLiteral("DocumentDetailScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดเอกสาร"));
    m_print = m_scaffold->addAction(QStringLiteral("print"), QStringLiteral("พิมพ์ใบส่งสินค้า"));
    m_print->setObjectName(QStringLiteral("documentPrintButton"));
    // A click handler cannot wait for a coroutine, so the print is started detached and reports
    // its own outcome in snack bars.
    connect(m_print, &QToolButton::clicked, this, [this] { core::runDetached(printDeliveryNote(), kOwner); });
    m_pages = new QStackedWidget(m_scaffold->body());
    // The order in which pages are added matters, because refresh() picks them by number: 0 the
    // spinner, 1 the failure page, 2 the scrolled content.
    listpage::addSpinnerPage(m_pages);
    const countinglook::FailurePage failed = countinglook::failurePage(m_pages, QStringLiteral("documentDetail"));
    m_error = failed.text;
    m_retry = failed.retry;
    connect(m_retry, &QPushButton::clicked, this, [this] { core::runDetached(load(), kOwner); });
    m_pages->addWidget(failed.page);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    m_pages->addWidget(scroll);
    m_scaffold->bodyLayout()->addWidget(m_pages, 1);
    // The provider outlives this screen's interest in it; giving `this` as the receiver ends the
    // connection when the screen is destroyed.
    connect(&m_holder, &core::ChangeNotifier::changed, this, &DocumentDetailScreen::refresh);
    // If the provider already holds this document, it is shown at once while the load below
    // fetches it again.
    refresh();
    core::runDetached(load(), kOwner);
}

DocumentDetailScreen::~DocumentDetailScreen() = default;

// The provider is shared, so its current document may belong to another page. Comparing ids keeps
// that one from appearing here.
bool DocumentDetailScreen::isShowingDocument() const
{
    return m_holder.currentDocument() && m_holder.currentDocument()->id == m_documentId;
}

QCoro::Task<void> DocumentDetailScreen::load()
{
    // The user may leave the page during the wait. The pointer turns null when the screen is
    // destroyed, and members are touched afterwards only if it has not.
    const QPointer<DocumentDetailScreen> alive(this);
    // Clearing the flag before refreshing lets a retry swap the failure page for the spinner.
    m_failed = false;
    refresh();
    try {
        co_await m_holder.loadDocument(m_documentId);
    } catch (...) {
        // The exception goes no further than this flag; the text shown comes from the provider's
        // own error.
        if (alive)
            m_failed = true;
    }
    if (alive)
        refresh();
}

void DocumentDetailScreen::refresh()
{
    const bool deliveryNote = isShowingDocument() && m_holder.currentDocument()->documentType == Document::DeliveryNote;
    m_print->setVisible(deliveryNote);
    m_print->setEnabled(!m_printing);
    // A held document comes before the failure flag, so when a reload fails and the provider still
    // has the document, its content stays on screen.
    if (isShowingDocument()) {
        fill(*m_holder.currentDocument());
        m_pages->setCurrentIndex(2);
    } else if (m_failed) {
        // The fallback text covers a failed load for which the provider has no error text.
        m_error->setText(m_holder.error().value_or(QStringLiteral("โหลดเอกสารล้มเหลว")));
        m_pages->setCurrentIndex(1);
    } else {
        m_pages->setCurrentIndex(0);
    }
}

QCoro::Task<void> DocumentDetailScreen::printDeliveryNote()
{
    if (m_printing || !isShowingDocument() || m_holder.currentDocument()->documentType != Document::DeliveryNote)
        co_return;
    // This is a copy, because the provider may replace its current document while the PDF is being
    // made. The file name is later taken from the same copy, so it matches the content.
    const Document document = *m_holder.currentDocument();
    const QPointer<DocumentDetailScreen> alive(this);
    // Set before the first wait, so a second click returns at the check above; refresh() also
    // greys the button out.
    m_printing = true;
    refresh();
    core::showSnack(this, QStringLiteral("กำลังสร้าง PDF ใบส่งสินค้า..."), core::SnackBarHost::Kind::Info, 5000);
    QByteArray pdf;
    QString failure;
    try {
        pdf = co_await deliverynote::pdf(document, CustomIcons::assetRoot());
    } catch (...) {
        // The current exception can be read only inside the handler, so its text is kept here and
        // shown once the screen is known to exist.
        failure = userdisplay::failureText(std::current_exception());
    }
    // With the screen gone there is no flag to reset and nowhere to show a message, and the PDF is
    // dropped.
    if (!alive)
        co_return;
    core::dismissSnack(this);
    if (!failure.isEmpty()) {
        core::Logger(kOwner).failure(QStringLiteral("Error printing delivery note PDF: ") + failure);
        core::showSnack(
            this, QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ") + failure, core::SnackBarHost::Kind::Error, 3000);
        // The failure path has to clear the flag itself, or the print button would stay disabled.
        // On success it stays set until the save callback runs.
        m_printing = false;
        refresh();
        co_return;
    }
    // The callback may run after this coroutine has finished, so it carries its own guarded
    // pointer instead of a bare `this`.
    const QPointer<DocumentDetailScreen> self(this);
    PdfSaveDialog::save(
        this, pdf, deliverynote::fileName(document), [self](std::optional<QString> path, QString error) {
            if (!self)
                return;
            self->m_printing = false;
            self->refresh();
            // There are three outcomes: a path means success, an error text is shown, and neither
            // of them ends the print without a message.
            if (path)
                core::showSnack(
                    self, QStringLiteral("✅ สร้าง PDF ใบส่งสินค้าสำเร็จ"), core::SnackBarHost::Kind::Success, 2000);
            else if (!error.isEmpty())
                core::showSnack(self, QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ") + error,
                    core::SnackBarHost::Kind::Error, 3000);
        });
}

void DocumentDetailScreen::fill(const Document &document)
{
    // The content is built anew on every refresh, so the old cards have to go first or the new
    // ones would be added below them.
    listpage::clearLayout(m_column);
    auto *header = new QFrame(m_content);
    header->setObjectName(QStringLiteral("documentHeaderCard"));
    QVBoxLayout *headerColumn = cardkit::column(header, 8);
    auto *top = new QHBoxLayout();
    QLabel *number
        = detailkit::line(document.documentNumber.value_or(QStringLiteral("เอกสาร #") + QString::number(document.id)),
            QStringLiteral("headline"), header);
    number->setObjectName(QStringLiteral("documentDetailNumber"));
    top->addWidget(number, 1);
    top->addWidget(countinglook::statusChip(Document::statusLabel(document.status),
        countinglook::documentStatusTone(document.status, true), QStringLiteral("documentDetailStatus"), header));
    headerColumn->addLayout(top);
    headerColumn->addWidget(detailkit::detailRow(QStringLiteral("ประเภท:"), Document::typeLabel(document.documentType),
        QStringLiteral("category"), std::nullopt, header, 140));
    headerColumn->addWidget(detailkit::detailRow(QStringLiteral("เลขที่อ้างอิง:"),
        countinglook::documentReference(document), QStringLiteral("tag"), std::nullopt, header, 140));
    headerColumn->addWidget(detailkit::detailRow(
        QStringLiteral("สร้างโดย:"), document.createdByUsername, QStringLiteral("person"), std::nullopt, header, 140));
    headerColumn->addWidget(detailkit::detailRow(QStringLiteral("วันที่สร้าง:"),
        countinglook::dateTimeText(document.createdDatetime), QStringLiteral("schedule"), std::nullopt, header, 140));
    // These rows appear only for a document linked to a count; a missing name, user or time shows
    // as "-" so the rows keep their place.
    if (document.countingId) {
        headerColumn->addWidget(documentDivider(header));
        headerColumn->addWidget(
            detailkit::detailRow(QStringLiteral("ผูกกับการนับ:"), document.countingName.value_or(QStringLiteral("-")),
                QStringLiteral("link"), AppTheme::kPrimary, header, 140));
        headerColumn->addWidget(
            detailkit::detailRow(QStringLiteral("ผูกโดย:"), document.mergedByUsername.value_or(QStringLiteral("-")),
                QStringLiteral("person"), std::nullopt, header, 140));
        headerColumn->addWidget(detailkit::detailRow(QStringLiteral("วันที่ผูก:"),
            document.mergedAt ? countinglook::dateTimeText(*document.mergedAt) : QStringLiteral("-"),
            QStringLiteral("schedule"), std::nullopt, header, 140));
    }
    m_column->addWidget(header);

    // A document without an item list is treated like one with an empty list: the title counts 0
    // and the "no items" text follows.
    const QList<DocumentItem> items = document.items.value_or(QList<DocumentItem>());
    auto *lines = new QFrame(m_content);
    lines->setObjectName(QStringLiteral("documentLinesCard"));
    QVBoxLayout *linesColumn = cardkit::column(lines, 8);
    linesColumn->addWidget(detailkit::line(
        QStringLiteral("รายการสินค้า (") + QString::number(items.size()) + u')', QStringLiteral("title"), lines));
    if (items.isEmpty())
        linesColumn->addWidget(detailkit::plain(QStringLiteral("ไม่มีรายการสินค้า"), QStringLiteral("muted"), lines));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DocumentItem &item = items.at(i);
        // Dividers go between lines only, so three lines get two.
        if (i > 0)
            linesColumn->addWidget(documentDivider(lines));
        linesColumn->addWidget(detailkit::strong(item.productName, std::nullopt, lines));
        linesColumn->addWidget(detailkit::detailRow(QStringLiteral("จำนวนที่คาดหวัง"),
            numfmt::formatFixed(item.preferQty, 2), QStringLiteral("inventory"), std::nullopt, lines, 160));
        linesColumn->addWidget(detailkit::detailRow(QStringLiteral("จำนวนที่นับได้"),
            item.countQty ? numfmt::formatFixed(*item.countQty, 2) : QStringLiteral("-"), QStringLiteral("fact_check"),
            item.countQty ? AppTheme::kSuccessText : AppTheme::kTextHint, lines, 160));
        // A line not counted yet shows "-" in grey above and gets no difference row. A count of 0
        // is a real count: it shows 0.00 together with its difference.
        if (item.countQty)
            linesColumn->addWidget(detailkit::detailRow(QStringLiteral("ส่วนต่าง"), item.differenceDisplay(),
                QStringLiteral("difference"), differenceColor(item), lines, 160));
    }
    m_column->addWidget(lines);
    // The stretch takes the spare height, which keeps short documents at the top of the page.
    m_column->addStretch(1);
}
