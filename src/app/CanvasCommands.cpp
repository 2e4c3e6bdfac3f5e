/*
 * Wires the geometry commands of the image editor window to the current TImageDraw document:
 * canvas margins or size, resampling, quarter turns and flips, free rotation, skew, the crop
 * frame's commands and flattening. Each Apply or Command function wraps its pixel work in a busy
 * indicator and a pixel-work scope, usually deletes the crop frame first, then ends with Finish or
 * AfterCanvasChange, so a change leaves a redraw and an undo state. InstallCanvasCommands builds
 * the buttons and menus and connects each through a wrapper that looks up the document at trigger
 * time and refreshes the window afterwards. Remembered crop sizes are kept as text in row 1, cell
 * 13 of the configuration table.
 */
#include "app/CanvasCommands.h"

#include "app/CanvasDialogs.h"
#include "app/EditMenu.h"
#include "app/EffectCommands.h"
#include "app/Global.h"
#include "app/ConfigDefaults.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "app/LongWork.h"
#include "base/Numbers.h"
#include "document/CanvasOps.h"
#include "document/ImageDraw.h"
#include "objects/ImageShape.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace varnoti {

// When set, AskValue calls this instead of showing the input dialog.
std::function<bool(QWidget*, const QString&, double&, double, double)> AskCanvasValue;

namespace {

// Value changes only when the user accepts, so a cancelled ask leaves the caller's starting value
// in place. The fallback dialog allows one decimal and uses Title both as caption and as label.
bool AskValue(QWidget* Parent, const QString& Title, double& Value, double Min, double Max) {
    if (AskCanvasValue) return AskCanvasValue(Parent, Title, Value, Min, Max);
    bool ok = false;
    const double v = QInputDialog::getDouble(Parent, Title, Title, Value, Min, Max, 1, &ok);
    if (ok) Value = v;
    return ok;
}

// Falls back to the given text when the language table has no entry for this section and index.
QString Text(int Section, int Index, const char* Fallback) {
    const QString t = LangText(Section, Index);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

// The common tail of commands that keep the canvas size. It neither reinitialises bitmaps nor
// moves shapes nor notifies OnShapeStateChanged, unlike AfterCanvasChange.
void Finish(TImageDraw& D) {
    D.Draw();
    D.SaveUndo();
}

// Row 1 cell 13: the remembered crop sizes.
constexpr int kCellCropSizes = 13;

// Gives an empty list when the configuration table is missing or has no row 1.
std::vector<QSize> StoredCropSizes() {
    if (!ConfigTable || ConfigTable->ItemCount() < 2) return {};
    return ParseCropSizes(ConfigCell(1, kCellCropSizes)->Text());
}

// Under the same conditions as StoredCropSizes, storing silently does nothing.
void StoreCropSizes(const std::vector<QSize>& S) {
    if (!ConfigTable || ConfigTable->ItemCount() < 2) return;
    ConfigCell(1, kCellCropSizes)->SetText(FormatCropSizes(S));
}

// The crop frame, when one exists, is the last shape row. Otherwise the result is null.
TImgShape* CropFrame(TImageDraw& D) { return D.CropExists() ? D.ShapeAt(D.ShapeRowCount() - 1) : nullptr; }

// The indicator for a canvas operation on a large picture (before or after).
bool LargeCanvas(const TImageDraw& D, QSize After = QSize()) {
    // Products are taken in long long so large sizes cannot overflow int; 50000 × 50000 is 2.5e9.
    // The default After is an invalid QSize of (−1, −1), whose product is 1, so only the current
    // size counts.
    const long long before = static_cast<long long>(D.Width()) * D.Height();
    return std::max(before, static_cast<long long>(After.width()) * After.height()) >= kBusyScopePixels;
}
QString ProcessingText() { return Text(3, 69, "Processing"); }

} // namespace

// Shapes are moved only for a non-zero offset. The bitmaps are rebuilt for the new size before
// drawing, and listeners hear last, after the undo state is saved.
void AfterCanvasChange(TImageDraw& D, int dx, int dy) {
    if (dx != 0 || dy != 0) D.ResetShapeLocation(dx, dy);
    D.InitBitmap();
    D.Draw();
    D.SaveUndo();
    if (D.OnShapeStateChanged) D.OnShapeStateChanged(&D);
}

// The busy indicator judges the size after growth. Only positive margins count, because negative
// ones shrink the picture.
bool ApplyCanvasMargins(TImageDraw& D, int Left, int Right, int Top, int Bottom) {
    const TBusyScope busy(nullptr, ProcessingText(),
                          LargeCanvas(D, QSize(D.Width() + std::max(0, Left) + std::max(0, Right),
                                               D.Height() + std::max(0, Top) + std::max(0, Bottom))));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    // The crop frame goes first and stays deleted even when extending fails, in which case nothing
    // is redrawn or saved.
    D.DeleteCropShape();
    const int oldW = D.FSrcBmp.Width(), oldH = D.FSrcBmp.Height();
    // The offset below uses the old size. For example, Left = −300 on a 200-pixel-wide picture
    // gives max(−300, 1 − 200) = −199, so objects move 199 pixels left.
    if (!ExtendCanvas(D, Left, Right, Top, Bottom)) return false;
    // The clamped margins: what really was added on the left and the top.
    AfterCanvasChange(D, std::max(Left, 1 - oldW), std::max(Top, 1 - oldH));
    return true;
}

// The picture stays centred: objects shift by half the change in each dimension, computed with Div
// on the difference.
bool ApplyCanvasSize(TImageDraw& D, int W, int H) {
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D, QSize(W, H)));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    const int oldW = D.Width(), oldH = D.Height();
    if (!ResizeCanvas(D, W, H)) return false;
    AfterCanvasChange(D, Div(W - oldW, 2), Div(H - oldH, 2));
    return true;
}

