#pragma once
// The information dialog of the side drawer listing the built-in server, timeout and debug
// settings. Opened modal with show(context); deletes itself when closed.
#include <QDialog>

class QVBoxLayout;
class QWidget;

class ApiConfigDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiConfigDialog)

public:
    explicit ApiConfigDialog(QWidget *parent = nullptr);

    // Opens a new dialog over `context`'s window without blocking and returns it.
    static ApiConfigDialog *show(QWidget *context);
    using QDialog::show;

private:
    using Row = std::pair<QString, QString>;
    static QWidget *buildCard(const QString &heading, const QList<Row> &rows);
};
