#pragma once
// Texts and callouts beyond their row cells: the property keys the panels
// set on them and the point conversion of old project files.

#include "objects/ImageShape.h"
#include "tables/KrDataTable.h"

#include <QString>

namespace varnoti {

// Integer property keys of texts and callouts ("FontSize", "FontStroke",
// ...). False when Shape is not a text or callout or the key is not one of
// theirs.
bool SetTextProperty(TImgShape& Shape, const QString& AName, int V);
// Text keys "Text" and "FontName"; false as above.
bool SetTextPropertyStr(TImgShape& Shape, const QString& AName, const QString& V);
// Callouts read from project files older than version 13 kept their style
// points relative to the box: every live callout of the table is brought to
// today's form.
void UpgradeOldCalloutPoints(TDataTable& DT);

} // namespace varnoti
