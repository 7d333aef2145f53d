/*
 * Builds a JSON request description from its arguments, applying the one timeout separately to
 * connecting and to receiving, so both together may take longer.
 */
#include "services/api/public_json_call.h"

ApiCall publicJsonCall(QString method, QString baseUrl, QString path, std::chrono::milliseconds timeout)
{
    ApiCall call;
    call.method = std::move(method);
    call.baseUrl = std::move(baseUrl);
    call.path = std::move(path);
    call.headers = { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    call.options.connectTimeout = timeout;
    call.options.receiveTimeout = timeout;
    return call;
}
