#pragma once
// The warning panel a screen shows above its contents while writes of its kind are kept on the
// device awaiting the server's answer: their lines ("รอผลจากเซิร์ฟเวอร์: ชำระ 50.00 บาท") and a
// "ส่งอีกครั้ง" button that settles them. Hidden while there is nothing kept. Owned by its screen,
// which feeds it from its state.
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

class KeptWriteBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeptWriteBanner)

public:
    // Named `name` + "KeptBanner", its button `name` + "Resend", its text `name` + "KeptText".
    KeptWriteBanner(const QString &name, QWidget *parent);

    // Shows the lines (hidden when empty); the button is refused while `busy`.
    void show(const QString &lines, bool busy);

Q_SIGNALS:
    void resendRequested();

private:
    QLabel *m_text;
    QPushButton *m_resend;
};
