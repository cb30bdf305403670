// The reader's index of one source PDF file: cross-reference entries, decoded object streams,
// pages and information strings. vbPDF keeps a list of these (one per file read), so every
// later question about the same file, and every page import from it, is answered from here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorn::pdf {

// One cross-reference entry, indexed by object number.
struct SourceXrefEntry {
    std::int16_t type = 0;           // 0 unset, 1 at a byte offset, 2 inside an object stream
    std::int32_t objStream = 0;      // type 2: number of the object stream holding the object
    std::int32_t index = 0;          // type 2: place of the object in that stream, from 0
    std::int64_t offset = 0;         // type 1: byte offset of the object's first byte
    std::int32_t outputNumber = 0;   // number under which the object was copied into the output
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
    std::int32_t objectNumber = 0;   // made negative once the page has become a form object
    float width = 0;                 // points, the MediaBox extent (set on import)
    float height = 0;
    std::int16_t rotation = 0;       // the /Rotate value (set on import)
    // Placement data recorded with the form object (origin of the MediaBox, points).
    float originX = 0;
    float originY = 0;
};

struct SourceDocument {
    std::int32_t version = 0;        // header minor version minus 3 (1.4 gives 1)
    std::string key;                 // the path as given, upper case: the cache key
    std::string path;                // the path as given, for reopening the file
    std::int32_t pageCount = 0;      // number of /Page objects found
    std::vector<SourcePage> pages;   // pages[0] is page 1
    std::vector<SourceXrefEntry> entries; // indexed by object number, from 0
    std::map<std::int32_t, SourceObjectStream> objectStreams; // decoded, by stream number
    std::string title, author, creator, producer, subject;
    bool encrypted = false;
    bool pdfa = false;
    std::int64_t fileSize = 0;       // size of the file when it was indexed
    std::int32_t rootObject = 0;     // catalog
    std::int32_t infoObject = 0;     // information dictionary
};

} // namespace vorn::pdf
