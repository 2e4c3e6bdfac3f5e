#include "app/ImageEditorForm.h"
#include "app/GalleryCommands.h"
#include "app/OptionsForm.h"
#include "gallery/BackupArchive.h"

#include "app/ApplyLanguage.h"
#include "app/BatchProcessForm.h"
#include "app/CanvasCommands.h"
#include "app/ClipboardCommands.h"
#include "app/ObjectCommands.h"
#include "app/DocumentNotices.h"
#include "app/EditorCommands.h"
#include "app/EffectBrushPanel.h"
#include "app/EffectCommands.h"
#include "app/FrameCommands.h"
#include "app/FlowLayout.h"
#include "app/GuidesRulerUi.h"
#include "app/SaveAsRules.h"
#include "app/WindowMenus.h"
#include "app/FreeShapePanel.h"
#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/BrushToolPanel.h"
#include "app/FillToolPanel.h"
#include "app/GradientToolPanel.h"
#include "app/SelectionToolPanel.h"
#include "app/LineToolPanels.h"
#include "app/OpenFileStrip.h"
#include "app/PolygonPanels.h"
#include "app/PresetMenus.h"
#include "app/PrintCommands.h"
#include "app/PropertyPanels.h"
#include "app/Language.h"
#include "app/LongWork.h"
#include "app/SelectionCommands.h"
#include "app/Skins.h"
#include "app/StartUp.h"
#include "app/TextEditing.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "app/ViewScrollBars.h"
#include "base/Numbers.h"
#include "desktop/SingleInstance.h"
#include "document/ImageDraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace varnoti {

namespace {

// Room for the tool groups (three rows at this width) and a picture below.
constexpr QSize kMinimumWindowSize(760, 560);

// Our own small icons where the theme has nothing that fits, drawn at
// each pixel ratio a screen may have so that they stay sharp when scaled.
QPixmap DrawnIconPixmap(const QString& Name, int Ratio) {
    QPixmap pm(24 * Ratio, 24 * Ratio);
    pm.setDevicePixelRatio(Ratio);
    pm.fill(Qt::transparent);
    const QRectF whole(0, 0, 24, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(40, 60, 90), 2);
    p.setPen(pen);
    const QRectF box(4, 6, 16, 12);
    if (Name == QLatin1String("sbShape3")) p.drawRect(box);
    else if (Name == QLatin1String("sbShape15")) p.drawEllipse(box);
    else if (Name == QLatin1String("sbShape12") || Name == QLatin1String("sbToolHighlight"))
        p.fillRect(box, QColor(255, 230, 0, 190));
    else if (Name == QLatin1String("sbShape5")) p.drawLine(4, 20, 20, 4);
    else if (Name == QLatin1String("sbShape2")) {
        p.drawLine(4, 20, 18, 6);
        p.drawLine(18, 6, 11, 7);
        p.drawLine(18, 6, 17, 13);
    } else if (Name == QLatin1String("sbShape4")) p.drawPolyline(QPolygonF({{3, 19}, {9, 7}, {15, 17}, {21, 5}}));
    else if (Name == QLatin1String("sbShape10")) p.drawPolygon(QPolygonF({{12, 3}, {21, 10}, {17, 21}, {7, 21}, {3, 10}}));
    else if (Name == QLatin1String("sbShape13")) {
        p.drawRoundedRect(QRectF(3, 4, 18, 11), 3, 3);
        p.drawLine(8, 15, 6, 21);
    } else if (Name == QLatin1String("sbShape16")) {
        QPainterPath path(QPointF(3, 18));
        path.cubicTo(6, 2, 18, 24, 21, 6);
        p.drawPath(path);
    } else if (Name == QLatin1String("sbShape8")) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.drawText(whole, Qt::AlignCenter, QStringLiteral("T"));
    } else if (Name.startsWith(QLatin1String("sbSelection"))) {
        pen.setStyle(Qt::DashLine);
        pen.setWidth(1);
        p.setPen(pen);
        if (Name == QLatin1String("sbSelection1")) p.drawEllipse(box);
        else if (Name == QLatin1String("sbSelection2_2") || Name == QLatin1String("sbSelection4"))
            p.drawPolygon(QPolygonF({{4, 4}, {20, 8}, {14, 20}, {5, 16}}));
        else if (Name == QLatin1String("sbSelection3_2")) p.drawEllipse(QRectF(3, 5, 18, 10));
        else if (Name == QLatin1String("sbSelection5")) {
            p.drawLine(4, 20, 16, 8);
            p.drawText(QRectF(14, 1, 10, 10), Qt::AlignCenter, QStringLiteral("*"));
        } else if (Name == QLatin1String("sbSelection6")) {
            QLinearGradient g(0, 0, 24, 0);
            g.setColorAt(0, Qt::black);
            g.setColorAt(1, Qt::white);
            p.fillRect(box, g);
        } else p.drawRect(box);
    } else {
        // Initials of the control's purpose in a rounded box.
        QString t = Name;
        t.remove(QRegularExpression(QStringLiteral("^(sb|mu)(Tool)?")));
        p.setPen(QPen(QColor(90, 110, 140), 1));
        p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 4, 4);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(30, 50, 80));
        p.drawText(whole, Qt::AlignCenter, t.left(2));
    }
    return pm;
}

QIcon DrawnIcon(const QString& Name) {
    QIcon icon;
    for (int ratio : {1, 2, 3}) icon.addPixmap(DrawnIconPixmap(Name, ratio));
    return icon;
}

struct TIconName {
    const char* Button;
    const char* Theme;
};
// Theme icons for the controls that have a fitting one.
const TIconName kThemeIcons[] = {
    {"sbNew", "document-new"},        {"sbOpen", "document-open"},       {"sbSave", "document-save"},
    {"sbSaveMenu", "document-save-as"}, {"sbUndo", "edit-undo"},         {"sbRedo", "edit-redo"},
    {"sbPrint", "document-print"},    {"sbCopy", "edit-copy"},           {"sbPaste", "edit-paste"},
    {"sbRotate", "object-rotate-right"}, {"sbCanvas", "transform-scale"}, {"sbMore", "application-menu"},
    {"sbToolCrop", "transform-crop"}, {"sbToolZoom", "zoom-in"},         {"sbToolEraser", "draw-eraser"},
    {"sbToolFill", "fill-color"},     {"sbToolPencil", "draw-freehand"}, {"sbToolBrush", "draw-brush"},
    {"sbToolHand", "transform-browse"}, {"sbToolRuler", "measure"},      {"sbToolCloneStamp", "edit-clone"},
    {"sbZoomDec", "zoom-out"},        {"sbZoomInc", "zoom-in"},          {"sbFittoWindow", "zoom-fit-best"},
    {"sbActualSize", "zoom-original"}, {"sbGallery", "folder-pictures"},
    // The effect brushes and the effects catalogue.
    {"sbEffects", "show-all-effects"}, {"sbToolMosaic", "hotpixels"},     {"sbToolBlurring", "blurimage"},
    {"sbToolSharpening", "sharpenimage"}, {"sbToolBokeh", "blurfx"},     {"sbToolColoring", "draw-watercolor"},
    {"sbToolColorize", "adjustrgb"},  {"sbToolHighlighter", "draw-highlight"}, {"sbToolWarping", "lensdistortion"},
    {"sbToolZooming", "zoom-select"}, {"sbToolTwirling", "distortionfx"}, {"sbToolColorDodge", "adjustlevels"},
    {"sbToolColorBurn", "adjustcurves"}, {"sbToolSaturation", "adjusthsl"}, {"sbToolRedEye", "redeyes"},
    // Property buttons.
    {"sbGradient", "gradient"},       {"imgShadow", "object-order-back"}, {"imgReflect", "object-flip-vertical"},
};

