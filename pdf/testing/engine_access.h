// Test-only access to the document behind a vbPDF instance and its components, for the
// engine's own tests, the call-script driver and the fuzz targets. Internals(pdf) is the
// document itself (pdf/detail/document.h); the routines shared over it are declared in the
// subject headers beside it.
#pragma once

#include "pdf/detail/document.h"

namespace vorn::pdf::test_access {

// Hands out references to the live components behind a vbPDF, so a test reads and changes the
// engine's real state and not a copy. Each accessor goes through Internals(pdf), directly or by
// way of another accessor here. The references must not outlive the vbPDF instance, which owns the
// document. Abort resets the components in place, so a reference taken earlier then shows the new
// document's state.
inline ErrorRecord& Errors(vbPDF& pdf) { return Internals(pdf).errors(); }
inline ObjectWriter& Writer(vbPDF& pdf) { return Internals(pdf).writer(); }
// Like Errors, Writer and Security, this takes a non-const vbPDF only, so a test holding a const
// instance cannot call it.
inline PageGeometry& Geometry(vbPDF& pdf) { return Internals(pdf).geometry(); }
inline DocumentProperties& Properties(vbPDF& pdf) { return Internals(pdf).props(); }
// Overload resolution picks this form for a const vbPDF, and the const result keeps the test from
// changing the component through it.
inline const DocumentProperties& Properties(const vbPDF& pdf) { return Internals(pdf).props(); }
inline PageTree& Pages(vbPDF& pdf) { return Internals(pdf).pages(); }
inline const PageTree& Pages(const vbPDF& pdf) { return Internals(pdf).pages(); }
inline ContentRecorder& Content(vbPDF& pdf) { return Internals(pdf).content(); }
inline const ContentRecorder& Content(const vbPDF& pdf) { return Internals(pdf).content(); }
inline GraphicsStack& Graphics(vbPDF& pdf) { return Internals(pdf).graphics(); }
inline const GraphicsStack& Graphics(const vbPDF& pdf) { return Internals(pdf).graphics(); }
inline FontSet& Fonts(vbPDF& pdf) { return Internals(pdf).fonts(); }
inline const FontSet& Fonts(const vbPDF& pdf) { return Internals(pdf).fonts(); }
inline ImageSet& Images(vbPDF& pdf) { return Internals(pdf).images(); }
inline const ImageSet& Images(const vbPDF& pdf) { return Internals(pdf).images(); }
inline SourceSet& Sources(vbPDF& pdf) { return Internals(pdf).sources(); }
inline const SourceSet& Sources(const vbPDF& pdf) { return Internals(pdf).sources(); }
inline NavigationParts& Navigation(vbPDF& pdf) { return Internals(pdf).navigation(); }
inline const NavigationParts& Navigation(const vbPDF& pdf) { return Internals(pdf).navigation(); }
inline LayerSet& Layers(vbPDF& pdf) { return Internals(pdf).layers(); }
inline const LayerSet& Layers(const vbPDF& pdf) { return Internals(pdf).layers(); }
inline InteractiveParts& Interactive(vbPDF& pdf) { return Internals(pdf).interactive(); }
inline const InteractiveParts& Interactive(const vbPDF& pdf) {
    return Internals(pdf).interactive();
}
inline TextFrames& Frames(vbPDF& pdf) { return Internals(pdf).frames(); }
inline const TextFrames& Frames(const vbPDF& pdf) { return Internals(pdf).frames(); }
inline DrawingResources& Drawing(vbPDF& pdf) { return Internals(pdf).drawing(); }
inline const DrawingResources& Drawing(const vbPDF& pdf) { return Internals(pdf).drawing(); }
// The security state hangs off the object writer and not off the document itself, hence the step
// through Writer, which also makes a non-const vbPDF necessary.
inline SecurityState& Security(vbPDF& pdf) { return Writer(pdf).security().state(); }

} // namespace vorn::pdf::test_access
