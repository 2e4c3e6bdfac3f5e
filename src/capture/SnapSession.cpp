/*
 * Runs the picker's state machine over a frozen screen. The window feeds in pointer, button,
 * double-click, key and timer events, and each one updates the current point, rectangle or polygon
 * according to the mode. This goes on until the session becomes Taken, with FResult copied from
 * the frozen pixels, or Cancelled; after that, these events are ignored. Paint draws the mode's
 * overlay and the magnifier panel onto a painter over the frozen screen. OverlayRegion gives the
 * pixels that overlay covers, for partial repaints, and Render combines screen and overlay into
 * one image.
 */
#include "capture/SnapSession.h"

#include "capture/ColorCodes.h"
#include "capture/SnapGeometry.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace varnoti {

namespace {
constexpr TColor32 kMarkerGrey = 0xFF808080u; // the inverted marker would vanish on it
const QColor kYellow(255, 255, 0);
} // namespace

TSnapSession::TSnapSession(TSnapMode Mode, TFrozenScreen Frozen, int SnapWidth, int SnapHeight)
    : FSnapMode(Mode), FFrozen(std::move(Frozen)), FSnapWidth(SnapWidth), FSnapHeight(SnapHeight) {
    // A missing bitmap is replaced by an empty one, so every later dereference of FFrozen.Pixels
    // reaches a valid, possibly empty, bitmap.
    if (!FFrozen.Pixels) FFrozen.Pixels = std::make_shared<TBitmap32>();
}

void TSnapSession::SetStrings(const std::array<QString, 7>& S) { FStrings = S; }

void TSnapSession::Start(const QPoint& Pointer) {
    FCurPoint = Pointer;
    // The fixed and window modes set their frame here, so it shows before the first move.
    if (FSnapMode == smFixRect) FCurRect = FixRectAt(Pointer, FSnapWidth, FSnapHeight);
    if (FSnapMode == smWindow) UpdateWindowRect();
}

TColor32 TSnapSession::PixelAt(const QPoint& P) const {
    const TBitmap32& b = *FFrozen.Pixels;
    // P indexes the bitmap directly; anything outside it reads as opaque black.
    if (P.x() < 0 || P.y() < 0 || P.x() >= b.Width() || P.y() >= b.Height()) return 0xFF000000u;
    return b.Pixel(P.x(), P.y());
}

void TSnapSession::MouseMove(const QPoint& P) {
    if (FState != TState::Running) return;
    FCurPoint = P;
    // Before the first press, rectangle mode only tracks the pointer for the cross-hair.
    if (FSnapMode == smRect && FStarted) FCurRect = SpanRect(FStartPoint, P);
    else if (FSnapMode == smFixRect) FCurRect = FixRectAt(P, FSnapWidth, FSnapHeight);
}

void TSnapSession::ButtonDown(const QPoint& P) { DoMouseDownLeftButton(P); }

void TSnapSession::RightButtonUp() {
    if (FState == TState::Running) FState = TState::Cancelled;
}

void TSnapSession::DoMouseDownLeftButton(QPoint P) {
    if (FState != TState::Running) return;
    // Either coordinate being -1 selects the current pointer; this is how Enter presses.
    if (P.x() == -1 || P.y() == -1) P = FCurPoint;
    switch (FSnapMode) {
    case smRect:
        if (!FStarted) {
            FStartPoint = P;
            FStarted = true;
            FCurRect = SpanRect(P, P);
        } else {
            FCurRect = SpanRect(FStartPoint, P);
            Take(FCurRect);
        }
        break;
    case smWindow:
        // The first press only starts; the second takes the framed window.
        FCurPoint = P;
        if (!FStarted) {
            FStarted = true;
        } else {
            UpdateWindowRect();
            Take(FCurRect);
        }
        break;
    case smPolygon:
        // A point equal to the last one is not added again, so repeated presses at one place give
        // a single corner.
        if (FPoints.empty() || FPoints.back() != P) FPoints.push_back(P);
        break;
    case smFixRect:
        FCurRect = FixRectAt(P, FSnapWidth, FSnapHeight);
        // Clamped to the screen here, then to the bitmap in Take.
        Take(ClampRect(FCurRect, FFrozen.Screen));
        break;
    case smPickColor:
        // Without FTakeColor, a press only closes the colour view.
        if (FTakeColor) Take(QRect(P, QSize(1, 1)));
        else FState = TState::Cancelled;
        break;
    default: break;
    }
}

