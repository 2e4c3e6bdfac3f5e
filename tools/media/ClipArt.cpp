/*
 * Draws a fixed set of 128 x 128 clip-art pictures with QPainter and returns them with a folder, a
 * category and a name for each. Each picture function starts from the transparent canvas of Blank,
 * builds a QPainterPath outline in canvas pixels around the centre 64,64, and hands it to Shape,
 * which paints a blurred offset shadow, the fill and a round-jointed outline. Most pictures then
 * call Gloss, which lays a white fade over the top half of the shape, clipped to it. DrawClipArt
 * calls the pictures in a fixed order and converts each result to plain ARGB32.
 */
#include "ClipArt.h"

#include "MediaArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace mediaart {

namespace {

// Side of every canvas; the hard-coded coordinates in the picture functions assume it, with 64 as
// the centre.
constexpr int kSize = 128;

// QImage leaves new pixel data uninitialised, so the fill makes every pixel not painted later come
// out fully transparent.
QImage Blank() {
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Fills Path with Fill and outlines it with Line, over a soft shadow.
void Shape(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& line, qreal width = 3) {
    // The shadow gets its own layer so that Blur softens only the shadow and not shapes already on
    // p.
    QImage shadow = Blank();
    {
        QPainter s(&shadow);
        s.setRenderHint(QPainter::Antialiasing);
        // Shadow offset: 2.5 px right and 3.5 px down, black at alpha 110.
        s.translate(2.5, 3.5);
        s.fillPath(path, QColor(0, 0, 0, 110));
    }
    Blur(shadow, 3);
    // Drawn at 0,0 through p's transform; every caller keeps p untransformed, so the shadow layer
    // lines up with the canvas.
    p.drawImage(0, 0, shadow);
    p.fillPath(path, fill);
    // A width of 0 or less leaves only shadow and fill.
    if (width > 0) {
        p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without clearing the brush, drawPath would fill the path a second time over the
        // gradient.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

// The gradient runs in canvas coordinates, not per shape, and pads beyond y0 and y1; a shape from
// y 30 to 98 therefore gets only the middle of the colour range.
QLinearGradient Vertical(QColor top, QColor bottom, qreal y0 = 8, qreal y1 = 120) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A gloss band over the upper half of a shape.
void Gloss(QPainter& p, const QPainterPath& path) {
    // save and restore keep the clip from limiting whatever the caller draws after the gloss.
    p.save();
    p.setClipPath(path);
    const QRectF r = path.boundingRect();
    // Fades from alpha 120 at the top of the bounding box to 0 at its middle; for Disc() the band
    // covers y 10 to 64.
    QLinearGradient g(0, r.top(), 0, r.center().y());
    g.setColorAt(0, QColor(255, 255, 255, 120));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), g);
    p.restore();
}

// length is the full extent along x, shaft and head are thicknesses, headLength is how far the
// head reaches back from the tip. With 104, 30, 66, 44: x0 = -52, tip x1 = 52, head base xh = 8,
// shaft half-height 15, head half-height 33.
QPainterPath Arrow(qreal length, qreal shaft, qreal head, qreal headLength) {
    // Pointing right, centred on the origin.
    const qreal x0 = -length / 2, x1 = length / 2, xh = x1 - headLength;
    QPainterPath a;
    a.moveTo(x0, -shaft / 2);
    a.lineTo(xh, -shaft / 2);
    a.lineTo(xh, -head / 2);
    a.lineTo(x1, 0);
    a.lineTo(xh, head / 2);
    a.lineTo(xh, shaft / 2);
    a.lineTo(x0, shaft / 2);
    a.closeSubpath();
    return a;
}

// The path, not the painter, is rotated about the canvas centre, so the shadow still falls
// down-right and the gradient stays vertical; with y pointing down, 90 turns the arrow downward
// and -135 toward the upper left.
QImage StraightArrow(qreal angle, QColor top, QColor bottom, QColor line) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QTransform t;
    t.translate(64, 64);
    t.rotate(angle);
    const QPainterPath a = t.map(Arrow(104, 30, 66, 44));
    Shape(p, a, Vertical(top, bottom), line);
    Gloss(p, a);
    return img;
}

// Ten corners, mirror-symmetric about y 64, with the tips at x 8 and x 120 and the shaft from y 50
// to 78.
QImage DoubleArrow() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath a;
    a.moveTo(8, 64);
    a.lineTo(42, 30);
    a.lineTo(42, 50);
    a.lineTo(86, 50);
    a.lineTo(86, 30);
    a.lineTo(120, 64);
    a.lineTo(86, 98);
    a.lineTo(86, 78);
    a.lineTo(42, 78);
    a.lineTo(42, 98);
    a.closeSubpath();
    Shape(p, a, Vertical(QColor(120, 214, 120), QColor(34, 139, 60)), QColor(22, 100, 40));
    Gloss(p, a);
    return img;
}

