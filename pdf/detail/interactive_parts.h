// The interactive parts of the document: its scripts, the widgets of the form and their
// calculation order, and the attachments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::pdf {

// Script texts of the document and the open page.
struct ScriptTexts {
    std::string docOpen, willClose, willSave, didSave, willPrint, didPrint, global;
    std::string pageOpen, pageClose; // for the open page; BeginPage clears both
};

// A document attachment (AddAttach): its name and the number of its /Filespec object.
struct AttachmentRecord {
    std::string name;              // the file name shown by viewers (code-page bytes)
    std::int32_t objectNumber = 0; // the /Filespec object
};

class InteractiveParts {
public:
    ScriptTexts& scripts() { return scripts_; }
    const ScriptTexts& scripts() const { return scripts_; }
    // "n 0 R " of every widget.
    std::string& formFields() { return formFields_; }
    const std::string& formFields() const { return formFields_; }
    // "n 0 R " of every calculated widget.
    std::string& calculationOrder() { return calculationOrder_; }
    const std::string& calculationOrder() const { return calculationOrder_; }
    // Inside of /EmbeddedFiles /Names.
    std::string& embeddedFiles() { return embeddedFiles_; }
    const std::string& embeddedFiles() const { return embeddedFiles_; }
    // Their names are written when the catalog is current.
    std::vector<AttachmentRecord>& attachments() { return attachments_; }
    const std::vector<AttachmentRecord>& attachments() const { return attachments_; }

    // A new document's state.
    void Reset() { *this = InteractiveParts{}; }

private:
    ScriptTexts scripts_;
    std::string formFields_;
    std::string calculationOrder_;
    std::string embeddedFiles_;
    std::vector<AttachmentRecord> attachments_;
};

} // namespace vorn::pdf
