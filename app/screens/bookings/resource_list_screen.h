#pragma once
// The bookable resources ("/resources"): cards found by a search and a type chip, each switched
// on or off, edited or deleted from its menu, and the form to add one. A view over
// ResourceListState.
#include "providers/bookings/resource_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QLineEdit;

namespace core {
class AppScope;
}
namespace bookinglook {
class CardList;
}

class ResourceListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceListScreen)

public:
    explicit ResourceListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ResourceListScreen() override;

    ResourceListState &state() { return m_state; }
    // The cards shown, in list order (named "resourceCard").
    QCoro::Task<void> openForm(std::optional<Resource> resource);
    QCoro::Task<void> toggle(Resource resource);
    QCoro::Task<void> remove(Resource resource);

private:
    void refresh();
    QFrame *makeCard(const Resource &resource);

    core::AppScope &m_scope;
    ResourceListState m_state;
    QLineEdit *m_search = nullptr;
    std::unique_ptr<bookinglook::CardList> m_list;
    QList<Resource> m_shown;
};
