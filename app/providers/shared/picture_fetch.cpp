/*
 * Makes one raw-bytes API call for a picture and turns whatever it throws into an empty optional,
 * so callers need no error handling.
 */
#include "providers/shared/picture_fetch.h"

#include "services/api/api_transport.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kPictureFetchTimeout { 15000 };

} // namespace

QCoro::Task<std::optional<QByteArray>> PictureFetch::fetch(QString url, QPointer<QObject> ticket)
{
    ApiCall call;
    call.path = url; // a full address
    call.options.connectTimeout = kPictureFetchTimeout;
    call.options.receiveTimeout = kPictureFetchTimeout;
    call.options.rawBytes = true;
    call.options.maxBodyBytes = ApiTransport::jsonBodyLimit(); // a picture, held in memory
    // Ties the call to the caller's object, which is how the request ends early when that object
    // goes.
    call.cancelWith = ticket;
    std::optional<QByteArray> bytes;
    try {
        bytes = (co_await ApiTransport::send(std::move(call))).rawBody;
    } catch (...) {
        bytes.reset(); // the fallback shows
    }
    co_return bytes;
}
