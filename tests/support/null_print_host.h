// A print host with the switches of a fresh server (codes and marks on, compressed output, not in
// test mode) that shows and mails nothing: derive from it and override what a test looks at.
#pragma once

#include "print/print_context.h"

#include <string>

namespace vorn::test {

class NullPrintHost : public print::PrintHost {
public:
    bool noBC() const override { return false; }
    bool pdfCOMPRIMI() const override { return true; }
    bool modoTEST() const override { return false; }
    void wipWARN(const std::string&, bool) override {}
    void hBAR(int, int, int) override {}
    void lblEND(const std::string&) override {}
    void mailSEND_WARNING(const std::string&, const std::string&) override {}
};

} // namespace vorn::test
