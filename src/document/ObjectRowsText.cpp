// Texts and callouts of old project files. Their row cells and keys are
// theirs (ImageTextRows.cpp).

#include "document/ObjectRowsText.h"

#include "objects/ImageText.h"
#include "objects/ShapeKinds.h"

namespace varnoti {

void UpgradeOldCalloutPoints(TDataTable& DT) {
    for (int i = 0; i < DT.ItemCount(); ++i) {
        auto* t = dynamic_cast<TImgText*>(RowShape(*DT.Items(i)));
        if (t && t->IsCallout()) t->UpgradePoints();
    }
}

} // namespace varnoti
