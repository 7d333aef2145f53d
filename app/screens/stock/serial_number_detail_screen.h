#pragma once
// One serial number's trace, opened from the serial-number list: its product and state, the
// purchase that brought it in with the supplier, the sale that took it out with the customer,
// and when it was recorded and last changed.
#include "providers/stock/serial_number_detail_state.h"

#include <QString>
#include <QWidget>

class PageScaffold;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class SerialNumberDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberDetailScreen)

public:
    SerialNumberDetailScreen(core::AppScope &scope, QString serialNumber, QWidget *parent = nullptr);
    ~SerialNumberDetailScreen() override;

    SerialNumberDetailState &state() { return m_state; }

private:
    void refresh();
    void buildTrace(const SerialNumberTrack &track);

    SerialNumberDetailState m_state;
    PageScaffold *m_scaffold = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};
