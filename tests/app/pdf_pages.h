// Small PDF files for the end-to-end tests' intake folders.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorn::test::e2e {

// A PDF of `pages` empty A4 pages.
inline std::string pdfOfPages(int pages) {
    // An object's number is its index here plus one: catalog 1, page tree 2, pages from 3. The
    // references written below depend on this order.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p)
        kids += (p ? " " : "") + std::to_string(3 + p) + " 0 R";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                      " >>");
    for (int p = 0; p < pages; ++p)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where its "N 0 obj"
        // begins.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        // An xref entry must be exactly 20 bytes, so the space before the newline has to stay.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    // /Size also counts the free entry 0: two pages make four objects and a size of 5.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace vorn::test::e2e
