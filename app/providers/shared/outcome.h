#pragma once
// What a request tells the screen that asked for it: whether it did what was asked, and the words
// the screen shows. A state whose screen needs more (how exactly it ended, the answer, the file
// written) returns a struct derived from this one, so every screen reads the same two fields.
#include <QString>

#include <exception>
#include <utility>

struct Outcome
{
    bool ok = false; // it did what was asked
    QString message; // what the screen tells; empty: nothing to tell
};

// An outcome that tells exactly how the request ended, for a screen that answers each ending its
// own way: ok when it ended as `Done`; a default one ended as `Otherwise`.
template <class EndingType, EndingType Done, EndingType Otherwise = Done> struct EndedOutcome : Outcome
{
    using Ending = EndingType;

    EndedOutcome(Ending ending = Otherwise, QString message = {})
        : Outcome { ending == Done, std::move(message) }
        , ending(ending)
    {
    }

    Ending ending;
};

// A request that wrote a file: where it went, when it did.
struct FileOutcome : Outcome
{
    FileOutcome() = default;
    FileOutcome(bool ok, QString message, QString path = {})
        : Outcome { ok, std::move(message) }
        , path(std::move(path))
    {
    }

    QString path;
};

// A request after which its screen closes (a form whose record went through, a deleted record).
struct ClosingOutcome : Outcome
{
    ClosingOutcome() = default;
    ClosingOutcome(bool ok, QString message, bool closes = false)
        : Outcome { ok, std::move(message) }
        , closes(closes)
    {
    }

    bool closes = false;
};

// A request whose failure the screen hands on as it was thrown (a kept write is settled by it).
struct ThrownOutcome : Outcome
{
    std::exception_ptr failure; // what a failed request threw
};
