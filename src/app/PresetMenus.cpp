/*
 * Builds the gradient, shadow and reflection buttons of the object properties bar and keeps their
 * pictures and menu checks in step with the current object or tool. The constructor fills the
 * built-in preset tables and the thumbnail catalogues, and AttachDocument lends these tables to a
 * document by pointer. Refresh copies the modes from SinglePresetTarget's object, or else from the
 * tool's default row, into the FShape*Mode fields. ShowPictures paints only from those fields. The
 * menu choices and the dialog clicks write back to the default row, the selected objects and the
 * undo history. A cancelled dialog restores the object's earlier fields and the document's changed
 * flags.
 */
#include "app/PresetMenus.h"

#include "app/CustomGradientForm.h"
#include "app/CustomShadowForm.h"
#include "app/Global.h"
#include "app/Language.h"
#include "document/ImageDraw.h"
#include "document/ShapePresets.h"
#include "effects/GradientStops.h"
#include "effects/MediaCatalog.h"
#include "objects/ImageShape.h"
#include "objects/ImageText.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeKinds.h"
#include "tables/RowCells.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace varnoti {

namespace {

// Sizes kept near the other property buttons' so that the row's height
// does not change with the tool.
constexpr QSize kSwatch(34, 22);
// Swatches inside the pop-up menu are larger than the button's own kSwatch.
constexpr QSize kMenuSwatch(44, 28);
constexpr QSize kPicture(24, 24);

// A 4-pixel chequerboard that shows through transparent gradient stops. ((x+y)/4)%2 alternates the
// cells: at x=4, y=0 it is 1 (grey), and at x=4, y=4 it is 0 (white).
QImage Chequer(QSize Size) {
    QImage img(Size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    for (int y = 0; y < Size.height(); y += 4)
        for (int x = 0; x < Size.width(); x += 4)
            p.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(204, 204, 204) : QColor(Qt::white));
    return img;
}

// A small picture of an object gradient preset in its own fill mode.
QImage GradientSwatch(const TRow& Preset, QSize Size) {
    namespace G = GradientPresetCell;
    // The preset row keeps its colours, opacities and positions as three texts. Build turns them
    // into parallel Colors and Positions arrays, which are paired index by index below, up to the
    // shorter of the two.
    const TGradientStopList stops =
        TGradientStopList::FromTexts(RowText(Preset, G::Colors), RowText(Preset, G::Opacities), RowText(Preset, G::Positions));
    const TGradientColorStops built = stops.Build(clBlack, clWhite, 255);
    QGradientStops qs;
    for (size_t i = 0; i < built.Colors.size() && i < built.Positions.size(); ++i)
        qs.append({built.Positions[i], QColor::fromRgba(built.Colors[i])});
    const int mode = RowInt(Preset, G::FillMode);
    const QRectF r(0, 0, Size.width(), Size.height());
    QImage img = Chequer(Size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Linear presets run from the bottom-left corner to the top-right corner; every other mode is
    // drawn as a radial gradient.
    if (mode == gfmLinear) {
        QLinearGradient g(r.bottomLeft(), r.topRight());
        g.setStops(qs);
        p.fillRect(r, g);
    } else {
        // Radial fills run from the outline (first stop) to the centre (last).
        QGradientStops rev;
        // Reversing the stops and mirroring their positions turns outline-first into Qt's
        // centre-first order: a stop at 0.2 becomes 0.8.
        for (auto it = qs.rbegin(); it != qs.rend(); ++it) rev.append({1.0 - it->first, it->second});
        // gfmRadial fits the circle inside the swatch: the radius is half the shorter side, which
        // is 14 for the 44 by 28 menu swatch. Other radial modes use width/1.6, which is 27.5
        // there and reaches past the corners at about 26.
        QRadialGradient g(r.center(), mode == gfmRadial ? std::min(r.width(), r.height()) / 2.0 : r.width() / 1.6);
        g.setStops(rev);
        p.fillRect(r, g);
    }
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::NoBrush);
    // The -1 adjustment keeps the one-pixel border inside the image's last row and column.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    return img;
}

// The user presets as one text, to see whether a dialog changed them.
QString PresetsText(const TUserGradientPresets& P) {
    QString t;
    for (int i = 0; i < P.Count(); ++i) t += P.Colors(i) + u'|' + P.Opacities(i) + u'|' + P.Positions(i) + u'\n';
    return t;
}

// F is applied only to selected shapes whose row kind is longer than ObjCell::ShortLength, the
// kinds that carry the detail cells. Null rows are skipped.
void ApplyToSelected(TImageDraw* D, const std::function<void(TImgShape&)>& F) {
    for (int i = 0; i < D->ShapeRowCount(); ++i) {
        TImgShape* s = D->ShapeAt(i);
        if (s && s->Selected() && ObjectRowLength(s->ShapeType()) > ObjCell::ShortLength) F(*s);
    }
}

} // namespace

