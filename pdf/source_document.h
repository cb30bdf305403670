// The reader's index of one source PDF file: cross-reference entries, decoded object streams,
// pages and information strings. vbPDF keeps a list of these (one per file read), so every
// later question about the same file, and every page import from it, is answered from here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/read_failures.h"
#include "pdf/reader_file.h"

namespace vorn::pdf {

// One cross-reference entry, indexed by object number.
struct SourceXrefEntry {
    // 0 unset, 1 at a byte offset, 2 inside an object stream, kFree deleted by a free entry
    // (an older section cannot bring it back; it reads as empty).
    static constexpr std::int16_t kFree = -1;
    std::int16_t type = 0;
    std::int32_t objStream = 0;    // type 2: number of the object stream holding the object
    std::int32_t index = 0;        // type 2: place of the object in that stream, from 0
    std::int64_t offset = 0;       // type 1: byte offset of the object's first byte
    std::int32_t outputNumber = 0; // number under which the object was copied into the output

    bool Defined() const { return type == 1 || type == 2; }
};

// A decoded object stream.
struct SourceObjectStream {
    std::int32_t first = 0;                  // /First
    std::int32_t memberCount = 0;            // /N
    std::vector<std::int32_t> memberNumbers; // 0 .. N, entry N holds 0
    std::vector<std::int64_t> memberOffsets; // 0 .. N, relative to /First; entry N = body size
    std::string body;                        // decoded data from /First on
};

// One page of a source, in document order.
struct SourcePage {
    std::int32_t objectNumber = 0; // made negative once the page has become a form object
    float width = 0;               // points, the MediaBox extent (set on import)
    float height = 0;
    std::int16_t rotation = 0; // the /Rotate value (set on import)
    // Placement data recorded with the form object (origin of the MediaBox, points).
    float originX = 0;
    float originY = 0;
};

// What the reader learns from a file's bytes (and its path).
struct SourceIndex {
    std::int32_t version = 0;             // header minor version minus 3 (1.4 gives 1)
    std::string key;                      // the path exactly as given: the cache key
    std::string path;                     // the path as given, for reopening the file
    std::int32_t pageCount = 0;           // number of pages found by a whole walk
    std::vector<SourcePage> pages;        // pages[0] is page 1
    std::vector<SourceXrefEntry> entries; // indexed by object number, from 0
    std::map<std::int32_t, SourceObjectStream> objectStreams; // decoded, by stream number
    std::string title, author, creator, producer, subject;
    bool encrypted = false;
    bool pdfa = false;
    std::int64_t fileSize = 0;   // size of the file when it was indexed
    std::int32_t rootObject = 0; // catalog
    std::int32_t infoObject = 0; // information dictionary
    // Page tree check: the pages the walk found, the root's /Count (-1 when it has none), why
    // the tree is not whole (none when it is), and whether the walk (or the index it walks)
    // was stopped by an error. A damaged tree gives a page count of 0.
    std::int32_t walkedPages = 0;
    std::int32_t declaredPages = -1;
    std::optional<ReadFailure> treeFailure;
    bool walkFailed = false;
    // The last error recorded while the file was indexed (0 = none): what ImportPage raises
    // for a source whose pages could not be read.
    std::int32_t errorNumber = 0;
    std::string errorText;
};

struct SourceDocument : SourceIndex {
    // The file the index was read from, kept open (with the blocks read) while the output
    // document that reads it is being written, so that every question and page import of that
    // document reads the very bytes that were indexed; closed at EndDoc and when the list
    // goes. `fileUse` orders the open files by the time they were opened (source_files.h). A
    // source read once for several documents (held_source.h) shares its file with them.
    std::shared_ptr<SourceFile> file;
    std::uint64_t fileUse = 0;
    // The file the index was read from (device and inode of its first open file): a file
    // opened again by its path (after it was closed) is read only when it is that file, so a
    // name replaced meanwhile (a link planted at it, another file renamed over it) is never
    // read with this index.
    bool fileKnown = false;
    std::uint64_t fileDevice = 0, fileInode = 0;
};

} // namespace vorn::pdf
