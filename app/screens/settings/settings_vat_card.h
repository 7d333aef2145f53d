#pragma once
// The settings page's VAT card: whether selling prices include VAT and the rate in percent, saved
// together by one button as two settings ("price_includes_tax", then "vat_rate"). Owned by the
// settings page.
#include <QCoroTask>
#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsCardHost;

class SettingsVatCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsVatCard)

public:
    explicit SettingsVatCard(SettingsCardHost &host, QWidget *parent = nullptr);

    std::optional<bool> priceIncludesTax() const { return m_includes; }
    void setPriceIncludesTax(std::optional<bool> includes);
    // Shows the stored "vat_rate" text in the entry.
    void setStoredRate(const QString &rate);
    QString errorText() const;

    // The leading part of typed text that a rate may hold: digits, an optional point and at
    // most two decimals; empty when the text does not begin with a digit.
    static QString filterRate(const QString &typed);

    void redraw();
    void submit();

private:
    bool validate();
    void onRateEdited(const QString &text);
    QCoro::Task<void> _saveVat(QString includes, QString rate);

    SettingsCardHost &m_host;
    std::optional<bool> m_includes;
    QLabel *m_heading = nullptr;
    QRadioButton *m_includesRow = nullptr;
    QLabel *m_includesDesc = nullptr;
    QRadioButton *m_excludesRow = nullptr;
    QLabel *m_excludesDesc = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
};