QImage CurvedArrow() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A thick arc from the lower left up over to the right, ending in a head.
    QPainterPath centre;
    centre.moveTo(18, 104);
    centre.cubicTo(18, 40, 60, 26, 92, 40);
    // The stroker turns the centre curve into a 22 px band; flat caps leave the tail end square.
    QPainterPathStroker st;
    st.setWidth(22);
    st.setCapStyle(Qt::FlatCap);
    QPainterPath body = st.createStroke(centre);
    QPainterPath head;
    head.moveTo(80, 14);
    head.lineTo(118, 50);
    head.lineTo(70, 64);
    head.closeSubpath();
    // united merges band and head into one outline, and simplified removes the overlap so the
    // outline does not cross the join.
    const QPainterPath a = body.united(head).simplified();
    Shape(p, a, Vertical(QColor(255, 190, 90), QColor(235, 110, 20)), QColor(170, 70, 10));
    Gloss(p, a);
    return img;
}

QImage BentArrow() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath a;
    a.moveTo(20, 14);
    a.lineTo(46, 14);
    a.lineTo(46, 72);
    a.lineTo(78, 72);
    a.lineTo(78, 48);
    a.lineTo(118, 86);
    a.lineTo(78, 124);
    a.lineTo(78, 100);
    a.lineTo(20, 100);
    a.closeSubpath();
    Shape(p, a, Vertical(QColor(190, 150, 240), QColor(110, 60, 190)), QColor(70, 30, 140));
    Gloss(p, a);
    return img;
}

// kind 0 to 2 pick speech, box and thought bubbles; any other value gives the shout burst.
QImage Bubble(int kind) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath b;
    QColor line(40, 110, 200);
    QBrush fill = Vertical(Qt::white, QColor(226, 238, 252));
    if (kind == 0) { // round speech bubble
        b.addEllipse(QRectF(8, 10, 112, 82));
        QPainterPath tail;
        tail.moveTo(34, 80);
        tail.lineTo(20, 118);
        tail.lineTo(60, 88);
        tail.closeSubpath();
        b = b.united(tail).simplified();
    } else if (kind == 1) { // rounded box
        b.addRoundedRect(QRectF(8, 12, 112, 74), 14, 14);
        QPainterPath tail;
        tail.moveTo(76, 80);
        tail.lineTo(100, 116);
        tail.lineTo(96, 80);
        tail.closeSubpath();
        b = b.united(tail).simplified();
        line = QColor(60, 140, 70);
        fill = Vertical(Qt::white, QColor(228, 246, 228));
    } else if (kind == 2) { // thought cloud
        // The lobes are united one by one into the empty path b, then with a central ellipse,
        // giving one cloud outline.
        const QPointF lobes[] = {{36, 44}, {64, 30}, {92, 42}, {100, 66}, {72, 80}, {40, 76}, {24, 60}};
        for (const QPointF& c : lobes) {
            QPainterPath e;
            e.addEllipse(c, 24, 20);
            b = b.united(e);
        }
        QPainterPath middle;
        middle.addEllipse(QPointF(64, 56), 40, 24);
        b = b.united(middle).simplified();
        // The two small puffs are appended as separate subpaths after simplification, trailing
        // down to the lower left.
        b.addEllipse(QPointF(30, 100), 8, 7);
        b.addEllipse(QPointF(18, 116), 5, 4.5);
        line = QColor(120, 120, 130);
        fill = Vertical(Qt::white, QColor(238, 238, 244));
    } else { // shout burst
        const int spikes = 14;
        // i runs 0 to 28, so the angle goes from 0 to a full turn and the last point repeats the
        // first; even i lie on radius 60, odd on 40, giving 14 spikes, with x stretched by 1.02
        // and y squashed by 0.92.
        for (int i = 0; i <= 2 * spikes; ++i) {
            const qreal a = M_PI * i / spikes;
            const qreal r = (i % 2) ? 40 : 60;
            const QPointF q(64 + r * qCos(a) * 1.02, 64 + r * qSin(a) * 0.92);
            if (i == 0) b.moveTo(q);
            else b.lineTo(q);
        }
        b.closeSubpath();
        line = QColor(200, 40, 30);
        fill = Vertical(QColor(255, 236, 90), QColor(255, 170, 40));
    }
    Shape(p, b, fill, line, 3.5);
    return img;
}