void TSnapSession::DoubleClick(const QPoint& P) {
    if (FState != TState::Running || FSnapMode != smPolygon) return;
    // The double click's first press has already added its point.
    if (FPoints.empty() || FPoints.back() != P) FPoints.push_back(P);
    // Fewer than three corners cancels the session in TakePolygon.
    TakePolygon();
}

void TSnapSession::TakePolygon() {
    TBitmap32 out;
    // Fewer than three points, or a polygon wholly off the bitmap, cancels instead of giving an
    // empty result.
    if (!CapturePolygon(*FFrozen.Pixels, FPoints, out)) {
        FState = TState::Cancelled;
        return;
    }
    FResult = std::move(out);
    FState = TState::Taken;
}

void TSnapSession::Take(const QRect& R) {
    // Clamped to the frozen bitmap; if nothing is left, the session cancels rather than giving an
    // empty result.
    const QRect r = R.intersected(FFrozen.Pixels->BoundsRect());
    if (r.isEmpty()) {
        FState = TState::Cancelled;
        return;
    }
    FResult = CopyRect(*FFrozen.Pixels, r);
    FState = TState::Taken;
}

bool TSnapSession::Key(int QtKey) {
    if (FState != TState::Running) return false;
    QPoint d;
    switch (QtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: DoMouseDownLeftButton(QPoint(-1, -1)); return true;
    case Qt::Key_Escape: FState = TState::Cancelled; return true;
    case Qt::Key_Left: d = QPoint(-1, 0); break;
    case Qt::Key_Right: d = QPoint(1, 0); break;
    case Qt::Key_Up: d = QPoint(0, -1); break;
    case Qt::Key_Down: d = QPoint(0, 1); break;
    default: return false;
    }
    const QRect s = FFrozen.Screen;
    QPoint p = FCurPoint + d;
    // Moves one pixel per key press and stays on the screen: Left at (0, 5), on a screen whose
    // left edge is 0, stays at (0, 5).
    p.setX(std::clamp(p.x(), s.left(), s.right()));
    p.setY(std::clamp(p.y(), s.top(), s.bottom()));
    // With MovePointer set, FCurPoint is not changed here; it follows when the window reports the
    // moved pointer.
    if (MovePointer) MovePointer(p);
    else MouseMove(p);
    return true;
}

void TSnapSession::Tick() {
    if (FSnapMode != smWindow || FState != TState::Running) return;
    UpdateWindowRect();
    // Flipping on each tick makes the frame blink. MouseMove does not look the window up in this
    // mode, so the frame follows the pointer only here, at Start and on a press.
    FDisplayWindow = !FDisplayWindow;
}

void TSnapSession::UpdateWindowRect() {
    const TScreenWindow* w = WindowAt(FFrozen.Windows, FCurPoint);
    // No window under the pointer gives handle 0 and an empty rectangle, which draws no frame.
    FCurHandle = w ? w->Handle : 0;
    FCurRect = w ? w->Rect.intersected(FFrozen.Screen) : QRect();
}

QRect TSnapSession::MonitorOfPointer() const { return MonitorAt(FFrozen.Monitors, FCurPoint, FFrozen.Screen); }

QImage TSnapSession::Render() const {
    // A converted copy, so painting the overlay leaves the frozen bitmap untouched.
    QImage img = FFrozen.Pixels->ToImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    Paint(p);
    return img;
}

QImage TSnapSession::FrozenImage() const {
    const TBitmap32& b = *FFrozen.Pixels;
    if (b.Width() <= 0 || b.Height() <= 0) return QImage();
    // Screen pixels are opaque: read as they are, without a converted copy.
    const QImage v = b.View();
    // Wraps the view's bits without copying them; Format_RGB32 ignores the top byte.
    return QImage(v.constBits(), v.width(), v.height(), v.bytesPerLine(), QImage::Format_RGB32);
}

