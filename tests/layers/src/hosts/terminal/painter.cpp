// A host that reaches into another host.
#include "hosts/window/sdl_display.h"