QString ThemeIconOf(const QString& Name) {
    for (const TIconName& t : kThemeIcons)
        if (Name == QLatin1String(t.Button)) return QString::fromLatin1(t.Theme);
    return QString();
}

QWidget* Group(QWidget* Parent, const char* Name, const char* Caption, const QString& Text, QWidget** Body,
               int Columns = 0) {
    auto* g = new QWidget(Parent);
    g->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Group"));
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(3, 2, 3, 2);
    v->setSpacing(1);
    auto* body = new QWidget(g);
    body->setObjectName(QString::fromLatin1(Name));
    auto* lay = Columns > 0 ? static_cast<QLayout*>(new QGridLayout(body)) : new QHBoxLayout(body);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    v->addWidget(body);
    auto* cap = new QLabel(Text, g);
    cap->setObjectName(QString::fromLatin1(Caption));
    cap->setAlignment(Qt::AlignCenter);
    // A one-row group keeps its caption a caption's height, at the bottom
    // like the others.
    cap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    v->addWidget(cap);
    *Body = body;
    return g;
}

// Undo and redo end a running effect brush first, as leaving the brush
// would: its intermediate states lose their names and the brush is gone, so
// the step undone is one of the picture's own.
void EndEffectBrushRun(QObject& Window) {
    if (auto* c = Window.findChild<TEffectBrushController*>(); c && c->Active()) c->EndEffectDrawing(false);
}

} // namespace

