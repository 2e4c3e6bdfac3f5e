#pragma once
// A screen for the capture tests: pixels made from their coordinates, a
// list of windows, monitors, a pointer with a small opaque image.

#include "desktop/ScreenGrabber.h"

namespace varnoti::test {

// Pixel (x, y) of the fake screen: opaque, red = x, green = y, blue = x ^ y (low bytes).
inline TColor32 FakePixel(int X, int Y) {
    return 0xFF000000u | (uint32_t(X & 255) << 16) | (uint32_t(Y & 255) << 8) | uint32_t((X ^ Y) & 255);
}

class TFakeScreen : public IScreenGrabber {
public:
    QRect Screen{0, 0, 300, 200};
    std::vector<QRect> MonitorList;
    std::vector<TScreenWindow> WindowList;
    uint32_t Active = 0;
    bool HaveCursor = true;
    TCursorShape CursorShape;
    int Grabs = 0;

    TFakeScreen() {
        CursorShape.Image = TBitmap32(3, 3, 0xFF0000FFu); // a blue 3 x 3 block
        CursorShape.HotSpot = QPoint(1, 1);
        CursorShape.Position = QPoint(50, 40);
    }
    QRect ScreenRect() const override { return Screen; }
    std::vector<QRect> Monitors() const override { return MonitorList.empty() ? std::vector<QRect>{Screen} : MonitorList; }
    bool Grab(const QRect& R, TBitmap32& Out) override {
        ++Grabs;
        if (!Screen.contains(R)) {
            LastError = QStringLiteral("off the screen");
            return false;
        }
        Out.SetSize(R.width(), R.height());
        for (int y = 0; y < R.height(); ++y)
            for (int x = 0; x < R.width(); ++x) Out.SetPixel(x, y, FakePixel(R.x() + x, R.y() + y));
        return true;
    }
    bool Cursor(TCursorShape& Out) override {
        if (!HaveCursor) return false;
        Out = CursorShape;
        return true;
    }
    QPoint PointerPos() override { return CursorShape.Position; }
    void MovePointer(const QPoint& P) override { CursorShape.Position = P; }
    std::vector<TScreenWindow> Windows() override { return WindowList; }
    uint32_t ActiveWindow() override { return Active; }
};

inline TScreenWindow Win(uint32_t Handle, QRect R, TScreenWindowType Type = TScreenWindowType::Normal,
                         bool OverrideRedirect = false, bool Viewable = true) {
    TScreenWindow w;
    w.Handle = Handle;
    w.Rect = R;
    w.Type = Type;
    w.OverrideRedirect = OverrideRedirect;
    w.Viewable = Viewable;
    return w;
}

} // namespace varnoti::test
