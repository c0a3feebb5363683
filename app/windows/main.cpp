// chimora.exe: the time-signal clock for Windows.
#include "clock_program.h"
#include "main_window.h"
#include "notice_boxes.h"
#include "system_services.h"
#include "window_menu_check_marks.h"
#include "window_repaint.h"

#include <windows.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // What only the window has acts on its handle, which createMainWindow sets later.
    chimora::SystemLocalTime localTime;
    chimora::WindowRepaint repaint(chimora::mainWindow);
    chimora::WindowMenuCheckMarks menuMarks(chimora::mainWindow);
    chimora::NoticeBoxes notices(chimora::mainWindow);
    // The sound path comes up before the window and goes down after the message loop.
    const auto program = std::make_unique<chimora::ClockProgram>(
        chimora::ProgramSeams{localTime, repaint, menuMarks, notices});
    return chimora::runMainEntry(instance, showCommand, *program);
}
