/*
 * Brings a configuration table up to the current version, fills in first-run settings, and
 * converts saved crop sizes between dotted text, a list and a table. UpgradeConfig reads the
 * stored version from property cell 0 and then runs numbered steps in ascending order. Each step
 * runs only when its number is above the stored version, and it writes its number back, so later
 * calls skip it. The first step writes the per-area defaults through the Set...Defaults functions
 * and copies sample pictures into the user's folder. Later steps rewrite single cells or repeat
 * the effect tool defaults.
 */
#include "app/ConfigDefaults.h"

#include "tables/Cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnoti {

namespace {

void SetValue(TRow& Row, int Cell, int Value) { Row.Items(Cell)->SetValue(Value); }
void SetBool(TRow& Row, int Cell, bool Value) { Row.Items(Cell)->SetAsBool(Value); }
void SetText(TRow& Row, int Cell, const QString& Value) { Row.Items(Cell)->SetText(Value); }

// Copies a sample picture unless the user already has a file of that name;
// returns the target when it exists afterwards.
QString CopySample(const QString& Source, const QString& Target) {
    // An existing target is never overwritten, even when it differs from the sample; a missing
    // source leaves everything as it is.
    if (!QFileInfo::exists(Target) && QFileInfo(Source).isFile()) {
        QFile::copy(Source, Target);
        // A copy of a read-only installed file stays writable for the user.
        QFile::setPermissions(Target, QFile::permissions(Target) | QFileDevice::WriteOwner);
    }
    // An empty result means there is no usable file: the target did not exist and the copy failed
    // or had no source.
    return QFileInfo(Target).isFile() ? Target : QString();
}

} // namespace

void SetGeneralDefaults(TRow& R) {
    SetValue(R, 0, 600);
    SetValue(R, 1, 400);
    SetValue(R, 2, 16777215);
    SetText(R, 13, QStringLiteral("120.320.120.240"));
    SetBool(R, 12, true);
    SetBool(R, 20, true);
    SetValue(R, 35, 0);
    SetValue(R, 23, 255);
    SetValue(R, 24, 65535);
    SetBool(R, 47, true);
}

void SetEffectToolDefaults(TRow& R) {
    // Effect dialogs: soften, sharpen, blur, noise, mosaic, edges, transform.
    SetValue(R, 1, 3);
    SetValue(R, 2, 1);
    SetValue(R, 3, 3);
    SetValue(R, 4, 30);
    SetValue(R, 10, 10);
    SetValue(R, 25, 120);
    SetValue(R, 26, 12);
    SetValue(R, 27, 9);
    SetValue(R, 28, 12);
    SetValue(R, 29, 1);
    SetValue(R, 30, 15);
    SetValue(R, 31, 15);
    for (int c : {32, 33, 34}) SetText(R, c, QString::fromLatin1(kDefaultTransformCorners));
    // Effect brushes: brush sizes and second sliders inside their ranges.
    SetValue(R, 11, 30); // mosaic brush
    SetValue(R, 9, 30);  // blurring brush
    SetValue(R, 8, 5);
    SetValue(R, 42, 30); // sharpening brush
    SetValue(R, 41, 2);
    SetValue(R, 13, 30); // bokeh brush
    SetValue(R, 14, 20);
    SetValue(R, 12, 30);       // colouring brush
    SetValue(R, 15, 30);       // colourise brush
    SetValue(R, 16, 33023);    // colourise colour (orange)
    SetValue(R, 17, 16);       // highlighter width
    SetValue(R, 18, 65535);    // highlighter colour (yellow)
    SetValue(R, 24, 0);        // highlighter style
    SetValue(R, 20, 60);       // warping
    SetValue(R, 21, 50);
    SetValue(R, 22, 60);       // zooming
    SetValue(R, 23, 50);
    SetValue(R, 35, 60);       // twirling
    SetValue(R, 36, 50);
    SetValue(R, 38, 30);       // dodge
    SetValue(R, 37, 30);
    SetValue(R, 40, 30);       // burn
    SetValue(R, 39, 30);
    SetValue(R, 44, 30);       // saturation
    SetValue(R, 43, 50);
    SetValue(R, 19, 20);       // red eye
}

void SetWatermarkDefaults(TRow& R, const QString& PicturePath) {
    SetBool(R, 0, false);
    SetValue(R, 2, 0);
    SetValue(R, 3, 3);
    SetValue(R, 4, 10);
    SetValue(R, 5, 10);
    SetValue(R, 6, 50);
    SetValue(R, 7, 50);
    SetValue(R, 8, 0);
    SetValue(R, 9, 127);
    SetText(R, 11, EscapeTableText(PicturePath));
    SetBool(R, 12, false);
    SetValue(R, 13, 16777215);
}

void SetPrintDefaults(TRow& R) {
    SetValue(R, 0, 0);
    SetValue(R, 1, 1);
    SetValue(R, 2, 0);
    SetText(R, 3, QStringLiteral("0.81"));
    SetText(R, 4, QStringLiteral("0.81"));
    SetText(R, 5, QStringLiteral("0.76"));
    SetText(R, 6, QStringLiteral("0.76"));
}

void SetGalleryDefaults(TRow& R) {
    SetValue(R, 2, 120); // thumbnail width (60..200)
    SetValue(R, 3, 0);   // sort by name
    SetBool(R, 4, true); // sort automatically
    SetBool(R, 5, true); // ascending
    SetValue(R, 6, 180); // category panel width
}