QPainterPath Disc(qreal r = 54) {
    QPainterPath d;
    d.addEllipse(QPointF(64, 64), r, r);
    return d;
}

// check true gives a green disc with a tick, false a red disc with a cross; the white strokes come
// after Gloss so the gloss does not dim them.
QImage Mark(bool check) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath d = Disc();
    if (check) Shape(p, d, Vertical(QColor(110, 210, 110), QColor(30, 140, 50)), QColor(20, 100, 35));
    else Shape(p, d, Vertical(QColor(250, 110, 100), QColor(200, 30, 30)), QColor(150, 20, 20));
    Gloss(p, d);
    p.setPen(QPen(Qt::white, 15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        QPainterPath c;
        c.moveTo(38, 66);
        c.lineTo(56, 84);
        c.lineTo(92, 44);
        // Shape left the brush at NoBrush, so this open path is only stroked, not filled as the
        // triangle it would close.
        p.drawPath(c);
    } else {
        p.drawLine(QPointF(44, 44), QPointF(84, 84));
        p.drawLine(QPointF(84, 44), QPointF(44, 84));
    }
    return img;
}

// Alternates outer and inner radius over 2 * points corners, starting straight up; the centre sits
// at 64,68, 4 px below the canvas centre. For StarPath(5, 56, 23) the top point is at y 12.
QPainterPath StarPath(int points, qreal outer, qreal inner) {
    QPainterPath s;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal a = -M_PI / 2 + M_PI * i / points;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF q(64 + r * qCos(a), 68 + r * qSin(a));
        if (i == 0) s.moveTo(q);
        else s.lineTo(q);
    }
    s.closeSubpath();
    return s;
}

QImage Star(QColor top, QColor bottom, QColor line) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath s = StarPath(5, 56, 23);
    Shape(p, s, Vertical(top, bottom), line);
    Gloss(p, s);
    return img;
}

QImage Badge(int n) {
    static const QColor colours[][2] = {{QColor(90, 160, 250), QColor(20, 90, 200)},
                                        {QColor(255, 150, 80), QColor(225, 80, 20)},
                                        {QColor(110, 210, 130), QColor(30, 140, 60)},
                                        {QColor(200, 130, 240), QColor(120, 50, 190)},
                                        {QColor(250, 100, 120), QColor(200, 30, 60)}};
    // n from 1 to 5 uses each colour pair once; n 6 starts over at the first.
    const auto& c = colours[(n - 1) % 5];
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath d = Disc(52);
    Shape(p, d, Vertical(c[0], c[1]), Qt::white, 6);
    Gloss(p, d);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(64);
    p.setFont(f);
    // The number is drawn twice: a faint dark copy 2 px right and 4 px down as a shadow, then the
    // white digits.
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(QRectF(2, 4, 128, 128), Qt::AlignCenter, QString::number(n));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 128, 128), Qt::AlignCenter, QString::number(n));
    return img;
}