// The preset tables are filled before the buttons because BuildMenu makes one swatch per
// FObjGradientDT row, and ShowPictures reads the thumbnail catalogues. User gradients are loaded
// only when DataDir is set.
TPresetMenus::TPresetMenus(QWidget* Window, QWidget* PropsPanel) : QObject(Window), FWindow(Window) {
    setObjectName(QStringLiteral("PresetMenus"));
    BuildShadowPresets(FShadowDT);
    BuildReflectPresets(FReflectDT);
    BuildObjGradientPresets(FObjGradientDT);
    if (!DataDir.isEmpty()) FUserGradients.Load(DataDir + TUserGradientPresets::FileName);
    LoadShadowCatalog(FShadowThumbDT, MediaDir);
    LoadReflectionCatalog(FReflectThumbDT, MediaDir);

    sbGradient = new QToolButton(PropsPanel);
    sbGradient->setObjectName(QStringLiteral("sbGradient"));
    sbGradient->setToolTip(LangTextOr(2, 120, "Gradient of the object"));
    sbGradient->setPopupMode(QToolButton::InstantPopup);
    sbGradient->setIconSize(kSwatch);
    sbGradient->setAutoRaise(true);
    pmGradient = BuildMenu(sbGradient, QStringLiteral("pmGradient"), QStringLiteral("muGradient"),
                           [this](int Index) { GradientItemChosen(Index); });
    sbGradient->setMenu(pmGradient);

    imgShadow = new QToolButton(PropsPanel);
    imgShadow->setObjectName(QStringLiteral("imgShadow"));
    imgShadow->setToolTip(LangTextOr(2, 121, "Shadow of the object"));
    imgShadow->setIconSize(kPicture);
    imgShadow->setAutoRaise(true);
    connect(imgShadow, &QToolButton::clicked, this, [this] { ShadowClick(); });
    imgReflect = new QToolButton(PropsPanel);
    imgReflect->setObjectName(QStringLiteral("imgReflect"));
    imgReflect->setToolTip(LangTextOr(2, 122, "Reflection of the object"));
    imgReflect->setIconSize(kPicture);
    imgReflect->setAutoRaise(true);
    connect(imgReflect, &QToolButton::clicked, this, [this] { ReflectClick(); });
    // The three buttons join the panel's layout only if the panel has one.
    if (PropsPanel->layout())
        for (QToolButton* b : {sbGradient, imgShadow, imgReflect}) PropsPanel->layout()->addWidget(b);
    ShowPictures();
}

