#pragma once
// Tells a state's latest request from those it overtook: each request takes a ticket as it starts,
// and only the answer (or failure) that comes back with the latest ticket is taken. Paged lists
// keep one inside PagedList; a state that is not a paged list holds one itself.
#include <QtGlobal>

class LatestRequest final
{
public:
    quint64 begin() { return ++m_latest; }
    bool isLatest(quint64 ticket) const { return ticket == m_latest; }
    // The latest request's ticket, for work that belongs to it (a further page of its list).
    quint64 current() const { return m_latest; }
    // Overtakes the request under way without starting one: its answer is dropped when it comes.
    void drop() { ++m_latest; }

private:
    quint64 m_latest = 0;
};