// An unchanged size returns false before anything happens, so in that case the crop frame
// survives. Resampling passes a zero offset to AfterCanvasChange.
bool ApplyImageSize(TImageDraw& D, int W, int H) {
    if (W == D.FSrcBmp.Width() && H == D.FSrcBmp.Height()) return false;
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D, QSize(W, H)));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    if (!ResizeImage(D, W, H)) return false;
    AfterCanvasChange(D, 0, 0);
    return true;
}

// Mode follows the header's numbering: 0 turns left, 1 turns right and any other value turns a
// half.
void RotateCommand(TImageDraw& D, int Mode) {
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    Rotate(D, Mode);
    Finish(D);
}

void FlipCommand(TImageDraw& D, int Mode) {
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    Flip(D, Mode);
    Finish(D);
}

// The angle is narrowed to float. On failure no undo state is taken, although the crop frame is
// already gone. Only SaveUndo follows here, with no Draw.
bool RotateAngleCommand(TImageDraw& D, double Angle) {
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    if (!EffectDoRotate(D, static_cast<float>(Angle))) return false;
    D.SaveUndo();
    return true;
}

// Only a horizontal skew is applied; the vertical component is always 0.
bool SkewCommand(TImageDraw& D, int SkewX) {
    const TBusyScope busy(nullptr, ProcessingText(), LargeCanvas(D));
    const TPixelWorkScope onWorker(LongWorkRunner(nullptr, ProcessingText()));
    D.DeleteCropShape();
    if (!EffectDoSkew(D, SkewX, 0)) return false;
    D.SaveUndo();
    return true;
}

// The frame is removed only after a successful crop, so a failed Crop leaves it in place.
bool CropCommand(TImageDraw& D) {
    if (!CropEnabled(D)) return false;
    if (!Crop(D)) return false;
    D.DeleteCropShape();
    Finish(D);
    return true;
}

// Returns false without redrawing or saving when there was no frame to delete.
bool CancelCropCommand(TImageDraw& D) {
    if (!D.DeleteCropShape()) return false;
    Finish(D);
    return true;
}

void FlattenCommand(TImageDraw& D, bool bAll) {
    Flatten(D, bAll);
    Finish(D);
}

