/*
 * Builds the selection tools' property row and the feather dialog, and keeps both in step with the
 * current style and selection. The owner sets the Document, SelectionTool and Style callbacks and
 * calls Refresh whenever the tool, style or selection changes. Refresh loads the style's stored
 * settings into the widgets under the FPending guard, and each later edit by the user goes through
 * Store back into that style's row. The feather button runs FeatherClicked, which asks through the
 * replaceable AskFeather callback and changes the selection itself, leaving an undo step and then
 * calling Changed.
 */
#include "app/SelectionToolPanel.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/SelectionCommands.h"
#include "document/ImageDraw.h"
#include "objects/ImageSelection.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

// Text number of the feather caption in section 1 of the language texts; an empty text falls back
// to the built-in caption.
constexpr int kTextFeather = 237;
// Upper bound of the feather radius, used both by the dialog's spin box and by FeatherClicked.
constexpr int kMaxFeather = 200;
// A selection without feathering opens the dialog at this radius.
constexpr int kFirstFeather = 10;

QString Caption(const char* Chinese, const char* English) {
    return CurrentLanguage == kLangChinese ? QString::fromUtf8(Chinese) : QString::fromUtf8(English);
}

QString FeatherText() {
    const QString t = LangText(1, kTextFeather);
    return t.isEmpty() ? Caption("羽化", "Feather") : t;
}

// Only these styles have a row of settings; any other style, and -1 when no Style callback is set,
// hides the panel.
bool HasSettings(int Style) { return (Style >= 0 && Style <= 5) || Style == 9 || Style == 10; }
// The frames of straight edges have nothing to smooth.
bool Smoothable(int Style) { return !(Style == selStyleRect || Style == selStyleRow || Style == selStyleColumn); }

} // namespace

// The spin box starts at Initial clamped to 0..200 and is focused with its text selected, so
// typing replaces the value; its value is read before the dialog on the stack and its child
// widgets are destroyed on return.
std::optional<int> AskFeatherAmount(QWidget* Parent, int Initial) {
    QDialog dlg(Parent);
    dlg.setObjectName(QStringLiteral("frmFeatherAmount"));
    dlg.setWindowTitle(Caption("羽化选区", "Feather Selection"));
    auto* v = new QVBoxLayout(&dlg);
    auto* row = new QHBoxLayout();
    auto* lbl = new QLabel(Caption("羽化半径:", "Feather Radius:"), &dlg);
    auto* edit = new QSpinBox(&dlg);
    edit->setObjectName(QStringLiteral("editFeatherAmount"));
    edit->setRange(0, kMaxFeather);
    edit->setValue(std::clamp(Initial, 0, kMaxFeather));
    lbl->setBuddy(edit);
    row->addWidget(lbl);
    row->addWidget(edit);
    row->addWidget(new QLabel(Caption("像素", "pixels"), &dlg));
    v->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    v->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    edit->setFocus();
    edit->selectAll();
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return edit->value();
}

// The panel widget is a child of Parent and stays hidden until Refresh finds a selection tool
// whose style has settings.
TSelectionToolPanel::TSelectionToolPanel(QWidget* Parent) : QObject(Parent) {
    setObjectName(QStringLiteral("SelectionToolPanel"));
    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropSelection0"));
    auto* l = new QHBoxLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    chkSelectionAntialiasing = new QCheckBox(Caption("消除锯齿", "Anti-aliasing"), FPanel);
    chkSelectionAntialiasing->setObjectName(QStringLiteral("chkSelectionAntialiasing"));
    lblSelectionTolerance = new QLabel(Caption("容差:", "Tolerance:"), FPanel);
    lblSelectionTolerance->setObjectName(QStringLiteral("lblSelectionTolerance"));
    editSelectionTolerance = new QSpinBox(FPanel);
    editSelectionTolerance->setObjectName(QStringLiteral("editSelectionTolerance"));
    editSelectionTolerance->setRange(0, 255);
    lblSelectionTolerance->setBuddy(editSelectionTolerance);
    chkSelectionContinuous = new QCheckBox(Caption("连续", "Contiguous"), FPanel);
    chkSelectionContinuous->setObjectName(QStringLiteral("chkSelectionContinuous"));
    btnSelectionFeather = new QToolButton(FPanel);
    btnSelectionFeather->setObjectName(QStringLiteral("btnSelectionFeather"));
    btnSelectionFeather->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QWidget* w : std::initializer_list<QWidget*>{chkSelectionAntialiasing, lblSelectionTolerance,
                                                      editSelectionTolerance, chkSelectionContinuous,
                                                      btnSelectionFeather})
        l->addWidget(w);
    // Every change by the user is written to Selection.db at once through Store; changes made by
    // Refresh itself are filtered out there by FPending.
    connect(chkSelectionAntialiasing, &QCheckBox::toggled, this, [this] { Store(); });
    connect(chkSelectionContinuous, &QCheckBox::toggled, this, [this] { Store(); });
    connect(editSelectionTolerance, &QSpinBox::valueChanged, this, [this] { Store(); });
    connect(btnSelectionFeather, &QToolButton::clicked, this, [this] { FeatherClicked(); });
    // AskFeather is a public member, so an owner can replace this default dialog.
    AskFeather = [this](int Initial) { return AskFeatherAmount(FPanel->window(), Initial); };
    FPanel->setVisible(false);
}

