#pragma once
// The back office's expiry lots ("/expiration-management"): every lot as a card coloured by the
// days left to its expiry, its deletion after a question, and the entry page for new lots (the
// list is loaded again whenever that page closes). Shows the lots holder; keeps no data.
#include <QCoroTask>
#include <QList>
#include <QWidget>

class FloatingButtonAnchor;
class PageScaffold;
class ProductExpirationProvider;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
struct ProductExpiration;

namespace core {
class AppScope;
}

class ExpirationManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpirationManagementScreen)

public:
    explicit ExpirationManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ExpirationManagementScreen() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _loadData();
    QCoro::Task<void> _showCreateDialog();
    QCoro::Task<void> _deleteExpiration(qint64 id);
    void refresh();
    QFrame *_buildExpirationCard(const ProductExpiration &lot);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    ProductExpirationProvider &m_lots;
    PageScaffold *m_scaffold = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_rows = nullptr;
    QPushButton *m_create = nullptr;
    FloatingButtonAnchor *m_anchor = nullptr;
};
