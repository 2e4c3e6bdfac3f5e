// The document readers: project files, parked documents, object rows,
// saved selection regions and object data from the clipboard.
#include "FuzzEntries.h"

#include "base/Errors.h"
#include "document/Clipboard.h"
#include "document/CodePage.h"
#include "document/ImageDraw.h"
#include "document/ImageView.h"
#include "document/NamedSelections.h"
#include "document/ProjectFile.h"
#include "document/SystemClipboard.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageSelection.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QBuffer>
#include <QMimeData>

#include <memory>

namespace varnoti::fuzz {

namespace {

// The documents the entries read into: small, so that composing is cheap.
constexpr int kDocWidth = 48;
constexpr int kDocHeight = 32;

// A white kDocWidth x kDocHeight background for every entry's document.
TImageDrawSource BlankDocument() {
    TImageDrawSource s;
    s.W = kDocWidth;
    s.H = kDocHeight;
    s.C = clWhite;
    return s;
}

// A clipboard kept in the process: what the entry offers as another
// program's content.
class TFuzzClipboard : public TSystemClipboard {
public:
    // Content set through the editor's own copy counts as owned; SetForeign below stores content
    // as not owned, so OwnsContent is false.
    void SetMimeData(std::unique_ptr<QMimeData> Data) override {
        FData = std::move(Data);
        FOwned = true;
    }
    const QMimeData* MimeData() const override { return FData.get(); }
    bool OwnsContent() const override { return FData && FOwned; }
    // FOwned is left as it was; OwnsContent is still false because FData is empty.
    void Clear() override { FData.reset(); }
    void SetForeign(std::unique_ptr<QMimeData> Data) {
        FData = std::move(Data);
        FOwned = false;
    }

private:
    std::unique_ptr<QMimeData> FData;
    bool FOwned = false;
};

// Installs a TFuzzClipboard for its lifetime.
class TClipboardScope {
public:
    // Clipboard is declared before FPrevious, so it is constructed before being installed; the
    // stores are cleared on entry and exit so that no run sees another run's content.
    TClipboardScope() : FPrevious(SetSystemClipboard(&Clipboard)) { ClearClipboardStores(); }
    ~TClipboardScope() {
        SetSystemClipboard(FPrevious);
        ClearClipboardStores();
    }
    // Not copyable: two copies would each put back the previous clipboard.
    TClipboardScope(const TClipboardScope&) = delete;
    TClipboardScope& operator=(const TClipboardScope&) = delete;
    TFuzzClipboard Clipboard;

private:
    TSystemClipboard* FPrevious;
};

// An empty input reads as byte 0.
unsigned char First(const QByteArray& Data) { return Data.isEmpty() ? 0 : static_cast<unsigned char>(Data[0]); }

// A document that opened: composed (every object painted) and written back
// in both forms, so what a damaged file left behind is also used.
void UseDocument(TImageDraw& D) {
    // Both write forms are taken through, whether or not the read data was whole.
    D.Draw();
    (void)WriteProjectData(D, true);
    (void)WriteProjectData(D, false);
}

// A document with an object of each kind that is drawn by a drag, a picture
// object and a saved selection.
std::unique_ptr<TImageDraw> SampleDocument(TNullImageView& View) {
    EnsureFuzzApplication();
    TImageDrawSource s;
    s.W = 64;
    s.H = 48;
    s.C = 0x00C0E0F0;
    auto d = std::make_unique<TImageDraw>(&View, s);
    // Kinds that CreateShape refuses are skipped without advancing step; a kind that throws still
    // advances it. Step 3 draws from (17, 23) to (35, 35).
    const TShapeType kinds[] = {shArrow, shRectangle, shLine, shLines, shText,     shPolygon,
                                shHLRect, shCallout,  shEllipse, shFreeShape, shSmall};
    int step = 0;
    for (const TShapeType k : kinds) {
        try {
            if (!d->CreateShape(k)) continue;
            const int x = 2 + (step * 5) % 40, y = 2 + (step * 7) % 30;
            d->DrawShape(x, y, x + 18, y + 12);
            d->CreateShapeOver(false);
        } catch (const std::exception&) {
        }
        ++step;
    }
    // A saved selection named "first" with a region string in its cell 1.
    TRow* sel = d->SelectionDT()->AddItem(QStringLiteral("first,,-1,3,,,,"));
    sel->Items(1)->SetText(QStringLiteral("2.2.10.8.4.8.12.14"));
    return d;
}

} // namespace

// The same bytes are read twice, as a regular and as a parked project, each into a fresh document;
// it is accepted if either read succeeds.
bool FuzzProjectFile(const QByteArray& Data) {
    EnsureFuzzApplication();
    bool accepted = false;
    for (const bool parked : {false, true}) {
        TNullImageView view(QSize(kDocWidth, kDocHeight));
        TImageDraw d(&view, BlankDocument());
        try {
            ReadProjectData(d, Data, parked);
        } catch (const EReadError&) {
            continue;
        }
        UseDocument(d);
        accepted = true;
    }
    return accepted;
}

// Returns true only when the selection loads and the text parsed to at least one rectangle.
bool FuzzRegionString(const QByteArray& Data) {
    EnsureFuzzApplication();
    const QString text = QString::fromUtf8(Data);
    const std::vector<QRect> rects = ParseSelectionRects(text);
    TRegion region;
    (void)ParseRegionString(text, region);
    // As a saved selection of a document: the user chooses its name.
    TNullImageView view(QSize(kDocWidth, kDocHeight));
    TImageDraw d(&view, BlankDocument());
    // The text goes into cell 1 of a selection row named "s", which LoadSelection then reads by
    // that name.
    TRow* row = d.SelectionDT()->AddItem(QStringLiteral("s,,-1,4,,,,"));
    row->Items(1)->SetText(text);
    if (!d.LoadSelection(QStringLiteral("s"))) return false;
    d.Draw();
    return !rects.empty();
}

bool FuzzObjectRows(const QByteArray& Data) {
    EnsureFuzzApplication();
    // The first byte picks the version, 0 through CurrentVersion; the rest is the rows text.
    const int version = First(Data) % (ProjectLayout::CurrentVersion + 1);
    const int cp = DocumentCodePage();
    TDataTable rows;
    rows.Init(DecodeDocumentText(Data.mid(1), cp));
    // Widened so that the property cells set below exist.
    if (rows.PropCount() < DocProp::Count) rows.SetPropCount(DocProp::Count);

    // The blocks around the rows, with the lengths the rows must state.
    TBitmap32 background(kDocWidth, kDocHeight, 0xFFFFFFFFu);
    const QByteArray b = LayerToBmpStream(background);
    TBitmap32 tiny(3, 2, 0x80FF8000u);
    const QByteArray c = DeflateMax(LayerToBmpStream(tiny));
    TRow& props = *rows.PropertyRow();
    SetRowText(props, DocProp::OriBmpFileName, QString());
    SetRowInt(props, DocProp::OriBmpLength, 0);
    SetRowInt(props, DocProp::SrcBmpLength, static_cast<int>(b.size()));
    SetRowInt(props, DocProp::SelectionLength, 0);
    QByteArray pictures;
    for (int i = 0; i < rows.ItemCount(); ++i) {
        TRow& row = *rows.Items(i);
        int type = 0;
        // Rows whose shape type does not read as a number are left untouched.
        if (!TryRowInt(row, ObjCell::ShapeType, type)) continue;
        if (type == shSmall) {
            while (row.ItemCount() <= ObjCell::SmallPixelLength) row.AddItem(QString());
            // Every small object is padded to its length cell and given the same deflated 3x2
            // picture, appended once per object.
            SetRowInt(row, ObjCell::SmallPixelLength, static_cast<int>(c.size()));
            pictures += c;
        } else if (type == shSelection && row.ItemCount() > SelCell::FeatherAmount + 1) {
            SetRowText(row, SelCell::FeatherAmount + 1, QString());
        }
    }
    const QByteArray e = EncodeDocumentText(rows.ToString(true), cp);
    const QByteArray f = EncodeDocumentText(QString::number(version), cp);
    // Four bytes, low byte first: 300 gives 2C 01 00 00.
    auto int32 = [](qsizetype v) {
        const quint32 u = static_cast<quint32>(v);
        const char le[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
        return QByteArray(le, 4);
    };
    const QByteArray parked = b + pictures + e + int32(e.size()) + f + int32(f.size());

    TNullImageView view(QSize(kDocWidth, kDocHeight));
    TImageDraw d(&view, BlankDocument());
    try {
        ReadProjectData(d, parked, true);
    } catch (const EReadError&) {
        return false;
    }
    UseDocument(d);
    return true;
}

// Only data the decoder accepts goes on to be pasted, as another editor window's content at (5,
// 5).
bool FuzzClipboardObjects(const QByteArray& Data) {
    EnsureFuzzApplication();
    try {
        (void)DecodeClipboardObjects(Data);
    } catch (const EReadError&) {
        return false;
    }
    // Accepted: another editor window's objects, pasted into a document.
    TClipboardScope scope;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kObjectsMimeType), Data);
    scope.Clipboard.SetForeign(std::move(mime));
    TNullImageView view(QSize(kDocWidth, kDocHeight));
    TImageDraw d(&view, BlankDocument());
    if (!Paste(d, 5, 5, nullptr, false, false)) return false;
    UseDocument(d);
    return true;
}

