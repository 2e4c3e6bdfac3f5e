#include "app/FreeShapePanel.h"

#include "document/FreeShapeEdits.h"
#include "document/ImageDraw.h"
#include "objects/ImageFreeShape.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace varnoti {

namespace {
constexpr int kModes[3] = {1, 2, 4};
} // namespace

TFreeShapePanel::TFreeShapePanel(QWidget* Parent) : QObject(Parent) {
    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropFreeShape"));
    auto* l = new QHBoxLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);

    sbFreeShapeAddNode = Button("sbFreeShapeAddNode", QStringLiteral("+"), true);
    connect(sbFreeShapeAddNode, &QToolButton::toggled, this, [this](bool On) {
        if (FPending) return;
        if (TImageDraw* d = Document ? Document() : nullptr) {
            FreeShapeSetPointAdding(*d, On);
            d->Draw();
        }
    });
    sbFreeShapeDeleteNode = Button("sbFreeShapeDeleteNode", QStringLiteral("\u2212"), false);
    connect(sbFreeShapeDeleteNode, &QToolButton::clicked, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeDeleteNode(d); }); });
    sbFreeShapeCloseShape = Button("sbFreeShapeCloseShape", QStringLiteral("Close"), false);
    connect(sbFreeShapeCloseShape, &QToolButton::clicked, this, [this] {
        Apply([](TImageDraw& d) {
            FreeShapeCloseShape(d);
            return true;
        });
    });
    sbFreeShapeBreakNode = Button("sbFreeShapeBreakNode", QStringLiteral("Break"), false);
    connect(sbFreeShapeBreakNode, &QToolButton::clicked, this, [this] {
        Apply([](TImageDraw& d) {
            FreeShapeBreakNode(d);
            return true;
        });
    });
    sbFreeShapeHideTangent = Button("sbFreeShapeHideTangent", QStringLiteral("Corner"), false);
    connect(sbFreeShapeHideTangent, &QToolButton::clicked, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeHideTangent(d); }); });
    sbFreeShapeSetCommonTangent = Button("sbFreeShapeSetCommonTangent", QStringLiteral("Smooth"), false);
    sbFreeShapeSetCommonTangent->setProperty("tag", 0);
    connect(sbFreeShapeSetCommonTangent, &QToolButton::clicked, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeSetCommonTangent(d, true); }); });
    sbFreeShapeSetSingleTangent = Button("sbFreeShapeSetSingleTangent", QStringLiteral("Cusp"), false);
    sbFreeShapeSetSingleTangent->setProperty("tag", 1);
    connect(sbFreeShapeSetSingleTangent, &QToolButton::clicked, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeSetCommonTangent(d, false); }); });
    for (int i = 0; i < 3; ++i) {
        const int mode = kModes[i];
        QToolButton* b = Button(QStringLiteral("sbFreeShapeControlMode%1").arg(mode).toLatin1().constData(),
                                mode == 1 ? QStringLiteral("Box") : mode == 2 ? QStringLiteral("Nodes")
                                                                              : QStringLiteral("Skew"),
                                true);
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, mode] {
            Apply([mode](TImageDraw& d) { return FreeShapeSetControlMode(d, mode); });
        });
        sbFreeShapeControlMode[i] = b;
    }
    FPanel->setVisible(false);
}

QToolButton* TFreeShapePanel::Button(const char* Name, const QString& Text, bool Checkable) {
    auto* b = new QToolButton(FPanel);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Text);
    b->setCheckable(Checkable);
    b->setAutoRaise(true);
    FPanel->layout()->addWidget(b);
    return b;
}

void TFreeShapePanel::Apply(const std::function<bool(TImageDraw&)>& Edit) {
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d || !CurrentFreeShape(*d)) return;
    if (Edit(*d)) {
        d->Draw();
        if (d->FUndoDT) d->SaveUndo();
    }
    Refresh();
    if (OnChanged) OnChanged();
}

void TFreeShapePanel::Refresh() {
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    TImgFreeShape* s = d ? CurrentFreeShape(*d) : nullptr;
    const bool one = s && s->Selected() && d->ObjectSelectedCount() == 1;
    FPanel->setVisible(one);
    if (one) {
        const bool nodes = s->ControlMode() == 2;
        const int selected = s->SelectPointCount();
        sbFreeShapeAddNode->setEnabled(nodes);
        sbFreeShapeAddNode->setChecked(nodes && s->PointAdding());
        sbFreeShapeDeleteNode->setEnabled(nodes && selected > 0);
        sbFreeShapeCloseShape->setEnabled(!s->Closed() && s->BezierCount() > 0);
        sbFreeShapeBreakNode->setEnabled(nodes && s->Closed() && s->SelectPointIndex() >= 0);
        sbFreeShapeHideTangent->setEnabled(nodes && selected > 0);
        sbFreeShapeSetCommonTangent->setEnabled(nodes && selected > 0);
        sbFreeShapeSetSingleTangent->setEnabled(nodes && selected > 0);
        for (int i = 0; i < 3; ++i) sbFreeShapeControlMode[i]->setChecked(s->ControlMode() == kModes[i]);
    }
    FPending = false;
}

} // namespace varnoti
