// KumoyomiSaverSetUp.exe: copies the saver and its files into place; takes no arguments.
#include <windows.h>

#include "setup/setup_window_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return kumoyomi::setup::RunSetupWindow(instance); }