void UpgradeConfig(TDataTable& Config, const TUpgradeEnvironment& Env) {
    TCell* version = Config.Props(0);
    int v = 0;
    try {
        v = version->Value();
    } catch (const std::exception&) {
        v = 0; // a damaged version number starts over from the first run
    }
    TRow& row1 = *Config.Items(1);
    TRow& row2 = *Config.Items(2);
    // A step runs only while the stored version is below its number, and the version cell is
    // written right after the step, so no step runs twice. Example: a stored version of 4 skips
    // steps 1, 2 and 4, runs 5, 7, 8, 9, 10 and 11, and ends at 11.
    const auto step = [&](int Number, auto&& Body) {
        if (v >= Number) return;
        Body();
        v = Number;
        version->SetValue(v);
    };
    step(1, [&] {
        Config.Props(77)->SetAsBool(true);
        SetGeneralDefaults(row1);
        QString wmPath;
        // The sample copies need the user folder; mkpath creates it, and if it fails both copies
        // are skipped.
        if (!Env.UserDir.isEmpty() && QDir().mkpath(Env.UserDir)) {
            const QString sample = CopySample(Env.MediaDir + QStringLiteral("Sample.jpg"),
                                              Env.UserDir + QStringLiteral("Sample%1.jpg").arg(Env.EditionCode));
            if (!sample.isEmpty()) {
                // Only a successful copy is written to row 1 cells 31 and 33 and switched on in
                // cell 30; otherwise these cells keep what SetGeneralDefaults left.
                row1.Items(31)->SetText(EscapeTableText(sample));
                row1.Items(33)->SetText(EscapeTableText(sample));
                row1.Items(30)->SetAsBool(true);
            }
            wmPath = CopySample(Env.MediaDir + QStringLiteral("WMSample.png"),
                                Env.UserDir + QStringLiteral("WMSample.png"));
        }
        // Without a copy, the watermark still points at its expected place in the user folder;
        // with an empty UserDir that place is the bare file name.
        if (wmPath.isEmpty()) wmPath = Env.UserDir + QStringLiteral("WMSample.png");
        SetWatermarkDefaults(*Config.Items(3), wmPath);
        SetPrintDefaults(*Config.Items(4));
        SetEffectToolDefaults(row2);
        SetGalleryDefaults(*Config.Items(6));
    });
    step(2, [&] { row1.Items(22)->SetValue(1); });
    step(4, [&] { row1.Items(10)->SetValue(-100000); });
    // Steps 5, 7 and 9 rewrite every effect tool default, so any user value in row 2 is replaced
    // once when upgrading past each of them.
    step(5, [&] { SetEffectToolDefaults(row2); });
    step(7, [&] {
        SetEffectToolDefaults(row2);
        row1.Items(46)->SetAsBool(true);
    });
    step(8, [&] {
        Config.Props(49)->SetText(
            EncryptString(QStringLiteral("VarnotiStd"), QStringLiteral("Quorval"), ciRijndael, haSHA256));
    });
    step(9, [&] { SetEffectToolDefaults(row2); });
    // This step changes nothing but still advances the version.
    step(10, [] {});
    step(11, [&] { Config.Items(4)->Items(30)->SetValue(31); });
    // This runs on every call, outside the version steps, so row 1 cell 3 is 0 after each upgrade.
    row1.Items(3)->SetValue(0);
}

std::vector<QSize> ParseCropSizes(const QString& Text) {
    std::vector<QSize> r;
    if (Text.isEmpty()) return r;
    const QStringList parts = Text.split(u'.');
    const qsizetype n = parts.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        bool okW = false, okH = false;
        const int w = parts[i].toInt(&okW);
        const int h = parts[i + n].toInt(&okH);
        // A pair that fails to parse or is not positive is dropped without shifting the other
        // pairs.
        if (okW && okH && w > 0 && h > 0) r.emplace_back(w, h);
    }
    return r;
}

// All widths come first, then all heights, which is the layout ParseCropSizes expects; an empty
// list gives an empty string.
QString FormatCropSizes(const std::vector<QSize>& Sizes) {
    QStringList parts;
    for (const QSize& s : Sizes) parts << QString::number(s.width());
    for (const QSize& s : Sizes) parts << QString::number(s.height());
    return parts.join(u'.');
}

void LoadCropSizeTable(TDataTable& Table, const QString& Text) {
    Table.Clear();
    for (const QSize& s : ParseCropSizes(Text))
        Table.AddItem(QString::number(s.width()) + u',' + QString::number(s.height()));
}

QString SaveCropSizeTable(const TDataTable& Table) {
    std::vector<QSize> sizes;
    for (int i = 0; i < Table.ItemCount(); ++i) {
        const TRow* r = Table.Items(i);
        // Rows with fewer than two cells, or with text that is not a number, are skipped; unlike
        // ParseCropSizes, this does not check the sign.
        if (r->ItemCount() < 2) continue;
        bool okW = false, okH = false;
        const int w = r->Items(0)->Text().toInt(&okW);
        const int h = r->Items(1)->Text().toInt(&okH);
        if (okW && okH) sizes.emplace_back(w, h);
    }
    return FormatCropSizes(sizes);
}

} // namespace varnoti
