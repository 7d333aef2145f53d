/*
 * Lists entries as tappable rows and stores the index of the tapped one. The constructor builds
 * the frame once; showEntries() then fills the row area, first with the full list and again on
 * each change of the search text. A tap sets m_answer and accepts the dialog, so answer() stays
 * empty until then.
 */
#include "screens/requisitions/choice_dialog.h"

#include "core/ui/dialog_frame.h"
#include "screens/projects/project_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChoiceDialog::ChoiceDialog(const Options &options, QList<Entry> entries, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_entries(std::move(entries))
    , m_emptyText(options.emptyText)
{
    setObjectName(options.objectName);
    setModal(true);
    setMinimumWidth(520);
    core::DialogFrame frame(this, options.title);
    QVBoxLayout *column = frame.column();
    if (options.search) {
        // Without a search m_search stays null, which showEntries() takes as an empty filter.
        m_search = projectlook::addPickerSearch(column, options.objectName + QStringLiteral("Search"), QString(), this);
        connect(m_search, &QLineEdit::textChanged, this, &ChoiceDialog::showEntries);
    }
    m_rows = projectlook::addPickerRows(column, 400, this);
    frame.addCancel(QStringLiteral("ยกเลิก"), options.objectName + QStringLiteral("Cancel"));
    showEntries();
}

void ChoiceDialog::showEntries()
{
    listpage::clearLayout(m_rows.layout);
    const QString text = m_search ? m_search->text().toLower() : QString();
    int shown = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        // Matches any part of the name, ignoring case; subtitle and badge are not searched.
        if (!text.isEmpty() && !entry.name.toLower().contains(text))
            continue;
        ++shown;
        // The row captures the position in m_entries, not among the shown rows. If a search leaves
        // only the third entry, tapping it answers 2.
        auto *row = new TapRow(
            [this, i] {
                // Stored before accept(), so the answer is already there when the dialog finishes.
                m_answer = i;
                accept();
            },
            m_rows.list);
        row->setObjectName(QStringLiteral("choiceRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        if (entry.icon.isEmpty())
            line->addWidget(projectlook::avatar(entry.name, QStringLiteral("primary"), row));
        else
            line->addWidget(detailkit::iconLabel(entry.icon, 28, AppTheme::kPrimary, row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(detailkit::line(entry.name, QStringLiteral("strong"), row));
        if (!entry.subtitle.isEmpty())
            texts->addWidget(detailkit::line(entry.subtitle, QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        if (!entry.badge.isEmpty()) {
            QLabel *badge = detailkit::strong(entry.badge, AppTheme::kSuccessText, row);
            badge->setObjectName(QStringLiteral("choiceBadge"));
            line->addWidget(badge);
        }
        m_rows.layout->addWidget(row);
    }
    // Covers an empty list as well as a search without a match.
    if (shown == 0)
        m_rows.showNone(m_emptyText, QStringLiteral("choiceNone"));
    m_rows.layout->addStretch(1);
}
