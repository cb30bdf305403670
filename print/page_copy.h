// The pieces every print product shares: the set-up of an output document, the page-copying
// rule and the output file that appears only once it is whole.
//
// Page-copying rule: a source page whose rotation is 90 or 270 is turned upright inside a
// transformed space and gets the swapped paper size; any other page keeps its own size. The
// print file of a document without cover sheet puts every page on A4 instead (setPrintA4).
#pragma once

#include "platform/replacing_file.h"

#include "pdf/vbpdf.h"
#include "print/print_context.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vorn::print {

// BeginDoc on the native path, SetFont "Arial" 10 points, SetScale centimetres, and
// SetCompression(2, 4, 2) while the compression switch is on. EndDoc flushes the file to the
// disk (an OutputFile takes its name without opening it again).
void beginProductDoc(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& nativePath);
// Throws the engine's error when BeginDoc could not open its file (a write to the closed
// document would fail later with a less telling one).
void ensureOpen(const pdf::vbPDF& pdf);
// SetCompression(2, 4, 2) while the compression switch is on.
void applyCompression(pdf::vbPDF& pdf, const PrintContext& ctx);

enum class PaperRule { OwnSize, A4 };

// The paper size of the A4 rule: 21.0 x 29.7 cm, set in the document's unit.
void setPrintA4(pdf::vbPDF& pdf);

// Measures page `page` of the source (engine path) and, when it can be measured, begins an
// output page and draws the source page on it by the rule; the caller draws its marks and
// ends the page. False (nothing begun) when the page cannot be measured.
bool copyPage(pdf::vbPDF& pdf, const std::string& source, int page, PaperRule rule);

// An output PDF written under a scratch name beside its destination ("~" + name + ".part")
// and renamed over it by commit(), so a document, volume or page-padded file that is cut
// short (an error, a kill) never stands under its real name. Unless committed, the scratch
// file is removed when the object goes.
class OutputFile : public platform::ReplacingFile {
public:
    explicit OutputFile(std::filesystem::path destination)
        : ReplacingFile(std::move(destination), "~") {}
    // The scratch file is on the disk already: the engine begun by beginProductDoc flushed it
    // at EndDoc.
    bool commit(Folder folder = Folder::Flushed) {
        return ReplacingFile::commit(folder, Scratch::FlushedByWriter);
    }
};

// The ATTENZIONE line of an engine error met while a product was written (its output is
// dropped): routine + ": errore " + number + " " + description + " [" + path + "]".
void logEngineError(PrintContext& ctx, std::string_view routine, const pdf::RuntimeError& e,
                    std::string_view path);

// Writes one output document: a fresh engine begun on the scratch file of `destination`
// (beginProductDoc), `draw` filling it, EndDoc, and the file put in place. On an engine error
// the line above names `subject` (the input being copied), the destination stays as it was,
// and the answer is false. `pages`, when given, gets the number of pages the document was
// written with (the engine's own count: the caller need not read the file back for it).
bool writeProduct(PrintContext& ctx, std::string_view routine,
                  const std::filesystem::path& destination, std::string_view subject,
                  const std::function<void(pdf::vbPDF&)>& draw, std::int32_t* pages = nullptr);

} // namespace vorn::print