void TSelectionToolPanel::Store() {
    // FPending is set while Refresh loads the widgets; without it each setChecked or setValue
    // would write the values being loaded straight back.
    if (FPending || !Style) return;
    const int style = Style();
    if (!HasSettings(style)) return;
    // The stored row is read first and only the fields this style shows are overwritten, so a
    // rectangle keeps its stored antialiasing and only the wand stores tolerance and continuous.
    TSelectionStyleSettings s = SelectionStyleSettings(style);
    if (Smoothable(style)) s.Antialiasing = chkSelectionAntialiasing->isChecked();
    if (style == selStyleWand) {
        s.Tolerance = editSelectionTolerance->value();
        s.Continuous = chkSelectionContinuous->isChecked();
    }
    StoreSelectionStyleSettings(style, s);
}

void TSelectionToolPanel::Refresh() {
    FPending = true;
    const int style = Style ? Style() : -1;
    // Shown only when both callbacks are set, report a selection tool, and its style has settings.
    const bool shown = SelectionTool && SelectionTool() && HasSettings(style);
    FPanel->setVisible(shown);
    if (shown) {
        const TSelectionStyleSettings s = SelectionStyleSettings(style);
        // For rectangle, row and column the box stays visible but disabled, still showing the
        // stored value.
        chkSelectionAntialiasing->setEnabled(Smoothable(style));
        chkSelectionAntialiasing->setChecked(s.Antialiasing);
        const bool wand = style == selStyleWand;
        lblSelectionTolerance->setVisible(wand);
        editSelectionTolerance->setVisible(wand);
        chkSelectionContinuous->setVisible(wand);
        // The wand's values are loaded even while hidden, so they are already right when the wand
        // is chosen.
        editSelectionTolerance->setValue(s.Tolerance);
        chkSelectionContinuous->setChecked(s.Continuous);
    }
    TImageDraw* d = Document ? Document() : nullptr;
    const TImgSelection* sel = d ? d->Selection() : nullptr;
    // Feathering is offered only for a selection without SelBitmapExists and while no shape is
    // being created.
    btnSelectionFeather->setEnabled(sel && !sel->SelBitmapExists() && !d->FShapeCreating);
    // Without a selection the caption ends in 0, for example "Feather 0".
    btnSelectionFeather->setText(FeatherText() + u' ' + QString::number(sel ? sel->FeatherAmount() : 0));
    FPending = false;
}

void TSelectionToolPanel::FeatherClicked() {
    TImageDraw* d = Document ? Document() : nullptr;
    TImgSelection* sel = d ? d->Selection() : nullptr;
    if (!sel || sel->SelBitmapExists() || !AskFeather) return;
    const int before = sel->FeatherAmount();
    // A selection with no feathering opens the dialog at 10; one with radius 25 opens at 25.
    const std::optional<int> chosen = AskFeather(before > 0 ? before : kFirstFeather);
    // The dialog may have ended the selection (a key routed to the window).
    if (!chosen || d != (Document ? Document() : nullptr) || d->Selection() != sel) {
        Refresh();
        return;
    }
    // Clamped again because AskFeather may be replaced by a callback that returns any integer.
    const int amount = std::clamp(*chosen, 0, kMaxFeather);
    // Example: before is 0 and the user accepts the offered 10; 10 differs from 0, so the radius
    // is set and one undo step is saved. Accepting 0 again changes nothing and leaves no undo
    // step.
    if (amount != before) {
        sel->SetFeatherAmount(amount);
        sel->SetChanged2(true);
        d->SetChanged(true);
        d->SaveUndo();
        // Changed runs only after the change flags are set and the undo step is saved.
        if (Changed) Changed();
    }
    Refresh();
}

} // namespace varnoti
