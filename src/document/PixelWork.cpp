#include "document/PixelWork.h"

#include <utility>

namespace varnoti {

namespace {

// The document's thread only sets and reads it.
TPixelWorkRunner& Runner() {
    static TPixelWorkRunner r;
    return r;
}

} // namespace

TPixelWorkScope::TPixelWorkScope(TPixelWorkRunner R) : FPrevious(std::move(Runner())) { Runner() = std::move(R); }

TPixelWorkScope::~TPixelWorkScope() { Runner() = std::move(FPrevious); }

bool PixelWorkRunnerSet() { return static_cast<bool>(Runner()); }

void RunPixelWork(const std::function<void()>& Work) {
    // Taken out while it runs: work asked for meanwhile (from the window's
    // event loop) runs at once instead of nesting.
    TPixelWorkRunner runner = std::move(Runner());
    Runner() = nullptr;
    struct TPutBack {
        TPixelWorkRunner& R;
        ~TPutBack() { Runner() = std::move(R); }
    } putBack{runner};
    if (runner) runner(Work);
    else Work();
}

} // namespace varnoti
