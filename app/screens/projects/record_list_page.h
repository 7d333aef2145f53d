#pragma once
// The page the project and requisition lists are: the record-list frame bound to the list's
// state, the cards rebuilt on each change, the extended add button kept in its corner, and the
// first load once the first frame is drawn. A list names its texts, makes its cards and opens
// its filter dialog and its create page.
#include "screens/projects/record_list_frame.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class HolderPageState;
class PaginationControls;
class QFrame;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class RecordListPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordListPage)

public:
    ~RecordListPage() override;

protected:
    // `name` names the page and the owner of its tasks.
    RecordListPage(core::AppScope &scope, const QString &name, const recordlist::Texts &texts, QWidget *parent);

    // Binds the frame to `state` and the page's filter and create steps; called once the list's
    // state is made.
    void start(
        HolderPageState &state, std::function<QCoro::Task<void>()> filter, std::function<QCoro::Task<void>()> create);
    // The loads of the first frame: the list's page.
    virtual void firstLoad();
    // Shows the state: the frame and the cards.
    virtual void refresh() = 0;
    void run(QCoro::Task<void> task);
    void resizeEvent(QResizeEvent *event) override;

    core::AppScope &m_scope;
    recordlist::Frame m_frame;

private:
    QString m_owner;
    HolderPageState *m_list = nullptr;
};
