#pragma once
// Cell numbers of an object row. Project files, undo states, the object
// clipboard and the default-property table all hold these rows, so the
// numbers are a file format and must never move.

namespace varnoti {

namespace ObjCell {
// Row lengths: 70 cells, or 100 for kinds with shadow, reflection and
// gradient details (cells 70..99 exist only in long rows).
constexpr int ShortLength = 70;
constexpr int LongLength = 100;

// Cells every kind shares.
constexpr int Id = 0;
constexpr int ShapeType = 1;
constexpr int Name = 2;
constexpr int Fixed = 3;
constexpr int Hided = 4;
constexpr int Left = 10;
constexpr int Top = 11;
constexpr int Right = 12;
constexpr int Bottom = 13;
constexpr int Color = 14;
constexpr int FillColor = 15;
constexpr int Opacity = 16;
constexpr int OutWidth = 18;
constexpr int Angle = 19;
constexpr int IsOutline = 20;
constexpr int IsFill = 21;
constexpr int PenStyle = 22;
constexpr int StyleId = 24;
constexpr int CenterX = 25;
constexpr int CenterY = 26;
constexpr int ShadowMode = 27;
constexpr int ReflectMode = 28;
constexpr int GradientMode = 29;
constexpr int Reserved30 = 30; // -1 in every default row; never read
constexpr int Reserved31 = 31;

// Details of long rows.
constexpr int ShadowAngle = 70;
constexpr int ShadowDistance = 71;
constexpr int ShadowZoomValue = 72;
constexpr int ShadowBlurSize = 73;
constexpr int ShadowColor = 74;
constexpr int ShadowOpacity = 75;
constexpr int ShadowInner = 76;
constexpr int ReflectDistance = 81;
constexpr int ReflectBlurSize = 83;
constexpr int ReflectOpacity = 85;
constexpr int ReflectHeight = 86;
constexpr int GradientHatchMode = 87;
constexpr int GradientHatchForeColor = 88;
constexpr int GradientHatchBackColor = 89;
constexpr int GradientColor = 90;
constexpr int GradientOpacity = 91;
constexpr int GradientPosition = 92;
constexpr int GradientFillMode = 95;
constexpr int GradientLinearAngle = 96;
constexpr int GradientTextureFileName = 97; // escaped text
constexpr int GradientEdgingWidth = 98;     // a stored 0 reads as 15
constexpr int GradientGammaCorrected = 99;
constexpr int DefaultEdgingWidth = 15;

// Arrows and lines.
constexpr int LineP1X = 40;
constexpr int LineP1Y = 41;
constexpr int LineP4X = 42;
constexpr int LineP4Y = 43;
constexpr int LineP2X = 46;
constexpr int LineP2Y = 47;
constexpr int LineP3X = 48;
constexpr int LineP3Y = 49;
constexpr int LineArrowType = 50;
// Rectangles and ellipses: the style points as text.
constexpr int RectanglePoints = 41;
constexpr int EllipsePoints = 41;
// Polylines.
constexpr int LinesPoints = 41;
constexpr int LinesDebounce = 42;
constexpr int LinesPointRatios = 43;
// Polygons and free shapes.
constexpr int PolygonPoints = 42;
constexpr int FreeShapePoints = 42;
// Texts and callouts.
constexpr int FontName = 40;
constexpr int FontSize = 41;
constexpr int FontColor = 42;
constexpr int FontBold = 43;
constexpr int FontItalic = 44;
constexpr int FontUnderline = 45;
constexpr int Alignment = 46;
constexpr int Layout = 47;
constexpr int DirectionVertical = 48;
constexpr int FontStroke = 49;
constexpr int FontStrokeColor = 50;
constexpr int PointsZone = 51;
constexpr int TextPoints = 53;
constexpr int Text = 54; // escaped text
constexpr int FontStrokeEmpty = 55;
constexpr int FontStrokeWidth = 56;
constexpr int TextGradientMode = 59;
constexpr int TextGradientColor = 60;
constexpr int TextGradientOpacity = 61;
constexpr int TextGradientPosition = 62;
constexpr int TextGradientFillMode = 63;
constexpr int TextGradientLinearAngle = 64;
constexpr int TextGradientEdgingWidth = 65;
constexpr int TextGradientGammaCorrected = 66;
constexpr int TextGradientTextureFileName = 67; // escaped text
// Selections.
constexpr int SelBitmapOX = 45;
constexpr int SelBitmapOY = 46;
constexpr int FeatherAmount = 47;
// Picture objects: byte length of the stored pixels in a project file.
constexpr int SmallPixelLength = 44;
} // namespace ObjCell

// Box sides, centres and points read from a row are clamped to this magnitude.
constexpr int MaxCoordinate = 1 << 24;

} // namespace varnoti