// Choosing the current entry again does nothing and takes no undo state. A fixed rate greater than
// 1 keeps the width: rate 2 on a 300×200 frame gives 300×150. Otherwise the height is kept: rate
// 0.8 gives 160×200, and rate 1 gives 200×200. Finish runs even without a frame or a fixed rate.
void CropRatioCommand(TImageDraw& D, int Tag) {
    if (Tag == D.FCropRateIndex) return;
    D.SetCropRateIndex(Tag);
    TImgShape* crop = CropFrame(D);
    const float r = D.FCropFixedRate;
    if (crop && r > 0 && std::isfinite(r)) {
        const int w = crop->Width(), h = crop->Height();
        D.SetCurrentShapeId(crop->Id());
        if (r > 1) D.ShapeSetSize(w, std::max(1, Round(w / static_cast<double>(r))));
        else D.ShapeSetSize(std::max(1, Round(h * static_cast<double>(r))), h);
    }
    Finish(D);
}

// Non-positive sizes are ignored. An existing equal entry is removed before the insert, so
// remembering B in [A, B, C] gives [B, A, C]. The list is then cut to kCropSizesKept entries.
void RememberCropSize(std::vector<QSize>& Sizes, QSize Size) {
    if (Size.width() <= 0 || Size.height() <= 0) return;
    Sizes.erase(std::remove(Sizes.begin(), Sizes.end(), Size), Sizes.end());
    Sizes.insert(Sizes.begin(), Size);
    if (Sizes.size() > size_t(kCropSizesKept)) Sizes.resize(size_t(kCropSizesKept));
}

// ---------------------------------------------------------------- window

namespace {

// Returns null when the window has no such button. Otherwise it reuses the button's menu or
// creates one owned by the button, and always enables the button.
QMenu* MenuOnButton(TfrmImageEditor& W, const char* Button, const char* MenuName) {
    auto* b = W.findChild<QToolButton*>(QString::fromLatin1(Button));
    if (!b) return nullptr;
    QMenu* m = b->menu();
    if (!m) {
        m = new QMenu(b);
        m->setObjectName(QString::fromLatin1(MenuName));
        b->setMenu(m);
        b->setPopupMode(QToolButton::InstantPopup);
    }
    b->setEnabled(true);
    return m;
}

// Tag travels as the action's data.
QAction* Item(QMenu& M, const char* Name, const QString& Caption, int Tag = 0) {
    QAction* a = M.addAction(Caption);
    a->setObjectName(QString::fromLatin1(Name));
    a->setData(Tag);
    return a;
}

} // namespace

