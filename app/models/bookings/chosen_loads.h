#pragma once
// What a screen that loads its records by a choice (a day; a month and a resource) shows and is
// loading: the choice being loaded and the one whose records are shown. Each load takes a ticket;
// only the latest load's answer is kept. A failed latest load keeps what is shown and puts the
// choice back to the one shown, so what names the records above them always names theirs.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

template <class Choice, class Records> class ChosenLoads
{
public:
    explicit ChosenLoads(Choice initial)
        : m_chosen(initial)
        , m_shown(std::move(initial))
    {
    }

    const Choice &chosen() const { return m_chosen; }
    const Choice &shown() const { return m_shown; }
    const Records &records() const { return m_records; }
    bool isLoading() const { return m_loading; }

    // A load of `choice` starts: it becomes the chosen one.
    quint64 begin(Choice choice)
    {
        m_chosen = std::move(choice);
        m_loading = true;
        return ++m_latest;
    }
    // Its answer: taken (true) only when no later load started since.
    bool finish(quint64 ticket, Records records)
    {
        if (ticket != m_latest)
            return false;
        m_records = std::move(records);
        m_shown = m_chosen;
        m_loading = false;
        return true;
    }
    // Its failure: the message to show when it was the latest load, else none.
    std::optional<QString> fail(quint64 ticket, const QString &failure)
    {
        if (ticket != m_latest)
            return std::nullopt;
        m_chosen = m_shown;
        m_loading = false;
        return QStringLiteral("เกิดข้อผิดพลาด: ") + failure;
    }
    // A choice that has nothing to load is shown at once, with no records; a load under way is
    // overtaken.
    void settle(Choice choice)
    {
        ++m_latest;
        m_chosen = choice;
        m_shown = std::move(choice);
        m_records = Records {};
        m_loading = false;
    }

private:
    Choice m_chosen;
    Choice m_shown;
    Records m_records {};
    quint64 m_latest = 0;
    bool m_loading = false;
};
