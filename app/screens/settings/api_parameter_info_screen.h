#pragma once
// A read-only help page for administrators on how the product list is requested from the
// server: the address, the optional query keys, example requests, the request routine and the
// headers every request carries. Every text is fixed; nothing is read from the current server
// configuration and nothing is called.
#include <QString>
#include <QWidget>

namespace core {
class AppScope;
}

class ApiParameterInfoScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiParameterInfoScreen)

public:
    explicit ApiParameterInfoScreen(core::AppScope &scope, QWidget *parent = nullptr);

    // The central server the page describes, the same in every place it appears.
    static QString baseUrl(); // "http://<fixed host>:8080/api"

private:
    QWidget *_buildSectionTitle(const QString &title);
    QWidget *_buildApiInfo();
    QWidget *_buildInfoRow(const QString &label, const QString &value);
    QWidget *_buildParameterRow(const QString &key, const QString &type, const QString &description);
    QWidget *_buildRequestExamples();
    QWidget *_buildExampleRequest(const QString &caption, const QString &requestLine, const QString &query);
    QWidget *_buildCurrentImplementation();
    QWidget *_buildHeadersInfo();
    QWidget *_buildHeaderRow(const QString &name, const QString &value);
};
