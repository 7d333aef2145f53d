// Checks of the Windows host code, run under wine: the command line and its strict conversion,
// the temporary PNG files, the registry read behind the title bar's theme, DPI placement, COM,
// and the program's version block, manifest and icon. Qt-free; prints each failure and exits 1.
#include "win32/win32_platform.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Calls the host functions against the real system and counts what goes wrong in one shared
// counter. main runs the check functions one after the other; a failed CHECK prints its place and
// adds to the counter but does not stop, so a function returns early itself where later steps need
// a value it did not get. Several checks touch the user's own state, such as temporary files and
// registry values, and remove or restore it before they end. The exit code is decided from the
// counter at the very end.
int g_failures = 0;

// The condition is evaluated once, so calls with effects such as removeFile can stand inside it.
// The do/while makes the macro a single statement, also after an if without braces. A condition
// with commas inside braces needs its own parentheses, or the preprocessor takes it for several
// arguments.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #condition);                                           \
            ++g_failures;                                                                                              \
        }                                                                                                              \
    } while (0)

using Strings = std::vector<std::string>;
using namespace host_platform;

// The program name is dropped from the result, also when it is quoted and holds a blank. Inside
// quotes \" stands for a plain quote, so "{\"a\":1}" arrives as the JSON text {"a":1}. One bad
// code unit empties its whole argument, even when a valid pair follows it.
void commandLineIsSplitAndConvertedStrictly()
{
    struct Case
    {
        const wchar_t *line;
        Strings expected;
    };
    const Case cases[] = {
        { L"ordelo.exe", {} },
        { L"ordelo.exe \"two words\" x", { "two words", "x" } },
        { L"\"C:\\Program Files\\ordelo.exe\" multi_window 1 \"{\\\"a\\\":1}\"", { "multi_window", "1", "{\"a\":1}" } },
        // Thai text arrives as UTF-8.
        { L"ordelo \u0E23\u0E49\u0E32\u0E19", { "\xE0\xB8\xA3\xE0\xB9\x89\xE0\xB8\xB2\xE0\xB8\x99" } },
        // A lone surrogate is not text: its argument becomes empty and keeps its place.
        { L"ordelo a \xD800 b", { "a", "", "b" } },
        { L"ordelo \xDC00x\xD83D\xDE00", { "" } },
        // A valid pair (U+1F600) converts.
        { L"ordelo \xD83D\xDE00", { "\xF0\x9F\x98\x80" } },
    };
    for (const Case &c : cases) {
        const Strings got = win32::splitCommandLine(c.line);
        CHECK(got == c.expected);
    }
    CHECK(win32::splitCommandLine(nullptr).empty());
    CHECK(win32::toUtf8(nullptr).empty());
    CHECK(win32::toUtf8(L"").empty());
    // The byte C3 announces a continuation byte, and 28 is not one. toUtf16 answers nullopt for
    // it, so a failed conversion differs from an empty text.
    CHECK(win32::toUtf16("\xC3\x28") == std::nullopt);
    CHECK(win32::toUtf16("ok") == std::wstring(L"ok"));
}

// The zero count and null array carry nothing, so the expected arguments must come from the
// process's own command line. Started by hand without them, the program fails here.
void ownCommandLineReachesTheArguments()
{
    // ctest starts this program with the arguments "two words" and "plain".
    const Strings got = commandLineArguments(0, nullptr);
    CHECK((got == Strings { "two words", "plain" }));
}

// Being well formed takes more than the right count of continuation bytes: C0 AF has the shape of
// a two-byte sequence but stands for 2F, which fits in one byte, so it is refused.
void utf8CheckRefusesMalformedBytes()
{
    struct Case
    {
        const char *bytes;
        bool valid;
    };
    const Case cases[] = {
        { "", true },
        { "plain", true },
        { "\xE0\xB8\xA3", true },
        { "\xF0\x9F\x98\x80", true },
        { "\xC3\x28", false }, // bad continuation
        { "\xC0\xAF", false }, // overlong "/"
        { "\xED\xA0\x80", false }, // encoded surrogate
        { "\xF4\x90\x80\x80", false }, // past U+10FFFF
        { "\xE0\xB8", false }, // cut short
        { "\xFF", false },
    };
    // strlen gives the full length because no case holds a zero byte.
    for (const Case &c : cases)
        CHECK(isValidUtf8(c.bytes, std::strlen(c.bytes)) == c.valid);
}

// GetTempPathW ends the path with a backslash, which lets the callers append a file name directly.
// The zeroed buffer gives an empty text if the call fails.
std::wstring temporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

// A path that cannot be converted to UTF-16 counts as not existing.
bool fileExists(const std::string &utf8Path)
{
    const std::optional<std::wstring> path = win32::toUtf16(utf8Path);
    return path && GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES;
}

