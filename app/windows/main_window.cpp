/*
 * Runs the main window: registers its class, creates it bound to one ClockProgram and pumps
 * messages until the window is destroyed. The window procedure sends timer ticks to the scheduler,
 * paints the scheduler's display text, hands menu commands and accelerators to the program's
 * commands, and answers menu-mark queries from the menu itself. createMainWindow must set
 * clockProgram before any message that reads it arrives.
 */
#include "main_window.h"

#include "about_dialog.h"
#include "main_menu.h"
#include "menu_mark_query.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace chimora {

// The resource file names the commands with its own #defines; they must be the menu's ids.
static_assert(IDM_ABOUT == CMD_ABOUT && IDM_EXIT == CMD_EXIT);
static_assert(IDM_SWITCH_MELODY == CMD_SWITCH_MELODY && IDM_SWITCH_HOUR == CMD_SWITCH_HOUR &&
              IDM_SWITCH_HALF == CMD_SWITCH_HALF && IDM_SWITCH_QUARTER == CMD_SWITCH_QUARTER);
static_assert(IDM_VOLUME_PLUS3 == CMD_VOLUME_PLUS3 && IDM_VOLUME_0 == CMD_VOLUME_0 &&
              IDM_VOLUME_MINUS3 == CMD_VOLUME_MINUS3 && IDM_VOLUME_MINUS6 == CMD_VOLUME_MINUS6);
static_assert(IDM_REACQUIRE == CMD_REACQUIRE && IDM_LISTEN == CMD_LISTEN);

// runMainEntry fills the two texts from string resources before registerMainClass reads the class
// name. TITLE_CHARS bounds each copy, terminator included.
HINSTANCE appInstance = nullptr;
wchar_t windowTitle[TITLE_CHARS] = L"";
wchar_t windowClassName[TITLE_CHARS] = L"";
// Null until CreateWindowExW returns. Objects built with a reference to this variable see the
// handle once it is set.
HWND mainWindow = nullptr;

namespace {

// This is the window's only timer, and WM_TIMER does not check the id.
constexpr UINT_PTR CLOCK_TIMER_ID = 1;

// What the window's messages drive; set before the window is created.
ClockProgram* clockProgram = nullptr;

// BeginPaint and EndPaint must pair so that the update region is validated; otherwise WM_PAINT
// keeps arriving. The UTF-8 display text is widened and drawn at the client area's top-left.
void paintClockText(HWND window) {
    PAINTSTRUCT paint;
    const HDC context = BeginPaint(window, &paint);
    const std::wstring text = wideFromUtf8(clockProgram->scheduler().displayText());
    TextOutW(context, 0, 0, text.c_str(), static_cast<int>(text.size()));
    EndPaint(window, &paint);
}

// GetMenuState returns (UINT)-1 when the menu has no item with this id, and that maps to -1.
// Otherwise the MF_CHECKED bit gives 1 or 0.
LRESULT markQuery(HWND window, WPARAM commandId) {
    const UINT state = GetMenuState(GetMenu(window), static_cast<UINT>(commandId), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) return -1;
    return (state & MF_CHECKED) != 0 ? 1 : 0;
}

// The low word of wParam holds the command id for menu items and accelerators alike. Only an id
// the commands do not know falls through to DefWindowProcW. Exit destroys the window, and
// WM_DESTROY then posts the quit message.
LRESULT runMenuCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (clockProgram->commands().runCommand(LOWORD(wParam))) {
    case CommandOutcome::showAbout:
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), window, aboutDialogProc, 0);
        return 0;
    case CommandOutcome::exitProgram: DestroyWindow(window); return 0;
    case CommandOutcome::notACommand: return DefWindowProcW(window, message, wParam, lParam);
    case CommandOutcome::done: break;
    }
    return 0;
}

} // namespace

// The class name came from string IDC_CHIMORA, and the same id names the menu. The background
// brush takes COLOR_WINDOW + 1 because that is how system colours are given as class brushes.
void registerMainClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CHIMORA));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = MAKEINTRESOURCEW(IDC_CHIMORA);
    windowClass.lpszClassName = windowClassName;
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SMALL));
    RegisterClassExW(&windowClass);
}

// clockProgram is set before CreateWindowExW, because messages are sent during that call and
// UpdateWindow paints at once.
bool createMainWindow(HINSTANCE instance, int showCommand, ClockProgram& program) {
    appInstance = instance;
    clockProgram = &program;
    mainWindow =
        CreateWindowExW(0, windowClassName, windowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                        WINDOW_WIDTH, WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (mainWindow == nullptr) return false;
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return true;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The clock text is a single space until the first tick. The program made the channel
        // texts empty before the window came, and releases them after it has gone.
        SetTimer(window, CLOCK_TIMER_ID, TIMER_PERIOD_MS, nullptr);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: paintClockText(window); return 0;
    case WM_TIMER: clockProgram->scheduler().onTimerTick(); return 0;
    case WM_COMMAND: return runMenuCommand(window, message, wParam, lParam);
    case WM_QUERY_MENU_MARK: return markQuery(window, wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The order matters: the strings are loaded before registration, which needs the class name, and
// the window is created before the settings load, so mainWindow is already set. GetMessageW
// returns 0 on WM_QUIT, whose wParam is the 0 given to PostQuitMessage.
int runMainEntry(HINSTANCE instance, int showCommand, ClockProgram& program) {
    LoadStringW(instance, IDS_APP_TITLE, windowTitle, TITLE_CHARS);
    LoadStringW(instance, IDC_CHIMORA, windowClassName, TITLE_CHARS);
    registerMainClass(instance);
    if (!createMainWindow(instance, showCommand, program)) return 0;
    const HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDC_CHIMORA));
    program.loadSettings();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A matched accelerator is sent to the window as WM_COMMAND, so it skips translation and
        // dispatch.
        if (TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace chimora