QImage Warning() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath t;
    t.moveTo(64, 14);
    t.lineTo(116, 108);
    t.lineTo(12, 108);
    t.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(10);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Uniting the triangle with its own 10 px round-joined stroke widens it by 5 px on each side
    // and rounds its corners.
    const QPainterPath tri = t.united(stroker.createStroke(t)).simplified();
    Shape(p, tri, Vertical(QColor(255, 220, 70), QColor(245, 170, 20)), QColor(60, 50, 30), 3);
    // The exclamation bar and dot are filled only, with no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 40, 30));
    QPainterPath bar;
    bar.moveTo(58, 44);
    bar.lineTo(70, 44);
    bar.lineTo(67, 80);
    bar.lineTo(61, 80);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(64, 93), 7, 7);
    return img;
}

QImage Info(bool question) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath d = Disc();
    Shape(p, d, Vertical(QColor(100, 180, 255), QColor(20, 100, 210)), QColor(10, 70, 160));
    Gloss(p, d);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(76);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 2, 128, 128), Qt::AlignCenter, question ? QStringLiteral("?") : QStringLiteral("i"));
    return img;
}

QImage Bulb() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Rays, then the glass and the screw base.
    p.setPen(QPen(QColor(255, 200, 40), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        // Angles from pi to 2 pi have negative sines, so the seven rays fan over the upper half,
        // 30 degrees apart, from radius 46 to 58 around 64,54.
        const qreal a = M_PI + M_PI * i / 6;
        p.drawLine(QPointF(64 + 46 * qCos(a), 54 + 46 * qSin(a)), QPointF(64 + 58 * qCos(a), 54 + 58 * qSin(a)));
    }
    QPainterPath glass;
    glass.addEllipse(QPointF(64, 52), 34, 34);
    QPainterPath neck;
    neck.addRoundedRect(QRectF(48, 70, 32, 24), 6, 6);
    glass = glass.united(neck).simplified();
    // The highlight centre sits up and left of the glass centre 64,52.
    QRadialGradient g(QPointF(56, 44), 44);
    g.setColorAt(0, QColor(255, 255, 220));
    g.setColorAt(1, QColor(255, 210, 60));
    Shape(p, glass, g, QColor(200, 140, 20));
    // The base starts where the neck ends at y 94; the two grey lines across it mark the screw
    // thread.
    QPainterPath base;
    base.addRoundedRect(QRectF(48, 94, 32, 20), 5, 5);
    Shape(p, base, Vertical(QColor(200, 200, 210), QColor(120, 120, 135)), QColor(80, 80, 90), 2);
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.drawLine(QPointF(49, 101), QPointF(79, 101));
    p.drawLine(QPointF(49, 107), QPointF(79, 107));
    return img;
}

QImage Pin() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pin;
    // From the tip at 64,122 the outline curves up the left side, arcs over the top of the 80 px
    // circle from its left point to its right point, and curves back down to the tip.
    pin.moveTo(64, 122);
    pin.cubicTo(50, 96, 24, 76, 24, 48);
    pin.arcTo(QRectF(24, 8, 80, 80), 180, -180);
    pin.cubicTo(104, 76, 78, 96, 64, 122);
    pin.closeSubpath();
    Shape(p, pin, Vertical(QColor(255, 110, 90), QColor(200, 30, 30)), QColor(140, 20, 20));
    Gloss(p, pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white hole sits at the centre of that circle.
    p.drawEllipse(QPointF(64, 48), 16, 16);
    return img;
}

QImage Heart() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath h;
    // Four cubics: up the left side from the bottom tip, over the left lobe into the notch at
    // 64,36, over the right lobe, and back down to the tip.
    h.moveTo(64, 116);
    h.cubicTo(20, 84, 6, 62, 10, 40);
    h.cubicTo(14, 16, 52, 8, 64, 36);
    h.cubicTo(76, 8, 114, 16, 118, 40);
    h.cubicTo(122, 62, 108, 84, 64, 116);
    h.closeSubpath();
    Shape(p, h, Vertical(QColor(255, 120, 150), QColor(215, 20, 70)), QColor(150, 10, 50));
    Gloss(p, h);
    return img;
}

