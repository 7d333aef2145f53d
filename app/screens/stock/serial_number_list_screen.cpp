/*
 * Shows serial numbers grouped by product, with a search entry, a totals line and a list that
 * grows as the user nears its end. m_state holds the groups and signals changed; refresh then adds
 * the missing cards and picks one of four faces. Scrolling or a change in the scroll range leads
 * through onScrolled to _loadMore. Tapping a product header opens its serials in place, and
 * tapping a serial pushes its detail page.
 */
#include "screens/stock/serial_number_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/stock/serial_look.h"
#include "screens/stock/serial_number_detail_screen.h"
#include "screens/stock/stock_look.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Passed with each detached task as the name of its owner.
const QString kOwner = QStringLiteral("SerialNumberListScreen");
// Page indexes in m_faces; the constructor must add the pages in this same order.
enum Face { kLoading, kFailed, kEmpty, kList };
// Further pages are asked for this close to the list's end.
constexpr int kNearEnd = 200;

// Builds one tappable row for a serial. The status text is shown only as the badge's tooltip,
// while the purchase and sale lines stand under the number.
QWidget *serialTile(const SerialNumber &serial, std::function<void()> open, QWidget *parent)
{
    auto *tile = new TapRow(std::move(open), parent);
    tile->setObjectName(QStringLiteral("serialTile"));
    tile->setProperty("serialNumber", serial.serialNumber);
    auto *row = new QHBoxLayout(tile);
    const seriallook::StatusLook look = seriallook::statusLook(serial.status());
    QLabel *badge = stockpage::circledIcon(look.icon, look.color, 40, tile);
    badge->setObjectName(QStringLiteral("serialStatusBadge"));
    badge->setToolTip(look.text);
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *number = detailkit::strong(serial.serialNumber, std::nullopt, tile);
    number->setObjectName(QStringLiteral("serialTileNumber"));
    texts->addWidget(number);
    // Either line is empty when its number or date is absent, and is then skipped, so a tile has
    // from none to two lines below its number.
    for (const QString &line : { seriallook::inboundLine(serial), seriallook::outboundLine(serial) }) {
        if (line.isEmpty())
            continue;
        QLabel *shown = detailkit::plain(line, QStringLiteral("muted"), tile);
        shown->setObjectName(QStringLiteral("serialTileLine"));
        texts->addWidget(shown);
    }
    row->addLayout(texts, 1);
    row->addWidget(detailkit::iconLabel(QStringLiteral("chevron_right"), 24, AppTheme::kTextHint, tile));
    return tile;
}

} // namespace

