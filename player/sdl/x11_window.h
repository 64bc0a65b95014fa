// Part of the platform layer: the X11 side of building Form1's window while it is hidden:
// the visual it is built with, and what it asks of the window manager, which decides its
// buttons, window menu and place; and the end of the program when the X server goes away.
#pragma once

#include <X11/Xlib.h>

namespace player {

// Under X11 SDL prefers a DirectColor visual with a colormap of its own, whose colours are
// right only while a window manager installs that colormap; the screen's default visual
// and colormap are right on every display, the 8-bit ones with a single colormap included.
// When `window` lacks the default visual, tells SDL to build its windows with that visual
// and returns true: the window must be built again.
bool ask_for_default_visual(Display* display, ::Window window);

// No window-menu functions but moving, and no decorations but the title and border:
// a window manager that honours this shows no buttons and no window menu.
void ask_for_move_only(Display* display, ::Window window);

// SDL asks for the position it chose itself; without that request a window manager
// places the window where it puts new windows.
void leave_placement_to_window_manager(Display* display, ::Window window);

// From now on a lost connection to the X server ends the program at once with a message
// on standard error and the failed exit status.
void exit_on_lost_connection();

}  // namespace player