void temporaryPngIsNewAndRemovable()
{
    // The zero byte among the data would cut the file short if the bytes were handled as a C
    // string.
    const unsigned char bytes[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 1, 2 };
    const std::optional<std::string> first = writeTemporaryPng(bytes, sizeof bytes);
    const std::optional<std::string> second = writeTemporaryPng(bytes, sizeof bytes);
    CHECK(first && second && *first != *second);
    if (!first || !second)
        return;
    const std::string folder = win32::toUtf8(temporaryFolder().c_str());
    // rfind with position 0 is a test for the beginning of the path.
    for (const std::string *path : { &*first, &*second }) {
        CHECK(path->rfind(folder + "prt", 0) == 0);
        // The size is checked first because size() - 4 would wrap around on a shorter path and
        // make compare throw.
        CHECK(path->size() > 4 && path->compare(path->size() - 4, 4, ".png") == 0);
        // The search starts after the folder's own backslash, so any separator found means the
        // file lies in a subfolder.
        CHECK(path->find_first_of("\\/", folder.size()) == std::string::npos);
    }
    // The whole image is in the file.
    const std::wstring wide = *win32::toUtf16(*first);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    // The buffer is larger than the 11 bytes written, so extra bytes in the file would show in the
    // count read.
    unsigned char back[32] = {};
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, back, sizeof back, &read, nullptr);
        // The file was opened without sharing for deletion, so removeFile below would fail while
        // this handle is open.
        CloseHandle(file);
    }
    CHECK(read == sizeof bytes && std::memcmp(back, bytes, sizeof bytes) == 0);

    CHECK(removeFile(*first));
    CHECK(!fileExists(*first));
    CHECK(!removeFile(*first));
    CHECK(removeFile(*second));
    CHECK(!fileExists(*second));
}

const wchar_t kTestKey[] = L"Software\\OrdeloHostTest";

// RegSetKeyValueW creates the key when it is missing. Its result is not looked at; a failed write
// shows in the read that follows.
void setDword(const wchar_t *key, const wchar_t *name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value);
}

void registryReadFallsBackWhenTheValueCannotBeRead()
{
    // Values left by an interrupted run would spoil the check for a missing one.
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    CHECK(win32::readUserDword(kTestKey, L"Missing") == std::nullopt);
    setDword(kTestKey, L"Number", 7);
    CHECK(win32::readUserDword(kTestKey, L"Number") == std::optional<std::uint32_t>(7));
    // With its terminator this text takes 4 bytes, the same as a DWORD, so the type alone tells
    // the two apart. Read without regard to type it would give 48, the code of "0".
    const wchar_t text[] = L"0";
    RegSetKeyValueW(HKEY_CURRENT_USER, kTestKey, L"Text", REG_SZ, text, sizeof text);
    CHECK(win32::readUserDword(kTestKey, L"Text") == std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);

    // An unknown setting stays unknown and is not taken for light or dark; any number other than 0
    // means light.
    CHECK(win32::darkTitleBarFor(std::nullopt) == std::nullopt);
    CHECK(win32::darkTitleBarFor(0) == std::optional<bool>(true));
    CHECK(win32::darkTitleBarFor(1) == std::optional<bool>(false));
    CHECK(win32::darkTitleBarFor(2) == std::optional<bool>(false));

    // The user's real choice, read again at each change: dark for 0, light otherwise.
    HKEY personalize = nullptr;
    // This has to be known before the first setDword, which creates the key if it is absent.
    const bool existed
        = RegOpenKeyExW(HKEY_CURRENT_USER, win32::kPersonalizeKey, 0, KEY_READ, &personalize) == ERROR_SUCCESS;
    if (personalize)
        RegCloseKey(personalize);
    const std::optional<std::uint32_t> saved = win32::readUserDword(win32::kPersonalizeKey, win32::kLightThemeValue);
    setDword(win32::kPersonalizeKey, win32::kLightThemeValue, 0);
    CHECK(prefersDarkTitleBar() == std::optional<bool>(true));
    setDword(win32::kPersonalizeKey, win32::kLightThemeValue, 1);
    CHECK(prefersDarkTitleBar() == std::optional<bool>(false));
    // Puts back what was there: the old value, or the key without the value, or no key at all.
    if (saved)
        setDword(win32::kPersonalizeKey, win32::kLightThemeValue, *saved);
    else if (existed)
        RegDeleteKeyValueW(HKEY_CURRENT_USER, win32::kPersonalizeKey, win32::kLightThemeValue);
    else
        RegDeleteTreeW(HKEY_CURRENT_USER, win32::kPersonalizeKey);

    CHECK(isColorizationChange(0x0320));
    CHECK(!isColorizationChange(WM_SIZE));
    CHECK(!applyTitleBarTheme(nullptr));
}

