#pragma once
// The back office's serial-number tracing ("/serial-numbers"): the serial numbers grouped by
// product, a card per group opened to its serial numbers, further pages as the list is scrolled
// near its end, a search after a pause in typing, and a serial number's trace on its own page.
#include "providers/stock/serial_number_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class PageScaffold;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class SerialNumberListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberListScreen)

public:
    explicit SerialNumberListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~SerialNumberListScreen() override;

    SerialNumberListState &state() { return m_state; }

private:
    QCoro::Task<void> _loadMore();
    QCoro::Task<void> _navigateToDetail(QString serialNumber);
    void refresh();
    void onScrolled();
    QFrame *makeProductCard(const SerialNumberProduct &group);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    SerialNumberListState m_state;
    PageScaffold *m_scaffold = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_totals = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_emptyHint = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_moreSpinner = nullptr;
    int m_shownGroups = 0;
};
