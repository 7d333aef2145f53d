#pragma once
// The counting list ("/countings"): the stock counts saved on the server (deleted ones left out),
// filtered by status, with a new count, a draft continued, the document a count is attached to
// opened, and drafts deleted. A view over the application-wide CountingProvider.
#include "screens/counting/counting_look.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class CountingListState;
class PageScaffold;
class QFrame;
class QMenu;
class QPushButton;
class QToolButton;
struct Counting;

namespace core {
class AppScope;
}

class CountingListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingListScreen)

public:
    explicit CountingListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CountingListScreen() override;

    std::optional<int> statusFilter() const;

    QCoro::Task<void> load();
    void chooseStatus(std::optional<int> status);
    QCoro::Task<void> startNew();
    QCoro::Task<void> openCounting(Counting counting);
    QCoro::Task<void> deleteCounting(Counting counting);

private:
    void refresh();
    void showDetail(const Counting &counting);
    QFrame *makeCard(const Counting &counting, QWidget *parent);

    core::AppScope &m_scope;
    CountingListState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_filter = nullptr;
    QToolButton *m_reload = nullptr;
    QMenu *m_filterMenu = nullptr;
    QPushButton *m_new = nullptr;
    countinglook::ListBody m_list;
};
