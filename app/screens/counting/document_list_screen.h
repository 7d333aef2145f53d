#pragma once
// The goods-document list ("/documents"): the first 20 documents of the server for the chosen type
// and status filters (none at first); a tap opens the document's detail, and the list loads again
// when the detail is left. A view over the application-wide DocumentProvider.
#include "screens/counting/counting_look.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class DocumentListState;
class PageScaffold;
class QFrame;
class QMenu;
class QToolButton;
struct Document;

namespace core {
class AppScope;
}

class DocumentListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentListScreen)

public:
    explicit DocumentListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~DocumentListScreen() override;

    std::optional<int> typeFilter() const;
    std::optional<int> statusFilter() const;

    QCoro::Task<void> load();
    void chooseType(std::optional<int> type);
    void chooseStatus(std::optional<int> status);
    QCoro::Task<void> openDocument(qint64 id);

private:
    QMenu *addFilter(const QString &icon, const QString &tip, const QString &name, const QString &allLabel, bool types);
    void refresh();
    QFrame *makeCard(const Document &document, QWidget *parent);

    core::AppScope &m_scope;
    DocumentListState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    QMenu *m_typeMenu = nullptr;
    QMenu *m_statusMenu = nullptr;
    countinglook::ListBody m_list;
};
