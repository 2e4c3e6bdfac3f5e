#pragma once
// For threads that already share the cores among themselves (the batch's
// jobs): while a TSerialLoops lives, the row-parallel loops (ParallelFor)
// started on this thread run on it, instead of each loop starting threads of
// its own (more threads than cores, and a start and a join per loop).

namespace varnoti {

class TSerialLoops {
public:
    TSerialLoops();
    ~TSerialLoops();
    TSerialLoops(const TSerialLoops&) = delete;
    TSerialLoops& operator=(const TSerialLoops&) = delete;

private:
    bool FWas;
};

} // namespace varnoti
