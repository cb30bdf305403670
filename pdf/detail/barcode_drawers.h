// The drawers behind DrawBarCode, one per symbology (extended/barcodes.cpp); each draws at
// (x, y) with the module width scaled by ZoomFactor and answers the symbol's width.
#pragma once

#include <string>

#include "pdf/detail/document.h"

namespace vorn::pdf {

float DrawEan13(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                float ZoomFactor, float Height);
float DrawEan8(Document& doc, const std::string& code, float x, float y, bool ShowCode,
               float ZoomFactor, float Height);
float DrawCode39(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                 float ZoomFactor, float Height, bool AddCheck);
float DrawInterleaved2of5(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                          float ZoomFactor, float Height, bool AddCheck);
float DrawPostnet(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                  float ZoomFactor);
float DrawCode128(Document& doc, const std::string& code, float x, float y, bool ShowCode,
                  float ZoomFactor, float Height);

} // namespace vorn::pdf
