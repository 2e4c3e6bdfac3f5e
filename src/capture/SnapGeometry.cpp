/*
 * Geometry and pixel helpers for captures that work only on QRects, window lists and TBitmap32,
 * with no state between calls. SpanRect, FixRectAt and ClampRect turn pointer positions into
 * capture areas, and MonitorAt and InfoPanelRect place the magnifier panel. CapturePolygon,
 * CopyRect and ComposeMenus copy pixels out of a screen bitmap. MenuChain, CutOffPanel and
 * ActiveWindowRect choose areas from window lists, and DrawCursor blends the pointer image into a
 * capture.
 */
#include "capture/SnapGeometry.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace varnoti {

QRect SpanRect(const QPoint& A, const QPoint& B) {
    const int l = std::min(A.x(), B.x());
    const int t = std::min(A.y(), B.y());
    const int r = std::max(A.x(), B.x());
    const int b = std::max(A.y(), B.y());
    // Example: A (5, 5) and B (2, 8) give left 2, top 5, right 5, bottom 8, a 4 x 4 rectangle.
    return QRect(QPoint(l, t), QPoint(r, b)); // QRect's right and bottom are inclusive
}

QRect FixRectAt(const QPoint& P, int Width, int Height) {
    // A negative size becomes 0, which gives an empty rectangle.
    return QRect(P.x(), P.y(), std::max(0, Width), std::max(0, Height));
}

QRect ClampRect(const QRect& R, const QRect& Screen) { return R.intersected(Screen); }

QRect MonitorAt(const std::vector<QRect>& Monitors, const QPoint& P, const QRect& Whole) {
    if (Monitors.empty()) return Whole;
    const QRect* best = &Monitors.front();
    int64_t bestDist = std::numeric_limits<int64_t>::max();
    for (const QRect& m : Monitors) {
        // A containing monitor wins at once. Otherwise the squared distance from P to the
        // monitor's nearest edge is compared, and ties keep the earlier monitor.
        if (m.contains(P)) return m;
        const int dx = P.x() < m.left() ? m.left() - P.x() : (P.x() > m.right() ? P.x() - m.right() : 0);
        const int dy = P.y() < m.top() ? m.top() - P.y() : (P.y() > m.bottom() ? P.y() - m.bottom() : 0);
        // Kept in 64 bits so the squares of large gaps cannot overflow int.
        const int64_t d = int64_t(dx) * dx + int64_t(dy) * dy;
        if (d < bestDist) {
            bestDist = d;
            best = &m;
        }
    }
    return *best;
}

QRect InfoPanelRect(TSnapMode Mode, const QPoint& P, const QRect& Screen, int SnapHeight) {
    // Exclusive right and bottom edges, unlike QRect::right() and bottom().
    const int screenRight = Screen.x() + Screen.width();
    const int screenBottom = Screen.y() + Screen.height();
    int left = P.x();
    int top = P.y();
    switch (Mode) {
    case smRect:
    case smPolygon:
    case smPickColor:
        left = P.x() + 20;
        top = P.y() + 13;
        // Example: P.x 1800 on a monitor starting at 0 and 1920 wide gives 1820. Since 1820 + 220
        // reaches 1920, the panel moves left to 1800 - 20 - 220 = 1560.
        if (left + kInfoPanelWidth >= screenRight) left = P.x() - 20 - kInfoPanelWidth;
        if (top + kInfoPanelHeight >= screenBottom) top = P.y() - 13 - kInfoPanelHeight;
        break;
    case smFixRect:
        // The fixed rectangle hangs from the pointer, so the panel goes 8 pixels below its bottom
        // and keeps the pointer's x unless that overflows.
        top = P.y() + SnapHeight + 8;
        if (left + kInfoPanelWidth >= screenRight) left = P.x() - 8 - kInfoPanelWidth;
        if (top + kInfoPanelHeight >= screenBottom) top = P.y() - 8 - kInfoPanelHeight;
        break;
    // Any other mode puts the panel's top left at the pointer.
    default: break;
    }
    return QRect(left, top, kInfoPanelWidth, kInfoPanelHeight);
}

