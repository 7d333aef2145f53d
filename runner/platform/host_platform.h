#pragma once
// What the host program asks of the operating system, without Qt: the console, the COM
// apartment, the command line, the title bar's theme, monitor DPI and temporary PNG files.
// platform/win32/ holds the Windows implementation, platform/posix/ its counterparts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host_platform {

// Attaches to the parent's console, or opens one when a debugger is present (Windows); the
// standard streams then write to it. Elsewhere the process keeps the streams it was given.
void attachConsole();

// Initialises COM for the calling thread as a single-threaded apartment for the object's life.
class ComApartment final
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// The program's arguments without the program's name, in UTF-8 and in their order. On Windows
// they come from the process's UTF-16 command line (argc and argv are not used); an argument that
// is not valid text becomes an empty text in its place, and a command line that cannot be split
// gives no arguments.
std::vector<std::string> commandLineArguments(int argc, char **argv);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const char *bytes, std::size_t size);

// Whether the user has chosen dark applications: true for "AppsUseLightTheme" 0, false for any
// other value, empty when the value cannot be read (the title bar is then left as it is).
std::optional<bool> prefersDarkTitleBar();
// Sets the native window's title bar from prefersDarkTitleBar(); false when nothing was changed.
bool applyTitleBarTheme(void *nativeWindow);
// True for the message the desktop window manager sends when its colours change.
bool isColorizationChange(unsigned int message);

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowRect &, const WindowRect &) = default;
};
// A rectangle in logical pixels (96 DPI) scaled to a monitor's DPI, each value truncated.
WindowRect scaleToDpi(const WindowRect &logical, unsigned int dpi);
// The DPI of the monitor nearest to a point given in unscaled pixels; empty where the window
// system scales windows itself.
std::optional<unsigned int> monitorDpiAt(int x, int y);
// Places a native top-level window at `logical` scaled to the DPI of the monitor nearest to its
// origin. False when the platform leaves scaling to the toolkit (nothing was moved).
bool placeWindow(void *nativeWindow, const WindowRect &logical);

// Writes `bytes` to a new file in the temporary folder, named with the prefix "prt" and the
// suffix ".png", created exclusively (an existing file is never opened or replaced) and readable
// by the user only. Gives the file's path in UTF-8, or nothing when it could not be created or
// written (a partly written file is removed).
std::optional<std::string> writeTemporaryPng(const std::uint8_t *bytes, std::size_t size);
// Removes a file given by its UTF-8 path; false when it could not be removed.
bool removeFile(const std::string &utf8Path);

} // namespace host_platform