// doc() reads the window's document at trigger time, so the connections follow whichever document
// is current.
void InstallCanvasCommands(TfrmImageEditor& W) {
    TfrmImageEditor* win = &W;
    const auto doc = [win] { return win->Document(); };
    // Every command ends the same way: the window follows the document.
    const auto run = [win, doc](const std::function<void(TImageDraw&)>& F) {
        // F runs only when a document exists, but the window refreshes in every case.
        return [win, doc, F] {
            if (TImageDraw* d = doc()) F(*d);
            win->RefreshIdle();
        };
    };

    // Canvas dialog.
    if (auto* b = W.findChild<QToolButton*>(QStringLiteral("sbCanvas"))) {
        b->setEnabled(true);
        QObject::connect(b, &QToolButton::clicked, &W, run([win](TImageDraw& d) {
            // White and not transparent serve as fallbacks when the properties hold no value.
            const TColor color = static_cast<TColor>(CellInt(d.DT()->Props(DocProp::CanvasColor), clWhite));
            const bool transparent = CellBool(d.DT()->Props(DocProp::CanvasTransparent), false);
            TfrmImageCanvas dlg(win, QSize(d.Width(), d.Height()), color, transparent);
            if (dlg.exec() != QDialog::Accepted) return;
            // Colour and transparency are stored, the bitmap reinitialised and the document marked
            // changed before the geometry step, so they stay applied even when that step returns
            // false.
            d.DT()->Props(DocProp::CanvasColor)->SetValue(static_cast<int>(dlg.cbCanvasColor->Color()));
            d.DT()->Props(DocProp::CanvasTransparent)->SetAsBool(dlg.chkCanvasTransparent->isChecked());
            d.InitBitmap();
            d.SetChanged(true);
            if (dlg.MarginMode())
                ApplyCanvasMargins(d, dlg.MarginLeft(), dlg.MarginRight(), dlg.MarginTop(), dlg.MarginBottom());
            else ApplyCanvasSize(d, dlg.FCanvasWidth, dlg.FCanvasHeight);
        }));
    }

    // Rotate menu.
    if (QMenu* m = MenuOnButton(W, "sbRotate", "pmRotate")) {
        // Tag is the Mode passed to FlipCommand when Flip is set, or to RotateCommand otherwise.
        const struct {
            const char* Name;
            const char* Caption;
            int Tag;
            bool Flip;
        } items[] = {
            {"muRotateLeft90", "Rotate left 90\u00B0", 0, false}, {"muRotateRight90", "Rotate right 90\u00B0", 1, false},
            {"muRotate180", "Rotate 180\u00B0", 2, false},        {"muFlipHorz", "Flip horizontal", 0, true},
            {"muFlipVert", "Flip vertical", 1, true},
        };
        for (const auto& it : items) {
            QAction* a = Item(*m, it.Name, QString::fromUtf8(it.Caption), it.Tag);
            const int tag = it.Tag;
            if (it.Flip) QObject::connect(a, &QAction::triggered, &W, run([tag](TImageDraw& d) { FlipCommand(d, tag); }));
            else QObject::connect(a, &QAction::triggered, &W, run([tag](TImageDraw& d) { RotateCommand(d, tag); }));
            // The custom-angle entry is inserted directly after the half-turn entry.
            if (it.Tag == 2 && !it.Flip) {
                QAction* c = Item(*m, "muRotateCustom", Text(1, 20, "Rotate..."));
                QObject::connect(c, &QAction::triggered, &W, run([win](TImageDraw& d) {
                    // The ask starts at 0 and allows −360 to 360.
                    double angle = 0;
                    if (AskValue(win, Text(1, 20, "Rotate"), angle, -360, 360)) RotateAngleCommand(d, angle);
                }));
            }
        }
    }

    // More menu: picture size and skew.
    if (QMenu* m = MenuOnButton(W, "sbMore", "pmMore")) {
        QAction* size = Item(*m, "muImageSize", Text(1, 85, "Image Size..."));
        QObject::connect(size, &QAction::triggered, &W, run([win](TImageDraw& d) {
            // Starts from the source bitmap's size, the same size ApplyImageSize compares against.
            TfrmImageSize dlg(win, QSize(d.FSrcBmp.Width(), d.FSrcBmp.Height()));
            if (dlg.exec() == QDialog::Accepted) ApplyImageSize(d, dlg.FImageWidth, dlg.FImageHeight);
        }));
        // The four-corner transform runs as an effect dialog with a preview.
        QAction* transform =
            Item(*m, "muImageTransform", LangTextOr(kWindowTextSection, 276, "Transform") + QStringLiteral("..."));
        // This entry is not wrapped in run because it needs no document. It refreshes the window
        // even when no effect-command child exists.
        QObject::connect(transform, &QAction::triggered, &W, [win] {
            if (auto* effects = win->findChild<TEffectCommands*>()) effects->Transform();
            win->RefreshIdle();
        });
        QAction* skew = Item(*m, "muImageSkew", Text(1, 89, "Skew") + QStringLiteral("..."));
        QObject::connect(skew, &QAction::triggered, &W, run([win](TImageDraw& d) {
            double v = 0;
            // The ask allows −500 to 500, and the value is rounded to a whole number before
            // skewing.
            if (AskValue(win, Text(1, 89, "Skew"), v, -500, 500)) SkewCommand(d, Round(v));
        }));
    }

    // Edit menu: crop, ratios, sizes, flatten.
    QMenu* e = WindowEditMenu(W);
    QAction* crop = Item(*e, "muCrop", QStringLiteral("Crop"));
    QObject::connect(crop, &QAction::triggered, &W, [win, doc] {
        TImageDraw* d = doc();
        if (!d) return;
        // The message also appears when CropEnabled refuses, because CropCommand returns false
        // then as well.
        if (!CropCommand(*d)) QMessageBox::information(win, ProductTitle, Text(1, 125, "Nothing to crop."));
        win->RefreshIdle();
    });
    QMenu* ratio = e->addMenu(QStringLiteral("Crop ratio"));
    ratio->setObjectName(QStringLiteral("muCropRestrainRatio"));
    // The submenu and its action share one object name, so a lookup by that name can find either.
    ratio->menuAction()->setObjectName(QStringLiteral("muCropRestrainRatio"));
    static const char* const ratios[] = {"1:1", "2:3", "3:4", "4:5", "5:7", "3:2", "4:3", "16:9", "16:10"};
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "muCropRatio" + QByteArray::number(i);
        // Action tag i is the CropRatioCommand tag; ratios[i − 1] is only its caption.
        QAction* a = Item(*ratio, name.constData(), QString::fromLatin1(ratios[i - 1]), i);
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &W, run([i](TImageDraw& d) { CropRatioCommand(d, i); }));
    }
    QAction* original = Item(*e, "muCropOriginalRatio", QStringLiteral("Keep the frame's ratio"), 0);
    // Tags 0 and −1 are the frame's own ratio and the free ratio, as CropRatioCommand numbers
    // them.
    QAction* free = Item(*e, "muCropNoRestraint", QStringLiteral("Free ratio"), -1);
    original->setCheckable(true);
    free->setCheckable(true);
    QObject::connect(original, &QAction::triggered, &W, run([](TImageDraw& d) { CropRatioCommand(d, 0); }));
    QObject::connect(free, &QAction::triggered, &W, run([](TImageDraw& d) { CropRatioCommand(d, -1); }));
    QMenu* sizes = e->addMenu(QStringLiteral("Crop size"));
    sizes->setObjectName(QStringLiteral("muLoadCropSize"));
    sizes->menuAction()->setObjectName(QStringLiteral("muLoadCropSize"));
    // Rebuilt from the stored sizes each time it opens, so a size saved a moment ago appears.
    QObject::connect(sizes, &QMenu::aboutToShow, &W, [win, doc, sizes] {
        sizes->clear();
        const std::vector<QSize> list = StoredCropSizes();
        // The list is capped again in case the stored text holds more than kCropSizesKept entries.
        for (size_t i = 0; i < list.size() && i < size_t(kCropSizesKept); ++i) {
            const QSize s = list[i];
            const QByteArray name = "muCropSize" + QByteArray::number(int(i) + 1);
            QAction* a = Item(*sizes, name.constData(),
                              QString::number(s.width()) + QStringLiteral(" \u00D7 ") + QString::number(s.height()),
                              int(i));
            QObject::connect(a, &QAction::triggered, win, [win, doc, s] {
                TImageDraw* d = doc();
                if (!d || !d->CropExists()) return;
                // The ratio is set to free (−1) before the size is applied, and the frame is made
                // the current shape so ShapeSetSize acts on it.
                d->SetCropRateIndex(-1);
                d->SetCurrentShapeId(CropFrame(*d)->Id());
                d->ShapeSetSize(s.width(), s.height());
                Finish(*d);
                win->RefreshIdle();
            });
        }
    });
    QAction* saveSize = Item(*e, "muSaveCropSize", QStringLiteral("Remember this crop size"));
    // Does nothing without a crop frame. Otherwise it reads the stored list, moves this size to
    // the top and writes the list back.
    QObject::connect(saveSize, &QAction::triggered, &W, [doc] {
        TImageDraw* d = doc();
        TImgShape* c = d ? CropFrame(*d) : nullptr;
        if (!c) return;
        std::vector<QSize> list = StoredCropSizes();
        RememberCropSize(list, QSize(c->Width(), c->Height()));
        StoreCropSizes(list);
    });
    QAction* flatten = Item(*e, "muFlatten", QStringLiteral("Flatten"));
    QAction* flattenAll = Item(*e, "muFlattenAll", QStringLiteral("Flatten all objects"));
    QObject::connect(flatten, &QAction::triggered, &W, run([](TImageDraw& d) {
        // Without a selection nothing is flattened and no undo state is taken.
        if (d.ObjectSelectedCount() > 0) FlattenCommand(d, false);
    }));
    QObject::connect(flattenAll, &QAction::triggered, &W, run([](TImageDraw& d) { FlattenCommand(d, true); }));
    // The showing, enabling and checking rules are the edit menu's
    // (EditMenuRules).
}

} // namespace varnoti