TfrmImageEditor::TfrmImageEditor(QWidget* Parent) : QMainWindow(Parent) {
    setObjectName(QStringLiteral("frmImageEditor"));
    setWindowTitle(ProductTitle);
    // The view first: the controllers route to it.
    auto* pnlImage = new QWidget(this);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    FImage = new TImageViewWidget(pnlImage);
    // Scroll bars beside it when the picture is larger than the view.
    auto* scrollBars = new TViewScrollBars(FImage, pnlImage);
    FTools = std::make_unique<TToolController>(FImage);
    FViewCtl = std::make_unique<TViewController>(FImage);
    FCommands = std::make_unique<TEditorCommands>(this, FImage);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The tool groups wrap onto further lines on narrow screens.
    QWidget* top = BuildTop();
    v->addWidget(top);
    v->addWidget(pnlImage, 1);
    // The open pictures, under the picture.
    FStrip = new TOpenFileStrip(central, FCommands.get(), FImage, FViewCtl.get(), FTools.get());
    v->addWidget(FStrip);
    setCentralWidget(central);
    setStatusBar(new QStatusBar(this));
    statusBar()->setObjectName(QStringLiteral("pnlStatusBar"));
    statusBar()->addWidget(BuildStatusBar(), 1);
    statusBar()->setSizeGripEnabled(false);
    // Guides menu, ruler panel and the ruler's status text.
    FGuidesUi = new TGuidesRulerUi(this, findChild<QWidget*>(QStringLiteral("pnlProperties")), lblRuler);
    FGuidesUi->Document = [this] { return Document(); };
    FGuidesUi->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    FGuidesUi->PressPoint = [this] { return FTools->PressPoint(); };
    // Effects: the catalogue beside the picture, the effect dialogs and the
    // colour-adjustment, greyscale and invert items of the "More" menu.
    auto* effects = new TEffectCommands(this, MediaDir);
    effects->Document = [this] { return Document(); };
    effects->Changed = [this] { RefreshIdle(); };
    if (auto* b = findChild<QToolButton*>(QStringLiteral("sbEffects"))) {
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, effects, &TEffectCommands::ToggleCatalogue);
    }
    if (auto* more = findChild<QToolButton*>(QStringLiteral("sbMore"))) {
        QMenu* pmMore = more->menu();
        if (!pmMore) {
            pmMore = new QMenu(more);
            pmMore->setObjectName(QStringLiteral("pmMore"));
            more->setMenu(pmMore);
            more->setPopupMode(QToolButton::InstantPopup);
        }
        effects->AddMenuItems(pmMore);
        more->setEnabled(true);
    }
    // Frames and watermark: the frame catalogue beside the picture, the
    // frames dialog and the watermark dialog.
    auto* frames = new TFrameCommands(this, MediaDir);
    frames->Document = [this] { return Document(); };
    frames->Changed = [this] { RefreshIdle(); };
    if (auto* b = findChild<QToolButton*>(QStringLiteral("sbFrames"))) {
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, frames, &TFrameCommands::ToggleCatalogue);
    }
    if (auto* more = findChild<QToolButton*>(QStringLiteral("sbMore")); more && more->menu())
        frames->AddMenuItems(more->menu());

    // Pointer routing.
    FImage->OnMouseDown = [this](const TViewMouse& M) {
        // A right press that finishes an object being drawn opens no menu.
        FRightPressFree = M.Button == Qt::RightButton && Document() && !Document()->FShapeCreating;
        FTools->MouseDown(M);
    };
    FImage->OnMouseMove = [this](const TViewMouse& M) { FTools->MouseMove(M); };
    FImage->OnMouseUp = [this](const TViewMouse& M) {
        FTools->MouseUp(M);
        // The edit menu, after the press selected what lies under the pointer.
        if (M.Button == Qt::RightButton && std::exchange(FRightPressFree, false)) {
            if (auto* c = findChild<TClipboardCommands*>()) c->PopupAt(M.ViewPos);
            else FGuidesUi->Popup(FImage->mapToGlobal(M.ViewPos));
        }
        RefreshIdle();
    };
    FImage->OnDblClick = [this](const TViewMouse& M) { FTools->DblClick(M); };
    FImage->OnMouseLeave = [this] { FTools->MouseLeave(); };
    // Texts and callouts: in-place editing and the floating text panel.
    FTextEditing = std::make_unique<TTextEditing>(FImage, FTools.get(), this);
    if (auto* pm = findChild<TPresetMenus*>()) pm->AttachTextPanel(FTextEditing->Panel());
    FImage->OnWheel = [this](QWheelEvent* E) {
        FTools->RunFaultHook(TPointerPhase::Wheel);
        TCell* c = ConfigTable ? ConfigCell(1, 35) : nullptr;
        FViewCtl->Wheel(E, c ? c->Value() : 0);
    };
    FImage->OnGeometryChanged = [this, scrollBars] {
        // A fitted picture stays fitted while the tool groups settle.
        FViewCtl->RoomChanged();
        scrollBars->Sync();
        FImage->update();
    };
    FImage->OnFault = [this](const QString& Message) { HandlerFault(Message); };
    FImage->OnPixelRatioChanged = [this] { FViewCtl->PixelRatioChanged(); };
    FTools->OnPosition = [this](const QString& S) { lblXY->setText(S); };
    FTools->OnColor = [this](const QString& S) { lblARGB->setText(S); };
    FTools->ShowColorUnderPointer = [] {
        TCell* c = ConfigTable ? ConfigCell(1, 47) : nullptr;
        return c && c->AsBool();
    };
    FTools->OnToolChanged = [this] {
        RefreshToolButtons();
        ShowToolProperties();
    };
    FTools->OnZoomClick = [this](int Dir, QPoint P) {
        if (Dir > 0) FViewCtl->ZoomIn();
        else FViewCtl->ZoomOut();
        FImage->CenterOn(P);
    };
    FViewCtl->OnZoomChanged = [this](int P) { ZoomChanged(P); };
    FCommands->OnDocumentChanged = [this](TImageDraw* D) { DocumentChanged(D); };
    FCommands->OnSaved = [this](TImageDraw* D) {
        ShowFileName(D);
        if (D) GalleryFileSaved(D->FFileName);
        FStrip->DocumentSaved(D);
    };
    FStrip->OnChanged = [this] { RefreshIdle(); };
    FStrip->Load();
    // The magic tools: effect brushes over the picture.
    new TEffectBrushController(this);

    InstallSelectionCommands(*this);
    InstallPrintAndOptionsCommands(*this);
    // The options dialog's gallery repair unpacks the gallery's own backup.
    SetGalleryBackupUnpacker([](const QString& BackupFile, const QString& GalleryDir) {
        if (QFileInfo(BackupFile) != QFileInfo(QDir(GalleryDir).filePath(QStringLiteral("Backup.db")))) return false;
        return RestoreGalleryBackup(GalleryDir).TableRead;
    });
    // Keys before any control sees them.
    FKeyHook = std::make_unique<TKeyHook>();
    FKeyHook->Handler = [this](QKeyEvent* E, bool Down) {
        if (!isActiveWindow() && QApplication::activeWindow() != nullptr) return false;
        if (E->isAutoRepeat() && (E->key() == Qt::Key_Control || E->key() == Qt::Key_Shift)) return false;
        bool handled = false;
        FImage->Guarded([&] { handled = HandleKey(E->key(), E->modifiers(), Down); });
        return handled;
    };
    qApp->installEventFilter(FKeyHook.get());
    InstallClipboardCommands(this);
    InstallCanvasCommands(*this);
    InstallBatchProcessCommand(*this);
    // Save menu, restore, the rest of "More", the main menu and the rulers.
    InstallWindowMenus(*this);
    // After the modules above: it orders the edit menu and keeps its rules.
    InstallObjectCommands(*this);

    FTimerToolPopupMenu.setInterval(400);
    FTimerToolPopupMenu.setSingleShot(true);
    connect(&FTimerToolPopupMenu, &QTimer::timeout, this, [this] {
        if (!FPopupButton) return;
        for (const TToolPopupPair& pr : ToolPopupPairs()) {
            const QString a = QString::fromLatin1(pr.First), b = QString::fromLatin1(pr.Second);
            if (FPopupButton->objectName() != a && FPopupButton->objectName() != b) continue;
            QMenu menu(this);
            menu.setObjectName(QString::fromLatin1(pr.Menu));
            QAction* ia = menu.addAction(findChild<QToolButton*>(a)->toolTip().isEmpty() ? a : findChild<QToolButton*>(a)->toolTip());
            ia->setObjectName(QString::fromLatin1(pr.FirstItem));
            QAction* ib = menu.addAction(findChild<QToolButton*>(b)->toolTip().isEmpty() ? b : findChild<QToolButton*>(b)->toolTip());
            ib->setObjectName(QString::fromLatin1(pr.SecondItem));
            ia->setCheckable(true);
            ib->setCheckable(true);
            const bool firstShown = findChild<QToolButton*>(a)->isVisible();
            ia->setChecked(firstShown);
            ib->setChecked(!firstShown);
            QAction* got = menu.exec(FPopupButton->mapToGlobal(QPoint(FPopupButton->width(), 0)));
            if (got == ia && !firstShown) ChoosePairItem(a, b);
            else if (got == ib && firstShown) ChoosePairItem(b, a);
            break;
        }
    });
    FIdle.setInterval(200);
    connect(&FIdle, &QTimer::timeout, this, &TfrmImageEditor::RefreshIdle);
    FIdle.start();

    setAcceptDrops(true);
    ApplyConfigCodePage(ConfigTable.get());
    // A skin named by the environment (screenshots of every skin).
    if (ConfigTable && qEnvironmentVariableIsSet("VARNOTI_SKIN"))
        ApplySkin(*ConfigTable, qEnvironmentVariable("VARNOTI_SKIN"));
    QApplication::setFont(LanguageFont(CurrentLanguage));
    ApplyWindowTexts(this);
    // The hints name the keys of their commands.
    for (QToolButton* b : findChildren<QToolButton*>()) b->setToolTip(HintWithShortcut(b->toolTip(), b->objectName()));
    ApplySkinColours(this);
    ApplyPixelReadoutSetting(*this);
    // The zoom caption keeps the width of its longest text, so that the
    // zoom buttons beside it stay in place whatever the zoom.
    const QString zoomText = sbZoom->text();
    sbZoom->setText(QStringLiteral("%1%").arg(ZoomSteps.back()));
    sbZoom->setFixedWidth(sbZoom->sizeHint().width());
    sbZoom->setText(zoomText);
    resize(1200, 800);
    FTools->SelectTool(shRectangle);
    FixLayoutSizes();
}

TfrmImageEditor::~TfrmImageEditor() {
    SaveSettings();
    qApp->removeEventFilter(FKeyHook.get());
    // After Config.db (saved at the session's end), the presets.
    FCommands->SavePresets();
    // The open pictures are kept (with their unsaved edits) while the
    // document still exists; the strip goes before the commands it uses.
    FStrip->SaveOnExit();
    delete FStrip;
    FStrip = nullptr;
    // The document before the view it paints on.
    FCommands.reset();
}

TImageDraw* TfrmImageEditor::Document() const { return FCommands->Document(); }

QToolButton* TfrmImageEditor::AddButton(QWidget* Panel, const char* Name, const QString& ThemeIcon,
                                        const QString& Text, bool Checkable) {
    auto* b = new QToolButton(Panel);
    const QString name = QString::fromLatin1(Name);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCheckable(Checkable);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(Text);
    const QString theme = ThemeIcon.isEmpty() ? ThemeIconOf(name) : ThemeIcon;
    b->setIcon(theme.isEmpty() ? DrawnIcon(name) : QIcon::fromTheme(theme, DrawnIcon(name)));
    if (auto* g = qobject_cast<QGridLayout*>(Panel->layout())) {
        const int n = g->count();
        g->addWidget(b, n % 2, n / 2);
    } else {
        Panel->layout()->addWidget(b);
    }
    return b;
}

