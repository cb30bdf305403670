// Reader extras: the decoded content of a source page (GetContentPage), the older form of the
// page-import copier (CopyReferencedObjects) and the text of the reader's parser
// (zzPrsGetText). They read source files through the engine's reader, which checks every
// offset and length it takes from the file.
#include <new>

#include "pdf/detail/document.h"
#include "pdf/detail/object_import.h"
#include "pdf/docinfo.h"
#include "pdf/inflate.h"
#include "pdf/lexical.h"
#include "pdf/page_import.h"
#include "pdf/reader.h"
#include "pdf/stream_decoders.h"
#include "pdf/white_space.h"

namespace vorn::pdf {
namespace {

bool StartsArray(const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && IsPdfWhiteSpace(t[i]))
        ++i;
    return i < t.size() && t[i] == '[';
}

// The content streams of a page: its /Contents as one reference, an array of references, or
// a reference to such an array.
std::vector<std::int32_t> ContentStreams(SourceReader& reader, const SourceObject& page) {
    const std::string value = RawDictValue(page.raw, "Contents");
    std::vector<std::int32_t> streams = RawReferences(value);
    if (streams.size() == 1 && !StartsArray(value)) {
        const SourceObject target = reader.ReadObject(streams[0], false);
        if (StartsArray(target.raw))
            streams = RawReferences(target.raw);
    }
    return streams;
}

// The bytes of one content stream: a Flate stream inflated (its two-byte zlib header
// dropped, and a predictor of its parameters undone: its row tags are no operators), any other
// filter left as stored. At most `room` bytes.
std::string ContentBytes(SourceReader& reader, const SourceObject& s, std::size_t room) {
    std::string data = s.stream;
    if (lexical::TrimBlanks(s.filter) != "/FlateDecode") {
        if (data.size() > room)
            throw RuntimeError(err::kInvalidFormat);
        return data;
    }
    if (data.size() < 2)
        throw RuntimeError(err::kInvalidFormat);
    data.erase(0, 2);
    try {
        InflateData(data, 1000, room);
    } catch (const InflateError&) {
        throw RuntimeError(err::kInvalidFormat);
    }
    std::string parms = RawDictValue(s.raw, "DecodeParms");
    if (const auto refs = RawReferences(parms);
        refs.size() == 1 && !parms.empty() && parms[0] != '<')
        parms = reader.ReadObject(refs[0], false).raw;
    if (!parms.empty())
        data = UndoPredictor(data, ParseFilterParams(parms));
    return data;
}

} // namespace

std::string vbPDF::GetContentPage(const std::string& Filename, std::int32_t PageNumber) {
    Document& impl = *document_;
    // The file indexed once per instance; GetInfo records why a file cannot be used.
    GetInfo(Filename);
    SourceDocument* const current = impl.sources().FindCurrent();
    if (!current)
        return {};
    SourceDocument& srcDoc = *current;
    if (srcDoc.encrypted || PageNumber < 1 || PageNumber > srcDoc.pageCount ||
        static_cast<std::size_t>(PageNumber) > srcDoc.pages.size())
        return {};
    std::string content;
    try {
        // The source's file, open for the document being written.
        SourceReader reader(srcDoc, impl.sources().OpenFile(srcDoc), impl.readerDiagnostics());
        // The page object (its number is negated once the page was imported).
        std::int32_t number = srcDoc.pages[static_cast<std::size_t>(PageNumber - 1)].objectNumber;
        if (number < 0)
            number = -number;
        const SourceObject page = reader.ReadObject(number, false);
        impl.sources().SetParserText(page.text);
        // Every content stream in order, joined; the whole text is held to the cap of
        // one decoded stream, so that an array naming one large stream many times is refused.
        for (const std::int32_t n : ContentStreams(reader, page)) {
            const SourceObject s = reader.ReadObject(n, true);
            if (s.hasStream)
                content += ContentBytes(reader, s, kInflateDefaultLimit - content.size());
        }
    } catch (const RuntimeError& e) {
        impl.errors().Record("GetContentPage", Filename, e);
        return {};
    } catch (const std::bad_alloc&) {
        impl.errors().Record("GetContentPage", Filename, err::kOutOfMemory,
                             ErrorText(err::kOutOfMemory));
        return {};
    }
    return ReplaceText(content, "\r\n", "\n");
}

void CopyReferencedObjects(Document& doc, std::string& text) {
    SourceDocument* const srcDoc = doc.sources().FindCurrent();
    if (!srcDoc)
        throw RuntimeError(err::kSubscript);
    SourceReader reader(*srcDoc, doc.sources().OpenFile(*srcDoc), doc.readerDiagnostics());
    // Every reference of the text, wherever it stands, is copied and rewritten by the
    // import copier (a scan that stopped at the first " R" of another kind would leave later
    // references pointing at the source's numbers).
    text = ImportObjects(doc, reader, text, doc.writer().currentObject());
}

} // namespace vorn::pdf