// Chosen receives an index: 0 for "No gradient", 1 for "Custom...", and i+2 for preset row i. Each
// item's object name is ItemPrefix plus that index, which MarkMenu matches to check the current
// item.
QMenu* TPresetMenus::BuildMenu(QToolButton* Owner, const QString& Name, const QString& ItemPrefix,
                               const std::function<void(int)>& Chosen) {
    auto* menu = new QMenu(Owner);
    menu->setObjectName(Name);
    QAction* none = menu->addAction(LangTextOr(2, 272, "No gradient"));
    none->setObjectName(ItemPrefix + u'0');
    none->setCheckable(true);
    // Each lambda holds its own copy of Chosen, so it outlives this call.
    connect(none, &QAction::triggered, this, [Chosen] { Chosen(0); });
    QAction* custom = menu->addAction(LangTextOr(2, 273, "Custom..."));
    custom->setObjectName(ItemPrefix + u'1');
    custom->setCheckable(true);
    connect(custom, &QAction::triggered, this, [Chosen] { Chosen(1); });
    // The presets as a grid of swatches.
    auto* grid = new QWidget(menu);
    grid->setObjectName(Name + QStringLiteral("Presets"));
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(6, 4, 6, 6);
    gl->setSpacing(4);
    // One checkable swatch is made per built-in preset, three to a row: i=4 goes to row 1, column
    // 1.
    for (int i = 0; i < FObjGradientDT.ItemCount(); ++i) {
        auto* b = new QToolButton(grid);
        b->setObjectName(ItemPrefix + QString::number(i + 2));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIconSize(kMenuSwatch);
        b->setIcon(QIcon(QPixmap::fromImage(GradientSwatch(*FObjGradientDT.Items(i), kMenuSwatch))));
        b->setToolTip(LangTextOr(2, 274, "Preset %1").arg(i + 1));
        // A button inside a QWidgetAction does not close the menu by itself, so the click closes
        // it before reporting the choice.
        connect(b, &QToolButton::clicked, this, [menu, Chosen, i] {
            menu->close();
            Chosen(i + 2);
        });
        gl->addWidget(b, i / 3, i % 3);
    }
    auto* wa = new QWidgetAction(menu);
    wa->setDefaultWidget(grid);
    menu->addSeparator();
    menu->addAction(wa);
    return menu;
}

void TPresetMenus::AttachTextPanel(QWidget* TextPanel) {
    // Runs at most once; a null panel or a second call does nothing.
    if (!TextPanel || sbTextGradient) return;
    sbTextGradient = new QToolButton(TextPanel);
    sbTextGradient->setObjectName(QStringLiteral("sbTextGradient"));
    sbTextGradient->setToolTip(LangTextOr(2, 275, "Text gradient"));
    sbTextGradient->setPopupMode(QToolButton::InstantPopup);
    sbTextGradient->setIconSize(QSize(28, 16));
    pmTextGradient = BuildMenu(sbTextGradient, QStringLiteral("pmTextGradient"), QStringLiteral("muTextGradient"),
                               [this](int Index) { TextGradientItemChosen(Index); });
    sbTextGradient->setMenu(pmTextGradient);
    // Into the last row of the panel, before its closing stretch.
    if (auto* v = qobject_cast<QBoxLayout*>(TextPanel->layout())) {
        QLayoutItem* last = v->count() > 0 ? v->itemAt(v->count() - 1) : nullptr;
        if (auto* row = last ? qobject_cast<QBoxLayout*>(last->layout()) : nullptr)
            row->insertWidget(std::max(0, row->count() - 1), sbTextGradient);
        else
            v->addWidget(sbTextGradient);
    } else {
        sbTextGradient->move(4, 4);
    }
    ShowPictures();
}

// The default rows in FPropDT are indexed by shape type. The result is null without a document,
// property table or tool, or when the type is out of range.
TRow* TPresetMenus::PresetRow() const {
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    if (!d || !d->FPropDT || t == shNone || t < 0 || t >= d->FPropDT->ItemCount()) return nullptr;
    TRow* r = d->FPropDT->Items(t);
    // Only rows of kinds that carry the details.
    return r->ItemCount() > ObjCell::ShortLength ? r : nullptr;
}

// Text gradients have a default row only for the text and callout tools.
TRow* TPresetMenus::TextPresetRow() const {
    const TShapeType t = Tool ? Tool() : shNone;
    return t == shText || t == shCallout ? PresetRow() : nullptr;
}

// The document gets pointers to this object's tables, so the tables must stay alive while the
// document uses them.
void TPresetMenus::AttachDocument(TImageDraw* Doc) {
    if (!Doc) return;
    Doc->FShadowDT = &FShadowDT;
    Doc->FReflectDT = &FReflectDT;
    Doc->FObjGradientDT = &FObjGradientDT;
}

void TPresetMenus::SaveUserGradients() {
    if (DataDir.isEmpty()) return;
    try {
        FUserGradients.Save(DataDir + TUserGradientPresets::FileName);
    } catch (const std::exception&) {
        // The presets stay in memory; the next change tries again.
    }
}

// An undo step is recorded only when the document has an undo table.
void TPresetMenus::SaveUndo() {
    TImageDraw* d = Document ? Document() : nullptr;
    if (d && d->FUndoDT) d->SaveUndo();
}

