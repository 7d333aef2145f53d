#pragma once
// The boundary between the host program and libapp.so: plain C types only, so each side keeps
// its own buffers. The host owns the QApplication and the main window; it looks up one symbol,
// fills an OrdeloEngineStart and calls it. The application fills the window and returns 0, or
// non-zero when it could not start.
#include <stddef.h>

class QWidget;

extern "C" {

// Hands a reply back to whoever sent a message. The host calls it at most once per message, always
// on the main thread; `size` 0 means that nothing on the host answers the message's channel. The
// bytes belong to the host and are valid only during the call.
typedef void (*OrdeloReplyFn)(void *replyContext, const unsigned char *bytes, size_t size);

// The host's messenger: the application sends one encoded method call on a named channel and
// gets its reply through `reply`. Replies that would arrive after the host has shut its engine
// down are dropped.
struct OrdeloMessenger
{
    void *context;
    void (*send)(void *context, const char *channel, const unsigned char *bytes, size_t size, OrdeloReplyFn reply,
        void *replyContext);
};

struct OrdeloEngineStart
{
    int argumentCount;
    const char *const *arguments; // UTF-8, the program's own name not included
    QWidget *mainWindow;
    const OrdeloMessenger *messenger; // lives as long as the window's engine
};

typedef int (*OrdeloAppMainFn)(const OrdeloEngineStart *start);
#define ORDELO_APP_MAIN_SYMBOL "ordelo_app_main"
}