QWidget* TfrmImageEditor::BuildTop() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* h = new TFlowLayout(top, 4, 2);
    h->setContentsMargins(2, 2, 2, 2);

    QWidget* body = nullptr;
    h->addWidget(Group(top, "pnlFile", "lblFile", QStringLiteral("File"), &body, 1));
    AddButton(body, "sbNew", {}, QStringLiteral("New"), false);
    AddButton(body, "sbOpen", {}, QStringLiteral("Open"), false);
    AddButton(body, "sbSave", {}, QStringLiteral("Save"), false);
    AddButton(body, "sbSaveMenu", {}, QStringLiteral("Save as"), false);
    AddButton(body, "sbUndo", {}, QStringLiteral("Undo"), false);
    AddButton(body, "sbRedo", {}, QStringLiteral("Redo"), false);
    AddButton(body, "sbPrint", {}, QStringLiteral("Print"), false);
    AddButton(body, "sbGallery", {}, QStringLiteral("Gallery"), false);
    h->addWidget(Group(top, "pnlImageOps", "lblImage", QStringLiteral("Image"), &body, 1));
    AddButton(body, "sbCanvas", {}, QStringLiteral("Canvas"), false);
    AddButton(body, "sbRotate", {}, QStringLiteral("Rotate"), false);
    AddButton(body, "sbCopy", {}, QStringLiteral("Copy"), false);
    AddButton(body, "sbPaste", {}, QStringLiteral("Paste"), false);
    AddButton(body, "sbMore", {}, QStringLiteral("More"), false);
    AddButton(body, "sbEffects", {}, QStringLiteral("Effects"), false);
    AddButton(body, "sbFrames", {}, QStringLiteral("Frames"), false);

    QWidget* shape = nullptr;
    h->addWidget(Group(top, "pnlShape", "lblVectorTools", QStringLiteral("Vector tools"), &shape, 1));
    QWidget* sel = nullptr;
    h->addWidget(Group(top, "pnlSelection", "lblSelection", QStringLiteral("Selection"), &sel, 1));
    QWidget* tools = nullptr;
    h->addWidget(Group(top, "pnlTools", "lblBasicTools", QStringLiteral("Basic tools"), &tools, 1));
    for (const TToolButtonDef& d : ToolButtonDefs()) {
        QWidget* panel = QLatin1String(d.Panel) == QLatin1String("pnlShape")       ? shape
                         : QLatin1String(d.Panel) == QLatin1String("pnlSelection") ? sel
                                                                                    : tools;
        QToolButton* b = AddButton(panel, d.Name, {}, QString::fromLatin1(d.Name + 2), true);
        b->setProperty("tag", static_cast<int>(d.Tool));
        if (d.Style >= 0) b->setProperty("style", d.Style);
        const QString name = QString::fromLatin1(d.Name);
        connect(b, &QToolButton::clicked, this, [this, name] { ToolButtonClick(name); });
        connect(b, &QToolButton::pressed, this, [this, b] {
            FPopupButton = b;
            FTimerToolPopupMenu.start();
        });
        connect(b, &QToolButton::released, &FTimerToolPopupMenu, &QTimer::stop);
    }
    QWidget* magic = nullptr;
    h->addWidget(Group(top, "pnlMagicTools", "lblMagicTools", QStringLiteral("Magic tools"), &magic, 1));
    for (const TMagicButtonDef& d : MagicButtonDefs()) {
        QToolButton* b = AddButton(magic, d.Name, {}, QString::fromLatin1(d.Name + 6), true);
        b->setProperty("tag", d.Effect);
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (auto* c = findChild<TEffectBrushController*>()) c->MagicButtonClick(b);
        });
        connect(b, &QToolButton::pressed, this, [this, b] {
            FPopupButton = b;
            FTimerToolPopupMenu.start();
        });
        connect(b, &QToolButton::released, &FTimerToolPopupMenu, &QTimer::stop);
    }
    // Second buttons of the pairs sit in the first one's place.
    for (const TToolPopupPair& pr : ToolPopupPairs())
        if (auto* b = top->findChild<QToolButton*>(QString::fromLatin1(pr.Second))) b->setVisible(false);

    QWidget* props = nullptr;
    h->addWidget(Group(top, "pnlProperties", "lblProperties", QStringLiteral("Properties"), &props));
    // The look controls act on the selected objects and the tool's defaults.
    FProps = new TPropertyPanels(props);
    FProps->Document = [this] { return Document(); };
    FProps->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    props->layout()->addWidget(FProps->WidthButtons());
    props->layout()->addWidget(FProps->WidthPages());
    props->layout()->addWidget(FProps->OpacityLabel());
    props->layout()->addWidget(FProps->OpacitySlider());
    // Gradient, shadow and reflection presets and their custom dialogs.
    auto* presetMenus = new TPresetMenus(this, props);
    presetMenus->Document = [this] { return Document(); };
    presetMenus->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    presetMenus->OnChanged = [this] {
        ShowToolProperties();
        RefreshIdle();
    };
    props->layout()->addWidget(FProps->PenStyleButton());
    props->layout()->addWidget(FProps->OutlineColorButton());
    props->layout()->addWidget(FProps->FillColorButton());
    props->layout()->addWidget((new TFillToolPanel(props))->Panel());
    auto* gradientPanel = new TGradientToolPanel(props);
    gradientPanel->Document = [this] { return Document(); };
    props->layout()->addWidget(gradientPanel->Panel());
    auto* brushPanel = new TBrushToolPanel(props);
    props->layout()->addWidget(brushPanel->Panel());
    brushPanel->Document = [this] { return Document(); };
    brushPanel->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    brushPanel->Values = [this] { return &FProps->Values(); };
    auto* selectionPanel = new TSelectionToolPanel(props);
    props->layout()->addWidget(selectionPanel->Panel());
    selectionPanel->Document = [this] { return Document(); };
    selectionPanel->SelectionTool = [this] { return FTools && FTools->Tool() == shSelection; };
    selectionPanel->Style = [this] { return FTools ? FTools->StyleId() : -1; };
    selectionPanel->Changed = [this] { RefreshIdle(); };
    auto* freeShapePanel = new TFreeShapePanel(props);
    props->layout()->addWidget(freeShapePanel->Panel());
    freeShapePanel->Document = [this] { return Document(); };
    freeShapePanel->OnChanged = [this] { RefreshIdle(); };
    auto* linePanels = new TLineToolPanels(props);
    props->layout()->addWidget(linePanels->PencilPanel());
    props->layout()->addWidget(linePanels->ArrowPanel());
    linePanels->Document = [this] { return Document(); };
    linePanels->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    linePanels->Values = [this] { return &FProps->Values(); };
    auto* polygonPanels = new TPolygonToolPanels(props);
    props->layout()->addWidget(polygonPanels->StyleButton());
    props->layout()->addWidget(polygonPanels->NodePanel());
    polygonPanels->Document = [this] { return Document(); };
    polygonPanels->Tool = [this] { return FTools ? FTools->Tool() : shNone; };
    polygonPanels->StyleChosen = [this](int Style) { FTools->SetStyleId(Style); };
    polygonPanels->Changed = [this] { RefreshIdle(); };

    connect(top->findChild<QToolButton*>(QStringLiteral("sbNew")), &QToolButton::clicked, this,
            [this] { FCommands->NewImageAsking(); });
    connect(top->findChild<QToolButton*>(QStringLiteral("sbOpen")), &QToolButton::clicked, this,
            [this] { FCommands->OpenDialog(); });
    connect(top->findChild<QToolButton*>(QStringLiteral("sbSave")), &QToolButton::clicked, this,
            [this] {
                SaveChanged(*FCommands);
                RefreshIdle();
            });
    connect(top->findChild<QToolButton*>(QStringLiteral("sbUndo")), &QToolButton::clicked, this, [this] {
        EndEffectBrushRun(*this);
        FCommands->Undo();
        RefreshIdle();
    });
    connect(top->findChild<QToolButton*>(QStringLiteral("sbRedo")), &QToolButton::clicked, this, [this] {
        EndEffectBrushRun(*this);
        FCommands->Redo();
        RefreshIdle();
    });
    // Commands of later work: shown, not active.
    connect(top->findChild<QToolButton*>(QStringLiteral("sbGallery")), &QToolButton::clicked, this,
            [this] { OpenGallery(this); });
    for (const char* n : {"sbPrint", "sbCanvas", "sbRotate", "sbCopy", "sbPaste", "sbMore", "sbEffects", "sbFrames"})
        top->findChild<QToolButton*>(QString::fromLatin1(n))->setEnabled(false);
    return top;
}

