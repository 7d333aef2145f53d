#pragma once
// The one way a failure becomes the text a person reads: an AppError's message as it is (the
// texts the program gives its failures); a request's failure by its kind, in the current
// language, with the words of a refusal the server sent when they are readable; a device's
// time-out or missing support and an unreadable answer by their kind; a device's or the local
// store's own failure by its words (they say what went wrong: "disk full", "keychain locked").
// Never a type name or a raw dump. Console lines use the same texts.
#include <QString>
#include <exception>

class ApiFailure;

QString describeFailure(const std::exception &e);
// The same for the failure being handled, inside a catch block (any type); unknownText stands for
// a failure that is no std::exception (empty: the program's text for an unexpected failure).
QString describeCurrentFailure(const QString &unknownText = {});
// The same for a failure kept from a catch block to be told after it.
QString describeFailure(const std::exception_ptr &failure, const QString &unknownText = {});
// A request's failure that no service turned into its message.
QString describeApiFailure(const ApiFailure &failure);
