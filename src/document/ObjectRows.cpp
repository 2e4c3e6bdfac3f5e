// Row writer and reader of the object table.

#include "document/ObjectRows.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace varnoti {

int ObjectRowLength(int ShapeType) {
    switch (ShapeType) {
    case shArrow:
    case shRectangle:
    case shLines:
    case shLine:
    case shSmall:
    case shText:
    case shPolygon:
    case shCallout:
    case shEllipse:
    case shFreeShape:
        return ObjCell::LongLength;
    default:
        return ObjCell::ShortLength;
    }
}

QString BoolCellText(bool V) { return V ? QStringLiteral("-1") : QStringLiteral("0"); }

QString AngleCellText(double V) {
    if (!std::isfinite(V)) return QStringLiteral("0");
    // Thousandths as an exact integer, so the text never shows binary noise.
    const int64_t k = Round64(V * 1000.0);
    const bool neg = k < 0;
    const int64_t a = neg ? -k : k;
    QString s = QString::number(a / 1000);
    int64_t frac = a % 1000;
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 3, 10, QChar(u'0'));
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return neg ? u'-' + s : s;
}

QString RealCellText(double V) {
    if (!std::isfinite(V)) return QStringLiteral("0");
    return QString::number(V, 'g', QLocale::FloatingPointShortest);
}

int RowInt(const TRow& Row, int Index, int Fallback) {
    if (Index < 0 || Index >= Row.ItemCount()) return Fallback;
    const QString& s = Row.Items(Index)->RawText();
    if (s.isEmpty()) return Fallback;
    try {
        return CellTextToInt(s);
    } catch (const EConvertError&) {
        return Fallback;
    }
}

bool RowBool(const TRow& Row, int Index) {
    if (Index < 0 || Index >= Row.ItemCount()) return false;
    const QString& s = Row.Items(Index)->RawText();
    if (s.isEmpty()) return false;
    try {
        return CellTextToBool(s);
    } catch (const EConvertError&) {
        return false;
    }
}

