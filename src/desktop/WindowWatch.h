#pragma once
// Watching a window of this program leave the screen, for back ends that
// can tell (a screen grabber may implement it beside IScreenGrabber). A
// capture hides the editor first and reads the screen once the editor is
// off it.

#include <cstdint>

namespace varnoti {

// Whether a window is still on the screen, as far as a back end can tell.
enum class TWindowShown { Shown, Gone, Unknown };

class IWindowWatch {
public:
    virtual ~IWindowWatch() = default;
    // The top-level window holding Window (a native window of this
    // program): the window manager's frame around it, or Window itself; 0
    // when unknown. Asked before Window is hidden.
    virtual uint32_t FrameOf(uint32_t Window) = 0;
    // Whether Window or Frame (as FrameOf gave it; 0: none) is still
    // viewable: a window being hidden is off the screen once both are gone.
    virtual TWindowShown WindowShown(uint32_t Window, uint32_t Frame) = 0;
    // Whether a compositing manager draws the screen: a window it has seen
    // unmapped leaves the screen only at its next frame.
    virtual bool CompositorRunning() = 0;
};

} // namespace varnoti