// A single target object wins over the default row, and with neither, the mode fields keep their
// last values. The text gradient mode changes only for a text object or for the text and callout
// tools. The row reads pass -1 as RowInt's third argument; for shadow and reflection, -1 is what
// ShowPictures draws as off.
void TPresetMenus::Refresh() {
    TImageDraw* d = Document ? Document() : nullptr;
    if (const TImgShape* s = SinglePresetTarget(d)) {
        FShapeShadowMode = s->ShadowMode();
        FShapeReflectMode = s->ReflectMode();
        FShapeGradientMode = s->GradientMode();
        if (const auto* t = dynamic_cast<const TImgText*>(s)) FShapeTextGradientMode = t->TextGradientMode();
    } else if (const TRow* r = PresetRow()) {
        FShapeShadowMode = RowInt(*r, ObjCell::ShadowMode, -1);
        FShapeReflectMode = RowInt(*r, ObjCell::ReflectMode, -1);
        FShapeGradientMode = RowInt(*r, ObjCell::GradientMode, -1);
        if (TextPresetRow()) FShapeTextGradientMode = RowInt(*r, ObjCell::TextGradientMode, -1);
    }
    ShowPictures();
}

// Checks only the action or swatch whose name is the prefix plus CheckedIndex and unchecks the
// rest. For example, mode 2 gives index 3, so "muGradient3", the swatch of preset row 1, is
// checked. Any menu other than pmGradient is treated as the text menu.
void TPresetMenus::MarkMenu(QMenu* Menu, int CheckedIndex) {
    if (!Menu) return;
    const QString prefix = Menu == pmGradient ? QStringLiteral("muGradient") : QStringLiteral("muTextGradient");
    for (QAction* a : Menu->findChildren<QAction*>())
        if (a->objectName().startsWith(prefix)) a->setChecked(a->objectName() == prefix + QString::number(CheckedIndex));
    for (QToolButton* b : Menu->findChildren<QToolButton*>())
        if (b->objectName().startsWith(prefix)) b->setChecked(b->objectName() == prefix + QString::number(CheckedIndex));
}

void TPresetMenus::ShowPictures() {
    // The gradient button shows the chosen preset, or what the mode means.
    const TDataTable* presets = &FObjGradientDT;
    // Mode m > 0 draws preset row m-1, so mode 3 draws row 2. Mode 0 (Custom) draws a fixed
    // three-colour gradient. -1, and any mode past the table, draw a struck-through box.
    const auto modeIcon = [presets](int Mode, QSize Size) {
        if (presets && Mode > 0 && Mode <= presets->ItemCount())
            return QIcon(QPixmap::fromImage(GradientSwatch(*presets->Items(Mode - 1), Size)));
        QImage img = Chequer(Size);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (Mode == 0) {
            QLinearGradient g(0, Size.height(), Size.width(), 0);
            g.setColorAt(0, QColor(255, 102, 0));
            g.setColorAt(0.5, QColor(255, 255, 0));
            g.setColorAt(1, QColor(0, 153, 255));
            p.fillRect(img.rect(), g);
        } else {
            // No gradient: a struck-through box.
            p.fillRect(img.rect(), Qt::white);
            p.setPen(QPen(QColor(200, 40, 40), 1.6));
            p.drawLine(QPointF(2, Size.height() - 2), QPointF(Size.width() - 2, 2));
        }
        p.setPen(QColor(90, 90, 90));
        p.drawRect(img.rect().adjusted(0, 0, -1, -1));
        return QIcon(QPixmap::fromImage(img));
    };
    sbGradient->setIcon(modeIcon(FShapeGradientMode, kSwatch));
    // Menu indexes are the mode plus 1: mode -1 checks "No gradient" (0), and mode 0 checks
    // "Custom..." (1).
    MarkMenu(pmGradient, FShapeGradientMode + 1);
    if (sbTextGradient) {
        sbTextGradient->setIcon(modeIcon(FShapeTextGradientMode, QSize(28, 16)));
        MarkMenu(pmTextGradient, FShapeTextGradientMode + 1);
    }
    // Shadow and reflection: thumbnail 0 while off, 1 (2) while on, over the
    // panel's background.
    const auto picture = [this](const TDataTable& Thumbs, int Index, bool On, bool Reflect) {
        QImage img(kPicture, QImage::Format_ARGB32_Premultiplied);
        // The image is filled with the window's background colour because the off state draws at
        // partial opacity over it.
        img.fill(FWindow->palette().color(QPalette::Window));
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // An index past the catalogue, a null picture and an empty bitmap all lead to the drawn
        // box.
        const TBitmap32* b = Index < Thumbs.ItemCount() ? MediaPicture(*Thumbs.Items(Index)) : nullptr;
        if (b && !b->Empty()) {
            p.setOpacity(On ? 1.0 : 0.35);
            p.drawImage(QRect(QPoint(0, 0), kPicture), b->View());
        } else {
            // Without the catalogue: a box with its shadow or reflection.
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setOpacity(On ? 1.0 : 0.35);
            if (Reflect) {
                p.fillRect(QRect(6, 2, 12, 11), QColor(70, 130, 220));
                QLinearGradient g(0, 14, 0, 22);
                g.setColorAt(0, QColor(70, 130, 220, 140));
                g.setColorAt(1, QColor(70, 130, 220, 0));
                p.fillRect(QRect(6, 14, 12, 8), g);
            } else {
                p.fillRect(QRect(8, 8, 13, 13), QColor(0, 0, 0, 110));
                p.fillRect(QRect(4, 4, 13, 13), QColor(70, 130, 220));
            }
        }
        if (!On) {
            p.setOpacity(1.0);
            p.setPen(QPen(QColor(200, 40, 40), 1.6));
            p.drawLine(QPointF(2, kPicture.height() - 2), QPointF(kPicture.width() - 2, 2));
        }
        return QIcon(QPixmap::fromImage(img));
    };
    // Any mode other than -1 counts as on. On uses thumbnail 1 for the shadow and thumbnail 2 for
    // the reflection, and off uses thumbnail 0 for both.
    imgShadow->setIcon(picture(FShadowThumbDT, FShapeShadowMode == -1 ? 0 : 1, FShapeShadowMode != -1, false));
    imgReflect->setIcon(picture(FReflectThumbDT, FShapeReflectMode == -1 ? 0 : 2, FShapeReflectMode != -1, true));
}

