// Test-only access to the engine behind a vbPDF instance: its components, its document state,
// its hooks and its internal routines, for the engine's own tests, the call-script driver and
// the fuzz targets. Internals(pdf) is the engine itself (pdf/detail/engine.h).
#pragma once

#include "pdf/detail/engine.h"

namespace vorn::pdf::test_access {

inline DocumentState& State(vbPDF& pdf) { return Internals(pdf).state(); }
inline const DocumentState& State(const vbPDF& pdf) { return Internals(pdf).state(); }
inline ErrorRecord& Errors(vbPDF& pdf) { return Internals(pdf).errors(); }
inline ObjectWriter& Writer(vbPDF& pdf) { return Internals(pdf).writer(); }
inline PageGeometry& Geometry(vbPDF& pdf) { return Internals(pdf).geometry(); }
inline SecurityState& Security(vbPDF& pdf) { return Writer(pdf).security().state(); }

} // namespace vorn::pdf::test_access