TBitmap32 CopyRect(const TBitmap32& Src, const QRect& R) {
    // R is clamped to Src, so the result may be smaller than R or empty.
    const QRect r = R.intersected(Src.BoundsRect());
    TBitmap32 out(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y)
        std::copy_n(Src.ScanLine(r.y() + y) + r.x(), r.width(), out.ScanLine(y));
    return out;
}

bool CapturePolygon(const TBitmap32& Screen, const std::vector<QPoint>& Points, TBitmap32& Out) {
    Out.SetSize(0, 0);
    // Out is emptied first, so every false return leaves it empty.
    if (Points.size() < 3) return false;
    const QRegion region(QPolygon(QList<QPoint>(Points.begin(), Points.end())), Qt::WindingFill);
    const QRect box = region.boundingRect().intersected(Screen.BoundsRect());
    if (box.width() <= 0 || box.height() <= 0) return false;
    Out.SetSize(box.width(), box.height());
    Out.Clear(0); // outside the polygon stays transparent
    // The region is a set of non-overlapping rectangles. Each is clamped to the box and copied row
    // by row at its offset from the box's top left.
    for (const QRect& r : region) {
        const QRect part = r.intersected(box);
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::copy_n(Screen.ScanLine(y) + part.left(), part.width(),
                        Out.ScanLine(y - box.top()) + (part.left() - box.left()));
    }
    return true;
}

bool IsMenuWindow(const TScreenWindow& W) {
    // A window must be both viewable and override-redirect to count.
    if (!W.Viewable || !W.OverrideRedirect) return false;
    if (W.Type != TScreenWindowType::Menu && W.Type != TScreenWindowType::Normal) return false;
    return W.Rect.width() > 60 && W.Rect.width() < 800;
}

std::vector<TScreenWindow> MenuChain(const std::vector<TScreenWindow>& Windows) {
    std::vector<TScreenWindow> chain;
    for (const TScreenWindow& w : Windows) {
        if (!IsMenuWindow(w)) continue;
        // The chain ends at the first menu that does not overlap the one added last. Non-menu
        // windows in between are skipped without ending it.
        if (!chain.empty() && !chain.back().Rect.intersects(w.Rect)) break;
        chain.push_back(w);
    }
    return chain;
}

