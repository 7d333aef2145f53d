/*
 * Shows the items requisitioned for projects, grouped by product, as cards that fold open. The
 * shared report page holds the state and calls back when there is something to draw; fill then
 * turns the state's items into groups and adds one card for each. A card has a head with the
 * product's title and total, and below it the single lines, hidden until the head is tapped. Texts
 * and totals come ready from the state, so this code decides only on layout and colour tone.
 */
#include "screens/projects/project_items_report_screen.h"

#include "screens/projects/project_look.h"
#include "screens/projects/project_report_page.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Chooses the colour tone of a line's tag. An absent status equals neither text, so it ends as
// neutral, just like a status not listed here.
QString lineStatusTone(const std::optional<QString> &status)
{
    if (status == u"approved")
        return QStringLiteral("success");
    if (status == u"returned")
        return QStringLiteral("primary");
    return QStringLiteral("neutral");
}

} // namespace

ProjectItemsReportScreen::ProjectItemsReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectItemsReportScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ProjectReportPage(scope, ProjectReportState::Kind::items,
        { QStringLiteral("projectItemsReport"), QStringLiteral("รายงานสินค้าที่เบิกของโครงการ"),
            QStringLiteral("ไม่มีรายการเบิกสินค้า") },
        this);
    layout->addWidget(m_page);
    // Registered once m_page is set, because fill reaches both the state and the rows through it.
    m_page->onChanged([this] { fill(); });
}

ProjectItemsReportScreen::~ProjectItemsReportScreen() = default;

ProjectReportState &ProjectItemsReportScreen::state()
{
    return m_page->state();
}

// Appends a card for each product group to the page's rows and removes nothing itself. With no
// items the loop does not run and no card is added.
void ProjectItemsReportScreen::fill()
{
    for (const ProjectReportState::ItemGroup &group : ProjectReportState::groupByProduct(m_page->state().items())) {
        auto *card = new QFrame(m_page);
        card->setObjectName(QStringLiteral("projectItemGroup"));
        QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
        // Made before the head, whose tap handler captures this pointer. Both are children of the
        // same card, so they go away together.
        auto *lines = new QWidget(card);
        auto *linesColumn = new QVBoxLayout(lines);
        linesColumn->setContentsMargins(AppTheme::kGapLarge, 0, 0, 0);
        // Each tap flips the lines between hidden and shown.
        auto *head = new TapRow([lines] { lines->setVisible(!lines->isVisible()); }, card);
        head->setObjectName(QStringLiteral("projectItemGroupHead"));
        head->setCursor(Qt::PointingHandCursor);
        auto *headRow = new QHBoxLayout(head);
        headRow->addWidget(detailkit::iconLabel(QStringLiteral("shopping_bag"), 28, AppTheme::kPrimary, head));
        QLabel *title = detailkit::strong(group.title, std::nullopt, head);
        title->setObjectName(QStringLiteral("projectItemGroupTitle"));
        // The stretch gives the title the spare width and pushes the total and the arrow to the
        // right edge.
        headRow->addWidget(title, 1);
        QLabel *total = detailkit::strong(group.totalText, AppTheme::kPrimary, head);
        total->setObjectName(QStringLiteral("projectItemGroupTotal"));
        headRow->addWidget(total);
        headRow->addWidget(
            detailkit::iconLabel(QStringLiteral("expand_more"), AppTheme::kIconSize, AppTheme::kTextMedium, head));
        column->addWidget(head);
        for (const RequisitionItem &item : group.lines) {
            auto *row = new QHBoxLayout;
            row->addWidget(tagkit::tag(ProjectReportState::lineStatusText(item.requisitionStatus),
                lineStatusTone(item.requisitionStatus), lines));
            auto *texts = new QVBoxLayout;
            QLabel *text = detailkit::line(ProjectReportState::lineText(item), QString(), lines);
            text->setObjectName(QStringLiteral("projectItemLine"));
            texts->addWidget(text);
            // An empty text means no second label, so that no blank row is left under the line.
            const QString base = ProjectReportState::lineBaseText(item);
            if (!base.isEmpty())
                texts->addWidget(detailkit::line(base, QStringLiteral("muted"), lines));
            row->addLayout(texts, 1);
            linesColumn->addLayout(row);
        }
        // Groups start folded. Qt keeps an explicitly hidden child hidden when its parent is
        // shown, so the card appears with its head alone. As fill makes new cards, a group opened
        // earlier is folded in its new card.
        lines->setVisible(false);
        column->addWidget(lines);
        m_page->rows()->addWidget(card);
    }
}
