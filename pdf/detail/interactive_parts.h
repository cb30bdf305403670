// The interactive parts of the document: its scripts, the widgets of the form and their
// calculation order, and the attachments.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::pdf {

// Script texts of the document and the open page.
struct ScriptTexts {
    std::string docOpen, willClose, willSave, didSave, willPrint, didPrint, global;
    std::string pageOpen, pageClose; // for the open page; BeginPage clears both
};

// The event a script runs at (OnDocEvent).
enum class ScriptEvent : std::uint8_t {
    PageOpen,
    PageClose,
    DocOpen,
    WillClose,
    WillPrint,
    WillSave,
    DidPrint,
    DidSave,
    Global
};

// A document attachment (AddAttach): its name and the number of its /Filespec object.
struct AttachmentRecord {
    std::string name;              // the file name shown by viewers (code-page bytes)
    std::int32_t objectNumber = 0; // the /Filespec object
};

class InteractiveParts {
public:
    // The script of `event` gains `script` at its end.
    void AppendScript(ScriptEvent event, const std::string& script);
    // The script of `event` becomes `script`.
    void SetScript(ScriptEvent event, const std::string& script);
    // BeginPage: the open page has no scripts yet.
    void ClearPageScripts() {
        scripts_.pageOpen.clear();
        scripts_.pageClose.clear();
    }
    // The widget object `objectNumber` joins the form's fields.
    void AddFormField(std::int32_t objectNumber) {
        formFields_ += std::to_string(objectNumber) + " 0 R ";
    }
    // The calculated widget object `objectNumber` joins the calculation order.
    void AddToCalculationOrder(std::int32_t objectNumber) {
        calculationOrder_ += std::to_string(objectNumber) + " 0 R ";
    }
    // An attachment, the newest.
    void AddAttachment(AttachmentRecord record);
    // The inside of /EmbeddedFiles /Names, formatted when the catalog is written.
    void SetEmbeddedFiles(std::string names) { embeddedFiles_ = std::move(names); }

    const ScriptTexts& scripts() const { return scripts_; }
    // "n 0 R " of every widget.
    const std::string& formFields() const { return formFields_; }
    // "n 0 R " of every calculated widget.
    const std::string& calculationOrder() const { return calculationOrder_; }
    // Inside of /EmbeddedFiles /Names.
    const std::string& embeddedFiles() const { return embeddedFiles_; }
    // Their names are written when the catalog is current.
    const std::vector<AttachmentRecord>& attachments() const { return attachments_; }
    // The attachments sorted by the bytes of their names (unsigned), equal names in the order
    // they were added: the order of a name tree's keys.
    std::vector<const AttachmentRecord*> AttachmentsByName() const;

    // A new document's state.
    void Reset() { *this = InteractiveParts{}; }

private:
    std::string& Script(ScriptEvent event);

    ScriptTexts scripts_;
    std::string formFields_;
    std::string calculationOrder_;
    std::string embeddedFiles_;
    std::vector<AttachmentRecord> attachments_;
};

} // namespace vorn::pdf