QRegion TSnapSession::OverlayRegion() const {
    const QRect all = FFrozen.Screen;
    QRegion r;
    // The four sides of R, Width pixels thick inside it, one more around.
    const auto sides = [&r](const QRect& R, int Width) {
        if (R.isEmpty()) return;
        // Example: R at 10, 10, sized 100 x 50, with Width 1 gives a 102 x 52 outer box with bands
        // two pixels thick. These cover R's own border and the pixel just outside it.
        const QRect o = R.adjusted(-1, -1, 1, 1);
        const int w = Width + 1;
        r += QRect(o.left(), o.top(), o.width(), w);
        r += QRect(o.left(), o.bottom() - w + 1, o.width(), w);
        r += QRect(o.left(), o.top(), w, o.height());
        r += QRect(o.right() - w + 1, o.top(), w, o.height());
    };
    switch (FSnapMode) {
    case smRect:
        if (!FStarted) {
            // Before the first press, the overlay is one full-width and one full-height line
            // through the pointer.
            r += QRect(all.left(), FCurPoint.y(), all.width(), 1);
            r += QRect(FCurPoint.x(), all.top(), 1, all.height());
        } else {
            sides(FCurRect, 1);
        }
        break;
    case smPolygon: {
        // Each segment's box, one pixel wider around.
        const auto segment = [&r](const QPoint& A, const QPoint& B) {
            // Normalized, so a segment drawn leftward or upward still gives a positive box.
            r += QRect(A, B).normalized().adjusted(-1, -1, 1, 1);
        };
        for (size_t i = 1; i < FPoints.size(); ++i) segment(FPoints[i - 1], FPoints[i]);
        if (!FPoints.empty()) segment(FPoints.back(), FCurPoint);
        break;
    }
    case smFixRect: sides(FCurRect, 1); break;
    case smWindow:
        // A 5-pixel band inside the window plus one outside, covering the 4-pixel pen that Paint
        // draws 2 pixels in.
        if (FDisplayWindow && !FCurRect.isEmpty()) sides(FCurRect, 5);
        break;
    default: break;
    }
    // The same four modes and the same placement that DrawInfoPanel uses.
    if (FSnapMode == smRect || FSnapMode == smPolygon || FSnapMode == smFixRect || FSnapMode == smPickColor)
        r += InfoPanelRect(FSnapMode, FCurPoint, MonitorOfPointer(), FSnapHeight);
    return r;
}

void TSnapSession::Paint(QPainter& P) const {
    const QRect all = FFrozen.Screen;
    const auto notXorPen = [&P](int Width) {
        // ~(source XOR destination) done twice with one source restores the destination, so the
        // frame shows on any background.
        P.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        P.setPen(QPen(QColor(255, 0, 0), Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        P.setBrush(Qt::NoBrush);
    };
    // On the rectangle's own border pixels, each once (a stroked outline
    // may touch a corner twice where it is clipped, and the inverting pen
    // would then take it back).
    const auto outline = [&P](const QRect& R) {
        if (R.isEmpty()) return;
        const QBrush b(QColor(255, 0, 0));
        P.fillRect(QRect(R.left(), R.top(), R.width(), 1), b);
        if (R.height() > 1) P.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), b);
        if (R.height() > 2) {
            P.fillRect(QRect(R.left(), R.top() + 1, 1, R.height() - 2), b);
            if (R.width() > 1) P.fillRect(QRect(R.right(), R.top() + 1, 1, R.height() - 2), b);
        }
    };
    P.save();
    switch (FSnapMode) {
    case smRect:
        if (!FStarted) {
            // Inverted lines stay visible on any background.
            P.setCompositionMode(QPainter::RasterOp_NotDestination);
            P.setPen(QPen(Qt::black, 1));
            P.drawLine(all.left(), FCurPoint.y(), all.right(), FCurPoint.y());
            P.drawLine(FCurPoint.x(), all.top(), FCurPoint.x(), all.bottom());
        } else {
            notXorPen(1);
            outline(FCurRect);
        }
        break;
    case smPolygon:
        notXorPen(1);
        for (size_t i = 1; i < FPoints.size(); ++i) P.drawLine(FPoints[i - 1], FPoints[i]);
        if (!FPoints.empty()) P.drawLine(FPoints.back(), FCurPoint);
        break;
    case smFixRect:
        notXorPen(1);
        outline(FCurRect);
        break;
    case smWindow:
        if (FDisplayWindow && !FCurRect.isEmpty()) {
            notXorPen(4);
            P.drawRect(FCurRect.adjusted(2, 2, -2, -2)); // the thick pen stays inside the window
        }
        break;
    default: break;
    }
    P.restore();
    // Only the four modes with a panel draw one; the others reset FInfoRect, so no panel area is
    // reported.
    if (FSnapMode == smRect || FSnapMode == smPolygon || FSnapMode == smFixRect || FSnapMode == smPickColor)
        DrawInfoPanel(P);
    else
        FInfoRect = QRect();
}

