#pragma once
// The root of the customer display's window (a second engine started with "multi_window"). The
// display's own screen comes with the devices subsystem; until then the window stays empty.
#include <QWidget>

class CustomerDisplayApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayApp)

public:
    static inline const QString kTitle = QStringLiteral("Customer Display");
    explicit CustomerDisplayApp(QWidget *parent = nullptr);
};
