#pragma once
// The ways the screen can be captured.

namespace varnoti {

enum TSnapMode {
    smRect = 0,         // drag a rectangle: first press one corner, second press takes it
    smPolygon = 1,      // click the corners; a double click takes the polygon
    smFixRect = 2,      // a rectangle of given size follows the pointer; a press takes it
    smWindow = 3,       // the window under the pointer, framed; confirming takes it
    smActiveWindow = 4, // the focused window, at once
    smMenu = 5,         // the open menus, at once
    smFullScreen = 6,   // the whole screen, at once
    smPickColor = 7     // the frozen screen with the colour codes; a press ends it
};

} // namespace varnoti
