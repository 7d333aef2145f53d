#pragma once
// What the A4 document settings page reads, writes and prints: the one shop setting "a4_config"
// (a missing, unreadable or badly coloured one reads as the built-in look), its save, and the
// sample receipt drawn in the look on the page, over a sample sale priced with the shop's VAT.
// Each call copies what it needs first and touches nothing of this object afterwards. Owned by
// the page.
#include "models/sales/sale.h"
#include "models/settings/a4_receipt_config.h"
#include "services/settings/shop_setting_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class SettingsProvider;

class A4ReceiptSettingsState final
{
public:
    // The sample document, or the failure's text.
    struct Preview
    {
        QByteArray pdf;
        QString failure;
    };

    // Never fails: a failure is a console line and gives the built-in look.
    QCoro::Task<A4ReceiptConfig> loadConfig() const;
    // The failure's text, empty once saved.
    QCoro::Task<QString> saveConfig(A4ReceiptConfig config) const;
    // `assetRoot` holds the fonts; the shop's details come from the settings holder as it is now.
    QCoro::Task<Preview> previewPdf(A4ReceiptConfig config, const SettingsProvider &shop, QString assetRoot) const;

    // A sample sale whose prices include VAT at `vatRate` percent, paid with 500 in cash.
    static Sale sampleSale(double vatRate);
    static QString sampleFileName();

private:
    ShopSettingService m_service;
};