QImage Magnifier() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The handle is drawn first so that the ring and its shadow cover its inner end.
    QPainterPath handle;
    handle.moveTo(78, 86);
    handle.lineTo(88, 76);
    handle.lineTo(122, 110);
    handle.lineTo(112, 120);
    handle.closeSubpath();
    Shape(p, handle, Vertical(QColor(120, 90, 60), QColor(70, 45, 25)), QColor(50, 30, 15), 2);
    QPainterPath ring;
    ring.addEllipse(QPointF(54, 54), 42, 42);
    QPainterPath lens;
    lens.addEllipse(QPointF(54, 54), 32, 32);
    QRadialGradient g(QPointF(44, 42), 40);
    g.setColorAt(0, QColor(235, 248, 255, 210));
    g.setColorAt(1, QColor(160, 210, 245, 150));
    // Subtracting the lens from the outer circle leaves a 10 px ring; the lens itself gets a
    // translucent radial fill with no outline or shadow.
    Shape(p, ring.subtracted(lens), Vertical(QColor(210, 210, 220), QColor(120, 120, 140)), QColor(70, 70, 85), 2);
    p.fillPath(lens, g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree: a 60 degree highlight starting at 100 degrees,
    // on the upper left of the lens.
    p.drawArc(QRectF(34, 34, 40, 40), 100 * 16, 60 * 16);
    return img;
}

} // namespace

// Returns 26 entries in this order: six arrows, four callouts, four marks, five badges and seven
// icons.
std::vector<TClipArt> DrawClipArt() {
    std::vector<TClipArt> out;
    // Stores folder, category, name and the picture converted from premultiplied to plain ARGB32,
    // appending to out in call order.
    const auto add = [&](const char* folder, const char* category, const char* name, QImage img) {
        out.push_back({QString::fromLatin1(folder), QString::fromLatin1(category), QString::fromLatin1(name),
                       img.convertToFormat(QImage::Format_ARGB32)});
    };
    add("Arrows", "Arrows", "arrow-right", StraightArrow(0, QColor(255, 120, 100), QColor(210, 30, 30), QColor(140, 20, 20)));
    add("Arrows", "Arrows", "arrow-down", StraightArrow(90, QColor(110, 180, 255), QColor(20, 90, 210), QColor(10, 60, 150)));
    add("Arrows", "Arrows", "arrow-up-left", StraightArrow(-135, QColor(255, 220, 80), QColor(240, 160, 10), QColor(160, 100, 10)));
    add("Arrows", "Arrows", "arrow-both", DoubleArrow());
    add("Arrows", "Arrows", "arrow-curved", CurvedArrow());
    add("Arrows", "Arrows", "arrow-bent", BentArrow());
    add("Callouts", "Callouts", "bubble-round", Bubble(0));
    add("Callouts", "Callouts", "bubble-box", Bubble(1));
    add("Callouts", "Callouts", "bubble-thought", Bubble(2));
    add("Callouts", "Callouts", "bubble-shout", Bubble(3));
    add("Marks", "Marks and badges", "check", Mark(true));
    add("Marks", "Marks and badges", "cross", Mark(false));
    add("Marks", "Marks and badges", "star-gold", Star(QColor(255, 235, 110), QColor(245, 170, 20), QColor(170, 110, 10)));
    add("Marks", "Marks and badges", "star-blue", Star(QColor(150, 210, 255), QColor(40, 120, 220), QColor(20, 70, 160)));
    // The QByteArray from toLatin1 lives until the end of this statement, so the name is already
    // copied into a QString inside add before its bytes go away.
    for (int n = 1; n <= 5; ++n) add("Marks", "Marks and badges", QStringLiteral("badge-%1").arg(n).toLatin1().constData(), Badge(n));
    add("Icons", "Icons", "warning", Warning());
    add("Icons", "Icons", "info", Info(false));
    add("Icons", "Icons", "question", Info(true));
    add("Icons", "Icons", "idea", Bulb());
    add("Icons", "Icons", "pin", Pin());
    add("Icons", "Icons", "heart", Heart());
    add("Icons", "Icons", "search", Magnifier());
    return out;
}

} // namespace mediaart
