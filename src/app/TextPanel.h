#pragma once
// The floating text panel pnlText: font, size, colour, bold, italic,
// underline, vertical text, stroke and hollow stroke with their colour and
// width, and the alignments of the one selected text or callout. Each
// change goes to the object through the document's property keys, into
// the kind's preset row, and leaves an undo step. The caption label
// lblText drags the panel over the picture area.

#include <QFrame>
#include <QPoint>

#include <functional>

class QFontComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace varnoti {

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
    void Apply(const char* Key, int V, int PresetCell);
    void ApplyStr(const char* Key, const QString& V, int PresetCell);
    void ChooseColor(QToolButton* B, const char* Key, int PresetCell);
    void ShowColor(QToolButton* B, int WinColor);
    void ApplyAlignment(int A);

    bool FPending = false;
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
