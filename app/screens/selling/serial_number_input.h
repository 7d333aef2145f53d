#pragma once
// The one way serial numbers are typed: SerialNumberInput is a multi-line entry (one serial number
// per line) with a running count against the quantity needed; SerialNumberInputDialog holds it
// and confirms only when the count equals the quantity; showSerialNumberInputDialog opens that
// dialog and hands back the list, or nothing when it was cancelled or closed. The line editor of
// the cart places SerialNumberInput in its own dialog.
#include "core/test_access.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class SerialNumberInput final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberInput)

public:
    using Change = std::function<void(const QStringList &)>;
    SerialNumberInput(const QStringList &initialSerialNumbers, qsizetype quantity, Change onChanged,
        std::optional<QString> errorText, const QString &productName, QWidget *parent = nullptr);

    // The owner's changes: a new quantity shows at once; the text stays the entry's own.
    void setQuantity(qsizetype quantity);
    void setErrorText(const std::optional<QString> &errorText);

    qsizetype count() const { return m_count; }
    QString countText() const;
    QString countNote() const;

private:
    friend struct testseam::Access<SerialNumberInput>;

    QColor _countColor() const;
    QString _countIcon() const;
    void _showScannerDialog();

    void _onTextChanged();
    void refresh();

    qsizetype m_quantity = 0;
    qsizetype m_count = 0;
    Change m_onChanged;
    QLabel *m_countIconLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_countNoteLabel = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_scan = nullptr;
};

class SerialNumberInputDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberInputDialog)

public:
    SerialNumberInputDialog(const QString &productName, qsizetype quantity, const QStringList &initialSerialNumbers,
        QWidget *parent = nullptr);

    const QStringList &serialNumbers() const { return m_serialNumbers; }
    // The list the dialog closed with (only after a confirmation).
    const std::optional<QStringList> &result() const { return m_result; }
    void confirm();

private:
    friend struct testseam::Access<SerialNumberInputDialog>;

    bool _isValid() const { return m_serialNumbers.size() == m_quantity; }

    void _validate();
    void refresh();

    qsizetype m_quantity;
    QStringList m_serialNumbers;
    std::optional<QString> m_error;
    std::optional<QStringList> m_result;
    SerialNumberInput *m_input = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

// Opens the dialog over `parent` and completes with the confirmed list, or nothing.
QCoro::Task<std::optional<QStringList>> showSerialNumberInputDialog(
    QWidget *parent, QString productName, qsizetype quantity, QStringList initialSerialNumbers = {});
