// Tables: grids of columns and rows drawn cell by cell, rows made on demand, nested on a stack
// together with the class state.
#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/text_layout.h"

namespace vorn::pdf {

namespace {

// More rows than this cannot be held: the call fails as the allocation would.
constexpr std::int64_t kMaxTableRows = 1 << 20;

} // namespace

void vbPDF::BeginTable(float x, float y, float RowsHeight, const std::vector<float>& ColsWidth) {
    Document& impl = *document_;
    if (ColsWidth.empty())
        layout::Fail(impl, "BeginTable", err::kSubscript);
    TableRecord table;
    table.x = x;
    table.y = y;
    table.columns = static_cast<std::int32_t>(ColsWidth.size());
    table.rows = 1;
    table.rowHeight = RowsHeight;
    table.columnEdges.push_back(x);
    for (const float width : ColsWidth)
        table.columnEdges.push_back(table.columnEdges.back() + width);
    table.rowEdges = {y, y + RowsHeight};
    impl.frames().PushTable(std::move(table));
    PushState(impl);
}

std::array<float, 4> vbPDF::TableCell(std::int32_t row, std::int32_t col, std::int32_t RowSpan,
                                      std::int32_t ColSpan, std::int32_t Options,
                                      std::int32_t BoxBorder, float Ray) {
    Document& impl = *document_;
    if (impl.frames().tableDepth() <= 0)
        return {0, 0, 0, 0};

    // Rows up to the last one the cell needs; the first and last edge must exist.
    const std::int64_t last = static_cast<std::int64_t>(row) + RowSpan - 1;
    if (row < 1 || last < 0)
        layout::Fail(impl, "TableCell", err::kSubscript);
    if (last > kMaxTableRows)
        layout::Fail(impl, "TableCell", err::kOutOfMemory);
    impl.frames().AddTableRows(last);
    const TableRecord& table = impl.frames().topTable();
    // A span below 1 ends the cell above its first row, which must exist as well.
    if (row - 1 > table.rows)
        layout::Fail(impl, "TableCell", err::kSubscript);

    // Column and span inside the table.
    std::int64_t c = col;
    if (c > table.columns)
        c = table.columns;
    if (c < 1)
        c = 1;
    std::int64_t span = ColSpan;
    if (c + span - 1 > table.columns)
        span = table.columns - c + 1;
    if (span < 1)
        span = 1;

    // The cell.
    const float x = table.columnEdges[static_cast<std::size_t>(c - 1)];
    const float y = table.rowEdges[static_cast<std::size_t>(row - 1)];
    const float width = table.columnEdges[static_cast<std::size_t>(c + span - 1)] - x;
    const float height = table.rowEdges[static_cast<std::size_t>(last)] - y;

    // Its frame.
    DrawRect(x, y, width, height, Options, BoxBorder, Ray);
    return {x, y, width, height};
}

void vbPDF::TableRowHeight(float value) {
    Document& impl = *document_;
    if (value > 0)
        impl.frames().SetTableRowHeight(value);
}

void vbPDF::EndTable() {
    Document& impl = *document_;
    if (!impl.frames().PopTable())
        return;
    PopState(impl);
}

} // namespace vorn::pdf