void windowIsPlacedAtTheMonitorsDpi()
{
    const WindowRect logical { 10, 10, 1280, 720 };
    CHECK((scaleToDpi(logical, 96) == logical));
    CHECK((scaleToDpi(logical, 144) == WindowRect { 15, 15, 1920, 1080 }));
    CHECK((scaleToDpi(logical, 120) == WindowRect { 12, 12, 1600, 900 }));
    CHECK((scaleToDpi({ 10, 10, 333, 333 }, 144) == WindowRect { 15, 15, 499, 499 }));

    // Small enough for any desktop: the system keeps a window within its screen's size.
    const WindowRect small { 10, 10, 400, 300 };
    // The point is the corner of the small rectangle, so this is the DPI that the expected
    // placement is worked out with.
    const std::optional<unsigned int> dpi = monitorDpiAt(10, 10);
    CHECK(dpi && *dpi >= 96);
    // STATIC is a class the system provides, so none has to be registered, and without WS_VISIBLE
    // the window stays hidden.
    HWND window = CreateWindowExW(0, L"STATIC", L"Ordelo", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    if (!window || !dpi)
        return;
    CHECK(placeWindow(window, small));
    // GetWindowRect covers the frame as well, so the width and height compared are those of the
    // whole window. It answers in real pixels for a DPI-aware process, which the PerMonitorV2
    // entry in the manifest asks for.
    RECT placed {};
    GetWindowRect(window, &placed);
    const WindowRect expected = scaleToDpi(small, *dpi);
    CHECK(placed.left == expected.x && placed.top == expected.y);
    CHECK(placed.right - placed.left == expected.width && placed.bottom - placed.top == expected.height);
    // Setting the title bar's theme on a real window never fails loudly, whatever the system answers.
    applyTitleBarTheme(window);
    DestroyWindow(window);
    CHECK(!placeWindow(nullptr, logical));
}

// COM counts initialisations per thread, and each successful one needs its own undoing. The inner
// object must undo just its own: had it closed the apartment altogether, the multithreaded request
// after it would succeed instead of failing with RPC_E_CHANGED_MODE.
void comApartmentIsSingleThreaded()
{
    ComApartment outer;
    CHECK(outer.isInitialised());
    {
        ComApartment again; // the same apartment again: counted, and undone by its destructor
        CHECK(again.isInitialised());
    }
    // A multithreaded apartment cannot be asked for on a thread that is single-threaded.
    CHECK(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE);
    attachConsole(); // no parent console under the test runner and no debugger: nothing changes
    std::printf("console still writes\n");
}

std::wstring versionText(const std::vector<unsigned char> &block, const wchar_t *name)
{
    // The block name joins language 0409 and code page 04e4, which is 1252 in decimal. It must
    // match the pair checked under Translation.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return {};
    // The value points into block, so it is copied into a string that can outlive it.
    return static_cast<const wchar_t *>(value);
}

// The program reads its own file, so the version block, manifest and icon must be linked into this
// test too.
void resourcesDescribeTheProgram()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    CHECK(size > 0);
    std::vector<unsigned char> block(size);
    CHECK(GetFileVersionInfoW(path, 0, size, block.data()));
    CHECK(versionText(block, L"CompanyName") == L"com.kerrowin");
    CHECK(versionText(block, L"FileDescription") == L"Ordelo");
    CHECK(versionText(block, L"ProductName") == L"Ordelo");
    CHECK(versionText(block, L"FileVersion") == L"1.0.0+1");
    CHECK(versionText(block, L"ProductVersion") == L"1.0.0+1");
    CHECK(versionText(block, L"InternalName") == L"ordelo");
    CHECK(versionText(block, L"OriginalFilename") == L"ordelo.exe");
    void *translation = nullptr;
    UINT length = 0;
    // Four bytes are one pair of WORDs, the language and the code page.
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length) && length == 4);
    if (translation && length == 4) {
        const WORD *pair = static_cast<const WORD *>(translation);
        CHECK(pair[0] == 0x0409 && pair[1] == 1252);
    }

    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(found != nullptr);
    if (found) {
        // The resource bytes carry no terminator, so the length comes from SizeofResource. The
        // memory belongs to the loaded module and is not freed here.
        const char *text = static_cast<const char *>(LockResource(LoadResource(self, found)));
        const std::string manifest(text, SizeofResource(self, found));
        CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
        CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
        CHECK(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    }
    CHECK(LoadIconW(self, MAKEINTRESOURCEW(101)) != nullptr);
}

} // namespace

int main()
{
    commandLineIsSplitAndConvertedStrictly();
    ownCommandLineReachesTheArguments();
    utf8CheckRefusesMalformedBytes();
    temporaryPngIsNewAndRemovable();
    registryReadFallsBackWhenTheValueCannotBeRead();
    windowIsPlacedAtTheMonitorsDpi();
    comApartmentIsSingleThreaded();
    resourcesDescribeTheProgram();
    std::printf("%s: %d failure(s)\n", g_failures ? "FAILED" : "PASSED", g_failures);
    // Any number of failures becomes exit code 1, which ctest reads as a failed test.
    return g_failures ? 1 : 0;
}
