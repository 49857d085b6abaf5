#pragma once
// The checks of one document (CheckModule.h), as one target for the read loops: each kept or
// re-pointed line goes to each check; the lines as the rewrite writes them go through one markup
// reader when a check asks for tags or text, whose events go to the checks that asked.

#include "files/DocumentEncoding.h"
#include "job/CheckModule.h"
#include "job/MarkupReader.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo {

struct BillJob;

class DocumentChecks {
public:
    // moreChecks: heard after the document's own checks (for tests).
    DocumentChecks(BillJob& job, const QString& fileName, DocumentEncoding encoding,
                   std::vector<std::unique_ptr<CheckModule>> moreChecks = {});
    ~DocumentChecks();
    DocumentChecks(const DocumentChecks&) = delete;
    DocumentChecks& operator=(const DocumentChecks&) = delete;

    // Every check's line triggers (CheckNeeds::lineTriggers).
    const std::vector<QByteArrayView>& LineTriggers() const { return triggers_; }

    // See CheckModule::Edit, OnLine and OnEditedLine.
    std::optional<LinkFix> Edit(const QString& line);
    void OnLine(const QString& line);
    void OnEditedLine(const LinkFix& edit);

    // Whether some check reads the markup: only then are the lines handed to MarkupLine.
    bool ReadsMarkup() const { return markup_ != nullptr; }
    // A line as the rewrite writes it (its bytes in the document's encoding, without the line
    // end), numbered as read.
    void MarkupLine(QByteArrayView bytes, int number);
    // Whole lines ending in LF, the first numbered firstNumber; returns how many.
    int MarkupLines(QByteArrayView bytes, int firstNumber);
    // The document was read to its end.
    void End();

private:
    class MarkupRouter;

    std::vector<std::unique_ptr<CheckModule>> checks_;
    std::vector<QByteArrayView> triggers_;
    std::unique_ptr<MarkupRouter> router_;
    std::unique_ptr<MarkupReader> markup_;
    // The check whose edit the line in hand was written with.
    CheckModule* editor_ = nullptr;
};

} // namespace tarvelo
