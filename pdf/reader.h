// The PDF reader over one source document: objects by number (through the cross-reference
// entries and the object streams), the cross-reference sections, and the page tree.
//
// Source files are customer input: every offset, length and count is checked against the
// file, the /Prev chain, the page tree and /Parent chains are cut where they come back to a
// node already visited, and nothing reads outside the file or the decoded data.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf/read_failures.h"
#include "pdf/reader_diagnostics.h"
#include "pdf/reader_file.h"
#include "pdf/reader_parser.h"
#include "pdf/source_document.h"

namespace vorn::pdf {

// One object as read from the source.
struct SourceObject {
    std::int32_t headerNumber = 0; // the number in the object's header (0 inside an object stream)
    // The number of the "n g obj" header found at the start of the bytes read (0 when there is
    // none), or inside an object stream the number its list gives the member: tells a
    // reference that lands on another object.
    std::int32_t declaredNumber = 0;
    std::string text;       // normalised dictionary (or value) text
    std::string raw;        // the same part of the object, bytes as stored
    std::string type;       // /Type without its "/"
    bool hasStream = false; // the stream bytes were read
    std::string stream;     // raw stream bytes, still encoded
    std::string filter;     // /Filter value ("/FlateDecode" or an array text)
};

// The row layout of a cross-reference stream: the /W field widths and the length of a row as
// stored after its predictor is undone.
struct XrefRowLayout {
    int widths[3] = {0, 0, 0};
    std::size_t stride = 0;
    int rowSize() const { return widths[0] + widths[1] + widths[2]; }
};

class SourceReader : public ObjectTextSource {
public:
    SourceReader(SourceDocument& doc, SourceFile& file, ReaderDiagnostics* diagnostics)
        : doc_(doc), file_(file), diag_(diagnostics) {}

    // Reads object `number` through the cross-reference entries, or, with number 0, the object
    // at `offset`. The stream is read only when `wantStream` is set (and never for an object
    // inside an object stream). An unset entry reads as an empty object.
    SourceObject ReadObject(std::int32_t number, bool wantStream, std::int64_t offset = 0);
    std::string GetObjectText(std::int32_t number) override;
    SourceDocument& document() { return doc_; }

    // Reads the cross-reference section at `offset` and every older one reachable through
    // /Prev (and /XRefStm in hybrid files). Root and info are filled while they are 0, so the
    // newest trailer that names them wins; an entry already set by a newer section is kept.
    void ReadXref(std::int64_t offset, std::int32_t& root, std::int32_t& info);
    // Decodes an object stream once.
    void LoadObjStream(std::int32_t number);
    // Appends every page below the root node to the page list, in document order, and
    // answers the first reason the tree is not whole (none when it is): the root not a /Pages
    // node, a kid that leads to no object or is neither a page nor a node, a /Kids that is no
    // array of references, a node or page met twice. The walk goes on past such a kid, so
    // that the pages it holds are all found.
    std::optional<ReadFailure> ReadPageTree(std::int32_t root);

    // Whether object `number`, as read, is the dictionary the number names: its entry is set,
    // its text is a dictionary and its header (or its object stream's list) names the number.
    bool Resolves(std::int32_t number, const SourceObject& obj) const;

    // Largest entry table the reader builds for a file of the given size.
    static std::size_t MaxEntries(std::int64_t fileSize);

private:
    // The bytes of an object from its header to the first of its closing keywords.
    struct ObjectBytes {
        std::string raw;
        std::size_t headerEnd = std::string::npos; // place of "obj"
        std::size_t textStart = 0;                 // after "obj" and its line end
        std::size_t kwPos = std::string::npos;     // place of "stream" or "endobj"
        bool isStream = false;
    };
    // ReadObject's steps.
    SourceObject ReadObjectStreamMember(const SourceXrefEntry& e);
    ObjectBytes ReadObjectBytes(std::int64_t start);
    // Looks for the closing keyword in the bytes read so far; false while more are needed.
    static bool FindClosingKeyword(ObjectBytes& b, bool atEnd, std::size_t& searchFrom);
    static SourceObject ObjectFromBytes(const ObjectBytes& b);
    void ReadStreamData(SourceObject& o, std::int64_t start, std::size_t kwPos);

    void ReadXrefSection(std::int64_t offset, std::int32_t& root, std::int32_t& info,
                         bool followPrev);
    void ReadClassicTable(std::int64_t at, std::int32_t& root, std::int32_t& info, bool followPrev);
    // Sets the entries of a cross-reference stream's rows, by its /Index pairs.
    void SetStreamEntries(const std::vector<std::uint8_t>& rows, const XrefRowLayout& layout,
                          const std::vector<std::int64_t>& index, bool followPrev);
    void ReadXrefStream(std::int64_t offset, std::int32_t& root, std::int32_t& info,
                        bool followPrev);
    // The references of a node's /Kids, an array in the node or an array object; false when
    // it is missing or holds anything but references.
    bool ReadKids(const std::string& nodeText, std::vector<std::int32_t>& kids);
    void XrefError(std::int64_t offset, std::int32_t root, std::int32_t info);
    void Grow(std::int64_t highest);
    // Sets an entry unless a newer section set it already.
    void SetEntry(std::int64_t number, const SourceXrefEntry& e);
    std::string InflateStream(const std::string& bytes) const;

    SourceDocument& doc_;
    SourceFile& file_;
    ReaderDiagnostics* diag_;
    std::set<std::int64_t> visitedSections_;
    std::set<std::int32_t> loading_; // object streams being decoded (a stream inside itself)
};

} // namespace vorn::pdf
