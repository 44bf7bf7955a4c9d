// A game layer that reaches into a host.
#include "hosts/window/sdl_display.h"
