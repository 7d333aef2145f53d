#pragma once
// The goods-document detail ("/document_detail" {"document_id"}): the document's header, the
// count it is linked to and its lines with the expected and counted quantities. Shows the
// application-wide DocumentProvider's current document only when it is the one asked for; a
// failed load shows the holder's error with a retry. A delivery note is printed from the title bar
// as an A4 PDF.
#include <QCoroTask>
#include <QWidget>

class DocumentProvider;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct Document;

namespace core {
class AppScope;
}

class DocumentDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentDetailScreen)

public:
    DocumentDetailScreen(core::AppScope &scope, qint64 documentId, QWidget *parent = nullptr);
    ~DocumentDetailScreen() override;

    qint64 documentId() const { return m_documentId; }
    bool isShowingDocument() const;

    QCoro::Task<void> load();
    // Does nothing while a print runs or when no delivery note is shown.
    QCoro::Task<void> printDeliveryNote();

private:
    void refresh();
    void fill(const Document &document);

    DocumentProvider &m_holder;
    qint64 m_documentId;
    bool m_failed = false;
    bool m_printing = false;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_print = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};
