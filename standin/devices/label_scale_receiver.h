#pragma once
// The stand-in networked label scale: takes the program's UDP datagrams on a loopback address
// (the scale's port is 5001), decodes each one (the header, a product record, a key page),
// checks its length, fixed bytes, BCD digits and 16-bit checksum, logs it and keeps it for the
// tests to read.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QUdpSocket;

namespace standin {

struct LabelScaleDatagram
{
    enum class Kind { Header, Product, KeyPage, Unknown };

    Kind kind = Kind::Unknown;
    QByteArray bytes;
    // Empty when the datagram is well formed; else what is wrong with it.
    QString problem;
    // A product record: its key code (twice in the record, both must agree), whole-baht price
    // and name (TIS-620 read back, trailing spaces dropped).
    int code = 0;
    int priceBaht = 0;
    QString name;
    // A key page: 0xF8, 0xF9 or 0xFA and the keys its slots hold, in slot order.
    int page = 0;
    QList<int> keys;

    bool isValid() const { return problem.isEmpty(); }
    // One line for the log.
    QString describe() const;

    static LabelScaleDatagram decode(const QByteArray &bytes);
};

struct LabelScaleOptions
{
    QHostAddress host = QHostAddress(QHostAddress::LocalHost); // loopback addresses only
    quint16 port = 5001;
};

class LabelScaleReceiver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelScaleReceiver)

public:
    explicit LabelScaleReceiver(LabelScaleOptions options = {}, QObject *parent = nullptr);
    ~LabelScaleReceiver() override;

    // False with errorString() when the address is not a loopback one or cannot be bound.
    bool start();
    QString errorString() const { return m_error; }
    const LabelScaleOptions &options() const { return m_options; }

    const QList<LabelScaleDatagram> &received() const { return m_received; }
    void clear() { m_received.clear(); }

Q_SIGNALS:
    void datagramReceived(const standin::LabelScaleDatagram &datagram);

private:
    void readPending();

    LabelScaleOptions m_options;
    std::unique_ptr<QUdpSocket> m_socket;
    QList<LabelScaleDatagram> m_received;
    QString m_error;
};

} // namespace standin
