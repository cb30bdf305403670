// pdfscript members of the tables.
#include "pdfscript.h"

namespace pdfscript {
namespace {

Registrar tables({
    // BeginTable x y rowheight width1 [width2 ...]
    {"BeginTable",
     [](Context& c, const Call& a) {
         std::vector<float> widths;
         for (std::size_t i = 3; i < a.args.size(); ++i)
             widths.push_back(Single(a, i));
         c.pdf.BeginTable(Single(a, 0), Single(a, 1), Single(a, 2), widths);
     }},
    // TableCell row col [rowspan colspan options border ray]: prints x y width height.
    {"TableCell",
     [](Context& c, const Call& a) {
         const auto cell = c.pdf.TableCell(Long(a, 0), Long(a, 1), Long(a, 2, 1), Long(a, 3, 1),
                                           Long(a, 4), Long(a, 5, 15), Single(a, 6));
         c.Print("TableCell",
                 Num(cell[0]) + " " + Num(cell[1]) + " " + Num(cell[2]) + " " + Num(cell[3]));
     }},
    {"TableRowHeight", [](Context& c, const Call& a) { c.pdf.TableRowHeight(Single(a, 0)); }},
    {"EndTable", [](Context& c, const Call&) { c.pdf.EndTable(); }},
});

} // namespace
} // namespace pdfscript
