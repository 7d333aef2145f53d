#pragma once
// What a receipt looks like with the current print settings: a fixed sample sale with the
// shop's own name, address, phone and logo, drawn as the printer would, and printed on the saved
// receipt printer as a test. Opened from the print settings page; changes no settings.
#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class ReceiptPreviewState;
class QPushButton;

namespace core {
class AppScope;
}

class ReceiptPreviewScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptPreviewScreen)

public:
    explicit ReceiptPreviewScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ReceiptPreviewScreen() override;

    bool isPrinting() const;
    // Width in dots of the receipt drawn on screen.
    int shownWidth() const { return m_shownWidth; }

private:
    QCoro::Task<void> _printReceipt();
    void rebuild();

    ReceiptPreviewState *m_state = nullptr;
    int m_shownWidth = 0;
    QLabel *m_sheet = nullptr;
    QPushButton *m_print = nullptr;
};