double RowReal(const TRow& Row, int Index) {
    if (Index < 0 || Index >= Row.ItemCount()) return 0.0;
    bool ok = false;
    const double v = Row.Items(Index)->RawText().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString RowText(const TRow& Row, int Index) {
    if (Index < 0 || Index >= Row.ItemCount()) return QString();
    return Row.Items(Index)->RawText();
}

void SetRowText(TRow& Row, int Index, const QString& S) {
    if (Index < 0) throw EListError(QStringLiteral("Cell index out of bounds (%1)").arg(Index));
    while (Row.ItemCount() <= Index) Row.AddItem(QString());
    Row.Items(Index)->SetText(S);
}

void SetRowInt(TRow& Row, int Index, int V) { SetRowText(Row, Index, QString::number(V)); }
void SetRowBool(TRow& Row, int Index, bool V) { SetRowText(Row, Index, BoolCellText(V)); }

std::unique_ptr<TImgShape> CreateShapeOfType(TImageShapeHost* Host, int ShapeType, int Id) {
    std::unique_ptr<TImgShape> s;
    switch (ShapeType) {
    case shRectangle: s = std::make_unique<TImgRectangle>(Host, Id); break;
    case shEllipse: s = std::make_unique<TImgEllipse>(Host, Id); break;
    case shHLRect: s = std::make_unique<TImgHLRect>(Host, Id); break;
    case shSmall: s = std::make_unique<TImgSmall>(Host, Id); break;
    case shArrow:
    case shLine:
    case shLines: return CreateLineShape(Host, ShapeType, Id);
    case shText:
    case shCallout: return CreateTextShape(Host, ShapeType, Id);
    default: return nullptr;
    }
    return s;
}

void WriteShapeRow(const TImgShape& Shape, TRow& Row) {
    using namespace ObjCell;
    const int type = static_cast<int>(Shape.ShapeType());
    const int length = ObjectRowLength(type);
    while (Row.ItemCount() < length) Row.AddItem(QString());
    SetRowInt(Row, Id, Shape.Id());
    SetRowInt(Row, ShapeType, type);

    // The kind's own cells first.
    switch (type) {
    case shRectangle:
    case shEllipse:
        if (const auto* sp = dynamic_cast<const TImgStylePointShape*>(&Shape))
            SetRowText(Row, type == shRectangle ? RectanglePoints : EllipsePoints, sp->GetPoints());
        break;
    case shArrow:
    case shLine:
    case shLines: WriteLineCells(Shape, Row); break;
    case shText:
    case shCallout: WriteTextCells(Shape, Row); break;
    default: break;
    }

    SetRowInt(Row, StyleId, Shape.StyleId());
    SetRowBool(Row, Fixed, Shape.Fixed());
    SetRowBool(Row, Hided, Shape.Hided());
    SetRowInt(Row, Left, Shape.Left());
    SetRowInt(Row, Top, Shape.Top());
    SetRowInt(Row, Right, Shape.Right());
    SetRowInt(Row, Bottom, Shape.Bottom());
    SetRowText(Row, CenterX, RealCellText(Shape.CenterPoint().x()));
    SetRowText(Row, CenterY, RealCellText(Shape.CenterPoint().y()));
    SetRowInt(Row, Color, Shape.Color());
    SetRowInt(Row, FillColor, Shape.FillColor());
    SetRowInt(Row, Opacity, Shape.Opacity());
    SetRowInt(Row, ShadowMode, Shape.ShadowMode());
    SetRowInt(Row, ReflectMode, Shape.ReflectMode());
    SetRowInt(Row, GradientMode, Shape.GradientMode());
    SetRowInt(Row, OutWidth, Shape.OutWidth());
    SetRowText(Row, Angle, AngleCellText(Shape.Angle()));
    SetRowBool(Row, IsOutline, Shape.IsOutline());
    SetRowBool(Row, IsFill, Shape.IsFill());
    SetRowInt(Row, PenStyle, Shape.PenStyle());
    if (Row.ItemCount() > ShortLength) {
        SetRowInt(Row, ShadowAngle, Shape.ShadowAngle());
        SetRowInt(Row, ShadowDistance, Shape.ShadowDistance());
        SetRowInt(Row, ShadowZoomValue, Shape.ShadowZoomValue());
        SetRowInt(Row, ShadowBlurSize, Shape.ShadowBlurSize());
        SetRowInt(Row, ShadowColor, Shape.ShadowColor());
        SetRowInt(Row, ShadowOpacity, Shape.ShadowOpacity());
        SetRowBool(Row, ShadowInner, Shape.ShadowInner());
        SetRowInt(Row, ReflectDistance, Shape.ReflectDistance());
        SetRowInt(Row, ReflectBlurSize, Shape.ReflectBlurSize());
        SetRowInt(Row, ReflectOpacity, Shape.ReflectOpacity());
        SetRowInt(Row, ReflectHeight, Shape.ReflectHeight());
        SetRowText(Row, GradientColor, Shape.GradientColor());
        SetRowText(Row, GradientOpacity, Shape.GradientOpacity());
        SetRowText(Row, GradientPosition, Shape.GradientPosition());
        SetRowInt(Row, GradientFillMode, Shape.GradientFillMode());
        SetRowInt(Row, GradientLinearAngle, Shape.GradientLinearAngle());
        SetRowInt(Row, GradientEdgingWidth, Shape.GradientEdgingWidth());
        SetRowText(Row, GradientTextureFileName, EscapeTableText(Shape.GradientTextureFileName()));
        SetRowInt(Row, GradientHatchMode, Shape.GradientHatchMode());
        SetRowInt(Row, GradientHatchForeColor, Shape.GradientHatchForeColor());
        SetRowInt(Row, GradientHatchBackColor, Shape.GradientHatchBackColor());
        SetRowBool(Row, GradientGammaCorrected, Shape.GradientGammaCorrected());
    }
}

void ReadShapeProps(const TRow& Row, TImgShape& Shape) {
    using namespace ObjCell;
    Shape.SetStyleId(RowInt(Row, StyleId));
    Shape.SetFixed(RowBool(Row, Fixed));
    Shape.SetHided(RowBool(Row, Hided));
    Shape.SetColor(RowInt(Row, Color));
    Shape.SetFillColor(RowInt(Row, FillColor));
    Shape.SetOpacity(RowInt(Row, Opacity));
    Shape.SetShadowMode(RowInt(Row, ShadowMode));
    Shape.SetReflectMode(RowInt(Row, ReflectMode));
    Shape.SetGradientMode(RowInt(Row, GradientMode));
    Shape.SetOutWidth(RowInt(Row, OutWidth));
    Shape.SetAngle(static_cast<float>(RowReal(Row, Angle)));
    Shape.SetIsOutline(RowBool(Row, IsOutline));
    Shape.SetIsFill(RowBool(Row, IsFill));
    Shape.SetPenStyle(RowInt(Row, PenStyle));
    if (Row.ItemCount() > ShortLength) {
        Shape.SetShadowAngle(RowInt(Row, ShadowAngle));
        Shape.SetShadowDistance(RowInt(Row, ShadowDistance));
        Shape.SetShadowZoomValue(RowInt(Row, ShadowZoomValue));
        Shape.SetShadowBlurSize(RowInt(Row, ShadowBlurSize));
        Shape.SetShadowColor(RowInt(Row, ShadowColor));
        Shape.SetShadowOpacity(RowInt(Row, ShadowOpacity));
        Shape.SetShadowInner(RowBool(Row, ShadowInner));
        Shape.SetReflectDistance(RowInt(Row, ReflectDistance));
        Shape.SetReflectBlurSize(RowInt(Row, ReflectBlurSize));
        Shape.SetReflectOpacity(RowInt(Row, ReflectOpacity));
        Shape.SetReflectHeight(RowInt(Row, ReflectHeight));
        Shape.SetGradientColor(RowText(Row, GradientColor));
        Shape.SetGradientOpacity(RowText(Row, GradientOpacity));
        Shape.SetGradientPosition(RowText(Row, GradientPosition));
        Shape.SetGradientFillMode(RowInt(Row, GradientFillMode));
        Shape.SetGradientLinearAngle(RowInt(Row, GradientLinearAngle));
        Shape.SetGradientTextureFileName(UnescapeTableText(RowText(Row, GradientTextureFileName)));
        const int edging = RowInt(Row, GradientEdgingWidth);
        Shape.SetGradientEdgingWidth(edging == 0 ? DefaultEdgingWidth : edging);
        Shape.SetGradientHatchMode(RowInt(Row, GradientHatchMode));
        Shape.SetGradientHatchForeColor(RowInt(Row, GradientHatchForeColor));
        Shape.SetGradientHatchBackColor(RowInt(Row, GradientHatchBackColor));
        Shape.SetGradientGammaCorrected(RowBool(Row, GradientGammaCorrected));
    }
    // Cached look (gradient stops, effect images) follows the new values.
    Shape.SetChanged2(true);
}

std::unique_ptr<TImgShape> ReadShapeRow(TImageShapeHost* Host, const TRow& Row) {
    using namespace ObjCell;
    const int type = RowInt(Row, ShapeType, -1);
    std::unique_ptr<TImgShape> s = CreateShapeOfType(Host, type, RowInt(Row, Id));
    if (!s) return nullptr;
    s->SetLoading(true);
    ReadShapeProps(Row, *s);
    // Stored sides are clamped so that widths and heights stay integers.
    auto side = [&Row](int cell) { return std::clamp(RowInt(Row, cell), -MaxCoordinate, MaxCoordinate); };
    s->SetSRect(RectOfSides(side(Left), side(Top), side(Right), side(Bottom)));
    auto centre = [&Row](int cell) {
        return std::clamp(RowReal(Row, cell), -double(MaxCoordinate), double(MaxCoordinate));
    };
    s->SetCenterPoint(QPointF(centre(CenterX), centre(CenterY)));
    switch (type) {
    case shRectangle:
    case shEllipse: {
        auto* sp = static_cast<TImgStylePointShape*>(s.get());
        if (!sp->SetPoints(RowText(Row, type == shRectangle ? RectanglePoints : EllipsePoints))) {
            // Damaged points text: the style's own starting points.
            sp->InitPoints(false);
            sp->CalcPoints(true);
        }
        break;
    }
    case shArrow:
    case shLine:
    case shLines:
        if (!ReadLineCells(Row, *s)) {
            s->InitPoints(false);
            s->CalcPoints(true);
        }
        break;
    case shText:
    case shCallout:
        if (!ReadTextCells(Row, *s)) {
            s->InitPoints(false);
            s->CalcPoints(true);
        }
        break;
    default: break;
    }
    s->SetLoading(false);
    s->SetCreating(false);
    return s;
}

void ShapesToRows(TDataTable& DT) {
    for (int i = 0; i < DT.ItemCount(); ++i) {
        TRow* row = DT.Items(i);
        if (const auto* s = static_cast<const TImgShape*>(row->Data())) WriteShapeRow(*s, *row);
    }
}

void RowsToShapes(TImageShapeHost* Host, TDataTable& DT, int Index) {
    const int first = Index < 0 ? 0 : Index;
    const int last = Index < 0 ? DT.ItemCount() - 1 : Index;
    if (Index >= 0) CheckListIndex(Index, DT.ItemCount());
    for (int i = first; i <= last; ++i) {
        TRow* row = DT.Items(i);
        std::unique_ptr<TImgShape> s = ReadShapeRow(Host, *row);
        delete static_cast<TImgShape*>(row->Data());
        row->SetData(s.release());
    }
}

} // namespace varnoti