namespace {
// The document's changed flags: a cancelled dialog takes back its live edits
// and leaves a picture with nothing to save as it was.
struct TChangedFlags {
    bool Changed;
    bool Modified;
    explicit TChangedFlags(const TImageDraw& D) : Changed(D.FChanged), Modified(D.FModified) {}
    void RestoreTo(TImageDraw& D) const {
        D.FChanged = Changed;
        D.FModified = Modified;
    }
};
} // namespace

// Every dialog run here opens at the position where the last one was left. While either coordinate
// is negative, Qt's own placement is kept.
bool TPresetMenus::RunDialog(QDialog& D) {
    D.adjustSize();
    if (FShadowWindowLeft >= 0 && FShadowWindowTop >= 0) D.move(FShadowWindowLeft, FShadowWindowTop);
    // A test's hook may close the dialog itself.
    const bool ok = OnDialogShown && OnDialogShown(&D) ? D.result() == QDialog::Accepted : D.exec() == QDialog::Accepted;
    FShadowWindowLeft = D.x();
    FShadowWindowTop = D.y();
    return ok;
}

// ---------------------------------------------------------------- gradients

void TPresetMenus::GradientItemChosen(int Index) { GradientChosen(Index, false); }

void TPresetMenus::TextGradientItemChosen(int Index) { GradientChosen(Index, true); }

