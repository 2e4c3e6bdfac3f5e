#pragma once
// The floating text panel pnlText: font, size, colour, bold, italic,
// underline, vertical text, stroke and hollow stroke with their colour and
// width, and the alignments of the one selected text or callout. Each
// change goes to the object through the document's property keys, into
// the kind's preset row, and leaves an undo step. The caption label
// lblText drags the panel over the picture area.

#include "app/PropertyControls.h"

#include <QFrame>
#include <QPoint>

#include <functional>

class QFontComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace varnoti {

class TColorDropDown;
class TImageDraw;
class TImgText;

class TTextPanel : public QFrame {
    Q_OBJECT
public:
    explicit TTextPanel(QWidget* Parent);

    // The document the panel works on (null: none).
    std::function<TImageDraw*()> Document;
    // A property was applied (the in-place editor follows the font).
    std::function<void()> OnApplied;
    // The window's fields (the panel keeps its own without them).
    std::function<TToolValues*()> Values;

    // Shows the panel for the only selected text or callout, hides it
    // otherwise; fills the controls from that object.
    void Refresh();
    // The object the panel shows, or null.
    TImgText* Current() const;
    // Fills the controls from T without applying anything.
    void Fill(const TImgText& T);

    // Moves the panel, kept within the picture area as dragging keeps it.
    void MoveClamped(QPoint TopLeft);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    QToolButton* Tool(const char* Name, const QString& Text, bool Checkable, const QString& Tip = QString());
    // Runs the table row of the control (by name) for the shown object.
    void Apply(const char* Control, int V);
    void ApplyStr(const char* Control, const QString& V);
    TToolValues& ToolValues();
    // The drop-down of a font colour button with its live preview.
    void BuildColorDropDown(QToolButton* B, const char* Key);
    void ShowColor(QToolButton* B, int WinColor);
    void ApplyAlignment(int A);

    bool FPending = false;
    TToolValues FOwnValues;
    QString FFilledKey;
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FPanelStart;
    QLabel* lblText = nullptr;
    QFontComboBox* cbFontName = nullptr;
    QSpinBox* cbFontSize = nullptr;
    QToolButton* clFontColor = nullptr;
    QToolButton* sbFontBold = nullptr;
    QToolButton* sbFontItalic = nullptr;
    QToolButton* sbFontUnderline = nullptr;
    QToolButton* sbTextVertical = nullptr;
    QToolButton* sbFontStroke = nullptr;
    QToolButton* sbFontStrokeEmpty = nullptr;
    QToolButton* clFontStrokeColor = nullptr;
    QToolButton* sbFontStrokeWidth = nullptr;
    QToolButton* sbAlignLeft = nullptr;
    QToolButton* sbAlignCenter = nullptr;
    QToolButton* sbAlignRight = nullptr;
    QToolButton* sbAlignMiddle = nullptr;
};

} // namespace varnoti