TSeeds SeedsProjectFile() {
    TSeeds out;
    TNullImageView view(QSize(64, 48));
    auto d = SampleDocument(view);
    out.emplace_back(QStringLiteral("project_objects"), WriteProjectData(*d, false));
    out.emplace_back(QStringLiteral("project_objects_parked"), WriteProjectData(*d, true));
    TNullImageView view2(QSize(8, 8));
    TImageDrawSource s;
    s.W = 8;
    s.H = 6;
    TImageDraw empty(&view2, s);
    out.emplace_back(QStringLiteral("project_empty"), WriteProjectData(empty, false));
    return out;
}

TSeeds SeedsObjectRows() {
    TSeeds out;
    TNullImageView view(QSize(64, 48));
    auto d = SampleDocument(view);
    (void)WriteProjectData(*d, true); // puts every live object into its row
    const QByteArray text = d->DT()->ToString(true).toUtf8();
    // Each seed leads with the byte that FuzzObjectRows reads as version, followed by the same
    // rows text.
    for (const unsigned char version : {17, 15, 14, 12, 0})
        out.emplace_back(QStringLiteral("rows_v%1").arg(version), WithMode(version, text));
    return out;
}

TSeeds SeedsClipboardObjects() {
    TSeeds out;
    TNullImageView view(QSize(64, 48));
    auto d = SampleDocument(view);
    (void)WriteProjectData(*d, true);
    std::vector<TClipboardObject> objects;
    for (int i = 0; i < d->DT()->ItemCount(); ++i) {
        const TRow& row = *d->DT()->Items(i);
        TClipboardObject o;
        o.RowText = row.ToString(true);
        // Small objects carry a 4x3 picture; other kinds have no pixels.
        if (RowInt(row, ObjCell::ShapeType) == shSmall) o.Pixels = std::make_shared<TBitmap32>(SeedPicture(4, 3));
        objects.push_back(std::move(o));
    }
    out.emplace_back(QStringLiteral("clip_all"), EncodeClipboardObjects(objects));
    // A second seed with the first object only.
    if (!objects.empty()) {
        objects.resize(1);
        out.emplace_back(QStringLiteral("clip_one"), EncodeClipboardObjects(objects));
    }
    return out;
}

TSeeds SeedsRegionString() {
    TSeeds out;
    const char* texts[] = {"10.20.110.70", "0.0.4.4.4.0.8.2", "2.2.10.8.4.8.12.14.1.14.20.16", "5.5.6.9",
                           "-3.-3.4.4", "0.0.48.32"};
    int i = 0;
    for (const char* t : texts) out.emplace_back(QStringLiteral("region_%1").arg(i++), QByteArray(t));
    return out;
}

} // namespace varnoti::fuzz
