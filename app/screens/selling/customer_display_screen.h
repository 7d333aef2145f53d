#pragma once
// The customer display's one screen: the loading ring, the idle picture filling a black window,
// or a blue title bar over the empty cart, the cart's lines and totals, the PromptPay QR page or
// the payment gateway's QR page. It has no controls; it follows CustomerDisplayState and the
// display's own shop settings. Owned by the display window's root.
#include "providers/selling/customer_display_state.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class BeamQRProvider;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SettingsPictureView;

class CustomerDisplayScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayScreen)

public:
    static constexpr int kScrollPauseMs = 300;
    static constexpr int kScrollAnimationMs = 300;

    CustomerDisplayScreen(CustomerDisplayState &state, BeamQRProvider *beam, QWidget *parent = nullptr);
    ~CustomerDisplayScreen() override;

    // The shown page's object name: "displayLoading", "displayIdle", "displayEmpty",
    // "displayCart", "displayPromptPay", "displayBeamWaiting", "displayGatewayQr", "displayError".
    QString currentPage() const;
    // The QR box's side for the height its panel offers: 70 %, kept within 290 and 750.
    static int qrBoxSide(int availableHeight);

private:
    void rebuild();
    void _showContent(QWidget *page);
    void _fillCart(const QJsonObject &cart);
    void _fillPromptPay();
    void _fillGateway();
    void _showError(const QString &text);
    void _scrollToBottom();

    CustomerDisplayState &m_state;
    QPointer<BeamQRProvider> m_beam;
    QStackedLayout *m_pages = nullptr;
    QStackedLayout *m_content = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_idle = nullptr;
    SettingsPictureView *m_idlePicture = nullptr;
    QWidget *m_framed = nullptr;
    QLabel *m_shopName = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_cart = nullptr;
    QLabel *m_linesHeading = nullptr;
    QScrollArea *m_lines = nullptr;
    QVBoxLayout *m_summary = nullptr;
    QWidget *m_qrPage = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QTimer m_scrollPause;
    // The lines and totals as shown, so a change touches only what differs.
    QList<QJsonObject> m_shownLines;
    QList<QWidget *> m_lineCards;
    QJsonObject m_shownTotals;
};
