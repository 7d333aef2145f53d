#pragma once
// A picker of one entry of a list (a project, a worker, a stock location): each entry a row with
// an avatar (an icon, or the name's first character), the name, a line under it and an optional
// green badge; a search by name when asked for; the empty text when nothing is shown. A tap
// answers the entry's index in the list given; "ยกเลิก" answers nothing.
#include "core/ui/dialog_answer.h"
#include "screens/projects/project_look.h"

#include <QList>
#include <QString>

class QLineEdit;

class ChoiceDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceDialog)

public:
    using Answer = qsizetype;
    struct Entry
    {
        QString name;
        QString subtitle; // none when empty
        QString icon; // none: the name's first character
        QString badge; // none when empty
    };
    struct Options
    {
        QString title;
        QString objectName;
        QString emptyText;
        bool search = false;
    };

    ChoiceDialog(const Options &options, QList<Entry> entries, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void showEntries();

    QList<Entry> m_entries;
    QString m_emptyText;
    std::optional<Answer> m_answer;
    QLineEdit *m_search = nullptr;
    projectlook::PickerRows m_rows;
};
