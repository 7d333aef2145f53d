#include "providers/shared/holder_page_state.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

HolderPageState::HolderPageState(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

HolderPageState::Face HolderPageState::face() const
{
    if (m_loading && isEmpty())
        return Face::loading;
    if (m_error && isEmpty())
        return Face::failed;
    return isEmpty() ? Face::empty : Face::rows;
}

QCoro::Task<void> HolderPageState::load()
{
    const QPointer<HolderPageState> alive(this);
    if (!hasHolder())
        co_return;
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::optional<QString> failure;
    try {
        co_await request();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    const std::optional<Answer> answer = failure ? std::nullopt : take();
    if (answer) {
        m_totalItems = answer->totalItems;
        m_totalPages = answer->totalPages;
        m_page = answer->page;
        m_error = answer->error;
    } else {
        m_error = failure;
    }
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> HolderPageState::changePage(int page)
{
    m_page = std::max(1, page);
    return load();
}

QCoro::Task<void> HolderPageState::changePerPage(int perPage)
{
    m_perPage = std::max(1, perPage);
    m_page = 1;
    return load();
}
