// Decoders of the stream filters the engine reads in source files besides Flate: ASCII85,
// ASCIIHex, LZW, RunLength, and the PNG and TIFF predictors of /DecodeParms. Page import uses
// them to join a page's content streams, whatever filters each was stored with.
//
// Input comes from customer files: a malformed stream and an output beyond the cap throw
// RuntimeError 321 ("Invalid file format"); nothing is read outside the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pdf/inflate.h"

namespace vorn::pdf {

std::string DecodeAscii85(std::string_view data, std::size_t maxOutput = kInflateDefaultLimit);
std::string DecodeAsciiHex(std::string_view data);
// `earlyChange` is the /EarlyChange parameter (1 unless the stream says 0).
std::string DecodeLzw(std::string_view data, bool earlyChange = true,
                      std::size_t maxOutput = kInflateDefaultLimit);
std::string DecodeRunLength(std::string_view data, std::size_t maxOutput = kInflateDefaultLimit);

// The parameters of one filter, read from its /DecodeParms dictionary text.
struct FilterParams {
    int predictor = 1;
    int colors = 1;
    int bitsPerComponent = 8;
    int columns = 1;
    bool earlyChange = true;
};
FilterParams ParseFilterParams(std::string_view dictionary);

// One byte of a PNG-filtered row restored from the stored byte and its restored neighbours
// (left, above, above-left); -1 for a filter type that does not exist.
int PngRestore(int type, int x, int left, int up, int upLeft);

// Undoes a /Predictor (2 TIFF, 10..15 PNG; 1 and absent leave the data as it is).
std::string UndoPredictor(std::string_view data, const FilterParams& params);

// Decodes a stream by its /Filter value (a name or an array of names, abbreviations included)
// and its /DecodeParms value (a dictionary, null, or an array of them, one per filter; already
// resolved when it was a reference). An empty filter gives the data unchanged. A filter the
// engine cannot decode (an image filter, an unknown name) throws RuntimeError 321.
std::string DecodeStream(std::string data, std::string_view filter, std::string_view decodeParms);

} // namespace vorn::pdf
