/*
 * Shows the trace of one serial number as a stack of four faces: loading, failed, nothing found
 * and the trace itself. The state object loads the track and signals changed; refresh then picks
 * the face, and buildTrace rebuilds the cards when there is a track. The constructor builds the
 * faces and connects the signal before it starts the first load, and the retry button starts the
 * same load again.
 */
#include "screens/stock/serial_number_detail_screen.h"

#include "core/coro.h"
#include "screens/stock/serial_look.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These are page indexes in m_faces, so their order must match the order in which the constructor
// adds the pages.
enum Face { kLoading, kFailed, kNothing, kTrace };

// A labelled value: a grey icon, the label in small grey type over the value, which can be copied.
QWidget *infoRow(const QString &icon, const QString &label, const QString &value, std::optional<QRgb> color,
    int iconSize, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(detailkit::iconLabel(icon, iconSize, AppTheme::kTextHint, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(detailkit::line(label, QStringLiteral("hint"), row));
    // Without a colour of its own the value takes the normal text colour; the status row is the
    // one that passes a colour.
    QLabel *shown = detailkit::strong(value, color.value_or(AppTheme::kText), row);
    shown->setObjectName(QStringLiteral("serialInfoValue"));
    // The accessible name is set to the label, so assistive tools announce the field's name for
    // this value.
    shown->setAccessibleName(label);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(shown);
    line->addLayout(texts, 1);
    return row;
}

// The title sits in the page column above its card, not inside it. The object name lets the row be
// found from outside, and the top margin parts it from the card before.
QWidget *sectionTitle(const QString &icon, const QString &title, QRgb color, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, AppTheme::kGap, 0, 0);
    line->addWidget(detailkit::iconLabel(icon, 24, color, row));
    line->addWidget(detailkit::strong(title, AppTheme::kTextMedium, row), 1);
    return row;
}

// Adds an empty card to the end of the column and returns the layout for its rows, so the order of
// calls in buildTrace is the order on the page. An empty tone leaves the card without a panel
// variant.
QVBoxLayout *traceCard(QVBoxLayout *column, QWidget *parent, const QString &name, const QString &tone = QString())
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    QVBoxLayout *rows = cardkit::column(card, AppTheme::kGap);
    if (!tone.isEmpty())
        AppTheme::setVariant(card, QStringLiteral("panel"), tone);
    column->addWidget(card);
    return rows;
}

} // namespace

