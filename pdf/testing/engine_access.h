// Test-only access to the engine behind a vbPDF instance: its document state and its
// internal routines, for the engine's own tests.
#pragma once

#include "pdf/detail/engine.h"

namespace vorn::pdf::test_access {

inline DocumentState& State(vbPDF& pdf) { return Internals(pdf).state(); }
inline const DocumentState& State(const vbPDF& pdf) { return pdf.state(); }

} // namespace vorn::pdf::test_access
