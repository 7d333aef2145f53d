#pragma once
// The request of a client that talks to a service other than the shop server (the central
// directory, the sign-up service, the staff code check): JSON headers, no session token and the
// client's own time-outs.
#include "services/api/base_api_service.h"

#include <QString>
#include <chrono>

// A call of `method` to `path` under `baseUrl`, connecting and waiting for the answer at most
// `timeout` each; the caller adds the body and any further options.
ApiCall publicJsonCall(QString method, QString baseUrl, QString path, std::chrono::milliseconds timeout);