// The scope parameter is unnamed because nothing here uses it; the page works from the serial
// number, which is moved into m_state.
SerialNumberDetailScreen::SerialNumberDetailScreen(core::AppScope &, QString serialNumber, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(serialNumber))
{
    setObjectName(QStringLiteral("SerialNumberDetailScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("ติดตาม Serial Number"));
    m_faces = new QStackedWidget(m_scaffold->body());
    // The pages go in as spinner, failure, nothing found and trace, matching Face from 0 to 3.
    // Adding a page between them without changing the enum would make refresh show the wrong one.
    listpage::addSpinnerPage(m_faces);
    QPushButton *retry = nullptr;
    m_errorText = stockpage::addFailureFace(m_faces, QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("serialDetailError"),
        QStringLiteral("ลองอีกครั้ง"), &retry);
    // addFailureFace hands back its button through the last argument, so the connection can only
    // be made after that call.
    connect(retry, &QPushButton::clicked, this,
        [this] { core::runDetached(m_state.loadTrack(), QStringLiteral("SerialNumberDetailScreen")); });
    QLabel *nothing = detailkit::line(QStringLiteral("ไม่พบข้อมูล"), QStringLiteral("empty"), m_faces);
    nothing->setAlignment(Qt::AlignCenter);
    m_faces->addWidget(nothing);
    auto *scroll = new QScrollArea(m_faces);
    // Lets the trace widget follow the width of the scroll area, so the cards fill the page and
    // are not held at their own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("serialTrace"));
    m_column = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    m_faces->addWidget(scroll);
    m_scaffold->bodyLayout()->addWidget(m_faces, 1);

    // Connected before the load starts, so a change signalled early in the load is not missed. The
    // direct call to refresh sets the face for the state as it stands now, without waiting for a
    // signal.
    connect(&m_state, &SerialNumberDetailState::changed, this, &SerialNumberDetailScreen::refresh);
    refresh();
    core::runDetached(m_state.loadTrack(), QStringLiteral("SerialNumberDetailScreen"));
}

SerialNumberDetailScreen::~SerialNumberDetailScreen() = default;

// The order of the tests decides which face wins. Loading comes first, so a retry shows the
// spinner even if an earlier error or track is still held; an error comes before the track, so a
// failure is not hidden behind old data. With none of the three, the page says that nothing was
// found.
void SerialNumberDetailScreen::refresh()
{
    if (m_state.isLoading()) {
        m_faces->setCurrentIndex(kLoading);
    } else if (m_state.error()) {
        m_errorText->setText(*m_state.error());
        m_faces->setCurrentIndex(kFailed);
    } else if (!m_state.track()) {
        m_faces->setCurrentIndex(kNothing);
    } else {
        // The cards are built before the face is switched, so the trace does not appear with its
        // former content.
        buildTrace(*m_state.track());
        m_faces->setCurrentIndex(kTrace);
    }
}

void SerialNumberDetailScreen::buildTrace(const SerialNumberTrack &track)
{
    // refresh can bring a track more than once, for instance after a retry. Without emptying the
    // column first, the new cards would be added below the old ones.
    listpage::clearLayout(m_column);
    // Looked up once and used for both the badge and the status row, so the icon, colour and text
    // in the summary agree.
    const seriallook::StatusLook look = seriallook::statusLook(track.status());

    QVBoxLayout *summary = traceCard(m_column, m_content, QStringLiteral("serialSummary"));
    auto *head = new QHBoxLayout;
    QLabel *badge = stockpage::circledIcon(look.icon, look.color, 56, m_content);
    badge->setObjectName(QStringLiteral("serialDetailBadge"));
    head->addWidget(badge);
    auto *titles = new QVBoxLayout;
    titles->addWidget(detailkit::line(QStringLiteral("Serial Number"), QStringLiteral("hint"), m_content));
    QLabel *number = detailkit::line(track.serialNumber, QStringLiteral("headline"), m_content);
    number->setObjectName(QStringLiteral("serialDetailNumber"));
    // Allows the number to be selected with the mouse and copied, as the values of infoRow can be.
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(number);
    head->addLayout(titles, 1);
    summary->addLayout(head);
    auto *rule = new QFrame(m_content);
    rule->setFrameShape(QFrame::HLine);
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    summary->addWidget(rule);
    summary->addWidget(
        infoRow(QStringLiteral("inventory_2"), QStringLiteral("สินค้า"), track.productName, std::nullopt, 20, m_content));
    // The barcode is optional: without one the row is left out, not shown empty, and the
    // dereference below is reached only when it is set.
    if (track.productBarcode)
        summary->addWidget(infoRow(
            QStringLiteral("qr_code"), QStringLiteral("บาร์โค้ด"), *track.productBarcode, std::nullopt, 20, m_content));
    summary->addWidget(infoRow(QStringLiteral("flag"), QStringLiteral("สถานะ"), look.text, look.color, 20, m_content));

    // The inbound and outbound sections are independent of each other. A serial that was sold with
    // no known purchase shows only the sale, and one still in stock shows only the purchase.
    if (track.inbound) {
        m_column->addWidget(sectionTitle(QStringLiteral("local_shipping"), QStringLiteral("การรับสินค้าเข้า (Inbound)"),
            AppTheme::kSuccess, QStringLiteral("serialInboundTitle"), m_content));
        QVBoxLayout *rows = traceCard(m_column, m_content, QStringLiteral("serialInbound"));
        rows->addWidget(infoRow(QStringLiteral("receipt"), QStringLiteral("เลขที่ใบสั่งซื้อ"), track.inbound->orderNumber,
            std::nullopt, 20, m_content));
        rows->addWidget(infoRow(QStringLiteral("calendar_today"), QStringLiteral("วันที่สั่งซื้อ"),
            seriallook::dayAndTime(track.inbound->orderDate), std::nullopt, 20, m_content));
        // An order can come without a supplier; the number and date rows are then shown on their
        // own.
        if (track.inbound->supplier)
            rows->addWidget(infoRow(QStringLiteral("business"), QStringLiteral("ซัพพลายเออร์"),
                track.inbound->supplier->name, std::nullopt, 20, m_content));
    }
    if (track.outbound) {
        m_column->addWidget(sectionTitle(QStringLiteral("shopping_cart"), QStringLiteral("การขายสินค้าออก (Outbound)"),
            AppTheme::kWarning, QStringLiteral("serialOutboundTitle"), m_content));
        QVBoxLayout *rows = traceCard(m_column, m_content, QStringLiteral("serialOutbound"));
        rows->addWidget(infoRow(QStringLiteral("receipt"), QStringLiteral("เลขที่บิล"), track.outbound->billNumber,
            std::nullopt, 20, m_content));
        rows->addWidget(infoRow(QStringLiteral("calendar_today"), QStringLiteral("วันที่ขาย"),
            seriallook::dayAndTime(track.outbound->salesDate), std::nullopt, 20, m_content));
        // The phone test is nested here because it reads through the customer: a sale without a
        // customer skips both rows, and a customer without a phone gives the name alone.
        if (track.outbound->customer) {
            rows->addWidget(infoRow(QStringLiteral("person"), QStringLiteral("ลูกค้า"), track.outbound->customer->name,
                std::nullopt, 20, m_content));
            if (track.outbound->customer->phone)
                rows->addWidget(infoRow(QStringLiteral("phone"), QStringLiteral("เบอร์โทร"),
                    *track.outbound->customer->phone, std::nullopt, 20, m_content));
        }
    }
    // Stands in for the two sections when neither is present, so the page explains the gap between
    // summary and history. One movement is enough to leave the notice out.
    if (!track.inbound && !track.outbound) {
        QVBoxLayout *notice
            = traceCard(m_column, m_content, QStringLiteral("serialNoMoves"), QStringLiteral("neutral"));
        auto *row = new QHBoxLayout;
        row->addWidget(detailkit::iconLabel(QStringLiteral("info"), 24, AppTheme::kTextSecondary, m_content));
        row->addWidget(
            detailkit::plain(QStringLiteral("ยังไม่มีข้อมูลการรับเข้าหรือขายออก"), QStringLiteral("muted"), m_content), 1);
        notice->addLayout(row);
    }
    // Added whatever the movements are, so a serial with neither purchase nor sale still shows
    // when it was created and updated.
    QVBoxLayout *history = traceCard(m_column, m_content, QStringLiteral("serialHistory"), QStringLiteral("neutral"));
    history->addWidget(detailkit::line(QStringLiteral("ประวัติการบันทึก"), QStringLiteral("strong"), m_content));
    history->addWidget(infoRow(QStringLiteral("add_circle"), QStringLiteral("สร้างเมื่อ"),
        seriallook::dayAndTime(track.createdAt), std::nullopt, 18, m_content));
    history->addWidget(infoRow(QStringLiteral("update"), QStringLiteral("อัปเดตล่าสุด"),
        seriallook::dayAndTime(track.updatedAt), std::nullopt, 18, m_content));
    // Takes up the spare height below the last card, so that a short trace stays at the top and
    // its cards are not stretched.
    m_column->addStretch(1);
}