TBitmap32 ComposeMenus(const std::vector<TScreenWindow>& Chain, const TBitmap32& ScreenPart, const QRect& Union) {
    // Pixels covered by no menu rectangle stay opaque white.
    TBitmap32 out(Union.width(), Union.height(), 0xFFFFFFFFu);
    // The screen already shows the upper menus above the lower ones, so each
    // menu's rectangle is copied from it, last first.
    for (auto it = Chain.rbegin(); it != Chain.rend(); ++it) {
        // Moves the menu rectangle into ScreenPart's coordinates, with Union's top left becoming
        // (0, 0), and clamps it there.
        const QRect r = it->Rect.intersected(Union).translated(-Union.topLeft()).intersected(ScreenPart.BoundsRect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(ScreenPart.ScanLine(y) + r.left(), r.width(), out.ScanLine(y) + r.left());
    }
    return out;
}

QRect CutOffPanel(const QRect& R, const QRect& Panel, const QRect& Screen) {
    if (!R.intersects(Panel)) return R;
    QRect r = R;
    const int sl = Screen.left(), st = Screen.top();
    const int panelRight = Panel.x() + Panel.width();
    const int panelBottom = Panel.y() + Panel.height();
    const int screenRight = Screen.x() + Screen.width();
    // The side is judged by where the panel touches the monitor's edges. At the left and top and
    // spanning the full width, it is a top panel; at the left and top otherwise, a left panel; at
    // the left but lower, a bottom panel; anywhere else, a right panel. Example: a top panel at 0,
    // 0, 1920 x 30 raises R's top to at least 30.
    if (Panel.left() <= sl && Panel.top() <= st && panelRight >= screenRight) {
        r.setTop(std::max(r.top(), panelBottom)); // along the top
    } else if (Panel.left() <= sl && Panel.top() <= st) {
        r.setLeft(std::max(r.left(), panelRight)); // along the left
    } else if (Panel.left() <= sl) {
        r.setBottom(std::min(r.bottom(), Panel.top() - 1)); // along the bottom
    } else {
        r.setRight(std::min(r.right(), Panel.left() - 1)); // along the right
    }
    // A panel that covers all of R leaves an inverted rectangle, which is returned as an empty
    // one.
    return r.isValid() ? r : QRect();
}

QRect ActiveWindowRect(const std::vector<TScreenWindow>& Windows, uint32_t Active, const QRect& Screen,
                       const std::vector<QRect>& Monitors) {
    // Handle 0 means there is no active window.
    if (Active == 0) return QRect();
    const auto it = std::find_if(Windows.begin(), Windows.end(),
                                 [Active](const TScreenWindow& w) { return w.Handle == Active; });
    if (it == Windows.end() || !it->Viewable || it->Type == TScreenWindowType::Desktop) return QRect();
    QRect r = it->Rect.intersected(Screen);
    for (const TScreenWindow& w : Windows) {
        // Once nothing is left, no further panel can change the result.
        if (r.isEmpty()) break;
        if (w.Type != TScreenWindowType::Dock || !w.Viewable || w.Handle == Active) continue;
        // Each dock is judged against the monitor under its own centre, so a panel on a second
        // monitor is measured from that monitor's edges.
        r = CutOffPanel(r, w.Rect, MonitorAt(Monitors, w.Rect.center(), Screen));
    }
    return r.isEmpty() ? QRect() : r;
}

const TScreenWindow* WindowAt(const std::vector<TScreenWindow>& Windows, const QPoint& P, uint32_t Exclude) {
    // The first match in list order wins, so the list's order decides which of several overlapping
    // windows is found.
    for (const TScreenWindow& w : Windows)
        if (w.Viewable && w.Handle != Exclude && w.Rect.contains(P)) return &w;
    return nullptr;
}

bool DrawCursor(TBitmap32& B, const QRect& Area, const TCursorShape& Cursor) {
    // Only the pointer's position has to lie in Area; its image is clipped to B below.
    if (!Area.contains(Cursor.Position) || Cursor.Image.Empty()) return false;
    // The image's origin in B's coordinates: position, minus hot spot, minus Area's top left.
    const QPoint at = Cursor.Position - Cursor.HotSpot - Area.topLeft();
    const QRect dst = QRect(at, QSize(Cursor.Image.Width(), Cursor.Image.Height())).intersected(B.BoundsRect());
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        TColor32* d = B.ScanLine(y);
        const TColor32* s = Cursor.Image.ScanLine(y - at.y());
        for (int x = dst.left(); x <= dst.right(); ++x) {
            const TColor32 c = s[x - at.x()];
            const uint32_t a = c >> 24;
            // Fully transparent pointer pixels leave the screen pixel untouched.
            if (a == 0) continue;
            const TColor32 o = d[x];
            // A rounded blend for each channel. With a = 128, pointer 255 over screen 0 gives
            // (32640 + 127) / 255 = 128.
            const auto mix = [a](uint32_t f, uint32_t b) { return (f * a + b * (255 - a) + 127) / 255; };
            const uint32_t oa = o >> 24;
            // The new alpha is a plus the remaining share of the old one. Example: a 128 over an
            // opaque pixel gives 128 + 127 = 255.
            const uint32_t na = a + (oa * (255 - a) + 127) / 255;
            d[x] = (na << 24) | (mix((c >> 16) & 255, (o >> 16) & 255) << 16) |
                   (mix((c >> 8) & 255, (o >> 8) & 255) << 8) | mix(c & 255, o & 255);
        }
    }
    return true;
}

} // namespace varnoti
