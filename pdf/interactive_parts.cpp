// The interactive parts' bookkeeping: the script of each event and the attachments' order.
#include "pdf/detail/interactive_parts.h"

#include <algorithm>
#include <utility>

namespace vorn::pdf {

// Returns a live reference into scripts_, so AppendScript and SetScript both write through it and
// the choice of field sits in one place.
std::string& InteractiveParts::Script(ScriptEvent event) {
    switch (event) {
    case ScriptEvent::PageOpen:
        return scripts_.pageOpen;
    case ScriptEvent::PageClose:
        return scripts_.pageClose;
    case ScriptEvent::DocOpen:
        return scripts_.docOpen;
    case ScriptEvent::WillClose:
        return scripts_.willClose;
    case ScriptEvent::WillPrint:
        return scripts_.willPrint;
    case ScriptEvent::WillSave:
        return scripts_.willSave;
    case ScriptEvent::DidPrint:
        return scripts_.didPrint;
    case ScriptEvent::DidSave:
        return scripts_.didSave;
    case ScriptEvent::Global:
        // Breaks out to the shared return below, which also serves a value outside the
        // enumerators, so a reference is returned on every path.
        break;
    }
    return scripts_.global;
}

// Adds no separator: appending "a();" and then "b();" stores "a();b();".
void InteractiveParts::AppendScript(ScriptEvent event, const std::string& script) {
    Script(event) += script;
}

void InteractiveParts::SetScript(ScriptEvent event, const std::string& script) {
    Script(event) = script;
}

void InteractiveParts::AddAttachment(AttachmentRecord record) {
    attachments_.push_back(std::move(record));
}

// Sorts pointers, so attachments_ keeps its insertion order. The pointers refer to the stored
// records and must not be kept across changes to that container.
std::vector<const AttachmentRecord*> InteractiveParts::AttachmentsByName() const {
    std::vector<const AttachmentRecord*> sorted;
    sorted.reserve(attachments_.size());
    for (const AttachmentRecord& a : attachments_)
        sorted.push_back(&a);
    // Stability keeps records with equal names in the order they were added.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const AttachmentRecord* a, const AttachmentRecord* b) {
            return std::lexicographical_compare(
                a->name.begin(), a->name.end(), b->name.begin(), b->name.end(), [](char x, char y) {
                    // Compares as unsigned so that byte 0xE9 sorts after 'z'; where char is signed
                    // it would count as negative and come first.
                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                });
        });
    return sorted;
}

} // namespace vorn::pdf
