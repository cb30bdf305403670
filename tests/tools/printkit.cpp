// Test driver of the print products: makes one product from a small fixture and the settings
// of an INI, without the job builder.
//
//   printkit [--program DIR] [--noBC] [--plain] [--test] COMMAND ARGUMENTS
//
// DIR is the program folder (default: the current folder): its VornSERVER_ZIRA.ini and share
// table are read as the server reads them at start-up; the daily log and the scratch folder
// are there too. --noBC, --plain (no compression) and --test set the switches. Paths are the
// server's path texts (drive letters and shares through the share table; a native absolute
// path stands as it is). Commands:
//
//   count PDF                       the page count (pdf_getPAGES)
//   door PDF                        how the products read the file: "readable N",
//                                   "repaired N", "unreadable" or "missing"
//   blank PDF                       pdf_addBLANK; prints "added" or "kept"
//   colour PDF                      stampaCOLORE; prints "colour" or "black"
//   cover KEY=VALUE ...             pdfSTAMPA_FP of one document. record= is its metadata
//                                   record, the ";"-separated line 2 of its metadata file; the
//                                   keys after it set its fields: company (15), tracking (29),
//                                   title (4), name (5), careof (6), street (7), street2 (8),
//                                   cap (9), town (10), province (11), product (14),
//                                   reference (2), colour (25), duplex (26), cover (27), the
//                                   switches on with 1. What the job adds: source destination
//                                   box tariff approval job sheet show (0/1). Prints "written"
//                                   or "refused"
//   merge COVER DOC DEST [FLAGS]    pdf_merge2FILES; FLAGS any of duplex omr nomarks nofiller
//   omr SRC DEST [FLAGS]            pdf_addOMR
//   volumes JOBFOLDER ORDER COMPANY [LIMIT]
//                                   pdfASSEMBLA; prints each volume written
//   handoff JOBFOLDER COMPANYNAME PRODUCTNAME ORDER [norepair]
//                                   sendFOLDER_ToTrelPRINT into jobPATH; prints "sent" or
//                                   "failed"
//
// Warning mails are printed as "mail SUBJECT | BODY" instead of being sent; boxes go through
// the scripted dialogs (VORN_DIALOGS, VORN_TRANSCRIPT). Exit codes: 0 done (also "kept",
// "refused", "failed"), 2 bad arguments, 3 a box that needed an answer, 4 settings unreadable.
#include "platform/codec.h"
#include "print/barcode_pictures.h"
#include "print/blank_page.h"
#include "print/cover_page.h"
#include "print/handoff.h"
#include "print/inserter_marks.h"
#include "print/page_count.h"
#include "print/source_door.h"
#include "print/volumes.h"
#include "records/metadata_file.h"
#include "shell/services.h"
#include "shell/settings_readers.h"
#include "tests/support/null_print_host.h"
#include "tests/support/null_shell_hosts.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace vorn;