QWidget* TfrmImageEditor::BuildStatusBar() {
    auto* st = new QWidget(this);
    st->setObjectName(QStringLiteral("pnlState"));
    auto* h = new QHBoxLayout(st);
    h->setContentsMargins(4, 0, 4, 0);
    const auto label = [&](const char* Name, int Width) {
        auto* l = new QLabel(st);
        l->setObjectName(QString::fromLatin1(Name));
        l->setMinimumWidth(Width);
        h->addWidget(l);
        return l;
    };
    lblXY = label("lblXY", 80);
    lblObject = label("lblObject", 140);
    lblImageSize = label("lblImageSize", 90);
    lblImageBits = label("lblImageBits", 30);
    // The separator before the pixel readout shows with it (row 1 cell 47).
    auto* bevelARGB = new QFrame(st);
    bevelARGB->setObjectName(QStringLiteral("bevelARGB"));
    bevelARGB->setFrameShape(QFrame::VLine);
    bevelARGB->setFrameShadow(QFrame::Sunken);
    h->addWidget(bevelARGB);
    lblARGB = label("lblARGB", 120);
    lblAngle = label("lblAngle", 40);
    lblRuler = label("lblRuler", 150);
    lblMsg1 = label("lblMsg1", 240);
    lblMsg1->setVisible(false);
    h->addStretch(1);
    const auto button = [&](const char* Name, const QString& Text) {
        auto* b = new QToolButton(st);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoRaise(true);
        const QString theme = ThemeIconOf(QString::fromLatin1(Name));
        // Without a themed icon the short text reads better than a drawn one.
        if (!theme.isEmpty() && QIcon::hasThemeIcon(theme)) b->setIcon(QIcon::fromTheme(theme));
        else b->setText(Text);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(Text);
        h->addWidget(b);
        return b;
    };
    connect(button("sbFittoWindow", QStringLiteral("Fit")), &QToolButton::clicked, this,
            [this] { FViewCtl->FitToWindow(); });
    connect(button("sbActualSize", QStringLiteral("1:1")), &QToolButton::clicked, this,
            [this] { FViewCtl->ActualSize(); });
    connect(button("sbZoomDec", QStringLiteral("−")), &QToolButton::clicked, this, [this] { FViewCtl->ZoomOut(); });
    trbZoom = new QSlider(Qt::Horizontal, st);
    trbZoom->setObjectName(QStringLiteral("trbZoom"));
    trbZoom->setRange(1, 200);
    trbZoom->setValue(100);
    trbZoom->setFixedWidth(120);
    h->addWidget(trbZoom);
    connect(trbZoom, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) FViewCtl->SetZoom(TrackBarToZoom(V));
    });
    connect(button("sbZoomInc", QStringLiteral("+")), &QToolButton::clicked, this, [this] { FViewCtl->ZoomIn(); });
    sbZoom = button("sbZoom", QStringLiteral("100%"));
    sbZoom->setText(QStringLiteral("100%"));
    sbZoom->setIcon(QIcon());
    sbZoom->setPopupMode(QToolButton::InstantPopup);
    auto* pmZoom = new QMenu(sbZoom);
    pmZoom->setObjectName(QStringLiteral("pmZoom"));
    for (int p : ZoomMenuSteps) {
        // 100 % shows its key (Ctrl+1) after a tab, as menus show keys.
        const QString key = p == 100 ? ShortcutText(QStringLiteral("sbActualSize")) : QString();
        QAction* a = pmZoom->addAction(QStringLiteral("%1%").arg(p) + (key.isEmpty() ? QString() : QLatin1Char('\t') + key));
        a->setCheckable(true);
        a->setData(p);
        connect(a, &QAction::triggered, this, [this, p] { FViewCtl->SetZoom(p); });
    }
    connect(pmZoom, &QMenu::aboutToShow, this, [this, pmZoom] {
        for (QAction* a : pmZoom->actions()) a->setChecked(a->text().section(QLatin1Char('\t'), 0, 0) == sbZoom->text());
    });
    sbZoom->setMenu(pmZoom);
    return st;
}

void TfrmImageEditor::ZoomChanged(int Percent) {
    FPending = true;
    trbZoom->setValue(ZoomToTrackBar(Percent));
    FPending = false;
    // The view's scale: the zoom over the screen's pixel ratio.
    if (Document()) Document()->SetScale(static_cast<float>(FImage->Scale()));
    sbZoom->setText(QStringLiteral("%1%").arg(Percent));
    // The composed picture does not depend on the zoom (the view scales it):
    // only the handles and marks of the control layer move.
    if (Document()) Document()->RepaintControlLayer();
}

void TfrmImageEditor::ShowFileName(TImageDraw* Doc) {
    lblImageBits->setText(Doc->FFileName.isEmpty() ? QString() : QStringLiteral("%1b").arg(Doc->FSrcBmpBitsPixelPer));
    setWindowTitle(Doc->FFileName.isEmpty() ? ProductTitle
                                            : QFileInfo(Doc->FFileName).fileName() + QStringLiteral(" - ") + ProductTitle);
}

