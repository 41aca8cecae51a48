#pragma once
// Forced into every translation unit but the terminal's: only the terminal layer may talk to
// curses, so its entry points are poisoned everywhere else and including curses.h fails to build.
#pragma GCC poison initscr endwin newwin wrefresh wgetch