SerialNumberListScreen::SerialNumberListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("SerialNumberListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("Serial Number Tracking"));
    listpage::addMenus(m_scaffold, this);
    QVBoxLayout *body = m_scaffold->bodyLayout();

    m_search = stocklook::searchEntry(
        QString(), QStringLiteral("ค้นหา Serial Number..."), QStringLiteral("serialSearchField"), m_scaffold->body());
    QAction *clear = m_search->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("clear"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("serialSearchClear"));
    clear->setVisible(false);
    // textChanged also fires when the program sets the text, so the clear icon hides after a clear
    // as well as when the user deletes the last letter.
    connect(
        m_search, &QLineEdit::textChanged, clear, [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    // textEdited fires only for the user's own edits. The clear action below therefore does not
    // pass through setSearchText, and has to reset the search itself by running clearSearch.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.setSearchText(text); });
    connect(clear, &QAction::triggered, this, [this] {
        m_search->clear();
        run(m_state.clearSearch());
    });
    body->addWidget(m_search);

    auto *totalsRow = new QHBoxLayout;
    totalsRow->addWidget(
        detailkit::iconLabel(QStringLiteral("qr_code"), 20, AppTheme::kTextMedium, m_scaffold->body()));
    m_totals = detailkit::line(QString(), QStringLiteral("muted"), m_scaffold->body());
    m_totals->setObjectName(QStringLiteral("serialTotals"));
    totalsRow->addWidget(m_totals, 1);
    body->addLayout(totalsRow);

    m_faces = new QStackedWidget(m_scaffold->body());
    listpage::addSpinnerPage(m_faces);
    QPushButton *retry = nullptr;
    m_errorText = stockpage::addFailureFace(
        m_faces, QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("serialListError"), QStringLiteral("ลองอีกครั้ง"), &retry);
    // The retry passes true, unlike the first load at the end of the constructor, which uses the
    // default argument.
    connect(retry, &QPushButton::clicked, this, [this] { run(m_state.loadSerials(true)); });
    auto *empty = new QWidget(m_faces);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        detailkit::iconLabel(QStringLiteral("qr_code"), 64, AppTheme::kTextHint, empty), 0, Qt::AlignHCenter);
    QLabel *emptyTitle = detailkit::line(QStringLiteral("ไม่พบ Serial Number"), QStringLiteral("subtitle"), empty);
    emptyTitle->setObjectName(QStringLiteral("serialListEmpty"));
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    m_emptyHint = detailkit::line(QStringLiteral("ลองค้นหาด้วยคำค้นอื่น"), QStringLiteral("hint"), empty);
    m_emptyHint->setObjectName(QStringLiteral("serialListEmptyHint"));
    emptyColumn->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_faces->addWidget(empty);
    listpage::RowsArea rows = listpage::makeRowsArea(m_faces);
    m_scroll = rows.scroll;
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_cards = rows.layout;
    rows.rows->setObjectName(QStringLiteral("serialRows"));
    // The spinner and then a stretch are the fixed tail of the card column. Product cards are
    // inserted before the spinner, so it stays under the last card and the stretch keeps a short
    // list at the top.
    m_moreSpinner = new BusyIndicator(QColor(AppTheme::kPrimary), 28, rows.rows);
    m_moreSpinner->setObjectName(QStringLiteral("serialMoreSpinner"));
    m_cards->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_cards->addStretch(1);
    m_faces->addWidget(m_scroll);
    body->addWidget(m_faces, 1);
    // Both signals are needed: the range also changes without scrolling, when cards are added,
    // opened or closed or the window is resized, and the end of the list may then be near although
    // the value has not moved.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SerialNumberListScreen::onScrolled);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SerialNumberListScreen::onScrolled);

    // Connected before the first load starts, so its changes reach refresh; the direct call sets
    // the page up for the state before that load.
    connect(&m_state, &SerialNumberListState::changed, this, &SerialNumberListScreen::refresh);
    refresh();
    run(m_state.loadSerials());
}

SerialNumberListScreen::~SerialNumberListScreen() = default;

void SerialNumberListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Brings the page in line with the state without rebuilding what is there. m_shownGroups counts
// the cards already made, and only groups beyond it get new ones, so cards the user has opened
// stay open when a further page arrives. With 20 cards shown and 40 groups held, cards are made
// for indexes 20 to 39.
void SerialNumberListScreen::refresh()
{
    m_totals->setText(m_state.totalsLine());
    const QList<SerialNumberProduct> &groups = m_state.groups();
    if (groups.size() < m_shownGroups) {
        // A first page replaced the groups: the cards are built anew, closed.
        for (QFrame *card : listpage::framesIn(m_cards)) {
            // deleteLater removes the card only once control is back in the event loop. Taking it
            // out of the layout and hiding it first keeps old cards from showing among the new
            // ones until then.
            m_cards->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
        m_shownGroups = 0;
    }
    // The spinner's position is looked up for each card, because every insertion moves it down by
    // one. Inserting there keeps the cards in the order of the groups.
    for (; m_shownGroups < groups.size(); ++m_shownGroups)
        m_cards->insertWidget(m_cards->indexOf(m_moreSpinner), makeProductCard(groups.at(m_shownGroups)));
    m_moreSpinner->setVisible(m_state.isLoadingMore());
    // The full-page spinner is only for loading with nothing to show; while groups are held, a
    // reload leaves the list in view. An error is tested next and replaces the list even when
    // groups exist.
    if (m_state.isLoading() && groups.isEmpty())
        m_faces->setCurrentIndex(kLoading);
    else if (m_state.error()) {
        m_errorText->setText(*m_state.error());
        m_faces->setCurrentIndex(kFailed);
    } else if (groups.isEmpty()) {
        // The hint advises trying other search words, so it is shown only when the entry has text.
        m_emptyHint->setVisible(!m_search->text().isEmpty());
        m_faces->setCurrentIndex(kEmpty);
    } else {
        m_faces->setCurrentIndex(kList);
    }
}

void SerialNumberListScreen::onScrolled()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Does nothing while another face is in front, or while the whole list fits and there is
    // nothing to scroll.
    if (m_faces->currentIndex() != kList || bar->maximum() == 0)
        return;
    // With a maximum of 1000, the next page is asked for from value 800 on. In a list that scrolls
    // by 200 or less this holds even at the top. The signals come many times during one scroll, so
    // the isLoadingMore test keeps them from asking again while a page is on its way.
    if (bar->value() >= bar->maximum() - kNearEnd && !m_state.isLoadingMore() && m_state.hasMore())
        run(_loadMore());
}

QCoro::Task<void> SerialNumberListScreen::_loadMore()
{
    // The screen can be closed while the load is awaited. The guard is taken before the wait and
    // tested after it, so the snack bar is not shown on a destroyed widget.
    const QPointer<SerialNumberListScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.loadMore();
    if (alive && failure)
        core::showSnack(this, *failure, core::SnackKind::Error);
}

// Makes a product's card in its closed form: a header to tap and, below it, the hidden list of
// serials. The tiles are all built now, so opening the card only changes visibility and loads
// nothing.
QFrame *SerialNumberListScreen::makeProductCard(const SerialNumberProduct &group)
{
    auto *card = new QFrame(m_scroll->widget());
    card->setObjectName(QStringLiteral("serialProductCard"));
    card->setProperty("productId", group.productId);
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGapSmall);
    auto *serials = new QWidget(card);
    serials->setObjectName(QStringLiteral("serialProductSerials"));
    serials->setVisible(false);
    QLabel *arrow = detailkit::iconLabel(QStringLiteral("expand_more"), 24, AppTheme::kTextMedium, card);
    // The lambda keeps plain pointers to the list and the arrow. Both live inside the same card as
    // the header, so they go when the card goes.
    auto *header = new TapRow(
        [serials, arrow] {
            serials->setVisible(!serials->isVisible());
            // Read after the toggle, so the arrow shows the new state: expand_less once the list
            // is open, expand_more once it is closed.
            arrow->setPixmap(CustomIcons::materialIcon(
                serials->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
                QColor(AppTheme::kTextMedium)));
        },
        card);
    header->setObjectName(QStringLiteral("serialProductHeader"));
    auto *headRow = new QHBoxLayout(header);
    headRow->addWidget(stockpage::circledIcon(QStringLiteral("inventory_2"), AppTheme::kPrimary, 44, header));
    auto *titles = new QVBoxLayout;
    QLabel *name = detailkit::strong(group.productName, std::nullopt, header);
    name->setObjectName(QStringLiteral("serialProductName"));
    titles->addWidget(name);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(detailkit::iconLabel(QStringLiteral("qr_code"), 16, AppTheme::kTextHint, header));
    // The count is the group's own totalSerials, not the number of tiles built below.
    QLabel *count = detailkit::line(
        QString::number(group.totalSerials) + QStringLiteral(" Serial Numbers"), QStringLiteral("hint"), header);
    count->setObjectName(QStringLiteral("serialProductCount"));
    countRow->addWidget(count, 1);
    titles->addLayout(countRow);
    headRow->addLayout(titles, 1);
    headRow->addWidget(arrow);
    column->addWidget(header);
    auto *tiles = new QVBoxLayout(serials);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (const SerialNumber &serial : group.serials) {
        auto *rule = new QFrame(serials);
        rule->setFrameShape(QFrame::HLine);
        AppTheme::setVariant(rule, QStringLiteral("divider"));
        tiles->addWidget(rule);
        // The tap handler outlives this loop and the group reference, so it captures its own copy
        // of the number and not the serial.
        const QString number = serial.serialNumber;
        tiles->addWidget(serialTile(
            serial, [this, number] { run(_navigateToDetail(number)); }, serials));
    }
    column->addWidget(serials);
    return card;
}

// Takes the number by value, so the coroutine owns its text and does not depend on the tile that
// was tapped.
QCoro::Task<void> SerialNumberListScreen::_navigateToDetail(QString serialNumber)
{
    core::Navigator *nav = core::Navigator::of(this);
    // Without a navigator around this widget the tap has no effect, and no detail page is created.
    if (!nav)
        co_return;
    // The detail page gets the same scope and starts loading its trace in its constructor.
    // Whatever result the push gives is not used, so the list stays as it was.
    co_await nav->pushForResult(new SerialNumberDetailScreen(m_scope, std::move(serialNumber)));
}
