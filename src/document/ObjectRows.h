#pragma once
// The stored form of a vector object: its row in the object table. The row
// writer puts a live object's values into its row; the row reader builds the
// live object back from the row. Project files, undo states, the object
// clipboard and the default-property table all hold these rows, so the cell
// numbers below are a file format and must never move.

#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h"
#include "objects/ImageShapeHost.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <memory>

namespace varnoti {

class TImageDraw;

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

// Box sides and centres read from a row are clamped to this magnitude.
constexpr int MaxCoordinate = 1 << 24;

// Row length of a kind: 100 for the kinds with details, else 70.
int ObjectRowLength(int ShapeType);

// Cell texts as rows hold them.
QString BoolCellText(bool V);
// Angle as decimal text rounded to 3 decimals (halves to even), shortest form.
QString AngleCellText(double V);
// A real number in its shortest C-locale form.
QString RealCellText(double V);
// Cell readers for untrusted rows: a missing, empty or malformed cell reads
// as Fallback (0 / false unless given).
int RowInt(const TRow& Row, int Index, int Fallback = 0);
bool RowBool(const TRow& Row, int Index);
double RowReal(const TRow& Row, int Index);
QString RowText(const TRow& Row, int Index);
// Writes a cell, growing the row with empty cells when it is too short.
void SetRowText(TRow& Row, int Index, const QString& S);
void SetRowInt(TRow& Row, int Index, int V);
void SetRowBool(TRow& Row, int Index, bool V);

// A live object of the given kind, or null for a kind this build cannot
// show (the row is then kept as it is, without a live object).
std::unique_ptr<TImgShape> CreateShapeOfType(TImageShapeHost* Host, int ShapeType, int Id);

// The kinds with their own source files: lines and polylines
// (ObjectRowsLine.cpp), texts and callouts (ObjectRowsText.cpp). Create*
// returns null for a type that is not theirs; Write* puts the kind's own
// cells into the row; Read* takes them from an untrusted row into a new
// object (box and centre are already set) and returns false when the row's
// points cannot be used, so the object starts from its initial points.
std::unique_ptr<TImgShape> CreateLineShape(TImageShapeHost* Host, int ShapeType, int Id);
void WriteLineCells(const TImgShape& Shape, TRow& Row);
bool ReadLineCells(const TRow& Row, TImgShape& Shape);
std::unique_ptr<TImgShape> CreateTextShape(TImageShapeHost* Host, int ShapeType, int Id);
void WriteTextCells(const TImgShape& Shape, TRow& Row);
bool ReadTextCells(const TRow& Row, TImgShape& Shape);

// Row writer for one object: the kind's own cells, then the shared ones.
// The row grows to the kind's length when shorter.
void WriteShapeRow(const TImgShape& Shape, TRow& Row);
// The shared property cells of Row into an existing object (no geometry):
// 24, 3, 4, 14..16, 27..29, 18..22 and, for long rows, the details.
void ReadShapeProps(const TRow& Row, TImgShape& Shape);
// Row reader for one row: a new live object of the kind in cell 1 with the
// id of cell 0, its properties, box, centre and the kind's own cells.
std::unique_ptr<TImgShape> ReadShapeRow(TImageShapeHost* Host, const TRow& Row);

// The whole object table: every live object into its row, and back (Index -1
// all rows, else only that row). The reader replaces a row's live object.
void ShapesToRows(TDataTable& DT);
void RowsToShapes(TImageShapeHost* Host, TDataTable& DT, int Index = -1);

} // namespace varnoti
