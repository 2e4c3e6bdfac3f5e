#pragma once
// Pixel work of the document that touches nothing but its own bitmaps (an
// effect's filter over a private copy of the pixels), which a window may
// run on a worker thread to keep painting. The runner is in place while a
// TPixelWorkScope lives; without one the work runs at once on the calling
// thread.

#include <functional>

namespace varnoti {

using TPixelWorkRunner = std::function<void(const std::function<void()>& Work)>;

class TPixelWorkScope {
public:
    explicit TPixelWorkScope(TPixelWorkRunner Runner);
    ~TPixelWorkScope();
    TPixelWorkScope(const TPixelWorkScope&) = delete;
    TPixelWorkScope& operator=(const TPixelWorkScope&) = delete;

private:
    TPixelWorkRunner FPrevious;
};

// True while a runner is in place.
bool PixelWorkRunnerSet();
// Runs Work with the runner in place (raising what the work raised), else
// here.
void RunPixelWork(const std::function<void()>& Work);

} // namespace varnoti
