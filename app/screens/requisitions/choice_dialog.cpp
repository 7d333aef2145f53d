#include "screens/requisitions/choice_dialog.h"

#include "core/ui/dialog_frame.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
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
        column->addWidget(detailkit::line(QStringLiteral("ค้นหา"), QStringLiteral("fieldLabel"), this));
        m_search = new QLineEdit(this);
        m_search->setObjectName(options.objectName + QStringLiteral("Search"));
        connect(m_search, &QLineEdit::textChanged, this, &ChoiceDialog::showEntries);
        column->addWidget(m_search);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(400);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    column->addWidget(scroll);
    frame.addCancel(QStringLiteral("ยกเลิก"), options.objectName + QStringLiteral("Cancel"));
    showEntries();
}

QList<QWidget *> ChoiceDialog::rows() const
{
    QList<QWidget *> shown;
    for (QWidget *row : m_list->findChildren<QWidget *>(QStringLiteral("choiceRow"), Qt::FindDirectChildrenOnly))
        if (!row->isHidden())
            shown.append(row);
    return shown;
}

void ChoiceDialog::showEntries()
{
    listpage::clearLayout(m_listLayout);
    const QString text = m_search ? m_search->text().toLower() : QString();
    int shown = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (!text.isEmpty() && !entry.name.toLower().contains(text))
            continue;
        ++shown;
        auto *row = new TapRow(
            [this, i] {
                m_answer = i;
                accept();
            },
            m_list);
        row->setObjectName(QStringLiteral("choiceRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        if (entry.icon.isEmpty()) {
            auto *avatar = new QLabel(entry.name.left(1), row);
            avatar->setTextFormat(Qt::PlainText);
            avatar->setAlignment(Qt::AlignCenter);
            avatar->setFixedSize(36, 36);
            AppTheme::setVariant(avatar, QStringLiteral("avatar"), QStringLiteral("primary"));
            line->addWidget(avatar);
        } else {
            line->addWidget(detailkit::iconLabel(entry.icon, 28, AppTheme::kPrimary, row));
        }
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
        m_listLayout->addWidget(row);
    }
    if (shown == 0) {
        QLabel *none = detailkit::line(m_emptyText, QStringLiteral("muted"), m_list);
        none->setObjectName(QStringLiteral("choiceNone"));
        none->setAlignment(Qt::AlignCenter);
        m_listLayout->addStretch(1);
        m_listLayout->addWidget(none);
    }
    m_listLayout->addStretch(1);
}
