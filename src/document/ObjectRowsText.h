#pragma once
// Texts and callouts of old project files.

#include "tables/KrDataTable.h"

namespace varnoti {

// Callouts read from project files older than version 13 kept their style
// points relative to the box: every live callout of the table is brought to
// today's form.
void UpgradeOldCalloutPoints(TDataTable& DT);

} // namespace varnoti
