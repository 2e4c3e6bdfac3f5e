#include "app/DocumentNotices.h"

#include "document/CodePage.h"
#include "document/ImageDraw.h"
#include "tables/KrDataTable.h"

#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace varnoti {

namespace {
// Long enough to be read, short enough not to linger over later texts.
constexpr int kStatusMessageMs = 15000;
} // namespace

void ApplyConfigCodePage(const TDataTable* Config) {
    int cp = 0;
    if (Config && Config->PropCount() > 1) {
        try {
            cp = Config->Props(1)->Value();
        } catch (const std::exception&) {
            cp = 0;
        }
    }
    SetDocumentCodePage(cp > 0 ? cp : 0);
}

QMessageBox* ShowDocumentMessage(QWidget* Window, QStatusBar* Bar, TImageDraw& Doc, const QString& Title) {
    const QString text = Doc.FMsgString;
    if (text.isEmpty()) return nullptr;
    Doc.FMsgString.clear();
    if (Bar) Bar->showMessage(text, kStatusMessageMs);
    auto* box = new QMessageBox(QMessageBox::Warning, Title, text, QMessageBox::Ok, Window);
    box->setObjectName(QStringLiteral("mbDocumentMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Queued: the window is shown and painted first, the box then comes up
    // over it without holding up the start.
    QPointer<QMessageBox> guard(box);
    QTimer::singleShot(0, box, [guard] {
        if (guard) guard->show();
    });
    return box;
}

} // namespace varnoti
