// A scratch program folder whose production-log share \\fs01\prod (drive r:, root
// r:\I40\) is the local folder prod/, for the tests of the production-log writers.
#pragma once

#include "shell/settings.h"
#include "shell/shell_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorn::test {

struct I40Site {
    explicit I40Site(platform::DateTime now, std::vector<std::string> answers = {})
        : fx(std::move(answers), now) {
        std::filesystem::create_directories(fx.dir / "temp");
        std::filesystem::create_directories(fx.dir / "prod/I40");
        fx.services->paths().addShare("\\\\fs01\\prod", fx.dir / "prod");
        s.i40.i40UNIT = "r:";
        s.i40.i40PATH = "\\\\fs01\\prod";
        s.i40.i40PERC = "\\I40\\";
        s.i40.i40ROOT = "r:\\I40\\";
    }
    // The daily log of today as written.
    std::string log() {
        auto& svc = *fx.services;
        return svc.files().readAll(svc.log().fileFor(svc.clock().now())).value_or("");
    }
    ShellFixture fx;
    shell::Settings s;
};

} // namespace vorn::test