void TSnapSession::DrawInfoPanel(QPainter& P) const {
    const QRect r = InfoPanelRect(FSnapMode, FCurPoint, MonitorOfPointer(), FSnapHeight);
    // Stored for InfoRect; the field is mutable because painting is const.
    FInfoRect = r;
    P.save();
    // Nothing of the panel leaves it (a window repaints only the panel's
    // place after a move).
    P.setClipRect(r, Qt::IntersectClip);
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A dark, see-through panel: the frozen screen at 100 of 255 over black.
    P.fillRect(r, Qt::black);
    const QRect src = r.intersected(FFrozen.Pixels->BoundsRect());
    if (!src.isEmpty()) {
        // The screen under the panel is dimmed: 100/255 of it is drawn over black.
        P.setOpacity(100.0 / 255.0);
        P.drawImage(src.topLeft(), FFrozen.Pixels->View(), src);
        P.setOpacity(1.0);
    }
    // Magnifier: 13 x 13 pixels around the pointer, six times larger.
    const int mx = r.left() + 10, my = r.top() + 10;
    // Cells are 6 pixels, 13 across, starting 10 pixels in, so the grid is 78 pixels wide. The
    // centre cell (i = 6) starts at 10 + 36 = 46, where the marker goes.
    for (int j = 0; j < 13; ++j)
        for (int i = 0; i < 13; ++i) {
            const TColor32 c = PixelAt(FCurPoint + QPoint(i - 6, j - 6));
            // Forced opaque so no magnifier cell lets the panel show through.
            P.fillRect(mx + i * 6, my + j * 6, 6, 6, QColor::fromRgb(c | 0xFF000000u));
        }
    const TColor32 here = PixelAt(FCurPoint) | 0xFF000000u;
    const QRect marker(r.left() + 46, r.top() + 46, 6, 6);
    // Only an exactly mid-grey pixel under the pointer gets a black marker; any other gets an
    // inverting one.
    if (here == kMarkerGrey) {
        P.setPen(QPen(Qt::black, 1));
    } else {
        P.setCompositionMode(QPainter::RasterOp_NotDestination);
        P.setPen(QPen(Qt::white, 1));
    }
    P.setBrush(Qt::NoBrush);
    // Shrunk by one because a 1-pixel pen's outline spans one pixel more than the rectangle, so
    // the marker frames exactly the 6 x 6 centre cell.
    P.drawRect(marker.adjusted(0, 0, -1, -1));
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    P.setFont(f);
    // Text starts to the right of the magnifier, which ends 88 pixels in.
    const int tx = r.left() + 102;
    const auto text = [&P, &r](int X, int Dy, const QColor& C, const QString& S) {
        P.setPen(C);
        P.drawText(QRect(X, r.top() + Dy, r.right() - X, 16), int(Qt::AlignLeft | Qt::AlignTop) | int(Qt::TextSingleLine), S);
    };
    const TColor color = ColorOfPixel(here);
    if (FSnapMode == smPickColor) {
        const QStringList t = PickColorPanelTexts(color);
        for (int i = 0; i < t.size(); ++i) text(tx, 14 + 22 * i, kYellow, t[i]);
    } else {
        // The coordinates go on the first line and the colour on the third; the second line holds
        // the size only while a rectangle is shown.
        text(tx, 14, kYellow, FStrings[2] + QStringLiteral(" (%1, %2)").arg(FCurPoint.x()).arg(FCurPoint.y()));
        // TColor keeps red in its low byte, so the numbers read red, green, blue.
        text(tx, 58, kYellow,
             FStrings[1] + QStringLiteral(" (%1, %2, %3)").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF));
        if ((FSnapMode == smRect && FStarted) || FSnapMode == smFixRect)
            text(tx, 36, kYellow, FStrings[0] + QStringLiteral(" (%1 × %2)").arg(FCurRect.width()).arg(FCurRect.height()));
        QString hint;
        // Rectangle mode hints to press to start before the first corner and to finish after it.
        // The polygon has its own hint, and the fixed rectangle uses the finish hint.
        if (FSnapMode == smRect) hint = FStarted ? FStrings[4] : FStrings[3];
        else if (FSnapMode == smPolygon) hint = FStrings[5];
        else hint = FStrings[4];
        text(r.left() + 17, 97, Qt::white, hint);
        text(r.left() + 17, 113, Qt::white, FStrings[6]);
    }
    P.restore();
}

} // namespace varnoti