void TfrmImageEditor::FixLayoutSizes() {
    // The property row keeps the size of the largest set of controls any
    // tool shows, also when the tool shows none (hand tool, several objects
    // selected): otherwise the group shrinks, the tool groups flow anew and
    // the picture jumps.
    if (auto* props = findChild<QWidget*>(QStringLiteral("pnlProperties"))) {
        const TShapeType keep = FTools->Tool();
        // Choosing a tool also swaps the paired buttons; they are put back.
        std::vector<std::pair<QToolButton*, bool>> pairs;
        for (const TToolPopupPair& pr : ToolPopupPairs())
            for (const char* n : {pr.First, pr.Second})
                if (auto* b = findChild<QToolButton*>(QString::fromLatin1(n))) pairs.emplace_back(b, b->isHidden());
        QSize most(0, 0);
        const auto measure = [&] {
            props->layout()->invalidate();
            most = most.expandedTo(props->sizeHint());
        };
        measure();
        for (const TToolButtonDef& d : ToolButtonDefs()) {
            FTools->SelectTool(d.Tool);
            measure();
            // The free shape's node buttons show once one is selected.
            if (auto* fp = findChild<TFreeShapePanel*>(); fp && d.Tool == shFreeShape) {
                const bool hidden = fp->Panel()->isHidden();
                fp->Panel()->setVisible(true);
                measure();
                fp->Panel()->setHidden(hidden);
            }
        }
        for (const auto& [b, hidden] : pairs) b->setHidden(hidden);
        FTools->SelectTool(keep);
        props->setMinimumSize(most);
    }
    // Wide enough for the whole status bar (zoom controls included), measured
    // after its layout has taken the zoom caption's fixed width.
    if (QLayout* l = statusBar()->layout()) {
        l->invalidate();
        l->activate();
    }
    // The bar's frame and size grip take a few pixels more than its hint says.
    const int statusWidth = std::max(statusBar()->sizeHint().width(), statusBar()->minimumSizeHint().width()) + 16;
    setMinimumSize(std::max(kMinimumWindowSize.width(), statusWidth), kMinimumWindowSize.height());
}

void TfrmImageEditor::DocumentChanged(TImageDraw* Doc) {
    FTools->SetDocument(Doc);
    if (auto* pm = findChild<TPresetMenus*>()) pm->AttachDocument(Doc);
    // Nothing of the previous picture's objects is shown any more.
    lblObject->clear();
    lblAngle->clear();
    Doc->OnShapeSelected = [this](TImageDraw*) {
        FTools->ShapeSelectionChanged();
        ShowObjectInfo();
        // The look controls show the objects now selected (also after undo).
        if (FProps) FProps->Refresh();
        if (auto* pp = findChild<TPolygonToolPanels*>()) pp->Refresh();
        if (auto* fp = findChild<TFreeShapePanel*>()) fp->Refresh();
        if (auto* pm = findChild<TPresetMenus*>()) pm->Refresh();
    };
    Doc->OnShapeModified = [this](TImageDraw*) { ShowObjectInfo(); };
    // The polygon's vertex buttons and the path's node buttons follow the
    // selected vertex or node.
    Doc->OnShapeStateChanged = [this](TImageDraw*) {
        if (auto* pp = findChild<TPolygonToolPanels*>()) pp->Refresh();
        if (auto* fp = findChild<TFreeShapePanel*>()) fp->Refresh();
    };
    Doc->OnTimeStringChanged = [this](TImageDraw* D) { lblMsg1->setText(D->FTimeString); };
    lblImageSize->setText(QStringLiteral("%1 × %2").arg(Doc->Width()).arg(Doc->Height()));
    ShowFileName(Doc);
    FTools->SelectTool(FTools->Tool());
    // A picture larger than the view starts fitted, a smaller one at 100 %.
    const QSize room = FViewCtl->DeviceRoom();
    if (room.width() < Doc->Width() || room.height() < Doc->Height()) FViewCtl->FitToWindow();
    else FViewCtl->SetZoom(100);
    RefreshIdle();
    ShowDocumentMessage(this, statusBar(), *Doc, ProductTitle);
    if (auto* lp = findChild<TLineToolPanels*>()) lp->DocumentChanged(Doc);
    FGuidesUi->DocumentChanged(Doc);
}

void TfrmImageEditor::ShowObjectInfo() {
    TImageDraw* d = Document();
    TImgShape* s = d ? d->FCurrentShape : nullptr;
    const TShapeKind* kind = s ? KindOf(*s) : nullptr;
    if (!s || !s->Selected() || !kind || !kind->ShowsSize) {
        lblObject->clear();
        lblAngle->clear();
        return;
    }
    const QRect r = s->SRect();
    lblObject->setText(QStringLiteral("%1, %2   %3 × %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()));
    if (kind->ShowsAngle) {
        int a = Round(360 - static_cast<double>(s->Angle()));
        if (a >= 360) a -= 360;
        lblAngle->setText(QStringLiteral("%1°").arg(a));
    } else {
        lblAngle->clear();
    }
}

void TfrmImageEditor::ToolButtonClick(const QString& Name) {
    auto* b = findChild<QToolButton*>(Name);
    if (!b) return;
    TImageDraw* d = Document();
    if (d && !d->SelectionExists()) {
        d->SelectShape(selNone, -1);
        d->Draw();
    }
    const TToolButtonDef* def = ToolButtonDef(Name);
    if (!def) return;
    if (def->Style >= 0) FTools->SetStyleId(def->Style);
    FTools->SelectTool(def->Tool);
}

void TfrmImageEditor::ChoosePairItem(const QString& Visible, const QString& Hidden) {
    auto* show = findChild<QToolButton*>(Visible);
    auto* hide = findChild<QToolButton*>(Hidden);
    if (!show || !hide) return;
    hide->setVisible(false);
    show->setVisible(true);
    if (show->isEnabled()) {
        show->setChecked(true);
        ToolButtonClick(Visible);
    }
}

void TfrmImageEditor::RefreshToolButtons() {
    const TShapeType t = FTools->Tool();
    // The pair buttons of tools follow the tool.
    for (const TToolPopupPair& pr : ToolPopupPairs()) {
        const TToolButtonDef* da = ToolButtonDef(QString::fromLatin1(pr.First));
        const TToolButtonDef* db = ToolButtonDef(QString::fromLatin1(pr.Second));
        auto* a = findChild<QToolButton*>(QString::fromLatin1(pr.First));
        auto* bb = findChild<QToolButton*>(QString::fromLatin1(pr.Second));
        if (!da || !db || !a || !bb) continue;
        if (t == db->Tool) {
            a->setVisible(false);
            bb->setVisible(true);
        } else if (t == da->Tool) {
            a->setVisible(true);
            bb->setVisible(false);
        }
    }
    for (const TToolButtonDef& d : ToolButtonDefs()) {
        auto* b = findChild<QToolButton*>(QString::fromLatin1(d.Name));
        if (!b) continue;
        // The visible button of the tool is down; of the buttons that share
        // a tool by style (the selections), the one of the current style.
        // No button is down for shNone and shSmall: none selects them.
        const bool down = d.Tool == t && (d.Style < 0 || d.Style == FTools->StyleId()) && !b->isHidden();
        b->setChecked(down);
    }
}

void TfrmImageEditor::ShowToolProperties() {
    FPending = true;
    const TToolPanels p = ToolPanelsFor(FTools->Tool());
    const auto show = [this](const char* Name, bool V) {
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(Name))) w->setVisible(V);
    };
    show("pnlWidth1", p.Width);
    show("pnlWidth2", p.Width);
    show("sliderOpacity", p.Opacity);
    show("lblOpacity", p.Opacity);
    show("sbGradient", p.Gradient);
    show("imgShadow", p.ShadowReflect);
    show("imgReflect", p.ShadowReflect);
    show("btnPenStyle", p.PenStyle);
    show("cbColor", p.OutlineColor);
    show("cbFillColor", p.FillColor);
    show("pnlPropPencil", p.PropPencil);
    show("pnlPropFill", p.PropFill);
    show("pnlPropBrush", p.PropBrush);
    show("pnlPropGradient", p.PropGradient);
    show("pnlPropArrow", p.PropArrow);
    if (auto* lp = findChild<TLineToolPanels*>()) lp->Refresh();
    if (auto* pp = findChild<TPolygonToolPanels*>()) pp->Refresh();
    if (auto* fp = findChild<TFillToolPanel*>()) fp->Refresh();
    if (auto* bp = findChild<TBrushToolPanel*>()) bp->Refresh();
    if (auto* sp = findChild<TSelectionToolPanel*>()) sp->Refresh();
    if (FProps) FProps->Refresh();
    if (auto* pm = findChild<TPresetMenus*>()) pm->Refresh();
    if (FGuidesUi) FGuidesUi->Refresh();
    FPending = false;
    // Scripts wait for the chosen tool before they draw with it.
    WriteWidgetMap();
}