// The object gradient menu and the text gradient menu: the same choice on
// the text's own gradient cells (Text) or the object's.
void TPresetMenus::GradientChosen(int Index, bool Text) {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d || Index < 0) return;
    // shapeMode refers to the mode field this menu drives, so the assignment below updates that
    // field directly.
    int& shapeMode = Text ? FShapeTextGradientMode : FShapeGradientMode;
    bool custom = false;
    // With one target, the Custom dialog edits it live, so its gradient fields are copied first.
    // The text menu drops a target that is not a text object.
    if (Index == 1) {
        TImgShape* target = SinglePresetTarget(d);
        if (Text && target && !dynamic_cast<TImgText*>(target)) target = nullptr;
        const TGradientFields before = target ? TGradientFields::Of(*target, Text) : TGradientFields();
        // The dialog may also edit FUserGradients. Comparing the text before and after decides
        // whether the presets are written to disk, after OK or Cancel alike.
        TfrmCustomGradient dlg(d, Text ? TextPresetRow() : PresetRow(), Text, &FUserGradients, FWindow);
        const QString presetsBefore = PresetsText(FUserGradients);
        const TChangedFlags flags(*d);
        const bool ok = RunDialog(dlg);
        if (PresetsText(FUserGradients) != presetsBefore) SaveUserGradients();
        // On Cancel, the target's fields are put back and flagged with SetChanged2, and the
        // document's changed flags are restored. The mode stays untouched, and OnChanged is still
        // called.
        if (!ok) {
            if (target) {
                before.WriteTo(*target, Text);
                target->SetChanged2(true);
                flags.RestoreTo(*d);
                d->Draw();
            }
            Refresh();
            if (OnChanged) OnChanged();
            return;
        }
        custom = true;
        // Several or no objects: only the defaults took the values.
        if (target && !(TGradientFields::Of(*target, Text) == before)) SaveUndo();
    }
    // Presets count from 1 in both menus, so that preset 1 and the custom
    // values stay apart.
    const int mode = Index - 1;
    // Choosing the current preset again does nothing. Custom always goes on, because its values
    // may be new even when the mode is unchanged.
    if (mode == shapeMode && !custom) return;
    shapeMode = mode;
    if (TRow* r = Text ? TextPresetRow() : PresetRow())
        SetRowInt(*r, Text ? ObjCell::TextGradientMode : ObjCell::GradientMode, mode);
    // For a preset or "none", the selected objects take preset mode (mode > 0 only), SetProperty
    // sets the mode cell, and an undo step follows only if anything is selected. After Custom, the
    // dialog's OK has already left its values.
    if (!custom) {
        const TDataTable* presets = &FObjGradientDT;
        if (mode > 0)
            ApplyToSelected(d, [presets, mode, Text](TImgShape& S) {
                if (!Text) ApplyGradientPreset(S, presets, mode);
                else if (auto* t = dynamic_cast<TImgText*>(&S)) ApplyTextGradientPreset(*t, presets, mode);
            });
        d->SetProperty(Text ? QStringLiteral("TextGradientMode") : QStringLiteral("GradientMode"), mode, true);
        if (d->ShapeSelectedCount() > 0) SaveUndo();
    }
    ShowPictures();
    if (OnChanged) OnChanged();
}

// ---------------------------------------------------------------- shadow and reflection

// The custom shadow or reflection dialog: live edits on the one selected
// object, taken back on Cancel; OK keeps them with an undo step.
template <class TFields, class TDialog>
void TPresetMenus::LookDialogClick(int ModeCell, int& ShapeMode) {
    // TFields copies the one target's fields so that Cancel can restore them, while TDialog edits
    // them live. After OK, the mode comes from the default row's ModeCell; without a row, it is 0
    // when the dialog reports IsEnabled and -1 otherwise.
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return;
    TImgShape* target = SinglePresetTarget(d);
    const TFields before = target ? TFields::Of(*target) : TFields();
    TRow* row = PresetRow();
    TDialog dlg(d, row, FWindow);
    const TChangedFlags flags(*d);
    if (RunDialog(dlg)) {
        const int mode = row ? RowInt(*row, ModeCell, -1) : (dlg.IsEnabled() ? 0 : -1);
        const bool objectChanged = target && !(TFields::Of(*target) == before);
        if (objectChanged) SaveUndo();
        // When nothing changed, the method returns without Refresh or OnChanged.
        if (mode == ShapeMode && !objectChanged) return;
        ShapeMode = mode;
    } else if (target) {
        before.WriteTo(*target);
        target->SetChanged2(true);
        flags.RestoreTo(*d);
        d->Draw();
    }
    Refresh();
    if (OnChanged) OnChanged();
}

// Shadow and reflection differ only in the field copy type, the dialog type, the mode cell and the
// mode field.
void TPresetMenus::ShadowClick() {
    LookDialogClick<TShadowFields, TfrmCustomShadow>(ObjCell::ShadowMode, FShapeShadowMode);
}

void TPresetMenus::ReflectClick() {
    LookDialogClick<TReflectFields, TfrmCustomReflect>(ObjCell::ReflectMode, FShapeReflectMode);
}

} // namespace varnoti
