#pragma once
// A system clipboard kept in the test: installed for its lifetime, it holds
// what the editor puts there and what a test puts there as "another program".

#include "document/Clipboard.h"
#include "document/SystemClipboard.h"

#include <QMimeData>

#include <memory>

namespace varnoti::test {

class TFakeClipboard : public TSystemClipboard {
public:
    TFakeClipboard() : FPrevious(SetSystemClipboard(this)) { ClearClipboardStores(); }
    ~TFakeClipboard() override {
        SetSystemClipboard(FPrevious);
        ClearClipboardStores();
    }
    TFakeClipboard(const TFakeClipboard&) = delete;
    TFakeClipboard& operator=(const TFakeClipboard&) = delete;

    void SetMimeData(std::unique_ptr<QMimeData> Data) override {
        FData = std::move(Data);
        FOwned = true;
        ++Sets;
    }
    const QMimeData* MimeData() const override { return FData.get(); }
    bool OwnsContent() const override { return FData && FOwned; }
    void Clear() override {
        FData.reset();
        ++Clears;
    }

    // Another program (or another editor window) copied Data.
    void SetForeign(std::unique_ptr<QMimeData> Data) {
        FData = std::move(Data);
        FOwned = false;
    }
    // The current content as another process sees it: a plain copy of the
    // formats it offers, each rendered now.
    std::unique_ptr<QMimeData> Rendered(const QStringList& Formats) const {
        auto out = std::make_unique<QMimeData>();
        for (const QString& f : Formats)
            if (FData && FData->hasFormat(f)) out->setData(f, FData->data(f));
        return out;
    }

    int Sets = 0;
    int Clears = 0;

private:
    TSystemClipboard* FPrevious;
    std::unique_ptr<QMimeData> FData;
    bool FOwned = false;
};

} // namespace varnoti::test