void TfrmImageEditor::HandlerFault(const QString& Message) {
    // Whatever the handler left half done is undone; a second fault while
    // doing so leaves the document as it is.
    try {
        FTools->AbandonGesture();
    } catch (...) {
    }
    QString failed = LangText(3, 84);
    if (failed.isEmpty()) failed = QStringLiteral("Failed");
    statusBar()->showMessage(Message.isEmpty() ? failed : failed + QStringLiteral(": ") + Message, kFaultMessageMs);
    RefreshIdle();
}

bool TfrmImageEditor::HandleKey(int Key, Qt::KeyboardModifiers Mods, bool Down) {
    FTools->RunFaultHook(TPointerPhase::Key);
    if (Down && FStrip->HandleKey(Key, Mods)) {
        RefreshIdle();
        return true;
    }
    const bool focus = FImage->hasFocus();
    const TKeyCommand c = RouteKey(Key, Mods, focus, IsTextField(QApplication::focusWidget()));
    if (c == TKeyCommand::Modifier) {
        FTools->SetModifierKey(static_cast<Qt::Key>(Key), Down);
        return false;
    }
    if (!Down) return false;
    if (focus && SelectionCommandKey(*this, Key, Mods)) { RefreshIdle(); return true; }
    TImageDraw* d = Document();
    bool acted = false;
    switch (c) {
    case TKeyCommand::Save:
        // Ctrl+Shift+S saves under a new name; Ctrl+S, as the Save button,
        // writes only a changed picture.
        if (Mods & Qt::ShiftModifier) FCommands->SaveAsDialog();
        else SaveChanged(*FCommands);
        RefreshIdle();
        return true;
    case TKeyCommand::ZoomToggle: FViewCtl->Toggle(); return true;
    case TKeyCommand::ZoomIn: FViewCtl->ZoomIn(); return true;
    case TKeyCommand::ZoomOut: FViewCtl->ZoomOut(); return true;
    case TKeyCommand::FitToWindow: FViewCtl->FitToWindow(); return true;
    case TKeyCommand::ActualSize: FViewCtl->ActualSize(); return true;
    case TKeyCommand::Open:
        FCommands->OpenDialog();
        RefreshIdle();
        return true;
    case TKeyCommand::New:
        FCommands->NewImageAsking();
        RefreshIdle();
        return true;
    case TKeyCommand::SelectAll:
        // Also without the view's focus (a tool button may have it).
        FCommands->SelectAll();
        RefreshIdle();
        return true;
    case TKeyCommand::Cancel:
        if (FTools->CancelGesture() || (d && CancelCropCommand(*d))) {
            RefreshIdle();
            return true;
        }
        break;
    case TKeyCommand::ApplyCrop:
        // The tool's own object first (a polygon closes), else a crop frame
        // that can be applied.
        if (FTools->FinishCreating() || (d && d->CropExists() && !d->FShapeCreating && CropCommand(*d))) {
            RefreshIdle();
            return true;
        }
        break;
    // Undo and redo also end an effect brush run, with or without a step
    // to go to.
    case TKeyCommand::Undo:
        EndEffectBrushRun(*this);
        FCommands->Undo();
        acted = true;
        break;
    case TKeyCommand::Redo:
        EndEffectBrushRun(*this);
        FCommands->Redo();
        acted = true;
        break;
    case TKeyCommand::Delete:
        acted = d && d->ObjectSelectedCount() > 0;
        FCommands->Delete();
        break;
    case TKeyCommand::FillSelection: acted = d && FillSelectionCommand(*d); break;
    case TKeyCommand::Flatten:
        if (d && d->ShapeSelectedCount() > 0) {
            FlattenCommand(*d, false);
            acted = true;
        }
        break;
    case TKeyCommand::MoveLeft:
    case TKeyCommand::MoveUp:
    case TKeyCommand::MoveRight:
    case TKeyCommand::MoveDown:
        if (d && d->ObjectSelectedCount() > 0) {
            acted = true;
            const TArrowKey k = c == TKeyCommand::MoveLeft ? TArrowKey::Left
                                : c == TKeyCommand::MoveUp ? TArrowKey::Up
                                : c == TKeyCommand::MoveRight ? TArrowKey::Right
                                                              : TArrowKey::Down;
            d->MoveShapeByArrowKey(k);
            d->Draw();
            // One undo step per press.
            d->SaveUndo();
        }
        break;
    default: break;
    }
    RefreshIdle();
    // A key the window did not act on goes on to the focused control.
    return acted;
}