namespace {

class DriverHost final : public test::NullPrintHost {
public:
    bool noBCflag = false, compress = true, testMode = false;
    bool noBC() const override { return noBCflag; }
    bool pdfCOMPRIMI() const override { return compress; }
    bool modoTEST() const override { return testMode; }
    void mailSEND_WARNING(const std::string& subject, const std::string& body) override {
        std::cout << "mail " << platform::cp1252ToUtf8(subject) << " | "
                  << platform::cp1252ToUtf8(body) << "\n";
    }
};

int usage() {
    std::cerr << "usage: printkit [--program DIR] [--noBC] [--plain] [--test] COMMAND ARGUMENTS\n"
                 "  commands: count door blank colour cover merge omr volumes handoff\n";
    return 2;
}

bool flag(const std::vector<std::string>& args, std::size_t from, const char* name) {
    for (std::size_t i = from; i < args.size(); ++i)
        if (args[i] == name)
            return true;
    return false;
}

int cover(print::PrintContext& ctx, const std::vector<std::string>& args) {
    namespace meta = records::meta;
    print::CoverArgs a;
    // Keys of the document's record: its fields by number.
    const std::map<std::string, std::size_t> fields = {
        {"company", meta::kCompany},   {"tracking", meta::kTrack}, {"title", meta::kTitle},
        {"name", meta::kName},         {"careof", meta::kCareOf},  {"street", meta::kAddress1},
        {"street2", meta::kAddress2},  {"cap", meta::kCap},        {"town", meta::kTown},
        {"province", meta::kProvince}, {"product", meta::kTariff}, {"reference", meta::kSpare2},
        {"colour", meta::kColour},     {"duplex", meta::kDuplex},  {"cover", meta::kCover},
    };
    // Keys of what the job adds to the record.
    std::map<std::string, std::string*> texts = {
        {"source", &a.source},          {"destination", &a.destination}, {"box", &a.boxText},
        {"tariff", &a.referenceTariff}, {"approval", &a.approval},       {"job", &a.inserterJob},
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto eq = args[i].find('=');
        if (eq == std::string::npos)
            return usage();
        const std::string key = args[i].substr(0, eq), value = args[i].substr(eq + 1);
        if (key == "record")
            a.record = records::MetadataRecord(value);
        else if (auto f = fields.find(key); f != fields.end())
            a.record.set(f->second, value);
        else if (auto t = texts.find(key); t != texts.end())
            *t->second = value;
        else if (key == "show")
            a.show = value == "1";
        else if (key == "sheet")
            a.sheet = std::atoi(value.c_str());
        else
            return usage();
    }
    print::BarcodePictures pictures(ctx.services);
    std::cout << (print::pdfSTAMPA_FP(ctx, pictures, a) ? "written" : "refused") << "\n";
    return 0;
}

int run(print::PrintContext& ctx, const std::vector<std::string>& args) {
    const std::string& cmd = args[0];
    const auto need = [&](std::size_t n) { return args.size() >= n + 1; };
    if (cmd == "count" && need(1)) {
        std::cout << print::pdf_getPAGES(ctx.services, ctx.settings.tools, args[1]) << "\n";
    } else if (cmd == "door" && need(1)) {
        print::SourcePdf src(ctx, args[1]);
        static const char* names[] = {"missing", "readable", "repaired", "unreadable"};
        std::cout << names[static_cast<int>(src.state())];
        if (src.readable())
            std::cout << " " << src.pages();
        std::cout << "\n";
    } else if (cmd == "blank" && need(1)) {
        std::cout << (print::pdf_addBLANK(ctx, args[1]) ? "added" : "kept") << "\n";
    } else if (cmd == "colour" && need(1)) {
        std::cout << (print::stampaCOLORE(ctx, args[1]) ? "colour" : "black") << "\n";
    } else if (cmd == "cover") {
        return cover(ctx, args);
    } else if (cmd == "merge" && need(3)) {
        print::MergeArgs a{args[1], args[2], args[3]};
        a.duplex = flag(args, 4, "duplex");
        a.omr = flag(args, 4, "omr");
        a.marks = !flag(args, 4, "nomarks");
        a.filler = !flag(args, 4, "nofiller");
        std::cout << (print::pdf_merge2FILES(ctx, a) ? "written" : "not written") << "\n";
    } else if (cmd == "omr" && need(2)) {
        print::OmrArgs a{args[1], args[2]};
        a.duplex = flag(args, 3, "duplex");
        a.omr = flag(args, 3, "omr");
        a.marks = !flag(args, 3, "nomarks");
        a.filler = !flag(args, 3, "nofiller");
        std::cout << (print::pdf_addOMR(ctx, a) ? "written" : "not written") << "\n";
    } else if (cmd == "volumes" && need(3)) {
        print::VolumeArgs a{args[1], "", args[2], args[3]};
        if (need(4))
            a.pageLimit = std::atoi(args[4].c_str());
        for (const std::string& v : print::pdfASSEMBLA(ctx, a))
            std::cout << platform::cp1252ToUtf8(v) << "\n";
    } else if (cmd == "handoff" && need(4)) {
        print::HandOffArgs a{args[1], args[2], args[3], args[4]};
        a.repair = !flag(args, 5, "norepair");
        std::cout << (print::sendFOLDER_ToTrelPRINT(ctx, a) ? "sent" : "failed") << "\n";
    } else {
        return usage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path program = std::filesystem::current_path();
    DriverHost host;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc)
            program = std::filesystem::absolute(argv[++i]);
        else if (a == "--noBC")
            host.noBCflag = true;
        else if (a == "--plain")
            host.compress = false;
        else if (a == "--test")
            host.testMode = true;
        else
            args.push_back(platform::utf8ToCp1252(a));
    }
    if (args.empty())
        return usage();

    shell::Services::Options options;
    options.programFolder = program;
    shell::Services services(std::move(options));
    shell::Settings settings;
    try {
        if (services.files().exists(services.peRC() + shell::kIniFileName)) {
            services.ini().setFileINI(services.peRC() + shell::kIniFileName);
            test::NullSettingsHost quiet;
            shell::initINI(settings, services, quiet);
            shell::initINI_PDF(settings, services);
        }
    } catch (const shell::StartupAbort& e) {
        std::cerr << "printkit: settings: " << e.what() << "\n";
        return 4;
    }
    std::filesystem::create_directories(program / "temp");
    print::PrintContext ctx{services, settings, host};
    return run(ctx, args);
}
