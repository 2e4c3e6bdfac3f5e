#pragma once
// Geometric transformations of bitmaps: affine (translate, rotate, scale,
// skew) and projective (four corners). Coordinates are continuous: pixel
// (x, y) covers [x, x + 1) x [y, y + 1), its centre is (x + 0.5, y + 0.5).

#include "gfx/Bitmap32.h"

#include <QPointF>
#include <QRectF>

namespace varnoti {

// A 3x3 matrix acting on column vectors (x, y, 1).
struct TMatrix3 {
    double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    static TMatrix3 Identity() { return {}; }
    TMatrix3 operator*(const TMatrix3& o) const;
    // False when the matrix cannot be inverted.
    bool Inverse(TMatrix3& out) const;
    // Projective application; false when the point goes to infinity.
    bool Apply(double x, double y, double& ox, double& oy) const;
};

class TTransformation {
public:
    virtual ~TTransformation() = default;
    // The source area; empty means the whole source bitmap.
    QRectF SrcRect;
    // Source -> destination.
    QPointF Transform(const QPointF& p) const;
    // Destination -> source (hit tests use this); false when it does not exist.
    bool ReverseTransform(const QPointF& p, QPointF& out) const;
    QPointF ReverseTransform(const QPointF& p) const;
    // Bounding box of the transformed source rectangle.
    QRectF GetTransformedBounds() const;
    QRectF GetTransformedBounds(const QRectF& srcRect) const;
    // The matrix mapping source to destination.
    virtual TMatrix3 Matrix() const = 0;
};

// Each operation applies after the ones before it, so "translate by -c,
// rotate, translate by +c" is written in that order.
class TAffineTransformation : public TTransformation {
public:
    void Clear() { FMatrix = TMatrix3::Identity(); }
    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    // Degrees; x' = x cos a + y sin a, y' = -x sin a + y cos a, so positive
    // angles turn counter-clockwise on screen (y grows downwards).
    void Rotate(double alpha);
    // The same about the point (cx, cy).
    void Rotate(double cx, double cy, double alpha);
    // x' = x + fx * y, y' = fy * x + y.
    void Skew(double fx, double fy);
    TMatrix3 Matrix() const override { return FMatrix; }
    void SetMatrix(const TMatrix3& m) { FMatrix = m; }

private:
    TMatrix3 FMatrix;
};

// Maps the corners of SrcRect (top-left, top-right, bottom-right,
// bottom-left) to the four destination points.
class TProjectiveTransformation : public TTransformation {
public:
    QPointF Corners[4];
    TMatrix3 Matrix() const override;
};

// Transforms src onto dst with src's Resampler (rkNearest: the source pixel
// under each destination pixel centre; rkDraft and rkLinear: bilinear) and
// src's DrawMode settings. Edges are transparent: destination pixels whose
// centre maps outside the source area are left untouched, and bilinear
// samples treat pixels outside it as transparent. Only pixels inside dstClip
// (when not null) are written.
void Transform(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, const QRect& dstClip = QRect());

} // namespace varnoti