void TfrmImageEditor::WriteWidgetMap() {
    // For scripts driving the window from outside: where the named controls
    // and the picture are on the screen.
    const QString path = qEnvironmentVariable("VARNOTI_WIDGET_MAP");
    if (path.isEmpty() || !isVisible()) return;
    QString text;
    for (QWidget* w : findChildren<QWidget*>()) {
        auto* m = qobject_cast<QMenu*>(w);
        // A sub-menu goes by the name of the item that opens it.
        const QString name = !w->objectName().isEmpty() || !m ? w->objectName() : m->menuAction()->objectName();
        if (name.isEmpty() || !w->isVisible()) continue;
        const QPoint g = w->mapToGlobal(QPoint(0, 0));
        text += QStringLiteral("%1 %2 %3 %4 %5\n").arg(name).arg(g.x()).arg(g.y()).arg(w->width()).arg(w->height());
        if (!m) continue;
        // The named items of an open menu, where they are on the screen, and
        // one line listing them in order: ">" after an item that opens a
        // sub-menu, "-" after one that is disabled.
        QString items = QStringLiteral("items ") + name;
        for (QAction* a : m->actions()) {
            const QRect r = m->actionGeometry(a);
            if (a->objectName().isEmpty() || !a->isVisible() || r.isEmpty()) continue;
            const QPoint ag = m->mapToGlobal(r.topLeft());
            text += QStringLiteral("%1 %2 %3 %4 %5\n").arg(a->objectName()).arg(ag.x()).arg(ag.y()).arg(r.width()).arg(r.height());
            items += QLatin1Char(' ') + a->objectName() + (a->menu() ? QStringLiteral(">") : QString()) +
                     (a->isEnabled() ? QString() : QStringLiteral("-"));
        }
        text += items + QLatin1Char('\n');
    }
    if (TImageDraw* d = Document()) {
        const QPoint g = FImage->mapToGlobal(QPoint(d->OffsetHorz(), d->OffsetVert()));
        text += QStringLiteral("picture %1 %2 %3 %4 %5\n").arg(g.x()).arg(g.y()).arg(FViewCtl->Zoom()).arg(d->Width()).arg(d->Height());
        text += QStringLiteral("file %1\n").arg(d->FFileName);
        text += QStringLiteral("selected %1\n").arg(d->ShapeSelectedCount());
        text += QStringLiteral("changed %1\n").arg(d->Changed() ? 1 : 0);
        if (d->SelectionExists()) {
            const QSize s = d->SelectionSize();
            text += QStringLiteral("selection %1 %2\n").arg(s.width()).arg(s.height());
        }
    }
    text += QStringLiteral("tool %1 %2\n").arg(static_cast<int>(FTools->Tool())).arg(FTools->StyleId());
    // Where the window last saw the pointer over the view, in picture pixels.
    if (FTools->LastViewPoint().x() >= 0)
        text += QStringLiteral("pointer %1 %2\n").arg(FTools->LastPoint().x()).arg(FTools->LastPoint().y());
    // The open pictures: how many, and which one is shown.
    if (FStrip) text += QStringLiteral("strip %1 %2\n").arg(FStrip->Count()).arg(FStrip->CurrentIndex());
    if (text == FWidgetMap) return;
    FWidgetMap = text;
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}

void TfrmImageEditor::RefreshIdle() {
    WriteWidgetMap();
    if (auto* b = findChild<QToolButton*>(QStringLiteral("sbSave"))) b->setEnabled(SaveEnabled(*FCommands));
    if (auto* b = findChild<QToolButton*>(QStringLiteral("sbUndo"))) b->setEnabled(FCommands->CanUndo());
    if (auto* b = findChild<QToolButton*>(QStringLiteral("sbRedo"))) b->setEnabled(FCommands->CanRedo());
    lblMsg1->setVisible(!lblMsg1->text().isEmpty());
    FGuidesUi->Refresh();
    if (auto* sp = findChild<TSelectionToolPanel*>()) sp->Refresh();
    if (FStrip) FStrip->update();
}

void TfrmImageEditor::FirstShow(const QString& CommandLineFile) {
    const TStartPicture sp = ConfigTable ? ChooseStartPicture(CommandLineFile, *ConfigTable, FStrip->Count() > 0)
                                         : TStartPicture{TStartPictureKind::CommandLineFile, CommandLineFile};
    if (sp.Kind == TStartPictureKind::FirstOpenFile) {
        // The first entry that can still be shown.
        bool opened = false;
        for (int i = 0; i < FStrip->Count() && !opened; ++i) opened = FStrip->OpenEntry(i);
        if (!opened) FCommands->NewImage();
    } else if (sp.Kind == TStartPictureKind::BlankPicture || sp.Path.isEmpty() || !FCommands->OpenFile(sp.Path)) {
        FCommands->NewImage();
    }
    // The picture of the configuration is shown; the named file is reported.
    if (!CommandLineFile.isEmpty() && !QFileInfo(CommandLineFile).isFile()) ReportMissingFile(CommandLineFile);
}

void TfrmImageEditor::OpenFileRequested(const QString& Path) {
    // In front first: the question about unsaved changes must be seen.
    BringToFront(this);
    if (!Path.isEmpty()) FCommands->OpenFileAsking(Path);
}

void TfrmImageEditor::MissingFileRequested(const QString& Path) {
    BringToFront(this);
    ReportMissingFile(Path);
}

void TfrmImageEditor::ReportMissingFile(const QString& Path) {
    FCommands->Report(LangText(1, kTextFileMissing) + QStringLiteral("\n") + QDir::toNativeSeparators(Path));
}

void TfrmImageEditor::ListenTo(TInstanceServer* Server) {
    if (!Server) return;
    connect(Server, &TInstanceServer::ActivateRequested, this, [this] { BringToFront(this); });
    connect(Server, &TInstanceServer::OpenFileRequested, this, &TfrmImageEditor::OpenFileRequested);
    connect(Server, &TInstanceServer::MissingFileRequested, this, &TfrmImageEditor::MissingFileRequested);
}

void TfrmImageEditor::SaveSettings() {
    if (FSettingsSaved) return;
    FSettingsSaved = true;
    // Row 1 cell 47 (colour under the pointer) and cell 35 are only read here;
    // the session end saves Config.db (FinishSession).
}

void TfrmImageEditor::closeEvent(QCloseEvent* E) {
    // A save (or other long work) is running: the window closes once it has
    // ended, so its files are complete.
    if (LongWorkRunning()) {
        E->ignore();
        if (!property("closeAfterWork").toBool()) {
            setProperty("closeAfterWork", true);
            WhenLongWorkDone(this, [this] {
                setProperty("closeAfterWork", false);
                close();
            });
        }
        return;
    }
    // Unsaved changes are saved or dropped by the user's choice; Cancel keeps
    // the window open with everything as it was.
    if (!FCommands->ConfirmDropChanges()) {
        E->ignore();
        return;
    }
    // Changes the user chose to drop are not kept for the next start; the
    // other open pictures keep theirs.
    if (FCommands->HasUnsavedChanges()) FStrip->DiscardCurrentEdits();
    FStrip->SaveOnExit();
    // No tray yet: closing the window ends the program.
    SaveSettings();
    E->accept();
    QApplication::quit();
}

void TfrmImageEditor::dragEnterEvent(QDragEnterEvent* E) {
    if (E->mimeData()->hasUrls()) E->acceptProposedAction();
}

void TfrmImageEditor::dropEvent(QDropEvent* E) {
    QStringList paths;
    for (const QUrl& u : E->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    E->acceptProposedAction();
    DropFiles(*this, paths);
}

} // namespace varnoti
